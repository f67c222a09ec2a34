// Fake network conditions on the raw sockets' send and receive paths, the send and receive
// packet laggers, and out-of-order correction. With every condition off (the defaults) a send
// or a receive only reads the configuration values and no lock is taken.
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_fakenet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "kbase/randomstream.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// Rate-limit bucket and in-order schedule of one direction. The send direction is guarded by
// s_lockFakeSend (application threads send holding only a connection lock), the receive
// direction by the global lock. m_usecLastLagged is atomic so that a send with every condition
// off can test it without the lock.
struct FakeDirectionState
{
    double m_flBucket = k_flFakeRateBucketUnlimited;
    int64 m_usecLastRefill = 0;
    // The rate the bucket was last started for; a different rate starts it full again.
    int32 m_nRateSeen = 0;
    // Due time + 1 of the last datagram delayed beyond its lag, so later ones stay behind it;
    // 0 = none.
    std::atomic<int64> m_usecLastLagged{0};
};

// One direction's configuration values, read once per datagram.
struct FakeDirectionConfig
{
    float m_flLoss;
    int32 m_nLagMs;
    float m_flReorder;
    float m_flJitterAvg;
    float m_flJitterMax;
    float m_flJitterPct;
    float m_flDup;
    int32 m_nRate;
    int32 m_nBurst;

    bool BDelayOn() const
    {
        return m_nLagMs > 0 || m_flReorder > 0.0f || (m_flJitterAvg > 0.0f && m_flJitterMax > 0.0f) || m_flDup > 0.0f;
    }
    bool BAnyOn() const { return m_nRate > 0 || m_flLoss > 0.0f || BDelayOn(); }
};

// When a delayed datagram is due, and its copy when it is duplicated.
struct FakeDelayPlan
{
    int64 m_usecNow;
    int64 m_usecDue;
    bool m_bDup;
    int64 m_usecDupDue;
};

NamedPlainLock s_lockFakeSend("fake_send");
FakeDirectionState s_stateSend;
FakeDirectionState s_stateRecv;
std::atomic<int64> s_nSendToSystem{0};
std::atomic<int64> s_nRecvRead{0};

FakeDirectionConfig SendConfig()
{
    return {GlobalConfig::FakePacketLoss_Send.Get(),       GlobalConfig::FakePacketLag_Send.Get(),
            GlobalConfig::FakePacketReorder_Send.Get(),    GlobalConfig::FakePacketJitter_Send_Avg.Get(),
            GlobalConfig::FakePacketJitter_Send_Max.Get(), GlobalConfig::FakePacketJitter_Send_Pct.Get(),
            GlobalConfig::FakePacketDup_Send.Get(),        GlobalConfig::FakeRateLimit_Send_Rate.Get(),
            GlobalConfig::FakeRateLimit_Send_Burst.Get()};
}

FakeDirectionConfig RecvConfig()
{
    return {GlobalConfig::FakePacketLoss_Recv.Get(),       GlobalConfig::FakePacketLag_Recv.Get(),
            GlobalConfig::FakePacketReorder_Recv.Get(),    GlobalConfig::FakePacketJitter_Recv_Avg.Get(),
            GlobalConfig::FakePacketJitter_Recv_Max.Get(), GlobalConfig::FakePacketJitter_Recv_Pct.Get(),
            GlobalConfig::FakePacketDup_Recv.Get(),        GlobalConfig::FakeRateLimit_Recv_Rate.Get(),
            GlobalConfig::FakeRateLimit_Recv_Burst.Get()};
}

uint64 TotalLength(int nChunks, const iovec_t *pChunks)
{
    uint64 cb = 0;
    for (int i = 0; i < nChunks; ++i)
        cb += pChunks[i].cbData;
    return cb;
}

// Adds rate x elapsed time to the bucket, up to the burst. Caller holds the direction's lock.
void RefillBucket(FakeDirectionState &d, const FakeDirectionConfig &c, int64 usecNow)
{
    float flElapsed = (float)(double(usecNow - d.m_usecLastRefill) * 1e-6);
    d.m_usecLastRefill = usecNow;
    if (c.m_nRate > 0)
        d.m_flBucket = std::min(double(c.m_nBurst), d.m_flBucket + double(c.m_nRate) * flElapsed);
    else
        d.m_flBucket = k_flFakeRateBucketUnlimited;
}

// The token bucket: true when the datagram finds the bucket empty even after a refill and is
// dropped; otherwise its length is taken (the bucket may go below 0). A rate that changed
// starts the bucket at its burst, so a limit bites from the moment it is set. Caller holds the
// direction's lock.
bool BRateLimitDrops(FakeDirectionState &d, const FakeDirectionConfig &c, uint64 cbPkt)
{
    if (c.m_nRate <= 0) {
        d.m_nRateSeen = 0;
        return false;
    }
    if (c.m_nRate != d.m_nRateSeen) {
        d.m_nRateSeen = c.m_nRate;
        d.m_flBucket = double(c.m_nBurst);
        d.m_usecLastRefill = GetLocalTimestampUsec();
    }
    if (d.m_flBucket <= 0.0) {
        RefillBucket(d, c, GetLocalTimestampUsec());
        if (d.m_flBucket <= 0.0)
            return true;
    }
    d.m_flBucket -= double(cbPkt);
    return false;
}

// An exponential random delay of the configured mean, capped at the maximum, for the configured
// share of datagrams; 0 for the others.
int64 JitterUsec(const FakeDirectionConfig &c)
{
    if (!(c.m_flJitterAvg > 0.0f && c.m_flJitterMax > 0.0f && RandomBoolWithOdds(c.m_flJitterPct)))
        return 0;
    float y = logf(RandomFloat(1e-6f, 1.0f));
    if (!(y < 0.0f))
        return 0;
    return int64(std::min(c.m_flJitterMax, -y * c.m_flJitterAvg) * 1000.0f);
}

// Draws lag, reorder, jitter and duplication for one datagram. False: none applies and no
// earlier datagram is still due later, so it goes now (plan untouched). Lag and jitter keep
// datagrams in order (each is due after the previous delayed one); the reorder delay moves one
// datagram past later ones. Caller holds the direction's lock.
bool BPlanFakeDelay(FakeDirectionState &d, const FakeDirectionConfig &c, FakeDelayPlan &plan)
{
    const int64 usecLag = int64(c.m_nLagMs) * 1000;
    bool bReorder = false;
    int64 usecReorder = 0;
    if (RandomBoolWithOdds(c.m_flReorder)) {
        int32 msReorder = GlobalConfig::FakePacketReorder_Time.Get();
        bReorder = msReorder > 0;
        usecReorder = int64(msReorder) * 1000;
    }
    const int64 usecJitter = JitterUsec(c);
    const bool bDup = RandomBoolWithOdds(c.m_flDup);
    const int64 usecLastLagged = d.m_usecLastLagged.load(std::memory_order_relaxed);
    if (usecLag <= 0 && !bReorder && usecJitter <= 0 && !bDup && usecLastLagged == 0)
        return false;

    plan.m_usecNow = GetLocalTimestampUsec();
    int64 usecDue = plan.m_usecNow + usecLag;
    int64 usecExtra = std::max(usecLastLagged - usecDue, usecJitter);
    if (usecExtra > 0) {
        usecDue += usecExtra;
        d.m_usecLastLagged.store(usecDue + 1, std::memory_order_relaxed);
    } else {
        d.m_usecLastLagged.store(0, std::memory_order_relaxed);
    }
    plan.m_usecDue = usecDue + usecReorder;
    plan.m_bDup = bDup;
    if (bDup) {
        float flDupMax = float(GlobalConfig::FakePacketDup_TimeMax.Get()) * 1000.0f;
        plan.m_usecDupDue = plan.m_usecDue + int64(RandomFloat(0.0f, flDupMax)) + 1;
    }
    return true;
}

} // namespace

bool RandomBoolWithOdds(float flOdds)
{
    AssertMsg(flOdds >= 0.0f && flOdds <= 100.0f, "odds >= 0.0f && odds <= 100.0f");
    if (flOdds <= 0.0f)
        return false;
    return RandomFloat(0.0f, 100.0f) < flOdds;
}

// ---------------------------------------------------------------------------------------------
// Lagged packets and laggers
// ---------------------------------------------------------------------------------------------

void CLaggedPacket::Release()
{
    if (m_pLaggerOwner)
        m_pLaggerOwner->RemovePacket(this);
    Detach();
    delete this;
}

CPacketLagger::~CPacketLagger()
{
    Clear();
}

void CPacketLagger::LockQueue()
{
    if (m_pQueueLock)
        m_pQueueLock->lock();
}

void CPacketLagger::UnlockQueue()
{
    if (m_pQueueLock)
        m_pQueueLock->unlock();
}

void CPacketLagger::InsertAfter(CLaggedPacket *pAfter, CLaggedPacket *pPkt)
{
    pPkt->m_pPrev = pAfter;
    pPkt->m_pNext = pAfter ? pAfter->m_pNext : m_pFirst;
    if (pPkt->m_pNext)
        pPkt->m_pNext->m_pPrev = pPkt;
    else
        m_pLast = pPkt;
    if (pAfter)
        pAfter->m_pNext = pPkt;
    else
        m_pFirst = pPkt;
    pPkt->m_pLaggerOwner = this;
}

void CPacketLagger::Unlink(CLaggedPacket *pPkt)
{
    if (pPkt->m_pPrev)
        pPkt->m_pPrev->m_pNext = pPkt->m_pNext;
    else
        m_pFirst = pPkt->m_pNext;
    if (pPkt->m_pNext)
        pPkt->m_pNext->m_pPrev = pPkt->m_pPrev;
    else
        m_pLast = pPkt->m_pPrev;
    pPkt->m_pPrev = pPkt->m_pNext = nullptr;
    pPkt->m_pLaggerOwner = nullptr;
}

void CPacketLagger::ScheduleFirst()
{
    if (m_pFirst)
        SetNextThinkTime(m_pFirst->m_info.m_usecNow);
    else
        ClearNextThinkTime();
}

bool CPacketLagger::LagPacket(IRawUDPSocket *pSock, const CIPAndPort &adr, int64 usecDue, int nChunks,
                              const iovec_t *pChunks, int nTOS)
{
    uint64 cbTotal = TotalLength(nChunks, pChunks);
    if (cbTotal > uint64(k_cbMaxLaggedPacket)) {
        AssertMsg(false, "Tried to lag a packet that w as too big!");
        return false;
    }
    if (!BRawSocketOpen(pSock)) {
        AssertMsg(false, "Tried to lag a packet on a socket that has already been closed and is pending destruction!");
        return false;
    }
    CLaggedPacket *pPkt = new CLaggedPacket;
    size_t ofs = 0;
    for (int i = 0; i < nChunks; ++i) {
        memcpy(pPkt->m_pkt + ofs, pChunks[i].pData, pChunks[i].cbData);
        ofs += pChunks[i].cbData;
    }
    pPkt->m_info.m_pPkt = pPkt->m_pkt;
    pPkt->m_info.m_cbPkt = int(cbTotal);
    pPkt->m_info.m_usecNow = usecDue;
    pPkt->m_info.m_adrFrom = adr;
    pPkt->m_info.m_bQueuedForOutOfOrder = false;
    pPkt->m_info.m_tos = uint8(nTOS);
    pPkt->m_info.m_pSock = pSock;

    CLaggedPacket *pAfter = m_pLast;
    while (pAfter && pAfter->m_info.m_usecNow > usecDue)
        pAfter = pAfter->m_pPrev;
    InsertAfter(pAfter, pPkt);
    ScheduleFirst();
    return true;
}

void CPacketLagger::QueuePacket(CLaggedPacket *pPkt)
{
    if (pPkt->m_pLaggerOwner) {
        AssertMsg(false, "pkt->m_pLaggerOwner == nullptr");
        pPkt->m_pLaggerOwner->RemovePacket(pPkt);
    }
    CLaggedPacket *pBefore = m_pFirst;
    while (pBefore && !(pBefore->m_info.m_usecNow > pPkt->m_info.m_usecNow))
        pBefore = pBefore->m_pNext;
    InsertAfter(pBefore ? pBefore->m_pPrev : m_pLast, pPkt);
    ScheduleFirst();
}

void CPacketLagger::RemovePacket(CLaggedPacket *pPkt)
{
    LockQueue();
    if (pPkt->m_pLaggerOwner == this)
        Unlink(pPkt);
    else
        AssertMsg(false, "pkt->m_pLaggerOwner == this");
    UnlockQueue();
}

void CPacketLagger::ForgetSocket(IRawUDPSocket *pSock)
{
    LockQueue();
    for (CLaggedPacket *p = m_pFirst; p;) {
        CLaggedPacket *pNext = p->m_pNext;
        if (p->m_info.m_pSock == pSock) {
            Unlink(p);
            p->Detach();
            delete p;
        }
        p = pNext;
    }
    ScheduleFirst();
    UnlockQueue();
}

void CPacketLagger::Clear()
{
    LockQueue();
    while (CLaggedPacket *p = m_pFirst) {
        Unlink(p);
        p->Detach();
        delete p;
    }
    ClearNextThinkTime();
    UnlockQueue();
}

CLaggedPacket *CPacketLagger::PopDue(int64 usecNow)
{
    LockQueue();
    CLaggedPacket *p = m_pFirst;
    if (p && usecNow < p->m_info.m_usecNow) {
        SetNextThinkTime(p->m_info.m_usecNow);
        p = nullptr;
    } else if (p) {
        AssertMsg(p->m_pLaggerOwner == this, "p->m_pLaggerOwner == this");
        Unlink(p);
    }
    UnlockQueue();
    return p;
}

void CPacketLagger::Think(int64 usecNow)
{
    while (CLaggedPacket *p = PopDue(usecNow)) {
        p->Detach();
        if (BRawSocketOpen(p->m_info.m_pSock)) {
            p->m_info.m_usecNow = usecNow;
            ProcessPacket(p);
        } else {
            AssertMsg(false, "Lagged packet remains in queue after socket destroyed or queued for destruction!");
        }
        p->Release();
    }
}

int CPacketLagger::CountForTest()
{
    LockQueue();
    int n = 0;
    for (CLaggedPacket *p = m_pFirst; p; p = p->m_pNext)
        ++n;
    UnlockQueue();
    return n;
}

void CPacketLaggerSend::ProcessPacket(CLaggedPacket *pPkt)
{
    iovec_t chunk{pPkt->m_pkt, size_t(pPkt->m_info.m_cbPkt)};
    s_nSendToSystem.fetch_add(1, std::memory_order_relaxed);
    (void)BSendRawPacketGatherNow(pPkt->m_info.m_pSock, 1, &chunk, pPkt->m_info.m_adrFrom);
}

void CPacketLaggerRecv::ProcessPacket(CLaggedPacket *pPkt)
{
    DeliverRawPacket(pPkt->m_info);
}

// Allocated once and never destroyed: a lagger outliving the thinker queue at process exit
// would unschedule itself from a queue that is gone. The last low-level release empties them.
CPacketLagger &FakeSendLagger()
{
    static CPacketLaggerSend *s_pLagger = new CPacketLaggerSend(&s_lockFakeSend);
    return *s_pLagger;
}

CPacketLagger &FakeRecvLagger()
{
    static CPacketLaggerRecv *s_pLagger = new CPacketLaggerRecv(nullptr);
    return *s_pLagger;
}

// ---------------------------------------------------------------------------------------------
// The raw sockets' hooks
// ---------------------------------------------------------------------------------------------

bool BFakeConditionsTakeSend(IRawUDPSocket *pSock, const CIPAndPort &adrTo, int nChunks, const iovec_t *pChunks,
                             int nTOS)
{
    const FakeDirectionConfig c = SendConfig();
    if (!c.BAnyOn() && s_stateSend.m_usecLastLagged.load(std::memory_order_relaxed) == 0) {
        s_nSendToSystem.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    std::lock_guard<NamedPlainLock> lock(s_lockFakeSend);
    if (BRateLimitDrops(s_stateSend, c, TotalLength(nChunks, pChunks)))
        return true;
    if (RandomBoolWithOdds(c.m_flLoss))
        return true;
    FakeDelayPlan plan;
    if (!BPlanFakeDelay(s_stateSend, c, plan)) {
        s_nSendToSystem.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    CPacketLagger &lagger = FakeSendLagger();
    if (plan.m_bDup)
        lagger.LagPacket(pSock, adrTo, plan.m_usecDupDue, nChunks, pChunks, nTOS);
    if (plan.m_usecDue > plan.m_usecNow) {
        lagger.LagPacket(pSock, adrTo, plan.m_usecDue, nChunks, pChunks, nTOS);
        return true;
    }
    s_nSendToSystem.fetch_add(1, std::memory_order_relaxed);
    return false;
}

bool BFakeConditionsPassSendBatch(int nDatagrams)
{
    const FakeDirectionConfig c = SendConfig();
    if (c.BAnyOn() || s_stateSend.m_usecLastLagged.load(std::memory_order_relaxed) != 0)
        return false;
    s_nSendToSystem.fetch_add(nDatagrams, std::memory_order_relaxed);
    return true;
}

bool BFakeConditionsDropRecv(int cbPkt)
{
    s_nRecvRead.fetch_add(1, std::memory_order_relaxed);
    const FakeDirectionConfig c = RecvConfig();
    if (BRateLimitDrops(s_stateRecv, c, uint64(cbPkt)))
        return true;
    return RandomBoolWithOdds(c.m_flLoss);
}

bool BFakeConditionsTakeRecv(const RecvPktInfo_t &info)
{
    const FakeDirectionConfig c = RecvConfig();
    if (!c.BDelayOn() && s_stateRecv.m_usecLastLagged.load(std::memory_order_relaxed) == 0)
        return false;
    FakeDelayPlan plan;
    if (!BPlanFakeDelay(s_stateRecv, c, plan))
        return false;
    iovec_t chunk{info.m_pPkt, size_t(info.m_cbPkt)};
    CPacketLagger &lagger = FakeRecvLagger();
    if (plan.m_bDup)
        lagger.LagPacket(info.m_pSock, info.m_adrFrom, plan.m_usecDupDue, 1, &chunk, info.m_tos);
    if (plan.m_usecDue > plan.m_usecNow) {
        lagger.LagPacket(info.m_pSock, info.m_adrFrom, plan.m_usecDue, 1, &chunk, info.m_tos);
        return true;
    }
    return false;
}

void FakeConditionsForgetSocket(IRawUDPSocket *pSock)
{
    FakeSendLagger().ForgetSocket(pSock);
    FakeRecvLagger().ForgetSocket(pSock);
}

void FakeConditionsShutdown()
{
    FakeSendLagger().Clear();
    FakeRecvLagger().Clear();
}

static void ResetDirection(FakeDirectionState &d, int64 usecNow)
{
    d.m_flBucket = k_flFakeRateBucketUnlimited;
    d.m_usecLastRefill = usecNow;
    d.m_nRateSeen = 0;
    d.m_usecLastLagged.store(0, std::memory_order_relaxed);
}

void FakeConditionsInit(int64 usecNow)
{
    std::lock_guard<NamedPlainLock> lock(s_lockFakeSend);
    ResetDirection(s_stateSend, usecNow);
    ResetDirection(s_stateRecv, usecNow);
}

FakeNetCounters_t GetFakeNetCountersForTest()
{
    return {s_nSendToSystem.load(), s_nRecvRead.load()};
}

// ---------------------------------------------------------------------------------------------
// Out-of-order correction
// ---------------------------------------------------------------------------------------------

// A copy of the datagram due at usecDue, marked as held for out-of-order correction; null when
// it is too large to hold.
static CLaggedPacket *CopyForOutOfOrder(const RecvPktInfo_t &info, int nWireSeqNum, int64 usecDue)
{
    if (info.m_cbPkt < 0 || info.m_cbPkt > k_cbMaxLaggedPacket)
        return nullptr;
    CLaggedPacket *pPkt = new CLaggedPacket;
    memcpy(pPkt->m_pkt, info.m_pPkt, size_t(info.m_cbPkt));
    pPkt->m_info = info;
    pPkt->m_info.m_pPkt = pPkt->m_pkt;
    pPkt->m_info.m_usecNow = usecDue;
    pPkt->m_info.m_bQueuedForOutOfOrder = true;
    pPkt->m_nWireSeqNum = nWireSeqNum;
    return pPkt;
}

// The tracker holds H: decides between H and this datagram.
static int ProcessAgainstHeldPacket(int nWireSeqNum, LinkStatsTrackerBase &tracker, const RecvPktInfo_t &info,
                                    CLaggedPacket *pHeld, const char *pszFrom)
{
    AssertMsg(pHeld->m_nWireSeqNum >= 0 && pHeld->m_info.m_bQueuedForOutOfOrder,
              "held->m_nWireSeqNum >= 0 && held->m_info.m_bQueuedForOutOfOrder");
    int nDelta = int16(uint16(pHeld->m_nWireSeqNum - nWireSeqNum));
    if (nDelta > 1) {
        SpewDebug("[%s] OutOfOrder delta %d (%04x-%04x), processing current packet\n", pszFrom, nDelta,
                  pHeld->m_nWireSeqNum, nWireSeqNum);
        return k_nOutOfOrder_ProcessNow;
    }

    // H is due at once, ahead of whatever this datagram becomes.
    CPacketLagger &lagger = FakeRecvLagger();
    if (pHeld->m_pLaggerOwner)
        pHeld->m_pLaggerOwner->RemovePacket(pHeld);
    pHeld->Detach();
    pHeld->m_info.m_usecNow = 1;
    lagger.QueuePacket(pHeld);

    if (info.m_bQueuedForOutOfOrder) {
        SpewMsg("[%s] OutOfOrder not re-queuing packet (%04x-%04x)\n", pszFrom, pHeld->m_nWireSeqNum, nWireSeqNum);
        return k_nOutOfOrder_ProcessNow;
    }
    if (nDelta == 1) {
        tracker.CountSequenceEvent();
        SpewVerbose("[%s] OutOfOrder corrected (%04x,%04x)\n", pszFrom, pHeld->m_nWireSeqNum, nWireSeqNum);
        return k_nOutOfOrder_FilledGap;
    }
    // Not older than H: it follows H out of the lagger.
    CLaggedPacket *pCopy = CopyForOutOfOrder(info, nWireSeqNum, 1);
    if (!pCopy)
        return k_nOutOfOrder_ProcessNow;
    lagger.QueuePacket(pCopy);
    return k_nOutOfOrder_Held;
}

int ProcessPossiblyOutOfOrderPacket(int nWireSeqNum, LinkStatsTrackerBase &tracker, const RecvPktInfo_t &info)
{
    char szFrom[64] = "";
    if (BSpewLevelEnabled(k_ESpewLevel_Msg))
        info.m_adrFrom.ToString(szFrom, sizeof(szFrom));

    if (CPossibleOutOfOrderPacket *pPossible = tracker.m_pPossibleOutOfOrderPacket) {
        CLaggedPacket *pHeld = dynamic_cast<CLaggedPacket *>(pPossible);
        if (!pHeld) {
            AssertMsg(false, "Tracker holds a packet that is not a lagged packet");
            return k_nOutOfOrder_ProcessNow;
        }
        return ProcessAgainstHeldPacket(nWireSeqNum, tracker, info, pHeld, szFrom);
    }

    if (info.m_bQueuedForOutOfOrder) {
        SpewDebug("[%s] OutOfOrder processing nagle queued %04x\n", szFrom, nWireSeqNum);
        return k_nOutOfOrder_ProcessNow;
    }
    const int32 usecWindow = GlobalConfig::OutOfOrderCorrectionWindowMicroseconds.Get();
    if (usecWindow <= 0)
        return k_nOutOfOrder_ProcessNow;
    CLaggedPacket *pCopy = CopyForOutOfOrder(info, nWireSeqNum, info.m_usecNow + usecWindow);
    if (!pCopy)
        return k_nOutOfOrder_ProcessNow;
    pCopy->AttachTo(&tracker);
    FakeRecvLagger().QueuePacket(pCopy);
    SpewDebug("[%s] OutOfOrder skip (%04x-%04x), queued for %lldusec\n", szFrom, nWireSeqNum,
              unsigned(tracker.m_nMaxRecvPktNum & 0xFFFF), (long long)usecWindow);
    return k_nOutOfOrder_Held;
}

} // namespace KelvoNetworkingSocketsLib
