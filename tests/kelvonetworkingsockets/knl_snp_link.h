// Test pieces of the message protocol: a transport whose data packets go over an in-memory link
// on a clock of the test's own (seeded loss, duplication, reordering and delay, and chosen
// packets lost; NULL cipher, or AES-GCM under keys from the library's handshake), with a record
// of every payload for the python codec; two connected "test" connections on it with the receive
// step a transport performs (16-bit packet number widened, duplicates dropped, then the decoder),
// checks of both sides' invariants after every packet and the run loop on the test's clock (each
// side thinking as a connected connection does); capture of log lines and failed assertions.
// Everything runs on the caller's thread with the global lock and both connection locks held
// from Start to Stop. Used by the tests (knl_snp_fixture.h), the decoder's fuzz target and the
// benchmarks.
#pragma once

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "knl_testconnection.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"

namespace knltest {

inline std::mutex g_mutexSnpLog;
inline std::vector<std::string> g_vecSnpAsserts;
inline std::vector<std::string> g_vecSnpLog;

inline bool SnpCaptureAssert(const char *pszMessage, const char *, int)
{
    std::lock_guard<std::mutex> lock(g_mutexSnpLog);
    g_vecSnpAsserts.push_back(pszMessage ? pszMessage : "");
    return true;
}
inline void SnpCaptureLog(int, const char *pszMsg)
{
    std::lock_guard<std::mutex> lock(g_mutexSnpLog);
    g_vecSnpLog.push_back(pszMsg);
}
inline int SnpCountLog(const std::string &strPart)
{
    std::lock_guard<std::mutex> lock(g_mutexSnpLog);
    int n = 0;
    for (const std::string &s : g_vecSnpLog)
        n += s.find(strPart) != std::string::npos;
    return n;
}
inline int SnpCountAsserts(const std::string &strPart = "")
{
    std::lock_guard<std::mutex> lock(g_mutexSnpLog);
    int n = 0;
    for (const std::string &s : g_vecSnpAsserts)
        n += s.find(strPart) != std::string::npos;
    return n;
}

struct LinkImpairment
{
    double m_flLoss = 0;
    double m_flDup = 0;
    double m_flReorder = 0;  // share of packets held back by an extra 0..m_usecJitter
    int64 m_usecDelay = 0;
    int64 m_usecJitter = 10000;
};

class CSnpLink;

// A transport whose data packets go over the in-memory link.
class CLinkTransport : public CConnectionTransport
{
public:
    CLinkTransport(CKelvoNetworkConnectionBase &conn, CSnpLink *pLink, int iSide)
        : CConnectionTransport(conn), m_pLink(pLink), m_iSide(iSide)
    {
    }
    bool SendDataPacket(int64 usecNow) override
    {
        ++m_nSendDataPacketCalls;
        if (m_bSendNothing)
            return false;
        SendPacketContext_t ctx;
        ctx.m_usecNow = usecNow;
        ctx.m_cbMaxEncryptedPayload = m_cbMaxEncryptedPayload;
        ctx.m_pszReason = "test";
        return m_connection.SNP_SendPacket(this, ctx);
    }
    int SendEncryptedDataChunk(const void *pChunk, int cbChunk, void *pCtx) override;
    bool BCanSendEndToEndData() const override { return true; }
    void SendEndToEndStatsMsg(EStatsReplyRequest, int64, const char *) override {}
    // Send batches, when m_nBatchTake >= 0: the chunks of a batch are kept (numbered as sent);
    // the flush carries the first m_nBatchTake of them, as a system that refused the next one
    // would, and drops the rest.
    bool BBeginSendBatch() override
    {
        m_bBatchOpen = m_nBatchTake >= 0;
        return m_bBatchOpen;
    }
    bool BSendBatchFull() const override { return m_bBatchOpen && int(m_vecBatch.size()) >= m_nBatchCapacity; }
    int FlushSendBatch() override;

    CSnpLink *m_pLink;
    int m_iSide;
    bool m_bSendNothing = false;
    bool m_bFailSends = false;
    // Sends after this many more succeed fail (-1: never), as m_bFailSends makes them.
    int m_nFailAfter = -1;
    // Every packet carries the statistics when they are due, as the UDP transport puts them in
    // (they are marked in flight under the packet's number once it has one).
    bool m_bCarryStats = false;
    int m_nBatchTake = -1;
    int m_nBatchCapacity = 128;
    bool m_bBatchOpen = false;
    int m_nFlushes = 0;
    struct BatchedChunk
    {
        int64 m_nPktNum;
        int64 m_usecNow;
        std::vector<uint8> m_bytes;
    };
    std::vector<BatchedChunk> m_vecBatch;
    int m_cbMaxEncryptedPayload = k_cbSNPMaxEncryptedPayloadSend;
    int m_nSendDataPacketCalls = 0;
    // Every payload handed over: packet number and bytes (only the last one when
    // m_bKeepLastOnly, in a buffer reused from packet to packet).
    std::vector<std::pair<int64, std::vector<uint8>>> m_vecSent;
    bool m_bKeepLastOnly = false;
};

// Two connections joined in memory. Side 0 is A, side 1 is B.
class CSnpLink
{
public:
    struct Packet
    {
        int64 m_usecDeliver;
        int64 m_nSeq; // order of sending, to keep delivery stable
        int m_iToSide;
        uint16 m_nWirePktNum;
        std::vector<uint8> m_bytes;
        bool operator<(const Packet &x) const
        {
            return m_usecDeliver != x.m_usecDeliver ? m_usecDeliver < x.m_usecDeliver : m_nSeq < x.m_nSeq;
        }
    };

    CSnpLink(uint32 nSeed, LinkImpairment imp) : m_rng(nSeed), m_imp(imp) {}

    void Carry(int iFromSide, int64 nPktNum, const void *p, int cb, int64 usecNow)
    {
        m_cbOnLink[iFromSide] += cb;
        if (m_pRecord) {
            const uint8 hdr[11] = {uint8(iFromSide), uint8(nPktNum), uint8(nPktNum >> 8), uint8(nPktNum >> 16),
                                   uint8(nPktNum >> 24), uint8(nPktNum >> 32), uint8(nPktNum >> 40),
                                   uint8(nPktNum >> 48), uint8(nPktNum >> 56), uint8(cb), uint8(cb >> 8)};
            std::fwrite(hdr, 1, sizeof(hdr), m_pRecord);
            std::fwrite(p, 1, size_t(cb), m_pRecord);
        }
        if (m_setLose.count({iFromSide, nPktNum}))
            return;
        std::uniform_real_distribution<double> u(0, 1);
        if (u(m_rng) < m_imp.m_flLoss)
            return;
        const int nCopies = u(m_rng) < m_imp.m_flDup ? 2 : 1;
        for (int i = 0; i < nCopies; ++i) {
            int64 usecDeliver = usecNow + m_imp.m_usecDelay;
            if (u(m_rng) < m_imp.m_flReorder)
                usecDeliver += int64(u(m_rng) * double(m_imp.m_usecJitter));
            const auto *pb = static_cast<const uint8 *>(p);
            m_setInTransit.insert(
                Packet{usecDeliver, m_nNextSeq++, 1 - iFromSide, uint16(nPktNum), std::vector<uint8>(pb, pb + cb)});
        }
    }
    // The earliest delivery time, INT64_MAX when nothing is in transit.
    int64 NextDelivery() const { return m_setInTransit.empty() ? INT64_MAX : m_setInTransit.begin()->m_usecDeliver; }
    bool PopDue(int64 usecNow, Packet &pkt)
    {
        if (m_setInTransit.empty() || m_setInTransit.begin()->m_usecDeliver > usecNow)
            return false;
        pkt = *m_setInTransit.begin();
        m_setInTransit.erase(m_setInTransit.begin());
        return true;
    }

    std::mt19937 m_rng;
    LinkImpairment m_imp;
    std::set<Packet> m_setInTransit;
    // Packets lost on the way whatever the impairment: (sending side, packet number).
    std::set<std::pair<int, int64>> m_setLose;
    int64 m_nNextSeq = 0;
    int64 m_cbOnLink[2] = {0, 0};
    FILE *m_pRecord = nullptr;
};

inline int CLinkTransport::FlushSendBatch()
{
    m_bBatchOpen = false;
    ++m_nFlushes;
    const int nTake = std::min(m_nBatchTake, int(m_vecBatch.size()));
    for (int i = 0; i < nTake; ++i) {
        const BatchedChunk &c = m_vecBatch[size_t(i)];
        m_vecSent.emplace_back(c.m_nPktNum, c.m_bytes);
        if (m_pLink)
            m_pLink->Carry(m_iSide, c.m_nPktNum, c.m_bytes.data(), int(c.m_bytes.size()), c.m_usecNow);
    }
    m_vecBatch.clear();
    return nTake;
}

inline int CLinkTransport::SendEncryptedDataChunk(const void *pChunk, int cbChunk, void *pCtx)
{
    if (m_nFailAfter == 0)
        m_bFailSends = true;
    if (m_bFailSends)
        return 0;
    if (m_nFailAfter > 0)
        --m_nFailAfter;
    const auto *pCtxSend = static_cast<SendPacketContext_t *>(pCtx);
    const int64 nPktNum = m_connection.SNP_StatsNextSendPktNum();
    m_connection.SNP_StatsConsumeSendPktNum(cbChunk, pCtxSend->m_usecNow);
    auto &tracker = m_connection.m_statsEndToEnd;
    if (m_bCarryStats && tracker.GetStatsSendNeed(pCtxSend->m_usecNow) != 0)
        tracker.MarkStatsInFlight(true, false, pCtxSend->m_usecNow, true);
    const auto *pb = static_cast<const uint8 *>(pChunk);
    if (m_bBatchOpen) {
        m_vecBatch.push_back(BatchedChunk{nPktNum, pCtxSend->m_usecNow, std::vector<uint8>(pb, pb + cbChunk)});
        return cbChunk;
    }
    if (m_bKeepLastOnly) {
        m_vecSent.resize(1);
        m_vecSent[0].first = nPktNum;
        m_vecSent[0].second.assign(pb, pb + cbChunk); // the buffer's room is kept: no allocation
    } else {
        m_vecSent.emplace_back(nPktNum, std::vector<uint8>(pb, pb + cbChunk));
    }
    if (m_pLink)
        m_pLink->Carry(m_iSide, nPktNum, pChunk, cbChunk, pCtxSend->m_usecNow);
    return cbChunk;
}

// Sockets, two connected test connections on the link, the test's clock.
class CSnpPair
{
public:
    static constexpr int64 k_usecStart = 100 * 1000000LL;
    // Each pair's clock starts after the last one's ended, so that process-wide timers (the
    // warning rate limit) see time move forward from one test to the next.
    static constexpr int64 k_usecBetweenPairs = 10 * 1000000LL;
    static inline int64 s_usecNextStart = k_usecStart;

    // False (with the reason in *pstrErr) when the sockets or connections cannot be made.
    // bAesGcm: the two ends run the library's crypto handshake and seal every data packet with
    // AES-256-GCM under its keys; otherwise they use the NULL cipher.
    bool Start(std::string *pstrErr, bool bAesGcm = false)
    {
        InstallTestClockAtNow();
        KelvoNetworkingSockets_SetManualPollMode(true);
        {
            std::lock_guard<std::mutex> lock(g_mutexSnpLog);
            g_vecSnpAsserts.clear();
            g_vecSnpLog.clear();
        }
        SetAssertHookForTesting(SnpCaptureAssert);
        m_pSockets = new CTestSockets(&m_utils);
        char errMsg[1024] = {};
        if (!m_pSockets->BInitLowLevelAndRegister(errMsg)) {
            *pstrErr = errMsg;
            return false;
        }
        InternalSetDebugOutputFunction(k_ESpewLevel_Verbose, SnpCaptureLog);
        const auto Create = bAesGcm ? &CreateTestConnection<CCryptoConnection> : &CreateTestConnection<CTestConnection>;
        m_hA = Create(m_pSockets, false, 0, nullptr, nullptr, "peerA");
        m_hB = Create(m_pSockets, true, 0, nullptr, nullptr, "peerB");
        if (!m_hA || !m_hB) {
            *pstrErr = "connections";
            return false;
        }
        m_pGlobalLock = std::make_unique<KelvoNetworkingGlobalLock>("KnlSnp");
        m_pA = static_cast<CTestConnection *>(GetConnectionByHandle(m_hA, m_lockA));
        m_pB = static_cast<CTestConnection *>(GetConnectionByHandle(m_hB, m_lockB));
        if (!m_pA || !m_pB) {
            *pstrErr = "lookup";
            return false;
        }
        if (bAesGcm) {
            char err[1024] = {};
            if (ExchangeCryptoHandshake(m_pA, m_pB, err) != 0 ||
                m_pA->m_eNegotiatedCipher != k_EKelvoNetworkingSocketsCipher_AES_256_GCM) {
                *pstrErr = std::string("handshake: ") + err;
                return false;
            }
        }
        for (CTestConnection *p : {m_pA, m_pB}) {
            p->PeerAccepted(GetLocalTimestampUsec());
            if (!bAesGcm)
                p->m_cbCryptOverhead = 0;
            p->RefreshPacketSizeLimits(true);
        }
        JoinLink(LinkImpairment{});
        m_usecNow = s_usecNextStart;
        for (CTestConnection *p : {m_pA, m_pB})
            p->SNP_InitializeConnection(m_usecNow);
        return true;
    }
    void Stop()
    {
        s_usecNextStart = m_usecNow + k_usecBetweenPairs;
        if (m_link.m_pRecord)
            std::fclose(m_link.m_pRecord);
        m_lockA.Unlock();
        m_lockB.Unlock();
        m_pGlobalLock.reset();
        m_pSockets->Destroy();
        InternalSetDebugOutputFunction(0, nullptr);
        SetAssertHookForTesting(nullptr);
    }

    // Replaces both transports with ones on a fresh link (seeded).
    void JoinLink(LinkImpairment imp, uint32 nSeed = 1)
    {
        m_link.m_rng.seed(nSeed);
        m_link.m_imp = imp;
        for (int i = 0; i < 2; ++i) {
            CTestConnection *p = i == 0 ? m_pA : m_pB;
            if (p->m_pTestTransport) {
                p->m_pTestTransport->TransportDestroySelfNow();
                p->m_pTestTransport = nullptr;
                p->m_pTransport = nullptr;
            }
            if (!p->m_pTransport)
                p->m_pTransport = new CLinkTransport(*p, &m_link, i);
        }
    }
    CLinkTransport &Transport(CTestConnection *p) { return *static_cast<CLinkTransport *>(p->m_pTransport); }
    CTestConnection *Side(int i) { return i == 0 ? m_pA : m_pB; }

    // The receive step of a transport: the connection widens the wire number, refuses what its
    // window has seen and opens the chunk (DecryptDataChunk), then the decoder runs.
    bool Receive(CTestConnection *p, uint16 nWirePktNum, const std::vector<uint8> &bytes)
    {
        RecvPacketContext_t ctx;
        ctx.m_usecNow = m_usecNow;
        ctx.m_pTransport = p->m_pTransport;
        const int cb = int(bytes.size());
        if (!p->DecryptDataChunk(nWirePktNum, cb, bytes.data(), cb, ctx))
            return false;
        return p->SNP_DecodePacket(-1, ctx);
    }
    // A hand-built payload as packet nPktNum on connection p, through the same receive step
    // (NULL cipher); false also when the window refuses the number (or widens it to another).
    bool Decode(CTestConnection *p, int64 nPktNum, const std::vector<uint8> &bytes)
    {
        const int64 nMax = p->m_statsEndToEnd.m_nMaxRecvPktNum;
        if (nMax + int16(uint16(uint16(nPktNum) - uint16(nMax))) != nPktNum)
            return false;
        return Receive(p, uint16(nPktNum), bytes);
    }
    void CheckInvariants(CTestConnection *p)
    {
        p->m_senderState.CheckInFlightMap();
        p->m_senderState.CheckReliableByteCounts();
        p->SNP_CheckPacketGapSentinel();
    }
    // Runs the link until usecEnd: thinks each side when due, as a connected connection's think
    // does (refused messages delivered, then what is due sent), delivers packets.
    void RunUntil(int64 usecEnd)
    {
        while (m_usecNow < usecEnd) {
            for (int i = 0; i < 2; ++i) {
                CTestConnection *p = Side(i);
                if (m_usecNextThink[i] <= m_usecNow) {
                    const int64 usecDeliver = p->SNP_DeliverRefusedMessages(m_usecNow);
                    m_usecNextThink[i] = std::min(usecDeliver, p->SNP_ThinkSendState(m_usecNow));
                }
            }
            CSnpLink::Packet pkt;
            while (m_link.PopDue(m_usecNow, pkt)) {
                CTestConnection *p = Side(pkt.m_iToSide);
                Receive(p, pkt.m_nWirePktNum, pkt.m_bytes);
                CheckInvariants(p);
                // Acks that became due bring the think forward.
                m_usecNextThink[pkt.m_iToSide] =
                    std::min(m_usecNextThink[pkt.m_iToSide], p->SNP_NextThinkTime(m_usecNow));
            }
            // The think each connection asked for (its thinker is not run here) counts too.
            for (int i = 0; i < 2; ++i) {
                CTestConnection *p = Side(i);
                m_usecNextThink[i] = std::min({m_usecNextThink[i], p->SNP_NextThinkTime(m_usecNow), p->GetNextThinkTime()});
                p->ClearNextThinkTime();
            }
            int64 usecNext = std::min({m_usecNextThink[0], m_usecNextThink[1], m_link.NextDelivery(), usecEnd});
            m_usecNow = std::max(usecNext, m_usecNow + 1);
        }
    }
    // Queues one message on p. Returns its number or the negated result.
    int64 Send(CTestConnection *p, const void *pData, int cb, int nFlags)
    {
        CKelvoNetworkingMessage *pMsg = CKelvoNetworkingMessage::New(uint32(cb));
        if (cb > 0)
            std::memcpy(pMsg->m_pPayload, pData, size_t(cb));
        pMsg->m_nFlags = nFlags;
        pMsg->m_idxLane = 0;
        const int64 n = p->SNP_SendMessage(pMsg, m_usecNow, nullptr);
        if (n <= 0)
            pMsg->Release();
        return n;
    }
    // Takes every received message of p, in order.
    std::vector<CKelvoNetworkingMessage *> TakeReceived(CTestConnection *p)
    {
        std::vector<CKelvoNetworkingMessage *> vec;
        KelvoNetworkingMessage_t *ar[64];
        for (;;) {
            int n = p->APIReceiveMessages(ar, 64);
            if (n <= 0)
                break;
            for (int i = 0; i < n; ++i)
                vec.push_back(static_cast<CKelvoNetworkingMessage *>(ar[i]));
        }
        return vec;
    }

    CTestNetworkingUtils m_utils;
    CTestSockets *m_pSockets = nullptr;
    HKelvoNetConnection m_hA = 0, m_hB = 0;
    std::unique_ptr<KelvoNetworkingGlobalLock> m_pGlobalLock;
    ConnectionScopeLock m_lockA, m_lockB;
    CTestConnection *m_pA = nullptr, *m_pB = nullptr;
    CSnpLink m_link{1, LinkImpairment{}};
    int64 m_usecNow = 0;
    int64 m_usecNextThink[2] = {0, 0};
};

} // namespace knltest
