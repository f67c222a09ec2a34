// Two processes through the impairment relay: the host side runs in a forked child, the relay
// between them drops, delays, reorders and duplicates datagrams.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kutil/checksum_crc.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamsocket.h"
#include "tests/streaming/common/connection/testtransports.h"

namespace {

std::string Digest(const std::string &s)
{
    char sz[64];
    snprintf(sz, sizeof(sz), "%zu:%08x", s.size(), Crc32cOfBuffer(s.data(), (int32)s.size()));
    return sz;
}

void SendText(CStreamConnection *c, const std::string &s, bool bReliable, int nChannel)
{
    CStreamPacket *p = new CStreamPacket;
    p->EnsureCapacity(13 + (int32)s.size());
    memcpy(p->GetPayload(), s.data(), s.size());
    p->SetDataSize(13 + (int32)s.size());
    EStreamSendResult e;
    while ((e = bReliable ? c->SendReliable(p, nChannel) : c->SendUnreliable(p, nChannel)) == k_EStreamSendResultWouldBlock)
        RunStreamSocketManagerFrame();
    p->Release();
}

// The host side: answers each reliable message on channel 3 with its digest, counts unreliable
// messages on channel 4, reports them on "report", ends on "quit".
struct HostSide : IStreamConnectionHandler
{
    CStreamConnection *m_pConn = nullptr;
    int m_nUnreliable = 0;
    bool m_bQuit = false;
    std::vector<std::string> m_Replies;
    void OnIncomingConnection(CStreamConnection *c) override { m_pConn = c; }
    void OnPacket(CStreamConnection *c, CStreamPacket *p) override
    {
        std::string s((const char *)p->GetPayload(), p->GetPayloadSize());
        if (p->GetChannel() == 4 && p->GetPacketType() != k_EStreamPacketTypeReliableMessage) {
            ++m_nUnreliable;
            return;
        }
        if (s == "quit")
            m_bQuit = true;
        else if (s == "report")
            m_Replies.push_back("U " + std::to_string(m_nUnreliable) + " " + std::to_string(c->GetLinkStats().m_PacketCounter.GetLost()));
        else
            m_Replies.push_back(Digest(s));
    }
};

[[noreturn]] void RunHost(CLoopbackUDPTransport *pTransport)
{
    SetStreamSocketManagerThreaded(false);
    HostSide host;
    CStreamConnection *pListener = CreateStreamConnection(pTransport);
    pListener->SetConnectionHandler(&host);
    pListener->SetAcceptingConnections(true);
    pTransport->Release();
    for (int i = 0; i < 3000000 && !host.m_bQuit; ++i) {
        RunStreamSocketManagerFrame();
        if (host.m_pConn) {
            host.m_pConn->SetChannelHoldTime(4, 0x1999);
            for (const std::string &r : host.m_Replies)
                SendText(host.m_pConn, r, true, 3);
            host.m_Replies.clear();
        }
    }
    for (int i = 0; i < 200; ++i)
        RunStreamSocketManagerFrame();
    _exit(0);
}

struct ClientSide : IStreamConnectionHandler
{
    std::vector<std::string> m_Replies;
    void OnPacket(CStreamConnection *, CStreamPacket *p) override
    {
        m_Replies.emplace_back((const char *)p->GetPayload(), p->GetPayloadSize());
    }
};

struct RelayRun
{
    pid_t m_nHost = -1;
    pid_t m_nRelay = -1;
    FILE *m_pRelay = nullptr;
    std::string m_RelayReport;
    uint16 m_nRelayPort = 0;

    bool Start(const std::string &relayArgs)
    {
        std::string bin = std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair";
        if (access(bin.c_str(), X_OK) != 0)
            return false;
        CLoopbackUDPTransport *pHost = new CLoopbackUDPTransport;
        uint16 nHostPort = pHost->GetBoundPort();
        fflush(nullptr);
        m_nHost = fork();
        if (m_nHost == 0)
            RunHost(pHost);
        pHost->Release();
        {
            CLoopbackUDPTransport probe; // a free port for the relay
            m_nRelayPort = probe.GetBoundPort();
        }
        std::vector<std::string> args = {bin, "--listen", std::to_string(m_nRelayPort), "--target",
                                         "127.0.0.1:" + std::to_string(nHostPort), "--duration", "120"};
        for (size_t pos = 0; pos < relayArgs.size();) {
            size_t end = relayArgs.find(' ', pos);
            if (end == std::string::npos)
                end = relayArgs.size();
            if (end > pos)
                args.push_back(relayArgs.substr(pos, end - pos));
            pos = end + 1;
        }
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_nRelay = fork();
        if (m_nRelay == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            std::vector<char *> argv;
            for (auto &a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_pRelay = fdopen(fds[0], "r");
        char line[256];
        return m_pRelay && fgets(line, sizeof(line), m_pRelay) != nullptr && strstr(line, "listening") != nullptr;
    }
    void Stop()
    {
        if (m_nRelay > 0) {
            kill(m_nRelay, SIGINT);
            char line[512];
            while (m_pRelay && fgets(line, sizeof(line), m_pRelay))
                m_RelayReport += line;
            int status = 0;
            waitpid(m_nRelay, &status, 0);
            m_nRelay = -1;
        }
        if (m_pRelay) {
            fclose(m_pRelay);
            m_pRelay = nullptr;
        }
        if (m_nHost > 0) {
            int status = 0;
            for (int i = 0; i < 500 && waitpid(m_nHost, &status, WNOHANG) == 0; ++i)
                usleep(10000);
            if (waitpid(m_nHost, &status, WNOHANG) == 0) {
                kill(m_nHost, SIGKILL);
                waitpid(m_nHost, &status, 0);
            }
            m_nHost = -1;
        }
    }
    ~RelayRun() { Stop(); }
};

CStreamConnection *ConnectThroughRelay(RelayRun &run, ClientSide *pClient)
{
    CLoopbackUDPTransport *pTransport = new CLoopbackUDPTransport;
    CStreamConnection *c = CreateStreamConnection(pTransport);
    pTransport->Release();
    c->SetConnectionHandler(pClient);
    c->Connect(LoopbackAddress(run.m_nRelayPort));
    for (int i = 0; i < 5000 && !c->BIsConnected(); ++i)
        RunStreamSocketManagerFrame();
    return c;
}

// Ends the host process, the connection and the relay (collecting its report).
void Finish(CStreamConnection *c, RelayRun *pRun)
{
    SendText(c, "quit", true, 3);
    for (int i = 0; i < 2000; ++i)
        RunStreamSocketManagerFrame();
    c->Destroy();
    for (int i = 0; i < 20 && RunStreamSocketManagerFrame(); ++i) {
    }
    pRun->Stop();
}

} // namespace

TEST(StreamRelay, ReliableMessagesSurviveAnImpairedPathBetweenProcesses)
{
    SetStreamSocketManagerThreaded(false);
    RelayRun run;
    ASSERT_TRUE(run.Start("--loss 0.10 --delay 20 --jitter 5 --reorder 0.25 --dup 0.01 --seed 11"));
    ClientSide client;
    CStreamConnection *c = ConnectThroughRelay(run, &client);
    ASSERT_TRUE(c->BIsConnected());
    std::vector<std::string> sent;
    std::mt19937 r(5);
    for (size_t n : {1u, 1007u, 1008u, 20000u, 65536u, 300000u, 1u << 20}) {
        std::string s(n, 0);
        for (auto &ch : s)
            ch = (char)r();
        sent.push_back(s);
        SendText(c, s, true, 3);
    }
    for (int i = 0; i < 3000000 && client.m_Replies.size() < sent.size(); ++i)
        RunStreamSocketManagerFrame();
    ASSERT_EQ(client.m_Replies.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(client.m_Replies[i], Digest(sent[i])) << i;
    Finish(c, &run);
    EXPECT_NE(run.m_RelayReport.find("netimpair up:"), std::string::npos) << run.m_RelayReport;
}

TEST(StreamRelay, UnreliableLossesAreCountedAndMostlyRepaired)
{
    SetStreamSocketManagerThreaded(false);
    RelayRun run;
    ASSERT_TRUE(run.Start("--loss-up 0.05 --seed 3"));
    ClientSide client;
    CStreamConnection *c = ConnectThroughRelay(run, &client);
    ASSERT_TRUE(c->BIsConnected());
    const int kCount = 400;
    for (int i = 0; i < kCount; ++i) {
        SendText(c, "datagram " + std::to_string(i), false, 4);
        for (int j = 0; j < 5; ++j)
            RunStreamSocketManagerFrame();
    }
    for (int i = 0; i < 500; ++i)
        RunStreamSocketManagerFrame();
    SendText(c, "report", true, 4);
    for (int i = 0; i < 200000 && client.m_Replies.empty(); ++i)
        RunStreamSocketManagerFrame();
    ASSERT_EQ(client.m_Replies.size(), 1u);
    int nReceived = 0, nLost = 0;
    ASSERT_EQ(sscanf(client.m_Replies[0].c_str(), "U %d %d", &nReceived, &nLost), 2);
    Finish(c, &run);
    unsigned long nRelayLost = 0;
    size_t at = run.m_RelayReport.find("netimpair up:");
    ASSERT_NE(at, std::string::npos) << run.m_RelayReport;
    sscanf(run.m_RelayReport.c_str() + at, "netimpair up: received %*u forwarded %*u lost %lu", &nRelayLost);
    EXPECT_GT(nRelayLost, 0u);
    // Every datagram is either delivered or counted lost; nack resends repair most losses.
    EXPECT_LE(nReceived, kCount);
    EXPECT_GE(nReceived + nLost, kCount - 2);
    EXPECT_GT(nReceived, kCount - (int)nRelayLost);
}
