// The audio jitter buffer between the decoder thread and the playback callback (see
// audiojitterbuffer.h).
#include "streaming/client/player/audio/audiojitterbuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
int32 Ms(int nRate, int nMs)
{
    return (int32)((uint32)nRate * (uint32)nMs / 1000u);
}
} // namespace

CAudioJitterBuffer::CAudioJitterBuffer(int nRate, int nChannels)
    : m_nStartFrames(Ms(nRate, 70)), m_nHighFrames(Ms(nRate, 80)), m_nTargetFrames(Ms(nRate, 60)),
      m_nLowFrames(Ms(nRate, 40)), m_nUnderrunMarginFrames(Ms(nRate, 10)), m_nWindowFrames(Ms(nRate, 500)),
      m_nFadeInFrames(Ms(nRate, 50)), m_nRepeatFadeFrames(Ms(nRate, 5)), m_nSkipFadeFrames(Ms(nRate, 10)),
      m_cbFrame(4 * (int64)std::max(nChannels, 1)), m_nChannels(std::max(nChannels, 1)),
      m_vecSamples((size_t)k_nCapacity * (size_t)std::max(nChannels, 1), 0.0f)
{
    m_flFadeTable[0] = 0.0f;
    for (int i = 1; i < 1024; ++i) {
        float s = sinf((float)i / 1023.0f * 0.5f * (float)M_PI);
        m_flFadeTable[i] = s * s;
    }
    m_flFadeTable[1023] = 1.0f;
}

float CAudioJitterBuffer::FadeWeight(float x) const
{
    float f = x * 1024.0f;
    if (!(f >= 1.0f))
        return m_flFadeTable[0];
    if (f >= 1023.0f)
        return m_flFadeTable[1023];
    int k = (int)f;
    if (k > 1022)
        return m_flFadeTable[1023];
    return m_flFadeTable[k] + (m_flFadeTable[k + 1] - m_flFadeTable[k]) * (f - (float)k);
}

int CAudioJitterBuffer::GetFill() const
{
    return Fill(m_nWriteIndex.load(), m_nReadIndex.load());
}

bool CAudioJitterBuffer::BPositive(int32 i) const
{
    const float *p = Frame(i);
    float flSum = 0.0f;
    for (int c = 0; c < m_nChannels; ++c)
        flSum += p[c];
    return flSum > 0.0f;
}

int32 CAudioJitterBuffer::FindZeroCrossingForward(int32 iFrom, int32 nCount, int32 iRef) const
{
    bool bRef = BPositive(iRef);
    for (int32 j = 1; j <= nCount; ++j) {
        int32 i = Wrap(iFrom + j);
        if (BPositive(i) != bRef)
            return i;
    }
    return k_nNoMarker;
}

int32 CAudioJitterBuffer::FindZeroCrossingBackward(int32 iFrom, int32 nCount, int32 iRef) const
{
    bool bRef = BPositive(iRef);
    for (int32 j = 1; j <= nCount; ++j) {
        int32 i = Wrap(iFrom - j);
        if (BPositive(i) != bRef)
            return i;
    }
    return k_nNoMarker;
}

int32 CAudioJitterBuffer::Write(const float *pSamples, int nFrames)
{
    if (nFrames <= 0 || !pSamples)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutexRing);
    int32 nRead = m_nReadIndex.load();
    int32 nWrite = m_nWriteIndex.load();
    int32 nFree = Wrap(nRead - nWrite - 1);
    if (m_bOverflowed) {
        if (nFree < nFrames) {
            m_nOverflowFrames.fetch_add(nFrames, std::memory_order_relaxed);
            return -1;
        }
        m_bOverflowed = false;
        int32 k = std::min(Fill(nWrite, nRead) - m_nUnderrunMarginFrames, (int32)nFrames);
        // A read in progress may copy up to the write index it started from: stay behind it.
        int32 nReaderEnd = m_nReaderEnd.load();
        if (nReaderEnd >= 0)
            k = std::min(k, Wrap(nWrite - nReaderEnd));
        int32 nWriteBefore = nWrite;
        if (k > 0) {
            nWrite = Wrap(nWrite - k);
            m_nWriteIndex.exchange(nWrite);
            // A read that began before the rewind was published may be copying those frames:
            // then append normally instead (both sides publish before they look at the other).
            int32 nLateReaderEnd = m_nReaderEnd.load();
            if (nLateReaderEnd >= 0 && nLateReaderEnd != nReaderEnd) {
                nWrite = nWriteBefore;
                m_nWriteIndex.exchange(nWrite);
                nFree = Wrap(m_nReadIndex.load() - nWrite - 1);
                k = 0;
            }
        }
        if (k > 0) {
            // Splice: the newest buffered audio fades into the head of this frame, cutting the
            // latency the overflow built up instead of piling more on.
            nFree = Wrap(m_nReadIndex.load() - nWrite - 1);
            int32 m = std::min((int32)nFrames, nFree);
            int32 iFirst = m > 0 ? nWrite : -1;
            for (int32 i = 0; i < m; ++i) {
                float *pDest = Frame(nWrite);
                const float *pSrc = pSamples + (size_t)i * m_nChannels;
                if (i < k) {
                    float w = k > 1 ? FadeWeight((float)i / (float)(k - 1)) : 1.0f;
                    for (int c = 0; c < m_nChannels; ++c)
                        pDest[c] = pDest[c] * (1.0f - w) + pSrc[c] * w;
                } else {
                    memcpy(pDest, pSrc, (size_t)m_cbFrame);
                }
                nWrite = Wrap(nWrite + 1);
                m_nWriteIndex.exchange(nWrite);
            }
            if (m < nFrames)
                m_nOverflowFrames.fetch_add(nFrames - m, std::memory_order_relaxed);
            m_nWindowReadFrames.store(0);
            m_nPendingAdjust.store(0);
            return iFirst;
        }
    }
    int32 m = std::min((int32)nFrames, nFree);
    int32 nFirst = std::min(m, k_nCapacity - nWrite);
    memcpy(Frame(nWrite), pSamples, (size_t)nFirst * (size_t)m_cbFrame);
    if (m > nFirst)
        memcpy(Frame(0), pSamples + (size_t)nFirst * m_nChannels, (size_t)(m - nFirst) * (size_t)m_cbFrame);
    m_nWriteIndex.exchange(Wrap(nWrite + m));
    if (m < nFrames) {
        m_bOverflowed = true;
        m_nOverflowFrames.fetch_add(nFrames - m, std::memory_order_relaxed);
    }
    return m > 0 ? nWrite : -1;
}

int CAudioJitterBuffer::Read(float *pOut, int nFrames)
{
    if (nFrames < 0)
        nFrames = 0;
    std::lock_guard<std::mutex> lock(m_mutexRing);
    int32 nRead = m_nReadIndex.load();
    int32 nWrite = m_nWriteIndex.load();
    m_nReaderEnd.exchange(nWrite);
    // The write index may have been rewound between the two loads: read it again after
    // publishing, so the splice and this read agree on where the buffered audio ends.
    nWrite = m_nWriteIndex.load();
    m_nReaderEnd.exchange(nWrite);
    int nDelivered = ReadPublished(pOut, nFrames, nRead, nWrite);
    m_nReaderEnd.exchange(-1);
    if (nDelivered < nFrames) {
        m_nUnderrunFrames.fetch_add(nFrames - nDelivered, std::memory_order_relaxed);
        if (!m_bDelivered && nDelivered == 0)
            m_nStartWaitFrames.fetch_add(nFrames - nDelivered, std::memory_order_relaxed);
    }
    if (nDelivered > 0)
        m_bDelivered = true;
    return nDelivered;
}

bool CAudioJitterBuffer::BLeaveBuffering(int32 nFill)
{
    if (!m_bBuffering || m_flGainStep != 0.0f)
        return true;
    if (nFill < m_nStartFrames)
        return false;
    m_bBuffering = false;
    m_nWindowReadFrames.store(0);
    m_nPendingAdjust.store(0);
    if (m_flGain < 1.0f)
        m_flGainStep = 1.0f / (float)(m_nFadeInFrames - 1);
    return true;
}

int32 CAudioJitterBuffer::PlanAdjustment(int nFrames, int32 nRead, int32 nWrite, int32 nFill)
{
    int32 nMarker = k_nNoMarker;
    if (m_bBuffering || m_flCrossfadeStep != 0.0f)
        return nMarker;
    bool bRebuffer = false;
    if (m_nPendingAdjust.load() != 0) {
        nMarker = FindZeroCrossingForward(nRead, 299, nRead);
        if (nMarker == k_nNoMarker)
            nMarker = nRead;
    } else if (nFill - nFrames <= m_nUnderrunMarginFrames) {
        const float *pLast = Frame(Wrap(nWrite - 1));
        bool bSilent = true;
        for (int c = 0; c < m_nChannels && bSilent; ++c)
            bSilent = pLast[c] == 0.0f;
        if (bSilent || m_nRepeats >= m_nMaxRepeats) {
            bRebuffer = true;
        } else {
            m_nPendingAdjust.store((nFill - nFrames) - m_nTargetFrames);
            int32 nCount = nFill - m_nRepeatFadeFrames - 1;
            nMarker = nCount >= 1 ? FindZeroCrossingForward(nRead, nCount, nRead) : k_nNoMarker;
            if (nMarker == k_nNoMarker)
                nMarker = nRead;
        }
    }
    if (bRebuffer) {
        m_bBuffering = true;
        m_nPendingAdjust.store(0);
        if (m_flGainStep >= 0.0f && m_flGain > 0.0f)
            m_flGainStep = -1.0f / (float)(nFill - 1);
        m_nFadeOutCount.fetch_add(1, std::memory_order_relaxed);
    }
    return nMarker;
}

int CAudioJitterBuffer::ReadFadedFrames(float *pOut, int32 nChunk, int32 *pnRead)
{
    int32 nRead = *pnRead;
    int nDelivered = 0;
    for (int32 i = 0; i < nChunk && (m_flGainStep != 0.0f || m_flCrossfadeStep != 0.0f); ++i) {
        float *pDest = pOut + (size_t)nDelivered * m_nChannels;
        memcpy(pDest, Frame(nRead), (size_t)m_cbFrame);
        if (m_flCrossfadeStep != 0.0f) {
            float w = FadeWeight(m_flCrossfadePos);
            const float *pOther = Frame(m_nCrossfadeIndex);
            for (int c = 0; c < m_nChannels; ++c)
                pDest[c] = pDest[c] * (1.0f - w) + pOther[c] * w;
            m_flCrossfadePos += m_flCrossfadeStep;
            m_nCrossfadeIndex = Wrap(m_nCrossfadeIndex + 1);
            if (m_flCrossfadePos <= 0.0f && m_flCrossfadeStep < 0.0f) {
                m_flCrossfadePos = m_flCrossfadeStep = 0.0f;
            } else if (m_flCrossfadePos >= 1.0f && m_flCrossfadeStep > 0.0f) {
                m_flCrossfadePos = m_flCrossfadeStep = 0.0f;
                nRead = m_nCrossfadeIndex;
            }
        }
        if (m_flGainStep != 0.0f) {
            float g = FadeWeight(m_flGain);
            for (int c = 0; c < m_nChannels; ++c)
                pDest[c] *= g;
            float flNext = m_flGain + m_flGainStep;
            if (flNext <= 0.0f) {
                m_flGain = m_flGainStep = 0.0f;
            } else if (flNext < 1.0f) {
                m_flGain = flNext;
            } else {
                m_flGain = 1.0f;
                m_flGainStep = 0.0f;
            }
        }
        nRead = Wrap(nRead + 1);
        m_nReadIndex.exchange(nRead);
        ++nDelivered;
    }
    *pnRead = nRead;
    return nDelivered;
}

int32 CAudioJitterBuffer::ApplyAdjustmentAtMarker(int32 nRead, int32 nFill, int32 nWrite)
{
    int32 nAdjust = m_nPendingAdjust.load();
    if (nAdjust > 0) {
        // The skip, its zero-crossing search and its crossfade stay inside the buffered frames,
        // so reading never passes the write index into stale audio.
        int32 nRoom = nFill - m_nSkipFadeFrames - 1;
        if (m_flCrossfadeStep == 0.0f && nRoom > 0) {
            int32 nSkip = std::min(nAdjust, nRoom);
            int32 nTarget = Wrap(nRead + nSkip);
            int32 i = FindZeroCrossingForward(nTarget, std::min(99, nRoom - nSkip), nTarget);
            m_nCrossfadeIndex = i == k_nNoMarker ? nTarget : i;
            m_flCrossfadePos = 0.0f;
            m_flCrossfadeStep = 1.0f / (float)(m_nSkipFadeFrames - 1);
            m_nSkipCount.fetch_add(1, std::memory_order_relaxed);
        }
        m_nPendingAdjust.store(0);
        return nRead;
    }
    if (m_flCrossfadeStep == 0.0f) {
        m_nCrossfadeIndex = nRead;
        int32 nTarget = Wrap(nRead + nAdjust);
        int32 i = FindZeroCrossingBackward(nTarget, 99, nTarget);
        nRead = i == k_nNoMarker ? nTarget : i;
        m_nReadIndex.exchange(nRead);
        m_flCrossfadePos = 1.0f;
        m_flCrossfadeStep = -1.0f / (float)(m_nRepeatFadeFrames - 1);
    }
    ++m_nRepeats;
    m_nRepeatCount.fetch_add(1, std::memory_order_relaxed);
    m_nRepeatWriteIndex = nWrite;
    m_nWindowReadFrames.store(0);
    m_nPendingAdjust.store(0);
    return nRead;
}

void CAudioJitterBuffer::UpdateFillWindow(int nFrames, int32 nRead)
{
    int32 nWindowRead = m_nWindowReadFrames.fetch_add(nFrames) + nFrames;
    int32 nFill = Fill(m_nWriteIndex.load(), nRead);
    if (nFill < m_nWindowMinFill)
        m_nWindowMinFill = nFill;
    if (nWindowRead >= m_nWindowFrames) {
        int32 M = m_nWindowMinFill;
        m_nWindowMinFill = k_nNoMarker;
        m_nWindowReadFrames.store(0);
        if (!m_bBuffering && (M > m_nHighFrames || M < m_nLowFrames))
            m_nPendingAdjust.store(M - m_nTargetFrames);
    }
}

int CAudioJitterBuffer::ReadPublished(float *pOut, int nFrames, int32 nRead, int32 nWrite)
{
    int32 nFill = Fill(nWrite, nRead);
    if (!BLeaveBuffering(nFill))
        return 0;
    if (m_nRepeats != 0 && m_nRepeatWriteIndex != nWrite)
        m_nRepeats = 0;
    int32 nMarker = PlanAdjustment(nFrames, nRead, nWrite, nFill);

    int nDelivered = 0;
    while (nDelivered < nFrames) {
        if (nFill == 0)
            break;
        int32 nChunk = std::min({(int32)(nFrames - nDelivered), nFill, k_nCapacity - nRead});
        if (nMarker != k_nNoMarker)
            nChunk = std::min(nChunk, Wrap(nMarker - nRead));
        if (nChunk > 0 && m_flGainStep == 0.0f && m_flCrossfadeStep == 0.0f) {
            memcpy(pOut + (size_t)nDelivered * m_nChannels, Frame(nRead), (size_t)nChunk * (size_t)m_cbFrame);
            nDelivered += nChunk;
            nRead = Wrap(nRead + nChunk);
            m_nReadIndex.exchange(nRead);
        } else if (nChunk > 0) {
            nDelivered += ReadFadedFrames(pOut + (size_t)nDelivered * m_nChannels, nChunk, &nRead);
        }
        if (nRead == nMarker) {
            nRead = ApplyAdjustmentAtMarker(nRead, nFill, nWrite);
            nMarker = k_nNoMarker;
        }
        nFill = Fill(m_nWriteIndex.load(), nRead);
    }
    UpdateFillWindow(nFrames, nRead);
    return nDelivered;
}
