// The relayed road of the relay and P2P stream transport, as real processes in three network
// namespaces this fixture makes (root), joined by a bridge in P (no NAT): kelvolink in A
// (198.51.100.2), demohost --qrn in B (198.51.100.3), and in P the router stand-in tools/qrnrouter
// serving POP abc (routers 198.51.100.31 and .33, its own relay key) and POP def (198.51.100.32,
// the network's key) with its control port on 198.51.100.30, and the remote-client service stand-in on
// 198.51.100.10 that carries the transport's signals to the host's discovery port. Ping replies
// are delayed per source so that A prefers abc and B def; every router's latency lists name both
// POPs, its own at 1 ms. The stand-in writes the relay network document; kelvolink reads it as
// qrn_config.txt (--qrn_config, with the test PKI's signing CA), the host with --qrn-config.
// What the stand-in logs is read as it grows and counted per router and client (RelayTraffic).
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/childprocess.h"
#include "tests/common/realwait.h"
#include "tests/common/remoteclientservicechild.h"
#include "tests/common/removedatexit.h"
#include "tests/common/testneeds.h"
#include "tests/common/testwebca.h"
#include "tests/common/xvfbdisplay.h"
#include "tools/common/knl_pkifile.h"
#include "tests/kelvonetworkingsockets/knl_routerstandin.h"
#include "tests/streaming/client/transport/qrnroadnetns.h"
#include "tests/streaming/client/transport/qrnroadprocesses.h"
#include "tests/streaming/common/transport/transporttesthelpers.h"

namespace qrnroad {

const char k_szRelayPlayerAddress[] = "198.51.100.2";
const char k_szRelayHostAddress[] = "198.51.100.3";
const char k_szRelayServiceAddress[] = "198.51.100.10";
const char k_szRelayControlAddress[] = "198.51.100.30";
// The routers, the index of the counts: abc's first, def's, abc's second.
constexpr int k_nRelayRouters = 3;
const char *const k_rgpszRelayRouters[k_nRelayRouters] = { "198.51.100.31:27016", "198.51.100.32:27016", "198.51.100.33:27016" };
enum { k_iRelayAbc1 = 0, k_iRelayDef = 1, k_iRelayAbc2 = 2, k_iRelayPlayer = 0, k_iRelayHost = 1 };
// The host's discovery port in B.
const int k_nRelayHostDiscoveryPort = 27036;

// The balanced JSON object that follows "KEY": in a log line; empty when there is none.
inline std::string JsonObjectAfter(const std::string &strLine, const std::string &strKey)
{
    const size_t p = strLine.find("\"" + strKey + "\": {");
    if (p == std::string::npos)
        return {};
    const size_t b = strLine.find('{', p);
    int nDepth = 0;
    for (size_t i = b; i < strLine.size(); ++i) {
        if (strLine[i] == '{')
            ++nDepth;
        else if (strLine[i] == '}' && --nDepth == 0)
            return strLine.substr(b, i - b + 1);
    }
    return {};
}

// The number after "KEY": in a JSON text (uint64 values come quoted); -1 when absent.
inline long long JsonNumber(const std::string &strJson, const std::string &strKey)
{
    const size_t p = strJson.find("\"" + strKey + "\": ");
    if (p == std::string::npos)
        return -1;
    size_t q = p + strKey.size() + 4;
    if (q < strJson.size() && strJson[q] == '"')
        ++q;
    return std::strtoll(strJson.c_str() + q, nullptr, 10);
}

// What the stand-in logged, counted per router (k_rgpszRelayRouters) and client (0 the player in
// A, 1 the host in B): session requests whose signature and challenge held, data packets, statistics
// messages, those of either naming a forward target; and every closing message (ConnectionClosed
// 20, NoConnection 21) as its log line.
struct RelayTraffic
{
    int m_rgnRequests[k_nRelayRouters][2] = {};
    int m_rgnData[k_nRelayRouters][2] = {};
    int m_rgnStats[k_nRelayRouters][2] = {};
    int m_rgnForwardTargets[k_nRelayRouters][2] = {};
    std::vector<std::string> m_rgvecClosing[k_nRelayRouters][2];
    size_t m_nOffset = 0;

    // The abc router of the client's session that carried its data (bData) or was given a forward
    // target (else); -1 when none yet.
    int AbcRouterOf(int iClient, bool bData) const
    {
        for (int r : { k_iRelayAbc1, k_iRelayAbc2 })
            if (bData ? m_rgnData[r][iClient] > 0 : m_rgnForwardTargets[r][iClient] > 0)
                return r;
        return -1;
    }
    // Takes the lines logged since the last call.
    void Update(const knltest::CRouterStandIn &standin)
    {
        for (const std::string &s : standin.LogLinesFrom(&m_nOffset)) {
            int r = -1, c = -1;
            for (int i = 0; i < k_nRelayRouters; ++i)
                if (s.find(std::string("\"router\": \"") + k_rgpszRelayRouters[i] + "\"") != std::string::npos)
                    r = i;
            if (s.find(std::string("\"from\": \"") + k_szRelayPlayerAddress + ":") != std::string::npos)
                c = 0;
            else if (s.find(std::string("\"from\": \"") + k_szRelayHostAddress + ":") != std::string::npos)
                c = 1;
            if (r < 0 || c < 0)
                continue;
            const bool bTarget = s.find("\"forward_target_relay_routing_token\"") != std::string::npos;
            if (s.find("\"session_request\": {") != std::string::npos) {
                if (s.find("\"signature_ok\": true") != std::string::npos && s.find("\"challenge_ok\": true") != std::string::npos)
                    ++m_rgnRequests[r][c];
            } else if (s.find("\"client_data\": {") != std::string::npos) {
                ++m_rgnData[r][c];
                m_rgnForwardTargets[r][c] += bTarget;
            } else if (s.find("\"msg_id\": 26,") != std::string::npos) {
                ++m_rgnStats[r][c];
                m_rgnForwardTargets[r][c] += bTarget;
            } else if (s.find("\"msg_id\": 20,") != std::string::npos || s.find("\"msg_id\": 21,") != std::string::npos) {
                m_rgvecClosing[r][c].push_back(s);
            }
        }
    }
};

class QRNRelayRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                                   "the routers and both ends run in network namespaces of their own");
        m_pnsA = std::make_unique<CTestNetns>("ip link set lo up");
        m_pnsB = std::make_unique<CTestNetns>("ip link set lo up");
        m_pnsP = std::make_unique<CTestNetns>("ip link set lo up");
        ASSERT_TRUE(m_pnsA->BOK() && m_pnsB->BOK() && m_pnsP->BOK());
        ASSERT_TRUE(BJoinByBridge(m_pnsP->Name(),
                                  { k_szRelayServiceAddress, k_szRelayControlAddress, "198.51.100.31", "198.51.100.32", "198.51.100.33" },
                                  { { m_pnsA->Name(), k_szRelayPlayerAddress }, { m_pnsB->Name(), k_szRelayHostAddress } }));
        m_strDir = RemovedAtExit(std::string(testing::TempDir()) + "/kl_qrnrelay_" + std::to_string(getpid()));
        ASSERT_EQ(mkdir(m_strDir.c_str(), 0700), 0);
        m_strTag = m_strDir + "/t";
        ASSERT_TRUE(BMakeTestWebCA(m_strDir, k_szRelayServiceAddress));
        m_manifest = knltest::ReadPKIManifest(KNL_PKI_DIR);
    }
    void TearDown() override
    {
        m_pXvfb.reset();
        m_pInside.reset();
        m_pService.reset();
        m_pHost.reset();
        m_pStandIn.reset();
        m_pnsA.reset();
        m_pnsB.reset();
        m_pnsP.reset();
        if (!m_strDir.empty())
            RunShell("rm -rf '" + m_strDir + "'");
    }

    // The stand-in in P serving abc and def, their ping replies nNearMs late to the near end (A for
    // abc, B for def) and nFarMs to the other; the document it wrote in m_strDoc.
    void StartRouters(int nNearMs, int nFarMs)
    {
        const auto router = [&](const char *pszRouter, const char *pszNear, const char *pszLatencies) {
            const std::string strRouter = pszRouter;
            return "{\"ip\":\"" + strRouter.substr(0, strRouter.find(':')) + "\",\"port\":27016,\"delay_ms\":" +
                   std::to_string(nFarMs) + ",\"source_delays\":[{\"prefix\":\"" + pszNear + "\",\"port\":0,\"delay_ms\":" +
                   std::to_string(nNearMs) + "}],\"latencies\":" + pszLatencies + "}";
        };
        const std::string strScript =
            "{\"revision\":7,\"log\":\"" + m_strDir + "/log.jsonl\",\"doc_out\":\"" + m_strDir + "/doc.json\",\"control_ip\":\"" +
            k_szRelayControlAddress + "\",\"pops\":{\"abc\":{\"own_key\":true,\"routers\":[" +
            router(k_rgpszRelayRouters[k_iRelayAbc1], k_szRelayPlayerAddress, R"({"abc":1,"def":30})") + "," +
            router(k_rgpszRelayRouters[k_iRelayAbc2], k_szRelayPlayerAddress, R"({"abc":1,"def":30})") +
            "]},\"def\":{\"routers\":[" + router(k_rgpszRelayRouters[k_iRelayDef], k_szRelayHostAddress, R"({"abc":30,"def":1})") +
            "]}}}";
        m_pStandIn = std::make_unique<knltest::CRouterStandIn>(m_strDir, strScript,
                                                                std::vector<std::string>{ "/usr/sbin/ip", "netns", "exec", m_pnsP->Name() },
                                                                k_szRelayControlAddress);
        ASSERT_TRUE(m_pStandIn->BWaitReady()) << m_pStandIn->Output();
        m_strDoc = ReadFile(m_strDir + "/doc.json");
        ASSERT_FALSE(m_strDoc.empty());
    }
    // demohost --qrn in B with the stand-in's document, the certificate of app 5000, ICE on when
    // nICEImplementation names one (1 the library's own), the library's lines up to nLogLevel in
    // its output, and a stream that lasts until EndStream.
    void StartHost(int nICEImplementation = 0, int nLogLevel = 0)
    {
        std::vector<std::string> vecArgs = DemoHostQRNArgs(m_pnsB->Name(), k_szRelayHostAddress, k_nRelayHostDiscoveryPort, m_strTag);
        // 20 frames a second instead of the host's 60, at the same bit rate: these tests check the
        // road (routes, keepalives, failover), which the packets show, and at 60 the frames'
        // encoding, decoding and drawing took some 250 processor-seconds of a 100-second test
        // under the sanitizers (90 at 20), a third of a two-processor machine's test time.
        vecArgs.insert(vecArgs.end(), { "--duration", "900", "--framerate", "20", "--message-log", m_strTag + ".host.log", "--qrn-leaf", "host5000",
                                        "--qrn-appid", "5000", "--qrn-config", m_strDir + "/doc.json" });
        if (nICEImplementation)
            vecArgs.insert(vecArgs.end(), { "--qrn-ice-impl", std::to_string(nICEImplementation) });
        if (nLogLevel)
            vecArgs.insert(vecArgs.end(), { "--qrn-log", std::to_string(nLogLevel) });
        m_pHost = std::make_unique<CChildProcess>(vecArgs, m_strTag + ".host.out");
        ASSERT_TRUE(BWaitReal([&] { return HostOutput().find("answering discovery") != std::string::npos; }, k_msProcessBound))
            << HostOutput();
    }
    // The service stand-in in P, forwarding signals to the host's discovery port in B.
    void StartService()
    {
        std::string strOut;
        ASSERT_TRUE(BStartServiceStandInInNetns(m_pnsP->Name(), m_strDir, m_strTag, k_szRelayServiceAddress, k_szRelayHostAddress,
                                                k_nRelayHostDiscoveryPort, &m_pService, &m_nHTTPSPort, &strOut))
            << strOut;
    }
    // The routers (their ping delays nNearMs and nFarMs), the host (nICEImplementation,
    // nLogLevel) and the service up, this thread inside A and a private X server for kelvolink.
    void StartRoad(int nNearMs, int nFarMs, int nICEImplementation = 0, int nLogLevel = 0)
    {
        ASSERT_NO_FATAL_FAILURE(StartRouters(nNearMs, nFarMs));
        ASSERT_NO_FATAL_FAILURE(StartHost(nICEImplementation, nLogLevel));
        ASSERT_NO_FATAL_FAILURE(StartService());
        m_pInside = std::make_unique<CInsideNetns>(m_pnsA->Name());
        ASSERT_TRUE(m_pInside->BInside());
        m_pXvfb = std::make_unique<CXvfbDisplay>();
        ASSERT_TRUE(m_pXvfb->BValid()) << "Xvfb did not start";
    }
    // kelvolink's arguments in A: the stand-in's document as its relay configuration, the host in
    // B, the service in P.
    std::vector<std::string> KelvolinkArgs()
    {
        const std::string strConfig = MakeKelvolinkPrefs(PrefsDir(), m_manifest, m_strDoc);
        EXPECT_FALSE(strConfig.empty());
        return KelvolinkQRNArgs(m_manifest, m_strDir, strConfig, k_nRelayHostDiscoveryPort, m_nHTTPSPort, k_szRelayHostAddress,
                                k_szRelayServiceAddress);
    }
    std::string PrefsDir() const { return m_strTag + ".prefs"; }
    std::string KelvolinkLog() const { return ReadFile(PrefsDir() + "/Tarvo Corporation/KelvoLink/streaming_client.log"); }
    std::string HostOutput() const { return ReadFile(m_strTag + ".host.out"); }
    // The host ends its stream (as at the end of its duration).
    void EndStream()
    {
        if (m_pHost)
            m_pHost->BSignal(SIGUSR1);
    }
    // Ends the host's stream when it goes: the way out of a test's steps, whatever happens in them.
    struct CStreamEnd
    {
        QRNRelayRoadTest *m_p;
        ~CStreamEnd() { m_p->EndStream(); }
    };
    // A stand-in command ("ok" expected).
    std::string Control(const std::string &strRouter, const std::string &strSet)
    {
        return m_pStandIn->Control("{\"router\":\"" + strRouter + "\",\"set\":" + strSet + "}");
    }
    // Every router holds each datagram it forwards nMs, each way: the relayed route then measures
    // well behind ICE's direct pair, as relays do, and which transport carries the stream does not
    // turn on a busy machine's noise (the stand-in answers relay-ack requests at once, so without
    // it both routes measure 0-4 ms). False when a router refused it.
    bool BDelayRelayForwarding(int nMs)
    {
        for (const char *pszRouter : k_rgpszRelayRouters) {
            if (Control(pszRouter, "{\"forward_delay_ms\":" + std::to_string(nMs) + "}") != "ok")
                return false;
        }
        return true;
    }
    // Random loss of UDP between A and the routers, each way, by iptables in A (bOn false removes it).
    bool BLossInA(bool bOn, const char *pszProbability = "0.02")
    {
        const std::string strOp = bOn ? " -A " : " -D ";
        const std::string strMatch = std::string(" -m statistic --mode random --probability ") + pszProbability + " -j DROP";
        return RunShell("ip netns exec " + m_pnsA->Name() + " iptables" + strOp + "INPUT -p udp --sport 27016" + strMatch) == 0 &&
               RunShell("ip netns exec " + m_pnsA->Name() + " iptables" + strOp + "OUTPUT -p udp --dport 27016" + strMatch) == 0;
    }
    // The last lines of the stand-in's log, for failure messages.
    std::string StandInTail(size_t nLines = 12) const
    {
        const std::vector<std::string> v = m_pStandIn ? m_pStandIn->LogLines() : std::vector<std::string>{};
        std::string s;
        for (size_t i = v.size() > nLines ? v.size() - nLines : 0; i < v.size(); ++i)
            s += v[i].substr(0, 700) + "\n";
        return s;
    }
    std::string Diagnostics() const
    {
        return "host:\n" + HostOutput().substr(0, 6000) + "\nstand-in:\n" + StandInTail() +
               (m_pStandIn ? m_pStandIn->Output() : std::string());
    }

    std::unique_ptr<CTestNetns> m_pnsA, m_pnsB, m_pnsP;
    std::string m_strDir, m_strTag, m_strDoc;
    std::map<std::string, std::string> m_manifest;
    std::unique_ptr<knltest::CRouterStandIn> m_pStandIn;
    std::unique_ptr<CChildProcess> m_pHost, m_pService;
    int m_nHTTPSPort = 0;
    std::unique_ptr<CInsideNetns> m_pInside;
    std::unique_ptr<CXvfbDisplay> m_pXvfb;
    RelayTraffic m_traffic;
};

} // namespace qrnroad
