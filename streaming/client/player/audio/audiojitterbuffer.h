// The audio jitter buffer between the audio decoder thread (the one writer) and the playback
// callback (the one reader): a ring of float frames that waits for 70 ms before it plays and
// fades in and out. It corrects its level by skipping or repeating short stretches at zero
// crossings under a crossfade, aiming the lowest level of each 500 ms window, the fill left
// after a read, at 60 ms: a window whose lowest level stays within 40..80 ms is left alone, one
// outside that band is skipped or repeated back to 60 ms, and a repeat also heads off an
// imminent underrun. So 60 ms is the floor the level returns to, not the latency: a frame waits
// through the fill before the read that takes it, which is above the window's lowest level by a
// device callback's frames and the arrival jitter, and sound therefore spends well over 60 ms in
// the buffer (about 100 ms has been measured). It never resamples or mixes channels.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "kbase/ktypes.h"

class CAudioJitterBuffer
{
public:
    CAudioJitterBuffer(int nRate, int nChannels);
    CAudioJitterBuffer(const CAudioJitterBuffer &) = delete;
    CAudioJitterBuffer &operator=(const CAudioJitterBuffer &) = delete;

    // Writer side (the decoder thread): n frames of interleaved floats; what does not fit is
    // dropped. Holds the ring's lock while it copies. Returns the ring index the first stored
    // frame went to (the rest follow it), or -1 when nothing was stored (no frames, or no room).
    int32 Write(const float *pSamples, int nFrames);
    // Reader side (the playback callback): at most n frames into pOut (contiguous from its
    // start); returns how many. Holds the ring's lock while it copies. 0 while buffering (the
    // start wait or a re-buffer) and for n below 1; fewer than n on an underrun, the shortfall
    // counted in GetUnderrunFrames. The rest of pOut is not written.
    int Read(float *pOut, int nFrames);

    // The fade curve (sine squared) at x from 0 to 1: 0 at or below 1/1024 and for a NaN, 1 from
    // 1023/1024 on (never fails).
    float FadeWeight(float x) const;

    // Figures for tests, the statistics and the performance overlay.
    // Frames buffered, 0 when empty.
    int GetFill() const;
    int GetChannels() const { return m_nChannels; }
    // The ring index the next read starts from (exact on the reader's thread).
    int32 GetReadIndex() const { return m_nReadIndex.load(); }
    // Whether the buffer waits for the start level: true from construction and from the read
    // that starts re-buffering before an underrun, false from the read that finds the start
    // level. While it is true and no fade-out runs, reads deliver nothing.
    bool BBuffering() const { return m_bBuffering; }
    // Whether a write found no room for all its frames and no later write fitted whole yet:
    // meanwhile a write that does not fit is dropped whole, and the next that fits clears it and
    // is spliced into the newest buffered audio (appended when too little is buffered).
    bool BOverflowed() const { return m_bOverflowed; }
    // The skip (above 0) or repeat (below 0) planned in frames; 0 when none is.
    int32 GetPendingAdjust() const { return m_nPendingAdjust.load(); }
    int32 GetRepeats() const { return m_nRepeats; }
    float GetGain() const { return m_flGain; }
    float GetGainStep() const { return m_flGainStep; }
    int32 GetWindowMinFill() const { return m_nWindowMinFill; }
    // Totals since construction, for the statistics and the log, each 0 when it never happened:
    // frames the writer had no room for, frames asked for and not delivered, repeats and skips
    // made, fade-outs into buffering.
    int64 GetOverflowFrames() const { return m_nOverflowFrames.load(std::memory_order_relaxed); }
    int64 GetUnderrunFrames() const { return m_nUnderrunFrames.load(std::memory_order_relaxed); }
    int64 GetRepeatCount() const { return m_nRepeatCount.load(std::memory_order_relaxed); }
    int64 GetSkipCount() const { return m_nSkipCount.load(std::memory_order_relaxed); }
    int64 GetFadeOutCount() const { return m_nFadeOutCount.load(std::memory_order_relaxed); }
    // Of the underrun frames, those asked for before the first frame was ever delivered: the wait
    // for the start level, which no one hears as a gap (0 when none).
    int64 GetStartWaitFrames() const { return m_nStartWaitFrames.load(std::memory_order_relaxed); }

    const int32 m_nStartFrames;
    const int32 m_nHighFrames;
    const int32 m_nTargetFrames;
    const int32 m_nLowFrames;
    const int32 m_nUnderrunMarginFrames;
    const int32 m_nWindowFrames;
    const int32 m_nFadeInFrames;
    const int32 m_nRepeatFadeFrames;
    const int32 m_nSkipFadeFrames;
    const int32 m_nMaxRepeats = 1;
    static constexpr int32 k_nCapacity = 16384;
    static constexpr int32 k_nNoMarker = 16384;

private:
    // Ring arithmetic (never fails): an index of any sign wrapped into the ring, the frames from
    // nRead up to nWrite, and frame i's samples.
    int32 Wrap(int32 i) const { return (i % k_nCapacity + k_nCapacity) % k_nCapacity; }
    int32 Fill(int32 nWrite, int32 nRead) const { return Wrap(nWrite - nRead); }
    float *Frame(int32 i) { return &m_vecSamples[(size_t)i * m_nChannels]; }
    const float *Frame(int32 i) const { return &m_vecSamples[(size_t)i * m_nChannels]; }
    // Whether frame i's channels sum above zero (zero counts as not positive): the sign the
    // zero-crossing searches compare.
    bool BPositive(int32 i) const;
    // The first frame among nCount frames after (or before) iFrom whose sign differs from iRef's;
    // none when no frame does (k_nNoMarker), and for nCount below 1.
    int32 FindZeroCrossingForward(int32 iFrom, int32 nCount, int32 iRef) const;
    int32 FindZeroCrossingBackward(int32 iFrom, int32 nCount, int32 iRef) const;
    // As Read, between the indices the read published (the lock held).
    int ReadPublished(float *pOut, int nFrames, int32 nRead, int32 nWrite);
    // The steps of ReadPublished (the device's thread):
    // Ends the start-up or re-buffering wait once nFill frames reach the start level (the gain
    // fades in from where it is). False while it still waits: nothing may be read yet.
    bool BLeaveBuffering(int32 nFill);
    // Decides this read's adjustment: a pending skip or repeat gets its marker (a zero crossing
    // near the read index), an imminent underrun either plans a repeat or starts re-buffering with
    // a fade-out. Returns the marker; none when nothing is to happen in this read (k_nNoMarker).
    int32 PlanAdjustment(int nFrames, int32 nRead, int32 nWrite, int32 nFill);
    // Copies up to nChunk frames from *pnRead into pOut with the running crossfade and gain, one
    // frame at a time, until both fades are done; advances *pnRead. Returns the frames copied:
    // 0 when no fade runs.
    int ReadFadedFrames(float *pOut, int32 nChunk, int32 *pnRead);
    // At the marker: starts the planned skip (a crossfade ahead within the buffered frames) or the
    // planned repeat (the read index goes back to a zero crossing). Returns the read index after;
    // never fails (without a zero crossing the skip or repeat lands on its target frame).
    int32 ApplyAdjustmentAtMarker(int32 nRead, int32 nFill, int32 nWrite);
    // The fill level's window: its lowest fill; at the window's end a fill outside the band plans
    // the adjustment back to the target.
    void UpdateFillWindow(int nFrames, int32 nRead);

    const int64 m_cbFrame;
    const int32 m_nChannels;
    // Write and Read take this for their whole step: a splice after an overflow rewrites buffered
    // frames that a read's skip or repeat crossfade may be reading, so the two never overlap. Each
    // holds it for one copy of at most one packet's or one callback's frames.
    std::mutex m_mutexRing;
    std::atomic<int32> m_nWriteIndex{0};
    std::atomic<int32> m_nReadIndex{0};
    std::vector<float> m_vecSamples;
    bool m_bBuffering = true;
    int32 m_nRepeatWriteIndex = k_nNoMarker;
    int32 m_nRepeats = 0;
    bool m_bOverflowed = false;
    float m_flGain = 0.0f;
    float m_flGainStep = 0.0f;
    float m_flCrossfadePos = 0.0f;
    float m_flCrossfadeStep = 0.0f;
    int32 m_nCrossfadeIndex = 0;
    float m_flFadeTable[1024];
    int32 m_nWindowMinFill = k_nNoMarker;
    std::atomic<int32> m_nWindowReadFrames{0};
    std::atomic<int32> m_nPendingAdjust{0};
    // While a read runs: the write index it started from (the furthest frame it may copy), so
    // that the writer's splice never rewrites frames under the reader; -1 between reads.
    std::atomic<int32> m_nReaderEnd{-1};
    // Each written by one side only, read by anyone.
    std::atomic<int64> m_nOverflowFrames{0};
    std::atomic<int64> m_nUnderrunFrames{0};
    std::atomic<int64> m_nStartWaitFrames{0};
    bool m_bDelivered = false;  // the reader's: a frame was delivered once
    std::atomic<int64> m_nRepeatCount{0};
    std::atomic<int64> m_nSkipCount{0};
    std::atomic<int64> m_nFadeOutCount{0};
};
