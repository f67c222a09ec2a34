// End to end against the router stand-in, through the streaming client's utilities object: a
// client with a test-PKI certificate (its universe comes from it) and a document of three POPs
// whose routers answer after 5, 50 and 110 ms; CheckPingDataUpToDate starts the measurement the
// library's thinker runs (manual poll); the completion and readiness lines, the ping location in
// order of distance, direct pings at least the reply delays (each router also reports 1 ms to its
// own POP), the local location's age and an estimate to its parsed text; and the same measurement
// with tools/netimpair dropping 20% in front of one router; and tools/knlecho --ping-location
// printing the location a user pastes.
#include <sys/socket.h>

#include <fstream>
#include <sstream>

#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "knl_relayclient.h"

using namespace knltest;

namespace {

int FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a));
    socklen_t cb = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &cb);
    close(fd);
    return ntohs(a.sin_port);
}

std::string RouterSpec(const char *pszIP, int nDelay, const char *pszLatencies, const std::string &strClientAddr = "")
{
    return std::string("{\"ip\":\"") + pszIP + "\",\"port\":27016,\"delay_ms\":" + std::to_string(nDelay) +
           ",\"latencies\":" + pszLatencies + (strClientAddr.empty() ? "" : ",\"client_addr\":\"" + strClientAddr + "\"") + "}";
}

// tools/knlecho --ping-location with the document in a file: its own measurement against the
// same routers, the location printed on a line of its own as a user pastes it.
void ExpectPingLocationFromKnlecho(const std::string &strDir, const std::string &strDoc)
{
    std::ofstream(strDir + "/doc.json") << strDoc;
    CChildProcess echo({ std::string(KL_BINARY_DIR) + "/tools/knlecho/knlecho", "--ping-location", "--config", strDir + "/doc.json" },
                       strDir + "/knlecho.txt");
    int nExit = -1;
    ASSERT_TRUE(WaitFor([&] { return echo.BExited(&nExit); }, 2 * k_msStandInTimeout, false)) << echo.Output();
    EXPECT_EQ(nExit, 0) << echo.Output();
    std::istringstream in(echo.Output());
    std::string strLine;
    for (std::string s; std::getline(in, s);)
        if (s.rfind("abc=", 0) == 0)
            strLine = s;
    KelvoNetworkPingLocation_t parsed;
    ASSERT_TRUE(BParsePingLocationString(strLine.c_str(), parsed)) << echo.Output();
    char sz[k_cchPingLocationString];
    PingLocationToString(parsed, sz, sizeof(sz));
    EXPECT_EQ(strLine, sz); // the printed text is the library's own form, unchanged by a round trip
    const size_t d = strLine.find(",def="), g = strLine.find(",ghi=");
    EXPECT_TRUE(d != std::string::npos && g != std::string::npos && d < g) << strLine;
}

TEST_F(RelayPingsTest, EndToEndMeasurementAgainstTheStandIn)
{
    for (bool bLoss : { false, true }) {
        SCOPED_TRACE(bLoss ? "20% loss in front of def" : "plain");
        ResetRelayPingStateForTest();
        CLogCapture::Clear();
        CTempDir dir;
        int nImpairPort = bLoss ? FreeLoopbackPort() : 0;
        std::string strDefAddr = bLoss ? "127.0.0.1:" + std::to_string(nImpairPort) : "";
        std::string strScript = "{\"revision\":7,\"log\":\"" + dir.m_strPath + "/log.jsonl\",\"pops\":{" +
                                "\"abc\":{\"routers\":[" + RouterSpec("127.77.6.11", 5, R"({"abc":1,"def":45,"ghi":100})") + "]}," +
                                "\"def\":{\"routers\":[" + RouterSpec("127.77.6.12", 50, R"({"abc":45,"def":1,"ghi":60})", strDefAddr) + "]}," +
                                "\"ghi\":{\"routers\":[" + RouterSpec("127.77.6.13", 110, R"({"abc":100,"def":60,"ghi":1})") + "]}}}";
        CRouterStandIn standin(dir.m_strPath, strScript);
        ASSERT_TRUE(standin.BWaitReady()) << standin.Output();
        CChildProcess *pImpair = nullptr;
        if (bLoss) {
            pImpair = new CChildProcess({ std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair", "--listen",
                                          std::to_string(nImpairPort), "--target", "127.77.6.12:27016", "--loss-up", "0.2",
                                          "--seed", "7", "--duration", "300" },
                                        dir.m_strPath + "/netimpair.txt");
            ASSERT_TRUE(WaitFor([&] { return pImpair->Output().find("listening") != std::string::npos; }, k_msStandInTimeout, false));
        }
        const std::string strDoc =
            MakeDoc({ { "abc", "127.77.6.11", 27016, 27016 },
                      bLoss ? TestPOP{ "def", "127.0.0.1", nImpairPort, nImpairPort } : TestPOP{ "def", "127.77.6.12", 27016, 27016 },
                      { "ghi", "127.77.6.13", 27016, 27016 } });
        CFakeTransport transport;
        transport.m_bActive = false;
        g_vecRelayTransportsForPings.assign(1, &transport);
        CKelvoNetworkingUtilsQRN *pUtils = StartClientWithCertificate(strDoc);
        ASSERT_NE(pUtils, nullptr);
        EXPECT_EQ(g_nPlatformUniverse, 1);
        EXPECT_FALSE(pUtils->CheckPingDataUpToDate(60.0f));
        EXPECT_TRUE(BPingMeasurementInProgress());
        EXPECT_NE(s_pClientThinker, nullptr);
        bool bDone = WaitFor([] { return s_usecPingMeasurementCompleted > 0; }, k_msStandInTimeout, true);
        ASSERT_TRUE(bDone) << standin.Output();
        EXPECT_TRUE(pUtils->CheckPingDataUpToDate(60.0f));

        std::string strDone = CLogCapture::Find("Ping measurement completed in ");
        EXPECT_NE(strDone.find("s.  Relays: 3 valid, "), std::string::npos) << strDone;
        std::string strLocation = CLogCapture::Find("Ping location: ");
        size_t a = strLocation.find("abc="), d = strLocation.find("def="), g = strLocation.find("ghi=");
        EXPECT_TRUE(a != std::string::npos && d != std::string::npos && g != std::string::npos && a < d && d < g) << strLocation;
        EXPECT_TRUE(CLogCapture::BSaw("Ping data good enough to make routing decisions.  First ping received "));
        EXPECT_TRUE(s_bPingDataReady);
        EXPECT_GT(transport.m_nWakes, 0);
        EXPECT_EQ(g_eAvailAnyRelay, k_EKelvoNetworkingAvailability_OK);
        EXPECT_GE(pUtils->GetDirectPingToPOP(ID("abc")), 5);
        EXPECT_GE(pUtils->GetDirectPingToPOP(ID("def")), 50);
        EXPECT_GE(pUtils->GetDirectPingToPOP(ID("ghi")), 110);
        EXPECT_EQ(Cluster("def").m_nAvail, 1);

        KelvoNetworkPingLocation_t loc, parsed;
        EXPECT_GE(pUtils->GetLocalPingLocation(loc), 0.0f);
        char sz[k_cchPingLocationString];
        pUtils->ConvertPingLocationToString(loc, sz, sizeof(sz));
        ASSERT_TRUE(pUtils->ParsePingLocationString(sz, parsed)) << sz;
        EXPECT_GE(pUtils->EstimatePingFromLocalHost(parsed), 0) << sz;
        if (!bLoss)
            ExpectPingLocationFromKnlecho(dir.m_strPath, strDoc);
        for (const std::string &line : standin.LogLines())
            EXPECT_NE(line.find("\"faults\": []"), std::string::npos) << line;
        g_vecRelayTransportsForPings.clear();
        StopClient();
        if (pImpair) {
            // The relay really dropped requests on their way to def.
            pImpair->End();
            std::string strReport = pImpair->Output();
            unsigned long nLost = 0;
            size_t at = strReport.find("netimpair up:");
            ASSERT_NE(at, std::string::npos) << strReport;
            sscanf(strReport.c_str() + at, "netimpair up: received %*u forwarded %*u lost %lu", &nLost);
            EXPECT_GT(nLost, 0u) << strReport;
            delete pImpair;
        }
    }
}

// A certificate of another universe than the public one: relay access keeps downtime-warning
// records 60 s past their offline time instead of 180 s (the expiry itself:
// RelayThinkerTest.DowntimeWarningFromSeekToRecordExpiry).
TEST_F(RelayPingsTest, OtherUniverseCertificateShortensDowntimeRecords)
{
    for (const char *pszLeaf : { "client5000", "client5000_u2" }) {
        ResetRelayPingStateForTest();
        g_usecDowntimeWarningLifetime = 180000000;
        CKelvoNetworkingUtilsQRN *pUtils =
            StartClientWithCertificate(MakeDoc({ { "abc", "127.0.0.11", 27015, 27016 } }), pszLeaf);
        ASSERT_NE(pUtils, nullptr);
        const bool bPublic = std::string(pszLeaf) == "client5000";
        EXPECT_EQ(g_nPlatformUniverse, bPublic ? 1 : 2);
        EXPECT_FALSE(pUtils->CheckPingDataUpToDate(60.0f));
        EXPECT_TRUE(pUtils->BHoldsRelayNetworkRef());
        EXPECT_EQ(g_usecDowntimeWarningLifetime, bPublic ? 180000000 : 60000000) << pszLeaf;
        StopClient();
    }
}

} // namespace
