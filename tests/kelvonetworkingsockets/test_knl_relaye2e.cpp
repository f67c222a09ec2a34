// End to end against the router stand-in: a network of three POPs whose routers answer after 5,
// 50 and 110 ms, measured by the thinker as the library runs it (manual poll): the completion
// and readiness lines, the ping location in order of distance, direct pings at least the reply
// delays (each router also reports 1 ms to its own POP), and the same measurement with tools/netimpair dropping 20% in front of one router.
#include <sys/socket.h>

#include "knl_relaypings_fixture.h"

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
        ApplyDoc(MakeDoc({ { "abc", "127.77.6.11", 27016, 27016 },
                           bLoss ? TestPOP{ "def", "127.0.0.1", nImpairPort, nImpairPort } : TestPOP{ "def", "127.77.6.12", 27016, 27016 },
                           { "ghi", "127.77.6.13", 27016, 27016 } }));
        CFakeTransport transport;
        transport.m_bActive = false;
        g_vecRelayTransportsForPings.assign(1, &transport);
        StartPingMeasurement(false);
        KelvoDatagramClientThinker thinker;
        thinker.SetNextThinkTime(GetLocalTimestampUsec() + k_usecClientThinkInterval);
        bool bDone = WaitFor([] { return s_usecPingMeasurementCompleted > 0; }, k_msStandInTimeout, true);
        ASSERT_TRUE(bDone) << standin.Output();

        std::string strDone = CLogCapture::Find("Ping measurement completed in ");
        EXPECT_NE(strDone.find("s.  Relays: 3 valid, "), std::string::npos) << strDone;
        std::string strLocation = CLogCapture::Find("Ping location: ");
        size_t a = strLocation.find("abc="), d = strLocation.find("def="), g = strLocation.find("ghi=");
        EXPECT_TRUE(a != std::string::npos && d != std::string::npos && g != std::string::npos && a < d && d < g) << strLocation;
        EXPECT_TRUE(CLogCapture::BSaw("Ping data good enough to make routing decisions.  First ping received "));
        EXPECT_TRUE(s_bPingDataReady);
        EXPECT_GT(transport.m_nWakes, 0);
        EXPECT_EQ(g_eAvailAnyRelay, k_EKelvoNetworkingAvailability_OK);
        EXPECT_GE(Cluster("abc").DirectPing(), 5);
        EXPECT_GE(Cluster("def").DirectPing(), 50);
        EXPECT_GE(Cluster("ghi").DirectPing(), 110);
        EXPECT_EQ(Cluster("def").m_nAvail, 1);

        KelvoNetworkPingLocation_t loc, parsed;
        {
            NetworkScopeLock lock(g_lockNetworkAndCachedRoutes);
            UpdateClusterPingEstimates();
            ASSERT_TRUE(BuildLocalPingLocation(loc));
        }
        char sz[k_cchPingLocationString];
        PingLocationToString(loc, sz, sizeof(sz));
        ASSERT_TRUE(BParsePingLocationString(sz, parsed)) << sz;
        EXPECT_GE(EstimatePingFromLocalHostToLocation(parsed), 0);
        for (const std::string &line : standin.LogLines())
            EXPECT_NE(line.find("\"faults\": []"), std::string::npos) << line;
        g_vecRelayTransportsForPings.clear();
        thinker.ClearNextThinkTime();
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

} // namespace
