// The relay and P2P stream transport's road to the host, with real processes on 127.0.0.1: this
// test's transport and its signalling client, the remote-client service stand-in forwarding
// transport signals to a demo host (demohost --qrn) and its answers back, decoding every qrn
// entry with protoc's classes. Every side trusts the test PKI's root through the root-key
// setting. The connect request reaches the host as one entry with its fields and a verified
// HMAC, the ConnectOK comes back and both ends find their route; with no route both give up
// on their initial time-out and the service connection closes. Signals made before the service
// is up, or while its socket is lost, go out once and in order; a reply with a changed token is
// dropped, and one signed with another key is refused by the host. kelvolink itself, in a
// window under Xvfb, takes the same road and reports the failed connection without a route.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/crypto/crypto.h"
#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "streaming/client/servers/remoteclientsession.h"
#include "streaming/client/transport/streamtransportqrn.h"
#include "tests/common/childprocess.h"
#include "tests/common/realwait.h"
#include "tests/common/testwebca.h"
#include "tests/common/xvfbdisplay.h"
#include "tools/common/knl_pkifile.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/streaming/client/transport/qrnroadprocesses.h"
#include "tests/streaming/client/transport/transportclientloop.h"
#include "tests/streaming/common/transport/transporttesthelpers.h"

using namespace KelvoNetworkingSocketsLib;
using namespace qrnroad;

namespace {

// Bound of real-time protocol steps: only there to end a broken run.
const int k_msStepBound = 90000;

std::string PayloadDigest(const CTransportSignalMsg &msg)
{
    const std::string s = msg.SerializeAsString();
    uint8 rgub[32];
    CCrypto::SHA256(reinterpret_cast<const uint8 *>(s.data()), s.size(), rgub);
    char sz[65];
    CCrypto::HexEncode(rgub, 8, sz, sizeof(sz));
    std::string str = sz;
    for (char &c : str)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return str;
}

// The transport under test, recording the digest of every signal it hands to the signalling
// client (what the service logs of each signal it gets).
class CRecordingTransport final : public IStreamTransport
{
public:
    explicit CRecordingTransport(CStreamTransportQRN *pInner) : m_pInner(pInner) {}
    int AddRef() override { return ++m_nRef; }
    int Release() override
    {
        const int n = --m_nRef;
        if (n == 0) {
            m_pInner->Release();
            delete this;
        }
        return n;
    }
    bool BInit() override { return m_pInner->BInit(); }
    EStreamTransportState UpdateConnection() override { return m_pInner->UpdateConnection(); }
    bool BGetOutgoingSignal(CTransportSignalMsg *pMsg) override
    {
        if (!m_pInner->BGetOutgoingSignal(pMsg))
            return false;
        m_vecDigests.push_back(PayloadDigest(*pMsg));
        return true;
    }
    bool BHandleTransportSignal(const CTransportSignalMsg &msg) override { return m_pInner->BHandleTransportSignal(msg); }
    bool BNeedsSignaling() override { return m_pInner->BNeedsSignaling(); }
    CUtlString GetDescription() override { return m_pInner->GetDescription(); }
    bool WaitForPackets(int nTimeoutMs) override { return m_pInner->WaitForPackets(nTimeoutMs); }
    EStreamSendResult SendPacket(CStreamPacket *p) override { return m_pInner->SendPacket(p); }
    EStreamReceiveResult ReceivePacket(CStreamPacket **pp) override { return m_pInner->ReceivePacket(pp); }
    bool BBindToPort(uint16 n) override { return m_pInner->BBindToPort(n); }
    uint16 GetBoundPort() override { return m_pInner->GetBoundPort(); }

    CStreamTransportQRN *const m_pInner;
    std::vector<std::string> m_vecDigests;

private:
    ~CRecordingTransport() override = default;
    int m_nRef = 1;
};

class QRNRoadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char szDir[] = "/tmp/kl_qrnroad_XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        s_strDir = szDir;
        ASSERT_TRUE(BMakeTestWebCA(s_strDir));
        SetWebRequestExtraCAFile((s_strDir + "/ca.pem").c_str());
        s_manifest = knltest::ReadPKIManifest(KNL_PKI_DIR);
        char szErr[1024] = {};
        ASSERT_TRUE(knltest::BTrustTestPKI(s_manifest, szErr)) << szErr;
        SetUniverseAndRealm(false, 1);
        SetAppID(730);
    }
    static void TearDownTestSuite()
    {
        KelvoDatagramClient_Kill();
        SetWebRequestExtraCAFile(nullptr);
        SetWebAPIHost(k_EWebAPIHostPublic, "webapi.kelvo.invalid");
        SetWebAPIHost(k_EWebAPIHostChina, "webapi.kelvo-cn.invalid");
        if (!s_strDir.empty())
            system(("rm -rf '" + s_strDir + "'").c_str());
    }
    void SetUp() override
    {
        static int s_nTest = 0;
        m_strTag = s_strDir + "/t" + std::to_string(++s_nTest);
        for (size_t i = 0; i + 1 < sizeof(k_szKeyHex); i += 2)
            m_vecKey.push_back(uint8(std::stoi(std::string(k_szKeyHex + i, 2), nullptr, 16)));
        // Until the service is up its address is a closed port.
        const std::string strClosed = "127.0.0.1:" + std::to_string(FreePort(SOCK_STREAM));
        SetWebAPIHost(k_EWebAPIHostPublic, strClosed.c_str());
        SetWebAPIHost(k_EWebAPIHostChina, strClosed.c_str());
    }
    void TearDown() override
    {
        m_pClient.reset();
        if (m_pTransport)
            m_pTransport->Release();
        m_pService.reset();
        m_pHost.reset();
    }

    // The host presents the PKI leaf's certificate for that app id.
    void StartHost(const std::string &strLeaf = "bob", int nAppID = 730)
    {
        m_nHostPort = FreePort(SOCK_DGRAM);
        m_pHost = std::make_unique<CChildProcess>(
            std::vector<std::string>{ std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--address", "127.0.0.1", "--key",
                                      k_szKeyHex, "--discovery", "--discovery-port", std::to_string(m_nHostPort),
                                      "--discovery-bind", "127.0.0.1", "--discovery-id", std::to_string(k_ulHostClientID),
                                      "--discovery-kelvoid", std::to_string(k_ulHostAccount), "--discovery-log",
                                      m_strTag + ".discovery.log", "--qrn", "--qrn-pki", KNL_PKI_DIR, "--qrn-leaf", strLeaf,
                                      "--qrn-appid", std::to_string(nAppID), "--qrn-webapi", "127.0.0.1:" + std::to_string(FreePort(SOCK_STREAM)) },
            m_strTag + ".host.out");
        ASSERT_TRUE(BWaitReal([&] { return HostOutput().find("answering discovery") != std::string::npos; }, k_msProcessBound))
            << HostOutput();
    }
    void StartService()
    {
        m_pService = std::make_unique<CServiceStandIn>();
        std::string strOut;
        ASSERT_TRUE(m_pService->BStart(s_strDir, m_strTag, m_nHostPort, &strOut)) << strOut;
        m_strServiceLog = m_pService->m_strLog;
        m_nHTTPSPort = m_pService->m_nHTTPSPort;
        m_nControlPort = m_pService->m_nControlPort;
        SetWebAPIHost(k_EWebAPIHostPublic, ("127.0.0.1:" + std::to_string(m_nHTTPSPort)).c_str());
    }
    void Command(const std::string &strCommand)
    {
        const int h = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sin.sin_port = htons(uint16(m_nControlPort));
        sendto(h, strCommand.data(), strCommand.size(), 0, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
        close(h);
        ASSERT_TRUE(BWaitReal([&] { return ServiceLog().find("control " + strCommand) != std::string::npos; }, k_msProcessBound));
    }
    // The client transport (alice's certificate, ICE off) and its signalling client.
    void StartClient()
    {
        auto *pQRN = new CStreamTransportQRN(true, knltest::TestPKILeafBlobBase64(s_manifest, "alice").c_str(), "", false);
        m_pTransport = new CRecordingTransport(pQRN);
        ASSERT_TRUE(m_pTransport->BInit());
        m_pClient = std::make_unique<CStreamTransportClient>(m_pTransport, 1, 0, k_ulHostAccount, m_vecKey.data(),
                                                             uint32(m_vecKey.size()));
    }
    // One pass of the owner's loop: the library polled, then the signalling client.
    void Pass() { RunTransportClientPass(*m_pTransport, *m_pClient); }
    bool BPassUntil(const std::function<bool()> &fnDone, int nMilliseconds = k_msStepBound)
    {
        return BRunTransportClientUntil(*m_pTransport, *m_pClient, fnDone, nMilliseconds);
    }
    int ClientConnectionState() const
    {
        KelvoNetConnectionInfo_t info;
        IKelvoNetworkingSockets *pSockets = GetKelvoNetworkingSocketsClient();
        const HKelvoNetConnection h = m_pTransport->m_pInner->GetConnection();
        return pSockets && h != k_HKelvoNetConnection_Invalid && pSockets->GetConnectionInfo(h, &info) ? int(info.m_eState) : 0;
    }
    int SessionState() { return m_pClient->GetSession()->GetState(); }
    std::string HostOutput() const { return ReadFile(m_strTag + ".host.out"); }
    std::string ServiceLog() const { return ReadFile(m_strServiceLog); }
    // The digests of the transport signals the service got, in order.
    std::vector<std::string> ServiceDigests() const
    {
        std::vector<std::string> vec;
        for (const std::string &line : LinesWith(ServiceLog(), "transport signal from client id"))
            vec.push_back(line.substr(line.rfind(' ') + 1));
        return vec;
    }
    bool BBothFindingRoute() const
    {
        return ClientConnectionState() == k_EKelvoNetworkingConnectionState_FindingRoute &&
               HostOutput().find("qrn connection state FindingRoute") != std::string::npos;
    }

    // The connect request as the service decoded it: the first signal's qrn entries, each with
    // the identity, the connection id, the certificate and crypto info, ports 0 (the default,
    // so not written), and the reliable-message ack; its token verified by the service and by
    // the host, which accepted once and whose ConnectOK came back signed. The library sends the
    // request again while no ConnectOK is back, and the signals the service connection could
    // not take yet go out as one: on a loaded machine the first signal holds several entries,
    // all the same connection's request.
    void ExpectTheConnectRequestAndItsConnectOK() const
    {
        const std::string strService = ServiceLog();
        const std::vector<std::string> vecSignals = LinesWith(strService, "qrn signal to host");
        ASSERT_FALSE(vecSignals.empty()) << strService;
        std::smatch count;
        ASSERT_TRUE(std::regex_search(vecSignals[0], count, std::regex("qrn signal to host ([0-9]+) entries"))) << vecSignals[0];
        const size_t nEntries = std::stoul(count[1].str());
        ASSERT_GE(nEntries, 1u) << vecSignals[0];
        const std::vector<std::string> vecEntries = LinesWith(strService, "qrn entry to host");
        ASSERT_GE(vecEntries.size(), nEntries) << strService;
        const std::regex reConnectionID("from_connection_id: ([0-9]+)");
        std::string strConnectionID;
        for (size_t i = 0; i < nEntries; ++i) {
            const std::string &strRequest = vecEntries[i];
            for (const char *pszField : { "from_identity: \"", "from_connection_id: ", "connect_request {", "cert {", "crypt {",
                                          "ack_reliable_msg: " })
                EXPECT_NE(strRequest.find(pszField), std::string::npos) << pszField << " in " << strRequest;
            EXPECT_FALSE(std::regex_search(strRequest, std::regex("_virtual_port: [1-9-]"))) << strRequest;
            std::smatch id;
            ASSERT_TRUE(std::regex_search(strRequest, id, reConnectionID)) << strRequest;
            if (i == 0)
                strConnectionID = id[1].str();
            EXPECT_EQ(id[1].str(), strConnectionID) << "one connection's request: " << strRequest;
        }
        EXPECT_EQ(CountText(strService, "hmac bad"), 0) << strService;
        const std::string strHost = HostOutput();
        EXPECT_NE(strHost.find("qrn signal hmac ok, " + std::to_string(nEntries) + " entries"), std::string::npos)
            << "the same first signal at the host: " << strHost;
        EXPECT_EQ(CountText(strHost, "qrn signal hmac bad"), 0) << strHost;
        EXPECT_EQ(CountText(strHost, "qrn connect request accepted"), 1) << strHost;
        EXPECT_EQ(CountText(strHost, ".invalid"), 0) << "the host's web requests stay on loopback: " << strHost;
        EXPECT_NE(strService.find("host transport signal: hmac ok"), std::string::npos);
        EXPECT_FALSE(LinesWith(strService, "qrn entry from host").empty()) << strService;
        EXPECT_FALSE(LinesWith(strService, "connect_ok {").empty()) << strService;
    }

    static std::string s_strDir;
    static std::map<std::string, std::string> s_manifest;
    std::string m_strTag, m_strServiceLog;
    std::vector<uint8> m_vecKey;
    int m_nHostPort = 0, m_nHTTPSPort = 0, m_nControlPort = 0;
    std::unique_ptr<CChildProcess> m_pHost;
    std::unique_ptr<CServiceStandIn> m_pService;
    CRecordingTransport *m_pTransport = nullptr;
    std::unique_ptr<CStreamTransportClient> m_pClient;
};
std::string QRNRoadTest::s_strDir;
std::map<std::string, std::string> QRNRoadTest::s_manifest;

TEST_F(QRNRoadTest, ConnectRequestReachesTheHostBothFindTheirRouteAndGiveUpOnTheInitialTimeout)
{
    CLogCapture log;
    StartHost();
    StartService();
    StartClient();
    ASSERT_TRUE(BPassUntil([&] { return BBothFindingRoute(); })) << ServiceLog() << HostOutput();

    ExpectTheConnectRequestAndItsConnectOK();
    EXPECT_GT(log.Count("] finding route"), 0) << "the client's library logs its FindingRoute";
    EXPECT_EQ(log.Count("Couldn't process transport signal reply packet"), 0);

    // No route: while the transport needs signalling the service connection stays up; both
    // ends give up on their 20 s initial time-out, and the client's pass then closes it.
    const auto tFindingRoute = std::chrono::steady_clock::now();
    int nLostSession = 0;
    ASSERT_TRUE(BPassUntil([&] {
        nLostSession += m_pTransport->BNeedsSignaling() && SessionState() != k_ERemoteClientSessionConnected;
        return !m_pTransport->BNeedsSignaling();
    }));
    EXPECT_EQ(nLostSession, 0);
    // The host gave up first and told the client, or the client gave up itself.
    const int eEnd = m_pTransport->UpdateConnection();
    EXPECT_TRUE(eEnd == k_EStreamTransportStateClosed || eEnd == k_EStreamTransportStateFailed) << eEnd;
    EXPECT_EQ(log.Count("CStreamTransportClient stopping Remote Client service connection"), 0);
    ASSERT_TRUE(BWaitReal([&] { return HostOutput().find("qrn connection ended") != std::string::npos; }, k_msStepBound))
        << HostOutput();
    EXPECT_LT(std::chrono::steady_clock::now() - tFindingRoute, std::chrono::seconds(21 + 40)) << "bounded by the time-out";
    Pass();
    EXPECT_EQ(log.Count("CStreamTransportClient stopping Remote Client service connection"), 1);
    EXPECT_EQ(SessionState(), k_ERemoteClientSessionIdle);
    EXPECT_FALSE(m_pTransport->BNeedsSignaling());
    Pass();
    EXPECT_EQ(log.Count("CStreamTransportClient stopping Remote Client service connection"), 1) << "once";
}

TEST_F(QRNRoadTest, SignalsBeforeTheServiceAndAcrossADroppedSocketGoOutOnceInOrder)
{
    // No host answers here, so the transport keeps sending connect requests (given time enough
    // on a loaded machine); the service runs, but the client reaches it only later: until then
    // its address is a closed port.
    m_nHostPort = FreePort(SOCK_DGRAM);
    const std::string strClosed = "127.0.0.1:" + std::to_string(FreePort(SOCK_STREAM));
    StartService();
    SetWebAPIHost(k_EWebAPIHostPublic, strClosed.c_str());
    StartClient();
    Pass();
    const int32 nLongTimeout = 600000;
    GetKelvoNetworkingUtils()->SetConfigValue(k_EKelvoNetworkingConfig_TimeoutInitial, k_EKelvoNetworkingConfigScope_Connection,
                                              intptr_t(m_pTransport->m_pInner->GetConnection()),
                                              k_EKelvoNetworkingConfigType_Int32, &nLongTimeout);
    ASSERT_TRUE(BPassUntil([&] { return m_pClient->GetPendingSignalCount() >= 2; }));
    EXPECT_EQ(CountText(ServiceLog(), "websocket open"), 0);
    SetWebAPIHost(k_EWebAPIHostPublic, ("127.0.0.1:" + std::to_string(m_nHTTPSPort)).c_str());
    ASSERT_TRUE(BPassUntil([&] { return m_pClient->GetPendingSignalCount() == 0 && SessionState() == k_ERemoteClientSessionConnected; }))
        << ServiceLog();
    // With no pass running nothing new is sent: what the service got is all the transport made.
    const auto fnAllArrived = [&] { return ServiceDigests().size() >= m_pTransport->m_vecDigests.size(); };
    ASSERT_TRUE(BWaitReal(fnAllArrived, k_msStepBound));
    EXPECT_EQ(ServiceDigests(), m_pTransport->m_vecDigests) << "each once, in the order made";

    // A lost socket, and the service refusing sessions for a while: the signals made meanwhile
    // stay queued, and once it accepts again the next pass starts the connection and sends them.
    Command("refuse-create on");
    Command("drop");
    ASSERT_TRUE(BWaitReal(
        [&] {
            m_pClient->GetSession()->RunFrame();
            return SessionState() != k_ERemoteClientSessionConnected;
        },
        k_msStepBound));
    ASSERT_TRUE(BPassUntil([&] { return m_pClient->GetPendingSignalCount() >= 2; })) << ServiceLog();
    Command("refuse-create off");
    ASSERT_TRUE(BPassUntil([&] { return m_pClient->GetPendingSignalCount() == 0 && SessionState() == k_ERemoteClientSessionConnected; }))
        << ServiceLog();
    EXPECT_GE(CountText(ServiceLog(), "websocket open"), 2);
    ASSERT_TRUE(BWaitReal(fnAllArrived, k_msStepBound));
    EXPECT_EQ(ServiceDigests(), m_pTransport->m_vecDigests) << "each once, in the order made";
}

TEST_F(QRNRoadTest, AReplyWithAChangedTokenIsDropped)
{
    CLogCapture log;
    StartHost();
    StartService();
    Command("bad-token on");
    StartClient();
    ASSERT_TRUE(BPassUntil([&] { return log.Count("Couldn't process transport signal reply packet") > 0; })) << ServiceLog();
    EXPECT_EQ(ClientConnectionState(), k_EKelvoNetworkingConnectionState_Connecting) << "the ConnectOK never reached it";
    Command("bad-token off");
    ASSERT_TRUE(BPassUntil([&] { return BBothFindingRoute(); })) << ServiceLog() << HostOutput();
}

TEST_F(QRNRoadTest, TheHostRefusesSignalsSignedWithAnotherKey)
{
    StartHost();
    StartService();
    m_vecKey[0] ^= 1;
    StartClient();
    ASSERT_TRUE(BPassUntil([&] { return CountText(HostOutput(), "qrn signal hmac bad") >= 2; })) << HostOutput();
    EXPECT_EQ(CountText(HostOutput(), "qrn signal hmac ok"), 0);
    EXPECT_EQ(CountText(HostOutput(), "qrn connect request accepted"), 0);
    EXPECT_EQ(ClientConnectionState(), k_EKelvoNetworkingConnectionState_Connecting);
}

// kelvolink as a user runs it over transport 4, in a window under a private X server: the
// library's root from --root-key, the signing CA from the relay configuration file (as the
// network configuration delivers it, with one POP whose router is a loopback port nobody
// serves), the streaming client's account certificate for its app 5000, and the host's account
// as the signals' target. The connect request reaches the host and both ends find their route;
// with no route the player reports the failed connection 10 s after connecting and ends with
// the failed status, and the host's connection ends on its own 20 s initial time-out.
TEST_F(QRNRoadTest, KelvolinkReportsTheFailedConnectionAfterTenSecondsAndTheHostTimesOut)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    StartHost("host5000", 5000);
    StartService();
    const std::string strPrefs = m_strTag + ".prefs";
    ASSERT_EQ(mkdir(strPrefs.c_str(), 0700), 0);
    const std::string strConfig = strPrefs + "/test_qrn_config.txt";
    WriteTestRelayConfig(strConfig, s_manifest, FreePort(SOCK_DGRAM));
    const std::string strLogPath = strPrefs + "/Tarvo Corporation/KelvoLink/streaming_client.log";
    const auto fnLog = [&] { return ReadFile(strLogPath); };
    int nExit = -1;
    {
        CKelvolinkProcess kelvolink(xvfb, KelvolinkQRNArgs(s_manifest, s_strDir, strConfig, m_nHostPort, m_nHTTPSPort), strPrefs);
        ASSERT_TRUE(BWaitReal(
            [&] {
                return CountText(HostOutput(), "qrn connect request accepted") > 0 || CountText(fnLog(), "Couldn't connect") > 0;
            },
            k_msProcessBound));
        ASSERT_EQ(CountText(HostOutput(), "qrn connect request accepted"), 1) << ServiceLog() << HostOutput() << kelvolink.Report();
        ASSERT_TRUE(BWaitReal([&] { return CountText(HostOutput(), "qrn connection state FindingRoute") > 0; }, k_msStepBound))
            << HostOutput();
        const auto tFindingRoute = std::chrono::steady_clock::now();
        // The player's 10 s run in real time: on a machine so loaded that the service's answers
        // take longer, the player gives up before the ConnectOK is back (seen under
        // ThreadSanitizer at a load of 50), and only its own FindingRoute cannot be shown.
        ASSERT_TRUE(BWaitReal([&] { return CountText(fnLog(), "] finding route") > 0 || CountText(fnLog(), "Couldn't connect") > 0; },
                              k_msStepBound))
            << kelvolink.Report();
        if (CountText(fnLog(), "] finding route") == 0)
            std::printf("note: the player gave up before the host's ConnectOK reached it (a slow machine)\n");
        else
            EXPECT_LT(fnLog().find("] finding route"), fnLog().find("Couldn't connect")) << "the client found its route first";
        ASSERT_TRUE(BWaitReal([&] { return CountText(ServiceLog(), "connect_ok {") > 0; }, k_msStepBound)) << ServiceLog();
        ExpectTheConnectRequestAndItsConnectOK();

        // No route: 10 s after connecting the player gives up, reports the failure and ends
        // (a message box, where the display shows one, is closed with its default button).
        const std::string strX = "DISPLAY=" + xvfb.Display() + " xdotool ";
        ASSERT_TRUE(BWaitReal(
            [&] {
                const std::string strIDs = RunCommandOutput(strX + "search --name 'Streaming Error' 2>/dev/null");
                if (!strIDs.empty())
                    RunCommandOutput(strX + "windowfocus --sync " + strIDs.substr(0, strIDs.find('\n')) + " key Return 2>/dev/null");
                return !kelvolink.BRunning();
            },
            k_msStepBound))
            << kelvolink.Report();
        nExit = kelvolink.Wait(0);
        const std::string strLog = fnLog();
        EXPECT_EQ(CountText(strLog, "Initializing KelvoDatagram client"), 1) << strLog;
        EXPECT_EQ(CountText(strLog, "Applied QRN network config."), 1) << strLog;
        EXPECT_NE(strLog.find("Local identity established from certificate.  We are 'kelvoid:76561197960265733'"), std::string::npos)
            << strLog;
        const std::vector<std::string> vecConnecting = LinesWith(strLog, "Connecting to server using relay and peer-to-peer transport");
        // The report itself, not the line that says its box could not be shown here.
        std::vector<std::string> vecFailed = LinesWith(strLog, "Couldn't connect to relay");
        std::erase_if(vecFailed, [](const std::string &s) { return s.find("Couldn't show the message box") != std::string::npos; });
        ASSERT_EQ(vecConnecting.size(), 1u) << strLog;
        ASSERT_EQ(vecFailed.size(), 1u) << strLog;
        // The log's times are whole seconds: 10 s apart are at least 9 apart in them.
        const auto fnSeconds = [](const std::string &strLine) {
            std::tm tm{};
            strptime(strLine.c_str(), "%a %b %d %H:%M:%S %Y", &tm);
            return timegm(&tm);
        };
        EXPECT_GE(fnSeconds(vecFailed[0]) - fnSeconds(vecConnecting[0]), 9) << vecConnecting[0] << vecFailed[0];
        EXPECT_EQ(CountText(strLog, "Last CStreamTransportKelvoNetworkingSocketsBase destroyed"), 1) << strLog;

        // The host's connection ends on its own initial time-out, restarted when it entered
        // FindingRoute (the reason says which): the player's close never reached it, its
        // signalling stopped with it.
        ASSERT_TRUE(BWaitReal([&] { return CountText(HostOutput(), "qrn connection ended") > 0; }, k_msStepBound))
            << HostOutput();
        EXPECT_LT(std::chrono::steady_clock::now() - tFindingRoute, std::chrono::seconds(20 + 40)) << "bounded by the time-out";
        EXPECT_EQ(CountText(HostOutput(), "qrn connection ended " + std::to_string(k_EKelvoNetConnectionEnd_Misc_P2P_Rendezvous) +
                                              " Timed out attempting to negotiate rendezvous"),
                  1)
            << HostOutput();
    }
    EXPECT_EQ(nExit, 2) << "the failed status";
    system(("rm -rf '" + strPrefs + "'").c_str());
}

} // namespace
