// The relay and P2P stream transport across two NATs on ICE: this test's transport and its
// signalling client run in peerA (10.0.1.2 behind natA, MASQUERADE to 203.0.113.1) on the ICE
// module stand-in (libnice, loaded from this program's folder as the player loads it) with coturn
// as its STUN server; the demo host (demohost --qrn on the library's own ICE) runs in peerB
// (10.0.2.2 behind natB, 203.0.113.2, its discovery port forwarded); coturn (203.0.113.10) and the
// remote-client service stand-in (203.0.113.20) share the public segment, a bridge. The pair
// crosses both NATs by their server-reflexive addresses; with UDP between the NATs dropped and the
// host given coturn as TURN server, it goes through coturn's relay. kelvolink in peerA, on the
// module stand-in beside it with coturn as its STUN server (--relay), streams from the host over
// either path. Skipped without root or coturn.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "streaming/client/servers/remoteclientsession.h"
#include "streaming/client/transport/streamtransportqrn.h"
#include "tests/common/childprocess.h"
#include "tests/common/realwait.h"
#include "tests/common/remoteclientservicechild.h"
#include "tests/common/testneeds.h"
#include "tests/common/testwebca.h"
#include "tests/common/xvfbdisplay.h"
#include "tools/common/knl_pkifile.h"
#include "tests/streaming/client/transport/qrnroadnetns.h"
#include "tests/streaming/client/transport/qrnroadprocesses.h"
#include "tests/streaming/client/transport/transportclientloop.h"
#include "tests/streaming/common/transport/transporttesthelpers.h"

using namespace KelvoNetworkingSocketsLib;
using namespace qrnroad;

namespace {

const char k_szCoturn[] = "203.0.113.10:3478";
const char k_szServiceAddress[] = "203.0.113.20";
const char k_szHostPublic[] = "203.0.113.2";
// The host's discovery port, forwarded by natB to peerB.
const int k_nHostDiscoveryPort = 27036;
// Bound of waits on real-time protocol steps: only there to end a broken run.
const int k_msStepBound = 90000;
// How long the client's connection may take to connect (a loaded machine, two NATs).
const int32 k_msClientTimeoutInitial = 60000;

std::string Prefix() { return "kl-qi-" + std::to_string(getpid()); }
std::string Netns(const char *pszSuffix) { return Prefix() + pszSuffix; }

bool BEnterNetns(const std::string &sName)
{
    const int fd = open(("/var/run/netns/" + sName).c_str(), O_RDONLY | O_CLOEXEC);
    const bool bOK = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0)
        close(fd);
    return bOK;
}

// peerA - natA - the public bridge (coturn, the service) - natB - peerB. False when a step failed
// (whatever was made is removed by RemoveNetwork). Each NAT drops unsolicited UDP to itself, as a
// home router does: the kernel would otherwise keep a connection entry for a peer's early check,
// and the NAT's answer to it would then leave from another port than the one STUN saw.
bool BMakeNetwork()
{
    const std::string a = Netns("-a"), na = Netns("-na"), p = Netns("-p"), nb = Netns("-nb"), b = Netns("-b");
    for (const std::string &s : { a, na, p, nb, b })
        if (RunShell("ip netns add " + s + " && ip -n " + s + " link set lo up") != 0)
            return false;
    const std::string steps[] = {
        "ip link add kl-a0 netns " + a + " type veth peer name kl-i0 netns " + na,
        "ip link add kl-o0 netns " + na + " type veth peer name kl-pa netns " + p,
        "ip link add kl-o0 netns " + nb + " type veth peer name kl-pb netns " + p,
        "ip link add kl-b0 netns " + b + " type veth peer name kl-i0 netns " + nb,
        "ip -n " + p + " link add kl-br type bridge && ip -n " + p + " link set kl-pa master kl-br && ip -n " + p +
            " link set kl-pb master kl-br && ip -n " + p + " addr add 203.0.113.10/24 dev kl-br && ip -n " + p +
            " addr add 203.0.113.20/24 dev kl-br && ip -n " + p + " link set kl-br up && ip -n " + p +
            " link set kl-pa up && ip -n " + p + " link set kl-pb up",
        "ip -n " + a + " addr add 10.0.1.2/24 dev kl-a0 && ip -n " + a + " link set kl-a0 up && ip -n " + a +
            " route add default via 10.0.1.1",
        "ip -n " + b + " addr add 10.0.2.2/24 dev kl-b0 && ip -n " + b + " link set kl-b0 up && ip -n " + b +
            " route add default via 10.0.2.1",
        "ip -n " + na + " addr add 10.0.1.1/24 dev kl-i0 && ip -n " + na + " addr add 203.0.113.1/24 dev kl-o0",
        "ip -n " + nb + " addr add 10.0.2.1/24 dev kl-i0 && ip -n " + nb + " addr add 203.0.113.2/24 dev kl-o0",
        "ip netns exec " + nb + " iptables -t nat -A PREROUTING -i kl-o0 -p udp --dport " +
            std::to_string(k_nHostDiscoveryPort) + " -j DNAT --to-destination 10.0.2.2",
    };
    for (const std::string &s : steps)
        if (RunShell(s) != 0)
            return false;
    for (const std::string &n : { na, nb })
        if (RunShell("ip -n " + n + " link set kl-i0 up && ip -n " + n + " link set kl-o0 up && ip netns exec " + n +
                " sysctl -qw net.ipv4.ip_forward=1 && ip netns exec " + n +
                " iptables -t nat -A POSTROUTING -o kl-o0 -j MASQUERADE && ip netns exec " + n +
                " iptables -A INPUT -i kl-o0 -p udp -m conntrack --ctstate NEW -j DROP") != 0)
            return false;
    return true;
}

void RemoveNetwork()
{
    for (const char *psz : { "-a", "-na", "-p", "-nb", "-b" })
        RunShell("ip netns del " + Netns(psz));
}

// Drops (bDrop) or lets through again UDP from each NAT to the other.
bool BDropUDPBetweenNATs(bool bDrop)
{
    const char *pszOp = bDrop ? "-I" : "-D";
    return RunShell("ip netns exec " + Netns("-na") + " iptables " + pszOp + " FORWARD -o kl-o0 -p udp -d 203.0.113.2 -j DROP") == 0 &&
           RunShell("ip netns exec " + Netns("-nb") + " iptables " + pszOp + " FORWARD -o kl-o0 -p udp -d 203.0.113.1 -j DROP") == 0;
}

class QRNAcrossNATTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!testneeds::BMachineMakesNetworkNamespaces() || !testneeds::BMachineHasCoturn())
            return;
        RemoveNamespacesOfEndedProcesses("kl-qi");
        char szDir[] = "/tmp/kl_qrnice_XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        s_strDir = szDir;
        ASSERT_TRUE(BMakeTestWebCA(s_strDir, k_szServiceAddress));
        s_bNetwork = true;
        ASSERT_TRUE(BMakeNetwork());
        s_pCoturn = new CChildProcess(
            { "/usr/sbin/ip", "netns", "exec", Netns("-p"), "/usr/bin/turnserver", "-n", "--no-tls", "--no-dtls",
              "--listening-ip=203.0.113.10", "--relay-ip=203.0.113.10", "--lt-cred-mech", "--user=u:p", "--realm=r",
              "--min-port=49152", "--max-port=49200", "--no-cli", "--simple-log" },
            s_strDir + "/coturn.out");
        ASSERT_TRUE(BWaitReal([] { return RunShell("ip netns exec " + Netns("-p") + " ss -Hlun | grep -q 203.0.113.10:3478") == 0; },
                              k_msProcessBound));
        // This thread, and every thread and socket it makes from now on, lives in peerA.
        s_fdOrigNetns = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_TRUE(BEnterNetns(Netns("-a")));
        SetWebRequestExtraCAFile((s_strDir + "/ca.pem").c_str());
        s_manifest = knltest::ReadPKIManifest(KNL_PKI_DIR);
        char szErr[1024] = {};
        ASSERT_TRUE(knltest::BTrustTestPKI(s_manifest, szErr)) << szErr;
        SetUniverseAndRealm(false, 1);
        SetAppID(730);
        s_bReady = true;
    }
    static void TearDownTestSuite()
    {
        KelvoDatagramClient_Kill();
        SetWebRequestExtraCAFile(nullptr);
        SetWebAPIHost(k_EWebAPIHostPublic, "webapi.kelvo.invalid");
        SetWebAPIHost(k_EWebAPIHostChina, "webapi.kelvo-cn.invalid");
        delete s_pCoturn;
        s_pCoturn = nullptr;
        if (s_fdOrigNetns >= 0) {
            setns(s_fdOrigNetns, CLONE_NEWNET);
            close(s_fdOrigNetns);
            s_fdOrigNetns = -1;
        }
        if (s_bNetwork)
            RemoveNetwork();
        if (!s_strDir.empty())
            system(("rm -rf '" + s_strDir + "'").c_str());
    }
    void SetUp() override
    {
        KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                                   "the NATs, coturn and both ends run in network namespaces of their own");
        KL_SKIP_UNLESS_MACHINE_HAS("coturn", testneeds::BMachineHasCoturn(), "the STUN and TURN server");
        ASSERT_TRUE(s_bReady) << "the namespaces, coturn or the test's trust did not come up";
        static int s_nTest = 0;
        m_strTag = s_strDir + "/t" + std::to_string(++s_nTest);
        for (size_t i = 0; i + 1 < sizeof(k_szKeyHex); i += 2)
            m_vecKey.push_back(uint8(std::stoi(std::string(k_szKeyHex + i, 2), nullptr, 16)));
    }
    void TearDown() override
    {
        m_pClient.reset();
        if (m_pTransport)
            m_pTransport->Release();
        m_pTransport = nullptr;
        m_pService.reset();
        m_pHost.reset();
        if (m_bDropped) {
            EXPECT_TRUE(BDropUDPBetweenNATs(false));
        }
    }

    // demohost --qrn in peerB on the library's own ICE, coturn its STUN server (and its TURN
    // server when bTURN); for kelvolink (bForKelvolink) with the host certificate of app 5000 and
    // a stream of a fixed length.
    void StartHost(bool bTURN, bool bForKelvolink = false)
    {
        std::vector<std::string> vecArgs = DemoHostQRNArgs(Netns("-b"), "10.0.2.2", k_nHostDiscoveryPort, m_strTag);
        vecArgs.insert(vecArgs.end(), { "--qrn-ice-impl", "1", "--qrn-stun", k_szCoturn });
        if (bForKelvolink)
            // 20 frames a second, as on the relay road (qrnrelayroad.h): the route is what counts.
            vecArgs.insert(vecArgs.end(), { "--qrn-leaf", "host5000", "--qrn-appid", "5000", "--duration", k_szStreamSeconds,
                                            "--framerate", "20", "--message-log", m_strTag + ".host.log" });
        else
            vecArgs.insert(vecArgs.end(), { "--qrn-leaf", "bob" });
        if (bTURN)
            vecArgs.insert(vecArgs.end(), { "--qrn-turn", k_szCoturn, "--qrn-turn-user", "u", "--qrn-turn-pass", "p" });
        m_pHost = std::make_unique<CChildProcess>(vecArgs, m_strTag + ".host.out");
        ASSERT_TRUE(BWaitReal([&] { return HostOutput().find("answering discovery") != std::string::npos; }, k_msProcessBound))
            << HostOutput();
    }
    // The service stand-in on the public segment, forwarding signals to the host's public
    // address; the client's web API host is its directory.
    void StartService()
    {
        std::string strOut;
        ASSERT_TRUE(BStartServiceStandInInNetns(Netns("-p"), s_strDir, m_strTag, k_szServiceAddress, k_szHostPublic,
                                                k_nHostDiscoveryPort, &m_pService, &m_nHTTPSPort, &strOut))
            << strOut;
        const std::string strHost = std::string(k_szServiceAddress) + ":" + std::to_string(m_nHTTPSPort);
        SetWebAPIHost(k_EWebAPIHostPublic, strHost.c_str());
        SetWebAPIHost(k_EWebAPIHostChina, strHost.c_str());
    }
    // The client transport (alice's certificate, ICE on, coturn as STUN server as the player's
    // --relay gives it) and its signalling client; its connection may take a minute.
    void StartClient()
    {
        m_pTransport = new CStreamTransportQRN(true, knltest::TestPKILeafBlobBase64(s_manifest, "alice").c_str(), k_szCoturn, true);
        ASSERT_TRUE(m_pTransport->BInit());
        m_pClient = std::make_unique<CStreamTransportClient>(m_pTransport, 1, 0, k_ulHostAccount, m_vecKey.data(),
                                                             uint32(m_vecKey.size()));
        m_pTransport->UpdateConnection();
        ASSERT_NE(m_pTransport->GetConnection(), k_HKelvoNetConnection_Invalid);
        GetKelvoNetworkingUtils()->SetConfigValue(k_EKelvoNetworkingConfig_TimeoutInitial, k_EKelvoNetworkingConfigScope_Connection,
                                                  intptr_t(m_pTransport->GetConnection()),
                                                  k_EKelvoNetworkingConfigType_Int32, &k_msClientTimeoutInitial);
    }
    // kelvolink in peerA on the module stand-in beside it, coturn its STUN server, the service on
    // the public segment its web API host, streams from the host to the stream's end; its status
    // lines begin with strStatus.
    void StreamWithKelvolink(bool bTURN, const std::string &strStatus)
    {
        CXvfbDisplay xvfb;
        ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
        StartHost(bTURN, true);
        StartService();
        const std::string strPrefs = m_strTag + ".prefs";
        const std::string strConfig = MakeKelvolinkPrefs(strPrefs, s_manifest);
        ASSERT_FALSE(strConfig.empty());
        std::vector<std::string> vecArgs =
            KelvolinkQRNArgs(s_manifest, s_strDir, strConfig, k_nHostDiscoveryPort, m_nHTTPSPort, k_szHostPublic, k_szServiceAddress);
        vecArgs.insert(vecArgs.end() - 1, { "--relay", k_szCoturn });
        const CKelvolinkEnd end = RunKelvolinkToItsEnd(xvfb, vecArgs, strPrefs);
        ExpectKelvolinkStreamedOverTheConnection(end, HostOutput(), strStatus);
        if (HasFailure())
            ADD_FAILURE() << Diagnostics();
    }
    void Pass() { RunTransportClientPass(*m_pTransport, *m_pClient); }
    bool BPassUntil(const std::function<bool()> &fnDone, int nMilliseconds = k_msStepBound)
    {
        return BRunTransportClientUntil(*m_pTransport, *m_pClient, fnDone, nMilliseconds);
    }
    // The transport's description once it is connected and has refreshed (one second after the
    // first Connected it is built from the connection's status).
    std::string ConnectedDescription()
    {
        std::string s;
        BPassUntil([&] {
            m_pTransport->UpdateConnection();
            s = m_pTransport->GetDescription().String();
            return s.rfind("Connected ", 0) == 0 || m_pTransport->UpdateConnection() >= k_EStreamTransportStateFailed;
        });
        return s;
    }
    std::string HostOutput() const { return ReadFile(m_strTag + ".host.out"); }
    // Whether a qrn entry the service decoded in one direction ("to host", "from host") holds a
    // candidate matching the pattern.
    bool BServiceSawCandidate(const std::string &strDirection, const std::string &strPattern) const
    {
        std::istringstream in(ReadFile(m_strTag + ".service.log"));
        const std::regex re("candidate: \"" + strPattern + "\"");
        for (std::string line; std::getline(in, line);)
            if (line.find("qrn entry " + strDirection) != std::string::npos && std::regex_search(line, re))
                return true;
        return false;
    }
    // Packets a NAT's drop rule for UDP towards the other NAT has dropped.
    static long DroppedTowardsTheOtherNAT(const char *pszNAT, const char *pszOther)
    {
        return IptablesDropped(Netns(pszNAT), "FORWARD", pszOther);
    }
    std::string Diagnostics() const
    {
        return "host:\n" + HostOutput() + "\nservice:\n" + ReadFile(m_strTag + ".service.log");
    }

    static std::string s_strDir;
    static std::map<std::string, std::string> s_manifest;
    static CChildProcess *s_pCoturn;
    static int s_fdOrigNetns;
    static bool s_bNetwork, s_bReady;
    std::string m_strTag;
    std::vector<uint8> m_vecKey;
    bool m_bDropped = false;
    int m_nHTTPSPort = 0;
    std::unique_ptr<CChildProcess> m_pHost, m_pService;
    CStreamTransportQRN *m_pTransport = nullptr;
    std::unique_ptr<CStreamTransportClient> m_pClient;
};
std::string QRNAcrossNATTest::s_strDir;
std::map<std::string, std::string> QRNAcrossNATTest::s_manifest;
CChildProcess *QRNAcrossNATTest::s_pCoturn = nullptr;
int QRNAcrossNATTest::s_fdOrigNetns = -1;
bool QRNAcrossNATTest::s_bNetwork = false;
bool QRNAcrossNATTest::s_bReady = false;

TEST_F(QRNAcrossNATTest, ThePairCrossesBothNATsByTheirPublicAddresses)
{
    StartHost(false);
    StartService();
    StartClient();
    const std::string strDescription = ConnectedDescription();
    EXPECT_EQ(strDescription.rfind(std::string("Connected UDP@") + k_szHostPublic + ":", 0), 0u)
        << strDescription << "\n" << Diagnostics();
    EXPECT_EQ(strDescription.find("Ping: ???"), std::string::npos) << strDescription;
    ASSERT_TRUE(BWaitReal([&] { return HostOutput().find("qrn connection state Connected") != std::string::npos; }, k_msStepBound))
        << Diagnostics();
    // The client's candidates in libnice's form (the module), its public one natA's; the host's
    // in the library's own form, its public one natB's.
    EXPECT_TRUE(BServiceSawCandidate("to host", "candidate:\\S+ 1 UDP \\d+ 203\\.0\\.113\\.1 \\d+ typ srflx raddr 10\\.0\\.1\\.2 .*"))
        << Diagnostics();
    EXPECT_TRUE(BServiceSawCandidate("from host", "candidate:\\d+ 0 udp \\d+ 203\\.0\\.113\\.2 \\d+ typ srflx"))
        << Diagnostics();
}

TEST_F(QRNAcrossNATTest, WithUDPBetweenTheNATsDroppedThePairGoesThroughCoturn)
{
    ASSERT_TRUE(m_bDropped = BDropUDPBetweenNATs(true));
    StartHost(true);
    StartService();
    StartClient();
    const std::string strDescription = ConnectedDescription();
    // Relayed (route kind 5): no relay POPs to name, and no remote address.
    EXPECT_EQ(strDescription.rfind("Connected QRN->???" "->???" " ", 0), 0u) << strDescription << "\n" << Diagnostics();
    EXPECT_EQ(strDescription.find("Ping: ???"), std::string::npos) << strDescription;
    ASSERT_TRUE(BWaitReal([&] { return HostOutput().find("qrn connection state Connected") != std::string::npos; }, k_msStepBound))
        << Diagnostics();
    EXPECT_TRUE(BServiceSawCandidate("from host", "candidate:\\d+ 0 udp \\d+ 203\\.0\\.113\\.10 \\d+ typ relay"))
        << Diagnostics();
    // The direct pairs were tried, and their checks dropped between the NATs.
    EXPECT_GT(DroppedTowardsTheOtherNAT("-na", "203.0.113.2"), 0);
    EXPECT_GT(DroppedTowardsTheOtherNAT("-nb", "203.0.113.1"), 0);
}

// kelvolink's rows: the player on the module stand-in, the host on own ICE, as a user streams
// across both NATs and, with the direct path blocked, through coturn.
TEST_F(QRNAcrossNATTest, KelvolinkStreamsFromTheHostAcrossBothNATs)
{
    StreamWithKelvolink(false, std::string("Connected UDP@") + k_szHostPublic + ":");
}

TEST_F(QRNAcrossNATTest, WithUDPBetweenTheNATsDroppedKelvolinkStreamsThroughCoturn)
{
    ASSERT_TRUE(m_bDropped = BDropUDPBetweenNATs(true));
    // Relayed (route kind 5): no relay POPs to name, and no remote address.
    StreamWithKelvolink(true, "Connected QRN->???" "->???" " ");
}

// The host's ICE options refuse what they cannot mean before anything starts (exit status 2 and
// the reason).
TEST(DemoHostQRNICEOptions, ABadImplementationOrAMissingValueIsRefused)
{
    const struct
    {
        std::vector<std::string> vecArgs;
        const char *pszReason;
    } k_rgCases[] = {
        { { "--qrn-ice-impl", "3" }, "--qrn-ice-impl is 1 (own) or 2 (module)" },
        { { "--qrn-ice-impl", "0" }, "--qrn-ice-impl is 1 (own) or 2 (module)" },
        { { "--qrn-turn" }, "--qrn-turn needs a value" },
        { { "--qrn-stun" }, "--qrn-stun needs a value" },
        { { "--qrn-config" }, "--qrn-config needs a value" },
    };
    char szDir[] = "/tmp/kl_qrniceopt_XXXXXX";
    ASSERT_NE(mkdtemp(szDir), nullptr);
    for (const auto &c : k_rgCases) {
        std::vector<std::string> vecArgs{ std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--qrn", "--qrn-pki", KNL_PKI_DIR,
                                          "--qrn-leaf", "bob" };
        vecArgs.insert(vecArgs.end(), c.vecArgs.begin(), c.vecArgs.end());
        CChildProcess host(vecArgs, std::string(szDir) + "/host.out");
        int nExit = -1;
        ASSERT_TRUE(BWaitReal([&] { return host.BExited(&nExit); }, k_msProcessBound));
        EXPECT_EQ(nExit, 2) << c.pszReason;
        EXPECT_NE(host.Output().find(std::string("demohost: ") + c.pszReason), std::string::npos) << host.Output();
    }
    system(("rm -rf '" + std::string(szDir) + "'").c_str());
}

} // namespace
