// demohost --knl: the stream port as a networking-library listen socket (accept, forget ended
// connections), over the stream side of library connections (receive, send by the packet's
// address) that demohost --qrn's P2P connection uses too.
#include "tools/demohost/demohost_knl.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "common/web/webrequestmanager.h"
#include "kbase/dbg.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "kelvonetworkingsockets/ikelvonetworkingsockets.h"
#include "kelvonetworkingsockets/ikelvonetworkingutils.h"
#include "kelvonetworkingsockets/kelvonetworkingmessages.h"
#include "kutil/ipaddress.h"
#include "streaming/common/streamtransport.h"

namespace
{
// The library's answer when a connection's send queue is full.
constexpr int k_nResultLimitExceeded = 25;
constexpr int k_nReceiveBatch = 64;
constexpr int32 k_nSendRate = 104857600;
// Library lines at warning level and above go to the host's standard error.
constexpr int k_nLibraryLogLevel = 3;


CIPAndPort ToStreamAddress(const KelvoNetworkingIPAddr &addr)
{
    CIPAddress ip;
    if (addr.IsIPv4())
        ip.SetIPv4(addr.GetIPv4());
    else
        ip.SetIPv6(addr.m_ipv6);
    return CIPAndPort(ip, addr.m_port);
}

// A port of the socket type free a moment ago on the family's any-address (0 when none was
// found): the library's listen socket takes a given port, and the web requests need one that
// nobody listens on.
uint16 FreeLocalPort(int nType, bool bIPv4)
{
    const int fd = socket(bIPv4 ? AF_INET : AF_INET6, nType | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_storage ss;
    memset(&ss, 0, sizeof(ss));
    socklen_t cb = bIPv4 ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    ss.ss_family = bIPv4 ? AF_INET : AF_INET6;
    uint16 nPort = 0;
    if (bind(fd, (sockaddr *)&ss, cb) == 0 && getsockname(fd, (sockaddr *)&ss, &cb) == 0)
        nPort = ntohs(bIPv4 ? ((sockaddr_in *)&ss)->sin_port : ((sockaddr_in6 *)&ss)->sin6_port);
    close(fd);
    return nPort;
}

// The library asks for the relay network configuration when a listen socket lets peers in
// without a certificate. There is no configuration service for the host stand-in: the request
// goes to a loopback port nobody listens on (for either realm's host), never to a name lookup.
void PointWebRequestsAtLoopback()
{
    const uint16 nPort = FreeLocalPort(SOCK_STREAM, true);
    const std::string sHost = "127.0.0.1:" + std::to_string(nPort ? nPort : 9);
    SetWebAPIHost(k_EWebAPIHostPublic, sHost.c_str());
    SetWebAPIHost(k_EWebAPIHostChina, sHost.c_str());
}

class CDemoKNLTransport;
// The one library transport of the process: the status callback has no context of its own.
std::atomic<CDemoKNLTransport *> s_pTransport{nullptr};
void OnConnectionStatusChanged(KelvoNetConnectionStatusChangedCallback_t *pInfo);

// The listen socket's side: accepts, ends, and the library's poll before each receive.
class CDemoKNLTransport final : public CDemoKNLConnections
{
public:
    CDemoKNLTransport(IKelvoNetworkingSockets *pSockets, IKelvoNetworkingUtils *pUtils)
        : CDemoKNLConnections(pSockets), m_pSockets(pSockets), m_pUtils(pUtils)
    {
    }

    // Opens the listen socket. False with *pError; nothing is left open.
    bool BListen(const KelvoNetworkingIPAddr &addr, std::string *pError)
    {
        KelvoNetworkingConfigOption_t rgOptions[3];
        memset(rgOptions, 0, sizeof(rgOptions));
        rgOptions[0].m_eValue = k_EKelvoNetworkingConfig_Unencrypted;
        rgOptions[0].m_eDataType = k_EKelvoNetworkingConfigType_Int32;
        rgOptions[0].m_val.m_int32 = 2;
        rgOptions[1].m_eValue = k_EKelvoNetworkingConfig_IP_AllowWithoutAuth;
        rgOptions[1].m_eDataType = k_EKelvoNetworkingConfigType_Int32;
        rgOptions[1].m_val.m_int32 = 1;
        rgOptions[2].m_eValue = k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged;
        rgOptions[2].m_eDataType = k_EKelvoNetworkingConfigType_Ptr;
        rgOptions[2].m_val.m_ptr = reinterpret_cast<void *>(&OnConnectionStatusChanged);
        m_hListen = m_pSockets->CreateListenSocketIP(addr, 3, rgOptions);
        if (m_hListen == k_HKelvoListenSocket_Invalid) {
            *pError = "the networking library cannot listen on port " + std::to_string(addr.m_port);
            return false;
        }
        m_nPort = addr.m_port;
        s_pTransport.store(this);
        return true;
    }

    CUtlString GetDescription() override { return CUtlString("networking library listen socket"); }
    uint16 GetBoundPort() override { return m_nPort; }

    // One library pass of up to nTimeoutMs, its callbacks (accepts, ends), then every waiting
    // message queued as a packet from its connection's address.
    bool WaitForPackets(int nTimeoutMs) override
    {
        m_pUtils->Poll(nTimeoutMs);
        m_pSockets->RunCallbacks();
        CloseUnauthenticated(ForgetExpiredPending(SteadyMilliseconds()));
        return BReceiveWaiting();
    }

    // From the status callback, inside RunCallbacks on the pumping thread.
    void OnStatusChanged(const KelvoNetConnectionStatusChangedCallback_t &info)
    {
        if (info.m_info.m_hListenSocket != m_hListen)
            return;
        switch (info.m_info.m_eState) {
        case k_EKelvoNetworkingConnectionState_Connecting:
            Accept(info.m_hConn, info.m_info);
            break;
        case k_EKelvoNetworkingConnectionState_ClosedByPeer:
        case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
            ForgetConnection(info.m_hConn);
            m_pSockets->CloseConnection(info.m_hConn, 0, nullptr, false);
            break;
        default:
            break;
        }
    }

private:
    ~CDemoKNLTransport() override
    {
        s_pTransport.store(nullptr);
        for (HKelvoNetConnection hConn : ForgetAllConnections())
            m_pSockets->CloseConnection(hConn, 0, "host shut down", false);
        if (m_hListen != k_HKelvoListenSocket_Invalid)
            m_pSockets->CloseListenSocket(m_hListen);
        KelvoNetworkingSocketsLib::KelvoDatagramClient_Kill();
    }

    void Accept(HKelvoNetConnection hConn, const KelvoNetConnectionInfo_t &info)
    {
        for (EKelvoNetworkingConfigValue eValue : {k_EKelvoNetworkingConfig_SendRateMin, k_EKelvoNetworkingConfig_SendRateMax})
            m_pUtils->SetConfigValue(eValue, k_EKelvoNetworkingConfigScope_Connection, intptr_t(hConn),
                                     k_EKelvoNetworkingConfigType_Int32, &k_nSendRate);
        CloseUnauthenticated(AddPendingConnection(hConn, info.m_addrRemote, SteadyMilliseconds()));
        if (m_pSockets->AcceptConnection(hConn) != k_EResultOK) {
            ForgetConnection(hConn);
            m_pSockets->CloseConnection(hConn, 0, nullptr, false);
        }
    }

    void CloseUnauthenticated(const std::vector<HKelvoNetConnection> &vec)
    {
        for (HKelvoNetConnection hConn : vec)
            m_pSockets->CloseConnection(hConn, k_nDemoKNLCloseUnauthenticated, "not authenticated", false);
    }

    static int64 SteadyMilliseconds()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    IKelvoNetworkingSockets *const m_pSockets;
    IKelvoNetworkingUtils *const m_pUtils;
    HKelvoListenSocket m_hListen = k_HKelvoListenSocket_Invalid;
    uint16 m_nPort = 0;
};

void OnConnectionStatusChanged(KelvoNetConnectionStatusChangedCallback_t *pInfo)
{
    if (CDemoKNLTransport *p = s_pTransport.load())
        p->OnStatusChanged(*pInfo);
}
} // namespace

void LogDemoHostLibraryLine(int, const char *pszMsg) { fprintf(stderr, "demohost: [KelvoNetworkingSockets] %s\n", pszMsg ? pszMsg : ""); }

// ---------------------------------------------------------------------------------------------
// The stream side of library connections
// ---------------------------------------------------------------------------------------------

int CDemoKNLConnections::AddRef() { return ++m_nRefCount; }

int CDemoKNLConnections::Release()
{
    const int n = --m_nRefCount;
    if (n == 0)
        delete this;
    return n;
}

CDemoKNLConnections::~CDemoKNLConnections()
{
    for (CStreamPacket *p : m_queueReceived)
        p->Release();
}

int CDemoKNLConnections::CountAuthenticatedLocked() const
{
    int n = 0;
    for (const auto &entry : m_mapConnections)
        n += entry.second.m_bAuthenticated;
    return n;
}

bool CDemoKNLConnections::BAddConnection(HKelvoNetConnection hConn, const KelvoNetworkingIPAddr &addrRemote)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (CountAuthenticatedLocked() >= k_nDemoKNLMaxConnections)
        return false;
    m_mapConnections[hConn] = Carried{ ToStreamAddress(addrRemote), true, 0 };
    return true;
}

std::vector<HKelvoNetConnection> CDemoKNLConnections::AddPendingConnection(HKelvoNetConnection hConn,
                                                                           const KelvoNetworkingIPAddr &addrRemote, int64 msNow)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const CIPAndPort addr = ToStreamAddress(addrRemote);
    std::vector<HKelvoNetConnection> vecGiveWay;
    // The oldest pending connection, of the newcomer's address (bSameAddress) or of any.
    const auto oldestPending = [&](bool bSameAddress, int *pnCount) {
        auto itOldest = m_mapConnections.end();
        *pnCount = 0;
        for (auto it = m_mapConnections.begin(); it != m_mapConnections.end(); ++it) {
            if (it->second.m_bAuthenticated || (bSameAddress && !it->second.m_addr.BEqual(addr, true)))
                continue;
            ++*pnCount;
            if (itOldest == m_mapConnections.end() || it->second.m_msAccepted < itOldest->second.m_msAccepted)
                itOldest = it;
        }
        return itOldest;
    };
    for (bool bSameAddress : { true, false }) {
        const int nLimit = bSameAddress ? k_nDemoKNLPendingPerAddress : k_nDemoKNLMaxPending;
        for (int n = 0;;) {
            const auto it = oldestPending(bSameAddress, &n);
            if (n < nLimit)
                break;
            vecGiveWay.push_back(it->first);
            m_mapConnections.erase(it);
        }
    }
    m_mapConnections[hConn] = Carried{ addr, false, msNow };
    return vecGiveWay;
}

void CDemoKNLConnections::MarkAuthenticated(const CIPAndPort &addrStream)
{
    HKelvoNetConnection hBusy = k_HKelvoNetConnection_Invalid;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto it = m_mapConnections.begin(); it != m_mapConnections.end(); ++it) {
            if (!it->second.m_addr.BEqual(addrStream) || it->second.m_bAuthenticated)
                continue;
            if (CountAuthenticatedLocked() < k_nDemoKNLMaxConnections) {
                it->second.m_bAuthenticated = true;
            } else {
                hBusy = it->first;
                m_mapConnections.erase(it);
            }
            break;
        }
    }
    if (hBusy != k_HKelvoNetConnection_Invalid)
        m_pSockets->CloseConnection(hBusy, k_nDemoKNLCloseBusy, "host busy", false);
}

std::vector<HKelvoNetConnection> CDemoKNLConnections::ForgetExpiredPending(int64 msNow)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<HKelvoNetConnection> vec;
    for (auto it = m_mapConnections.begin(); it != m_mapConnections.end();) {
        if (!it->second.m_bAuthenticated && msNow - it->second.m_msAccepted >= k_msDemoKNLAuthDeadline) {
            vec.push_back(it->first);
            it = m_mapConnections.erase(it);
        } else {
            ++it;
        }
    }
    return vec;
}

void CDemoKNLConnections::ForgetConnection(HKelvoNetConnection hConn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_mapConnections.erase(hConn);
}

std::vector<HKelvoNetConnection> CDemoKNLConnections::ForgetAllConnections()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<HKelvoNetConnection> vec;
    for (const auto &entry : m_mapConnections)
        vec.push_back(entry.first);
    m_mapConnections.clear();
    return vec;
}

bool CDemoKNLConnections::BReceiveWaiting()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const size_t nBefore = m_queueReceived.size();
    for (const auto &entry : m_mapConnections) {
        KelvoNetworkingMessage_t *rgpMessages[k_nReceiveBatch];
        int n;
        do {
            n = m_pSockets->ReceiveMessagesOnConnection(entry.first, rgpMessages, k_nReceiveBatch);
            for (int i = 0; i < n; ++i) {
                KelvoNetworkingMessage_t *pMessage = rgpMessages[i];
                CStreamPacket *pPacket = m_queueReceived.size() < k_nDemoKNLMaxQueuedPackets ? new CStreamPacket : nullptr;
                if (pPacket && pPacket->EnsureCapacity(pMessage->m_cbSize) && pPacket->SetDataSize(pMessage->m_cbSize)) {
                    memcpy(pPacket->GetData(), pMessage->m_pPayload, size_t(pMessage->m_cbSize));
                    pPacket->SetAddress(entry.second.m_addr);
                    m_queueReceived.push_back(pPacket);
                } else if (pPacket) {
                    pPacket->Release();
                }
                pMessage->m_pfnRelease(pMessage);
            }
        } while (n == k_nReceiveBatch);
    }
    if (m_queueReceived.size() > nBefore)
        m_condQueued.notify_all();
    return !m_queueReceived.empty();
}

bool CDemoKNLConnections::WaitForPackets(int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_condQueued.wait_for(lock, std::chrono::milliseconds(nTimeoutMs > 0 ? nTimeoutMs : 0),
                                 [this] { return !m_queueReceived.empty(); });
}

EStreamReceiveResult CDemoKNLConnections::ReceivePacket(CStreamPacket **ppPacket)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    *ppPacket = nullptr;
    if (m_queueReceived.empty())
        return k_EStreamReceiveResultNoPacket;
    *ppPacket = m_queueReceived.front();
    m_queueReceived.pop_front();
    return k_EStreamReceiveResultOK;
}

EStreamSendResult CDemoKNLConnections::SendPacket(CStreamPacket *pPacket)
{
    HKelvoNetConnection hConn = k_HKelvoNetConnection_Invalid;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const auto &entry : m_mapConnections)
            if (entry.second.m_addr.BEqual(pPacket->GetAddress()))
                hConn = entry.first;
    }
    if (hConn == k_HKelvoNetConnection_Invalid)
        return k_EStreamSendResultNotConnected;
    const int nFlags = k_nKelvoNetworkingSend_Unreliable | k_nKelvoNetworkingSend_NoNagle | k_nKelvoNetworkingSend_NoDelay;
    const EResult e = m_pSockets->SendMessageToConnection(hConn, pPacket->GetData(), uint32(pPacket->GetWireSize()), nFlags, nullptr);
    if (e == k_EResultOK)
        return k_EStreamSendResultOK;
    return int(e) == k_nResultLimitExceeded ? k_EStreamSendResultWouldBlock : k_EStreamSendResultNotConnected;
}

IStreamTransport *CreateDemoKNLTransport(const std::string &sAddress, uint16 nPort, uint16 *pnBoundPort, std::string *pError)
{
    KelvoNetworkingIPAddr addr;
    addr.Clear();
    const bool bIPv6 = sAddress.find(':') != std::string::npos;
    if (!addr.ParseString((bIPv6 ? "[" + sAddress + "]:0" : sAddress + ":0").c_str())) {
        *pError = "cannot listen on address \"" + sAddress + "\": not an IPv4 or IPv6 address";
        return nullptr;
    }
    addr.m_port = nPort ? nPort : FreeLocalPort(SOCK_DGRAM, !bIPv6);
    PointWebRequestsAtLoopback();
    // The library's web thread starts here: it inherits a mask without the host's stop and
    // end-stream signals, so their handlers keep running on the host's own thread.
    sigset_t setHost, setBefore;
    sigemptyset(&setHost);
    for (int nSignal : {SIGINT, SIGTERM, SIGUSR1})
        sigaddset(&setHost, nSignal);
    pthread_sigmask(SIG_BLOCK, &setHost, &setBefore);
    char szErr[1024] = {};
    const bool bStarted = KelvoNetworkingSocketsLib::KelvoDatagramClient_Init(szErr);
    pthread_sigmask(SIG_SETMASK, &setBefore, nullptr);
    if (!bStarted) {
        *pError = std::string("the networking library did not start: ") + szErr;
        return nullptr;
    }
    IKelvoNetworkingUtils *pUtils = KelvoNetworkingSocketsLib::GetKelvoNetworkingUtils();
    pUtils->SetDebugOutputFunction(k_nLibraryLogLevel, LogDemoHostLibraryLine);
    pUtils->SetManualPollMode(true);
    auto *pTransport = new CDemoKNLTransport(KelvoNetworkingSocketsLib::GetKelvoNetworkingSocketsClient(), pUtils);
    if (!pTransport->BListen(addr, pError)) {
        pTransport->Release();
        return nullptr;
    }
    *pnBoundPort = addr.m_port;
    return pTransport;
}
