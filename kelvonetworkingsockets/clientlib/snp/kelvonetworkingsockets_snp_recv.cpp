// The message protocol's receiver: the map of gaps in the received packet numbers with the ack
// and nack deadlines it keeps, the peer's stop_waiting, the per-lane reliable byte stream that
// complete messages are cut from, and the reassembly of unreliable messages from their pieces.
// Every function runs with the connection's lock held.
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"

namespace KelvoNetworkingSocketsLib {

namespace {
constexpr int k_nReliableHeaderSizeBits = 0x1F;
constexpr uint64 k_nMaxReliableSizeVarint = 0x7FFFFFF;
} // namespace

// ---------------------------------------------------------------------------------------------
// Packet gaps
// ---------------------------------------------------------------------------------------------

SSNPReceiverState::SSNPReceiverState()
{
    m_vecLanes.resize(1);
    InitPacketGapMap(0, 0);
}

void SSNPReceiverState::InitPacketGapMap(int64 nMaxRecvPktNum, int64 usecTimeLastRecv)
{
    m_mapPacketGaps.clear();
    auto it = m_mapPacketGaps.emplace(nMaxRecvPktNum + 1,
                                      SNPPacketGap{INT64_MAX, usecTimeLastRecv, INT64_MAX, INT64_MAX}).first;
    m_itPendingAck = m_itPendingNack = it;
}

void SSNPReceiverState::Shutdown()
{
    m_vecLanes.clear();
    m_mapPacketGaps.clear();
    m_itPendingAck = m_itPendingNack = m_mapPacketGaps.end();
}

int64 SSNPReceiverState::TimeWhenFlushAcks() const
{
    if (m_mapPacketGaps.empty()) {
        AssertMsg(false, "TimeWhenFlushAcks - we're shut down!");
        return INT64_MAX;
    }
    return m_itPendingAck->second.m_usecWhenAckPrior;
}

SSNPReceiverState::GapMap::iterator SSNPReceiverState::RekeyGap(GapMap::iterator it, int64 nKey)
{
    AssertMsg(nKey < it->second.m_nEnd && (!it->second.m_pNext || nKey < it->second.m_pNext->first),
              "gap [%lld,%lld) rekeyed to %lld past its end or the next gap", (long long)it->first,
              (long long)it->second.m_nEnd, (long long)nKey);
    it->first.m_n = nKey;
    return it;
}

void SSNPReceiverState::LinkGap(GapMap::iterator it)
{
    const auto itNext = std::next(it);
    it->second.m_pNext = itNext == m_mapPacketGaps.end() ? nullptr : &*itNext;
    if (it != m_mapPacketGaps.begin())
        std::prev(it)->second.m_pNext = &*it;
}

void SSNPReceiverState::UnlinkGap(GapMap::iterator it)
{
    if (it != m_mapPacketGaps.begin())
        std::prev(it)->second.m_pNext = it->second.m_pNext;
}

void SSNPReceiverState::QueueFlushAllAcks(GapMap::iterator itGap, int64 usecWhen)
{
    if (usecWhen >= itGap->second.m_usecWhenAckPrior)
        return;
    const auto itOld = m_itPendingAck;
    if (itOld->second.m_usecWhenAckPrior >= usecWhen) {
        const int64 usecOld = itOld->second.m_usecWhenAckPrior;
        itGap->second.m_usecWhenAckPrior = usecWhen;
        if (itGap->first < itOld->first) {
            for (auto it = std::next(itGap); it != itOld; ++it)
                it->second.m_usecWhenAckPrior = usecOld;
        } else {
            for (auto it = itOld; it != itGap; ++it)
                it->second.m_usecWhenAckPrior = INT64_MAX;
        }
        m_itPendingAck = itGap;
        return;
    }
    if (itGap->first < itOld->first)
        return; // the earlier flush covers this gap
    itGap->second.m_usecWhenAckPrior = usecWhen;
    for (auto it = itGap; it != m_mapPacketGaps.begin();) {
        --it;
        if (it->second.m_usecWhenAckPrior <= usecWhen)
            return;
        it->second.m_usecWhenAckPrior = usecWhen;
    }
    AssertMsg(false, "itGap != m_receiverState.m_mapPacketGaps.begin()");
}

void SSNPReceiverState::ScheduleAllAcksBy(int64 usecWhen)
{
    AssertMsg(usecWhen > 0, "usecWhen > 0");
    if (m_mapPacketGaps.empty())
        return;
    QueueFlushAllAcks(std::prev(m_mapPacketGaps.end()), usecWhen);
}

void CKelvoNetworkConnectionBase::SNP_UpdateThinkTimeForAcks()
{
    const int64 usecFlush = m_receiverState.TimeWhenFlushAcks();
    if (usecFlush != INT64_MAX)
        EnsureMinThinkTime(usecFlush);
}

void CKelvoNetworkConnectionBase::SNP_ThinPacketGaps(int64 usecNow)
{
    SSNPReceiverState &r = m_receiverState;
    if (int(r.m_mapPacketGaps.size()) < k_nSNPMaxPacketGaps)
        return;
    auto itBest = r.m_mapPacketGaps.begin();
    int64 nBest = INT64_MAX;
    int i = 0;
    for (auto it = r.m_mapPacketGaps.begin(); i < k_nSNPGapMergeSearch; ++it, ++i) {
        const int64 nRecv = std::next(it)->first - it->second.m_nEnd;
        if (nRecv < nBest) {
            nBest = nRecv;
            itBest = it;
        }
    }
    auto itAfter = std::next(itBest);
    if (BRateLimitedWarningAllowed(usecNow))
        SpewWarning("[%s] recv packet gap map badly fragmented, discarding gap [%lld,%lld).  %lld pkts [%lld,%lld] "
                    "were received, but will now be nacked.  May trigger re-transmission!\n",
                    m_szDescription, (long long)itBest->first, (long long)itBest->second.m_nEnd, (long long)nBest,
                    (long long)itBest->second.m_nEnd, (long long)(itAfter->first - 1));
    const SNPPacketGap absorbed = itBest->second;
    const int64 nKey = itBest->first;
    itAfter->second.m_usecWhenReceivedPktBefore = absorbed.m_usecWhenReceivedPktBefore;
    itAfter->second.m_usecWhenOKToNack = absorbed.m_usecWhenOKToNack;
    if (absorbed.m_usecWhenAckPrior != INT64_MAX)
        itAfter->second.m_usecWhenAckPrior = absorbed.m_usecWhenAckPrior;
    if (r.m_itPendingAck == itBest)
        r.m_itPendingAck = itAfter;
    if (r.m_itPendingNack == itBest)
        r.m_itPendingNack = itAfter;
    r.UnlinkGap(itBest);
    r.m_mapPacketGaps.erase(itBest);
    r.RekeyGap(itAfter, nKey);
}

// Packet n lies inside gap itG: the gap shrinks, splits or goes; returns the gap after n.
SSNPReceiverState::GapMap::iterator CKelvoNetworkConnectionBase::SNP_FillGap(SSNPReceiverState::GapMap::iterator itG,
                                                                             int64 n, int64 usecNow, int64 &usecAck)
{
    SSNPReceiverState &r = m_receiverState;
    const bool bLog = m_connectionConfig.LogLevel_PacketGaps.Get() > k_ESpewLevel_Msg;
    if (itG->first == n && itG->second.m_nEnd == n + 1) {
        usecAck = std::min(usecAck, itG->second.m_usecWhenAckPrior);
        auto itNext = std::next(itG);
        if (r.m_itPendingAck == itG)
            r.m_itPendingAck = itNext;
        if (r.m_itPendingNack == itG)
            r.m_itPendingNack = itNext;
        if (itG->second.m_usecWhenAckPrior < itNext->second.m_usecWhenAckPrior)
            itNext->second.m_usecWhenAckPrior = itG->second.m_usecWhenAckPrior;
        else if (r.m_itPendingAck->second.m_usecWhenAckPrior == INT64_MAX)
            r.m_itPendingAck = std::prev(r.m_mapPacketGaps.end());
        r.UnlinkGap(itG);
        r.m_mapPacketGaps.erase(itG);
        if (bLog)
            SpewVerbose("[%s] decode pkt %lld, single pkt gap filled", m_szDescription, (long long)n);
        return itNext;
    }
    if (n == itG->second.m_nEnd - 1) {
        itG->second.m_nEnd = n;
        if (bLog)
            SpewVerbose("[%s] decode pkt %lld, last packet in gap, reduced to [%lld,%lld)", m_szDescription,
                        (long long)n, (long long)itG->first, (long long)n);
        return std::next(itG);
    }
    if (n == itG->first) {
        itG = r.RekeyGap(itG, n + 1);
        itG->second.m_usecWhenReceivedPktBefore = usecNow;
        if (bLog)
            SpewVerbose("[%s] decode pkt %lld, first packet in gap, reduced to [%lld,%lld)", m_szDescription,
                        (long long)n, (long long)itG->first, (long long)itG->second.m_nEnd);
        return itG;
    }
    auto itNext = std::next(itG);
    const SNPPacketGap gapNew{itG->second.m_nEnd, usecNow,
                              itNext == r.m_itPendingAck ? INT64_MAX : itNext->second.m_usecWhenAckPrior,
                              itG->second.m_usecWhenOKToNack};
    itG->second.m_nEnd = n;
    auto itNew = r.m_mapPacketGaps.emplace_hint(itNext, n + 1, gapNew);
    // Between itG and itNext: the two links are known.
    itNew->second.m_pNext = &*itNext;
    itG->second.m_pNext = &*itNew;
    if (bLog)
        SpewVerbose("[%s] decode pkt %lld, gap split [%lld,%lld) and [%lld,%lld)", m_szDescription, (long long)n,
                    (long long)itG->first, (long long)n, (long long)(n + 1), (long long)gapNew.m_nEnd);
    return itNew;
}

void CKelvoNetworkConnectionBase::SNP_RecordReceivedPktNum(int64 n, int64 usecNow, bool bReliable)
{
    SSNPReceiverState &r = m_receiverState;
    if (r.m_mapPacketGaps.empty() || n < r.m_nStopWaitingPktNum)
        return;
    auto itSentinel = std::prev(r.m_mapPacketGaps.end());
    const bool bPromptAck = bReliable && ++r.m_nReliablePktsSinceAck >= k_nSNPReliablePktsPerPromptAck;
    const int64 usecReliableAck = bPromptAck ? usecNow : usecNow + k_usecSNPMaxDataAckDelay;
    if (n == itSentinel->first) {
        itSentinel = r.RekeyGap(itSentinel, n + 1);
        itSentinel->second.m_usecWhenReceivedPktBefore = usecNow;
        if (bReliable) {
            r.ScheduleAllAcksBy(usecReliableAck);
            SNP_UpdateThinkTimeForAcks();
        }
        return;
    }
    int64 usecAck = bReliable ? usecReliableAck : INT64_MAX;
    if (n > itSentinel->first) {
        const int64 nFirstMissing = itSentinel->first;
        const SNPPacketGap gap{n, itSentinel->second.m_usecWhenReceivedPktBefore,
                               itSentinel->second.m_usecWhenAckPrior, usecNow + k_usecSNPNackFlush};
        const bool bNackWasSentinel = r.m_itPendingNack == itSentinel;
        const bool bAckWasSentinel = r.m_itPendingAck == itSentinel;
        itSentinel = r.RekeyGap(itSentinel, n + 1);
        itSentinel->second.m_usecWhenReceivedPktBefore = usecNow;
        auto itNew = r.m_mapPacketGaps.emplace_hint(itSentinel, nFirstMissing, gap);
        r.LinkGap(itNew);
        if (m_connectionConfig.LogLevel_PacketGaps.Get() > k_ESpewLevel_Warning)
            SpewMsg("[%s] drop %d pkts [%lld-%lld)", m_szDescription, int(n - nFirstMissing),
                    (long long)nFirstMissing, (long long)n);
        if (bNackWasSentinel)
            r.m_itPendingNack = itNew;
        if (bAckWasSentinel && gap.m_usecWhenAckPrior != INT64_MAX)
            r.m_itPendingAck = itNew;
        if (usecAck != INT64_MAX)
            r.ScheduleAllAcksBy(usecAck);
        SNP_UpdateThinkTimeForAcks();
    } else {
        auto itG = r.m_mapPacketGaps.upper_bound(n);
        if (itG == r.m_mapPacketGaps.begin()) {
            AssertMsg(false, "[%s] Cannot locate gap, or processing packet %lld multiple times. [%lld,%lld) %s",
                      m_szDescription, (long long)n, (long long)itG->first, (long long)itG->second.m_nEnd, "");
            return;
        }
        --itG;
        if (n >= itG->second.m_nEnd) {
            AssertMsg(false, "[%s] Packet gap bug.  %lld [%lld,%lld) %s", m_szDescription, (long long)n,
                      (long long)itG->first, (long long)itG->second.m_nEnd, "");
            return;
        }
        auto itH = SNP_FillGap(itG, n, usecNow, usecAck);
        r.QueueFlushAllAcks(itH, usecAck);
        if (bReliable)
            SNP_UpdateThinkTimeForAcks();
    }
    SNP_ThinPacketGaps(usecNow);
}

void CKelvoNetworkConnectionBase::SNP_CheckPacketGapSentinel() const
{
    const SSNPReceiverState &r = m_receiverState;
    if (r.m_mapPacketGaps.empty())
        return;
    const auto &sentinel = *r.m_mapPacketGaps.rbegin();
    AssertMsg(sentinel.first - 1 <= m_statsEndToEnd.m_nMaxRecvPktNum, "packet gap sentinel %lld above max recv %lld",
              (long long)sentinel.first, (long long)m_statsEndToEnd.m_nMaxRecvPktNum);
    if (sentinel.first - 1 == m_statsEndToEnd.m_nMaxRecvPktNum)
        AssertMsg(sentinel.second.m_usecWhenReceivedPktBefore == m_statsEndToEnd.m_usecTimeLastRecvSeq,
                  "packet gap sentinel time %lld, last recv %lld", (long long)sentinel.second.m_usecWhenReceivedPktBefore,
                  (long long)m_statsEndToEnd.m_usecTimeLastRecvSeq);
    int64 nPrevEnd = INT64_MIN;
    for (auto it = r.m_mapPacketGaps.begin(); it != r.m_mapPacketGaps.end(); ++it) {
        const auto &[nKey, gap] = *it;
        AssertMsg(nKey > nPrevEnd && nKey < gap.m_nEnd, "packet gap [%lld,%lld) out of order", (long long)nKey,
                  (long long)gap.m_nEnd);
        const auto itNext = std::next(it);
        AssertMsg(gap.m_pNext == (itNext == r.m_mapPacketGaps.end() ? nullptr : &*itNext),
                  "packet gap [%lld,%lld) not threaded to the entry after it", (long long)nKey, (long long)gap.m_nEnd);
        nPrevEnd = gap.m_nEnd;
    }
}

bool CKelvoNetworkConnectionBase::SNP_ReceivedStopWaiting(int64 nStopWaiting, int64 nPktNum)
{
    SSNPReceiverState &r = m_receiverState;
    if (r.m_mapPacketGaps.empty())
        return true;
    nStopWaiting = std::min(nStopWaiting, std::prev(r.m_mapPacketGaps.end())->first - 1);
    if (nStopWaiting == r.m_nStopWaitingPktNum)
        return true;
    if (nStopWaiting < r.m_nStopWaitingPktNum) {
        if (r.m_nStopWaitingUpdatedInPktNum > nPktNum)
            return true; // an older packet, reordered
        ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError,
                                               "SNP stop waiting reduced %lld (pkt %lld) -> %lld (pkt %lld)",
                                               (long long)r.m_nStopWaitingPktNum,
                                               (long long)r.m_nStopWaitingUpdatedInPktNum, (long long)nStopWaiting,
                                               (long long)nPktNum);
        return false;
    }
    if (m_connectionConfig.LogLevel_PacketDecode.Get() > k_ESpewLevel_Verbose)
        SpewDebug("[%s]   decode pkt %lld stop waiting: %lld (was %lld)", m_szDescription, (long long)nPktNum,
                  (long long)nStopWaiting, (long long)r.m_nStopWaitingPktNum);
    r.m_nStopWaitingPktNum = nStopWaiting;
    r.m_nStopWaitingUpdatedInPktNum = nPktNum;
    for (;;) {
        auto it = r.m_mapPacketGaps.begin();
        if (nStopWaiting < it->first)
            break;
        if (it->second.m_nEnd == INT64_MAX) {
            static bool s_bReported = false;
            if (!s_bReported) {
                s_bReported = true;
                AssertMsg(false, "SNP stop waiting advanced past sentinel gap.  This should never happen!");
            }
            break;
        }
        if (it->second.m_nEnd > nStopWaiting) {
            r.RekeyGap(it, nStopWaiting);
            break;
        }
        auto itNext = std::next(it);
        if (r.m_itPendingAck == it)
            r.m_itPendingAck = itNext;
        // The peer may give up on packets before their gap's nack was due or sent: that comes
        // from outside, so the position just moves on.
        if (r.m_itPendingNack == it)
            r.m_itPendingNack = itNext;
        r.UnlinkGap(it); // the first entry: nothing points at it
        r.m_mapPacketGaps.erase(it);
    }
    if (r.m_itPendingAck->second.m_usecWhenAckPrior == INT64_MAX)
        r.m_itPendingAck = std::prev(r.m_mapPacketGaps.end());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reliable stream
// ---------------------------------------------------------------------------------------------

// Marks [nBegin, nEnd) of the lane's stream as received in its hole map. False (after a
// warning) when a hole would have to split while 20 or more exist.
bool CKelvoNetworkConnectionBase::SNP_FillReliableHoles(SSNPReceiverState::Lane &lane, int64 nPktNum, int64 nBegin,
                                                       int64 nEnd, int64 usecNow)
{
    auto &gaps = lane.m_mapReliableStreamGaps;
    auto it = gaps.upper_bound(nBegin);
    if (it != gaps.begin() && std::prev(it)->second > nBegin)
        --it;
    while (it != gaps.end() && it->first < nEnd) {
        const int64 nHoleBegin = it->first, nHoleEnd = it->second;
        if (nHoleBegin < nBegin && nHoleEnd > nEnd) {
            if (int(gaps.size()) >= k_nSNPMaxReliableGapsSplit) {
                if (BRateLimitedWarningAllowed(usecNow))
                    SpewWarning("[%s] decode pkt %lld abort.  Reliable stream already has %d fragments, first is "
                                "[%lld,%lld), last is [%lld,%lld).  We don't want to fragment [%lld,%lld) with new "
                                "segment [%lld,%lld)\n",
                                m_szDescription, (long long)nPktNum, int(gaps.size()), (long long)gaps.begin()->first,
                                (long long)gaps.begin()->second, (long long)gaps.rbegin()->first,
                                (long long)gaps.rbegin()->second, (long long)nHoleBegin, (long long)nHoleEnd,
                                (long long)nBegin, (long long)nEnd);
                return false;
            }
            it->second = nBegin;
            gaps.emplace(nEnd, nHoleEnd);
            return true;
        }
        if (nHoleBegin < nBegin) {
            it->second = nBegin;
            ++it;
        } else if (nHoleEnd > nEnd) {
            gaps.erase(it);
            gaps.emplace(nEnd, nHoleEnd);
            return true;
        } else {
            it = gaps.erase(it);
        }
    }
    return true;
}

bool CKelvoNetworkConnectionBase::SNP_DeliverReliableMessages(SSNPReceiverState::Lane &lane, int idxLane,
                                                              const uint8 *pStream, int64 nValid, int64 usecNow,
                                                              int64 *pcbTaken)
{
    const int64 cbLimit =
        std::min<int64>(m_connectionConfig.RecvMaxMessageSize.Get(), m_connectionConfig.RecvBufferSize.Get());
    *pcbTaken = 0;
    lane.m_cbRefusedMessage = 0;
    while (nValid > 0) {
        const uint8 *pStart = pStream + *pcbTaken;
        const uint8 *pEnd = pStart + nValid;
        const uint8 *p = pStart;
        const uint8 hdr = *p++;
        if (hdr & 0x80) {
            ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError,
                                                   "Invalid reliable message header byte 0x%02x", hdr);
            return false;
        }
        int64 nMsgNum = lane.m_nLastRecvReliableMsgNum + 1;
        if (hdr & 0x40) {
            uint64 nGap = 0;
            p = ReadVarint(p, pEnd, k_cbMaxVarint64, &nGap);
            if (!p)
                return true;
            // The gap counts the unreliable messages sent since the last reliable one too, so it
            // has no bound of its own (a reliable message after a million unreliable ones is
            // normal use); the number may only run a little ahead of the highest one seen.
            // Compared as a distance, so that no gap can wrap the sum.
            const int64 nMaxGap =
                lane.m_nHighestSeenMsgNum + k_nSNPMaxReliableMsgNumLurch - lane.m_nLastRecvReliableMsgNum;
            if (nGap > uint64(std::max<int64>(nMaxGap, 0))) {
                ConnectionState_ProblemDetectedLocally(
                    k_EKelvoNetConnectionEnd_Misc_InternalError,
                    "Reliable message number lurch.  Last reliable %lld, offset %llu, highest seen %lld",
                    (long long)lane.m_nLastRecvReliableMsgNum, (unsigned long long)nGap,
                    (long long)lane.m_nHighestSeenMsgNum);
                return false;
            }
            nMsgNum = lane.m_nLastRecvReliableMsgNum + int64(nGap);
        }
        lane.m_nHighestSeenMsgNum = std::max(lane.m_nHighestSeenMsgNum, nMsgNum);
        int64 cbMsg = hdr & k_nReliableHeaderSizeBits;
        if (hdr & 0x20) {
            uint64 nUpper = 0;
            p = ReadVarint(p, pEnd, k_cbMaxVarint64, &nUpper);
            if (!p)
                return true;
            // In 64 bits: the upper bits cannot wrap the size past the limit check.
            if (nUpper > k_nMaxReliableSizeVarint || int64(nUpper << 5) + cbMsg > cbLimit) {
                ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError,
                                                       "Reliable message size too large.  (%llu<<5 + %d)",
                                                       (unsigned long long)nUpper, int(cbMsg));
                return false;
            }
            cbMsg += int64(nUpper << 5);
        }
        const int64 cbHdr = p - pStart;
        if (cbHdr + cbMsg > nValid)
            return true;
        if (!ReceivedMessageData(p, int(cbMsg), uint16(idxLane), nMsgNum, k_nKelvoNetworkingSend_Reliable, usecNow)) {
            // With the size checked above, a connection still active was refused by its
            // receive queue: the message stays here for the think to deliver once there is room.
            if (SNP_BStateIsActive() && m_receiverState.m_vecLanes.size() > size_t(idxLane)) {
                lane.m_cbRefusedMessage = int(cbMsg);
                EnsureMinThinkTime(usecNow + k_usecSNPRefusedDeliveryRetry);
            }
            return false;
        }
        ++m_receiverState.m_nMessagesRecvReliable;
        lane.m_nLastRecvReliableMsgNum = nMsgNum;
        *pcbTaken += cbHdr + cbMsg;
        lane.m_nReliableStreamPos += cbHdr + cbMsg;
        nValid -= cbHdr + cbMsg;
    }
    return true;
}

// Drops delivered bytes: at once when everything was read, else only when the read part is
// large and at least half the buffer (so delivery stays linear in the bytes received).
static void CompactReliableBuffer(SSNPReceiverState::Lane &lane)
{
    if (lane.m_cbReliableRead == 0)
        return;
    if (lane.m_cbReliableRead == lane.m_bufReliableStream.size()) {
        lane.m_bufReliableStream.clear();
        lane.m_cbReliableRead = 0;
    } else if (lane.m_cbReliableRead >= k_cbSNPReliableCompactMin &&
               lane.m_cbReliableRead * 2 >= lane.m_bufReliableStream.size()) {
        lane.m_bufReliableStream.erase(lane.m_bufReliableStream.begin(),
                                       lane.m_bufReliableStream.begin() + std::ptrdiff_t(lane.m_cbReliableRead));
        lane.m_cbReliableRead = 0;
    }
}

bool CKelvoNetworkConnectionBase::SNP_AcceptReliableSegment(int64 nPktNum, int64 nSegBegin, const uint8 *pSegData,
                                                            int cbSegSize, int idxLane, int64 usecNow)
{
    const int nLogLevel = m_connectionConfig.LogLevel_PacketDecode.Get();
    int64 nSegEnd = nSegBegin + cbSegSize;
    if (nLogLevel > k_ESpewLevel_Msg)
        SpewVerbose("[%s]   decode pkt %lld reliable range [%lld,%lld)\n", m_szDescription, (long long)nPktNum,
                    (long long)nSegBegin, (long long)nSegEnd);
    if (cbSegSize <= 0) {
        AssertMsg(cbSegSize >= 0, "cbSegmentSize >= 0");
        if (BRateLimitedWarningAllowed(usecNow))
            SpewWarning("[%s] decode pkt %lld empty reliable segment?\n", m_szDescription, (long long)nPktNum);
        return true;
    }
    switch (GetState()) {
    case k_EKelvoNetworkingConnectionState_FindingRoute:
    case k_EKelvoNetworkingConnectionState_Connected:
        break;
    case k_EKelvoNetworkingConnectionState_Linger:
    case k_EKelvoNetworkingConnectionState_FinWait:
        if (nLogLevel > k_ESpewLevel_Msg)
            SpewVerbose("[%s]   discarding pkt %lld [%lld,%lld) as connection is in state %d\n", m_szDescription,
                        (long long)nPktNum, (long long)nSegBegin, (long long)nSegEnd, int(GetState()));
        return true;
    default:
        AssertMsg(false, "Unexpected state %d", int(GetState()));
        return false;
    }
    SSNPReceiverState::Lane &lane = m_receiverState.m_vecLanes[size_t(idxLane)];
    if (nSegEnd <= lane.m_nReliableStreamPos)
        return true;
    const int64 nOldBufferedEnd = lane.BufferedEnd();
    if (nSegEnd > nOldBufferedEnd) {
        const int64 cbNewLen = nSegEnd - lane.m_nReliableStreamPos;
        if (cbNewLen > m_connectionConfig.RecvBufferSize.Get()) {
            if (BRateLimitedWarningAllowed(usecNow))
                SpewWarning("[%s] decode pkt %lld abort.  %lld bytes reliable data buffered [%lld-%lld), new size "
                            "would be %lld to %lld\n",
                            m_szDescription, (long long)nPktNum, (long long)lane.BufferedBytes(),
                            (long long)lane.m_nReliableStreamPos, (long long)nOldBufferedEnd,
                            (long long)lane.m_nReliableStreamPos, (long long)nSegEnd);
            return false;
        }
        if (nSegBegin > nOldBufferedEnd) {
            auto &gaps = lane.m_mapReliableStreamGaps;
            if (int(gaps.size()) >= k_nSNPMaxReliableGaps) {
                if (BRateLimitedWarningAllowed(usecNow))
                    SpewWarning("[%s] decode pkt %lld abort.  Reliable stream already has %d fragments, first is "
                                "[%lld,%lld), last is [%lld,%lld), new segment is [%lld,%lld)\n",
                                m_szDescription, (long long)nPktNum, int(gaps.size()), (long long)gaps.begin()->first,
                                (long long)gaps.begin()->second, (long long)gaps.rbegin()->first,
                                (long long)gaps.rbegin()->second, (long long)nSegBegin, (long long)nSegEnd);
                return false;
            }
            gaps.emplace(nOldBufferedEnd, nSegBegin);
        }
        // The usual segment: in order with nothing buffered. Its messages are cut where they
        // lie in the packet; only a message it does not complete is buffered.
        if (nSegBegin <= lane.m_nReliableStreamPos && lane.BufferedBytes() == 0 &&
            lane.m_mapReliableStreamGaps.empty()) {
            if (nLogLevel > k_ESpewLevel_Verbose)
                SpewDebug("[%s]   decode pkt %lld valid reliable bytes = %d [%lld,%lld)\n", m_szDescription,
                          (long long)nPktNum, int(nSegEnd - lane.m_nReliableStreamPos),
                          (long long)lane.m_nReliableStreamPos, (long long)nSegEnd);
            return SNP_DeliverReliableSegmentInPlace(lane, idxLane, nSegBegin, pSegData, cbSegSize, usecNow);
        }
        // The new bytes are left unwritten (the segment is copied over its part), but for a
        // hole before the segment, which is zeroed.
        lane.m_bufReliableStream.resize(lane.m_cbReliableRead + size_t(cbNewLen));
        if (nSegBegin > nOldBufferedEnd)
            std::memset(lane.StreamAt(nOldBufferedEnd), 0, size_t(nSegBegin - nOldBufferedEnd));
    }
    if (nSegBegin < nOldBufferedEnd) {
        if (nSegBegin < lane.m_nReliableStreamPos) {
            pSegData += lane.m_nReliableStreamPos - nSegBegin;
            cbSegSize -= int(lane.m_nReliableStreamPos - nSegBegin);
            nSegBegin = lane.m_nReliableStreamPos;
        }
        if (!SNP_FillReliableHoles(lane, nPktNum, nSegBegin, nSegEnd, usecNow))
            return false;
    }
    std::memcpy(lane.StreamAt(nSegBegin), pSegData, size_t(cbSegSize));

    const auto &gaps = lane.m_mapReliableStreamGaps;
    const int64 nValidEnd = gaps.empty() ? lane.BufferedEnd() : gaps.begin()->first;
    if (!gaps.empty() && gaps.begin()->first < nSegBegin)
        return true;
    if (nLogLevel > k_ESpewLevel_Verbose)
        SpewDebug("[%s]   decode pkt %lld valid reliable bytes = %d [%lld,%lld)\n", m_szDescription,
                  (long long)nPktNum, int(nValidEnd - lane.m_nReliableStreamPos), (long long)lane.m_nReliableStreamPos,
                  (long long)nValidEnd);
    return SNP_DeliverBufferedMessages(lane, idxLane, nValidEnd, usecNow);
}

bool CKelvoNetworkConnectionBase::SNP_DeliverBufferedMessages(SSNPReceiverState::Lane &lane, int idxLane,
                                                              int64 nValidEnd, int64 usecNow)
{
    int64 cbTaken = 0;
    const bool bOK = SNP_DeliverReliableMessages(lane, idxLane, lane.StreamAt(lane.m_nReliableStreamPos),
                                                 nValidEnd - lane.m_nReliableStreamPos, usecNow, &cbTaken);
    if (m_receiverState.m_vecLanes.size() <= size_t(idxLane))
        return false; // closed while delivering: the lanes are gone
    lane.m_cbReliableRead += size_t(cbTaken);
    CompactReliableBuffer(lane);
    return bOK;
}

int64 CKelvoNetworkConnectionBase::SNP_DeliverRefusedMessages(int64 usecNow)
{
    int64 usecNext = INT64_MAX;
    for (size_t idx = 0; idx < m_receiverState.m_vecLanes.size(); ++idx) {
        SSNPReceiverState::Lane &lane = m_receiverState.m_vecLanes[idx];
        if (lane.m_cbRefusedMessage == 0)
            continue;
        if (BRecvQueueHasRoom(lane.m_cbRefusedMessage)) {
            const auto &gaps = lane.m_mapReliableStreamGaps;
            const int64 nValidEnd = gaps.empty() ? lane.BufferedEnd() : gaps.begin()->first;
            if (!SNP_DeliverBufferedMessages(lane, int(idx), nValidEnd, usecNow) &&
                m_receiverState.m_vecLanes.size() <= idx)
                return INT64_MAX; // closed while delivering
        }
        if (lane.m_cbRefusedMessage != 0)
            usecNext = std::min(usecNext, usecNow + k_usecSNPRefusedDeliveryRetry);
    }
    return usecNext;
}

bool CKelvoNetworkConnectionBase::SNP_DeliverReliableSegmentInPlace(SSNPReceiverState::Lane &lane, int idxLane,
                                                                    int64 nSegBegin, const uint8 *pSegData,
                                                                    int cbSegSize, int64 usecNow)
{
    // The bytes before the read position were delivered already.
    const int64 cbSkip = lane.m_nReliableStreamPos - nSegBegin;
    pSegData += cbSkip;
    const int64 cbValid = cbSegSize - cbSkip;
    int64 cbTaken = 0;
    const bool bOK = SNP_DeliverReliableMessages(lane, idxLane, pSegData, cbValid, usecNow, &cbTaken);
    // A connection closed while delivering has let go of its lanes: nothing is left to buffer.
    if (m_receiverState.m_vecLanes.size() <= size_t(idxLane))
        return false;
    // What was not taken is buffered from the position on, as if it had been copied in first.
    lane.m_bufReliableStream.clear();
    lane.m_cbReliableRead = 0;
    if (cbTaken < cbValid)
        lane.m_bufReliableStream.assign(pSegData + cbTaken, pSegData + cbValid);
    return bOK;
}

// ---------------------------------------------------------------------------------------------
// Unreliable messages
// ---------------------------------------------------------------------------------------------

bool CKelvoNetworkConnectionBase::SNP_AcceptUnreliableSegment(int64 nMsgNum, int nOffset, const uint8 *pSegData,
                                                              int cbSegSize, bool bLastSeg, int idxLane, int64 usecNow)
{
    const int nLogLevel = m_connectionConfig.LogLevel_PacketDecode.Get();
    if (nLogLevel > k_ESpewLevel_Verbose)
        SpewDebug("[%s] RX msg %lld offset %d+%d=%d %02x ... %02x\n", m_szDescription, (long long)nMsgNum, nOffset,
                  cbSegSize, nOffset + cbSegSize, cbSegSize > 0 ? pSegData[0] : 0,
                  cbSegSize > 0 ? pSegData[cbSegSize - 1] : 0);
    if (GetState() != k_EKelvoNetworkingConnectionState_Connected) {
        if (nLogLevel > k_ESpewLevel_Verbose)
            SpewDebug("[%s] discarding msg %lld [%d,%d) as connection is in state %d\n", m_szDescription,
                      (long long)nMsgNum, nOffset, nOffset + cbSegSize, int(GetState()));
        return false;
    }
    if (nOffset == 0 && bLastSeg) {
        ++m_receiverState.m_nMessagesRecvUnreliable;
        return ReceivedMessageData(pSegData, cbSegSize, uint16(idxLane), nMsgNum, 0, usecNow);
    }
    if (cbSegSize < 0 || cbSegSize > k_cbSNPMaxSegmentData) {
        AssertMsg(false, "unreliable segment size %d", cbSegSize);
        return false;
    }
    CSNPUnreliablePieces &pieces = m_receiverState.m_vecLanes[size_t(idxLane)].m_unreliablePieces;
    if (pieces.Count() > k_nSNPMaxBufferedUnreliableSegments) {
        const int64 nOldest = pieces.OldestMsgNum();
        if (nOldest >= nMsgNum && BRateLimitedWarningAllowed(usecNow))
            SpewWarning("[%s] SNP expiring unreliable segments for msg %lld, while receiving unreliable segments for "
                        "msg %lld\n",
                        m_szDescription, (long long)nOldest, (long long)nMsgNum);
        pieces.DropMessage(nOldest);
    }
    if (const SNPUnreliablePiece *pKept = pieces.Find(nMsgNum, nOffset)) {
        if (BRateLimitedWarningAllowed(usecNow))
            SpewWarning("[%s] Received unreliable msg %lld segment offset %d twice.  Sizes %d,%d, last=%d,%d\n",
                        m_szDescription, (long long)nMsgNum, nOffset, pKept->m_cbSegSize, cbSegSize,
                        int(pKept->m_bLast), int(bLastSeg));
        return true;
    }

    // The message's pieces by offset, this one among them (its bytes still in the packet): the
    // message is complete when they cover it without a hole up to a last piece. Only a piece
    // that leaves the message incomplete is kept, so the piece that completes it is copied once,
    // from the packet into the message.
    struct PieceView
    {
        int m_nOffset, m_cbSize;
        bool m_bLast;
        const uint8 *m_pData;
    };
    const SNPUnreliablePiece *arKept[k_nSNPUnreliablePieceSlots];
    const int nKept = pieces.PiecesOf(nMsgNum, arKept);
    PieceView arPieces[k_nSNPUnreliablePieceSlots + 1];
    int nPieces = 0;
    for (int i = 0; i <= nKept; ++i) {
        if (i == nKept || arKept[i]->m_nOffset > nOffset) {
            if (nPieces == i) // this piece's place: before the first kept one past its offset
                arPieces[nPieces++] = PieceView{nOffset, cbSegSize, bLastSeg, pSegData};
        }
        if (i < nKept) {
            const SNPUnreliablePiece &kept = *arKept[i];
            arPieces[nPieces++] = PieceView{kept.m_nOffset, kept.m_cbSegSize, kept.m_bLast, pieces.Data(kept)};
        }
    }

    int cbCovered = 0;
    for (int iLast = 0; iLast < nPieces; ++iLast) {
        const PieceView &piece = arPieces[iLast];
        if (piece.m_nOffset > cbCovered)
            break;
        cbCovered = std::max(cbCovered, piece.m_nOffset + piece.m_cbSize);
        if (!piece.m_bLast)
            continue;
        CKelvoNetworkingMessage *pMsg = AllocateMessage(uint32(cbCovered), 0, usecNow);
        if (!pMsg) {
            // Kept with the others: the message stays incomplete, as when the piece had come
            // alone. Not when the failure closed the connection: its lanes are gone.
            if (m_receiverState.m_vecLanes.size() > size_t(idxLane))
                pieces.Keep(nMsgNum, nOffset, pSegData, cbSegSize, bLastSeg);
            return false;
        }
        pMsg->m_nMessageNumber = nMsgNum;
        pMsg->m_idxLane = uint16(idxLane);
        // In offset order, a later piece over an earlier one where they overlap.
        for (int i = 0; i <= iLast; ++i)
            if (arPieces[i].m_cbSize > 0)
                std::memcpy(static_cast<uint8 *>(pMsg->m_pPayload) + arPieces[i].m_nOffset, arPieces[i].m_pData,
                            size_t(arPieces[i].m_cbSize));
        pieces.DropMessage(nMsgNum);
        ++m_receiverState.m_nMessagesRecvUnreliable;
        return ReceivedOwnMessage(pMsg);
    }
    pieces.Keep(nMsgNum, nOffset, pSegData, cbSegSize, bLastSeg);
    return true;
}

} // namespace KelvoNetworkingSocketsLib
