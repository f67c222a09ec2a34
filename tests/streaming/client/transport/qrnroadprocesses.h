// The real processes of the relay and P2P stream transport's road, shared by its tests: the
// remote-client service stand-in that forwards transport signals to the demo host's discovery
// port, the relay configuration file and trusted root kelvolink reads, and kelvolink's arguments
// for transport 4, and kelvolink's run to its end with what a stream over the connection leaves.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/childprocess.h"
#include "tests/common/realwait.h"
#include "tests/common/remoteclientservicechild.h"
#include "tests/common/xvfbdisplay.h"
#include "tools/common/knl_pkifile.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"

namespace qrnroad {

const uint64 k_ulHostClientID = 0x4b4c51524e484f53ull;
const uint64 k_ulHostAccount = (1ull << 56) | 0x00100000000003ull;
const char k_szKeyHex[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";
// Bound of waits on processes: only there to end a broken run.
const int k_msProcessBound = 120000;
// How long the demo host streams to kelvolink (--duration): long enough for the player's status
// line of the library connection (every 5 s once connected).
const char k_szStreamSeconds[] = "9";

// The lines of a log holding a text, in order.
inline std::vector<std::string> LinesWith(const std::string &s, const std::string &strNeedle)
{
    std::vector<std::string> vec;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);)
        if (line.find(strNeedle) != std::string::npos)
            vec.push_back(line);
    return vec;
}

// The library connection's status lines kelvolink has logged so far.
inline std::vector<std::string> StatusLines(const std::string &strLog)
{
    return LinesWith(strLog, "KelvoNetworkingSockets connection: ");
}

// Whether the last status line logged so far begins with strPrefix (false when there is none).
inline bool BLastStatusBegins(const std::string &strLog, const std::string &strPrefix)
{
    const std::vector<std::string> v = StatusLines(strLog);
    return !v.empty() && v.back().find("KelvoNetworkingSockets connection: " + strPrefix) != std::string::npos;
}

// A port of the socket type on 127.0.0.1 that was free a moment ago.
inline int FreePort(int nType)
{
    const int h = socket(AF_INET, nType, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t cb = sizeof(sin);
    bind(h, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
    getsockname(h, reinterpret_cast<sockaddr *>(&sin), &cb);
    close(h);
    return ntohs(sin.sin_port);
}

// The service stand-in's options that make it carry transport signals to the demo host (its
// discovery port nHostPort) as the host's account, logging what it decodes to strTag.service.log.
inline std::vector<std::string> ServiceStandInOptions(const std::string &strTag, int nHostPort)
{
    return { "--log", strTag + ".service.log", "--host-client-id", std::to_string(k_ulHostClientID), "--host-kelvoid",
             std::to_string(k_ulHostAccount), "--signal-key", k_szKeyHex, "--host-port", std::to_string(nHostPort),
             "--signals-to-host" };
}

// The service stand-in in network namespace strNetns on strBind, with the web CA's server
// certificate of strDir, carrying signals to the demo host at strHostAddress:nHostPort (its
// options ServiceStandInOptions). False when it did not print its ports within the bound (its
// output in *pOut; the process is left to *ppChild to end); *pnHTTPSPort its HTTPS port.
inline bool BStartServiceStandInInNetns(const std::string &strNetns, const std::string &strDir, const std::string &strTag,
                                        const std::string &strBind, const std::string &strHostAddress, int nHostPort,
                                        std::unique_ptr<CChildProcess> *ppChild, int *pnHTTPSPort, std::string *pOut)
{
    std::vector<std::string> vecOptions = ServiceStandInOptions(strTag, nHostPort);
    vecOptions.insert(vecOptions.end(), { "--bind", strBind, "--host-address", strHostAddress });
    CRemoteClientServicePorts ports;
    const bool bStarted = BStartRemoteClientService({ "/usr/sbin/ip", "netns", "exec", strNetns }, strDir, vecOptions,
                                                    strTag + ".service.out", k_msProcessBound, ppChild, &ports, pOut);
    *pnHTTPSPort = ports.m_nHTTPS;
    return bStarted;
}

// demohost --qrn's command line in network namespace strNetns: the session key, its discovery port
// nDiscoveryPort on strAddress (where it also streams), answering as the host's client id and
// account, its discovery log beside strTag, the test PKI, no web API. The caller adds the
// certificate's leaf and the rest.
inline std::vector<std::string> DemoHostQRNArgs(const std::string &strNetns, const std::string &strAddress, int nDiscoveryPort,
                                                const std::string &strTag)
{
    return { "/usr/sbin/ip", "netns", "exec", strNetns, std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--address",
             strAddress, "--key", k_szKeyHex, "--discovery", "--discovery-port", std::to_string(nDiscoveryPort),
             "--discovery-bind", strAddress, "--discovery-id", std::to_string(k_ulHostClientID), "--discovery-kelvoid",
             std::to_string(k_ulHostAccount), "--discovery-log", strTag + ".discovery.log", "--qrn", "--qrn-pki", KNL_PKI_DIR,
             "--qrn-webapi", "127.0.0.1:9" };
}

// The remote-client service stand-in on 127.0.0.1 (of the caller's network namespace), with the
// web CA's server certificate of strDir, forwarding transport signals to the demo host's
// discovery port nHostPort on 127.0.0.1 and logging what it decodes to strTag.service.log.
struct CServiceStandIn
{
    // False when it did not print its ports within the bound (its output in *pOut).
    bool BStart(const std::string &strDir, const std::string &strTag, int nHostPort, std::string *pOut)
    {
        m_strLog = strTag + ".service.log";
        CRemoteClientServicePorts ports;
        const bool bStarted = BStartRemoteClientService(
            {}, strDir, ServiceStandInOptions(strTag, nHostPort),
            strTag + ".service.out", k_msProcessBound, &m_pProcess, &ports, pOut);
        m_nHTTPSPort = ports.m_nHTTPS;
        m_nWSSPort = ports.m_nWSS;
        m_nControlPort = ports.m_nControl;
        return bStarted;
    }
    std::string Log() const { return ReadFile(m_strLog); }

    std::unique_ptr<CChildProcess> m_pProcess;
    std::string m_strLog;
    int m_nHTTPSPort = 0, m_nWSSPort = 0, m_nControlPort = 0;
};

// The relay configuration file kelvolink reads (--qrn_config), as the network configuration
// delivers it: the test PKI's CA d as signing CA and one POP whose router is nRouterPort on
// 127.0.0.1, which nobody serves.
inline void WriteTestRelayConfig(const std::string &strPath, std::map<std::string, std::string> &manifest, int nRouterPort)
{
    std::ofstream(strPath) << R"({"revision":1,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",)"
                           << R"("certs":[")" << manifest["cert.d_root"] << R"("],"pops":{"tst":{"relays":[{"ipv4":"127.0.0.1",)"
                           << R"("port_range":[)" << nRouterPort << "," << nRouterPort << "]}]}}}";
}

// kelvolink's stream-client arguments for transport 4 as a user runs it: the streaming client's
// account certificate for app 5000, the library's root from --root-key, the relay configuration
// file, the server nServerPort on pszServerAddress, the service stand-in at nHTTPSPort on
// pszWebAPIAddress with the web CA of strDir, the host's account as the signals' target, and the
// session key.
inline std::vector<std::string> KelvolinkQRNArgs(std::map<std::string, std::string> &manifest, const std::string &strDir,
                                                 const std::string &strConfig, int nServerPort, int nHTTPSPort,
                                                 const char *pszServerAddress = "127.0.0.1",
                                                 const char *pszWebAPIAddress = "127.0.0.1")
{
    std::string strRoot = manifest["roottext"];
    std::replace(strRoot.begin(), strRoot.end(), '|', ' ');
    return { "--transport", "k_EStreamTransportQRN", "--cert", knltest::TestPKILeafBlobBase64(manifest, "client5000"), "--server",
             std::string(pszServerAddress) + ":" + std::to_string(nServerPort), "--kelvoid", std::to_string(k_ulHostAccount),
             "--web-api-host", std::string(pszWebAPIAddress) + ":" + std::to_string(nHTTPSPort), "--web-ca-file",
             strDir + "/ca.pem", "--root-key", strRoot, "--qrn_config", strConfig, k_szKeyHex };
}

// A preferences folder for kelvolink at strPrefs (made here) holding a relay configuration: the
// document strDoc (a JSON object, e.g. the router stand-in's) as qrn_config.txt with the test
// PKI's CA d added as its signing CA, or without one the test configuration whose router nobody
// serves. The configuration file's path, empty when the folder could not be made.
inline std::string MakeKelvolinkPrefs(const std::string &strPrefs, std::map<std::string, std::string> &manifest,
                                      const std::string &strDoc = {})
{
    if (mkdir(strPrefs.c_str(), 0700) != 0)
        return {};
    if (strDoc.empty()) {
        const std::string strConfig = strPrefs + "/test_qrn_config.txt";
        WriteTestRelayConfig(strConfig, manifest, FreePort(SOCK_DGRAM));
        return strConfig;
    }
    const std::string strConfig = strPrefs + "/qrn_config.txt";
    std::ofstream(strConfig) << "{\"certs\":[\"" << manifest["cert.d_root"] << "\"]," << strDoc.substr(strDoc.find('{') + 1);
    return strConfig;
}

// What kelvolink left at its end: its exit status (-1 when it had to be killed), its output and
// its log.
struct CKelvolinkEnd
{
    int m_nExit = -1;
    std::string m_strOutput, m_strLog;
};

// kelvolink with vecArgs under the X server, its data in strPrefs, run to its end (a failure
// when it has not ended within the bound); fnWhileRunning, when given, runs once it has started
// (the test's steps while it streams).
inline CKelvolinkEnd RunKelvolinkToItsEnd(const CXvfbDisplay &xvfb, const std::vector<std::string> &vecArgs,
                                          const std::string &strPrefs,
                                          const std::function<void(CKelvolinkProcess &)> &fnWhileRunning = {})
{
    CKelvolinkEnd end;
    {
        CKelvolinkProcess kelvolink(xvfb, vecArgs, strPrefs);
        if (fnWhileRunning)
            fnWhileRunning(kelvolink);
        EXPECT_TRUE(WaitFor([&] { return !kelvolink.BRunning(); }, 240)) << kelvolink.Report();
        end.m_nExit = kelvolink.Wait(0);
        end.m_strOutput = kelvolink.Output();
    }
    end.m_strLog = ReadFile(strPrefs + "/Tarvo Corporation/KelvoLink/streaming_client.log");
    return end;
}

// kelvolink streamed from the demo host (its output strHost) over the library connection to
// the stream's end and exited 0: connected once, every status line of the connection beginning
// with strStatus, a decoded frame shown, the session's summary counting decoded frames.
inline void ExpectKelvolinkStreamedOverTheConnection(const CKelvolinkEnd &end, const std::string &strHost,
                                                     const std::string &strStatus)
{
    const std::string &strLog = end.m_strLog;
    EXPECT_EQ(end.m_nExit, 0) << end.m_strOutput << strLog << strHost;
    EXPECT_EQ(CountText(strLog, "KelvoNetworkingSockets connected state, transport in state 'ready'"), 1) << strLog;
    const std::vector<std::string> vecStatus = LinesWith(strLog, "KelvoNetworkingSockets connection: ");
    ASSERT_FALSE(vecStatus.empty()) << strLog;
    for (const std::string &strLine : vecStatus)
        EXPECT_NE(strLine.find("KelvoNetworkingSockets connection: " + strStatus), std::string::npos) << strLine;
    EXPECT_NE(strHost.find("qrn connection state Connected"), std::string::npos) << strHost;
    EXPECT_EQ(CountText(strHost, "qrn stream over the connection"), 1) << strHost;
    EXPECT_NE(strLog.find("Start-up screen closed"), std::string::npos) << "a decoded frame was shown: " << strLog;
    EXPECT_NE(strLog.find("Session state Streaming -> StreamStopping"), std::string::npos) << strLog;
    const std::vector<std::string> vecSummary = LinesWith(strLog, "Streaming session complete, ");
    ASSERT_EQ(vecSummary.size(), 1u) << strLog;
    float flMs = 0, flStddev = 0, flLoss = 100;
    ASSERT_EQ(std::sscanf(vecSummary[0].c_str() + vecSummary[0].find("average network time"),
                          "average network time: %fms, stddev: %fms, %f percent frame loss", &flMs, &flStddev, &flLoss),
              3)
        << vecSummary[0];
    // The figure counts frame ids the player never got, over all the frames of the stream (frames
    // a stalled host skipped, "video skipped" in its message log, take no id), and a road that
    // silences a router loses the frames due until both ends have moved to their backups, so the
    // figure varies from run to run: the session's counters only have to show decoded frames.
    EXPECT_LT(flLoss, 100.0f) << vecSummary[0];
    EXPECT_EQ(CountText(strLog, "Last CStreamTransportKelvoNetworkingSocketsBase destroyed"), 1) << strLog;
    EXPECT_EQ(end.m_strOutput.find("ERROR: AddressSanitizer"), std::string::npos) << end.m_strOutput;
}

} // namespace qrnroad
