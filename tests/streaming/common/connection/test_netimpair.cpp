// The impairment relay on its own, between two plain UDP sockets of this process: bursts longer
// than one of its read and forward batches, in both directions, with and without loss.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A UDP socket on 127.0.0.1 with an ephemeral port and room for a burst; -1 on failure.
int BoundLoopbackSocket(uint16_t *pnPort)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int cbBuf = 1 << 20; // the system caps it at its maximum
    if (fd >= 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &cbBuf, sizeof(cbBuf));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t cb = sizeof(a);
    if (fd < 0 || bind(fd, (sockaddr *)&a, sizeof(a)) != 0 || getsockname(fd, (sockaddr *)&a, &cb) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    *pnPort = ntohs(a.sin_port);
    return fd;
}

sockaddr_in Loopback(uint16_t nPort)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(nPort);
    return a;
}

// netimpair as a child between two sockets of the test, a client's and a target's; its report
// when stopped.
struct Relay
{
    pid_t m_pid = -1;
    FILE *m_pOut = nullptr;
    uint16_t m_nPort = 0;
    int m_fdClient = -1, m_fdTarget = -1;
    sockaddr_in m_front{}; // where the client sends
    std::string m_report;

    bool Start(const std::vector<std::string> &extra)
    {
        uint16_t nClient = 0, nTarget = 0;
        m_fdClient = BoundLoopbackSocket(&nClient);
        m_fdTarget = BoundLoopbackSocket(&nTarget);
        if (m_fdClient < 0 || m_fdTarget < 0)
            return false;
        const std::string bin = std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair";
        uint16_t nPort = 0;
        const int fdProbe = BoundLoopbackSocket(&nPort); // a free port for the relay
        if (fdProbe < 0)
            return false;
        close(fdProbe);
        m_nPort = nPort;
        m_front = Loopback(nPort);
        std::vector<std::string> args = {bin, "--listen", std::to_string(nPort), "--target",
                                         "127.0.0.1:" + std::to_string(nTarget), "--duration", "120"};
        args.insert(args.end(), extra.begin(), extra.end());
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            std::vector<char *> argv;
            for (std::string &s : args)
                argv.push_back(s.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_pOut = fdopen(fds[0], "r");
        char line[256];
        return m_pOut && fgets(line, sizeof(line), m_pOut) && strstr(line, "listening");
    }
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGINT);
            char line[512];
            while (m_pOut && fgets(line, sizeof(line), m_pOut))
                m_report += line;
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_pOut) {
            fclose(m_pOut);
            m_pOut = nullptr;
        }
    }
    // The counts of one direction's report line ("up" or "down"): received, forwarded, lost.
    bool Counts(const char *pszDir, unsigned long *pnRecv, unsigned long *pnFwd, unsigned long *pnLost) const
    {
        const std::string key = std::string("netimpair ") + pszDir + ":";
        const size_t at = m_report.find(key);
        return at != std::string::npos &&
               sscanf(m_report.c_str() + at + key.size(), " received %lu forwarded %lu lost %lu", pnRecv, pnFwd,
                      pnLost) == 3;
    }
    ~Relay()
    {
        Stop();
        for (int fd : {m_fdClient, m_fdTarget})
            if (fd >= 0)
                close(fd);
    }
};

// A datagram of the burst: its number in the first four bytes, then a size that varies.
std::vector<unsigned char> Datagram(uint32_t n)
{
    std::vector<unsigned char> v(8 + (n * 37) % 190, (unsigned char)n);
    memcpy(v.data(), &n, sizeof(n));
    return v;
}

// Reads datagrams from fd until nWant arrived or nothing came for msWait (5 s by default,
// generous for a busy machine); the numbers in arrival order. Each must be the datagram its
// number says.
std::vector<uint32_t> ReadNumbers(int fd, size_t nWant, sockaddr_in *pFrom = nullptr, int msWait = 5000)
{
    std::vector<uint32_t> got;
    unsigned char buf[2048];
    while (got.size() < nWant) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, msWait) <= 0)
            break;
        sockaddr_in from{};
        socklen_t cb = sizeof(from);
        const ssize_t n = recvfrom(fd, buf, sizeof(buf), MSG_DONTWAIT, (sockaddr *)&from, &cb);
        if (n < 4)
            continue;
        uint32_t num = 0;
        memcpy(&num, buf, sizeof(num));
        const std::vector<unsigned char> want = Datagram(num);
        EXPECT_EQ(size_t(n), want.size()) << num;
        EXPECT_EQ(0, memcmp(buf, want.data(), std::min(size_t(n), want.size()))) << num;
        got.push_back(num);
        if (pFrom)
            *pFrom = from;
    }
    return got;
}

// Sends datagrams [nFirst, nFirst + nCount) from fd to addr back to back.
void SendBurst(int fd, const sockaddr_in &addr, uint32_t nFirst, uint32_t nCount)
{
    for (uint32_t n = nFirst; n < nFirst + nCount; ++n) {
        const std::vector<unsigned char> v = Datagram(n);
        ASSERT_EQ(ssize_t(v.size()), sendto(fd, v.data(), v.size(), 0, (const sockaddr *)&addr, sizeof(addr)));
    }
}

// Bursts of 150 small datagrams each way (several of the relay's batches, and few enough bytes
// for a socket's receive buffer), held 20 ms so that each burst falls due at once: every one
// arrives once, whole and in order, and the reports count them.
TEST(NetImpair, BurstsLongerThanABatchArriveWholeAndInOrderBothWays)
{
    Relay relay;
    ASSERT_TRUE(relay.Start({"--loss", "0", "--delay", "20"}));
    const int fdClient = relay.m_fdClient, fdTarget = relay.m_fdTarget;
    const sockaddr_in front = relay.m_front;
    constexpr uint32_t k_nBurst = 150, k_nBursts = 4;
    std::vector<uint32_t> up, down;
    for (uint32_t b = 0; b < k_nBursts; ++b) {
        SendBurst(fdClient, front, b * k_nBurst, k_nBurst);
        sockaddr_in relayBack{};
        const std::vector<uint32_t> got = ReadNumbers(fdTarget, k_nBurst, &relayBack);
        up.insert(up.end(), got.begin(), got.end());
        ASSERT_EQ(got.size(), k_nBurst) << "burst " << b;
        SendBurst(fdTarget, relayBack, b * k_nBurst, k_nBurst); // the replies go back to the client
        const std::vector<uint32_t> back = ReadNumbers(fdClient, k_nBurst);
        down.insert(down.end(), back.begin(), back.end());
        ASSERT_EQ(back.size(), k_nBurst) << "burst " << b;
    }
    for (uint32_t n = 0; n < k_nBurst * k_nBursts; ++n) {
        EXPECT_EQ(up[n], n);
        EXPECT_EQ(down[n], n);
    }
    relay.Stop();
    unsigned long nRecv = 0, nFwd = 0, nLost = 0;
    for (const char *pszDir : {"up", "down"}) {
        ASSERT_TRUE(relay.Counts(pszDir, &nRecv, &nFwd, &nLost)) << relay.m_report;
        EXPECT_EQ(nRecv, k_nBurst * k_nBursts) << pszDir;
        EXPECT_EQ(nFwd, k_nBurst * k_nBursts) << pszDir;
        EXPECT_EQ(nLost, 0u) << pszDir;
    }
}

// With loss, a burst loses about the share asked for: what arrives is in order, and the report's
// received = forwarded + lost matches what the target got.
TEST(NetImpair, LossInABurstIsCountedAndTheRestArrivesInOrder)
{
    Relay relay;
    ASSERT_TRUE(relay.Start({"--loss", "0.3", "--seed", "9"}));
    const int fdClient = relay.m_fdClient, fdTarget = relay.m_fdTarget;
    const sockaddr_in front = relay.m_front;
    constexpr uint32_t k_nBurst = 150, k_nBursts = 4, k_nMarkerBase = 1000000;
    std::vector<uint32_t> got;
    for (uint32_t b = 0; b < k_nBursts; ++b) {
        SendBurst(fdClient, front, b * k_nBurst, k_nBurst);
        // A marker follows each burst, sent again until it comes through: then everything the
        // relay forwarded of the burst has arrived. Markers (and late copies) are not counted.
        const uint32_t nMarker = k_nMarkerBase + b;
        bool bMarker = false;
        for (int i = 0; i < 100 && !bMarker; ++i) {
            SendBurst(fdClient, front, nMarker, 1);
            for (;;) {
                const std::vector<uint32_t> v = ReadNumbers(fdTarget, 1, nullptr, 1000);
                if (v.empty())
                    break;
                if (v[0] == nMarker) {
                    bMarker = true;
                    break;
                }
                if (v[0] < k_nMarkerBase)
                    got.push_back(v[0]);
            }
        }
        ASSERT_TRUE(bMarker) << "burst " << b;
    }
    relay.Stop();
    unsigned long nRecv = 0, nFwd = 0, nLost = 0;
    ASSERT_TRUE(relay.Counts("up", &nRecv, &nFwd, &nLost)) << relay.m_report;
    EXPECT_EQ(nRecv, nFwd + nLost);
    ASSERT_GE(nRecv, k_nBurst * k_nBursts);
    // Everything forwarded arrived: the bursts' datagrams counted, at least one copy of each
    // marker, at most every marker sent.
    const unsigned long nMarkersSent = nRecv - k_nBurst * k_nBursts;
    EXPECT_GE(nFwd, got.size() + k_nBursts);
    EXPECT_LE(nFwd, got.size() + nMarkersSent);
    EXPECT_GT(got.size(), k_nBurst * k_nBursts * 55 / 100);
    EXPECT_LT(got.size(), k_nBurst * k_nBursts * 85 / 100);
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_LT(got[i - 1], got[i]);
}

} // namespace
