// Two knlecho processes over 127.0.0.1 and ::1 on the real clock, with a python relay between
// them that records every datagram: the handshake's four messages and their sizes, data packets
// behind it, echoes checked by digest, a close with a reason, a close with linger, a server
// that vanishes, a NoConnection injected by the relay, and the plaintext never on the wire
// under AES while it is there under the NULL cipher. Waits on processes poll with generous
// bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "../common/childprocess.h"
#include "../common/removedatexit.h"

namespace {

constexpr int k_msProcessWait = 180000;

std::string TempDir()
{
    const char *pszTmp = std::getenv("TMPDIR");
    std::string s = std::string(pszTmp ? pszTmp : "/tmp") + "/knl-udp-e2e-XXXXXX";
    if (!mkdtemp(s.data()))
        return "";
    return RemovedAtExit(s);
}

// Polls until the process's output holds text (or it ended / the wait passed).
bool WaitForOutput(CChildProcess &p, const std::string &text, int msMax = k_msProcessWait)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msMax);
    while (p.Output().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || p.BExited())
            return p.Output().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int WaitExit(CChildProcess &p, int msMax = k_msProcessWait)
{
    int nExit = -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msMax);
    while (!p.BExited(&nExit)) {
        if (std::chrono::steady_clock::now() > deadline) {
            p.End();
            return -3;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nExit;
}

// The number after "prefix" in text, or -1.
int NumberAfter(const std::string &text, const std::string &prefix)
{
    const size_t i = text.find(prefix);
    return i == std::string::npos ? -1 : std::atoi(text.c_str() + i + prefix.size());
}

struct Datagram
{
    std::string m_strDir;
    int m_cb;
    std::string m_strHex;
};

std::vector<Datagram> ReadRelayLog(const std::string &path)
{
    std::ifstream f(path);
    std::vector<Datagram> vec;
    Datagram d;
    while (f >> d.m_strDir >> d.m_cb >> d.m_strHex)
        vec.push_back(d);
    return vec;
}

std::string Hex(const std::string &s)
{
    static const char *k = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s)
        out += {k[c >> 4], k[c & 15]};
    return out;
}

// A server, a relay in front of it and helpers to run clients through the relay.
class EchoPair
{
public:
    // nLogHeadBytes > 0: the relay logs only that many leading bytes of each datagram.
    EchoPair(const std::string &strHost, std::vector<std::string> vecServerArgs = {}, int nInjectAfter = 0,
             int nLogHeadBytes = 0)
        : m_strDir(TempDir()), m_strHost(strHost)
    {
        std::vector<std::string> args = {KNL_ECHO, "--listen", Bracket() + ":0"};
        args.insert(args.end(), vecServerArgs.begin(), vecServerArgs.end());
        m_pServer = std::make_unique<CChildProcess>(args, m_strDir + "/server.txt");
        if (!WaitForOutput(*m_pServer, "listening on ", 60000))
            return;
        m_nServerPort = NumberAfter(m_pServer->Output(), "listening on ");
        std::vector<std::string> relay = {"/usr/bin/python3", std::string(KL_SOURCE_DIR) + "/tests/kelvonetworkingsockets/knl_udp_relay.py",
                                          "--listen-host", m_strHost, "--target", Bracket() + ":" + std::to_string(m_nServerPort),
                                          "--log", m_strDir + "/relay.txt"};
        if (nInjectAfter > 0) {
            relay.push_back("--inject-noconnection");
            relay.push_back(std::to_string(nInjectAfter));
        }
        if (nLogHeadBytes > 0) {
            relay.push_back("--log-head");
            relay.push_back(std::to_string(nLogHeadBytes));
        }
        m_pRelay = std::make_unique<CChildProcess>(relay, m_strDir + "/relayout.txt");
        if (WaitForOutput(*m_pRelay, "relay on ", 60000))
            m_nRelayPort = NumberAfter(m_pRelay->Output(), "relay on ");
    }
    bool BReady() const { return m_nServerPort > 0 && m_nRelayPort > 0; }
    // What the set-up's processes printed (for a pair that did not become ready).
    std::string SetupOutput() const
    {
        return "server:\n" + m_pServer->Output() + "\nrelay:\n" + (m_pRelay ? m_pRelay->Output() : "(not started)");
    }
    std::string Bracket() const { return m_strHost.find(':') != std::string::npos ? "[" + m_strHost + "]" : m_strHost; }
    std::string RelayAddr() const { return Bracket() + ":" + std::to_string(m_nRelayPort); }
    // A client through the relay; stdin from the text when given.
    std::unique_ptr<CChildProcess> Client(const std::vector<std::string> &vecArgs, const std::string &strStdin = "")
    {
        std::string cmd = "printf '" + strStdin + "' | '" + std::string(KNL_ECHO) + "' --connect " + RelayAddr();
        for (const std::string &a : vecArgs)
            cmd += " '" + a + "'";
        return std::make_unique<CChildProcess>(std::vector<std::string>{"/bin/sh", "-c", cmd}, m_strDir + "/client" +
                                                                                               std::to_string(m_nClients++) + ".txt");
    }
    std::vector<Datagram> Datagrams() const { return ReadRelayLog(m_strDir + "/relay.txt"); }

    std::string m_strDir, m_strHost;
    std::unique_ptr<CChildProcess> m_pServer, m_pRelay;
    int m_nServerPort = -1, m_nRelayPort = -1, m_nClients = 0;
};

class UDPEndToEnd : public ::testing::TestWithParam<const char *>
{
};

TEST_P(UDPEndToEnd, HandshakeThenDataAndEveryEchoByDigest)
{
    // 10,000 messages of random sizes (about 20 MB each way) at 3 MB/s, so the pacing at the
    // default rate does not make the run wait for minutes. Not faster: a receiver (or the python
    // relay) that a busy machine leaves unscheduled for 16384 packets' time sees the next packet
    // number lurch past the protocol's limit and closes; at 8 MB/s that was 2.5 s, seen with four
    // such tests at once on a loaded machine, at 3 MB/s it is about 7 s.
    const std::vector<std::string> vecRate = {"--set", "SendRateMin=3000000", "--set", "SendRateMax=3000000"};
    // The checks below read each datagram's length and lead byte only; a log of whole datagrams
    // (over 100 MB of hex here) kept the relay writing instead of relaying on a loaded machine.
    EchoPair pair(GetParam(), vecRate, 0, 8);
    ASSERT_TRUE(pair.BReady()) << pair.SetupOutput();
    std::vector<std::string> vecArgs = vecRate;
    vecArgs.insert(vecArgs.end(), {"--bulk", "10000", "0", "--status"});
    auto pClient = pair.Client(vecArgs);
    // A failed run shows both ends: which one closed, and why, is in the server's output too.
    EXPECT_EQ(WaitExit(*pClient), 0) << pClient->Output() << "\nserver:\n" << pair.m_pServer->Output();
    const std::string out = pClient->Output();
    EXPECT_NE(out.find("bulk sent 10010 received 10010 mismatched 0 duplicates 0"), std::string::npos) << out;
    // Connecting, then connected, described by the address it talks to, with the fast-link flag.
    EXPECT_NE(out.find("event connected [#"), std::string::npos) << out;
    EXPECT_NE(out.find(" UDP " + pair.RelayAddr() + "] flags 9"), std::string::npos) << out;
    EXPECT_LT(out.find("event connecting"), out.find("event connected"));

    // The four handshake messages in order (a client may repeat its request on a slow machine,
    // and the server then repeats its answers), the padded one at least 512 bytes; everything
    // else data packets with only the two defined flags.
    const std::vector<Datagram> vec = pair.Datagrams();
    ASSERT_GE(vec.size(), 5u);
    const std::pair<const char *, int> handshake[] = {{"c2s", 0x20}, {"s2c", 0x21}, {"c2s", 0x22}, {"s2c", 0x23}};
    size_t iFirst[4] = {};
    for (int k = 0; k < 4; ++k) {
        iFirst[k] = vec.size();
        for (size_t i = 0; i < vec.size(); ++i)
            if (std::stoi(vec[i].m_strHex.substr(0, 2), nullptr, 16) == handshake[k].second) {
                iFirst[k] = i;
                break;
            }
        ASSERT_LT(iFirst[k], vec.size()) << k;
        EXPECT_EQ(vec[iFirst[k]].m_strDir, handshake[k].first) << k;
        if (k > 0) {
            EXPECT_LT(iFirst[k - 1], iFirst[k]);
        }
    }
    EXPECT_EQ(iFirst[0], 0u);
    EXPECT_GE(vec[0].m_cb, 512);
    int nData = 0;
    for (size_t i = 0; i < vec.size(); ++i) {
        EXPECT_LE(vec[i].m_cb, 1300);
        const int lead = std::stoi(vec[i].m_strHex.substr(0, 2), nullptr, 16);
        if (lead >= 0x20 && lead <= 0x25) {
            if (lead == 0x20) {
                EXPECT_GE(vec[i].m_cb, 512);
            }
            continue;
        }
        EXPECT_GT(i, iFirst[3]) << "no data before the ConnectOK";
        EXPECT_GE(lead, 0x80) << i;
        EXPECT_LE(lead, 0x83) << i;
        ++nData;
    }
    EXPECT_GT(nData, 10000);
}

TEST_P(UDPEndToEnd, CloseReasonReachesThePeer)
{
    EchoPair pair(GetParam());
    ASSERT_TRUE(pair.BReady()) << pair.SetupOutput();
    auto pClient = pair.Client({"--close", "1234", "bye"}, "one\\ntwo\\n");
    EXPECT_EQ(WaitExit(*pClient), 0) << pClient->Output();
    EXPECT_NE(pClient->Output().find("echo two"), std::string::npos);
    EXPECT_TRUE(WaitForOutput(*pair.m_pServer, "event closed by peer 1234 \"bye\"", 30000)) << pair.m_pServer->Output();
}

TEST_P(UDPEndToEnd, LingerDeliversQueuedReliableDataFirst)
{
    EchoPair pair(GetParam());
    ASSERT_TRUE(pair.BReady()) << pair.SetupOutput();
    auto pClient = pair.Client({"--set", "SendRateMin=2000000", "--set", "SendRateMax=2000000", "--bulk", "40", "30000",
                                "--linger", "--close", "1007", "done"});
    ASSERT_TRUE(WaitForOutput(*pair.m_pServer, "event closed by peer 1007 \"done\"", 30000)) << pair.m_pServer->Output();
    EXPECT_NE(pair.m_pServer->Output().find("\"done\" [#"), std::string::npos);
    EXPECT_EQ(NumberAfter(pair.m_pServer->Output(), "] messages "), 40) << pair.m_pServer->Output();
    pClient->End();
}

TEST_P(UDPEndToEnd, ServerGoneDropsTheConnectionAfterTimeoutConnected)
{
    EchoPair pair(GetParam());
    ASSERT_TRUE(pair.BReady()) << pair.SetupOutput();
    auto pClient = pair.Client({"--set", "TimeoutConnected=2000", "--bulk", "20000", "1000"});
    ASSERT_TRUE(WaitForOutput(*pClient, "event connected"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pair.m_pServer->End(0); // SIGTERM then at once SIGKILL
    EXPECT_EQ(WaitExit(*pClient), 2); // a run that could not do its job
    EXPECT_NE(pClient->Output().find("event problem detected locally 5003 \"Connection dropped\""), std::string::npos)
        << pClient->Output();
}

// A server that comes back on the same port knows nothing of the client's connection: the client's
// data packets reach it as stray ones and get no answer.
TEST_P(UDPEndToEnd, ServerRestartedOnItsPortDropsTheClientsDataUnanswered)
{
    EchoPair pair(GetParam());
    ASSERT_TRUE(pair.BReady()) << pair.SetupOutput();
    auto pClient = pair.Client({"--set", "TimeoutConnected=60000", "--bulk", "20000", "1000"});
    ASSERT_TRUE(WaitForOutput(*pClient, "event connected"));
    ASSERT_TRUE(WaitForOutput(*pair.m_pServer, "event connected"));
    pair.m_pServer->End(0);
    // The relay handles both of its sockets on every pass, so once it has logged a few more of the
    // client's datagrams, whatever the old server sent before it died is logged too.
    auto countFrom = [&](const char *pszDir, size_t iFrom) {
        const std::vector<Datagram> vec = pair.Datagrams();
        int n = 0;
        for (size_t i = iFrom; i < vec.size(); ++i)
            n += vec[i].m_strDir == pszDir;
        return n;
    };
    const size_t nAtKill = pair.Datagrams().size();
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(k_msProcessWait);
         countFrom("c2s", nAtKill) < 3 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const size_t nBefore = pair.Datagrams().size();
    CChildProcess restarted({KNL_ECHO, "--listen", pair.Bracket() + ":" + std::to_string(pair.m_nServerPort)},
                            pair.m_strDir + "/restarted.txt");
    ASSERT_TRUE(WaitForOutput(restarted, "listening on ", 60000)) << restarted.Output();
    // Wait until the relay has carried some of the client's data to the new server.
    auto dataAfter = [&](const char *pszDir) {
        const std::vector<Datagram> vec = pair.Datagrams();
        int n = 0;
        for (size_t i = nBefore; i < vec.size(); ++i)
            if (vec[i].m_strDir == pszDir && std::stoi(vec[i].m_strHex.substr(0, 2), nullptr, 16) >= 0x80)
                ++n;
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(k_msProcessWait);
    while (dataAfter("c2s") < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Give the new server time to answer, if it were to.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_GE(dataAfter("c2s"), 5);
    // Nothing from the server since the restart: no data, no NoConnection, no handshake message.
    const std::vector<Datagram> vec = pair.Datagrams();
    for (size_t i = nBefore; i < vec.size(); ++i)
        if (vec[i].m_strDir == "s2c")
            ADD_FAILURE() << "the restarted server answered: " << vec[i].m_strHex.substr(0, 16);
    EXPECT_EQ(restarted.Output().find("event "), std::string::npos) << restarted.Output();
    pClient->End();
}

TEST_P(UDPEndToEnd, InjectedNoConnectionClosesTheClient)
{
    EchoPair pair(GetParam(), {}, 20);
    ASSERT_TRUE(pair.BReady()) << pair.SetupOutput();
    auto pClient = pair.Client({"--bulk", "20000", "1000"});
    EXPECT_EQ(WaitExit(*pClient), 2);
    EXPECT_NE(pClient->Output().find("event closed by peer 5010 \"Received unexpected 'no connection' from peer\""),
              std::string::npos)
        << pClient->Output();
}

TEST_P(UDPEndToEnd, PlaintextOnTheWireOnlyWithTheNullCipher)
{
    const std::string marker = "plaintext-marker-4f9c2a";
    for (bool bNull : {false, true}) {
        std::vector<std::string> sets;
        if (bNull)
            sets = {"--set", "Unencrypted=3"};
        EchoPair pair(GetParam(), sets);
        ASSERT_TRUE(pair.BReady()) << pair.SetupOutput();
        std::vector<std::string> args = sets;
        auto pClient = pair.Client(args, marker + "\\n" + marker + "\\n");
        EXPECT_EQ(WaitExit(*pClient), 0) << pClient->Output();
        EXPECT_NE(pClient->Output().find("echo " + marker), std::string::npos);
        int nSeen = 0;
        for (const Datagram &d : pair.Datagrams())
            nSeen += d.m_strHex.find(Hex(marker)) != std::string::npos;
        if (bNull) {
            EXPECT_GE(nSeen, 2);
        }
        else {
            EXPECT_EQ(nSeen, 0);
        }
    }
}

#ifdef KNL_NETIMPAIR
// A free UDP port on 127.0.0.1 for the relay (it needs a fixed one).
int FreeUDPPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7f000001);
    socklen_t cb = sizeof(a);
    int nPort = -1;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0 && getsockname(fd, reinterpret_cast<sockaddr *>(&a), &cb) == 0)
        nPort = ntohs(a.sin_port);
    close(fd);
    return nPort;
}

// Through netimpair at 5 % loss each way: every reliable message arrives, in order, once; about
// a tenth of the unreliable echoes (a loss chance each way) never come back.
TEST(UDPThroughLoss, ReliableArriveAllUnreliableSomeLost)
{
    const std::string strDir = TempDir();
    CChildProcess server({KNL_ECHO, "--listen", "127.0.0.1:0"}, strDir + "/server.txt");
    ASSERT_TRUE(WaitForOutput(server, "listening on ", 60000));
    const int nServerPort = NumberAfter(server.Output(), "listening on ");
    // netimpair serves one client: one relay per run.
    auto Impair = [&](const std::string &strName, int &nPort) {
        nPort = FreeUDPPort();
        auto p = std::make_unique<CChildProcess>(
            std::vector<std::string>{KNL_NETIMPAIR, "--listen", std::to_string(nPort), "--target",
                                     "127.0.0.1:" + std::to_string(nServerPort), "--loss", "0.05", "--seed", "7"},
            strDir + "/" + strName + ".txt");
        EXPECT_TRUE(WaitForOutput(*p, "listening on port", 60000)) << p->Output();
        return p;
    };
    int nPort1 = 0, nPort2 = 0;
    auto pImpair1 = Impair("impair1", nPort1);
    CChildProcess reliable({KNL_ECHO, "--connect", "127.0.0.1:" + std::to_string(nPort1), "--bulk", "300", "0"},
                           strDir + "/reliable.txt");
    EXPECT_EQ(WaitExit(reliable), 0) << reliable.Output();
    EXPECT_NE(reliable.Output().find("bulk sent 310 received 310 mismatched 0 duplicates 0"), std::string::npos)
        << reliable.Output();
    auto pImpair2 = Impair("impair2", nPort2);
    CChildProcess unreliable({KNL_ECHO, "--connect", "127.0.0.1:" + std::to_string(nPort2), "--bulk", "2000", "1200",
                              "--unreliable", "--set", "SendRateMin=150000", "--set", "SendRateMax=150000"},
                             strDir + "/unreliable.txt");
    // Lost echoes are missing echoes: the program says so in its exit status.
    EXPECT_EQ(WaitExit(unreliable), 2) << unreliable.Output();
    const int nGot = NumberAfter(unreliable.Output(), " received ");
    EXPECT_GE(nGot, 2000 * 80 / 100) << unreliable.Output();
    EXPECT_LE(nGot, 2000 * 97 / 100) << unreliable.Output();
    EXPECT_NE(unreliable.Output().find("mismatched 0 duplicates 0"), std::string::npos) << unreliable.Output();
}
#endif

INSTANTIATE_TEST_SUITE_P(Loopback, UDPEndToEnd, ::testing::Values("127.0.0.1", "::1"),
                         [](const auto &info) { return std::string(info.index == 0 ? "IPv4" : "IPv6"); });

} // namespace
