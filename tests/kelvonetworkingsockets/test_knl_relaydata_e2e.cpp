// Relayed data end to end against the router stand-in: this test's streaming client objects
// connect P2P to a tools/knlecho --routes --echo process (the peer); the stand-in grants
// sessions on abc (near the test) and def (near the peer) and forwards statistics and data
// between the sessions. Both ends reach Connected over the relays with a primary and a backup
// session, 10,000 reliable messages echo through the routers, silencing abc moves the test's
// primary to def within seconds while the echo goes on, and closing sends ConnectionClosed with
// the routing summary to both routers (end to end only through the primary).
#include <fstream>

#include "knl_relaye2e_fixture.h"
#include "streaming/client/transport/streamtransport_knl.h"

using namespace knltest;

CLowLevelRef *RelayPingsTest::s_pLowLevel = nullptr;

namespace {

constexpr int k_nVirtualPort = 5;
constexpr int k_cbMessage = 200;
constexpr int k_nMessages = 10000;
constexpr int k_nMessagesAfterFailover = 2000;
constexpr int k_nWindow = 256;
// Long enough for every step under load.
constexpr int k_msInitialTimeout = 60000;
// A primary whose router went quiet is given up after a few seconds of unanswered acks.
constexpr int k_msFailoverBound = 20000;

// Message i: its number, then bytes that follow from it.
std::string EchoMessage(int i)
{
    std::string s(k_cbMessage, '\0');
    std::memcpy(s.data(), &i, sizeof(i));
    for (int b = int(sizeof(i)); b < k_cbMessage; ++b)
        s[size_t(b)] = char((i * 31 + b) & 0xFF);
    return s;
}

class RelayDataEndToEnd : public RelayEndToEndTest
{
protected:
    // Sends messages m_nSent.. up to nUntil within the window and takes every echo; false on an
    // echo out of order or changed (reported).
    bool BEchoStep(CKelvoNetworkingSocketsQRN &sockets, HKelvoNetConnection h, int nUntil)
    {
        KelvoNetworkingMessage_t *msgs[64];
        const int n = sockets.ReceiveMessagesOnConnection(h, msgs, 64);
        bool bOK = true;
        for (int i = 0; i < n; ++i) {
            const std::string expect = EchoMessage(m_nEchoed);
            if (bOK && (msgs[i]->m_cbSize != k_cbMessage || std::memcmp(msgs[i]->m_pPayload, expect.data(), expect.size()) != 0)) {
                ADD_FAILURE() << "echo " << m_nEchoed << " differs";
                bOK = false;
            }
            ++m_nEchoed;
            msgs[i]->Release();
        }
        while (m_nSent < nUntil && m_nSent - m_nEchoed < k_nWindow) {
            const std::string s = EchoMessage(m_nSent);
            if (sockets.SendMessageToConnection(h, s.data(), uint32(s.size()), k_nKelvoNetworkingSend_Reliable, nullptr) !=
                k_EResultOK)
                break;
            ++m_nSent;
        }
        return bOK;
    }
    bool BEchoUntil(CKelvoNetworkingSocketsQRN &sockets, HKelvoNetConnection h, int nUntil, int msTimeout)
    {
        bool bOK = true;
        PumpUntil(sockets, [&] {
            bOK = bOK && BEchoStep(sockets, h, nUntil);
            return !bOK || m_nEchoed >= nUntil;
        }, msTimeout);
        return bOK && m_nEchoed >= nUntil;
    }
    // The routers of the test's active sessions ("abc#1"), primary first ("" when none).
    std::vector<std::string> ActiveRouters(HKelvoNetConnection h)
    {
        std::vector<std::string> v;
        WithQRN(h, [&](CConnectionTransportP2PQRN &t) {
            for (ClientRelaySession *p : t.m_vecActiveSessions)
                v.push_back(p && p->m_pServer ? std::string(p->m_pServer->Name()).substr(0, 5) : "");
        });
        return v;
    }
    // The connection's age on the library's clock (-1 when it is gone).
    int64 ConnectionAgeUsec(HKelvoNetConnection h)
    {
        int64 usec = -1;
        WithQRN(h, [&](CConnectionTransportP2PQRN &t) { usec = GetLocalTimestampUsec() - t.m_connection.m_usecWhenCreated; });
        return usec;
    }
    // The last lines of a text, for failure messages.
    static std::string Tail(const std::string &s, size_t cch = 4000) { return s.size() > cch ? s.substr(s.size() - cch) : s; }
    static std::string LogTail(const CRouterStandIn &standin, size_t nLines = 30)
    {
        const std::vector<std::string> v = standin.LogLines();
        std::string s;
        for (size_t i = v.size() > nLines ? v.size() - nLines : 0; i < v.size(); ++i)
            s += v[i].substr(0, 600) + "\n";
        return s;
    }
    static std::string Description(CKelvoNetworkingSocketsQRN &sockets, HKelvoNetConnection h)
    {
        KelvoNetConnectionInfo_t info{};
        KelvoNetConnectionRealTimeStatus_t status{};
        if (!sockets.GetConnectionInfo(h, &info) || sockets.GetConnectionRealTimeStatus(h, &status, 0, nullptr) != k_EResultOK)
            return "";
        return BuildStreamTransportKNLDescription(info, status, GetKelvoNetworkingUtils());
    }

    int m_nSent = 0, m_nEchoed = 0;
};

TEST_F(RelayDataEndToEnd, EchoesThroughTheRoutersFailsOverAndClosesOnBoth)
{
    const int nTestPort = FreeLoopbackPort(SOCK_DGRAM), nPeerPort = FreeLoopbackPort(SOCK_DGRAM);
    ASSERT_NE(nTestPort, nPeerPort);
    const std::string strAbc = RouterIP(31), strDef = RouterIP(32);
    const std::string strAbcRouter = strAbc + ":27016", strDefRouter = strDef + ":27016";
    // Near: 5 ms; far: 40 ms (pings only; sessions forward at once).
    auto router = [&](const std::string &strIP, int nNearPort, const char *pszLatencies) {
        return "{\"ip\":\"" + strIP + "\",\"port\":27016,\"delay_ms\":40,\"source_delays\":[{\"port\":" +
               std::to_string(nNearPort) + ",\"delay_ms\":5}],\"latencies\":" + pszLatencies + "}";
    };
    // abc has its own relay key, def uses the network's; the stand-in writes the document.
    const std::string strScript = "{\"revision\":7,\"log\":\"" + m_dir.m_strPath + "/log.jsonl\",\"doc_out\":\"" +
                                  m_dir.m_strPath + "/doc.json\",\"pops\":{" + "\"abc\":{\"own_key\":true,\"routers\":[" + router(strAbc, nTestPort, R"({"abc":1,"def":30})") + "]}," +
                                  "\"def\":{\"routers\":[" + router(strDef, nPeerPort, R"({"abc":30,"def":1})") + "]}}}";
    CRouterStandIn standin(m_dir.m_strPath, strScript);
    ASSERT_TRUE(standin.BWaitReady()) << standin.Output();
    std::stringstream doc;
    doc << std::ifstream(m_dir.m_strPath + "/doc.json").rdbuf();
    const std::string strDoc = doc.str();

    CChildProcess peer({ std::string(KL_BINARY_DIR) + "/tools/knlecho/knlecho", "--routes", "--echo", "1", "--signals",
                         m_strSocket, "--pki", KNL_PKI_DIR, "--leaf", "client5000_b", "--config", m_dir.m_strPath + "/doc.json",
                         "--relay-port", std::to_string(nPeerPort) },
                       m_dir.m_strPath + "/knlecho.txt");
    GlobalConfig::QRNClient_SingleSocket.Set(nTestPort);
    GlobalConfig::P2P_Transport_ICE_Enable.Set(0);
    GlobalConfig::LogLevel_P2PRendezvous.Set(k_ESpewLevel_Verbose);
    GlobalConfig::TimeoutInitial.Set(k_msInitialTimeout);
    m_bClientStarted = true;
    CKelvoNetworkingUtilsQRN *pUtils = StartClientWithCertificate(strDoc);
    ASSERT_NE(pUtils, nullptr);
    CKelvoNetworkingSocketsQRN &sockets = *GetKelvoNetworkingSocketsClient();
    ASSERT_TRUE(WaitFor([&] { return pUtils->CheckPingDataUpToDate(60.0f); }, k_msStandInTimeout, true)) << standin.Output();
    ASSERT_TRUE(WaitFor([&] { return peer.Output().find("ready\n") != std::string::npos || peer.BExited(nullptr); },
                        2 * k_msStandInTimeout, true))
        << peer.Output();
    ASSERT_TRUE(BAcceptPeer()) << peer.Output();

    KelvoNetworkingIdentity identityPeer;
    ASSERT_TRUE(identityPeer.ParseString("kelvoid:76561197960265734"));
    const HKelvoNetConnection h =
        sockets.ConnectP2PCustomSignaling(new CLinkSignaling(&m_signals), &identityPeer, k_nVirtualPort, 0, nullptr);
    ASSERT_NE(h, k_HKelvoNetConnection_Invalid);
    auto state = [&] {
        KelvoNetConnectionInfo_t info{};
        return sockets.GetConnectionInfo(h, &info) ? int(info.m_eState) : 0;
    };

    // Connected over the relays on both ends, each with a primary and a backup session.
    ASSERT_TRUE(PumpUntil(sockets, [&] {
        return state() == k_EKelvoNetworkingConnectionState_Connected && ActiveRouters(h).size() == 2 &&
               peer.Output().find("\nstate 3 ") != std::string::npos;
    }, 4 * k_msStandInTimeout))
        << "state " << state() << ", " << ActiveRouters(h).size() << " active sessions\n"
        << Tail(peer.Output()) << "\nstand-in:\n" << LogTail(standin) << standin.Output();
    EXPECT_EQ(ActiveRouters(h), (std::vector<std::string>{ "abc#1", "def#1" }));
    EXPECT_EQ(Description(sockets, h).rfind("Connected QRN->abc->def ", 0), 0u) << Description(sockets, h);

    // 10,000 messages there and back through the routers.
    ASSERT_TRUE(BEchoUntil(sockets, h, k_nMessages, 8 * k_msStandInTimeout)) << m_nEchoed << " echoed\n" << Tail(peer.Output()) << "\nstand-in:\n" << LogTail(standin);

    // The failover comes after the summary's initial window, which it would otherwise rewrite
    // with def when def scores better; on a quick run the echo is done before the window ends.
    ASSERT_TRUE(PumpUntil(sockets, [&] { return ConnectionAgeUsec(h) > k_usecRoutingSummaryInitialWindow; },
                          4 * k_msStandInTimeout))
        << ConnectionAgeUsec(h);
    // abc goes quiet: the primary moves to def within seconds and the echo goes on.
    ASSERT_EQ(standin.Control("{\"router\":\"" + strAbcRouter + "\",\"set\":{\"silent\":true}}"), "ok");
    const auto silenced = std::chrono::steady_clock::now();
    const int nBefore = m_nEchoed;
    ASSERT_TRUE(PumpUntil(sockets, [&] {
        BEchoStep(sockets, h, m_nEchoed + k_nWindow);
        const std::vector<std::string> v = ActiveRouters(h);
        return !v.empty() && v[0] == "def#1";
    }, k_msFailoverBound))
        << "active " << ActiveRouters(h).size() << "\nstand-in:\n" << LogTail(standin);
    const auto msFailover =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - silenced).count();
    EXPECT_LT(msFailover, k_msFailoverBound);
    ASSERT_TRUE(BEchoUntil(sockets, h, nBefore + k_nMessagesAfterFailover + k_nWindow, 4 * k_msStandInTimeout))
        << m_nEchoed << " echoed\n" << Tail(peer.Output()) << "\nstand-in:\n" << LogTail(standin);
    EXPECT_EQ(state(), k_EKelvoNetworkingConnectionState_Connected);
    // abc answers again: the test takes a session there once more (its backup).
    ASSERT_EQ(standin.Control("{\"router\":\"" + strAbcRouter + "\",\"set\":{\"silent\":false}}"), "ok");
    EXPECT_TRUE(PumpUntil(sockets, [&] { return ActiveRouters(h).size() == 2; }, 2 * k_msStandInTimeout))
        << "active " << ActiveRouters(h).size();

    // Closing: ConnectionClosed to both routers, decoded by the stand-in: end to end through the
    // primary (def), the backup's marked as such, each with the routing summary of the route the
    // connection started on (abc to the peer's def).
    sockets.CloseConnection(h, 0, nullptr, false);
    auto closedAt = [&](const std::string &strRouter) {
        for (const std::string &line : standin.LogLines())
            if (line.find("\"router\": \"" + strRouter + "\"") != std::string::npos &&
                line.find(":" + std::to_string(nTestPort) + "\", \"") != std::string::npos &&
                line.find("\"msg_id\": 20,") != std::string::npos)
                return line;
        return std::string();
    };
    EXPECT_TRUE(PumpUntil(sockets, [&] { return !closedAt(strDefRouter).empty() && !closedAt(strAbcRouter).empty(); },
                          k_msStandInTimeout))
        << LogTail(standin, 8);
    for (const std::string &strRouter : { strDefRouter, strAbcRouter }) {
        const std::string line = closedAt(strRouter);
        SCOPED_TRACE(line);
        const bool bPrimary = strRouter == strDefRouter;
        EXPECT_NE(line.find(bPrimary ? "\"relay_mode\": \"EndToEnd\"" : "\"relay_mode\": \"None\""), std::string::npos);
        EXPECT_EQ(line.find("\"not_primary_session\": true") != std::string::npos, !bPrimary);
        EXPECT_NE(line.find("\"not_primary_transport\": false"), std::string::npos);
        EXPECT_NE(line.find("\"forward_target_revision\": "), std::string::npos);
        const size_t nSummary = line.find("\"routing_summary\": {");
        ASSERT_NE(nSummary, std::string::npos);
        const std::string strSummary = line.substr(nSummary);
        for (const char *pszPart : { "\"initial_pop_local\": \"abc\"", "\"initial_pop_remote\": \"def\"", "\"initial_ping\": ",
                                     "\"best_pop_local\": ", "\"negotiation_ms\": ", "\"selected_seconds\": " })
            EXPECT_NE(strSummary.find(pszPart), std::string::npos) << pszPart;
    }
    close(m_fd);
    m_fd = -1;
    int nExit = -1;
    EXPECT_TRUE(WaitFor([&] { return peer.BExited(&nExit); }, k_msStandInTimeout, true)) << peer.Output();
    EXPECT_EQ(nExit, 0) << peer.Output();
}

} // namespace
