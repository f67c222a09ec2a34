// The library's direct-UDP connections on the wire, beside ENet and a plain UDP echo loop: each
// between two processes (this program runs its own echo server as a child), through
// tools/netimpair at 0 % and 5 % loss. Measured per kind, from the client:
//   - RTT p50 and p99 of 64-byte ping-pong (reliable on ENet and the library, plain datagrams
//     with a resend after 200 ms on UDP);
//   - goodput of 512 KiB reliable messages, echoed (bytes the client got back per second); the
//     library refuses messages above 512 KiB whatever its buffer settings, so 1 MiB ones cannot
//     be moved on it; every client queues a message only while its unsent data and the message
//     fit in the library's send buffer (512 KiB), the most the library takes;
//   - 1200-byte unreliable messages: echoes received per second while the client sends for 2 s;
//   - CPU seconds the client spent per GB it sent and received (getrusage), over the whole run and
//     over the reliable round alone (its messages sent and echoed). In the unreliable round
//     every client sends as fast as its loop goes: ENet queues every message and sends it at
//     once, the library paces at its send rate and refuses messages while its send buffer is
//     full, so there the figure mostly says how many bytes a client pushed while its loop spun.
// The library runs with the program's settings (SendRateMin = SendRateMax = 100 MiB/s, manual
// poll mode: each end waits for input in the library's poll), under the NULL cipher and under
// AES-GCM; the row knl-thread runs it (NULL) with its service thread instead, each end checking
// for messages in 20 us sleeps (about 80 us each with the system's timer slack). ENet uses an MTU
// of 1300, a reliable channel and an unsequenced one; its ends wait in enet_host_service, the
// plain loop in poll. Every kind's sockets have 256 KiB send and receive buffers, and every echo
// server is one thread.
//
//   bench_knl_wire [--quick] [--kind K] [--loss P] [--delay MS] [--netimpair PATH] [--status]
//                  [--rtt-only] [--pings N] [--json]
//                                      prints the table (--quick: fewer rounds, for a smoke run;
//                                      --kind: only udp, enet, knl, knl-aes or knl-thread;
//                                      --loss: only 0 or only 0.05; --netimpair: another relay
//                                      binary, to compare relays; --status: the library client's
//                                      detailed status after its reliable round, on stderr;
//                                      --rtt-only: only the ping-pong, at 0 % loss; --pings: that
//                                      many pings, for profiling; --delay: the relay
//                                      delays each datagram MS ms each way; --json: one
//                                      JSON line per row, for scripts/bench_compare.py)
//   bench_knl_wire --serve KIND PORT   (internal) the echo server for KIND
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "knl_testconnection.h"

using namespace KelvoNetworkingSocketsLib;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int k_cbPing = 64;
constexpr int k_cbUnreliable = 1200;
// The library's largest message is 512 KiB (its send entries refuse larger ones, whatever
// SendBufferSize and RecvMaxMessageSize say), so every kind moves messages of that size (16 MiB
// in all).
constexpr int k_cbReliable = 512 * 1024;
constexpr int k_nReliableMessages = 32;
constexpr int k_nProgramSendRate = 100 * 1024 * 1024;
// The library's default SendBufferSize: what it lets a connection queue unsent.
constexpr size_t k_cbLibrarySendBuffer = 512 * 1024;
constexpr int k_cbEnetMTU = 1300;
constexpr auto k_idleStep = std::chrono::microseconds(20);
// The send flag the stream transports add: the message leaves on the calling thread.
constexpr int k_nSendOnCallingThread = 16;

volatile std::sig_atomic_t g_bStop = 0;
// Only the ping-pong is measured (the other columns stay n/a).
bool g_bRTTOnly = false;
// The relay's delay each way in ms ("0": none); rows as JSON lines instead of the table.
std::string g_strDelayMs = "0";
bool g_bJSON = false;
void OnSignal(int) { g_bStop = 1; }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CPUSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

struct Result
{
    double usP50 = -1, usP99 = -1; // RTT
    int nPingLost = 0;
    double flReliableMBps = -1;    // echoed goodput
    double flUnreliablePerSec = -1; // echoes per second
    double flCPUPerGB = -1;
    double flReliableCPUPerGB = -1; // the reliable round alone
};

// The figures of a reliable round that got every message back: goodput, and CPU per GB of the
// messages sent and echoed. tStart and cpuStart: when the round began.
void ReliableRoundDone(Result &r, Clock::time_point tStart, double cpuStart)
{
    constexpr double cbRound = double(k_nReliableMessages) * k_cbReliable;
    r.flReliableMBps = cbRound / 1e6 / Seconds(Clock::now() - tStart);
    r.flReliableCPUPerGB = (CPUSeconds() - cpuStart) / (2.0 * cbRound / 1e9);
}

void Percentiles(std::vector<double> &vec, Result &r)
{
    if (vec.empty())
        return;
    std::sort(vec.begin(), vec.end());
    r.usP50 = vec[vec.size() / 2];
    r.usP99 = vec[std::min(vec.size() - 1, vec.size() * 99 / 100)];
}

// ---- plain UDP ----

// The plain loop's socket buffers: those the library's raw sockets use, and ENet's sockets too
// (ENET_HOST_RECEIVE_BUFFER_SIZE and ENET_HOST_SEND_BUFFER_SIZE), so that no kind gets deeper
// queues than the others in its kernel.
constexpr int k_cbUDPSocketBuffer = 256 * 1024;

void SetUDPSocketBuffers(int fd)
{
    int cb = k_cbUDPSocketBuffer;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &cb, sizeof(cb));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &cb, sizeof(cb));
}

int UDPSocketTo(uint16 nPort)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(nPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0)
        return -1;
    SetUDPSocketBuffers(fd);
    return fd;
}

int ServeUDP(uint16 nPort)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(nPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0)
        return 1;
    SetUDPSocketBuffers(fd);
    char buf[2048];
    while (!g_bStop) {
        sockaddr_storage from{};
        socklen_t cbFrom = sizeof(from);
        const ssize_t n = recvfrom(fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr *>(&from), &cbFrom);
        if (n > 0)
            sendto(fd, buf, size_t(n), 0, reinterpret_cast<sockaddr *>(&from), cbFrom);
    }
    return 0;
}

Result ClientUDP(uint16 nPort, int nPings)
{
    Result r;
    const int fd = UDPSocketTo(nPort);
    if (fd < 0)
        return r;
    const double cpu0 = CPUSeconds();
    double cbMoved = 0;
    char buf[2048] = {};
    std::vector<double> vecRTT;
    constexpr int k_nMaxResends = 50; // a server that is gone ends the run
    for (int i = 0; i < nPings && r.nPingLost < k_nMaxResends; ++i) {
        std::memcpy(buf, &i, sizeof(i));
        while (r.nPingLost < k_nMaxResends) {
            const auto t0 = Clock::now();
            send(fd, buf, k_cbPing, 0);
            pollfd p{fd, POLLIN, 0};
            bool bGot = false;
            while (poll(&p, 1, 200) > 0) {
                int nGot = -1;
                if (recv(fd, buf + 1024, 1024, 0) >= int(sizeof(int)))
                    std::memcpy(&nGot, buf + 1024, sizeof(nGot));
                if (nGot == i) {
                    bGot = true;
                    break;
                }
            }
            if (bGot) {
                vecRTT.push_back(Seconds(Clock::now() - t0) * 1e6);
                cbMoved += 2 * k_cbPing;
                break;
            }
            ++r.nPingLost;
        }
    }
    Percentiles(vecRTT, r);
    if (g_bRTTOnly) {
        close(fd);
        return r;
    }
    // Unreliable: send as fast as the socket takes them for 2 s, count echoes (and 0.3 s after).
    int nEchoes = 0;
    const auto tEnd = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < tEnd) {
        if (send(fd, buf, k_cbUnreliable, MSG_DONTWAIT) > 0)
            cbMoved += k_cbUnreliable;
        while (recv(fd, buf + 1024, 1024, MSG_DONTWAIT) > 0) {
            ++nEchoes;
            cbMoved += k_cbUnreliable;
        }
    }
    const auto tDrain = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < tDrain)
        while (recv(fd, buf + 1024, 1024, MSG_DONTWAIT) > 0) {
            ++nEchoes;
            cbMoved += k_cbUnreliable;
        }
    r.flUnreliablePerSec = nEchoes / 2.0;
    r.flCPUPerGB = (CPUSeconds() - cpu0) / (cbMoved / 1e9);
    close(fd);
    return r;
}

// ---- ENet ----

int ServeENet(uint16 nPort)
{
    ENetAddress addr{};
    addr.host = htonl(INADDR_LOOPBACK);
    addr.port = nPort;
    ENetHost *pHost = enet_host_create(&addr, 4, 2, 0, 0);
    if (!pHost)
        return 1;
    pHost->mtu = k_cbEnetMTU;
    while (!g_bStop) {
        ENetEvent ev;
        while (enet_host_service(pHost, &ev, 1) > 0) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                ENetPacket *pEcho = enet_packet_create(ev.packet->data, ev.packet->dataLength, ev.packet->flags &
                                                           (ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_UNSEQUENCED));
                enet_peer_send(ev.peer, ev.channelID, pEcho);
                enet_packet_destroy(ev.packet);
            }
        }
    }
    enet_host_destroy(pHost);
    return 0;
}

// The bytes of the peer's queued commands that have not gone on the wire yet (sent reliable
// commands move to the peer's list of sent ones).
size_t ENetBytesNotYetSent(ENetPeer *pPeer)
{
    size_t cb = 0;
    for (ENetListIterator it = enet_list_begin(&pPeer->outgoingCommands); it != enet_list_end(&pPeer->outgoingCommands);
         it = enet_list_next(it))
        cb += reinterpret_cast<ENetOutgoingCommand *>(it)->fragmentLength;
    return cb;
}

Result ClientENet(uint16 nPort, int nPings)
{
    Result r;
    ENetHost *pHost = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!pHost)
        return r;
    pHost->mtu = k_cbEnetMTU;
    ENetAddress addr{};
    addr.host = htonl(INADDR_LOOPBACK);
    addr.port = nPort;
    ENetPeer *pPeer = enet_host_connect(pHost, &addr, 2, 0);
    ENetEvent ev;
    if (!pPeer || enet_host_service(pHost, &ev, 10000) <= 0 || ev.type != ENET_EVENT_TYPE_CONNECT) {
        enet_host_destroy(pHost);
        return r;
    }
    const double cpu0 = CPUSeconds();
    double cbMoved = 0;
    std::vector<char> buf(k_cbReliable);
    // Waits for one received packet; its length, or -1 after msMax.
    auto receive = [&](int msMax, uint8 *pChannel = nullptr) -> long {
        const auto tEnd = Clock::now() + std::chrono::milliseconds(msMax);
        while (Clock::now() < tEnd) {
            if (enet_host_service(pHost, &ev, 1) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) {
                const long cb = long(ev.packet->dataLength);
                if (pChannel)
                    *pChannel = ev.channelID;
                enet_packet_destroy(ev.packet);
                return cb;
            }
        }
        return -1;
    };
    std::vector<double> vecRTT;
    for (int i = 0; i < nPings; ++i) {
        const auto t0 = Clock::now();
        enet_peer_send(pPeer, 0, enet_packet_create(buf.data(), k_cbPing, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(pHost);
        if (receive(10000) < 0)
            break;
        vecRTT.push_back(Seconds(Clock::now() - t0) * 1e6);
        cbMoved += 2 * k_cbPing;
    }
    Percentiles(vecRTT, r);
    if (g_bRTTOnly) {
        enet_peer_disconnect_now(pPeer, 0);
        enet_host_destroy(pHost);
        return r;
    }
    // Reliable large messages, queued as the library client queues them: a message only while
    // the data not yet sent and the new message fit in the library's send buffer (the library
    // refuses the message otherwise); goodput of the echoes.
    const auto tRel = Clock::now();
    const double cpuRel = CPUSeconds();
    const auto tRelEnd = tRel + std::chrono::seconds(120);
    int nBack = 0, nSent = 0;
    while (nBack < k_nReliableMessages && Clock::now() < tRelEnd) {
        if (nSent < k_nReliableMessages && ENetBytesNotYetSent(pPeer) + k_cbReliable <= k_cbLibrarySendBuffer) {
            enet_peer_send(pPeer, 0, enet_packet_create(buf.data(), k_cbReliable, ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(pHost);
            ++nSent;
        }
        const long cb = receive(nSent < k_nReliableMessages ? 1 : 60000);
        if (cb == k_cbReliable)
            ++nBack;
        else if (cb < 0 && nSent == k_nReliableMessages)
            break;
    }
    if (nBack == k_nReliableMessages)
        ReliableRoundDone(r, tRel, cpuRel);
    cbMoved += 2.0 * nBack * k_cbReliable;
    // Unreliable 1200-byte messages on the unsequenced channel for 2 s.
    int nEchoes = 0;
    const auto tEnd = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < tEnd) {
        enet_peer_send(pPeer, 1, enet_packet_create(buf.data(), k_cbUnreliable, ENET_PACKET_FLAG_UNSEQUENCED));
        cbMoved += k_cbUnreliable;
        while (enet_host_service(pHost, &ev, 0) > 0)
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                nEchoes += ev.channelID == 1;
                cbMoved += double(ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
            }
    }
    uint8 nChannel = 0;
    while (receive(300, &nChannel) > 0)
        nEchoes += nChannel == 1;
    r.flUnreliablePerSec = nEchoes / 2.0;
    r.flCPUPerGB = (CPUSeconds() - cpu0) / (cbMoved / 1e9);
    enet_peer_disconnect_now(pPeer, 0);
    enet_host_destroy(pHost);
    return r;
}

// ---- the library ----

using CWireUtils = knltest::CTestNetworkingUtils;
using CWireSockets = knltest::CTestSockets;

HKelvoNetConnection g_hServerConn = 0;
bool g_bPrintStatus = false;
IKelvoNetworkingSockets *g_pStatusSockets = nullptr;
int g_eClientState = 0;

void OnStatus(KelvoNetConnectionStatusChangedCallback_t *p)
{
    // A run that ends early says why, from the end that found the problem (a row of n/a alone
    // does not).
    if (p->m_info.m_eState == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally)
        std::fprintf(stderr, "bench_knl_wire: the %s closed the connection: %d %s\n",
                     p->m_info.m_hListenSocket ? "server" : "client", p->m_info.m_eEndReason, p->m_info.m_szEndDebug);
    if (p->m_info.m_hListenSocket) {
        if (p->m_info.m_eState == k_EKelvoNetworkingConnectionState_Connecting &&
            g_pStatusSockets->AcceptConnection(p->m_hConn) == k_EResultOK)
            g_hServerConn = p->m_hConn;
        else if (p->m_info.m_eState == k_EKelvoNetworkingConnectionState_ClosedByPeer ||
                 p->m_info.m_eState == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally)
            g_pStatusSockets->CloseConnection(p->m_hConn, 0, nullptr, false);
        return;
    }
    g_eClientState = p->m_info.m_eState;
}

// How a library kind runs: the cipher and who services the sockets.
struct LibraryKind
{
    bool m_bAES = false;
    bool m_bManualPoll = true; // the program's way; false: the service thread
};

LibraryKind ParseLibraryKind(const std::string &k) { return LibraryKind{k == "knl-aes", k != "knl-thread"}; }

// Waits for input up to ms: in the library's poll (manual mode), else one idle step.
void WaitForInput(CWireUtils &utils, const LibraryKind &kind, int ms)
{
    if (kind.m_bManualPoll)
        utils.Poll(ms);
    else if (ms > 0)
        std::this_thread::sleep_for(k_idleStep);
}

// The sockets object with the program's settings; null on failure.
CWireSockets *StartLibrary(CWireUtils &utils, const LibraryKind &kind)
{
    const bool bAES = kind.m_bAES;
    utils.SetManualPollMode(kind.m_bManualPoll);
    auto set = [&](EKelvoNetworkingConfigValue e, int32 v) {
        utils.SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, &v);
    };
    set(k_EKelvoNetworkingConfig_IP_AllowWithoutAuth, 1);
    set(k_EKelvoNetworkingConfig_Unencrypted, bAES ? 0 : 2);
    set(k_EKelvoNetworkingConfig_SendRateMin, k_nProgramSendRate);
    set(k_EKelvoNetworkingConfig_SendRateMax, k_nProgramSendRate);
    // Room for several of the large messages at once.
    set(k_EKelvoNetworkingConfig_SendBufferSize, 4 * k_cbReliable);
    set(k_EKelvoNetworkingConfig_RecvBufferSize, 4 * k_cbReliable);
    set(k_EKelvoNetworkingConfig_RecvMaxMessageSize, 4 * k_cbReliable);
    auto *pSockets = new CWireSockets(&utils);
    char errMsg[1024] = {};
    if (!pSockets->BInitLowLevelAndRegister(errMsg)) {
        std::fprintf(stderr, "bench_knl_wire: %s\n", errMsg);
        return nullptr;
    }
    void *fn = reinterpret_cast<void *>(&OnStatus);
    utils.SetConfigValue(k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged, k_EKelvoNetworkingConfigScope_Global,
                         0, k_EKelvoNetworkingConfigType_Ptr, &fn);
    g_pStatusSockets = pSockets;
    return pSockets;
}

// Sends, waiting while the send buffer is full; false on any other failure.
bool SendWaiting(CWireUtils &utils, const LibraryKind &kind, IKelvoNetworkingSockets &s, HKelvoNetConnection h,
                 const void *p, uint32 cb, int nFlags)
{
    for (;;) {
        const EResult r = s.SendMessageToConnection(h, p, cb, nFlags, nullptr);
        if (r == k_EResultOK)
            return true;
        if (int(r) != 25 || g_bStop) // limit exceeded: the buffer is full
            return false;
        s.RunCallbacks();
        WaitForInput(utils, kind, 1);
    }
}

int ServeLibrary(uint16 nPort, const LibraryKind &kind)
{
    CWireUtils utils;
    CWireSockets *pSockets = StartLibrary(utils, kind);
    if (!pSockets)
        return 1;
    KelvoNetworkingIPAddr addr;
    addr.Clear();
    addr.SetIPv4(0x7f000001, nPort);
    if (!pSockets->CreateListenSocketIP(addr, 0, nullptr))
        return 1;
    while (!g_bStop) {
        pSockets->RunCallbacks();
        KelvoNetworkingMessage_t *msgs[32];
        const int n = g_hServerConn ? pSockets->ReceiveMessagesOnConnection(g_hServerConn, msgs, 32) : 0;
        for (int i = 0; i < n; ++i) {
            const int nFlags = (msgs[i]->m_nFlags & k_nKelvoNetworkingSend_Reliable) ? k_nKelvoNetworkingSend_Reliable
                                                                                      : k_nKelvoNetworkingSend_Unreliable;
            SendWaiting(utils, kind, *pSockets, msgs[i]->m_conn, msgs[i]->m_pPayload, uint32(msgs[i]->m_cbSize),
                        nFlags | k_nKelvoNetworkingSend_NoNagle | k_nSendOnCallingThread);
            msgs[i]->Release();
        }
        // One wait in the library's poll per round, as the program's transport waits: the poll
        // returns as soon as it has read input, so a Poll(0) after the echoes would only be a
        // second pass over the sockets (and its system call) for every message. With the
        // service thread, the server sleeps only when it found nothing.
        if (n < 32)
            WaitForInput(utils, kind, kind.m_bManualPoll || n == 0 ? 1 : 0);
    }
    pSockets->Destroy();
    return 0;
}

Result ClientLibrary(uint16 nPort, const LibraryKind &kind, int nPings)
{
    Result r;
    CWireUtils utils;
    CWireSockets *pSockets = StartLibrary(utils, kind);
    if (!pSockets)
        return r;
    KelvoNetworkingIPAddr addr;
    addr.Clear();
    addr.SetIPv4(0x7f000001, nPort);
    const HKelvoNetConnection h = pSockets->ConnectByIPAddress(addr, 0, nullptr);
    const auto tConnect = Clock::now() + std::chrono::seconds(30);
    while (g_eClientState != k_EKelvoNetworkingConnectionState_Connected && Clock::now() < tConnect) {
        pSockets->RunCallbacks();
        WaitForInput(utils, kind, 1);
    }
    if (g_eClientState != k_EKelvoNetworkingConnectionState_Connected) {
        pSockets->Destroy();
        return r;
    }
    const double cpu0 = CPUSeconds();
    double cbMoved = 0;
    std::vector<char> buf(k_cbReliable);
    // Waits for one message; its size and flags, or -1 after msMax.
    auto receive = [&](int msMax, int *pFlags = nullptr) -> long {
        const auto tEnd = Clock::now() + std::chrono::milliseconds(msMax);
        while (Clock::now() < tEnd) {
            KelvoNetworkingMessage_t *pMsg = nullptr;
            if (pSockets->ReceiveMessagesOnConnection(h, &pMsg, 1) == 1) {
                const long cb = long(pMsg->m_cbSize);
                if (pFlags)
                    *pFlags = pMsg->m_nFlags;
                pMsg->Release();
                return cb;
            }
            pSockets->RunCallbacks();
            WaitForInput(utils, kind, 1);
        }
        return -1;
    };
    // As the program's stream transports send: no Nagle delay, sent on the calling thread (16).
    constexpr int k_nSendNow = k_nSendOnCallingThread;
    constexpr int nReliable = k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle | k_nSendNow;
    std::vector<double> vecRTT;
    for (int i = 0; i < nPings; ++i) {
        const auto t0 = Clock::now();
        if (!SendWaiting(utils, kind, *pSockets, h, buf.data(), k_cbPing, nReliable) || receive(10000) < 0)
            break;
        vecRTT.push_back(Seconds(Clock::now() - t0) * 1e6);
        cbMoved += 2 * k_cbPing;
    }
    Percentiles(vecRTT, r);
    if (g_bRTTOnly) {
        pSockets->CloseConnection(h, 0, nullptr, false);
        pSockets->Destroy();
        return r;
    }
    const auto tRel = Clock::now();
    const double cpuRel = CPUSeconds();
    const auto tRelEnd = tRel + std::chrono::seconds(120);
    int nBack = 0, nSent = 0;
    while (nBack < k_nReliableMessages && Clock::now() < tRelEnd) {
        if (nSent < k_nReliableMessages &&
            pSockets->SendMessageToConnection(h, buf.data(), k_cbReliable, nReliable, nullptr) == k_EResultOK)
            ++nSent;
        const long cb = receive(nSent < k_nReliableMessages ? 1 : 60000);
        if (cb == k_cbReliable)
            ++nBack;
        else if (cb < 0 && nSent == k_nReliableMessages)
            break;
    }
    if (nBack == k_nReliableMessages)
        ReliableRoundDone(r, tRel, cpuRel);
    cbMoved += 2.0 * nBack * k_cbReliable;
    if (g_bPrintStatus) {
        std::vector<char> status(16384);
        if (pSockets->GetDetailedConnectionStatus(h, status.data(), int(status.size())) >= 0)
            std::fprintf(stderr, "%s\n", status.data());
    }
    int nEchoes = 0;
    const auto tEnd = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < tEnd) {
        if (pSockets->SendMessageToConnection(h, buf.data(), k_cbUnreliable,
                                              k_nKelvoNetworkingSend_Unreliable | k_nKelvoNetworkingSend_NoNagle | k_nSendNow,
                                              nullptr) == k_EResultOK)
            cbMoved += k_cbUnreliable;
        WaitForInput(utils, kind, 0);
        KelvoNetworkingMessage_t *msgs[32];
        const int n = pSockets->ReceiveMessagesOnConnection(h, msgs, 32);
        for (int i = 0; i < n; ++i) {
            nEchoes += !(msgs[i]->m_nFlags & k_nKelvoNetworkingSend_Reliable);
            cbMoved += double(msgs[i]->m_cbSize);
            msgs[i]->Release();
        }
    }
    int nFlags = 0;
    while (receive(300, &nFlags) > 0)
        nEchoes += !(nFlags & k_nKelvoNetworkingSend_Reliable);
    r.flUnreliablePerSec = nEchoes / 2.0;
    r.flCPUPerGB = (CPUSeconds() - cpu0) / (cbMoved / 1e9);
    pSockets->CloseConnection(h, 0, nullptr, false);
    pSockets->Destroy();
    return r;
}

// ---- the runs ----

uint16 FreeUDPPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t cb = sizeof(a);
    uint16 n = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &cb) == 0)
        n = ntohs(a.sin_port);
    close(fd);
    return n;
}

pid_t Spawn(const std::vector<std::string> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const std::string &s : args)
            argv.push_back(const_cast<char *>(s.c_str()));
        argv.push_back(nullptr);
        const int fdNull = open("/dev/null", O_WRONLY);
        dup2(fdNull, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void End(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string Cell(double v, const char *pszFmt)
{
    if (v < 0)
        return "n/a";
    char sz[64];
    std::snprintf(sz, sizeof(sz), pszFmt, v);
    return sz;
}

int RunTable(const char *pszSelf, bool bQuick, const std::string &strOnly, const std::string &strLoss,
             const std::string &strRelay, int nPingsAsked)
{
    const int nPings = nPingsAsked > 0 ? nPingsAsked : bQuick ? 200 : 2000;
    std::vector<const char *> kinds;
    for (const char *psz : {"udp", "enet", "knl", "knl-aes", "knl-thread"})
        if (strOnly.empty() || strOnly == psz)
            kinds.push_back(psz);
    if (!g_bJSON)
        std::printf("%-5s %-8s %10s %10s %6s %12s %14s %10s %12s\n", "loss", "kind", "rtt p50 us", "rtt p99 us", "lost",
                    "reliable MB/s", "unreliable /s", "cpu s/GB", "rel cpu s/GB");
    std::fflush(stdout);
    for (const char *pszLoss : {"0", "0.05"}) {
        if (g_bRTTOnly && std::strcmp(pszLoss, "0") != 0)
            break;
        if (!strLoss.empty() && strLoss != pszLoss)
            continue;
        for (const char *pszKind : kinds) {
            const uint16 nServer = FreeUDPPort();
            uint16 nFront = FreeUDPPort();
            while (nFront == nServer)
                nFront = FreeUDPPort();
            const pid_t pidServer = Spawn({pszSelf, "--serve", pszKind, std::to_string(nServer)});
            const pid_t pidImpair = Spawn({strRelay, "--listen", std::to_string(nFront), "--target",
                                           "127.0.0.1:" + std::to_string(nServer), "--loss", pszLoss, "--delay",
                                           g_strDelayMs, "--seed", "7"});
            std::this_thread::sleep_for(std::chrono::milliseconds(500)); // both bound
            const std::string k = pszKind;
            const Result r = k == "udp"    ? ClientUDP(nFront, nPings)
                             : k == "enet" ? ClientENet(nFront, nPings)
                                           : ClientLibrary(nFront, ParseLibraryKind(k), nPings);
            End(pidImpair);
            End(pidServer);
            if (g_bJSON)
                std::printf("{\"kind\": \"%s\", \"loss\": %s, \"delay_ms\": %s, \"rtt_p50_us\": %.1f, \"rtt_p99_us\": %.1f, "
                            "\"pings_lost\": %d, \"reliable_MBps\": %.3f, \"unreliable_per_s\": %.1f, "
                            "\"cpu_s_per_GB\": %.4f, \"reliable_cpu_s_per_GB\": %.4f}\n",
                            pszKind, pszLoss, g_strDelayMs.c_str(), r.usP50, r.usP99, r.nPingLost, r.flReliableMBps,
                            r.flUnreliablePerSec, r.flCPUPerGB, r.flReliableCPUPerGB);
            else
                std::printf("%-5s %-8s %10s %10s %6d %12s %14s %10s %12s\n", pszLoss, pszKind,
                            Cell(r.usP50, "%.0f").c_str(), Cell(r.usP99, "%.0f").c_str(), r.nPingLost,
                            Cell(r.flReliableMBps, "%.1f").c_str(), Cell(r.flUnreliablePerSec, "%.0f").c_str(),
                            Cell(r.flCPUPerGB, "%.2f").c_str(), Cell(r.flReliableCPUPerGB, "%.2f").c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (enet_initialize() != 0)
        return 1;
    // No SA_RESTART: a server blocked in recvfrom sees SIGTERM and ends.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    if (argc == 4 && std::strcmp(argv[1], "--serve") == 0) {
        const std::string k = argv[2];
        const uint16 nPort = uint16(std::atoi(argv[3]));
        return k == "udp" ? ServeUDP(nPort) : k == "enet" ? ServeENet(nPort) : ServeLibrary(nPort, ParseLibraryKind(k));
    }
    char szSelf[4096] = {};
    if (readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) <= 0)
        return 1;
    bool bQuick = false;
    std::string strOnly, strLoss, strRelay = KNL_NETIMPAIR;
    int nPings = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            bQuick = true;
        else if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc)
            strOnly = argv[++i];
        else if (std::strcmp(argv[i], "--rtt-only") == 0)
            g_bRTTOnly = true;
        else if (std::strcmp(argv[i], "--pings") == 0 && i + 1 < argc)
            nPings = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--loss") == 0 && i + 1 < argc)
            strLoss = argv[++i];
        else if (std::strcmp(argv[i], "--netimpair") == 0 && i + 1 < argc)
            strRelay = argv[++i];
        else if (std::strcmp(argv[i], "--status") == 0)
            g_bPrintStatus = true;
        else if (std::strcmp(argv[i], "--delay") == 0 && i + 1 < argc)
            g_strDelayMs = argv[++i];
        else if (std::strcmp(argv[i], "--json") == 0)
            g_bJSON = true;
    }
    return RunTable(szSelf, bQuick, strOnly, strLoss, strRelay, nPings);
}
