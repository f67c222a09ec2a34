// The router packet protocol: the size check, the lead-byte table, the data header and its
// optional parts with their rate-limited lines, the relay sequence widening, NoConnection
// replies to unknown connection ids (one per 250 ms, none for a live connection), the
// Diagnostic levels and its text escaped, all through the receive callback of a real router
// socket; and the stand-in's stream of data for an unknown id, answered at the limit.
#include <sys/socket.h>

#include "knl_relaypings_fixture.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets_messages.pb.h"

using namespace knltest;

CLowLevelRef *RelayPingsTest::s_pLowLevel = nullptr;

namespace {

class RelayProtocolTest : public RelayPingsTest
{
public:
    void SetUp() override
    {
        RelayPingsTest::SetUp();
        ApplyDoc(MakeDoc({ { "abc", "127.77.9.11", 27016, 27016 } }));
        m_pServer = Router("127.77.9.11", 27016, "abc");
        ASSERT_NE(m_pServer, nullptr);
    }
    void Deliver(const std::string &strPkt, int64 usecNow = 0)
    {
        RecvPktInfo_t info{};
        info.m_pPkt = strPkt.data();
        info.m_cbPkt = int(strPkt.size());
        info.m_usecNow = usecNow ? usecNow : GetLocalTimestampUsec();
        info.m_adrFrom = m_pServer->m_adr;
        OnRelayRouterPacket(info, reinterpret_cast<void *>(intptr_t(m_pServer->m_idx)));
    }
    static std::string Data(uint8 nLead, uint32 unConnectionID, const std::string &strRest = "")
    {
        std::string s(9, '\0');
        s[0] = char(nLead);
        s[1] = 1;
        s[3] = 1;
        for (int i = 0; i < 4; ++i)
            s[size_t(5 + i)] = char(unConnectionID >> (8 * i));
        return s + strRest;
    }
    // A start time for a row driving the library-wide stray-reply limit with its own clock for
    // usecSpan: never before the end of an earlier row's span, so each row starts with the
    // limit free.
    static int64 DrivenStart(int64 usecSpan)
    {
        static int64 s_usecEnd = 0;
        int64 usecStart = std::max(GetLocalTimestampUsec(), s_usecEnd + 300000);
        s_usecEnd = usecStart + usecSpan;
        return usecStart;
    }
    RelayServer *m_pServer = nullptr;
};

TEST_F(RelayProtocolTest, DatagramSizeAndLeadByteTable)
{
    struct Row
    {
        int cb;
        uint8 nLead;
        const char *pszLine; // expected
        const char *pszNot;  // must not appear
    } rows[] = {
        { 4, 0x60, "Received packet of invalid size 4 from", "Ignoring unknown" },
        { 1301, 0x60, "Received packet of invalid size 1301 from", "Ignoring unknown" },
        { 5, 0x60, "Ignoring unknown control message 96 from", "invalid size" },
        { 1300, 0x60, "Ignoring unknown control message 96 from", "invalid size" },
        { 5, 0x3F, "Ignoring unknown control message 63 from", "invalid size" },
        // Data: 8 bytes are too few, 0x5F (bits 0x04, 0x08, 0x10 set) is still data.
        { 8, 0x40, "Malformed MsgKelvoDatagramDataRouterToClient from", "Ignoring unknown" },
        { 9, 0x5C, "Received DataRouterToClient from", "Ignoring unknown" },
        { 9, 0x40, "Received DataRouterToClient from", "Ignoring unknown" },
    };
    int64 usecNow = DrivenStart(3000000);
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.cb) + " bytes, lead " + std::to_string(r.nLead));
        CLogCapture::Clear();
        ResetRateLimitedWarningsForTest(); // each row's line, not the shared per-packet budget
        std::string s = r.cb >= 9 && (r.nLead & 0xE0) == 0x40 ? Data(r.nLead, 4242, std::string(size_t(r.cb - 9), 'x'))
                                                               : std::string(size_t(r.cb), '\0');
        s[0] = char(r.nLead);
        usecNow += 300000; // past the stray-reply limit each time
        Deliver(s, usecNow);
        EXPECT_TRUE(CLogCapture::BSaw(r.pszLine));
        EXPECT_FALSE(CLogCapture::BSaw(r.pszNot));
    }
}

TEST_F(RelayProtocolTest, DataHeaderAndOptionalPartsTable)
{
    struct Row
    {
        const char *pszName;
        std::string strPkt;
        ERouterDataParse eWant;
        int cbStats, usecSender, usecRouter, cbChunk;
    } rows[] = {
        { "nine bytes, empty chunk", Data(0x40, 7), ERouterDataParse::OK, 0, -1, -1, 0 },
        { "ignored bits", Data(0x5C, 7, "ab"), ERouterDataParse::OK, 0, -1, -1, 2 },
        { "stats and times", Data(0x43, 7, std::string("\x02xy\x01\x00\x10\x00zz", 9)), ERouterDataParse::OK, 2, 16, 256, 2 },
        { "times only", Data(0x42, 7, std::string("\xff\xff\x00\x00", 4)), ERouterDataParse::OK, 0, 0xFFFF * 16, 0, 0 },
        { "8 bytes", Data(0x40, 7).substr(0, 8), ERouterDataParse::TooSmall, 0, -1, -1, 0 },
        { "stats flag, nothing after", Data(0x41, 7), ERouterDataParse::BadStatsVarint, 0, -1, -1, 0 },
        { "varint of 6 bytes", Data(0x41, 7, std::string("\x80\x80\x80\x80\x80\x01", 6)), ERouterDataParse::BadStatsVarint, 0, -1, -1, 0 },
        { "length past the end", Data(0x41, 7, "\x05" "abcd"), ERouterDataParse::BadStatsSize, 5, -1, -1, 0 },
        { "huge 5-byte length", Data(0x41, 7, std::string("\xff\xff\xff\xff\x0f", 5)), ERouterDataParse::BadStatsSize, INT32_MAX, -1, -1, 0 },
        { "times flag, 3 bytes", Data(0x42, 7, "abc"), ERouterDataParse::NoTimeSincePrev, 0, -1, -1, 0 },
        { "stats fill the rest, times flag", Data(0x43, 7, "\x02xy"), ERouterDataParse::NoTimeSincePrev, 2, -1, -1, 0 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.pszName);
        RouterToClientData d;
        ERouterDataParse e = ParseRouterToClientData(reinterpret_cast<const uint8 *>(r.strPkt.data()), int(r.strPkt.size()), d);
        EXPECT_EQ(int(e), int(r.eWant));
        EXPECT_EQ(d.m_cbStats, r.cbStats);
        EXPECT_EQ(d.m_usecSenderTimeSincePrev, r.usecSender);
        EXPECT_EQ(d.m_usecRouterTimeSincePrev, r.usecRouter);
        EXPECT_EQ(d.m_cbChunk, r.cbChunk);
        if (r.eWant != ERouterDataParse::TooSmall) {
            EXPECT_EQ(d.m_unConnectionID, 7u);
        }
    }
}

TEST_F(RelayProtocolTest, MalformedDataLinesAreRateLimited)
{
    const ERouterDataParse arKinds[] = { ERouterDataParse::BadStatsVarint, ERouterDataParse::BadStatsSize,
                                         ERouterDataParse::NoTimeSincePrev };
    // A fresh window far from the other tests' times: at most three lines in it, more later.
    int64 usecNow = GetLocalTimestampUsec() + 3500000;
    RouterToClientData d;
    for (int i = 0; i < 12; ++i)
        LogMalformedRouterData(arKinds[i % 3], *m_pServer, d, 20, usecNow + i * 1000);
    int nLines = CLogCapture::Count("Malformed MsgKelvoDatagramDataRouterToClient");
    EXPECT_GE(nLines, 1);
    EXPECT_LE(nLines, 3);
    for (int i = 0; i < 3; ++i)
        LogMalformedRouterData(arKinds[0], *m_pServer, d, 20, usecNow + 3100000 + i);
    EXPECT_GT(CLogCapture::Count("Malformed MsgKelvoDatagramDataRouterToClient"), nLines);
    EXPECT_LE(CLogCapture::Count("Malformed MsgKelvoDatagramDataRouterToClient"), nLines + 3);
}

TEST_F(RelayProtocolTest, RelaySequenceWidensAcrossTheWrap)
{
    ClientRelaySession session;
    session.m_stats.Reset();
    session.m_stats.InitMaxRecvPktNum(0xFFFF);
    EXPECT_EQ(RecvRelaySequence(session, 0x0000), 0x10000);
    session.m_stats.RecordRecvPktNum(0x10000, 1, UINT32_MAX, 0);
    EXPECT_EQ(RecvRelaySequence(session, 0x0000), 0) << "duplicate";
    EXPECT_EQ(RecvRelaySequence(session, 0x0002), 0x10002);
    EXPECT_EQ(RecvRelaySequence(session, 0xFFFF), 0) << "received before the wrap";
    EXPECT_EQ(RecvRelaySequence(session, 0x8000), 0) << "far too old";
    EXPECT_GE(session.m_stats.m_seqPktCounters.m_nDuplicate, 1);
}

TEST_F(RelayProtocolTest, UnknownConnectionGetsOneNoConnectionPer250ms)
{
    // 100 packets a second for one second of driven time: the stray-reply limit answers at
    // most one per 250 ms. A live connection's id without a session gets no reply at all.
    CFakeTransport live;
    live.m_unConnectionID = 5151;
    g_vecRelayTransportsForPings.assign(1, &live);
    int64 usecStart = DrivenStart(5000000);
    for (int i = 0; i < 100; ++i)
        Deliver(Data(0x40, 777, "chunk"), usecStart + i * 10000);
    int nReplies = CLogCapture::Count("using incorrect/stale connection ID 777.  Rejecting wth NoConnection reply.");
    EXPECT_GE(nReplies, 4);
    EXPECT_LE(nReplies, 4);
    EXPECT_EQ(CLogCapture::Count("Dropped without reply due to global spam reply rate limit"), 100 - nReplies);
    CLogCapture::Clear();
    for (int i = 0; i < 10; ++i)
        Deliver(Data(0x40, 5151, "chunk"), usecStart + 2000000 + i * 300000);
    EXPECT_EQ(CLogCapture::Count("using active connection ID 5151, but we didn't know about a session"), 10);
    EXPECT_FALSE(CLogCapture::BSaw("Rejecting wth NoConnection"));
}

TEST_F(RelayProtocolTest, DiagnosticSeverityLevelsAndEscapedText)
{
    struct Row
    {
        int nSeverity;
        int nLevel;
    } rows[] = { { 1, 2 }, { 3, 5 }, { 4, 6 }, { 2, 4 }, { 0, 4 }, { 99, 4 } };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.nSeverity);
        int nSeen = -1;
        static int s_nLevel;
        s_nLevel = -1;
        SetSpewHandler(k_ESpewLevel_Everything, [](int nLevel, bool, const char *, int, const char *pszMsg, va_list ap) {
            char sz[512];
            vsnprintf(sz, sizeof(sz), pszMsg, ap);
            if (strstr(sz, " says: hello"))
                s_nLevel = nLevel;
        });
        CMsgKelvoDatagramDiagnostic msg;
        msg.set_severity(uint32(r.nSeverity));
        msg.set_text("hello");
        Deliver(std::string(1, char(k_nRelayMsgID_Diagnostic)) + msg.SerializeAsString());
        nSeen = s_nLevel;
        EXPECT_EQ(nSeen, r.nLevel);
    }
    SetSpewHandler(k_ESpewLevel_Everything, CLogCapture::Handler);
    // Outside text: format directives stay text, control bytes are escaped, the line is bounded.
    CMsgKelvoDatagramDiagnostic msg;
    msg.set_severity(3);
    msg.set_text(std::string("%s%n\x1b[2J\n", 9) + std::string(600, 'A'));
    Deliver(std::string(1, char(k_nRelayMsgID_Diagnostic)) + msg.SerializeAsString());
    std::string strLine = CLogCapture::Find(" says: ");
    ASSERT_FALSE(strLine.empty());
    std::string strText = strLine.substr(strLine.find(" says: ") + 7);
    EXPECT_EQ(strText.substr(0, 18), "%s%n\\x1b[2J\\x0aAAA");
    EXPECT_LE(strText.size(), size_t(k_cchMaxRouterDiagnosticText));
    EXPECT_EQ(EscapeRouterDiagnosticText(std::string("a\x7f\xff", 3)), "a\\x7f\\xff");
    // A body that does not parse.
    Deliver(std::string("\x08\xff\xff\xff\xff", 5));
    EXPECT_TRUE(CLogCapture::BSaw("Received malformed CMsgKelvoDatagramDiagnostic from"));
}

TEST_F(RelayProtocolTest, SessionMessagesWithoutSessionsAndDeferredIds)
{
    struct Row
    {
        uint8 nID;
        std::string strBody;
        const char *pszLine;
    } rows[] = {
        { k_nRelayMsgID_ConnectionClosed, std::string("\x3d\x09\x00\x00\x00", 5), "Received ConnectionClosed from" },
        { k_nRelayMsgID_P2PBadRoute, std::string("\x0d\x09\x00\x00\x00", 5), "Received P2PBadRoute from" },
        { k_nRelayMsgID_ClientPingSampleRequest, std::string("\x0d\x09\x00\x00\x00", 5), "Received ClientPingSampleRequest from" },
        { k_nRelayMsgID_P2PSessionEstablished, std::string("\x0d\x09\x00\x00\x00", 5), "Received CMsgKelvoDatagramP2PSessionEstablished from" },
        { k_nRelayMsgID_P2PStats, std::string("\x0d\x09\x00\x00\x00", 5), "Received StatsP2PRouterToClient from" },
        { k_nRelayMsgID_NoSession, "\xff\xff\xff\xff", "Received malformed NoSession from" },
        { k_nRelayMsgID_NoConnection, "\xff\xff\xff\xff", "Received malformed NoConnection from" },
    };
    int64 usecNow = DrivenStart(3000000);
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.nID));
        CLogCapture::Clear();
        usecNow += 300000;
        Deliver(std::string(1, char(r.nID)) + r.strBody, usecNow);
        EXPECT_TRUE(CLogCapture::BSaw(r.pszLine));
        EXPECT_FALSE(CLogCapture::BSaw("Ignoring unknown control message"));
    }
}

TEST_F(RelayProtocolTest, StandInStreamForAnUnknownIdIsAnsweredAtTheLimit)
{
    CTempDir dir;
    std::string strScript = "{\"revision\":7,\"log\":\"" + dir.m_strPath +
                            "/log.jsonl\",\"pops\":{\"abc\":{\"routers\":[{\"ip\":\"127.77.9.21\",\"port\":27016}]}}}";
    CRouterStandIn standin(dir.m_strPath, strScript);
    ASSERT_TRUE(standin.BWaitReady()) << standin.Output();
    ResetRelayPingStateForTest();
    ApplyDoc(MakeDoc({ { "abc", "127.77.9.21", 27016, 27016 } }));
    RelayServer *pServer = Router("127.77.9.21", 27016, "abc");
    ASSERT_NE(pServer, nullptr);
    sockaddr_in local{};
    socklen_t cb = sizeof(local);
    // The router socket's local port: learned from a ping the stand-in logs.
    pServer->SendPing(GetLocalTimestampUsec(), "test", k_ESpewLevel_Verbose, nullptr, 0);
    const std::string strFrom = standin.WaitForClientAddress(true);
    ASSERT_FALSE(strFrom.empty());
    (void)local;
    (void)cb;
    // Earlier rows drove the stray-reply limit with their own clock: wait until it is free.
    ASSERT_TRUE(WaitFor([] { return BAllowStrayPacketReply(GetLocalTimestampUsec()); }, k_msStandInTimeout, false));
    CLogCapture::Clear();
    int64 usecStart = GetLocalTimestampUsec();
    std::string strAnswer = standin.Control("{\"router\":\"127.77.9.21:27016\",\"send\":{\"to\":\"" + strFrom +
                                            "\",\"kind\":\"data\",\"connection_id\":31337,\"payload_hex\":\"00112233\","
                                            "\"count\":100,\"interval_ms\":10}}");
    ASSERT_EQ(strAnswer, "ok");
    auto nSeen = [] {
        return CLogCapture::Count("using incorrect/stale connection ID 31337.  Rejecting") +
               CLogCapture::Count("connection ID 31337.  Dropped without reply");
    };
    ASSERT_TRUE(WaitFor([&] { return nSeen() >= 100; }, k_msStandInTimeout, true));
    int64 usecElapsed = GetLocalTimestampUsec() - usecStart;
    int nReplies = CLogCapture::Count("using incorrect/stale connection ID 31337.  Rejecting");
    EXPECT_GE(nReplies, 1);
    EXPECT_LE(int64(nReplies), usecElapsed / 250000 + 1);
    // The stand-in decoded each NoConnection: from the stale id, to nothing, not end to end.
    ASSERT_TRUE(WaitFor([&] {
        int n = 0;
        for (const std::string &s : standin.LogLines())
            n += s.find("\"msg_id\": 21") != std::string::npos;
        return n >= nReplies;
    }, k_msStandInTimeout, true));
    for (const std::string &s : standin.LogLines())
        if (s.find("\"msg_id\": 21") != std::string::npos) {
            EXPECT_NE(s.find("\"from_connection_id\": 31337"), std::string::npos) << s;
            EXPECT_EQ(s.find("to_connection_id"), std::string::npos) << s;
            EXPECT_EQ(s.find("end_to_end"), std::string::npos) << s;
        }
}

} // namespace
