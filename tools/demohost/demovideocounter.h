// A stand-in video decoder for the demo client and the tests: it reads the video payload header
// of every packet and counts packets, sequence gaps and complete frames instead of decoding.
#pragma once

#include <atomic>

#include "streaming/client/session/istreamdecoder.h"
#include "streaming/common/streamframe.h"

class CDemoVideoCounter : public IStreamDecoder
{
public:
    CDemoVideoCounter(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer) : IStreamDecoder(pReports, pPlayer)
    {
        s_pLive = this;
    }
    ~CDemoVideoCounter() override
    {
        if (s_pLive == this)
            s_pLive = nullptr;
    }
    const char *GetName() const override { return "CDemoVideoCounter"; }

    void DecodePacket(const CStreamFrame &frame) override
    {
        if (frame.GetPayloadSize() < 7)
            return;
        const uint8 *p = frame.GetPayload();
        uint16 nSeq = StreamReadU16(p);
        uint8 nFlags = p[2];
        if (m_nPackets != 0) {
            uint16 nGap = (uint16)(nSeq - (uint16)(m_nLast + 1));
            if (nGap >= 0x8000) {
                ++m_nRepeated;  // a packet seen before (or older than the newest): not counted
                return;
            }
            if (nGap != 0) {
                m_nLostPackets += nGap;
                m_bFrameBroken = true;
            }
        }
        m_nLast = nSeq;
        ++m_nPackets;
        if (frame.GetSequence() != m_nCurrentFrame || m_nPackets == 1) {
            m_nCurrentFrame = frame.GetSequence();
            ++m_nFramesSeen;
        }
        if (nFlags & 0x08) {
            if (!m_bFrameBroken)
                ++m_nFramesComplete;
            m_bFrameBroken = false;
        }
    }

    uint64 GetPackets() const { return m_nPackets; }
    uint64 GetLostPackets() const { return m_nLostPackets; }
    uint64 GetRepeatedPackets() const { return m_nRepeated; }
    uint64 GetFramesSeen() const { return m_nFramesSeen; }
    uint64 GetFramesComplete() const { return m_nFramesComplete; }
    // Video packets from the first to the last one seen, received or not; 0 before the first.
    uint64 GetSpan() const { return m_nPackets + m_nLostPackets; }

    static inline CDemoVideoCounter *s_pLive = nullptr;

private:
    uint64 m_nPackets = 0, m_nLostPackets = 0, m_nFramesSeen = 0, m_nFramesComplete = 0, m_nRepeated = 0;
    uint16 m_nLast = 0, m_nCurrentFrame = 0;
    bool m_bFrameBroken = false;
};
