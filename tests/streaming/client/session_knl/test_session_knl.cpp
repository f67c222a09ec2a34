// The session client and the network test over UDP through the networking library (transport 5)
// against `demohost --knl` as its own process, with the remote-client service stand-in
// (tools/remoteclientservice, python3, a test CA made here by openssl) on loopback: the library
// client starts once, the transport reaches 'ready', the session streams and describes its path;
// the signalling client opens the service at Connect, sends nothing and stops once after
// Connected, while direct UDP opens no service connection at all; through netimpair (loss,
// jitter, reordering) the stream stays up; the network test is rated; after Kill no library
// thread or descriptor is left.
#include <gtest/gtest.h>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <sstream>

#include "common/crypto/crypto.h"
#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "streaming/client/session/networktest.h"
#include "streaming/client/transport/streamtransport_knl.h"
#include "knl_qrnfixture.h"
#include "tests/common/childprocess.h"
#include "tests/streaming/client/session_demohost/sessiondemohostfixture.h"

namespace
{
// Bounds of waits on real processes: python's start alone took over 20 s on the loaded machine.
constexpr double k_flProcessBoundSeconds = 120.0;


int CountIn(const std::string &sHaystack, const std::string &sNeedle)
{
    int n = 0;
    for (size_t i = sHaystack.find(sNeedle); i != std::string::npos; i = sHaystack.find(sNeedle, i + 1))
        ++n;
    return n;
}

int CountEntries(const char *pszDir)
{
    int n = 0;
    if (DIR *d = opendir(pszDir)) {
        while (dirent *e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// The stand-in service, started once for the whole binary (python's start is slow).
struct ServiceStandIn_t
{
    std::string m_sDir;
    std::unique_ptr<CChildProcess> m_pService;
    int m_nHTTPSPort = 0;
    std::string Log() const
    {
        std::ifstream f(m_sDir + "/service.log");
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
};
ServiceStandIn_t *g_pService = nullptr;

bool BStartService(ServiceStandIn_t *p, std::string *pError)
{
    p->m_sDir = std::string(testing::TempDir()) + "/session_knl_service_" + std::to_string(getpid());
    std::filesystem::create_directories(p->m_sDir);
    const std::string sCA = "cd '" + p->m_sDir + "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=kl-test-ca "
                            "-keyout ca.key -out ca.pem && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 "
                            "-keyout server.key -out server.csr && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
                            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                            "-extfile ext.cnf -out server.pem";
    if (system(("(" + sCA + ") >/dev/null 2>&1").c_str()) != 0) {
        *pError = "openssl could not make the test CA";
        return false;
    }
    // The host's discovery port: nobody answers there (no signal reaches the service here).
    p->m_pService = std::make_unique<CChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", std::string(KL_SOURCE_DIR) + "/tools/remoteclientservice/remoteclientservice.py",
                                 "--cert", p->m_sDir + "/server.pem", "--key", p->m_sDir + "/server.key", "--proto-dir",
                                 std::string(KL_BINARY_DIR) + "/tools/remoteclientservice/py", "--log", p->m_sDir + "/service.log",
                                 "--host-port", std::to_string(knltest::FreeLoopbackPort(SOCK_DGRAM))},
        p->m_sDir + "/service.out");
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(k_flProcessBoundSeconds);
    for (;;) {
        const std::string s = p->m_pService->Output();
        const size_t n = s.find("remoteclientservice https");
        if (n != std::string::npos && s.find('\n', n) != std::string::npos) {
            std::istringstream in(s.substr(n));
            std::string a, b;
            in >> a >> b >> p->m_nHTTPSPort;
            return p->m_nHTTPSPort > 0;
        }
        if (p->m_pService->BExited() || std::chrono::steady_clock::now() > tEnd) {
            *pError = "service: " + s;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

class KNLSessionTest : public DemoHostSessionFixture
{
protected:
    static void SetUpTestSuite()
    {
        g_pService = new ServiceStandIn_t;
        std::string sError;
        if (!BStartService(g_pService, &sError))
            fprintf(stderr, "service stand-in did not start: %s\n", sError.c_str());
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        g_pService->m_pService.reset();
        std::filesystem::remove_all(g_pService->m_sDir, ec);
        delete g_pService;
        g_pService = nullptr;
    }
    void SetUp() override
    {
        DemoHostSessionFixture::SetUp();
        ASSERT_GT(g_pService->m_nHTTPSPort, 0) << "service stand-in";
        // Both realms' hosts: the configuration fetch's third attempt asks the other realm's.
        const std::string sHost = "127.0.0.1:" + std::to_string(g_pService->m_nHTTPSPort);
        SetWebAPIHost(k_EWebAPIHostPublic, sHost.c_str());
        SetWebAPIHost(k_EWebAPIHostChina, sHost.c_str());
        SetWebRequestExtraCAFile((g_pService->m_sDir + "/ca.pem").c_str());
        m_nServiceLogAtStart = g_pService->Log().size();
    }
    void TearDown() override
    {
        DemoHostSessionFixture::TearDown();
        KelvoNetworkingSocketsLib::KelvoDatagramClient_Kill();
        SetWebAPIHost(k_EWebAPIHostPublic, "");
        SetWebAPIHost(k_EWebAPIHostChina, "");
    }
    // What the service logged during this test.
    std::string ServiceLog() const { return g_pService->Log().substr(m_nServiceLogAtStart); }
    static CIPAndPort Loopback(int nPort)
    {
        CIPAddress adr;
        adr.BSetFromString("127.0.0.1");
        return CIPAndPort(adr, (uint16)nPort);
    }
    // Index of the first log line holding the text, -1 when none.
    int LineOf(const std::string &sText)
    {
        std::vector<std::string> vec = m_Log.Lines();
        for (size_t i = 0; i < vec.size(); ++i)
            if (vec[i].find(sText) != std::string::npos)
                return (int)i;
        return -1;
    }
    int CountLog(const std::string &sText)
    {
        int n = 0;
        for (const std::string &s : m_Log.Lines())
            n += s.find(sText) != std::string::npos;
        return n;
    }
    size_t m_nServiceLogAtStart = 0;
};

} // namespace

// The session as the player runs it (threads on): the library client once, 'ready', the stream,
// the detailed description with the host's address; the service opened at Connect and stopped
// once after Connected, with nothing sent; after the stream and Kill nothing of the library is
// left in the process.
TEST_F(KNLSessionTest, StreamsFromTheKNLHostAndLeavesNothingAfterKill)
{
    CDemoHostProcess host({"--knl"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    // The crypto layer keeps its random source open once started: started before the baseline.
    CCrypto::Init();
    uint8 b;
    CCrypto::FillRandomBytes(&b, 1);
    // A sanitizer may add a helper thread of its own with the first thread: one comes and goes
    // before the baseline too.
    std::thread([] {}).join();
    const int nThreadsBefore = CountEntries("/proc/self/task");
    const int nDescriptorsBefore = CountEntries("/proc/self/fd");

    MakeClient(true);
    ASSERT_TRUE(m_pClient->Connect(k_nStreamTransportUDP_KNL, 1, 0, 0, Loopback(host.GetPort()), "", "", false));
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateStreaming); }, k_flProcessBoundSeconds)) << m_pClient->GetSessionState();
    // The detailed description from the refresh a second after Connected.
    const std::string sExpected = "Connected localhost@127.0.0.1:" + std::to_string(host.GetPort()) + " Ping: ";
    ASSERT_TRUE(Pump([&] { return m_pClient->GetTransportDescription().rfind(sExpected, 0) == 0; }, k_flProcessBoundSeconds))
        << m_pClient->GetTransportDescription();
    ASSERT_TRUE(Pump([&] { return CCountingDecoder::s_rgnPackets[1].load() >= 30; }, k_flProcessBoundSeconds));

    EXPECT_EQ(CountLog("Initializing KelvoDatagram client"), 1);
    const int nReady = LineOf("KelvoNetworkingSockets connected state, transport in state 'ready'");
    const int nStopping = LineOf("CStreamTransportClient stopping Remote Client service connection");
    EXPECT_GE(nReady, 0);
    EXPECT_GT(nStopping, nReady);
    EXPECT_EQ(CountLog("CStreamTransportClient stopping Remote Client service connection"), 1);
    EXPECT_EQ(CountLog("CStreamTransportClient starting"), 0);
    // The service was asked for its endpoints at Connect; no packet went to it.
    ASSERT_TRUE(Pump([&] { return CountIn(ServiceLog(), "directory GET") >= 1; }, k_flProcessBoundSeconds)) << ServiceLog();
    EXPECT_EQ(CountIn(ServiceLog(), "remote packet"), 0) << ServiceLog();
    EXPECT_EQ(CountIn(ServiceLog(), "transport signal"), 0) << ServiceLog();

    m_pClient->Shutdown();
    for (int i = 0; i < 20; ++i)
        RunStreamSocketManagerFrame();
    ShutdownStreamSocketManager();
    EXPECT_EQ(CountLog("Last CStreamTransportKelvoNetworkingSocketsBase destroyed, turning off manual poll mode"), 1);
    KelvoNetworkingSocketsLib::KelvoDatagramClient_Kill();
    EXPECT_TRUE(Pump([&] { return CountEntries("/proc/self/task") <= nThreadsBefore; }, 30.0))
        << CountEntries("/proc/self/task") << " threads, " << nThreadsBefore << " before";
    EXPECT_LE(CountEntries("/proc/self/fd"), nDescriptorsBefore);
}

// Direct UDP never needs signalling: no signalling client, so no service connection and neither
// of its lines.
TEST_F(KNLSessionTest, DirectUDPOpensNoServiceConnection)
{
    CDemoHostProcess host({});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    MakeClient(false);
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateStreaming); }, k_flProcessBoundSeconds)) << m_pClient->GetSessionState();
    Settle(1.0);
    EXPECT_EQ(CountLog("CStreamTransportClient"), 0);
    EXPECT_EQ(CountIn(ServiceLog(), "directory GET"), 0) << ServiceLog();
}

// Through netimpair (1 % loss, 5 ms jitter, 5 % reordered) the stream keeps going for several
// seconds of real time without losing its connection.
TEST_F(KNLSessionTest, StaysConnectedThroughLossJitterAndReordering)
{
    CDemoHostProcess host({"--knl"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    const int nRelayPort = knltest::FreeLoopbackPort(SOCK_DGRAM);
    const std::string sRelayOutput = std::string(testing::TempDir()) + "/session_knl_relay_" + std::to_string(getpid()) + ".out";
    CChildProcess relay({std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair", "--listen", std::to_string(nRelayPort), "--target",
                         "127.0.0.1:" + std::to_string(host.GetPort()), "--loss", "0.01", "--jitter", "5", "--reorder", "0.05",
                         "--seed", "7"},
                        sRelayOutput);
    MakeClient(true);
    ASSERT_TRUE(m_pClient->Connect(k_nStreamTransportUDP_KNL, 1, 0, 0, Loopback(nRelayPort), "", "", false));
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateStreaming); }, k_flProcessBoundSeconds)) << m_pClient->GetSessionState();
    const uint64 nVideoAtStart = CCountingDecoder::s_rgnPackets[1].load();
    Settle(6.0);
    EXPECT_TRUE(BState(k_ESessionStateStreaming)) << m_pClient->GetSessionState();
    EXPECT_GT(CCountingDecoder::s_rgnPackets[1].load(), nVideoAtStart + 60);
    EXPECT_EQ(LineOf("Closed by peer"), -1);
    EXPECT_EQ(LineOf("KelvoNetworkingSockets Problem"), -1);
    relay.End();
    unlink(sRelayOutput.c_str());
}

// The network test over transport 5 ends complete with a rating, and its signalling client
// follows the same rules as the session's.
TEST_F(KNLSessionTest, NetworkTestIsRated)
{
    CDemoHostProcess host({"--knl"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    {
        CNetworkTest test;
        test.SetSessionKey((const uint8 *)k_sDemoSessionKey.data(), (uint32)k_sDemoSessionKey.size());
        ASSERT_TRUE(test.Start(1, k_nStreamTransportUDP_KNL, 0, Loopback(host.GetPort()), "", "", false));
        auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(k_flProcessBoundSeconds);
        while (test.GetStatus() == k_ENetworkTestStatusRunning && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusComplete);
    }
    const int nRated = LineOf("Network test complete, average network time: ");
    ASSERT_GE(nRated, 0);
    const std::string sLine = m_Log.Lines()[nRated];
    EXPECT_TRUE(sLine.find("result: excellent") != std::string::npos || sLine.find("result: fair") != std::string::npos ||
                sLine.find("result: poor") != std::string::npos)
        << sLine;
    EXPECT_EQ(CountLog("CStreamTransportClient stopping Remote Client service connection"), 1);
    EXPECT_GT(LineOf("CStreamTransportClient stopping Remote Client service connection"),
              LineOf("KelvoNetworkingSockets connected state, transport in state 'ready'"));
}
