// knlecho: an echo program on the networking library's public API.
//   --pair                  an in-process socket pair: every line of standard input goes from
//                           the first end and is printed as the second received it
//                           ("<message number> <text>"), after one line per end with its
//                           description and connection-information flags.
//   --listen [ADDR:]PORT    a direct-UDP listen socket (port 0: a free port is picked); prints
//                           "listening on PORT", accepts every connection, echoes every message
//                           with its own send flags and prints each connection event. An echo
//                           waits while the send buffer is full; one that cannot be sent (the
//                           connection ended) is dropped and reported ("echo dropped ..."), and
//                           each ended connection's line and the last line ("echo server:
//                           dropped N") count the drops.
//   --connect HOST:PORT     connects; sends every line of standard input reliably and prints
//                           each echo ("echo <text>"); or with --bulk N SIZE [--unreliable] sends
//                           N messages of SIZE bytes (SIZE 0: the sizes 0, 1, 31, 32, 1137, 1138,
//                           16500, 16501, 65536 and 524288, then N random ones) and checks the
//                           echoes' digests ("bulk sent S received R mismatched M duplicates D";
//                           unreliable echoes are waited for 3 s once the send queue has left).
//                           It speaks as the stream client (its application id), so a stream
//                           host's listen socket (demohost --knl) takes it.
//   --set NAME=VALUE        sets a global configuration value (Unencrypted, TimeoutConnected...).
//   --status                prints the connection's detailed status before closing (client),
//                           or each connection's when it ends and when the server stops.
//   --close CODE TEXT       the client closes with this reason and text (default 0, none).
//   --linger                the client closes with linger right after sending, without
//                           waiting for the echoes, and stays while the library still holds
//                           the lingering connection (at most 60 s, or until SIGTERM).
//   --ping-location [--config FILE]  measures the relay network and prints the local ping
//                           location (knlecho_pinglocation.cpp).
//   --routes ...            accepts one relayed P2P connection on the streaming client's objects
//                           and prints both ends' routes messages (knlecho_p2p.cpp).
// Both network modes set IP_AllowWithoutAuth 1 (no certificate authority here).
//
//   --help, --version       this list (exit 0), the version.
//
// Exit status: 0 when every check held (every message sent came back, in order and intact when
// reliable), 1 on bad arguments, 2 on a library failure or a failed check.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/knlecho/knlechoexit.h"
#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "tools/common/knl_sockets_standins.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

// Lines longer than this are sent in pieces of this size.
constexpr size_t k_cchMaxLine = 4096;
constexpr int k_nReceiveBatch = 16;

// No relay client here: the stand-in sockets and utilities objects (identity ::1) serve.
// The stream client's application id: a stream host's listen socket (demohost --knl) accepts
// only certificates for it, and two echo programs agree on it as well.
class CEchoUtils final : public knltest::CTestNetworkingUtils
{
public:
    CEchoUtils() { m_nAppID = k_nStreamingClientAppID; }
};
using CEchoSockets = knltest::CTestSockets;

void PrintEnd(CEchoSockets &sockets, int nEnd, HKelvoNetConnection h)
{
    KelvoNetConnectionInfo_t info;
    if (sockets.GetConnectionInfo(h, &info))
        std::printf("end %d: %s, flags %d\n", nEnd, info.m_szConnectionDescription, info.m_nFlags);
}

// Receives and prints what has arrived on h; the count.
int DrainAndPrint(CEchoSockets &sockets, HKelvoNetConnection h)
{
    int nTotal = 0;
    for (;;) {
        KelvoNetworkingMessage_t *msgs[k_nReceiveBatch];
        const int n = sockets.ReceiveMessagesOnConnection(h, msgs, k_nReceiveBatch);
        for (int i = 0; i < n; ++i) {
            std::printf("%lld %.*s\n", (long long)msgs[i]->m_nMessageNumber, int(msgs[i]->m_cbSize),
                        static_cast<const char *>(msgs[i]->m_pPayload));
            msgs[i]->Release();
        }
        nTotal += n > 0 ? n : 0;
        if (n < k_nReceiveBatch)
            return nTotal;
    }
}

int RunPair()
{
    CEchoUtils utils;
    auto *pSockets = new CEchoSockets(&utils);
    char errMsg[1024] = {};
    if (!pSockets->BInitLowLevelAndRegister(errMsg)) {
        std::fprintf(stderr, "knlecho: %s\n", errMsg);
        return k_nKnlechoExitFailed;
    }
    HKelvoNetConnection hSend = 0, hRecv = 0;
    if (!pSockets->CreateSocketPair(&hSend, &hRecv, false, nullptr, nullptr)) {
        std::fprintf(stderr, "knlecho: cannot create the socket pair\n");
        pSockets->Destroy();
        return k_nKnlechoExitFailed;
    }
    PrintEnd(*pSockets, 1, hSend);
    PrintEnd(*pSockets, 2, hRecv);
    int nSent = 0, nReceived = 0;
    char line[k_cchMaxLine];
    while (std::fgets(line, sizeof(line), stdin)) {
        size_t cch = std::strlen(line);
        if (cch > 0 && line[cch - 1] == '\n')
            --cch;
        if (pSockets->SendMessageToConnection(hSend, line, uint32(cch), k_nKelvoNetworkingSend_Reliable, nullptr) !=
            k_EResultOK) {
            std::fprintf(stderr, "knlecho: send failed\n");
            break;
        }
        ++nSent;
        nReceived += DrainAndPrint(*pSockets, hRecv);
    }
    nReceived += DrainAndPrint(*pSockets, hRecv);
    pSockets->CloseConnection(hSend, 0, nullptr, false);
    pSockets->CloseConnection(hRecv, 0, nullptr, false);
    pSockets->Destroy();
    std::fflush(stdout);
    return nReceived == nSent ? 0 : k_nKnlechoExitFailed;
}

// ---- the network modes ----

constexpr int k_nResultLimitExceeded = 25;
constexpr int64 k_msConnectWait = 30000;
constexpr int64 k_msEchoWait = 120000;
constexpr int k_msLingerStay = 60000;
constexpr int64 k_msUnreliableEchoWait = 3000;
constexpr int k_msPollSleep = 1;

std::atomic<bool> g_bStop{false};
void OnSignal(int) { g_bStop = true; }

struct Options
{
    std::string strListen, strConnect;
    std::vector<std::string> vecSets;
    int nBulk = -1;
    int cbBulk = 0;
    bool bUnreliable = false;
    bool bStatus = false;
    bool bLinger = false;
    int nCloseReason = 0;
    std::string strCloseText;
};

const char *StateName(int e)
{
    switch (e) {
    case k_EKelvoNetworkingConnectionState_None: return "none";
    case k_EKelvoNetworkingConnectionState_Connecting: return "connecting";
    case k_EKelvoNetworkingConnectionState_FindingRoute: return "finding route";
    case k_EKelvoNetworkingConnectionState_Connected: return "connected";
    case k_EKelvoNetworkingConnectionState_ClosedByPeer: return "closed by peer";
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally: return "problem detected locally";
    default: return "other";
    }
}

CEchoSockets *g_pSockets = nullptr;
HKelvoNetPollGroup g_hPollGroup = 0;
std::map<HKelvoNetConnection, int> g_mapStates;
std::map<HKelvoNetConnection, int> g_mapMessages; // messages each server connection received
std::map<HKelvoNetConnection, int> g_mapDropped;  // of those, the ones never echoed
int g_nDroppedTotal = 0;
bool g_bServerStatus = false;

// Prints h's detailed status (the server's --status).
void PrintServerStatus(HKelvoNetConnection h)
{
    std::vector<char> buf(64 * 1024);
    if (g_pSockets->GetDetailedConnectionStatus(h, buf.data(), int(buf.size())) >= 0)
        std::printf("status of connection %u:\n%s\n", unsigned(h), buf.data());
}

// Counts n messages of h as dropped (never echoed).
void CountDropped(HKelvoNetConnection h, int n)
{
    g_mapDropped[h] += n;
    g_nDroppedTotal += n;
}

// Messages that arrived on h but were not echoed yet (the connection is ending): counted, dropped.
int DrainServerMessages(HKelvoNetConnection h)
{
    int nTotal = 0;
    for (;;) {
        KelvoNetworkingMessage_t *msgs[k_nReceiveBatch];
        const int n = g_pSockets->ReceiveMessagesOnConnection(h, msgs, k_nReceiveBatch);
        for (int i = 0; i < n; ++i)
            msgs[i]->Release();
        nTotal += std::max(n, 0);
        if (n < k_nReceiveBatch)
            return nTotal;
    }
}

// Every state change: printed; an incoming connection is accepted; an ended one closed.
void OnStatusChanged(KelvoNetConnectionStatusChangedCallback_t *p)
{
    const int e = p->m_info.m_eState;
    g_mapStates[p->m_hConn] = e;
    if (e == k_EKelvoNetworkingConnectionState_None)
        return; // our own close
    const bool bEnded =
        e == k_EKelvoNetworkingConnectionState_ClosedByPeer || e == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally;
    // Only an ending connection's messages are dropped: the first ones may arrive before the
    // callback that reports the accepted connection as connected runs.
    if (p->m_info.m_hListenSocket && bEnded) {
        const int nLeft = DrainServerMessages(p->m_hConn);
        g_mapMessages[p->m_hConn] += nLeft;
        CountDropped(p->m_hConn, nLeft);
        if (g_bServerStatus)
            PrintServerStatus(p->m_hConn);
    }
    if (bEnded && p->m_info.m_hListenSocket)
        std::printf("event %s %d \"%s\" [%s] messages %d dropped %d\n", StateName(e), p->m_info.m_eEndReason,
                    p->m_info.m_szEndDebug, p->m_info.m_szConnectionDescription, g_mapMessages[p->m_hConn],
                    g_mapDropped[p->m_hConn]);
    else if (bEnded)
        std::printf("event %s %d \"%s\" [%s] messages %d\n", StateName(e), p->m_info.m_eEndReason,
                    p->m_info.m_szEndDebug, p->m_info.m_szConnectionDescription, g_mapMessages[p->m_hConn]);
    else
        std::printf("event %s [%s] flags %d\n", StateName(e), p->m_info.m_szConnectionDescription, p->m_info.m_nFlags);
    std::fflush(stdout);
    if (e == k_EKelvoNetworkingConnectionState_Connecting && p->m_info.m_hListenSocket) {
        g_pSockets->SetConnectionPollGroup(p->m_hConn, g_hPollGroup);
        g_pSockets->AcceptConnection(p->m_hConn);
    }
    if (p->m_info.m_hListenSocket && bEnded) {
        g_pSockets->CloseConnection(p->m_hConn, 0, nullptr, false);
        g_mapStates.erase(p->m_hConn);
    }
}

// NAME=VALUE into the global configuration. False: unknown name or bad value.
bool SetByName(CEchoUtils &utils, const std::string &strSet)
{
    const size_t eq = strSet.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string strName = strSet.substr(0, eq), strValue = strSet.substr(eq + 1);
    for (auto e = utils.IterateConfigValues(k_EKelvoNetworkingConfig_Invalid, true); e != k_EKelvoNetworkingConfig_Invalid;
         e = utils.IterateConfigValues(e, true)) {
        EKelvoNetworkingConfigDataType eType;
        EKelvoNetworkingConfigScope eScope;
        const char *pszName = utils.GetConfigValueInfo(e, &eType, &eScope);
        if (!pszName || strName != pszName)
            continue;
        char *pEnd = nullptr;
        switch (eType) {
        case k_EKelvoNetworkingConfigType_Int32: {
            const int32 v = int32(std::strtol(strValue.c_str(), &pEnd, 0));
            return *pEnd == '\0' && utils.SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, eType, &v);
        }
        case k_EKelvoNetworkingConfigType_Int64: {
            const int64 v = int64(std::strtoll(strValue.c_str(), &pEnd, 0));
            return *pEnd == '\0' && utils.SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, eType, &v);
        }
        case k_EKelvoNetworkingConfigType_Float: {
            const float v = std::strtof(strValue.c_str(), &pEnd);
            return *pEnd == '\0' && utils.SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, eType, &v);
        }
        case k_EKelvoNetworkingConfigType_String:
            return utils.SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, eType, strValue.c_str());
        default:
            return false;
        }
    }
    return false;
}

// A free UDP port on the address family of addr (0 when none could be found).
uint16 PickFreePort(const KelvoNetworkingIPAddr &addr)
{
    const bool bV4 = addr.IsIPv4();
    const int fd = socket(bV4 ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_storage ss;
    std::memset(&ss, 0, sizeof(ss));
    socklen_t cb;
    if (bV4) {
        auto *p = reinterpret_cast<sockaddr_in *>(&ss);
        p->sin_family = AF_INET;
        p->sin_addr.s_addr = htonl(addr.GetIPv4());
        cb = sizeof(*p);
    } else {
        auto *p = reinterpret_cast<sockaddr_in6 *>(&ss);
        p->sin6_family = AF_INET6;
        std::memcpy(&p->sin6_addr, addr.m_ipv6, 16);
        cb = sizeof(*p);
    }
    uint16 nPort = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&ss), cb) == 0 && getsockname(fd, reinterpret_cast<sockaddr *>(&ss), &cb) == 0)
        nPort = ntohs(bV4 ? reinterpret_cast<sockaddr_in *>(&ss)->sin_port : reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port);
    close(fd);
    return nPort;
}

// The sockets object with the options applied and the status callback installed; null on failure.
CEchoSockets *StartSockets(CEchoUtils &utils, const Options &opt)
{
    int32 nAllow = 1;
    utils.SetConfigValue(k_EKelvoNetworkingConfig_IP_AllowWithoutAuth, k_EKelvoNetworkingConfigScope_Global, 0,
                         k_EKelvoNetworkingConfigType_Int32, &nAllow);
    for (const std::string &s : opt.vecSets)
        if (!SetByName(utils, s)) {
            std::fprintf(stderr, "knlecho: cannot set %s\n", s.c_str());
            return nullptr;
        }
    auto *pSockets = new CEchoSockets(&utils);
    char errMsg[1024] = {};
    if (!pSockets->BInitLowLevelAndRegister(errMsg)) {
        std::fprintf(stderr, "knlecho: %s\n", errMsg);
        return nullptr;
    }
    void *fn = reinterpret_cast<void *>(&OnStatusChanged);
    utils.SetConfigValue(k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged, k_EKelvoNetworkingConfigScope_Global,
                         0, k_EKelvoNetworkingConfigType_Ptr, &fn);
    g_pSockets = pSockets;
    return pSockets;
}

int RunListen(const Options &opt)
{
    CEchoUtils utils;
    KelvoNetworkingIPAddr addr;
    addr.Clear();
    std::string strAddr = opt.strListen;
    if (strAddr.find(':') == std::string::npos && strAddr.find('.') == std::string::npos)
        strAddr = "[::]:" + strAddr;
    if (!addr.ParseString(strAddr.c_str())) {
        std::fprintf(stderr, "knlecho: bad listen address %s\n", opt.strListen.c_str());
        return k_nKnlechoExitBadArguments;
    }
    if (addr.m_port == 0)
        addr.m_port = PickFreePort(addr);
    // As the program runs the library: this thread services the sockets, waiting for input in
    // the library's poll, so an echo leaves as soon as its message is read (a sleep between
    // checks would delay each by up to its length).
    utils.SetManualPollMode(true);
    CEchoSockets *pSockets = StartSockets(utils, opt);
    if (!pSockets)
        return k_nKnlechoExitFailed;
    g_hPollGroup = pSockets->CreatePollGroup();
    const HKelvoListenSocket hListen = pSockets->CreateListenSocketIP(addr, 0, nullptr);
    if (!hListen) {
        std::fprintf(stderr, "knlecho: cannot listen on %s\n", opt.strListen.c_str());
        pSockets->Destroy();
        return k_nKnlechoExitFailed;
    }
    g_bServerStatus = opt.bStatus;
    std::printf("listening on %u\n", unsigned(addr.m_port));
    std::fflush(stdout);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    while (!g_bStop) {
        pSockets->RunCallbacks();
        KelvoNetworkingMessage_t *msgs[k_nReceiveBatch];
        const int n = pSockets->ReceiveMessagesOnPollGroup(g_hPollGroup, msgs, k_nReceiveBatch);
        for (int i = 0; i < n; ++i) {
            ++g_mapMessages[msgs[i]->m_conn];
            const int nFlags = (msgs[i]->m_nFlags & k_nKelvoNetworkingSend_Reliable) ? k_nKelvoNetworkingSend_Reliable
                                                                                      : k_nKelvoNetworkingSend_Unreliable;
            // A full send buffer waits for room, for as long as the connection lasts (the
            // library's own time-outs end a dead one); anything else refuses the echo for good.
            int r;
            while ((r = int(pSockets->SendMessageToConnection(msgs[i]->m_conn, msgs[i]->m_pPayload,
                                                              uint32(msgs[i]->m_cbSize), nFlags, nullptr))) ==
                       k_nResultLimitExceeded &&
                   !g_bStop)
                utils.Poll(k_msPollSleep);
            if (r != k_EResultOK) {
                CountDropped(msgs[i]->m_conn, 1);
                std::printf("echo dropped: message %lld of connection %u, result %d\n",
                            (long long)msgs[i]->m_nMessageNumber, unsigned(msgs[i]->m_conn), r);
                std::fflush(stdout);
            }
            msgs[i]->Release();
        }
        if (n < k_nReceiveBatch)
            utils.Poll(n > 0 ? 0 : k_msPollSleep);
    }
    // The connections still open (each ended one has been reported already).
    for (const auto &[h, e] : g_mapStates) {
        if (e != k_EKelvoNetworkingConnectionState_Connected)
            continue;
        const int nLeft = DrainServerMessages(h);
        g_mapMessages[h] += nLeft;
        CountDropped(h, nLeft);
        if (g_bServerStatus)
            PrintServerStatus(h);
    }
    std::printf("echo server: dropped %d\n", g_nDroppedTotal);
    std::fflush(stdout);
    pSockets->CloseListenSocket(hListen);
    pSockets->Destroy();
    return 0;
}

// The bulk messages: fixed size, or the size list followed by random sizes.
std::vector<std::string> BulkMessages(const Options &opt)
{
    std::vector<size_t> vecSizes;
    if (opt.cbBulk == 0)
        vecSizes = {0, 1, 31, 32, 1137, 1138, 16500, 16501, 65536, 524288};
    std::mt19937 rng(12345);
    for (int i = 0; i < opt.nBulk; ++i)
        vecSizes.push_back(opt.cbBulk > 0 ? size_t(opt.cbBulk) : size_t(rng() % 4000));
    std::vector<std::string> vec;
    for (size_t i = 0; i < vecSizes.size(); ++i) {
        std::string s(vecSizes[i], '\0');
        for (size_t j = 0; j < s.size(); ++j)
            s[j] = char(rng());
        if (s.size() >= 4)
            std::memcpy(&s[0], &i, 4);
        vec.push_back(std::move(s));
    }
    return vec;
}

std::string DigestOf(const void *p, size_t cb)
{
    uint8 h[32];
    CCrypto::SHA256(static_cast<const uint8 *>(p), cb, h);
    return std::string(reinterpret_cast<const char *>(h), sizeof(h));
}

struct EchoCheck
{
    std::vector<std::string> m_vecSentDigests;
    // digest -> echoes still to come (messages of the same bytes share an entry; below 0: a duplicate)
    std::map<std::string, int> m_mapUnreliable;
    int m_nReceived = 0, m_nMismatched = 0, m_nDuplicates = 0;
    bool m_bReliable = true;
    bool m_bLines = false;

    void Receive(const KelvoNetworkingMessage_t &m)
    {
        if (m_bLines) {
            std::printf("echo %.*s\n", m.m_cbSize, static_cast<const char *>(m.m_pPayload));
            ++m_nReceived;
            return;
        }
        const std::string d = DigestOf(m.m_pPayload, size_t(m.m_cbSize));
        if (m_bReliable) {
            if (size_t(m_nReceived) >= m_vecSentDigests.size() || m_vecSentDigests[size_t(m_nReceived)] != d)
                ++m_nMismatched;
        } else {
            auto it = m_mapUnreliable.find(d);
            if (it == m_mapUnreliable.end())
                ++m_nMismatched;
            else if (--it->second < 0)
                ++m_nDuplicates;
        }
        ++m_nReceived;
    }
};

void DrainEchoes(CEchoSockets &sockets, HKelvoNetConnection h, EchoCheck &check)
{
    for (;;) {
        KelvoNetworkingMessage_t *msgs[k_nReceiveBatch];
        const int n = sockets.ReceiveMessagesOnConnection(h, msgs, k_nReceiveBatch);
        for (int i = 0; i < n; ++i) {
            check.Receive(*msgs[i]);
            msgs[i]->Release();
        }
        if (n < k_nReceiveBatch)
            return;
    }
}

// Sends one message, waiting while the send buffer is full. While it waits, the echoes that
// arrive are taken (pCheck, when given): the server waits for room for its echoes as this end
// waits for room for its messages, and neither end would read again. False: refused otherwise.
bool SendWaiting(CEchoSockets &sockets, HKelvoNetConnection h, const std::string &s, int nFlags, EchoCheck *pCheck)
{
    for (;;) {
        const int r = int(sockets.SendMessageToConnection(h, s.data(), uint32(s.size()), nFlags, nullptr));
        if (r == k_EResultOK)
            return true;
        if (r != k_nResultLimitExceeded || g_bStop)
            return false;
        sockets.RunCallbacks();
        if (pCheck)
            DrainEchoes(sockets, h, *pCheck);
        std::this_thread::sleep_for(std::chrono::milliseconds(k_msPollSleep));
    }
}

// True while the library still holds the connection h (a lingering one is hidden from the API).
bool BConnectionExists(HKelvoNetConnection h)
{
    ConnectionScopeLock lock;
    return GetConnectionByHandle(h, lock) != nullptr;
}

// True when nothing queued on h waits to be sent (or the status cannot be read).
bool BSendQueueEmpty(CEchoSockets &sockets, HKelvoNetConnection h)
{
    KelvoNetConnectionRealTimeStatus_t status;
    if (sockets.GetConnectionRealTimeStatus(h, &status, 0, nullptr) != k_EResultOK)
        return true;
    return status.m_cbPendingUnreliable == 0 && status.m_cbPendingReliable == 0;
}

// Runs callbacks and drains echoes until pred() or ms passes (or the connection ended).
template <typename F> bool PumpUntil(CEchoSockets &sockets, HKelvoNetConnection h, EchoCheck *pCheck, int64 ms, F pred)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        const int e = g_mapStates[h];
        if (e == k_EKelvoNetworkingConnectionState_ClosedByPeer ||
            e == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally || g_bStop ||
            std::chrono::steady_clock::now() > deadline)
            return false;
        sockets.RunCallbacks();
        if (pCheck)
            DrainEchoes(sockets, h, *pCheck);
        std::this_thread::sleep_for(std::chrono::milliseconds(k_msPollSleep));
    }
    return true;
}

int RunConnect(const Options &opt)
{
    CEchoUtils utils;
    KelvoNetworkingIPAddr addr;
    if (!addr.ParseString(opt.strConnect.c_str()) || addr.m_port == 0) {
        std::fprintf(stderr, "knlecho: bad address %s\n", opt.strConnect.c_str());
        return k_nKnlechoExitBadArguments;
    }
    CEchoSockets *pSockets = StartSockets(utils, opt);
    if (!pSockets)
        return k_nKnlechoExitFailed;
    std::signal(SIGTERM, OnSignal);
    const HKelvoNetConnection h = pSockets->ConnectByIPAddress(addr, 0, nullptr);
    if (!h) {
        pSockets->Destroy();
        return k_nKnlechoExitFailed;
    }
    g_mapStates[h] = k_EKelvoNetworkingConnectionState_Connecting;
    bool bOK = PumpUntil(*pSockets, h, nullptr, k_msConnectWait,
                         [&] { return g_mapStates[h] == k_EKelvoNetworkingConnectionState_Connected; });
    EchoCheck check;
    check.m_bLines = opt.nBulk < 0;
    check.m_bReliable = !opt.bUnreliable;
    const int nFlags = opt.bUnreliable ? k_nKelvoNetworkingSend_Unreliable : k_nKelvoNetworkingSend_Reliable;
    int nSent = 0;
    if (bOK && check.m_bLines) {
        char line[k_cchMaxLine];
        while (bOK && std::fgets(line, sizeof(line), stdin)) {
            size_t cch = std::strlen(line);
            if (cch > 0 && line[cch - 1] == '\n')
                --cch;
            bOK = SendWaiting(*pSockets, h, std::string(line, cch), nFlags, opt.bLinger ? nullptr : &check);
            nSent += bOK;
            if (!opt.bLinger)
                DrainEchoes(*pSockets, h, check);
        }
    } else if (bOK) {
        const std::vector<std::string> vec = BulkMessages(opt);
        for (const std::string &s : vec) {
            const std::string d = DigestOf(s.data(), s.size());
            check.m_vecSentDigests.push_back(d);
            ++check.m_mapUnreliable[d];
        }
        for (size_t i = 0; bOK && i < vec.size(); ++i) {
            bOK = SendWaiting(*pSockets, h, vec[i], nFlags, &check);
            nSent += bOK;
            DrainEchoes(*pSockets, h, check);
        }
    }
    if (bOK && !opt.bLinger) {
        // Unreliable echoes may be lost: once everything queued has left, wait a while for the
        // last ones, then count.
        if (opt.bUnreliable)
            PumpUntil(*pSockets, h, &check, k_msEchoWait, [&] { return BSendQueueEmpty(*pSockets, h); });
        const int64 msWait = opt.bUnreliable ? k_msUnreliableEchoWait : k_msEchoWait;
        PumpUntil(*pSockets, h, &check, msWait, [&] { return check.m_nReceived >= nSent; });
    }
    // Every message sent must come back (with linger nothing is waited for).
    if (!opt.bLinger && check.m_nReceived < nSent) {
        std::fprintf(stderr, "knlecho: %d of %d echoes missing\n", nSent - check.m_nReceived, nSent);
        // Where the missing ones stand on our side: still to send, or sent and not yet acked
        // (nothing in either: the peer acknowledged them).
        KelvoNetConnectionRealTimeStatus_t status;
        if (pSockets->GetConnectionRealTimeStatus(h, &status, 0, nullptr) == k_EResultOK)
            std::fprintf(stderr, "knlecho: reliable bytes pending %d, sent and unacknowledged %d\n",
                         status.m_cbPendingReliable, status.m_cbSentUnackedReliable);
        bOK = false;
    }
    if (!check.m_bLines) {
        std::printf("bulk sent %d received %d mismatched %d duplicates %d\n", nSent, check.m_nReceived,
                    check.m_nMismatched, check.m_nDuplicates);
        bOK = bOK && check.m_nMismatched == 0 && check.m_nDuplicates == 0;
    }
    if (opt.bStatus) {
        std::vector<char> buf(64 * 1024);
        if (pSockets->GetDetailedConnectionStatus(h, buf.data(), int(buf.size())) >= 0)
            std::printf("%s\n", buf.data());
    }
    pSockets->RunCallbacks();
    std::fflush(stdout);
    const int eEnd = g_mapStates[h];
    if (eEnd != k_EKelvoNetworkingConnectionState_Connected)
        bOK = false;
    pSockets->CloseConnection(h, opt.nCloseReason, opt.strCloseText.empty() ? nullptr : opt.strCloseText.c_str(),
                              opt.bLinger);
    // Lets the closing messages (and with linger the queued data) leave: a lingering connection
    // is gone once its data is acknowledged.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(opt.bLinger ? k_msLingerStay : 200);
    while (std::chrono::steady_clock::now() < until && !g_bStop && (!opt.bLinger || BConnectionExists(h)))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pSockets->Destroy();
    std::fflush(stdout);
    return bOK ? 0 : k_nKnlechoExitFailed;
}

} // namespace

// The P2P and relay-transport modes (knlecho_p2p.cpp).
int RunP2P(int argc, char **argv);
// The ping-location mode (knlecho_pinglocation.cpp).
int RunPingLocation(int argc, char **argv);

namespace {
const char k_szKnlechoHelp[] =
    "Usage: knlecho --pair\n"
    "       knlecho --listen [ADDR:]PORT [--status] [--set NAME=VALUE]...\n"
    "       knlecho --connect HOST:PORT [--bulk N SIZE [--unreliable]] [--linger] [--close CODE TEXT] [--status]\n"
    "               [--set NAME=VALUE]...\n"
    "       knlecho --p2p-connect IDENTITY VPORT | --p2p-listen VPORT | --qrn-transport connect|accept\n"
    "               --signals PATH --pki DIR --leaf NAME (the first two also take the ICE and echo options)\n"
    "       knlecho --routes --signals PATH --pki DIR --leaf NAME --config FILE --relay-port PORT [--echo N]\n"
    "       knlecho --ping-location [--config FILE]\n"
    "       knlecho --help | --version\n"
    "The networking library's echo program: --pair joins two in-process connections; --listen and\n"
    "--connect run direct UDP between two processes, every line of standard input (or --bulk N\n"
    "messages of SIZE bytes) sent and its echo checked; the P2P modes run connections over signals on\n"
    "a socket; --ping-location prints the measured relay ping location; --routes accepts one relayed\n"
    "P2P connection and prints both ends' routes.\n"
    "Exit status: 0 every check held; 1 arguments that cannot be used; 2 a library failure or a failed\n"
    "check.\n";
} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(k_szKnlechoHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("knlecho %s\n", KL_VERSION_TEXT);
            return 0;
        }
    }
    if (argc >= 2 && (std::strncmp(argv[1], "--p2p-", 6) == 0 || std::strcmp(argv[1], "--qrn-transport") == 0 ||
                      std::strcmp(argv[1], "--routes") == 0))
        return RunP2P(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--pair") == 0)
        return RunPair();
    if (argc >= 2 && std::strcmp(argv[1], "--ping-location") == 0)
        return RunPingLocation(argc, argv);
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](int n) { return i + n < argc; };
        if (a == "--listen" && next(1))
            opt.strListen = argv[++i];
        else if (a == "--connect" && next(1))
            opt.strConnect = argv[++i];
        else if (a == "--bulk" && next(2)) {
            opt.nBulk = std::atoi(argv[++i]);
            opt.cbBulk = std::atoi(argv[++i]);
        } else if (a == "--unreliable")
            opt.bUnreliable = true;
        else if (a == "--set" && next(1))
            opt.vecSets.push_back(argv[++i]);
        else if (a == "--status")
            opt.bStatus = true;
        else if (a == "--linger")
            opt.bLinger = true;
        else if (a == "--close" && next(2)) {
            opt.nCloseReason = std::atoi(argv[++i]);
            opt.strCloseText = argv[++i];
        } else {
            opt.strListen.clear();
            opt.strConnect.clear();
            break;
        }
    }
    if (opt.strListen.empty() == opt.strConnect.empty() || opt.nBulk < -1 || opt.cbBulk < 0 ||
        (opt.bUnreliable && opt.cbBulk > 16500)) {
        std::fprintf(stderr, "usage: knlecho --pair | --listen [ADDR:]PORT | --connect HOST:PORT [--bulk N SIZE "
                             "[--unreliable]] [--linger] [--close CODE TEXT] [--status]; --set NAME=VALUE with either "
                             "(knlecho --help lists every mode)\n");
        return k_nKnlechoExitBadArguments;
    }
    return opt.strListen.empty() ? RunConnect(opt) : RunListen(opt);
}
