// Direct-UDP data packets and control messages in-process on the test clock, on a loopback
// pair (NULL cipher, so crafted chunks are plain payloads): the exact header bytes, the stats
// and time-since-previous flags and their limits, the padded form, the malformed-datagram table
// with its rate-limited reports, the implied-flags rule and when an acknowledgement is owed,
// and the close / no-connection id rules, and a message sent with flag 16 leaving within the
// send call while the other flags wait for the next poll or the Nagle delay, and to the think
// while another thread holds the global lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "knl_udpfixture.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"

using namespace knltest;

namespace {

// Records every datagram instead of sending it.
class CRecordingTransport final : public CConnectionTransportUDPBase
{
public:
    using CConnectionTransportUDPBase::CConnectionTransportUDPBase;
    bool BCanSendEndToEndData() const override { return true; }
    bool SendPacket(const void *pData, int cbData) override
    {
        iovec_t c{pData, size_t(cbData)};
        return SendPacketGather(1, &c, cbData);
    }
    bool SendPacketGather(int nChunks, const iovec_t *pChunks, int) override
    {
        std::string s;
        for (int i = 0; i < nChunks; ++i)
            s.append(static_cast<const char *>(pChunks[i].pData), pChunks[i].cbData);
        m_vecSent.push_back(s);
        return true;
    }
    std::vector<std::string> m_vecSent;
};

// The number of recorded datagrams that carry sMsg.
int Carrying(const CRecordingTransport &rec, const std::string &sMsg)
{
    int c = 0;
    for (const std::string &d : rec.m_vecSent)
        c += d.find(sMsg) != std::string::npos;
    return c;
}

std::string Bytes(std::initializer_list<int> l)
{
    std::string s;
    for (int b : l)
        s += char(b);
    return s;
}
std::string LE32(uint32 v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }

class UDPPacketTest : public UDPFixture
{
protected:
    void SetUp() override
    {
        UDPFixture::SetUp();
        SetGlobal(k_EKelvoNetworkingConfig_Unencrypted, 3);
        ASSERT_TRUE(m_pSockets->CreateSocketPair(&m_hA, &m_hB, true, nullptr, nullptr));
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock la, lb;
        m_pA = static_cast<CKelvoNetworkConnectionUDP *>(GetConnectionByHandle(m_hA, la));
        m_pB = static_cast<CKelvoNetworkConnectionUDP *>(GetConnectionByHandle(m_hB, lb));
        ASSERT_TRUE(m_pA && m_pB);
        ASSERT_EQ(m_pB->m_eNegotiatedCipher, k_EKelvoNetworkingSocketsCipher_NULL);
    }
    void TearDown() override
    {
        m_pSockets->CloseConnection(m_hA, 0, nullptr, false);
        m_pSockets->CloseConnection(m_hB, 0, nullptr, false);
        UDPFixture::TearDown();
    }
    // Replaces the connection's transport with a recorder (the real one is closed).
    CRecordingTransport *Record(CKelvoNetworkConnectionUDP *p)
    {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock l(p->GetLock());
        p->DestroyTransport();
        auto *pRec = new CRecordingTransport(*p);
        p->m_pTransport = pRec;
        return pRec;
    }
    // One datagram into B's real transport, as its socket would hand it on.
    void DeliverToB(const std::string &pkt)
    {
        KelvoNetworkingGlobalLock lock("test");
        RecvPktInfo_t info{};
        info.m_pPkt = pkt.data();
        info.m_cbPkt = int(pkt.size());
        info.m_usecNow = GetLocalTimestampUsec();
        info.m_adrFrom = m_pB->TransportUDP()->m_pSocket->GetRemoteHostAddr();
        CConnectionTransportUDP::PacketReceived(info, m_pB->TransportUDP());
    }
    // A data header for B (its local id) with B's next expected packet number.
    std::string HeaderToB(int nFlags)
    {
        const uint16 n = uint16(Tracker_MaxRecvPktNum(*m_pB) + 1);
        return Bytes({0x80 | nFlags}) + LE32(m_pB->m_unConnectionIDLocal) + Bytes({n & 0xFF, n >> 8});
    }

    HKelvoNetConnection m_hA = 0, m_hB = 0;
    CKelvoNetworkConnectionUDP *m_pA = nullptr, *m_pB = nullptr;
};

TEST_F(UDPPacketTest, HeaderBytesAndTheTimeSincePreviousField)
{
    CRecordingTransport *pRec = Record(m_pA);
    KelvoNetworkingGlobalLock lock("test");
    ConnectionScopeLock l(m_pA->GetLock());
    auto &t = m_pA->m_statsEndToEnd;
    const int64 usecNow = GetLocalTimestampUsec();
    auto Send = [&](int64 usecGap, const std::string &chunk) {
        t.m_usecTimeLastSent = usecGap < 0 ? 0 : usecNow - usecGap;
        UDPSendPacketContext_t ctx(usecNow, "test");
        EXPECT_GT(pRec->SendEncryptedDataChunk(chunk.data(), int(chunk.size()), &ctx), 0);
        return pRec->m_vecSent.back();
    };
    const int64 nNext = t.m_nNextSendSequenceNumber;
    // The default SendTimeSincePreviousPacket (-1) never writes the field.
    EXPECT_EQ(Send(1000, "abc"), Bytes({0x80}) + LE32(m_pB->m_unConnectionIDLocal) +
                                     Bytes({int(nNext & 0xFF), int((nNext >> 8) & 0xFF)}) + "abc");
    EXPECT_EQ(t.m_nNextSendSequenceNumber, nNext + 1);
    EXPECT_EQ(t.m_usecTimeLastSent, usecNow);

    m_pA->m_connectionConfig.SendTimeSincePreviousPacket.Set(1);
    std::string p = Send(250000, "x");
    EXPECT_EQ(uint8(p[0]), 0x82);
    EXPECT_EQ(p.substr(7, 2), Bytes({0x09, 0x3D})) << "15,625 units of 16 us";
    EXPECT_EQ(uint8(Send(250001, "x")[0]), 0x80);
    EXPECT_EQ(uint8(Send(-1, "x")[0]), 0x80) << "no previous packet";
    // A version-11 peer never gets it.
    Tracker_SetPeerProtocolVersion(*m_pA, 11);
    EXPECT_EQ(uint8(Send(1000, "x")[0]), 0x80);
    Tracker_SetPeerProtocolVersion(*m_pA, 13);
    // A 1293-byte chunk leaves room for nothing: exactly 1300 bytes.
    p = Send(1000, std::string(1293, 'c'));
    EXPECT_EQ(p.size(), 1300u);
    EXPECT_EQ(uint8(p[0]), 0x80);
    // 1294 is refused, nothing sent.
    const size_t nSent = pRec->m_vecSent.size();
    UDPSendPacketContext_t ctx(usecNow, "test");
    const std::string big(1294, 'c');
    EXPECT_EQ(pRec->SendEncryptedDataChunk(big.data(), int(big.size()), &ctx), 0);
    EXPECT_EQ(pRec->m_vecSent.size(), nSent);
    EXPECT_GE(CCaptured::CountAsserts("MTU / header size problem!"), 1);
}

TEST_F(UDPPacketTest, StatsBlobBehindTheHeader)
{
    CRecordingTransport *pRec = Record(m_pA);
    KelvoNetworkingGlobalLock lock("test");
    ConnectionScopeLock l(m_pA->GetLock());
    UDPSendPacketContext_t ctx(GetLocalTimestampUsec(), "test");
    ctx.m_msg.mutable_stats()->mutable_instantaneous()->set_ping_ms(42);
    ctx.m_nStatsNeed = k_nSendStats_Instantaneous_Due;
    ctx.m_nFlags = CMsgKelvoSockets_UDP_Stats::ACK_REQUEST_E2E;
    ctx.SetFlagsAndSizes();
    ASSERT_GT(pRec->SendEncryptedDataChunk("zz", 2, &ctx), 0);
    const std::string p = pRec->m_vecSent.back();
    EXPECT_EQ(uint8(p[0]), 0x81);
    const int cbMsg = uint8(p[7]);
    CMsgKelvoSockets_UDP_Stats msg;
    ASSERT_TRUE(msg.ParseFromArray(p.data() + 8, cbMsg));
    EXPECT_EQ(msg.stats().instantaneous().ping_ms(), 42u);
    EXPECT_FALSE(msg.has_flags()) << "a plain ack request is implied by the stats";
    EXPECT_EQ(p.substr(8 + size_t(cbMsg)), "zz");
}

TEST_F(UDPPacketTest, ImpliedFlagsRule)
{
    struct Case
    {
        bool bStats;
        int nWanted;
        bool bHasField;
        int nField;
    } cases[] = {
        {true, 2, false, 0},   // stats and a plain ack request
        {true, 0, false, 0},
        {true, 16, true, 18},  // another transport
        {true, 2 | 16, true, 18},
        {false, 6, true, 6},   // no stats, immediate
        {false, 0, false, 0},
        {false, 2, true, 2},
    };
    for (const Case &c : cases) {
        UDPSendPacketContext_t ctx(1, "test");
        if (c.bStats)
            ctx.m_msg.mutable_stats()->mutable_lifetime()->set_packets_sent(1);
        ctx.m_nFlags = c.nWanted;
        ctx.SetFlagsAndSizes();
        EXPECT_EQ(ctx.m_msg.has_flags(), c.bHasField) << c.nWanted;
        EXPECT_EQ(int(ctx.m_msg.flags()), c.nField) << c.nWanted;
        EXPECT_EQ(ctx.m_cbMsgSize, int(ctx.m_msg.ByteSizeLong()));
        EXPECT_EQ(ctx.m_cbTotalSize, ctx.m_cbMsgSize > 0 ? ctx.m_cbMsgSize + 1 : 0);
    }
    CMsgKelvoSockets_UDP_Stats msg;
    msg.set_flags(2 | 16);
    msg.mutable_stats()->mutable_instantaneous();
    msg.mutable_stats()->mutable_lifetime();
    EXPECT_EQ(DescribeUDPStatsFlags(msg), " request_ack backup_transport stats.life stats.rate");
}

TEST_F(UDPPacketTest, ReadyStatsGoBeforeDueOnes)
{
    CRecordingTransport *pRec = Record(m_pA);
    KelvoNetworkingGlobalLock lock("test");
    ConnectionScopeLock l(m_pA->GetLock());
    UDPSendPacketContext_t ctx(GetLocalTimestampUsec(), "test");
    ctx.m_msg.mutable_stats()->mutable_instantaneous()->set_ping_ms(1);
    ctx.m_msg.mutable_stats()->mutable_lifetime()->set_packets_sent(5);
    ctx.m_nStatsNeed = k_nSendStats_Instantaneous_Ready | k_nSendStats_Lifetime_Due;
    ctx.SetFlagsAndSizes();
    const int cbLifetimeOnly = [&] {
        CMsgKelvoSockets_UDP_Stats m = ctx.m_msg;
        m.mutable_stats()->clear_instantaneous();
        return int(m.ByteSizeLong()) + 1;
    }();
    pRec->SerializeStatsBlob(ctx, cbLifetimeOnly);
    EXPECT_FALSE(ctx.m_msg.stats().has_instantaneous());
    EXPECT_TRUE(ctx.m_msg.stats().has_lifetime());
    EXPECT_EQ(ctx.m_nStatsNeed, k_nSendStats_Lifetime_Due);
    EXPECT_EQ(CCaptured::CountAsserts("reserve"), 0);
}

TEST_F(UDPPacketTest, MalformedDatagramsAreDroppedWithOneReportEach)
{
    const uint32 idB = m_pB->m_unConnectionIDLocal;
    struct Case
    {
        std::string m_pkt;
        std::string m_strReport;
    };
    std::string shortPadded = Bytes({32, 10, 0}) + std::string(97, '\0');
    std::string zeroLen = Bytes({36, 0, 0}) + std::string(509, '\0');
    std::string pastEnd = Bytes({36, 0x58, 0x02}) + std::string(509, '\0');
    const std::vector<Case> cases = {
        {Bytes({0x80, 1, 2, 3}), "4 byte packet is too small"},
        {Bytes({0x41, 1, 2, 3, 4}), "Lead byte 0x41 not a known message ID"},
        {shortPadded, "Packet is 100 bytes, must be padded to at least 512 bytes."},
        {zeroLen, "Invalid encoded message length 0.  Packet is 512 bytes."},
        {pastEnd, "Invalid encoded message length 600.  Packet is 512 bytes."},
        {Bytes({37, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "Protobuf parse failed."},
        {Bytes({0x80}) + LE32(idB) + Bytes({1}), "Packet of size 6 is too small."},
        {HeaderToB(1) + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), "Failed to varint decode size of stats blob"},
        {HeaderToB(1) + Bytes({0xFF, 0xFF}), "Failed to varint decode size of stats blob"},
        {HeaderToB(1) + Bytes({0x10, 1, 2, 3}), "stats message size doesn't make sense.  Stats message size 16, packet size 11"},
        {HeaderToB(1) + Bytes({0x02, 0xFF, 0xFF}), "protobuf failed to parse inline stats message"},
        {HeaderToB(2) + Bytes({0x01}), "Flags indicate presence of TimeSincePrev, but no room for it."},
    };
    for (const Case &c : cases) {
        AdvanceTestClockAndPoll(2100000);
        CCaptured::Get().Clear();
        const int64 nSeqBefore = m_pB->m_statsEndToEnd.m_nPktsRecvSequenced;
        DeliverToB(c.m_pkt);
        DeliverToB(c.m_pkt); // the second within 2 s is silent
        EXPECT_EQ(CCaptured::CountLog(c.m_strReport), 1) << c.m_strReport;
        EXPECT_EQ(CCaptured::CountLog("Ignored bad"), 1) << c.m_strReport;
        EXPECT_EQ(m_pB->m_statsEndToEnd.m_nPktsRecvSequenced, nSeqBefore) << "never reached decryption";
        EXPECT_EQ(State(m_hB), k_EKelvoNetworkingConnectionState_Connected);
    }
    // A bare 7-byte header is well formed and goes on to decryption.
    const int64 nSeqBefore = m_pB->m_statsEndToEnd.m_nPktsRecvSequenced;
    DeliverToB(HeaderToB(0));
    EXPECT_EQ(m_pB->m_statsEndToEnd.m_nPktsRecvSequenced, nSeqBefore + 1);
}

TEST_F(UDPPacketTest, AcknowledgementsOwedByTheFlags)
{
    CRecordingTransport *pRec = Record(m_pB);
    KelvoNetworkingGlobalLock lock("test");
    ConnectionScopeLock l(m_pB->GetLock());
    const int64 usecNow = GetLocalTimestampUsec();
    auto Recv = [&](int nFlags, bool bStats) {
        CMsgKelvoSockets_UDP_Stats msg;
        if (nFlags)
            msg.set_flags(uint32(nFlags));
        if (bStats)
            msg.mutable_stats()->mutable_instantaneous()->set_ping_ms(3);
        const size_t n = pRec->m_vecSent.size();
        pRec->RecvStats(msg, usecNow);
        return pRec->m_vecSent.size() - n;
    };
    // Immediate: "AckStats" at once; 16 or 4 alone owe nothing; a delayed one is not sent now.
    EXPECT_EQ(Recv(2 | 4, false), 1u);
    EXPECT_EQ(Recv(16, false), 0u);
    EXPECT_EQ(Recv(4, false), 0u);
    EXPECT_EQ(Recv(2, false), 0u);
    EXPECT_EQ(Recv(0, true), 0u);
    EXPECT_EQ(m_pB->m_statsEndToEnd.m_latestRemote.m_nPingMS, 3);
    EXPECT_EQ(m_pB->m_statsEndToEnd.m_usecTimeRecvLatestRemote, usecNow);
}

TEST_F(UDPPacketTest, ConnectionClosedIdRules)
{
    struct Case
    {
        bool bToLocal, bFromRemote, bToZero;
        bool bCloses;
    } cases[] = {
        {false, false, true, false}, // neither id
        {false, false, false, false}, // another connection's id
        {false, true, true, true},   // the peer did not know our id yet
    };
    for (const Case &c : cases) {
        CMsgKelvoSockets_UDP_ConnectionClosed msg;
        if (c.bToLocal)
            msg.set_to_connection_id(m_pB->m_unConnectionIDLocal);
        else if (!c.bToZero)
            msg.set_to_connection_id(12345);
        if (c.bFromRemote)
            msg.set_from_connection_id(m_pB->m_unConnectionIDRemote);
        msg.set_reason_code(1234);
        msg.set_debug("bye");
        CRecordingTransport *pRec = Record(m_pB);
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock l(m_pB->GetLock());
        AdvanceTestClockAndPoll(300000); // the stray-reply limit allows one again
        pRec->Received_ConnectionClosed(msg, GetLocalTimestampUsec());
        EXPECT_EQ(m_pB->GetState() == k_EKelvoNetworkingConnectionState_ClosedByPeer, c.bCloses);
        if (c.bCloses) {
            EXPECT_EQ(m_pB->m_eCloseReason, 1234);
            EXPECT_STREQ(m_pB->m_szCloseDebug, "bye");
        }
        // The answer is a NoConnection with the ids swapped; one with neither id is never sent.
        if (msg.has_to_connection_id() || msg.has_from_connection_id()) {
            ASSERT_EQ(pRec->m_vecSent.size(), 1u);
            CMsgKelvoSockets_UDP_NoConnection reply;
            ASSERT_EQ(uint8(pRec->m_vecSent[0][0]), 37);
            ASSERT_TRUE(reply.ParseFromString(pRec->m_vecSent[0].substr(1)));
            EXPECT_EQ(reply.from_connection_id(), msg.to_connection_id());
            EXPECT_EQ(reply.to_connection_id(), msg.from_connection_id());
            EXPECT_EQ(reply.has_from_connection_id(), msg.has_to_connection_id());
        } else {
            EXPECT_TRUE(pRec->m_vecSent.empty());
        }
        EXPECT_EQ(CCaptured::CountAsserts("NoConnection"), 0);
    }
    // Addressed to our id: closes (A's side, whose partner closes the ordinary way).
    CRecordingTransport *pRec = Record(m_pA);
    KelvoNetworkingGlobalLock lock("test");
    ConnectionScopeLock l(m_pA->GetLock());
    CMsgKelvoSockets_UDP_ConnectionClosed msg;
    msg.set_to_connection_id(m_pA->m_unConnectionIDLocal);
    msg.set_reason_code(1234);
    pRec->Received_ConnectionClosed(msg, GetLocalTimestampUsec());
    EXPECT_EQ(m_pA->GetState(), k_EKelvoNetworkingConnectionState_ClosedByPeer);
    EXPECT_STREQ(m_pA->m_szCloseDebug, "The remote host closed the connection.");
}

TEST_F(UDPPacketTest, NoConnectionClosesOnlyWithBothIds)
{
    CRecordingTransport *pRec = Record(m_pB);
    KelvoNetworkingGlobalLock lock("test");
    ConnectionScopeLock l(m_pB->GetLock());
    CMsgKelvoSockets_UDP_NoConnection msg;
    msg.set_from_connection_id(m_pB->m_unConnectionIDRemote);
    pRec->Received_NoConnection(msg, GetLocalTimestampUsec());
    EXPECT_EQ(m_pB->GetState(), k_EKelvoNetworkingConnectionState_Connected);
    msg.set_to_connection_id(m_pB->m_unConnectionIDLocal);
    pRec->Received_NoConnection(msg, GetLocalTimestampUsec());
    EXPECT_EQ(m_pB->GetState(), k_EKelvoNetworkingConnectionState_ClosedByPeer);
    EXPECT_EQ(m_pB->m_eCloseReason, 5010);
    EXPECT_STREQ(m_pB->m_szCloseDebug, "Received unexpected 'no connection' from peer");
    // Data after the peer's close is answered with NoConnection, not ConnectionClosed.
    const std::string pkt = HeaderToB(0);
    pRec->Received_Data(reinterpret_cast<const uint8 *>(pkt.data()), int(pkt.size()), GetLocalTimestampUsec());
    ASSERT_EQ(pRec->m_vecSent.size(), 1u);
    EXPECT_EQ(uint8(pRec->m_vecSent[0][0]), 37);
    CMsgKelvoSockets_UDP_NoConnection reply;
    ASSERT_TRUE(reply.ParseFromString(pRec->m_vecSent[0].substr(1)));
    EXPECT_EQ(reply.from_connection_id(), m_pB->m_unConnectionIDLocal);
    EXPECT_EQ(reply.to_connection_id(), m_pB->m_unConnectionIDRemote);
}

TEST_F(UDPPacketTest, DataForAnotherIdEarnsANoConnection)
{
    CRecordingTransport *pRec = Record(m_pB);
    KelvoNetworkingGlobalLock lock("test");
    ConnectionScopeLock l(m_pB->GetLock());
    AdvanceTestClockAndPoll(300000);
    const std::string pkt = Bytes({0x80}) + LE32(0x12345678) + Bytes({1, 0});
    pRec->Received_Data(reinterpret_cast<const uint8 *>(pkt.data()), int(pkt.size()), GetLocalTimestampUsec());
    ASSERT_EQ(pRec->m_vecSent.size(), 1u);
    CMsgKelvoSockets_UDP_NoConnection reply;
    ASSERT_TRUE(reply.ParseFromString(pRec->m_vecSent[0].substr(1)));
    EXPECT_EQ(reply.from_connection_id(), 0x12345678u);
    EXPECT_FALSE(reply.has_to_connection_id());
}

TEST_F(UDPPacketTest, PaddedMessagesAreAtLeast512Bytes)
{
    CRecordingTransport *pRec = Record(m_pA);
    KelvoNetworkingGlobalLock lock("test");
    ConnectionScopeLock l(m_pA->GetLock());
    m_pA->m_eCloseReason = 1001;
    std::snprintf(m_pA->m_szCloseDebug, sizeof(m_pA->m_szCloseDebug), "%s", "x");
    pRec->SendConnectionClosed();
    ASSERT_EQ(pRec->m_vecSent.size(), 1u);
    const std::string &p = pRec->m_vecSent[0];
    EXPECT_EQ(p.size(), 512u);
    EXPECT_EQ(uint8(p[0]), 36);
    const int n = uint8(p[1]) | (uint8(p[2]) << 8);
    CMsgKelvoSockets_UDP_ConnectionClosed msg;
    ASSERT_TRUE(msg.ParseFromArray(p.data() + 3, n));
    EXPECT_EQ(msg.from_connection_id(), m_pA->m_unConnectionIDLocal);
    EXPECT_EQ(msg.to_connection_id(), m_pA->m_unConnectionIDRemote);
    EXPECT_EQ(msg.reason_code(), 1001u);
    EXPECT_EQ(p.substr(3 + size_t(n)), std::string(512 - 3 - size_t(n), '\0'));
}

// Flag 16 puts the message's packet on the wire inside the send call (both send entries);
// without it the message waits for the next poll, and without flag 1 for the Nagle delay
// (flag 16 alone included).
TEST_F(UDPPacketTest, FlagSixteenSendsInsideTheCall)
{
    CRecordingTransport *pRec = Record(m_pA);
    AdvanceTestClockAndPoll(20000); // nothing of the handshake left due
    struct Row
    {
        int nFlags;
        bool bSendMessages;
        bool bInCall, bAfterOneMs, bAfterSixMs;
    } rows[] = {
        {21, false, true, true, true}, {17, true, true, true, true}, {5, false, false, true, true},
        {1, true, false, true, true},  {16, false, false, false, true}, {0, false, false, false, true},
    };
    int n = 0;
    for (const Row &r : rows) {
        const std::string sMsg = "flush-on-send-" + std::to_string(n++);
        if (r.bSendMessages) {
            KelvoNetworkingMessage_t *pMsg = CKelvoNetworkingMessage::New(uint32(sMsg.size()));
            std::memcpy(pMsg->m_pPayload, sMsg.data(), sMsg.size());
            pMsg->m_conn = m_hA;
            pMsg->m_nFlags = r.nFlags;
            int64 nResult = 0;
            m_pSockets->SendMessages(1, &pMsg, &nResult, true);
            EXPECT_GT(nResult, 0) << r.nFlags;
        } else {
            EXPECT_EQ(m_pSockets->SendMessageToConnection(m_hA, sMsg.data(), uint32(sMsg.size()), r.nFlags, nullptr),
                      k_EResultOK);
        }
        EXPECT_EQ(Carrying(*pRec, sMsg), r.bInCall ? 1 : 0) << "flags " << r.nFlags << " before any poll";
        AdvanceTestClockAndPoll(1000);
        EXPECT_EQ(Carrying(*pRec, sMsg), r.bAfterOneMs ? 1 : 0) << "flags " << r.nFlags << " after 1 ms";
        AdvanceTestClockAndPoll(5000);
        EXPECT_EQ(Carrying(*pRec, sMsg), r.bAfterSixMs ? 1 : 0) << "flags " << r.nFlags << " after 6 ms";
    }
}

// While another thread holds the global lock (a service pass), a flag-16 message is not sent by
// the caller but at the next think.
TEST_F(UDPPacketTest, FlagSixteenLeavesItToTheThinkWhileTheGlobalLockIsHeld)
{
    CRecordingTransport *pRec = Record(m_pA);
    AdvanceTestClockAndPoll(20000);
    std::atomic<int> nStep{0};
    std::thread holder([&] {
        KelvoNetworkingGlobalLock lock("test holder");
        nStep = 1;
        while (nStep.load() != 2)
            std::this_thread::yield();
    });
    while (nStep.load() != 1)
        std::this_thread::yield();
    const std::string sMsg = "flush-on-send-held";
    EXPECT_EQ(m_pSockets->SendMessageToConnection(m_hA, sMsg.data(), uint32(sMsg.size()), 21, nullptr), k_EResultOK);
    EXPECT_EQ(Carrying(*pRec, sMsg), 0);
    nStep = 2;
    holder.join();
    AdvanceTestClockAndPoll(1000);
    EXPECT_EQ(Carrying(*pRec, sMsg), 1);
}

// A transport let go of while its send batch is open gives the thread's batch back: the other
// connection's transport can open one afterwards (before, the batch stayed held by the freed
// transport and no later pass on the thread batched again).
TEST_F(UDPPacketTest, ATransportFreedWithItsBatchOpenLeavesTheThreadsBatchFree)
{
    KelvoNetworkingGlobalLock lock("test");
    // B before A, the order in which the pair was made: the other order is a lock-order inversion.
    ConnectionScopeLock lb(m_pB->GetLock()), la(m_pA->GetLock());
    ASSERT_TRUE(m_pA->TransportUDP()->BBeginSendBatch());
    EXPECT_FALSE(m_pB->TransportUDP()->BBeginSendBatch()) << "one batch per thread";
    m_pA->DestroyTransport();
    ASSERT_TRUE(m_pB->TransportUDP()->BBeginSendBatch());
    EXPECT_EQ(m_pB->TransportUDP()->FlushSendBatch(), 0);
}

} // namespace
