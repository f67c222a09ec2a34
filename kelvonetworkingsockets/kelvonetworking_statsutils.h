// The per-packet operations of a link statistics tracker, meant to be inlined into the
// transports, the message protocol and the connection's decryption: sequence numbers sent,
// the receive window's check and record of incoming numbers (the only receive window of the
// library), packets and pings received, statistics in flight, the tracker's think and the
// acknowledgement decision. Callers hold the owning connection's lock; nothing here allocates.
#pragma once

#include <type_traits>

#include "kelvonetworkingsockets/kelvonetworkingsockets_stats.h"

namespace KelvoNetworkingSocketsLib {

template <typename T> struct LinkStatsTracker final : T
{
    static_assert(std::is_base_of_v<LinkStatsTrackerBase, T>);

    // ---- sending ----
    // Any datagram sent (data or control).
    void CountSentPacket(int cbPkt)
    {
        ++this->m_sent.m_packets.m_nCurrentInterval;
        this->m_sent.m_bytes.m_nCurrentInterval += cbPkt;
    }
    // A sequenced packet sent: takes the next sequence number; returns its low 16 bits, which
    // is what the wire carries.
    uint16 CountSentSequencedPacket(int cbPkt, int64 usecNow)
    {
        const int64 n = this->m_nNextSendSequenceNumber++;
        CountSentPacket(cbPkt);
        this->m_usecTimeLastSent = usecNow;
        return uint16(n);
    }
    // A packet that asks for an acknowledgement went out; its acknowledgement yields a ping.
    void TrackSentPacketExpectingReply(int64 usecNow, bool bAllowDelayedReply)
    {
        this->ArmReplyTimeout(usecNow, bAllowDelayedReply);
        this->m_ping.m_usecTimeLastSentPingRequest = usecNow;
    }
    // The packet just sent (number m_nNextSendSequenceNumber - 1) carries our statistics.
    void MarkStatsInFlight(bool bInstantaneous, bool bLifetime, int64 usecNow, bool bAllowDelayedReply)
    {
        AssertMsg(this->m_eActivityLevel != ELinkActivityLevel::Disconnected,
                  "TLinkStatsTracker::m_eActivityLevel != ELinkActivityLevel::Disconnected");
        this->m_pktNumInFlight = this->m_nNextSendSequenceNumber - 1;
        this->m_bInFlightInstantaneous = bInstantaneous;
        this->m_bInFlightLifetime = bLifetime;
        TrackSentPacketExpectingReply(usecNow, bAllowDelayedReply);
    }
    // The peer acknowledged the packet m_pktNumInFlight: what it carried counts as reported.
    void StatsInFlightAcked(int64 usecNow)
    {
        const int64 nSent = this->m_sent.m_packets.Total();
        if (this->m_bInFlightInstantaneous) {
            this->m_usecLastInstantaneousReport = usecNow;
            this->m_nRecvSeqAtLastInstantaneousReport = this->m_nPktsRecvSequenced;
            this->m_nSentAtLastInstantaneousReport = nSent;
        }
        if (this->m_bInFlightLifetime) {
            this->m_usecLastLifetimeReport = usecNow;
            this->m_nRecvSeqAtLastLifetimeReport = this->m_nPktsRecvSequenced;
            this->m_nSentAtLastLifetimeReport = nSent;
        }
        StatsInFlightLost();
    }
    // The packet m_pktNumInFlight was not received: the statistics become due again.
    void StatsInFlightLost()
    {
        this->m_pktNumInFlight = 0;
        this->m_bInFlightInstantaneous = this->m_bInFlightLifetime = false;
    }

    // ---- receiving ----
    // Widens a 16-bit wire number to the number nearest the highest accepted one and
    // classifies it. Returns the full number (> 0) when it is new, or 0 when the packet must be
    // dropped (older than the window: a lurch; already received: a duplicate, or a later
    // arrival on the other path). Counts the packet as sequenced whatever the outcome. idxPath
    // is 0 or 1. Called before decryption.
    int64 CheckRecvPktNum(uint16 nWireSeq, int idxPath)
    {
        idxPath = CheckedPath(idxPath);
        const int64 nMax = this->m_nMaxRecvPktNum;
        const int64 n = nMax + int16(uint16(nWireSeq - uint16(nMax)));
        this->m_arRecentRecvSeqNum[this->m_nPktsRecvSequenced & 7] = n;
        ++this->m_seqPktCounters.m_nRecv;
        ++this->m_nPktsRecvSequenced;
        ++this->m_nRecvSequencedByPath[idxPath];
        if (n > nMax)
            return n;
        const int64 w = WindowWord(n);
        if (w < 0) {
            ++this->m_seqPktCounters.m_nLurch;
            return 0;
        }
        const uint64 bit = uint64(1) << (n & 63);
        if (this->m_recvPktNumberMask[w] & bit) {
            uint64 &pathWord = this->m_recvPktNumberMaskByPath[idxPath][w];
            if (pathWord & bit) {
                ++this->m_seqPktCounters.m_nDuplicate;
            } else {
                pathWord |= bit;
                ++this->m_nRecvLaterByPath[idxPath];
            }
            return 0;
        }
        if (n <= 0) {
            // The window's lower word is all ones after every restart, so this cannot happen.
            AssertMsg(false, "nPktNum > 0 && nPktNum < TLinkStatsTracker::m_nMaxRecvPktNum");
            return 0;
        }
        return n;
    }
    // A packet was accepted and decrypted: totals, receive time, reply time-outs cleared.
    void CountReceivedPacket(int cbPkt, int64 usecNow)
    {
        CountRefusedPacket(cbPkt);
        this->m_usecTimeLastRecv = usecNow;
        this->m_usecInFlightReplyTimeout = 0;
        this->m_nReplyTimeoutsSinceLastRecv = 0;
        this->m_usecWhenTimeoutStarted = 0;
    }
    // A refused packet that still counts in the totals (an old, repeated or undecryptable one).
    void CountRefusedPacket(int cbPkt)
    {
        ++this->m_recv.m_packets.m_nCurrentInterval;
        this->m_recv.m_bytes.m_nCurrentInterval += cbPkt;
    }
    // After the packet's payload was processed: records nPktNum (a number CheckRecvPktNum
    // returned) in the window, counts in-order arrivals, gaps, lurches and out-of-order
    // arrivals, and takes a jitter sample. usecSenderTimeSincePrev above 249,999 means none.
    // A number that CheckRecvPktNum would not have returned is reported and ignored.
    void RecordRecvPktNum(int64 nPktNum, int64 usecNow, uint32 usecSenderTimeSincePrev, int idxPath)
    {
        idxPath = CheckedPath(idxPath);
        if (nPktNum <= 0) {
            AssertMsg(false, "nPktNum > 0");
            return;
        }
        int64 w = WindowWord(nPktNum);
        if (w < 0) {
            AssertMsg(false, "idxRecvBitmask >= 0");
            return;
        }
        const uint64 bit = uint64(1) << (nPktNum & 63);
        SetWindowBit(w, bit, idxPath);
        const int64 nGap = nPktNum - this->m_nMaxRecvPktNum;
        if (nGap == 1) {
            ++this->m_nRecvInOrder;
            if (usecSenderTimeSincePrev <= k_usecLinkStatsMaxJitterGap)
                JitterSample(usecNow, usecSenderTimeSincePrev);
            this->m_nMaxRecvPktNum = nPktNum;
            this->m_usecTimeLastRecvSeq = usecNow;
        } else if (nGap > 1 && nGap < k_nLinkStatsLurchGap) {
            this->m_seqPktCounters.m_nDropped += int(nGap - 1);
            this->m_nMaxRecvPktNum = nPktNum;
            this->m_usecTimeLastRecvSeq = usecNow;
        } else if (nGap >= k_nLinkStatsLurchGap) {
            ++this->m_seqPktCounters.m_nLurch;
            this->InitMaxRecvPktNum(nPktNum);
            this->m_usecTimeLastRecvSeq = usecNow;
        } else {
            RecordOutOfOrder(nPktNum, nGap);
        }
    }
    // A round-trip time was measured (ms; transports measuring in us pass (us + 500) / 1000).
    void RecordPing(int nPingMS, int64 usecNow) { this->RecordPingSample(nPingMS, usecNow); }

    // ---- timers ----
    // Rolls the interval up (Active) and handles an expired reply time-out (Active, Idle).
    void Think(int64 usecNow)
    {
        if (this->m_eActivityLevel == ELinkActivityLevel::Disconnected)
            return;
        if (this->m_eActivityLevel == ELinkActivityLevel::Active &&
            usecNow >= this->m_usecIntervalStart + k_usecLinkStatsMeasureInterval)
            this->UpdateInterval(usecNow);
        if (this->m_usecInFlightReplyTimeout > 0 && usecNow >= this->m_usecInFlightReplyTimeout)
            this->HandleReplyTimeoutExpiry(usecNow);
    }
    // Whether the packet being built should ask for an acknowledgement. eKind 3: the caller
    // wants an immediate one; 2: an acknowledgement; anything else: nothing in particular.
    LinkStatsAckDecision DecideAckRequest(int64 usecNow, int eKind) const
    {
        LinkStatsAckDecision d;
        const ELinkActivityLevel eLevel = this->m_eActivityLevel;
        if (eKind == k_nLinkStatsAckKind_Immediate ||
            (this->m_nReplyTimeoutsSinceLastRecv > 0 && eLevel == ELinkActivityLevel::Active &&
             usecNow >= this->m_usecLastSendPacketExpectingImmediateReply + k_usecLinkStatsImmediateRequestSpacing)) {
            d.m_bRequestAck = d.m_bRequestImmediateAck = true;
            return d;
        }
        if (eKind == k_nLinkStatsAckKind_Ack) {
            d.m_bRequestAck = true;
            return d;
        }
        if (this->m_usecInFlightReplyTimeout != 0 && usecNow >= this->m_usecTimeLastRecv + k_usecLinkStatsSilenceAckActive) {
            switch (eLevel) {
            case ELinkActivityLevel::Active:
                d.m_bRequestAck = true;
                return d;
            case ELinkActivityLevel::Idle:
                if (usecNow >= this->m_usecTimeLastRecv + k_usecLinkStatsSilenceAckIdle) {
                    d.m_bRequestAck = true;
                    return d;
                }
                break;
            case ELinkActivityLevel::Disconnected:
                return d;
            default:
                AssertMsg(false, "m_eActivityLevel == ELinkActivityLevel::Disconnected");
                break;
            }
        }
        if (eLevel == ELinkActivityLevel::Active) {
            const int64 usecAge =
                usecNow - std::max(this->m_ping.m_arPing[0].m_usecTimeRecv, this->m_ping.m_usecTimeLastSentPingRequest);
            if (usecAge > k_usecLinkStatsPingStaleRequest) {
                d.m_bRequestAck = true;
                d.m_nPingStaleness = 2;
            } else if (usecAge > k_usecLinkStatsPingStaleWarn) {
                d.m_nPingStaleness = 1;
            }
        }
        return d;
    }

private:
    // idxPath when it is 0 or 1; any other index is asserted and answers 0.
    static int CheckedPath(int idxPath)
    {
        if (unsigned(idxPath) > 1u) {
            AssertMsg(false, "idxPath == 0 || idxPath == 1");
            return 0;
        }
        return idxPath;
    }
    // The window word of n relative to the highest accepted number: 0 or 1 inside the window,
    // below 0 older, above 1 newer.
    int64 WindowWord(int64 n) const { return ((n - (this->m_nMaxRecvPktNum & ~int64(63))) >> 6) + 1; }
    void SetWindowBit(int64 w, uint64 bit, int idxPath)
    {
        uint64 *mask = this->m_recvPktNumberMask;
        uint64(*byPath)[2] = this->m_recvPktNumberMaskByPath;
        if (w <= 1) {
            if (mask[w] & bit)
                AssertMsg(false, "!( TLinkStatsTracker::m_recvPktNumberMask[ idxRecvBitmask ] & bit )");
            mask[w] |= bit;
        } else {
            const bool bSlide = w == 2;
            mask[0] = bSlide ? mask[1] : 0;
            byPath[0][0] = bSlide ? byPath[0][1] : 0;
            byPath[1][0] = bSlide ? byPath[1][1] : 0;
            mask[1] = bit;
            byPath[0][1] = byPath[1][1] = 0;
            w = 1;
        }
        byPath[idxPath][w] |= bit;
    }
    void JitterSample(int64 usecNow, uint32 usecSenderTimeSincePrev)
    {
        const int64 usecRecvTimeSincePrev = usecNow - this->m_usecTimeLastRecvSeq;
        if (usecRecvTimeSincePrev < 0) {
            AssertMsg(false, "usecRecvTimeSincePrev >= 0");
            return;
        }
        if (usecRecvTimeSincePrev > k_usecLinkStatsMaxJitterGap)
            return;
        const int64 d = usecRecvTimeSincePrev - int64(usecSenderTimeSincePrev);
        const int usecJitter = int(d < 0 ? -d : d);
        // Inline: this runs for every in-order packet.
        if (usecJitter > this->m_seqPktCounters.m_usecMaxJitter)
            this->m_seqPktCounters.m_usecMaxJitter = usecJitter;
        ++this->m_nJitterHistogram[JitterBucket(usecJitter)];
        if constexpr (std::is_base_of_v<LinkStatsTrackerEndToEnd, T>) {
            if (usecJitter > this->m_usecPeakJitterSinceStatusQuery)
                this->m_usecPeakJitterSinceStatusQuery = usecJitter;
        }
    }
    // Jitter histogram bucket: below 1, 2, 5, 10, 20 ms, and above.
    static int JitterBucket(int usecJitter)
    {
        return usecJitter < 1000    ? 0
               : usecJitter < 2000  ? 1
               : usecJitter < 5000  ? 2
               : usecJitter < 10000 ? 3
               : usecJitter < 20000 ? 4
                                    : 5;
    }
    void RecordOutOfOrder(int64 nPktNum, int64 nGap)
    {
        if (nGap == 0)
            AssertMsg(false, "nGap != 0");
        else if (nGap < -8 * int64(sizeof(this->m_recvPktNumberMask)))
            AssertMsg(false, "nGap >= -8 * (int64)sizeof(TLinkStatsTracker::m_recvPktNumberMask)");
        if (this->m_seqPktCounters.m_nDropped == 0 && this->m_nPktsRecvDropped == 0 &&
            this->m_nPktsRecvSequenced <= k_nLinkStatsConsistencyCheckPackets && this->m_nPeerProtocolVersion > 8)
            this->ReportOutOfOrderWithoutDrops(nPktNum);
        ++this->m_seqPktCounters.m_nOutOfOrder;
        if (this->m_seqPktCounters.m_nDropped > 0)
            --this->m_seqPktCounters.m_nDropped;
    }
};

} // namespace KelvoNetworkingSocketsLib
