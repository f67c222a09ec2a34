// The message protocol's memory of what it sent: one record per data packet in flight, one per
// reliable range sent, and the ordered list of ranges waiting to go again. Builds and sends a
// packet for a transport, applies acks and nacks, times out and expires packets, and queues
// their reliable ranges for retransmission. Every function runs with the connection's lock held.
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"

namespace KelvoNetworkingSocketsLib {

namespace {
constexpr int64 k_usecPingToTimeoutFactor = 3000; // three pings, in microseconds per ms
constexpr int k_nMinPingSample = -1;
constexpr int k_nMaxPingSample = 2000;
constexpr int k_nPktNumLowBitsForChecks = 0xFF;
} // namespace

void SSNPSenderState::ReleaseSegmentRef(uint16 hSeg)
{
    if (!m_listSentReliableSegments.IsValid(hSeg)) {
        AssertMsg(false, "Invalid index %u", unsigned(hSeg));
        return;
    }
    SNPSendReliableSegment_t &seg = m_listSentReliableSegments[hSeg];
    --seg.m_nRefCount;
    if (seg.m_nRefCount > 0 || seg.m_hStatusOrRetry != k_hSNPSegAcked)
        return;
    CKelvoNetworkingMessage *pMsg = seg.m_pMsg;
    if (--pMsg->m_snp.m_nSentReliableSegRefCount == 0) {
        Assert(pMsg->m_linksSecondaryQueue.m_pQueue == nullptr);
        pMsg->Unlink();
        pMsg->Release();
    }
    m_listSentReliableSegments.Remove(hSeg);
}

SSNPSenderState::InFlightMap::iterator SSNPSenderState::InsertInFlight(int64 nPktNum, SNPInFlightPacket &&pkt)
{
    InFlightMap &map = m_mapInFlightPacketsByPktNum;
    if (m_vecSpareInFlightNodes.empty())
        return map.emplace_hint(map.end(), nPktNum, std::move(pkt));
    InFlightMap::node_type node = std::move(m_vecSpareInFlightNodes.back());
    m_vecSpareInFlightNodes.pop_back();
    node.key() = nPktNum;
    node.mapped() = std::move(pkt);
    return map.insert(map.end(), std::move(node));
}

SSNPSenderState::InFlightMap::iterator SSNPSenderState::EraseInFlight(InFlightMap::iterator it)
{
    const InFlightMap::iterator itNext = std::next(it);
    InFlightMap::node_type node = m_mapInFlightPacketsByPktNum.extract(it);
    if (m_vecSpareInFlightNodes.size() < k_nSpareInFlightNodes)
        m_vecSpareInFlightNodes.push_back(std::move(node));
    return itNext;
}

bool SSNPSenderState::CheckInFlightMap() const
{
    bool bOK = !m_mapInFlightPacketsByPktNum.empty() && m_mapInFlightPacketsByPktNum.begin()->first == INT64_MIN;
    AssertMsg(bOK, "in-flight map lost its sentinel");
    int64 usecPrev = 0;
    bool bBeforeNext = m_itNextInFlightPacketToTimeout != m_mapInFlightPacketsByPktNum.begin();
    AssertMsg(bBeforeNext, "m_itNextInFlightPacketToTimeout points at the sentinel");
    bOK = bOK && bBeforeNext;
    for (auto it = m_mapInFlightPacketsByPktNum.begin(); it != m_mapInFlightPacketsByPktNum.end(); ++it) {
        if (it == m_itNextInFlightPacketToTimeout)
            bBeforeNext = false;
        if (it->first == INT64_MIN)
            continue;
        if (it->second.m_usecWhenSent < usecPrev || (bBeforeNext && !it->second.m_bNack)) {
            AssertMsg(false, "in-flight map out of order at %lld", (long long)it->first);
            bOK = false;
        }
        usecPrev = it->second.m_usecWhenSent;
    }
    return bOK;
}

bool SSNPSenderState::CheckReliableByteCounts() const
{
    std::vector<int> vecPending(m_vecLanes.size()), vecSent(m_vecLanes.size());
    bool bOK = true;
    for (size_t i = 0; i < m_vecLanes.size(); ++i) {
        const Lane &lane = m_vecLanes[i];
        for (const CKelvoNetworkingMessage *p = lane.m_messagesQueued.m_pFirst; p; p = p->m_linksSecondaryQueue.m_pNext) {
            if (p->m_idxLane != i || p->m_linksSecondaryQueue.m_pQueue != &lane.m_messagesQueued) {
                AssertMsg(false, "message in the wrong lane queue");
                bOK = false;
            }
            if (p->m_nFlags & k_nKelvoNetworkingSend_Reliable)
                vecPending[i] += p->m_cbSize - (p == lane.m_messagesQueued.m_pFirst ? lane.m_cbCurrentSendMessageSent : 0);
        }
    }
    for (uint16 h = m_listReadyRetryReliableRange.Head(); h != k_hSNPInvalid; h = m_listReadyRetryReliableRange.Next(h)) {
        const SNPSendReliableSegment_t &seg = m_listSentReliableSegments[m_listReadyRetryReliableRange[h]];
        vecPending[seg.m_pMsg->m_idxLane] += seg.m_cbSegSize;
    }
    for (uint16 h = m_listSentReliableSegments.Head(); h != k_hSNPInvalid; h = m_listSentReliableSegments.Next(h)) {
        const SNPSendReliableSegment_t &seg = m_listSentReliableSegments[h];
        if (seg.m_hStatusOrRetry == k_hSNPSegInFlight)
            vecSent[seg.m_pMsg->m_idxLane] += seg.m_cbSegSize;
    }
    int nPending = 0, nSent = 0;
    for (size_t i = 0; i < m_vecLanes.size(); ++i) {
        bOK = bOK && vecPending[i] == m_vecLanes[i].m_cbPendingReliable && vecSent[i] == m_vecLanes[i].m_cbSentUnackedReliable;
        nPending += vecPending[i];
        nSent += vecSent[i];
    }
    bOK = bOK && nPending == m_cbPendingReliable && nSent == m_cbSentUnackedReliable;
    AssertMsg(bOK, "reliable byte counts: pending %d (counted %d), sent %d (counted %d)", m_cbPendingReliable, nPending,
              m_cbSentUnackedReliable, nSent);
    return bOK;
}

bool CKelvoNetworkConnectionBase::SNP_SendPacket(CConnectionTransport *pTransport, SendPacketContext_t &ctx)
{
    SSNPSenderState &s = m_senderState;
    const bool bActive = GetWireState() == k_EKelvoNetworkingConnectionState_Connecting ||
                         GetWireState() == k_EKelvoNetworkingConnectionState_FindingRoute ||
                         GetWireState() == k_EKelvoNetworkingConnectionState_Connected;
    if (!bActive || s.m_mapInFlightPacketsByPktNum.empty() || !pTransport) {
        AssertMsg(false, "BStateIsActive() && !m_mapInFlightPacketsByPktNum.empty() && pTransport");
        return false;
    }
    const int64 nPktNum = SNP_StatsNextSendPktNum();
    AssertMsg(s.m_mapInFlightPacketsByPktNum.rbegin()->first < nPktNum, "In flight packet %lld not below %lld",
              (long long)s.m_mapInFlightPacketsByPktNum.rbegin()->first, (long long)nPktNum);

    SNPSerializeHelper helper;
    helper.m_pkt.m_usecWhenSent = ctx.m_usecNow;
    helper.m_pkt.m_pTransport = pTransport;
    helper.m_nLogLevelPacketDecode = m_connectionConfig.LogLevel_PacketDecode.Get();
    if (helper.m_nLogLevelPacketDecode > k_ESpewLevel_Msg)
        SpewVerbose("[%s] encode pkt %lld", m_szDescription, (long long)nPktNum);
    helper.m_cbMaxPlaintextPayload =
        std::min(m_cbMaxPlaintextPayload, std::max(0, ctx.m_cbMaxEncryptedPayload - m_cbCryptOverhead));

    const int cbPlain = SNP_SerializePacket(helper);
    if (cbPlain <= 0) {
        // Segments written into a packet that will not go: send them again.
        if (!helper.m_pkt.m_vecReliableSegments.empty())
            SNP_FailedSendReleaseRanges(helper.m_pkt, nPktNum);
        return false;
    }
    // The NULL cipher hands the plaintext on as it stands; any other seals it first.
    const void *pChunk = helper.m_payload;
    int cbChunk = cbPlain;
    uint8 encrypted[k_cbSNPEncryptOutputBuffer];
    if (m_eNegotiatedCipher != k_EKelvoNetworkingSocketsCipher_NULL) {
        if (!EncryptDataChunk(nPktNum, helper.m_payload, cbPlain, encrypted, cbChunk)) {
            SNP_FailedSendReleaseRanges(helper.m_pkt, nPktNum);
            return false;
        }
        pChunk = encrypted;
    }
    const int cbSent = pTransport->SendEncryptedDataChunk(pChunk, cbChunk, &ctx);
    if (cbSent <= 0) {
        SNP_FailedSendReleaseRanges(helper.m_pkt, nPktNum);
        return false;
    }
    const bool bReliable = !helper.m_pkt.m_vecReliableSegments.empty();
    // Numbered above every packet in flight (checked above): it goes in at the end, where the
    // hint puts it without a search.
    auto &map = s.m_mapInFlightPacketsByPktNum;
    const size_t nInFlightBefore = map.size();
    const auto it = s.InsertInFlight(nPktNum, std::move(helper.m_pkt));
    AssertMsg(map.size() != nInFlightBefore, "pairInsertResult.second");
    if (bReliable) {
        SNP_StatsSentExpectingReply(ctx.m_usecNow);
        if (s.m_usecReliableAckWaitStart == 0)
            s.m_usecReliableAckWaitStart = ctx.m_usecNow;
    }
    if (s.m_itNextInFlightPacketToTimeout == s.m_mapInFlightPacketsByPktNum.end())
        s.m_itNextInFlightPacketToTimeout = it;
    const float flCharge = SNP_ChargeBucket(cbSent, helper.m_bCarriesData);
    if (s.m_bSendBatchOpen)
        s.m_vecBatchedPackets.emplace_back(nPktNum, flCharge);
    return true;
}

bool CKelvoNetworkConnectionBase::SNP_EndSendBatch(CConnectionTransport *pTransport)
{
    SSNPSenderState &s = m_senderState;
    s.m_bSendBatchOpen = false;
    const int nBatched = int(s.m_vecBatchedPackets.size());
    // A transport replaced during the think took its datagrams with it: none went.
    const int nSent = pTransport && pTransport == m_pTransport ? pTransport->FlushSendBatch() : 0;
    // The refused ones are the newest packets, the tail of the in-flight map: undone oldest
    // first, the time-out position moving on past each (to the end after the last).
    auto &map = s.m_mapInFlightPacketsByPktNum;
    for (int i = std::max(nSent, 0); i < nBatched; ++i) {
        const auto it = map.find(s.m_vecBatchedPackets[size_t(i)].first);
        if (it == map.end()) {
            AssertMsg(false, "batched packet %lld not in flight", (long long)s.m_vecBatchedPackets[size_t(i)].first);
            continue;
        }
        if (it == s.m_itNextInFlightPacketToTimeout)
            s.m_itNextInFlightPacketToTimeout = std::next(it);
        s.m_flTokenBucket += s.m_vecBatchedPackets[size_t(i)].second;
        SNP_FailedSendReleaseRanges(it->second, it->first);
        s.EraseInFlight(it);
    }
    s.m_vecBatchedPackets.clear();
    return nSent >= nBatched;
}

void CKelvoNetworkConnectionBase::SNP_FailedSendReleaseRanges(SNPInFlightPacket &pkt, int64 nPktNum)
{
    // Statistics the transport put into it never left, and no ack or nack comes for a number
    // that was not sent: they are due again.
    if (nPktNum == m_statsEndToEnd.m_pktNumInFlight)
        SNP_StatsInFlightLost();
    SNP_QueueRetriesForPacket(pkt, 0, "Send fail");
    // The packet was never recorded, so its references go now (the ranges stay queued).
    for (int i = 0; i < pkt.m_vecReliableSegments.size(); ++i)
        m_senderState.ReleaseSegmentRef(pkt.m_vecReliableSegments[i]);
}

void CKelvoNetworkConnectionBase::SNP_RecordSentPacketWithoutData(CConnectionTransport *pTransport, int cbSent,
                                                                  int64 usecNow)
{
    SSNPSenderState &s = m_senderState;
    SNPInFlightPacket pkt;
    pkt.m_usecWhenSent = usecNow;
    pkt.m_pTransport = pTransport;
    const size_t nInFlightBefore = s.m_mapInFlightPacketsByPktNum.size();
    const auto it = s.InsertInFlight(SNP_StatsNextSendPktNum() - 1, std::move(pkt));
    const bool bInserted = s.m_mapInFlightPacketsByPktNum.size() != nInFlightBefore;
    AssertMsg(bInserted, "pairInsertResult.second");
    if (bInserted && s.m_itNextInFlightPacketToTimeout == s.m_mapInFlightPacketsByPktNum.end())
        s.m_itNextInFlightPacketToTimeout = it;
    SNP_ChargeBucket(cbSent, false);
}

int64 CKelvoNetworkConnectionBase::SNP_AckTimeoutUsec() const
{
    const int nPing = SNP_StatsSmoothedPing();
    return nPing < 0 ? k_usecSNPAckTimeoutNoPing : int64(nPing) * k_usecPingToTimeoutFactor + k_usecSNPAckTimeoutSlack;
}

int64 CKelvoNetworkConnectionBase::SNP_CheckInFlightTimeouts(int64 usecNow)
{
    SSNPSenderState &s = m_senderState;
    auto &map = s.m_mapInFlightPacketsByPktNum;
    if (map.size() <= 1) {
        Assert(s.m_itNextInFlightPacketToTimeout == map.end());
        return k_nThinkTime_Never;
    }
    const int64 usecTimeout = SNP_AckTimeoutUsec();

    int64 usecResult = k_nThinkTime_Never;
    auto it = s.m_itNextInFlightPacketToTimeout;
    while (it != map.end()) {
        if (!it->second.m_bNack) {
            const int64 usecDeadline = it->second.m_usecWhenSent + usecTimeout;
            if (usecDeadline > usecNow) {
                usecResult = usecDeadline;
                break;
            }
            SNP_MarkPacketNacked(it->first, it->second, "AckTimeout");
        }
        ++it;
    }
    s.m_itNextInFlightPacketToTimeout = it;

    int64 usecWindow = 2 * usecTimeout;
    if (SNP_StatsValidPings() == 0)
        usecWindow += k_usecSNPExpiryNoPingExtra;
    else
        usecWindow = std::max(usecWindow, std::min(usecNow - SNP_StatsNewestPingTime(), k_usecSNPExpiryMaxSampleAge));
    auto itExpire = std::next(map.begin());
    while (itExpire != map.end() && itExpire->second.m_usecWhenSent < usecNow - usecWindow) {
        Assert(itExpire->second.m_bNack);
        if (itExpire == s.m_itNextInFlightPacketToTimeout) {
            AssertMsg(false, "it != m_itNextInFlightPacketToTimeout");
            break;
        }
        const CSNPHandleVec &vecSegs = itExpire->second.m_vecReliableSegments;
        for (int i = 0; i < vecSegs.size(); ++i)
            s.ReleaseSegmentRef(vecSegs[i]);
        itExpire = s.EraseInFlight(itExpire);
    }
    return usecResult;
}

void CKelvoNetworkConnectionBase::SNP_MarkPacketNacked(int64 nPktNum, SNPInFlightPacket &pkt, const char *pszReason)
{
    if (pkt.m_bNack)
        return;
    pkt.m_bNack = true;
    SSNPSenderState &s = m_senderState;
    if (s.m_itNextInFlightPacketToTimeout != s.m_mapInFlightPacketsByPktNum.end() &&
        &s.m_itNextInFlightPacketToTimeout->second == &pkt)
        s.SkipNackedForTimeout();
    if (nPktNum == m_statsEndToEnd.m_pktNumInFlight)
        SNP_StatsInFlightLost();
    if (!pkt.m_vecReliableSegments.empty())
        SNP_QueueRetriesForPacket(pkt, nPktNum, pszReason);
}

uint16 CKelvoNetworkConnectionBase::SNP_RetryInsertPosition(uint16 idxLane, int64 nBegin, uint16 hNear) const
{
    // In front of the lane's first range that begins later. Each lane's ranges are in stream
    // order in the list. Retries come in runs: time-outs queue theirs oldest first, each right
    // behind the one before, and a nack frame newest first, each right in front of the one
    // before; either run may land in the middle of ranges queued earlier. So the search starts
    // at hNear, the range queued last, and walks from it towards the place, while a second walk
    // comes from the list's nearer end (the tail when the place is behind hNear, the head when
    // it is in front), a step each: a run finds each place in a step or two, and no search is
    // longer than twice the walk from that end. (Walking from an end alone crossed every range
    // of the run for each one: seconds of one think after a burst of loss with thousands of
    // packets in flight.)
    const SSNPSenderState &s = m_senderState;
    const CSNPList<uint16> &list = s.m_listReadyRetryReliableRange;
    auto beginOf = [&](uint16 h) { return s.m_listSentReliableSegments[list[h]].Begin(); };
    auto laneOf = [&](uint16 h) { return s.m_listSentReliableSegments[list[h]].m_pMsg->m_idxLane; };
    auto bBeginsLater = [&](uint16 h) { return laneOf(h) == idxLane && beginOf(h) > nBegin; };
    auto bBeginsNoLater = [&](uint16 h) { return laneOf(h) == idxLane && beginOf(h) <= nBegin; };
    if (list.IsValid(hNear) && laneOf(hNear) == idxLane) {
        if (beginOf(hNear) <= nBegin) {
            // Behind hNear: forward from it, and back from the tail (which meets hNear at the
            // latest).
            uint16 hForward = list.Next(hNear), hBack = list.Tail(), hBefore = k_hSNPInvalid;
            for (;;) {
                if (hForward == k_hSNPInvalid || bBeginsLater(hForward))
                    return hForward;
                hForward = list.Next(hForward);
                if (bBeginsNoLater(hBack))
                    return hBefore;
                if (bBeginsLater(hBack))
                    hBefore = hBack;
                hBack = list.Prev(hBack);
            }
        }
        // In front of hNear or at it: back from it, and forward from the head (which meets hNear
        // at the latest).
        uint16 hBack = list.Prev(hNear), hFound = hNear, hForward = list.Head();
        for (;;) {
            if (hBack == k_hSNPInvalid || bBeginsNoLater(hBack))
                return hFound;
            if (bBeginsLater(hBack))
                hFound = hBack;
            hBack = list.Prev(hBack);
            if (bBeginsLater(hForward))
                return hForward;
            hForward = list.Next(hForward);
        }
    }
    // No range of the lane queued last: from whichever end is nearer, the lane's first range or,
    // walking back from the tail, its last ones.
    uint16 hFirst = list.Head();
    while (hFirst != k_hSNPInvalid && laneOf(hFirst) != idxLane)
        hFirst = list.Next(hFirst);
    if (hFirst == k_hSNPInvalid || beginOf(hFirst) > nBegin)
        return hFirst;
    uint16 hBefore = k_hSNPInvalid;
    for (uint16 h = list.Tail(); h != hFirst; h = list.Prev(h)) {
        if (laneOf(h) != idxLane)
            continue;
        if (beginOf(h) <= nBegin)
            break;
        hBefore = h;
    }
    return hBefore;
}

void CKelvoNetworkConnectionBase::SNP_QueueRetriesForPacket(SNPInFlightPacket &pkt, int64 nPktNum,
                                                            const char *pszReason)
{
    SSNPSenderState &s = m_senderState;
    for (int i = 0; i < pkt.m_vecReliableSegments.size(); ++i) {
        const uint16 hSeg = pkt.m_vecReliableSegments[i];
        SNPSendReliableSegment_t &seg = s.m_listSentReliableSegments[hSeg];
        if (seg.m_hStatusOrRetry != k_hSNPSegInFlight)
            continue;
        const uint16 idxLane = seg.m_pMsg->m_idxLane;
        const int64 nBegin = seg.Begin();
        const uint16 hBefore = SNP_RetryInsertPosition(idxLane, nBegin, s.m_hLastQueuedRetry);
        const uint16 hRetry = s.m_listReadyRetryReliableRange.Insert(hBefore, k_pszSNPRetryListName);
        if (hRetry == k_hSNPInvalid)
            continue;
        s.m_listReadyRetryReliableRange[hRetry] = hSeg;
        s.m_hLastQueuedRetry = hRetry;
        seg.m_hStatusOrRetry = hRetry;
        if (m_connectionConfig.LogLevel_PacketDecode.Get() > k_ESpewLevel_Warning)
            SpewMsg("[%s] pkt %lld %s, queueing retry of reliable range [%lld,%lld)\n", m_szDescription,
                    (long long)nPktNum, pszReason, (long long)nBegin, (long long)seg.End());
        SSNPSenderState::Lane &lane = s.m_vecLanes[idxLane];
        s.m_cbSentUnackedReliable -= seg.m_cbSegSize;
        lane.m_cbSentUnackedReliable -= seg.m_cbSegSize;
        s.m_cbPendingReliable += seg.m_cbSegSize;
        lane.m_cbPendingReliable += seg.m_cbSegSize;
    }
}

void CKelvoNetworkConnectionBase::SNP_SegmentAcked(CKelvoNetworkingMessage &msg)
{
    SSNPSenderState &s = m_senderState;
    AssertMsg(msg.m_snp.m_nSegsNotAcked > 0, "m_nSegsNotAcked > 0");
    if (--msg.m_snp.m_nSegsNotAcked > 0 || msg.m_links.m_pQueue != &s.m_messagesUnackedReliable)
        return;
    msg.UnlinkFromQueue(&CKelvoNetworkingMessage::m_links);
    msg.LinkToQueueTail(&CKelvoNetworkingMessage::m_links, &s.m_messagesAckedHeld);
}

void CKelvoNetworkConnectionBase::SNP_AckInFlightRange(SSNPSenderState::InFlightMap::iterator &it, int64 nBegin,
                                                       int64 nEnd, int64 usecNow)
{
    SSNPSenderState &s = m_senderState;
    while (it->first >= nEnd)
        --it; // the sentinel (INT64_MIN) ends every walk
    if (it->first >= nBegin && s.m_usecReliableAckWaitStart != 0) {
        // The peer takes what we send: the stall ends. The time up to now refills at the
        // stalled rate first.
        if (usecNow > s.m_usecTokenBucketTime)
            SNP_RefillTokenBucket(usecNow);
        s.m_usecReliableAckWaitStart = 0;
    }
    while (it->first >= nBegin) {
        SNPInFlightPacket &pkt = it->second;
        for (int i = 0; i < pkt.m_vecReliableSegments.size(); ++i) {
            const uint16 hSeg = pkt.m_vecReliableSegments[i];
            SNPSendReliableSegment_t &seg = s.m_listSentReliableSegments[hSeg];
            SSNPSenderState::Lane &lane = s.m_vecLanes[seg.m_pMsg->m_idxLane];
            if (seg.m_hStatusOrRetry == k_hSNPSegInFlight) {
                s.m_cbSentUnackedReliable -= seg.m_cbSegSize;
                lane.m_cbSentUnackedReliable -= seg.m_cbSegSize;
            } else if (seg.m_hStatusOrRetry != k_hSNPSegAcked) {
                s.m_listReadyRetryReliableRange.Remove(seg.m_hStatusOrRetry);
                s.m_cbPendingReliable -= seg.m_cbSegSize;
                lane.m_cbPendingReliable -= seg.m_cbSegSize;
            }
            if (seg.m_hStatusOrRetry != k_hSNPSegAcked)
                SNP_SegmentAcked(*seg.m_pMsg);
            seg.m_hStatusOrRetry = k_hSNPSegAcked;
            s.ReleaseSegmentRef(hSeg);
        }
        if (it == s.m_itNextInFlightPacketToTimeout) {
            ++s.m_itNextInFlightPacketToTimeout;
            s.SkipNackedForTimeout();
        }
        auto itPrev = std::prev(it);
        s.EraseInFlight(it);
        it = itPrev;
    }
}

void CKelvoNetworkConnectionBase::SNP_NackInFlightRange(SSNPSenderState::InFlightMap::iterator &it, int64 nBegin,
                                                        int64 nEnd)
{
    SSNPSenderState &s = m_senderState;
    while (it->first >= nEnd)
        --it;
    // Every packet before the time-out position is nacked already (the position moves past a
    // packet as soon as it is nacked), and nacked packets stay in the map until they expire, so
    // each ack frame would walk them again for every gap it still reports (thousands of steps
    // per frame under heavy loss). Only the packets from that position on can change; the rest
    // of the range is passed with one search.
    const int64 nFirstLive = s.m_itNextInFlightPacketToTimeout == s.m_mapInFlightPacketsByPktNum.end()
                                 ? INT64_MAX
                                 : s.m_itNextInFlightPacketToTimeout->first;
    for (; it->first >= nBegin && it->first >= nFirstLive; --it)
        SNP_MarkPacketNacked(it->first, it->second, "NACK");
    if (it->first >= nBegin)
        it = std::prev(s.m_mapInFlightPacketsByPktNum.lower_bound(nBegin)); // the sentinel ends the map's start
}

bool CKelvoNetworkConnectionBase::SNP_BRunSenderSelfChecks(int64 nPktNum) const
{
    if ((nPktNum & k_nPktNumLowBitsForChecks) != 0)
        return true;
    const bool bMap = m_senderState.CheckInFlightMap();
    const bool bCounts = m_senderState.CheckReliableByteCounts();
    return bMap && bCounts;
}

} // namespace KelvoNetworkingSocketsLib
