// The stand-in common part of the stream transports over the networking library: reference
// count, certificate, connection configuration and state refresh, datagrams and closing.
#include "streaming/client/transport/streamtransportknlseam.h"

#include <cstring>
#include <vector>

#include "common/crypto/crypto.h"
#include "kbase/dbg.h"

namespace {

// The library objects transports use (set before BInit).
std::atomic<IKelvoNetworkingSockets *> s_pSockets{nullptr};
std::atomic<IKelvoNetworkingUtils *> s_pUtils{nullptr};

// Messages taken from the library per receive call.
constexpr int k_nMaxMessagesPerReceive = 128;
// Send flags: no Nagle delay, drop instead of queueing while not connected, send at once.
constexpr int k_nSendFlagsUnreliableNow = 21;
// The library's results for a full queue and for a message dropped while not connected.
constexpr int k_nResultLimitExceeded = 25;
constexpr int k_nResultIgnored = 41;
// Connection values set on every connection a transport makes or accepts.
constexpr int32 k_nSendRateBytesPerSecond = 104857600;
constexpr int32 k_msTimeoutInitial = 20000;

void SetConnInt32(IKelvoNetworkingUtils *pUtils, HKelvoNetConnection h, EKelvoNetworkingConfigValue e, int32 v)
{
    pUtils->SetConfigValue(e, k_EKelvoNetworkingConfigScope_Connection, intptr_t(h), k_EKelvoNetworkingConfigType_Int32,
                           &v);
}

} // namespace

void CStreamTransportKNLBaseSeam::SetLibraryObjects(IKelvoNetworkingSockets *pSockets, IKelvoNetworkingUtils *pUtils)
{
    s_pSockets.store(pSockets);
    s_pUtils.store(pUtils);
}

CStreamTransportKNLBaseSeam::CStreamTransportKNLBaseSeam(bool bClient, const char *pszCertificate,
                                                         const char *pszSTUNServerList)
    : m_bClient(bClient)
{
    m_sCertificate = pszCertificate ? pszCertificate : "";
    m_sSTUNServerList = pszSTUNServerList ? pszSTUNServerList : "";
}

CStreamTransportKNLBaseSeam::~CStreamTransportKNLBaseSeam()
{
    AssertMsg(m_hConnection == k_HKelvoNetConnection_Invalid, "m_hConnection == k_HKelvoNetConnection_Invalid");
    for (CStreamPacket *p : m_queueReceived)
        p->Release();
}

int CStreamTransportKNLBaseSeam::AddRef() { return ++m_nRefCount; }

int CStreamTransportKNLBaseSeam::Release()
{
    const int n = --m_nRefCount;
    if (n == 0) {
        CloseConnection(1001, "Destroyed");
        delete this;
    }
    return n;
}

bool CStreamTransportKNLBaseSeam::BInit()
{
    m_pSockets = s_pSockets.load();
    m_pUtils = s_pUtils.load();
    if (!m_pSockets || !m_pUtils) {
        LogError("No networking library client, cannot start transport\n");
        m_pSockets = nullptr;
        return false;
    }
    const char *pszCert = m_sCertificate.Get();
    if (*pszCert) {
        std::vector<uint8> buf(std::strlen(pszCert) + 1);
        uint32 cb = uint32(buf.size());
        if (!CCrypto::Base64Decode(pszCert, std::strlen(pszCert), buf.data(), &cb, false)) {
            LogError("Failed to base64 decode cert\n");
            return false;
        }
        char errMsg[1024] = {};
        if (!m_pSockets->SetCertificate(buf.data(), int(cb), errMsg)) {
            LogError("Failed to set QRN cert.  %s\n", errMsg);
            return false;
        }
    }
    m_pSockets->InitAuthentication();
    return true;
}

void CStreamTransportKNLBaseSeam::ConfigureConnection(HKelvoNetConnection hConn)
{
    SetConnInt32(m_pUtils, hConn, k_EKelvoNetworkingConfig_SendRateMin, k_nSendRateBytesPerSecond);
    SetConnInt32(m_pUtils, hConn, k_EKelvoNetworkingConfig_SendRateMax, k_nSendRateBytesPerSecond);
    SetConnInt32(m_pUtils, hConn, k_EKelvoNetworkingConfig_TimeoutInitial, k_msTimeoutInitial);
}

bool CStreamTransportKNLBaseSeam::RefreshConnectionState()
{
    if (m_hConnection == k_HKelvoNetConnection_Invalid) {
        if (m_eState != k_EStreamTransportStateFailed)
            m_eState = k_EStreamTransportStateClosed;
        return false;
    }
    KelvoNetConnectionInfo_t info;
    if (!m_pSockets->GetConnectionInfo(m_hConnection, &info)) {
        m_hConnection = k_HKelvoNetConnection_Invalid;
        m_sDescription = "GetConnectionInfo failed, connection destroyed out from under us?";
        m_eState = k_EStreamTransportStateFailed;
        return false;
    }
    switch (info.m_eState) {
    case k_EKelvoNetworkingConnectionState_Connecting:
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        if (m_eState != k_EStreamTransportStateConnecting) {
            m_sDescription = info.m_eState == k_EKelvoNetworkingConnectionState_Connecting ? "connecting" : "finding route";
            LogMessage("KelvoNetworkingSockets %s, transport in state 'negotiating'\n", m_sDescription.Get());
            m_eState = k_EStreamTransportStateConnecting;
        }
        return true;
    case k_EKelvoNetworkingConnectionState_Connected:
        if (m_eState != k_EStreamTransportStateConnected) {
            m_sDescription = "connected";
            m_eState = k_EStreamTransportStateConnected;
        }
        return true;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
        m_sDescription = CUtlString("Closed by peer '%s' (%d)", info.m_szEndDebug, info.m_eEndReason);
        CloseConnection(info.m_eEndReason, info.m_szEndDebug);
        return false;
    default:
        m_sDescription = CUtlString("Problem '%s' (%d)", info.m_szEndDebug, info.m_eEndReason);
        m_eState = k_EStreamTransportStateFailed;
        CloseConnection(info.m_eEndReason, info.m_szEndDebug);
        return false;
    }
}

CUtlString CStreamTransportKNLBaseSeam::GetDescription() { return m_sDescription; }

bool CStreamTransportKNLBaseSeam::WaitForPackets(int nTimeoutMs)
{
    if (!m_pUtils)
        return false;
    m_pUtils->Poll(nTimeoutMs);
    if (m_hConnection != k_HKelvoNetConnection_Invalid) {
        KelvoNetworkingMessage_t *arMsgs[k_nMaxMessagesPerReceive];
        for (;;) {
            const int n = m_pSockets->ReceiveMessagesOnConnection(m_hConnection, arMsgs, k_nMaxMessagesPerReceive);
            for (int i = 0; i < n; ++i) {
                auto *pPacket = new CStreamPacket();
                if (pPacket->EnsureCapacity(arMsgs[i]->m_cbSize) && pPacket->SetDataSize(arMsgs[i]->m_cbSize)) {
                    std::memcpy(pPacket->GetData(), arMsgs[i]->m_pPayload, size_t(arMsgs[i]->m_cbSize));
                    m_queueReceived.push_back(pPacket);
                } else {
                    pPacket->Release();
                }
                arMsgs[i]->Release();
            }
            if (n < k_nMaxMessagesPerReceive)
                break;
        }
    }
    return !m_queueReceived.empty();
}

EStreamSendResult CStreamTransportKNLBaseSeam::SendPacket(CStreamPacket *pPacket)
{
    if (m_hConnection == k_HKelvoNetConnection_Invalid)
        return k_EStreamSendResultNotConnected;
    switch (m_eState) {
    case k_EStreamTransportStateConnected:
        break;
    case k_EStreamTransportStateFailed:
        return k_EStreamSendResultFailed;
    case k_EStreamTransportStateClosed:
        return k_EStreamSendResultNotConnected;
    default:
        return k_EStreamSendResultWouldBlock;
    }
    int cb = pPacket->GetSize();
    if (cb > 0 && pPacket->GetCRCFlag())
        cb += k_cbStreamCRCTrailer; // the trailer the stream socket appended travels too
    const EResult r = m_pSockets->SendMessageToConnection(m_hConnection, pPacket->GetData(), uint32(cb),
                                                          k_nSendFlagsUnreliableNow, nullptr);
    if (r == k_EResultOK)
        return k_EStreamSendResultOK;
    if (int(r) == k_nResultLimitExceeded || int(r) == k_nResultIgnored)
        return k_EStreamSendResultWouldBlock;
    return k_EStreamSendResultFailed;
}

EStreamReceiveResult CStreamTransportKNLBaseSeam::ReceivePacket(CStreamPacket **ppPacket)
{
    *ppPacket = nullptr;
    if (m_hConnection == k_HKelvoNetConnection_Invalid)
        return k_EStreamReceiveResultNotConnected;
    if (m_queueReceived.empty())
        return k_EStreamReceiveResultNoPacket;
    *ppPacket = m_queueReceived.front();
    m_queueReceived.pop_front();
    return k_EStreamReceiveResultOK;
}

bool CStreamTransportKNLBaseSeam::BBindToPort(uint16)
{
    AssertMsg(false, "false");
    return false;
}

void CStreamTransportKNLBaseSeam::CloseConnection(int nReason, const char *pszText)
{
    if (m_hConnection != k_HKelvoNetConnection_Invalid) {
        m_pSockets->CloseConnection(m_hConnection, nReason, pszText, false);
        m_hConnection = k_HKelvoNetConnection_Invalid;
    }
    if (m_eState != k_EStreamTransportStateFailed)
        m_eState = k_EStreamTransportStateClosed;
}
