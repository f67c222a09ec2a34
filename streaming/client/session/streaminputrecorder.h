// CStreamInputRecorder: records the input the client sends while recording is on, and plays a
// recording back. The input thread records while the main thread may read or replace the
// recording, so the recording is behind a lock; playback runs on the main thread, one entry at a
// time as its time comes, entries spaced 1966 stream-time units (30 ms) apart.
#pragma once

#include <atomic>
#include <functional>

#include "kbase/threadsync.h"
#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"

class CStreamInputRecorder
{
public:
    // Spacing of played-back entries in stream time.
    static constexpr uint32 k_unPlaybackSpacing = 1966;

    // Empties the recording and starts recording (any playback stops).
    void StartRecording();
    void StopRecording() { m_nRecording.store(0); }
    // Whether input is being recorded.
    bool BRecording() const { return m_nRecording.load() != 0; }
    // Adds one sent input message of a recorded type; other types are kept as bare entries.
    void Record(int nType, uint32 unEventTime, const google::protobuf::Message &msg);

    // Stops recording and respaces the entries for playback.
    void PrepareForPlayback();
    // Prepares and plays from the first entry, entry i due at unNow + i * spacing.
    void StartPlayback(uint32 unNow);
    void StopPlayback() { m_bPlayback.store(false); }
    // Whether a recording is being played back.
    bool BPlaying() const { return m_bPlayback.load(); }
    // Sends (through fnSend, type and message) the next entry when it is due at unNow; the
    // playback ends after the last. Unknown types are skipped.
    void RunPlayback(uint32 unNow, const std::function<void(int nType, const google::protobuf::Message &msg)> &fnSend);

    // A copy of the recording under the lock (empty when nothing was recorded); Set replaces it
    // and leaves recording and playback as they are.
    CRecordedInputStream Get();
    void Set(const CRecordedInputStream &stream);
    // Stops both and empties the recording.
    void Reset();

private:
    CThreadMutex m_Mutex;
    std::atomic<int32> m_nRecording{0};
    std::atomic<bool> m_bPlayback{false};
    int32 m_nPlaybackIndex = 0;
    uint32 m_unPlaybackStartTime = 0;
    CRecordedInputStream m_Recording;
};
