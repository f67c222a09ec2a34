// Routes end to end against the router stand-in: this test's streaming client objects and a
// tools/knlecho --routes process (the peer) each measure abc and def through a relay socket on a
// port the test picks, and the stand-in's per-source delays put abc near the test and def near
// the peer. The test connects P2P through signals it carries over a Unix socket; both reach
// FindingRoute and exchange routes in their signals, which a python decoder (protoc's classes)
// reads back; both log the first rebuild and the peer's routes; knlecho prints both ends'
// routes as DescribeRoutesMsg writes them; and the candidate lists ping each end's routers for
// a challenge, then ask the nearest router of each end once, and not again for 750 ms.
#include <fstream>

#include "knl_relaye2e_fixture.h"

using namespace knltest;

namespace {

constexpr int k_nVirtualPort = 5;
constexpr int64 k_usecSessionRequestTimeout = 750000;
// Long enough for every step under load; the connection never gets a session here.
constexpr int k_msInitialTimeout = 60000;

class RelayRoutesEndToEnd : public RelayEndToEndTest
{
protected:
    // The "NEW: " text logged right after the line holding strUpdate.
    static std::string LoggedNewText(const std::vector<std::string> &vecLines, const std::string &strUpdate)
    {
        for (size_t i = 0; i + 1 < vecLines.size(); ++i)
            if (vecLines[i].find(strUpdate) != std::string::npos) {
                for (size_t j = i + 1; j < vecLines.size(); ++j) {
                    const size_t at = vecLines[j].find("NEW: ");
                    if (at != std::string::npos) {
                        std::string s = vecLines[j].substr(at + 5);
                        while (!s.empty() && s.back() == '\n')
                            s.pop_back();
                        return s;
                    }
                }
            }
        return "";
    }
};

TEST_F(RelayRoutesEndToEnd, BothEndsExchangeRoutesAndAskTheirNearestRouters)
{
    const int nTestPort = FreeLoopbackPort(SOCK_DGRAM), nPeerPort = FreeLoopbackPort(SOCK_DGRAM);
    ASSERT_NE(nTestPort, nPeerPort);
    const std::string strAbc = RouterIP(21), strDef = RouterIP(22);
    // Near: 5 ms; far: 40 ms. Each router names its latencies and a load penalty; no challenges
    // until the test asks for them, and no grants.
    auto router = [&](const std::string &strIP, int nNearPort, const char *pszLatencies, int nPenalty) {
        return "{\"ip\":\"" + strIP + "\",\"port\":27016,\"delay_ms\":40,\"source_delays\":[{\"port\":" +
               std::to_string(nNearPort) + ",\"delay_ms\":5}],\"latencies\":" + pszLatencies +
               ",\"penalty\":" + std::to_string(nPenalty) + ",\"no_challenge\":true,\"grant\":\"none\"}";
    };
    const std::string strScript = "{\"revision\":7,\"log\":\"" + m_dir.m_strPath + "/log.jsonl\",\"pops\":{" +
                                  "\"abc\":{\"routers\":[" + router(strAbc, nTestPort, R"({"abc":1,"def":30})", 3) + "]}," +
                                  "\"def\":{\"routers\":[" + router(strDef, nPeerPort, R"({"abc":30,"def":1})", 4) + "]}}}";
    CRouterStandIn standin(m_dir.m_strPath, strScript);
    ASSERT_TRUE(standin.BWaitReady()) << standin.Output();
    const std::string strDoc = MakeDoc({ { "abc", strAbc, 27016, 27016 }, { "def", strDef, 27016, 27016 } });
    std::ofstream(m_dir.m_strPath + "/doc.json") << strDoc;

    CChildProcess peer({ std::string(KL_BINARY_DIR) + "/tools/knlecho/knlecho", "--routes", "--signals", m_strSocket, "--pki",
                         KNL_PKI_DIR, "--leaf", "client5000_b", "--config", m_dir.m_strPath + "/doc.json", "--relay-port",
                         std::to_string(nPeerPort) },
                       m_dir.m_strPath + "/knlecho.txt");
    GlobalConfig::QRNClient_SingleSocket.Set(nTestPort);
    GlobalConfig::P2P_Transport_ICE_Enable.Set(0);
    GlobalConfig::LogLevel_P2PRendezvous.Set(k_ESpewLevel_Verbose);
    GlobalConfig::TimeoutInitial.Set(k_msInitialTimeout);
    GlobalConfig::LogLevel_QRNRelayPings.Set(k_ESpewLevel_Verbose);
    m_bClientStarted = true;
    CKelvoNetworkingUtilsQRN *pUtils = StartClientWithCertificate(strDoc);
    ASSERT_NE(pUtils, nullptr);
    CKelvoNetworkingSocketsQRN &sockets = *GetKelvoNetworkingSocketsClient();
    EXPECT_FALSE(pUtils->CheckPingDataUpToDate(60.0f));
    ASSERT_TRUE(WaitFor([&] { return pUtils->CheckPingDataUpToDate(60.0f); }, k_msStandInTimeout, true)) << standin.Output();
    EXPECT_LT(pUtils->GetDirectPingToPOP(ID("abc")), pUtils->GetDirectPingToPOP(ID("def"))) << "abc is near the test";
    ASSERT_TRUE(WaitFor([&] { return peer.Output().find("ready\n") != std::string::npos || peer.BExited(nullptr); },
                        2 * k_msStandInTimeout, true))
        << peer.Output();
    ASSERT_TRUE(BAcceptPeer()) << peer.Output();

    KelvoNetworkingIdentity identityPeer;
    ASSERT_TRUE(identityPeer.ParseString("kelvoid:76561197960265734"));
    const HKelvoNetConnection h =
        sockets.ConnectP2PCustomSignaling(new CLinkSignaling(&m_signals), &identityPeer, k_nVirtualPort, 0, nullptr);
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    // Both find their route and hold the other's routes.
    auto state = [&] {
        KelvoNetConnectionInfo_t info{};
        return sockets.GetConnectionInfo(h, &info) ? int(info.m_eState) : 0;
    };
    uint32 nPeerRevision = 0;
    ASSERT_TRUE(PumpUntil(sockets, [&] {
        WithQRN(h, [&](CConnectionTransportP2PQRN &t) { nPeerRevision = t.m_msgPeerRoutes.revision(); });
        return state() == k_EKelvoNetworkingConnectionState_FindingRoute && nPeerRevision >= 1 &&
               peer.Output().find("\nstate 2 ") != std::string::npos && peer.Output().find("routes peer 1: ") != std::string::npos;
    }, 2 * k_msStandInTimeout))
        << "state " << state() << "\n" << peer.Output();

    // The routes in the signals, read by the python decoder: revision 1 from each end, both
    // clusters with ping and penalty, and the accepting end's routes with both scores.
    const std::string strSignalsFile = m_dir.m_strPath + "/signals.txt";
    {
        std::lock_guard<std::mutex> lock(m_signals.m_mutex);
        std::ofstream(strSignalsFile) << m_signals.m_strAll;
    }
    CChildProcess decode({ "/usr/bin/python3", std::string(KL_SOURCE_DIR) + "/tests/kelvonetworkingsockets/knl_decode_routes.py",
                           KNL_PKI_DIR, strSignalsFile },
                         m_dir.m_strPath + "/decoded.txt");
    int nExit = -1;
    ASSERT_TRUE(WaitFor([&] { return decode.BExited(&nExit); }, k_msStandInTimeout, false));
    ASSERT_EQ(nExit, 0) << decode.Output();
    for (const char *pszFrom : { "test", "peer" }) {
        std::string strFirst;
        for (const std::string &s : SplitLines(decode.Output()))
            if (strFirst.empty() && s.find(std::string("\"from\": \"") + pszFrom + "\"") != std::string::npos)
                strFirst = s;
        SCOPED_TRACE(strFirst);
        ASSERT_FALSE(strFirst.empty()) << decode.Output();
        EXPECT_NE(strFirst.find("\"revision\": 1,"), std::string::npos);
        EXPECT_NE(strFirst.find("\"pop\": \"abc\""), std::string::npos);
        EXPECT_NE(strFirst.find("\"pop\": \"def\""), std::string::npos);
        EXPECT_EQ(strFirst.find("\"ping_ms\": null"), std::string::npos);
        EXPECT_NE(strFirst.find("\"score_penalty\": 3"), std::string::npos);
        EXPECT_NE(strFirst.find("\"score_penalty\": 4"), std::string::npos);
        EXPECT_EQ(strFirst.find("\"legacy_score\": null"), std::string::npos);
        EXPECT_EQ(strFirst.find("\"interior_score\": null"), std::string::npos);
        if (std::string(pszFrom) == "peer") {
            EXPECT_NE(strFirst.find("\"routes\": [{"), std::string::npos) << "the accepting end routes to our clusters";
        }
    }

    // Both ends' log lines.
    const std::vector<std::string> vecPeer = SplitLines(peer.Output());
    for (const char *pszLine : { "QRN routing message updated, revision 1.  (No previous message)",
                                 "Received P2P routes, revision 1.  Contains 2 clusters and " }) {
        EXPECT_TRUE(CLogCapture::BSaw(pszLine)) << pszLine;
        EXPECT_NE(peer.Output().find(pszLine), std::string::npos) << pszLine << "\n" << peer.Output();
    }
    // knlecho's texts of both ends' routes are the library's texts of the same messages.
    std::string strOurs1, strTheirs;
    {
        std::lock_guard<std::mutex> lock(CLogCapture::Lock());
        strOurs1 = LoggedNewText(CLogCapture::Lines(), "QRN routing message updated, revision 1.  (No previous message)");
    }
    ASSERT_FALSE(strOurs1.empty());
    EXPECT_NE(peer.Output().find("routes peer 1: " + strOurs1 + "\n"), std::string::npos) << strOurs1 << "\n" << peer.Output();
    ASSERT_TRUE(WithQRN(h, [&](CConnectionTransportP2PQRN &t) {
        strTheirs = "routes ours " + std::to_string(t.m_msgPeerRoutes.revision()) + ": " + DescribeRoutesMsg(t.m_msgPeerRoutes);
    }));
    EXPECT_NE(peer.Output().find(strTheirs + "\n"), std::string::npos) << strTheirs << "\n" << peer.Output();

    // Without challenges both ends' candidates ping their routers for one.
    auto pings = [&](const char *pszRouter) {
        int n = 0;
        std::lock_guard<std::mutex> lock(CLogCapture::Lock());
        for (const std::string &line : CLogCapture::Lines())
            n += line.find("(PrepareSessionRequest ") != std::string::npos && line.find(pszRouter) != std::string::npos;
        return n;
    };
    EXPECT_TRUE(PumpUntil(sockets, [&] {
        return pings("Pinging abc#1 ") > 0 && pings("Pinging def#1 ") > 0 &&
               peer.Output().find("(PrepareSessionRequest ") != std::string::npos;
    }, k_msStandInTimeout))
        << pings("Pinging abc#1 ") << " " << pings("Pinging def#1 ");
    EXPECT_EQ(CLogCapture::Count("Requesting session from "), 0) << "no request without a challenge";

    // With fresh challenges: one request to each end's nearest router (abc from here, def from
    // the peer), then none to it for 750 ms.
    for (const std::string &strIP : { strAbc, strDef })
        EXPECT_EQ(standin.Control("{\"router\":\"" + strIP + ":27016\",\"set\":{\"no_challenge\":false}}"), "ok");
    ASSERT_TRUE(PumpUntil(sockets, [&] { return CLogCapture::BSaw("Requesting session from abc#1 "); }, k_msStandInTimeout));
    int idxAbc = g_mapRelayServersByAddr.Find(Adr(strAbc.c_str(), 27016));
    ASSERT_GE(idxAbc, 0);
    const int64 usecWindowEnd = g_mapRelayServersByAddr[idxAbc]->m_usecSessionRequestTimeout;
    ASSERT_NE(usecWindowEnd, 0);
    PumpUntil(sockets, [&] { return GetLocalTimestampUsec() >= usecWindowEnd; }, k_msStandInTimeout);
    const int nAbcRequests = CLogCapture::Count("Requesting session from abc#1 ");
    idxAbc = g_mapRelayServersByAddr.Find(Adr(strAbc.c_str(), 27016));
    const int64 usecLater = idxAbc >= 0 ? g_mapRelayServersByAddr[idxAbc]->m_usecSessionRequestTimeout : 0;
    EXPECT_TRUE(nAbcRequests == 1 || (nAbcRequests == 2 && usecLater - k_usecSessionRequestTimeout >= usecWindowEnd))
        << nAbcRequests << " requests";
    EXPECT_EQ(CLogCapture::Count("Requesting session from def#1 "), 0) << "def is the peer's";
    ASSERT_TRUE(PumpUntil(sockets, [&] { return peer.Output().find("Requesting session from def#1 ") != std::string::npos; },
                          k_msStandInTimeout))
        << peer.Output();
    // The peer's requests, by their logged times: at least 750 ms apart, none to abc.
    std::vector<long long> vecPeerRequests;
    for (const std::string &s : SplitLines(peer.Output())) {
        long long ms = 0;
        if (s.find("Requesting session from def#1 ") != std::string::npos && sscanf(s.c_str(), "log %lld:", &ms) == 1)
            vecPeerRequests.push_back(ms);
        EXPECT_EQ(s.find("Requesting session from abc#1 "), std::string::npos) << s;
    }
    ASSERT_FALSE(vecPeerRequests.empty());
    for (size_t i = 1; i < vecPeerRequests.size(); ++i)
        EXPECT_GE(vecPeerRequests[i] - vecPeerRequests[i - 1], 749) << "request " << i;

    sockets.CloseConnection(h, 0, nullptr, false);
    close(m_fd);
    m_fd = -1;
    EXPECT_TRUE(WaitFor([&] { return peer.BExited(&nExit); }, k_msStandInTimeout, true)) << peer.Output();
    EXPECT_EQ(nExit, 0) << peer.Output();
    for (const std::string &line : standin.LogLines()) {
        if (line.find("\"faults\"") != std::string::npos) {
            EXPECT_NE(line.find("\"faults\": []"), std::string::npos) << line;
        }
    }
}

} // namespace
