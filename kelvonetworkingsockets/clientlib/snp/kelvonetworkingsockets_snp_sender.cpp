// The message protocol's sender: messages queued per lane and numbered, reliable ones given
// their place and header in the lane's reliable stream, Nagle delays, the token bucket and its
// rate limits, and the think that hands packets to the transport. Every function runs with
// the connection's lock held.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"

namespace KelvoNetworkingSocketsLib {

namespace {
constexpr int64 k_usecThinkAfterSendNothing = 2000;
constexpr int64 k_usecThinkAfterPacketLimit = 1000;
// The debt, in time at the pacing rate, that a think leaves when the transport sent nothing and
// when it reached the packet limit.
constexpr int64 k_usecBucketDebtSendNothing = 1000;
constexpr int64 k_usecBucketDebtPacketLimit = 500;
constexpr int64 k_usecBucketDebtSlack = 26;
constexpr int k_nResultLimitExceeded = 25;
constexpr int k_cbReliableSizeInLead = 0x1F;
// Send flag: when the message can go out at once, the caller runs the think itself.
constexpr int k_nSendFlagThinkOnCallerThread = 16;

// The bucket's debt in microseconds of the rate (0 when not in debt).
int64 BucketDebtUsec(float flBucket, float flRate)
{
    if (flBucket >= 0.0f)
        return 0;
    return int64(-flBucket * 1000000.0f / flRate);
}

// Writes a reliable message's header: lead with size bits and flags, gap and size varints.
int EncodeReliableHeader(uint8 *pHdr, int64 nGap, int cbPayload)
{
    uint8 *p = pHdr + 1;
    const uint8 *pEnd = pHdr + k_cbSNPMaxReliableHeader;
    uint8 lead = uint8(cbPayload & k_cbReliableSizeInLead);
    if (nGap != 1) {
        lead |= 0x40;
        p = WriteVarint(p, pEnd, uint64(nGap));
    }
    if (cbPayload > k_cbReliableSizeInLead) {
        lead |= 0x20;
        p = WriteVarint(p, pEnd, uint64(cbPayload) >> 5);
    }
    pHdr[0] = lead;
    return int(p - pHdr);
}
} // namespace

SSNPSenderState::SSNPSenderState()
{
    m_mapInFlightPacketsByPktNum[INT64_MIN] = SNPInFlightPacket{};
    m_itNextInFlightPacketToTimeout = m_mapInFlightPacketsByPktNum.end();
}

void SSNPSenderState::Shutdown()
{
    for (CKelvoNetworkingMessageQueue *q : {&m_messagesUnackedReliable, &m_messagesAckedHeld}) {
        while (CKelvoNetworkingMessage *pMsg = q->m_pFirst) {
            pMsg->Unlink();
            pMsg->Release();
        }
    }
    while (CKelvoNetworkingMessage *pMsg = m_messagesQueued.m_pFirst) {
        pMsg->Unlink();
        pMsg->Release();
    }
    m_mapInFlightPacketsByPktNum.clear();
    m_vecSpareInFlightNodes.clear();
    m_itNextInFlightPacketToTimeout = m_mapInFlightPacketsByPktNum.end();
    m_listSentReliableSegments.Purge();
    m_listReadyRetryReliableRange.Purge();
    m_hLastQueuedRetry = k_hSNPInvalid;
    m_vecLanes.clear();
    m_cbPendingUnreliable = m_cbPendingReliable = m_cbSentUnackedReliable = 0;
}

void CKelvoNetworkConnectionBase::SNP_ShutdownConnection()
{
    m_senderState.Shutdown();
    m_receiverState.Shutdown();
}

void CKelvoNetworkConnectionBase::SNP_ClearNagleBackwards()
{
    for (CKelvoNetworkingMessage *p = m_senderState.m_messagesQueued.m_pLast; p && p->m_snp.m_usecNagle != 0;
         p = p->m_links.m_pPrev)
        p->m_snp.m_usecNagle = 0;
}

int64 CKelvoNetworkConnectionBase::SNP_SendMessage(CKelvoNetworkingMessage *pMsg, int64 usecNow, bool *pbThinkASAP)
{
    if (pbThinkASAP)
        *pbThinkASAP = false;
    SSNPSenderState &s = m_senderState;
    if (pMsg->m_idxLane >= s.m_vecLanes.size()) {
        SpewBug("Invalid lane %d.  Only %d lanes configured\n", int(pMsg->m_idxLane), s.NumLanes());
        return -k_EResultInvalidParam;
    }
    if (SNP_BSendBufferFull(pMsg->m_cbSize))
        return SNP_RefuseForFullSendBuffer(usecNow);
    if (pMsg->m_cbSize > k_cbSNPMaxUnreliableMsgSize && !(pMsg->m_nFlags & k_nKelvoNetworkingSend_Reliable)) {
        if (BRateLimitedWarningAllowed(usecNow))
            SpewWarning("Trying to send a very large (%d bytes) unreliable message.  Sending as reliable instead.\n",
                        pMsg->m_cbSize);
        pMsg->m_nFlags |= k_nKelvoNetworkingSend_Reliable;
    }
    SNP_ApplySendRateLimits();
    SNP_RefillTokenBucket(usecNow);

    SSNPSenderState::Lane &lane = s.m_vecLanes[pMsg->m_idxLane];
    pMsg->m_nMessageNumber = ++lane.m_nLastMsgNum;
    if (pMsg->m_nFlags & k_nKelvoNetworkingSend_Reliable) {
        pMsg->m_snp.m_nReliableStreamPos = lane.m_nNextReliableStreamPos;
        const int64 nGap = pMsg->m_nMessageNumber - lane.m_nLastReliableMsgNum;
        AssertMsg(nGap >= 1, "nMsgNumGap >= 1");
        pMsg->m_snp.m_cbReliableHeader = uint16(EncodeReliableHeader(pMsg->m_snp.m_reliableHeader, nGap, pMsg->m_cbSize));
        pMsg->m_snp.m_nSentReliableSegRefCount = 1;
        pMsg->m_snp.m_nSegsNotAcked = 0;
        pMsg->m_cbSize += pMsg->m_snp.m_cbReliableHeader;
        lane.m_nNextReliableStreamPos += pMsg->m_cbSize;
        ++s.m_nReliableMessagesSent;
        s.m_cbPendingReliable += pMsg->m_cbSize;
        lane.m_cbPendingReliable += pMsg->m_cbSize;
        lane.m_nLastReliableMsgNum = pMsg->m_nMessageNumber;
    } else {
        ++s.m_nUnreliableMessagesSent;
        s.m_cbPendingUnreliable += pMsg->m_cbSize;
        lane.m_cbPendingUnreliable += pMsg->m_cbSize;
    }
    if (pMsg->m_nFlags & k_nKelvoNetworkingSend_NoNagle) {
        SNP_ClearNagleBackwards();
        pMsg->m_snp.m_usecNagle = 0;
    } else {
        pMsg->m_snp.m_usecNagle = usecNow + m_connectionConfig.NagleTime.Get();
    }
    pMsg->LinkToQueueTail(&CKelvoNetworkingMessage::m_links, &s.m_messagesQueued);
    if (m_connectionConfig.LogLevel_Message.Get() > k_ESpewLevel_Msg)
        SpewVerbose("[%s] SendMessage %s: MsgNum=%lld sz=%d\n", m_szDescription,
                    (pMsg->m_nFlags & k_nKelvoNetworkingSend_Reliable) ? "RELIABLE" : "UNRELIABLE",
                    (long long)pMsg->m_nMessageNumber, pMsg->m_cbSize);
    pMsg->LinkToQueueTail(&CKelvoNetworkingMessage::m_linksSecondaryQueue, &lane.m_messagesQueued);

    if (GetState() == k_EKelvoNetworkingConnectionState_Connected) {
        const int64 usecNextThink = SNP_NextThinkTime(usecNow);
        if (usecNow < usecNextThink) {
            if (BSpewLevelEnabled(k_ESpewLevel_Debug)) {
                const double msQueue = double(s.m_flTokenBucket < 0.0f
                                                  ? BucketDebtUsec(s.m_flTokenBucket, s.m_flSendRateBytesPerSec) + 1
                                                  : 0) /
                                       1000.0;
                const int64 usecNagle = s.m_messagesQueued.m_pFirst->m_snp.m_usecNagle;
                if (usecNextThink > usecNagle)
                    SpewDebug("[%s] Send RATELIM.  QueueTime is %.1fms, SendRate=%.1fk, BytesQueued=%d, ping=%dms\n",
                              m_szDescription, msQueue, s.m_nSendRateBytesPerSec / 1024.0, s.PendingBytesTotal(),
                              SNP_StatsSmoothedPing());
                else
                    SpewDebug("[%s] Send Nagle %.1fms.  QueueTime is %.1fms, SendRate=%.1fk, BytesQueued=%d, "
                              "ping=%dms\n",
                              m_szDescription, double(usecNagle - usecNow) / 1000.0, msQueue,
                              s.m_nSendRateBytesPerSec / 1024.0, s.PendingBytesTotal(), SNP_StatsSmoothedPing());
            }
            EnsureMinThinkTime(usecNextThink);
        } else if ((pMsg->m_nFlags & k_nSendFlagThinkOnCallerThread) && pbThinkASAP) {
            *pbThinkASAP = true;
        } else {
            SetNextThinkTimeASAP();
        }
    }
    return pMsg->m_nMessageNumber;
}

bool CKelvoNetworkConnectionBase::SNP_BSendBufferFull(int cbMsg) const
{
    const SSNPSenderState &s = m_senderState;
    const int64 cbPending = int64(s.m_cbPendingUnreliable) + s.m_cbPendingReliable;
    return cbPending + cbMsg > int64(m_connectionConfig.SendBufferSize.Get());
}

int64 CKelvoNetworkConnectionBase::SNP_RefuseForFullSendBuffer(int64 usecNow)
{
    if (BRateLimitedWarningAllowed(usecNow))
        SpewWarning("Connection already has %u bytes pending, cannot queue any more messages\n",
                    unsigned(m_senderState.PendingBytesTotal()));
    return -k_nResultLimitExceeded;
}

EResult CKelvoNetworkConnectionBase::SNP_FlushMessages(int64 usecNow)
{
    if (GetState() != k_EKelvoNetworkingConnectionState_Connected) {
        SNP_ClearNagleBackwards();
        return k_EResultIgnored;
    }
    const CKelvoNetworkingMessage *pLast = m_senderState.m_messagesQueued.m_pLast;
    if (!pLast || pLast->m_snp.m_usecNagle == 0)
        return k_EResultOK;
    SNP_ApplySendRateLimits();
    SNP_RefillTokenBucket(usecNow);
    SNP_ClearNagleBackwards();
    EnsureMinThinkTime(SNP_NextThinkTime(usecNow));
    return k_EResultOK;
}

EResult CKelvoNetworkConnectionBase::SNP_ConfigureLanes(int nLanes, const int *, const uint16 *pWeights)
{
    if (nLanes != 1 || m_senderState.NumLanes() > 1 || (pWeights && pWeights[0] == 0))
        return k_EResultInvalidParam;
    m_senderState.m_vecLanes.resize(1);
    return k_EResultOK;
}

void CKelvoNetworkConnectionBase::SNP_InitializeConnection(int64 usecNow)
{
    SSNPSenderState &s = m_senderState;
    s.m_usecTokenBucketTime = usecNow;
    s.m_flTokenBucket = k_flSNPTokenBucketPacket;
    const int nPing = SNP_StatsSmoothedPing();
    if (nPing < 0)
        s.m_nSendRateBytesPerSec = 21900;
    else if (nPing == 0)
        s.m_nSendRateBytesPerSec = 8760000;
    else
        s.m_nSendRateBytesPerSec = int(int64(4380000000LL) / (int64(nPing) * 1000));
    SNP_ApplySendRateLimits();
}

int CKelvoNetworkConnectionBase::SNP_ApplySendRateLimits()
{
    SSNPSenderState &s = m_senderState;
    const int nLo = SNP_SendRateFloor();
    int nHi = m_connectionConfig.SendRateMax.Get();
    if (nHi < nLo) {
        s.m_nSendRateBytesPerSec = nLo;
    } else {
        nHi = std::min(nHi, k_nSNPMaxSendRate);
        if (nLo == nHi)
            s.m_nSendRateBytesPerSec = nLo;
        else if (s.m_nSendRateBytesPerSec < nLo)
            s.m_nSendRateBytesPerSec = nLo;
        else if (s.m_nSendRateBytesPerSec >= nHi)
            s.m_nSendRateBytesPerSec = nHi;
    }
    s.m_flSendRateBytesPerSec = float(s.m_nSendRateBytesPerSec);
    return s.m_nSendRateBytesPerSec;
}

void CKelvoNetworkConnectionBase::SNP_RefillTokenBucket(int64 usecNow)
{
    SSNPSenderState &s = m_senderState;
    if (GetWireState() != k_EKelvoNetworkingConnectionState_Connected) {
        s.m_flTokenBucket = k_flSNPTokenBucketPacket;
        s.m_usecTokenBucketTime = usecNow;
        return;
    }
    const int64 usecElapsed = usecNow - s.m_usecTokenBucketTime;
    s.m_usecTokenBucketTime = usecNow;
    s.m_flTokenBucket += float(usecElapsed) * 1e-6f * SNP_PacingRate(usecNow);
    if (s.m_flTokenBucket > k_flSNPTokenBucketPacket && usecNow < SNP_NextWantedSendTime())
        s.m_flTokenBucket = k_flSNPTokenBucketPacket;
}

int CKelvoNetworkConnectionBase::SNP_SendRateFloor() const
{
    return std::clamp(int(m_connectionConfig.SendRateMin.Get()), k_nSNPMinSendRate, k_nSNPMaxSendRate);
}

float CKelvoNetworkConnectionBase::SNP_AckStallRateScale(int64 usecNow) const
{
    const SSNPSenderState &s = m_senderState;
    // The floor is the configured minimum: below it the bucket's debts (a packet, a refused
    // send) would take longer to repay than the peer waits for our data.
    const float flFloorRate = float(SNP_SendRateFloor());
    if (s.m_usecReliableAckWaitStart == 0 || s.m_flSendRateBytesPerSec <= flFloorRate)
        return 1.0f;
    const int64 nTimeouts = (usecNow - s.m_usecReliableAckWaitStart) / SNP_AckTimeoutUsec();
    if (nTimeouts <= 0)
        return 1.0f;
    const float flFloor = flFloorRate / s.m_flSendRateBytesPerSec;
    return std::max(std::ldexp(1.0f, -int(std::min<int64>(nTimeouts, 30))), flFloor);
}

float CKelvoNetworkConnectionBase::SNP_PacingRate(int64 usecNow) const
{
    return m_senderState.m_flSendRateBytesPerSec * SNP_AckStallRateScale(usecNow);
}

void CKelvoNetworkConnectionBase::SNP_OweBucketPause(int64 usecPause, int64 usecNow)
{
    const float flPause = float(usecPause) * 1e-6f * SNP_PacingRate(usecNow);
    const float flRepaidInTimeout = float(SNP_AckTimeoutUsec()) * 1e-6f * float(SNP_SendRateFloor());
    SSNPSenderState &s = m_senderState;
    s.m_flTokenBucket = std::min(s.m_flTokenBucket, -std::min(flPause, flRepaidInTimeout));
}

float CKelvoNetworkConnectionBase::SNP_ChargeBucket(int cbSent, bool bCarriedData)
{
    SSNPSenderState &s = m_senderState;
    const float flCharge = bCarriedData ? float(cbSent) : std::clamp(s.m_flTokenBucket, 0.0f, float(cbSent));
    s.m_flTokenBucket -= flCharge;
    return flCharge;
}

int64 CKelvoNetworkConnectionBase::SNP_ReliableWindowRoom(int64 nBegin) const
{
    const SSNPSenderState &s = m_senderState;
    const CKelvoNetworkingMessage *pOldest = s.m_messagesUnackedReliable.m_pFirst;
    if (!pOldest)
        pOldest = s.m_vecLanes[0].m_messagesQueued.m_pFirst;
    const int64 nBase = pOldest ? pOldest->m_snp.m_nReliableStreamPos : nBegin;
    // A message larger than our own buffer setting still goes whole: a peer set to buffer more
    // takes it, and one that cannot refuses it as it would without a window.
    const int64 cbWindow = std::max<int64>(m_connectionConfig.RecvBufferSize.Get(), pOldest ? pOldest->m_cbSize : 0);
    return nBase + cbWindow - nBegin;
}

bool CKelvoNetworkConnectionBase::SNP_BReliableWindowClosed() const
{
    const SSNPSenderState &s = m_senderState;
    if (s.m_vecLanes.empty())
        return false;
    const SSNPSenderState::Lane &lane = s.m_vecLanes[0];
    const CKelvoNetworkingMessage *pHead = lane.m_messagesQueued.m_pFirst;
    return pHead && (pHead->m_nFlags & k_nKelvoNetworkingSend_Reliable) &&
           SNP_ReliableWindowRoom(pHead->m_snp.m_nReliableStreamPos + lane.m_cbCurrentSendMessageSent) <= 0;
}

int64 CKelvoNetworkConnectionBase::SNP_NextWantedSendTime() const
{
    if (GetWireState() != k_EKelvoNetworkingConnectionState_Connected) {
        AssertMsg(false, "We shouldn't be asking about sending packets when not fully connected");
        return k_nThinkTime_Never;
    }
    const SSNPSenderState &s = m_senderState;
    if (!s.m_listReadyRetryReliableRange.IsEmpty())
        return 0;
    int64 usecResult;
    if (s.m_messagesQueued.IsEmpty()) {
        AssertMsg(s.PendingBytesTotal() == 0, "PendingBytesTotal() == 0");
        usecResult = k_nThinkTime_Never;
    } else if (SNP_BReliableWindowClosed()) {
        usecResult = k_nThinkTime_Never; // acks open the window and bring the think forward
    } else if (s.PendingBytesTotal() >= m_cbMaxPlaintextPayload) {
        return 0;
    } else {
        usecResult = s.m_messagesQueued.m_pFirst->m_snp.m_usecNagle;
    }
    if (m_receiverState.m_itPendingNack != m_receiverState.m_mapPacketGaps.end())
        usecResult = std::min(usecResult, m_receiverState.m_itPendingNack->second.m_usecWhenOKToNack);
    return usecResult;
}

int64 CKelvoNetworkConnectionBase::SNP_NextThinkTime(int64 usecNow)
{
    if (GetWireState() != k_EKelvoNetworkingConnectionState_Connected) {
        AssertMsg(false, "We shouldn't be trying to think SNP when not fully connected");
        return k_nThinkTime_Never;
    }
    if (!m_pTransport)
        return k_nThinkTime_Never;
    const int64 usecAcks = m_receiverState.TimeWhenFlushAcks();
    // The time-out check first: the ranges of packets it declares lost are queued for sending
    // again, which makes a send due now. Read after it, the wanted send time sees them; read
    // before it (the order of a call's arguments is unspecified), a retry would wait for
    // whatever thinks next.
    const int64 usecTimeout = SNP_CheckInFlightTimeouts(usecNow);
    int64 usecSend = std::min(usecTimeout, SNP_NextWantedSendTime());
    if (usecSend >= usecAcks)
        return usecAcks;
    const SSNPSenderState &s = m_senderState;
    int64 usecEarliest = usecNow;
    // The debt is repaid at the rate the bucket refills with, which the ack-stall back-off may
    // hold below the send rate.
    if (s.m_flTokenBucket < 0.0f)
        usecEarliest = usecNow + BucketDebtUsec(s.m_flTokenBucket, SNP_PacingRate(usecNow)) + k_usecBucketDebtSlack;
    usecSend = std::max(usecSend, usecEarliest);
    return std::min(usecAcks, usecSend);
}

int64 CKelvoNetworkConnectionBase::SNP_ThinkSendState(int64 usecNow)
{
    SNP_ApplySendRateLimits();
    SNP_RefillTokenBucket(usecNow);
    const int64 usecNextThink = SNP_NextThinkTime(usecNow);
    if (usecNow < usecNextThink)
        return usecNextThink;
    SSNPSenderState &s = m_senderState;
    // The think's packets go to the system together where the transport batches them: each is
    // recorded as sent when it is built, as it would be after its own send, and the ones the
    // system then refuses are undone as failed sends before anything below reads the state.
    // Refused ones end the think as a failed send does.
    CConnectionTransport *const pBatchTransport = m_pTransport;
    s.m_bSendBatchOpen = pBatchTransport && pBatchTransport->BBeginSendBatch();
    bool bFailed = false, bPacketLimit = false;
    int nPacketsLeft = k_nSNPMaxPacketsPerThink;
    while (m_pTransport) {
        if (usecNow < m_receiverState.TimeWhenFlushAcks() && usecNow < SNP_NextWantedSendTime()) {
            s.m_flTokenBucket = std::min(s.m_flTokenBucket, k_flSNPTokenBucketPacket);
            break;
        }
        if (!m_pTransport->SendDataPacket(usecNow)) {
            bFailed = true;
            break;
        }
        if (s.m_bSendBatchOpen && pBatchTransport->BSendBatchFull()) {
            if (!SNP_EndSendBatch(pBatchTransport)) {
                bFailed = true;
                break;
            }
            s.m_bSendBatchOpen = pBatchTransport->BBeginSendBatch();
        }
        if (s.m_flTokenBucket < 0.0f)
            break;
        if (--nPacketsLeft <= 0) {
            bPacketLimit = true;
            break;
        }
    }
    if (s.m_bSendBatchOpen && !SNP_EndSendBatch(pBatchTransport))
        bFailed = true;
    if (bFailed) {
        SNP_OweBucketPause(k_usecBucketDebtSendNothing, usecNow);
        return usecNow + k_usecThinkAfterSendNothing;
    }
    if (bPacketLimit) {
        SNP_OweBucketPause(k_usecBucketDebtPacketLimit, usecNow);
        return usecNow + k_usecThinkAfterPacketLimit;
    }
    const int64 usecNext = SNP_NextThinkTime(usecNow);
    AssertMsg(usecNext > usecNow, "usecNextAction > usecNow");
    return usecNext;
}

void CKelvoNetworkConnectionBase::SNP_ThinkSendOnCallerThread(int64 usecNow)
{
    // Packets are built and sent under the same locks as in the think (global, then this
    // connection's). The global lock is only tried, never waited for, since this connection's
    // lock is already held: when a service pass has it, that pass thinks instead.
    if (GetState() != k_EKelvoNetworkingConnectionState_Connected || !m_pTransport ||
        !m_pTransport->BCanSendEndToEndData() || !KelvoNetworkingGlobalLock::TryLock("SendNow", 0)) {
        SetNextThinkTimeASAP();
        return;
    }
    EnsureMinThinkTime(SNP_ThinkSendState(usecNow));
    KelvoNetworkingGlobalLock::Unlock();
}

void CKelvoNetworkConnectionBase::SNP_PopulateRealTimeStatus(KelvoNetConnectionRealTimeStatus_t *pStatus, int nLanes,
                                                             KelvoNetConnectionRealTimeLaneStatus_t *pLanes,
                                                             int64 usecNow)
{
    if (!pStatus && nLanes <= 0)
        return;
    SSNPSenderState &s = m_senderState;
    const int nConfigured = s.NumLanes();
    AssertMsg(nLanes <= nConfigured, "nLanes <= nConfiguredLanes");
    nLanes = std::min(nLanes, nConfigured);
    const int nRate = SNP_ApplySendRateLimits();
    if (pStatus) {
        pStatus->m_nSendRateBytesPerSecond = nRate;
        pStatus->m_cbPendingUnreliable = s.m_cbPendingUnreliable;
        pStatus->m_cbPendingReliable = s.m_cbPendingReliable;
        pStatus->m_cbSentUnackedReliable = s.m_cbSentUnackedReliable;
        pStatus->m_usecQueueTime = INT64_MAX;
    }
    for (int i = 0; pLanes && i < nLanes; ++i) {
        const SSNPSenderState::Lane &lane = s.m_vecLanes[size_t(i)];
        pLanes[i].m_cbPendingUnreliable = lane.m_cbPendingUnreliable;
        pLanes[i].m_cbPendingReliable = lane.m_cbPendingReliable;
        pLanes[i].m_cbSentUnackedReliable = lane.m_cbSentUnackedReliable;
        pLanes[i].m_usecQueueTime = INT64_MAX;
    }
    if (GetState() != k_EKelvoNetworkingConnectionState_Connected)
        return;
    SNP_RefillTokenBucket(usecNow);
    if (nConfigured != 1) {
        AssertMsg(false, "false");
        return;
    }
    const float flPending = float(s.PendingBytesTotal());
    const float flU = float(std::max(m_cbMaxUnfragmentedMessage, 1));
    const int64 usecQueue = int64((flPending - std::fmod(flPending, flU)) * (1000000.0f / float(nRate)));
    if (pStatus)
        pStatus->m_usecQueueTime = usecQueue;
    if (pLanes && nLanes > 0)
        pLanes[0].m_usecQueueTime = usecQueue;
}

} // namespace KelvoNetworkingSocketsLib
