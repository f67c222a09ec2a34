// Fake network conditions, for testing the library on a perfect network: loss, lag, jitter,
// reordering, duplication and a token-bucket rate limit on the raw sockets' send and receive
// paths (global configuration values, all off by default); the two packet laggers, thinkers
// that hold delayed datagrams until they are due; and the out-of-order correction of relayed
// and peer-to-peer links, which holds a datagram that skipped ahead for a short window so that
// the missing one can overtake it. The raw sockets call in through the hooks declared in
// kelvonetworkingsockets_lowlevel.h.
#pragma once

#include <cstdint>

#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_stats.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"

namespace KelvoNetworkingSocketsLib {

// The largest datagram a lagger can hold; a larger one is never lagged or held.
constexpr int k_cbMaxLaggedPacket = 1300;
// What a rate-limit bucket holds while its direction has no limit.
constexpr double k_flFakeRateBucketUnlimited = 2147483647.0;

// True with the given odds in percent (outside 0..100 reported and used as given). Odds <= 0
// is false without drawing a random number. Any thread.
bool RandomBoolWithOdds(float flOdds);

class CPacketLagger;

// One datagram waiting in a lagger. While queued, m_info.m_usecNow is the time it is due;
// m_info.m_pPkt points at m_pkt. m_info.m_adrFrom is the sender of a received datagram or the
// destination of one to send.
class CLaggedPacket final : public CPossibleOutOfOrderPacket
{
public:
    CLaggedPacket() = default;
    // Takes the packet out of its lagger's queue and out of its tracker, then deletes it.
    void Release() override;

    RecvPktInfo_t m_info{};
    CLaggedPacket *m_pPrev = nullptr;
    CLaggedPacket *m_pNext = nullptr;
    CPacketLagger *m_pLaggerOwner = nullptr;
    // The link's 16-bit wire sequence number of a datagram held for out-of-order correction,
    // -1 otherwise.
    int m_nWireSeqNum = -1;
    uint8 m_pkt[k_cbMaxLaggedPacket];
};

// A queue of lagged datagrams sorted by due time (ties in arrival order), and the thinker that
// processes each one when it is due. The send lagger's queue is guarded by its queue lock,
// because application threads send with only their connection's lock; the receive lagger has
// none and lives under the global lock.
class CPacketLagger : public IThinker
{
public:
    // pQueueLock: the lock guarding the queue, or null when the global lock does.
    explicit CPacketLagger(NamedPlainLock *pQueueLock) : m_pQueueLock(pQueueLock) {}
    // Releases every queued packet and unschedules.
    ~CPacketLagger() override;

    // Copies the chunks into a new packet due at usecDue and queues it. The caller holds the
    // queue lock (when the lagger has one). False, after a report: the datagram is larger than
    // k_cbMaxLaggedPacket or the socket is closed; it was dropped, nothing changed.
    bool LagPacket(IRawUDPSocket *pSock, const CIPAndPort &adr, int64 usecDue, int nChunks, const iovec_t *pChunks,
                   int nTOS);
    // Queues a prepared packet (due time set, in no lagger) after every packet due no later.
    // The caller holds the queue lock (when the lagger has one). The lagger owns it afterwards.
    void QueuePacket(CLaggedPacket *pPkt);
    // Takes the packet out of this queue (it stays alive). Takes the queue lock.
    void RemovePacket(CLaggedPacket *pPkt);
    // Releases every packet of the socket. Global lock held; takes the queue lock.
    void ForgetSocket(IRawUDPSocket *pSock);
    // Releases every packet and unschedules. Global lock held; takes the queue lock.
    void Clear();
    // Processes every packet that is due, in order; reschedules for the next one. Global lock
    // held (the service loop's thinker pass).
    void Think(int64 usecNow) override;

    // The packets queued now (0 when none); takes the queue lock. Cannot fail.
    int CountForTest();

protected:
    // Sends or delivers one due packet. The queue lock is not held; the packet is out of the queue.
    virtual void ProcessPacket(CLaggedPacket *pPkt) = 0;

private:
    void LockQueue();
    void UnlockQueue();
    // Queue lock held.
    void InsertAfter(CLaggedPacket *pAfter, CLaggedPacket *pPkt);
    void Unlink(CLaggedPacket *pPkt);
    void ScheduleFirst();
    // Takes the first packet out when it is due by usecNow; null (and rescheduled) otherwise.
    CLaggedPacket *PopDue(int64 usecNow);

    NamedPlainLock *m_pQueueLock;
    CLaggedPacket *m_pFirst = nullptr;
    CLaggedPacket *m_pLast = nullptr;
};

// Sends each due datagram as one datagram from its socket; the result is not checked.
class CPacketLaggerSend final : public CPacketLagger
{
public:
    using CPacketLagger::CPacketLagger;

protected:
    void ProcessPacket(CLaggedPacket *pPkt) override;
};

// Delivers each due datagram to its socket's receive callback.
class CPacketLaggerRecv final : public CPacketLagger
{
public:
    using CPacketLagger::CPacketLagger;

protected:
    void ProcessPacket(CLaggedPacket *pPkt) override;
};

// The two process-wide laggers (made on first use and never destroyed, so that none outlives
// the thinker queue at exit); never fail.
CPacketLagger &FakeSendLagger();
CPacketLagger &FakeRecvLagger();

// Results of ProcessPossiblyOutOfOrderPacket.
constexpr int k_nOutOfOrder_Held = 0;          // taken; must not be processed now
constexpr int k_nOutOfOrder_ProcessNow = 1;    // process it now
constexpr int k_nOutOfOrder_FilledGap = 2;     // process it now; the held one follows

// Out-of-order correction for a link whose datagram nWireSeqNum jumped ahead in its 16-bit
// sequence, or whose tracker holds a datagram. A datagram that skips ahead is copied and held
// (the tracker's m_pPossibleOutOfOrderPacket) for OutOfOrderCorrectionWindowMicroseconds in
// the receive lagger; the missing one passes at once and the held one follows; a held one that
// nothing overtakes is delivered at the window's end marked m_bQueuedForOutOfOrder, and is
// never held again. A datagram above k_cbMaxLaggedPacket bytes is never held: it is processed
// at once. Global lock held (the receive path). Never fails: k_nOutOfOrder_ProcessNow also
// when the correction is off (a window of 0), and after an assertion report when the tracker
// holds something that is no lagged packet.
int ProcessPossiblyOutOfOrderPacket(int nWireSeqNum, LinkStatsTrackerBase &tracker, const RecvPktInfo_t &info);

// Test support: datagrams the send side let through to the system (at once or from the send
// lagger), and datagrams read from raw sockets (before the receive-side conditions).
struct FakeNetCounters_t
{
    int64 m_nSendToSystem;
    int64 m_nRecvRead;
};
// Both counts since the process started (never reset); cannot fail.
FakeNetCounters_t GetFakeNetCountersForTest();

} // namespace KelvoNetworkingSocketsLib
