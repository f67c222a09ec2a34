// Stream transports over the networking library: start-up of the library client, sending and
// receiving stream packets as unreliable library messages, and the state and description of the
// library connection.
#include "streaming/client/transport/streamtransport_knl.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/crypto/crypto.h"
#include "kbase/dbg.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

std::atomic<int> s_nInstanceCount{ 0 };
// The library objects of SetLibraryObjects, and whether they replace the process-wide ones.
std::mutex s_lockLibraryObjects;
bool s_bLibraryObjectsSet = false;
IKelvoNetworkingSockets *s_pSetSockets = nullptr;
IKelvoNetworkingUtils *s_pSetUtils = nullptr;
std::mutex s_lockNetworkConfigText;
std::string s_strNetworkConfigText;

constexpr int k_nLibraryLogLevel = 5;
constexpr int k_nP2PRendezvousLogLevel = 5;
constexpr float k_flAnyPingAge = 10000000000.0f;
// The library's answer when the connection's send queue is full.
constexpr int k_nResultSendQueueFull = 25;

void LogKelvoNetworkingSocketsOutput(int, const char *pszMsg)
{
    LogMessage("[KelvoNetworkingSockets] %s\n", pszMsg ? pszMsg : "");
}

// A library message whose buffer a stream packet uses in place; released with the packet.
struct KNLAttachedMessage : StreamExternalMessage_t {
    KelvoNetworkingMessage_t *m_pMessage;
};

void ReleaseAttachedMessage(StreamExternalMessage_t *pExternal)
{
    auto *p = static_cast<KNLAttachedMessage *>(pExternal);
    p->m_pMessage->m_pfnRelease(p->m_pMessage);
    delete p;
}

CStreamPacket *PacketFromMessage(KelvoNetworkingMessage_t *pMessage)
{
    auto *pAttached = new KNLAttachedMessage;
    pAttached->m_pData = static_cast<uint8 *>(pMessage->m_pPayload);
    pAttached->m_cbSize = pMessage->m_cbSize;
    pAttached->m_pfnRelease = ReleaseAttachedMessage;
    pAttached->m_pMessage = pMessage;
    auto *pPacket = new CStreamPacket;
    pPacket->AttachExternalBuffer(pAttached);
    return pPacket;
}

bool SetGlobalInt32(IKelvoNetworkingUtils *pUtils, EKelvoNetworkingConfigValue eValue, int32 n)
{
    return pUtils->SetConfigValue(eValue, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, &n);
}

std::string QualityText(float flQuality)
{
    if (flQuality < 0.0f)
        return "???%";
    char sz[32];
    snprintf(sz, sizeof(sz), "%.1f%%", double(flQuality) * 100.0);
    return sz;
}

std::string POPText(KelvoNetworkingPOPID id)
{
    if (id == 0)
        return "???";
    char szCode[k_cchMaxPOPCodeText];
    GetKelvoNetworkingLocationPOPStringFromID(id, szCode);
    return szCode;
}

bool BIsLoopbackAddress(const KelvoNetworkingIPAddr &addr)
{
    return addr.IsLocalHost();
}

} // namespace

void SetStreamTransportNetworkConfigText(const char *pszText)
{
    std::lock_guard<std::mutex> lock(s_lockNetworkConfigText);
    s_strNetworkConfigText = pszText ? pszText : "";
}

std::string GetStreamTransportNetworkConfigText()
{
    std::lock_guard<std::mutex> lock(s_lockNetworkConfigText);
    return s_strNetworkConfigText;
}

std::string BuildStreamTransportKNLDescription(const KelvoNetConnectionInfo_t &info,
                                               const KelvoNetConnectionRealTimeStatus_t &status,
                                               IKelvoNetworkingUtils *pUtils)
{
    std::string s = "Connected ";
    if (BIsLoopbackAddress(info.m_addrRemote) || (info.m_nFlags & k_nKelvoNetworkConnectionInfoFlags_LoopbackBuffers))
        s += "localhost";
    else if (info.m_nFlags & k_nKelvoNetworkConnectionInfoFlags_Fast)
        s += "LAN";
    else if (info.m_nFlags & k_nKelvoNetworkConnectionInfoFlags_Relayed)
        s += "QRN->" + POPText(info.m_idPOPRelay) + "->" + POPText(info.m_idPOPRemote) + " ";
    else
        s += "UDP";
    if (!info.m_addrRemote.IsIPv6AllZeros()) {
        char szAddr[48];
        pUtils->IPAddrToString(info.m_addrRemote, szAddr, sizeof(szAddr), true);
        s += "@";
        s += szAddr;
    }
    char sz[128];
    if (status.m_nPing >= 0)
        snprintf(sz, sizeof(sz), " Ping: %dms", status.m_nPing);
    else
        snprintf(sz, sizeof(sz), " Ping: ???");
    s += sz;
    if (status.m_flInBytesPerSec >= 0.0f && status.m_flInPacketsPerSec >= 0.0f) {
        snprintf(sz, sizeof(sz), " IN: %.1fkbit %.1f pkt/s qual %s", double(status.m_flInBytesPerSec) * 8.0 / 1024.0,
                 double(status.m_flInPacketsPerSec), QualityText(status.m_flConnectionQualityLocal).c_str());
        s += sz;
    }
    if (status.m_flOutBytesPerSec >= 0.0f && status.m_flOutPacketsPerSec >= 0.0f) {
        snprintf(sz, sizeof(sz), " OUT: %.1fkbit %.1f pkt/s qual %s", double(status.m_flOutBytesPerSec) * 8.0 / 1024.0,
                 double(status.m_flOutPacketsPerSec), QualityText(status.m_flConnectionQualityRemote).c_str());
        s += sz;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Base
// ---------------------------------------------------------------------------------------------

CStreamTransportKelvoNetworkingSocketsBase::CStreamTransportKelvoNetworkingSocketsBase(bool bClient,
                                                                                       const char *pszCertificate,
                                                                                       const char *pszSTUNServerList)
    : m_bClient(bClient), m_sCertificate(pszCertificate ? pszCertificate : ""),
      m_sSTUNServerList(pszSTUNServerList ? pszSTUNServerList : "")
{
}

CStreamTransportKelvoNetworkingSocketsBase::~CStreamTransportKelvoNetworkingSocketsBase()
{
    AssertMsg(m_hConnection.load() == k_HKelvoNetConnection_Invalid, "m_hConnection == k_HKelvoNetConnection_Invalid");
    for (CStreamPacket *p : m_queueReceived)
        p->Release();
    m_queueReceived.clear();
    if (m_bCounted && s_nInstanceCount.fetch_sub(1) == 1) {
        LogMessage("Last CStreamTransportKelvoNetworkingSocketsBase destroyed, turning off manual poll mode\n");
        if (m_pUtils)
            m_pUtils->SetManualPollMode(false);
    }
}

int CStreamTransportKelvoNetworkingSocketsBase::GetInstanceCount() { return s_nInstanceCount.load(); }

void CStreamTransportKelvoNetworkingSocketsBase::SetLibraryObjects(IKelvoNetworkingSockets *pSockets,
                                                                   IKelvoNetworkingUtils *pUtils)
{
    std::lock_guard<std::mutex> lock(s_lockLibraryObjects);
    s_bLibraryObjectsSet = true;
    s_pSetSockets = pSockets;
    s_pSetUtils = pUtils;
}

void CStreamTransportKelvoNetworkingSocketsBase::ClearLibraryObjects()
{
    std::lock_guard<std::mutex> lock(s_lockLibraryObjects);
    s_bLibraryObjectsSet = false;
    s_pSetSockets = nullptr;
    s_pSetUtils = nullptr;
}

int CStreamTransportKelvoNetworkingSocketsBase::AddRef() { return m_nRefCount.fetch_add(1) + 1; }

int CStreamTransportKelvoNetworkingSocketsBase::Release()
{
    const int n = m_nRefCount.fetch_sub(1) - 1;
    if (n == 0) {
        CloseConnection(k_nStreamTransportKNLCloseDestroyed, "Destroyed");
        delete this;
    }
    return n;
}

bool CStreamTransportKelvoNetworkingSocketsBase::BInit()
{
    {
        std::unique_lock<std::mutex> lock(s_lockLibraryObjects);
        if (s_bLibraryObjectsSet) {
            IKelvoNetworkingSockets *pSockets = s_pSetSockets;
            IKelvoNetworkingUtils *pUtils = s_pSetUtils;
            lock.unlock();
            return BInitWithLibraryObjects(pSockets, pUtils);
        }
    }
    if (!m_bCounted) {
        m_bCounted = true;
        s_nInstanceCount.fetch_add(1);
    }
    m_pUtils = GetKelvoNetworkingUtils();
    m_pUtils->SetDebugOutputFunction(k_nLibraryLogLevel, LogKelvoNetworkingSocketsOutput);
    SetGlobalInt32(m_pUtils, k_EKelvoNetworkingConfig_QRNClient_SingleSocket, 1);
    m_pUtils->SetManualPollMode(true);
    if (!BInitLibraryClient())
        return false;
    m_pSockets = GetKelvoNetworkingSocketsClient();
    if (!m_sSTUNServerList.empty())
        m_pUtils->SetConfigValue(k_EKelvoNetworkingConfig_P2P_STUN_ServerList, k_EKelvoNetworkingConfigScope_Global, 0,
                                 k_EKelvoNetworkingConfigType_String, m_sSTUNServerList.c_str());
    // Without the module P2P connections run without ICE: nothing to report here.
    if (void *pfnFactory = LoadProgramModuleExport(k_pszWebRTCICEModule, k_pszWebRTCICEFactoryExport))
        m_pUtils->SetICESessionFactory(reinterpret_cast<IKelvoNetworkingICESessionFactory *>(pfnFactory));
    if (!BApplyNetworkConfigText() || !BApplyCertificate())
        return false;
    m_pSockets->InitAuthentication();
    m_pUtils->CheckPingDataUpToDate(k_flAnyPingAge);
    SetGlobalInt32(m_pUtils, k_EKelvoNetworkingConfig_LogLevel_P2PRendezvous, k_nP2PRendezvousLogLevel);
    return true;
}

bool CStreamTransportKelvoNetworkingSocketsBase::BInitWithLibraryObjects(IKelvoNetworkingSockets *pSockets,
                                                                         IKelvoNetworkingUtils *pUtils)
{
    if (!pSockets || !pUtils) {
        LogMessage("No networking library client, cannot start transport\n");
        return false;
    }
    m_pSockets = pSockets;
    m_pUtils = pUtils;
    if (!BApplyCertificate())
        return false;
    m_pSockets->InitAuthentication();
    return true;
}

bool CStreamTransportKelvoNetworkingSocketsBase::BInitLibraryClient()
{
    if (GetKelvoNetworkingSocketsClient())
        return true;
    LogMessage("Initializing KelvoDatagram client\n");
    AssertMsg(s_nInstanceCount.load() == 1, "s_nInstanceCount == 1");
    char szErr[1024] = {};
    if (!KelvoDatagramClient_Init(szErr)) {
        LogMessage("KelvoDatagramClient_Init failed.  %s\n", szErr);
        return false;
    }
    return true;
}

bool CStreamTransportKelvoNetworkingSocketsBase::BApplyNetworkConfigText()
{
    std::lock_guard<std::mutex> lock(s_lockNetworkConfigText);
    if (s_strNetworkConfigText.empty())
        return true;
    char szErr[1024] = {};
    if (!m_pUtils->SetNetworkConfigText(s_strNetworkConfigText.data(), s_strNetworkConfigText.size(), szErr)) {
        LogMessage("Unable to apply QRN network config!  %s\n", szErr);
        return false;
    }
    LogMessage("Applied QRN network config.  %s\n", szErr);
    s_strNetworkConfigText.clear();
    return true;
}

bool CStreamTransportKelvoNetworkingSocketsBase::BApplyCertificate()
{
    if (m_sCertificate.empty())
        return true;
    std::vector<uint8> vecCert(m_sCertificate.size());
    uint32 cbCert = uint32(vecCert.size());
    if (!CCrypto::Base64Decode(m_sCertificate.c_str(), m_sCertificate.size(), vecCert.data(), &cbCert, false)) {
        LogMessage("Failed to base64 decode cert\n");
        return false;
    }
    char szErr[1024] = {};
    if (!m_pSockets->SetCertificate(vecCert.data(), int(cbCert), szErr)) {
        LogMessage("Failed to set QRN cert.  %s\n", szErr);
        return false;
    }
    return true;
}

CUtlString CStreamTransportKelvoNetworkingSocketsBase::GetDescription()
{
    CUtlString s;
    s.Set(m_sDescription.c_str()); // never as a format: the text holds "%" signs
    return s;
}

void CStreamTransportKelvoNetworkingSocketsBase::ConfigureConnection(HKelvoNetConnection hConn)
{
    const intptr_t scope = intptr_t(hConn);
    const int32 nRate = k_nStreamTransportKNLSendRate, nTimeout = k_msStreamTransportKNLTimeoutInitial;
    m_pUtils->SetConfigValue(k_EKelvoNetworkingConfig_SendRateMin, k_EKelvoNetworkingConfigScope_Connection, scope,
                             k_EKelvoNetworkingConfigType_Int32, &nRate);
    m_pUtils->SetConfigValue(k_EKelvoNetworkingConfig_SendRateMax, k_EKelvoNetworkingConfigScope_Connection, scope,
                             k_EKelvoNetworkingConfigType_Int32, &nRate);
    m_pUtils->SetConfigValue(k_EKelvoNetworkingConfig_TimeoutInitial, k_EKelvoNetworkingConfigScope_Connection, scope,
                             k_EKelvoNetworkingConfigType_Int32, &nTimeout);
}

void CStreamTransportKelvoNetworkingSocketsBase::AttachConnection(HKelvoNetConnection hConn)
{
    ConfigureConnection(hConn);
    m_hConnection.store(hConn);
    m_eState.store(k_EStreamTransportStateConnecting);
}

void CStreamTransportKelvoNetworkingSocketsBase::CloseConnection(int nReason, const char *pszText)
{
    const HKelvoNetConnection hConn = m_hConnection.exchange(k_HKelvoNetConnection_Invalid);
    if (hConn != k_HKelvoNetConnection_Invalid && m_pSockets)
        m_pSockets->CloseConnection(hConn, nReason, pszText, false);
    if (m_eState.load() != k_EStreamTransportStateFailed)
        m_eState.store(k_EStreamTransportStateClosed);
}

bool CStreamTransportKelvoNetworkingSocketsBase::RefreshConnectionState()
{
    const HKelvoNetConnection hConn = m_hConnection.load();
    if (hConn == k_HKelvoNetConnection_Invalid) {
        if (m_eState.load() != k_EStreamTransportStateFailed)
            m_eState.store(k_EStreamTransportStateClosed);
        return false;
    }
    const int64 usecNow = m_pUtils->GetLocalTimestamp();
    if (m_eState.load() == k_EStreamTransportStateConnected && m_usecLastRefresh + k_usecStreamTransportKNLRefresh >= usecNow)
        return true;
    m_usecLastRefresh = usecNow;
    KelvoNetConnectionInfo_t info;
    if (!m_pSockets->GetConnectionInfo(hConn, &info)) {
        m_hConnection.store(k_HKelvoNetConnection_Invalid);
        m_sDescription = "GetConnectionInfo failed, connection destroyed out from under us?";
        AssertMsg(false, "%s", m_sDescription.c_str());
        m_eState.store(k_EStreamTransportStateFailed);
        return false;
    }
    char sz[256];
    switch (info.m_eState) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        if (m_eState.load() != k_EStreamTransportStateConnecting) {
            m_eState.store(k_EStreamTransportStateConnecting);
            m_sDescription = info.m_eState == k_EKelvoNetworkingConnectionState_Connecting ? "connecting" : "finding route";
            LogMessage("KelvoNetworkingSockets connection in state '%s', transport in state 'negotiating'\n", m_sDescription.c_str());
        }
        return true;
    case k_EKelvoNetworkingConnectionState_Connected:
        break;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        if (info.m_eState == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally)
            m_eState.store(k_EStreamTransportStateFailed);
        snprintf(sz, sizeof(sz), info.m_eState == k_EKelvoNetworkingConnectionState_ClosedByPeer ? "Closed by peer '%s' (%d)" : "Problem '%s' (%d)",
                 info.m_szEndDebug, info.m_eEndReason);
        m_sDescription = sz;
        LogMessage("KelvoNetworkingSockets %s\n", sz);
        CloseConnection(0, nullptr);
        return false;
    default:
        snprintf(sz, sizeof(sz), "Unexpected connection state %d", info.m_eState);
        m_sDescription = sz;
        AssertMsg(false, "%s", sz);
        CloseConnection(k_nStreamTransportKNLCloseUnexpected, "Unexpected connection state");
        return false;
    }

    KelvoNetConnectionRealTimeStatus_t status;
    if (m_pSockets->GetConnectionRealTimeStatus(hConn, &status, 0, nullptr) != k_EResultOK) {
        m_hConnection.store(k_HKelvoNetConnection_Invalid);
        m_sDescription = "GetConnectionRealTimeStatus failed; connection destroyed out from under us?";
        AssertMsg(false, "%s", m_sDescription.c_str());
        m_eState.store(k_EStreamTransportStateFailed);
        return false;
    }
    if (m_eState.load() == k_EStreamTransportStateConnected) {
        m_sDescription = BuildStreamTransportKNLDescription(info, status, m_pUtils);
        // The first line waits until data is measured coming in (the rates start at 0 while the
        // first packets arrive), for at most two periods; later ones come once a period.
        const bool bDue = m_bStatusLogged ? m_usecLastStatusLog + k_usecStreamTransportKNLStatusLog < usecNow
                                          : status.m_flInPacketsPerSec > 0.0f ||
                                                m_usecLastStatusLog + 2 * k_usecStreamTransportKNLStatusLog < usecNow;
        if (bDue) {
            LogMessage("KelvoNetworkingSockets connection: %s\n", m_sDescription.c_str());
            m_usecLastStatusLog = usecNow;
            m_bStatusLogged = true;
        }
        return true;
    }
    m_eState.store(k_EStreamTransportStateConnected);
    m_usecLastRefresh = m_usecLastStatusLog = usecNow;
    m_sDescription = "connected";
    LogMessage("KelvoNetworkingSockets connected state, transport in state 'ready'\n");
    return true;
}

EStreamSendResult CStreamTransportKelvoNetworkingSocketsBase::SendPacket(CStreamPacket *pPacket)
{
    // The state first: a failed transport answers Failed even though its connection is gone.
    switch (m_eState.load()) {
    case k_EStreamTransportStateConnected:
        break;
    case k_EStreamTransportStateFailed:
        return k_EStreamSendResultFailed;
    case k_EStreamTransportStateClosed:
        return k_EStreamSendResultNotConnected;
    default:
        return k_EStreamSendResultWouldBlock;
    }
    const HKelvoNetConnection hConn = m_hConnection.load();
    if (hConn == k_HKelvoNetConnection_Invalid)
        return k_EStreamSendResultNotConnected;
    const EResult e = m_pSockets->SendMessageToConnection(hConn, pPacket->GetData(), uint32(pPacket->GetWireSize()),
                                                          k_nStreamTransportKNLSendFlags, nullptr);
    if (e == k_EResultOK)
        return k_EStreamSendResultOK;
    if (int(e) == k_nResultSendQueueFull || e == k_EResultIgnored)
        return k_EStreamSendResultWouldBlock;
    return k_EStreamSendResultNotConnected;
}

bool CStreamTransportKelvoNetworkingSocketsBase::WaitForPackets(int nTimeoutMs)
{
    if (m_pUtils)
        m_pUtils->Poll(nTimeoutMs);
    const HKelvoNetConnection hConn = m_hConnection.load();
    if (hConn != k_HKelvoNetConnection_Invalid && m_pSockets) {
        KelvoNetworkingMessage_t *rgpMessages[k_nStreamTransportKNLReceiveBatch];
        int n;
        do {
            n = m_pSockets->ReceiveMessagesOnConnection(hConn, rgpMessages, k_nStreamTransportKNLReceiveBatch);
            for (int i = 0; i < n; ++i)
                m_queueReceived.push_back(PacketFromMessage(rgpMessages[i]));
        } while (n == k_nStreamTransportKNLReceiveBatch);
    }
    return !m_queueReceived.empty();
}

EStreamReceiveResult CStreamTransportKelvoNetworkingSocketsBase::ReceivePacket(CStreamPacket **ppPacket)
{
    *ppPacket = nullptr;
    if (m_hConnection.load() == k_HKelvoNetConnection_Invalid)
        return k_EStreamReceiveResultNotConnected;
    if (m_queueReceived.empty())
        return k_EStreamReceiveResultNoPacket;
    *ppPacket = m_queueReceived.front();
    m_queueReceived.pop_front();
    return k_EStreamReceiveResultOK;
}

bool CStreamTransportKelvoNetworkingSocketsBase::BBindToPort(uint16)
{
    AssertMsg(false, "false");
    return false;
}

// ---------------------------------------------------------------------------------------------
// Direct connection to the host's address
// ---------------------------------------------------------------------------------------------

namespace {
// The options of the direct connection and of its listen socket: the null cipher offered first,
// and no authentication required of the peer.
void DirectConnectionOptions(KelvoNetworkingConfigOption_t (&rgOptions)[2])
{
    std::memset(rgOptions, 0, sizeof(rgOptions));
    rgOptions[0].m_eValue = k_EKelvoNetworkingConfig_Unencrypted;
    rgOptions[0].m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    rgOptions[0].m_val.m_int32 = 2;
    rgOptions[1].m_eValue = k_EKelvoNetworkingConfig_IP_AllowWithoutAuth;
    rgOptions[1].m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    rgOptions[1].m_val.m_int32 = 1;
}

KelvoNetworkingIPAddr ToLibraryAddress(const CIPAndPort &adr)
{
    KelvoNetworkingIPAddr addr;
    addr.Clear();
    if (adr.GetType() == k_EIPTypeV4)
        addr.SetIPv4(adr.GetIPv4(), adr.GetPort());
    else
        addr.SetIPv6(adr.GetIPv6Address(), adr.GetPort());
    return addr;
}
} // namespace

CStreamTransportUDP_KNL::CStreamTransportUDP_KNL(const CIPAndPort *pAddrRemote)
    : CStreamTransportKelvoNetworkingSocketsBase(pAddrRemote != nullptr, nullptr, nullptr)
{
    if (pAddrRemote)
        m_addrRemote = *pAddrRemote;
}

CStreamTransportUDP_KNL::~CStreamTransportUDP_KNL()
{
    AssertMsg(m_hKelvoListenSocket == k_HKelvoListenSocket_Invalid, "m_hKelvoListenSocket == k_HKelvoListenSocket_Invalid");
}

EStreamTransportState CStreamTransportUDP_KNL::UpdateConnection()
{
    if (m_eState.load() == k_EStreamTransportStateNotStarted && m_bClient) {
        m_eState.store(k_EStreamTransportStateConnecting);
        AssertMsg(m_hConnection.load() == k_HKelvoNetConnection_Invalid && m_hKelvoListenSocket == k_HKelvoListenSocket_Invalid,
                  "no connection and no listen socket yet");
        KelvoNetworkingConfigOption_t rgOptions[2];
        DirectConnectionOptions(rgOptions);
        const HKelvoNetConnection hConn = m_pSockets->ConnectByIPAddress(ToLibraryAddress(m_addrRemote), 2, rgOptions);
        if (hConn == k_HKelvoNetConnection_Invalid) {
            LogMessage("ConnectByIPAddress failed\n");
            m_eState.store(k_EStreamTransportStateFailed);
            return k_EStreamTransportStateFailed;
        }
        AttachConnection(hConn);
    }
    RefreshConnectionState();
    return EStreamTransportState(m_eState.load());
}

EStreamReceiveResult CStreamTransportUDP_KNL::ReceivePacket(CStreamPacket **ppPacket)
{
    const EStreamReceiveResult e = CStreamTransportKelvoNetworkingSocketsBase::ReceivePacket(ppPacket);
    if (e == k_EStreamReceiveResultOK)
        (*ppPacket)->SetAddress(m_addrRemote);
    return e;
}

bool CStreamTransportUDP_KNL::BBindToPort(uint16 nPort)
{
    AssertMsg(m_hKelvoListenSocket == k_HKelvoListenSocket_Invalid, "m_hKelvoListenSocket == k_HKelvoListenSocket_Invalid");
    KelvoNetworkingIPAddr addr;
    addr.Clear();
    addr.m_port = nPort;
    KelvoNetworkingConfigOption_t rgOptions[2];
    DirectConnectionOptions(rgOptions);
    const HKelvoListenSocket hSocket = m_pSockets ? m_pSockets->CreateListenSocketIP(addr, 2, rgOptions) : k_HKelvoListenSocket_Invalid;
    if (hSocket == k_HKelvoListenSocket_Invalid)
        return false;
    m_hKelvoListenSocket = hSocket;
    m_nBoundPort = nPort;
    m_eState.store(k_EStreamTransportStateConnecting);
    return true;
}

void CStreamTransportUDP_KNL::CloseConnection(int nReason, const char *pszText)
{
    CStreamTransportKelvoNetworkingSocketsBase::CloseConnection(nReason, pszText);
    if (m_hKelvoListenSocket != k_HKelvoListenSocket_Invalid && m_pSockets)
        m_pSockets->CloseListenSocket(m_hKelvoListenSocket);
    m_hKelvoListenSocket = k_HKelvoListenSocket_Invalid;
    m_nBoundPort = 0;
}
