// The stream's audio latency as the player plays it, stage by stage. For every playback callback
// that delivers sound, the first frame it hands to the device is followed back to the decoded
// frame it came from: when the host stamped it, when the host sent it, when its packet was here
// whole, when it went into the jitter buffer; the callback's time and the device's own buffer
// close the road. Each stage and the whole are kept as histograms of whole milliseconds for
// their medians and 99th percentiles in the log when playback ends, beside the jitter buffer's
// level (its fill when the device asks) from the first second of sound on.
#pragma once

#include <atomic>

#include "kbase/ktypes.h"

// The stages, in the order sound passes them; each histogram is in milliseconds.
enum EAudioLatencyStage
{
    // Host stamp to the sound leaving the device's buffer: the sum of the stages below.
    k_EAudioLatencyTotal = 0,
    // Host stamp to the host's send time (the host's capture, encoding and queueing).
    k_EAudioLatencyHost,
    // Host send time to the packet being here whole.
    k_EAudioLatencyNetwork,
    // Received to written into the jitter buffer: the decoder's queue, decoding, the hand-over.
    k_EAudioLatencyDecode,
    // Written to the playback callback, less the frame's place in its decoded frame (a frame of
    // 10 ms is written at once; its later sound was stamped that much after the frame's stamp).
    k_EAudioLatencyBuffer,
    // The device's buffer: the frames SDL obtained for it, at the stream's rate. A device plays a
    // buffer once the one before it has played, so the first frame of a callback leaves it about
    // that long after the callback.
    k_EAudioLatencyDevice,
    k_EAudioLatencyStageCount
};

// The host's and the network's times of one decoded frame, in stream time on our clock (the
// host's times moved by the clock offset); 0 for a time not known.
struct AudioFrameTimes_t
{
    uint32 m_unStamp = 0;
    uint32 m_unSent = 0;
    uint32 m_unReceived = 0;
};

class CAudioLatencyStats
{
public:
    // Latencies at and above this many milliseconds share the last bin.
    static constexpr int k_nMaxLatencyMs = 2000;
    // Writes kept on record for the playback side to find its frame in: 256 cover the jitter
    // buffer's whole ring for decoded frames of 64 frames and more (1.3 ms at 48 kHz).
    static constexpr int k_nWriteRecords = 256;
    // The level counts from this long after the first callback that played on.
    static constexpr uint32 k_unLevelSettleTime = 0x10000; // 1 s

    // nRate: frames per second of the stream (a non-positive rate counts nothing); nDeviceFrames:
    // the device's buffer in frames (SDL's obtained size; not below 0).
    CAudioLatencyStats(int nRate, int nDeviceFrames);
    CAudioLatencyStats(const CAudioLatencyStats &) = delete;
    CAudioLatencyStats &operator=(const CAudioLatencyStats &) = delete;

    // Decoder thread: nFrames frames of a decoded frame with the host times in times went into
    // the jitter buffer's ring from index iFirst on (CAudioJitterBuffer::Write's result), at stream
    // time unWritten. Nothing is kept for no frames or a negative index (nothing was stored).
    void NoteWritten(const AudioFrameTimes_t &times, uint32 unWritten, int32 iFirst, int nFrames);
    // Playback thread: a callback at stream time unNow delivered sound read from ring index iRead
    // on, with nFill frames buffered before it read. Counted only when a write that stored the
    // frame at iRead is still on record (a frame older than the records, or a rate of 0, is not).
    void NotePlayed(uint32 unNow, int32 iRead, int32 nFill);

    // Read after playback stopped (the device closed, so the playback thread is done): the
    // callbacks counted, and the smallest latency in ms of the stage that at least flFraction of
    // them stay at or below (0 when nothing was counted; the device's stage is the same for all).
    int64 GetCount() const;
    int GetPercentileMs(EAudioLatencyStage eStage, double flFraction) const;
    // The same for the jitter buffer's level in ms (its fill before each counted callback's read)
    // over the callbacks from k_unLevelSettleTime after the first counted one; 0 for none.
    int64 GetLevelCount() const;
    int GetLevelPercentileMs(double flFraction) const;
    // The device's buffer in ms.
    int GetDeviceMs() const { return m_nDeviceMs; }

private:
    // One write, published with a sequence count: odd while the writer changes it.
    struct WriteRecord_t
    {
        std::atomic<uint32> m_nSequence{0};
        std::atomic<int32> m_iFirst{0};
        std::atomic<int32> m_nFrames{0};
        std::atomic<uint32> m_unStamp{0};
        std::atomic<uint32> m_unSent{0};
        std::atomic<uint32> m_unReceived{0};
        std::atomic<uint32> m_unWritten{0};
    };
    struct Histogram_t
    {
        int64 m_rgnBins[k_nMaxLatencyMs + 1] = {};
        // nTime: stream time (16.16), counted to the nearest ms; negative times count as 0 ms.
        void Add(int64 nTime);
        // The times counted (0 when none), and the smallest ms whose running count reaches that
        // fraction of them: 0 when none were counted, k_nMaxLatencyMs at most.
        int64 Count() const;
        int Percentile(double flFraction) const;
    };
    // What the playback side takes of the write that stored a frame.
    struct FoundWrite_t
    {
        int32 m_nOffset;  // the frame's place in the write
        AudioFrameTimes_t m_Times;
        uint32 m_unWritten;
    };
    // The newest write that stored ring index i; false, *pOut unchanged, when none is on record.
    bool BFindWrite(int32 i, FoundWrite_t *pOut) const;

    const int m_nRate;
    const int m_nDeviceFrames;
    const int m_nDeviceMs;
    WriteRecord_t m_rgWrites[k_nWriteRecords];
    // Writes made; the newest is at (m_nWrites - 1) % k_nWriteRecords.
    std::atomic<uint32> m_nWrites{0};
    // Written by the playback thread only.
    Histogram_t m_rgStages[k_EAudioLatencyStageCount];
    Histogram_t m_Level;
    bool m_bPlayed = false;
    uint32 m_unFirstPlayed = 0;
};
