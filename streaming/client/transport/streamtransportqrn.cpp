// The relay and P2P stream transport: opening the P2P connection with custom signalling, the
// signaling object and its detachment, outgoing signals collected for the session, incoming
// signals handed to the library, and the accepting side's answer to a connect request.
#include "streaming/client/transport/streamtransportqrn.h"

#include "kbase/dbg.h"

namespace {

// Connection options of this transport.
constexpr int32 k_nUnencryptedOfferNullFirst = 2;
constexpr int32 k_nICEAllCandidateKinds = 0x7fffffff;
constexpr int k_nReasonSignalRefused = 2001;
// How the peer is named in this transport's log lines (it has no identity of its own here).
constexpr const char *k_pszPeerName = "(fixme)";

KelvoNetworkingConfigOption_t Int32Option(EKelvoNetworkingConfigValue e, int32 v)
{
    KelvoNetworkingConfigOption_t opt;
    opt.m_eValue = e;
    opt.m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    opt.m_val.m_int32 = v;
    return opt;
}

// The context of one BHandleTransportSignal call.
class CStreamTransportQRN_SignalContext final : public IKelvoNetworkingSignalingRecvContext
{
public:
    explicit CStreamTransportQRN_SignalContext(CStreamTransportQRN *pTransport) : m_pTransport(pTransport) {}
    IKelvoNetworkingConnectionSignaling *OnConnectRequest(HKelvoNetConnection hConn, const KelvoNetworkingIdentity &,
                                                          int) override
    {
        return m_pTransport->OnConnectRequest(hConn, m_bResult);
    }
    void SendRejectionSignal(const KelvoNetworkingIdentity &, const void *, int) override
    {
        LogMessage("Ignoring bad connect request.  (SendRejectionSignal)\n");
        m_bResult = false;
    }

    CStreamTransportQRN *const m_pTransport;
    bool m_bResult = true;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The signaling object
// ---------------------------------------------------------------------------------------------

CStreamTransportQRNSignaling::CStreamTransportQRNSignaling(CStreamTransportQRN *pTransport,
                                                           std::shared_ptr<CQRNSignalChannel> pChannel)
    : m_pTransport(pTransport), m_pChannel(std::move(pChannel))
{
}

CStreamTransportQRNSignaling::~CStreamTransportQRNSignaling()
{
    std::lock_guard<std::mutex> lock(m_pChannel->m_mutexSignals);
    if (m_pTransport) {
        AssertMsg(m_pTransport->m_pSignaling == this, "m_pTransport->m_pSignaling == this");
        m_pTransport->m_pSignaling = nullptr;
        m_pTransport = nullptr;
    }
}

bool CStreamTransportQRNSignaling::SendSignal(HKelvoNetConnection, const KelvoNetConnectionInfo_t &, const void *pMsg,
                                              int cbMsg)
{
    std::lock_guard<std::mutex> lock(m_pChannel->m_mutexSignals);
    if (!m_pTransport || !pMsg || cbMsg < 0)
        return false;
    m_pChannel->m_msgPendingSignal.add_qrn(pMsg, size_t(cbMsg));
    return true;
}

// ---------------------------------------------------------------------------------------------
// The transport
// ---------------------------------------------------------------------------------------------

CStreamTransportQRN::CStreamTransportQRN(bool bClient, const char *pszCertificate, const char *pszSTUNServerList,
                                         bool bEnableICE)
    : CStreamTransportKelvoNetworkingSocketsBase(bClient, pszCertificate, pszSTUNServerList),
      m_pChannel(std::make_shared<CQRNSignalChannel>()), m_bEnableICE(bEnableICE)
{
}

CStreamTransportQRNSignaling *CStreamTransportQRN::AttachNewSignaling()
{
    auto *pSignaling = new CStreamTransportQRNSignaling(this, m_pChannel);
    std::lock_guard<std::mutex> lock(m_pChannel->m_mutexSignals);
    AssertMsg(!m_pSignaling, "!m_pSignaling");
    m_pSignaling = pSignaling;
    return pSignaling;
}

void CStreamTransportQRN::DetachSignaling()
{
    std::lock_guard<std::mutex> lock(m_pChannel->m_mutexSignals);
    if (!m_pSignaling)
        return;
    AssertMsg(m_pSignaling->m_pTransport == this, "m_pTransport->m_pSignaling == this");
    m_pSignaling->m_pTransport = nullptr;
    m_pSignaling = nullptr;
}

void CStreamTransportQRN::SetConnectionOptions(HKelvoNetConnection hConn)
{
    const int32 nICE = m_bEnableICE ? k_nICEAllCandidateKinds : 0;
    const int32 nUnencrypted = k_nUnencryptedOfferNullFirst;
    m_pUtils->SetConfigValue(k_EKelvoNetworkingConfig_Unencrypted, k_EKelvoNetworkingConfigScope_Connection,
                             intptr_t(hConn), k_EKelvoNetworkingConfigType_Int32, &nUnencrypted);
    m_pUtils->SetConfigValue(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, k_EKelvoNetworkingConfigScope_Connection,
                             intptr_t(hConn), k_EKelvoNetworkingConfigType_Int32, &nICE);
}

void CStreamTransportQRN::Open()
{
    AssertMsg(m_hConnection.load() == k_HKelvoNetConnection_Invalid, "m_hConnection == k_HKelvoNetConnection_Invalid");
    CStreamTransportQRNSignaling *pSignaling = AttachNewSignaling();
    const KelvoNetworkingConfigOption_t opts[2] = {
        Int32Option(k_EKelvoNetworkingConfig_Unencrypted, k_nUnencryptedOfferNullFirst),
        Int32Option(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, m_bEnableICE ? k_nICEAllCandidateKinds : 0)};
    const HKelvoNetConnection hConn = m_pSockets->ConnectP2PCustomSignaling(pSignaling, nullptr, 0, 2, opts);
    if (hConn == k_HKelvoNetConnection_Invalid) {
        LogError("ConnectP2PCustomSignaling failed, cannot do QRN streaming transport\n");
        DetachSignaling(); // the library still holds the object and releases it
        m_eState.store(k_EStreamTransportStateFailed);
        return;
    }
    AttachConnection(hConn);
}

EStreamTransportState CStreamTransportQRN::UpdateConnection()
{
    if (m_eState.load() == k_EStreamTransportStateNotStarted && m_bClient && m_pSockets) {
        Open();
        if (m_eState.load() == k_EStreamTransportStateFailed)
            return k_EStreamTransportStateFailed;
    }
    // The accepting side waits in NotStarted for a connect request.
    if (m_hConnection.load() != k_HKelvoNetConnection_Invalid || m_eState.load() != k_EStreamTransportStateNotStarted)
        RefreshConnectionState();
    return GetState();
}

bool CStreamTransportQRN::BGetOutgoingSignal(CTransportSignalMsg *pMsg)
{
    std::lock_guard<std::mutex> lock(m_pChannel->m_mutexSignals);
    CTransportSignalMsg &pending = m_pChannel->m_msgPendingSignal;
    if (pending.qrn_size() == 0)
        return false;
    pMsg->mutable_qrn()->Swap(pending.mutable_qrn());
    pending.Clear();
    return true;
}

bool CStreamTransportQRN::BHandleTransportSignal(const CTransportSignalMsg &msg)
{
    if (!m_pSockets)
        return false;
    CStreamTransportQRN_SignalContext context(this);
    bool bResult = true;
    for (const std::string &blob : msg.qrn()) {
        if (!m_pSockets->ReceivedP2PCustomSignal(blob.data(), int(blob.size()), &context)) {
            LogWarning("ReceivedP2PCustomSignal returned false!  Bad signal?\n");
            DetachSignaling();
            CloseConnection(k_nReasonSignalRefused, "ReceivedP2PCustomSignal failed");
            m_eState.store(k_EStreamTransportStateFailed);
            bResult = false;
            break;
        }
    }
    UpdateConnection();
    return bResult && context.m_bResult;
}

bool CStreamTransportQRN::BNeedsSignaling()
{
    switch (m_eState.load()) {
    case k_EStreamTransportStateNotStarted:
    case k_EStreamTransportStateConnecting:
    case k_EStreamTransportStateConnected:
        return true;
    case k_EStreamTransportStateFailed:
    case k_EStreamTransportStateClosed:
        return false;
    default:
        AssertMsg(false, "unknown state %d", m_eState.load());
        return false;
    }
}

void CStreamTransportQRN::CloseConnection(int nReason, const char *pszText)
{
    DetachSignaling();
    CStreamTransportKelvoNetworkingSocketsBase::CloseConnection(nReason, pszText);
}

IKelvoNetworkingConnectionSignaling *CStreamTransportQRN::OnConnectRequest(HKelvoNetConnection hConn, bool &bResult)
{
    if (m_bClient) {
        LogWarning("Got streaming connect request signal from %s, when we are the client?\n", k_pszPeerName);
        bResult = false;
        return nullptr;
    }
    if (m_hConnection.load() != k_HKelvoNetConnection_Invalid) {
        LogWarning("Got streaming connect request signal from %s, but we already have a connection?\n", k_pszPeerName);
        bResult = false;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_pChannel->m_mutexSignals);
        AssertMsg(m_pSignaling == nullptr, "self.m_pSignaling == nullptr");
    }
    SetConnectionOptions(hConn);
    const EResult r = m_pSockets->AcceptConnection(hConn);
    if (r != k_EResultOK) {
        LogWarning("AcceptConnection failed with status %d for connect request signal from %s?\n", int(r), k_pszPeerName);
        bResult = false;
        return nullptr;
    }
    CStreamTransportQRNSignaling *pSignaling = AttachNewSignaling();
    // The state stays as it is: the next refresh follows the accepted connection and names it.
    ConfigureConnection(hConn);
    m_hConnection.store(hConn);
    return pSignaling;
}
