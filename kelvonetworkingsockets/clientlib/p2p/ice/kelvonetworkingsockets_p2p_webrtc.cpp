// The module ICE transport: the module's events as tasks under the library's locks, the bounded
// packet queue for datagrams that arrive while the global lock is busy, the route and ping from
// the module, the peer's signalling into the module and datagrams out through it.
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_webrtc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace KelvoNetworkingSocketsLib {

// A task of this transport: run on the locked task queue, under the connection's lock, only
// while its target is still the connection's ICE transport.
class CWebRTCICETask : public CQueuedTaskOnTarget<CConnectionTransportP2PICE_WebRTC>
{
public:
    void Run() final
    {
        CConnectionTransportP2PICE_WebRTC *pTarget = Target();
        ConnectionScopeLock lock(pTarget->m_connection.GetLock(), "ICE task");
        if (pTarget->Connection().m_pTransportICE == pTarget)
            RunWithLock(*pTarget);
    }
    virtual void RunWithLock(CConnectionTransportP2PICE_WebRTC &transport) = 0;
};

namespace {

class CRunIceCandidateAdded final : public CWebRTCICETask
{
public:
    CRunIceCandidateAdded(uint32 eType, const char *pszCandidate) : m_eType(eType)
    {
        m_msgCandidate.set_candidate(pszCandidate ? pszCandidate : "");
    }
    void RunWithLock(CConnectionTransportP2PICE_WebRTC &t) override { t.LocalCandidateAdded(m_eType, m_msgCandidate); }

private:
    uint32 m_eType;
    CMsgICECandidate m_msgCandidate;
};

class CRunWritableStateChanged final : public CWebRTCICETask
{
public:
    void RunWithLock(CConnectionTransportP2PICE_WebRTC &t) override { t.RunWritableStateChanged(); }
};

class CRunRouteStateChanged final : public CWebRTCICETask
{
public:
    void RunWithLock(CConnectionTransportP2PICE_WebRTC &t) override { t.UpdateRoute(); }
};

class CRunDrainQueue final : public CWebRTCICETask
{
public:
    void RunWithLock(CConnectionTransportP2PICE_WebRTC &t) override { t.DrainPacketQueue(); }
};

} // namespace

int WebRTCLogLevelForPriority(int nPriority)
{
    static const int k_rgnLevels[5] = {7, 6, 5, 4, 2};
    if (nPriority >= 0 && nPriority < 5)
        return k_rgnLevels[nPriority];
    AssertMsg(false, "Unknown priority %d", nPriority);
    return 7;
}

CConnectionTransportP2PICE_WebRTC::CConnectionTransportP2PICE_WebRTC(CKelvoNetworkConnectionP2P &connection)
    : CConnectionTransportP2PICE(connection), m_nLogLevelRendezvous(connection.LogLevelRendezvous())
{
}

CConnectionTransportP2PICE_WebRTC::~CConnectionTransportP2PICE_WebRTC()
{
    AssertMsg(!m_pICESession, "!m_pICESession");
    CancelQueuedTasks();
}

void CConnectionTransportP2PICE_WebRTC::BCreateICESession(const ICESessionConfig &config,
                                                          FCreateWebRTCICESession pfnFactory)
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    if (!pfnFactory) {
        conn.ICEFailed(k_nICEFailure_Internal, "CreateICESession factory not set");
        return;
    }
    m_pICESession = pfnFactory(config, this, k_nWebRTCICESessionVersion);
    if (!m_pICESession)
        conn.ICEFailed(k_nICEFailure_Internal, "CreateICESession failed");
}

void CConnectionTransportP2PICE_WebRTC::TransportFreeResources()
{
    CConnectionTransportP2PICE::TransportFreeResources();
    if (m_pICESession) {
        m_pICESession->Destroy();
        m_pICESession = nullptr;
    }
}

bool CConnectionTransportP2PICE_WebRTC::BCanSendEndToEndData() const
{
    return m_pICESession && m_pICESession->GetWritableState();
}

bool CConnectionTransportP2PICE_WebRTC::SendPacket(const void *pData, int cbData)
{
    if (!m_pICESession || !m_pICESession->BSendData(pData, cbData))
        return false;
    auto &sent = m_connection.m_statsEndToEnd.m_sent;
    ++sent.m_packets.m_nCurrentInterval;
    sent.m_bytes.m_nCurrentInterval += cbData;
    return true;
}

bool CConnectionTransportP2PICE_WebRTC::SendPacketGather(int nChunks, const iovec_t *pChunks, int cbSendTotal)
{
    if (nChunks == 1) {
        AssertMsg(int(pChunks->cbData) == cbSendTotal, "(int)pChunks->iov_len == cbSendTotal");
        return SendPacket(pChunks->pData, int(pChunks->cbData));
    }
    if (nChunks < 1 || cbSendTotal < 0 || cbSendTotal > k_cbUDPMaxPacket) {
        AssertMsg(false, "false");
        return false;
    }
    uint8 pkt[k_cbUDPMaxPacket];
    uint8 *p = pkt;
    for (int i = 0; i < nChunks; ++i) {
        const size_t cb = pChunks[i].cbData;
        if (cb > size_t(pkt + cbSendTotal - p)) {
            AssertMsg(false, "false");
            return false;
        }
        std::memcpy(p, pChunks[i].pData, cb);
        p += cb;
    }
    AssertMsg(p == pkt + cbSendTotal, "p == pkt+cbSendTotal");
    return SendPacket(pkt, int(p - pkt));
}

void CConnectionTransportP2PICE_WebRTC::RecvRendezvous(const CMsgICERendezvous &msg, int64)
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    if (!m_pICESession) {
        conn.ICEFailed(k_nICEFailure_Internal, "No IICESession?");
        return;
    }
    if (msg.has_add_candidate()) {
        const std::string &sText = msg.add_candidate().candidate();
        const uint32 eType = m_pICESession->AddRemoteIceCandidate(sText.c_str());
        if (eType) {
            KNL_ICE_SPEW(conn.LogLevelRendezvous(), 6, "[%s] Processed remote Ice Candidate '%s' (type %d)\n", conn.GetDescription(),
                       sText.c_str(), int(eType));
            auto &sum = conn.m_msgICESessionSummary;
            sum.set_remote_candidate_types(sum.remote_candidate_types() | eType);
        } else {
            KNL_ICE_SPEW(conn.LogLevelRendezvous(), 4, "[%s] Ignoring candidate %s\n", conn.GetDescription(),
                       msg.add_candidate().ShortDebugString().c_str());
        }
    }
    if (msg.has_auth()) {
        const std::string sUfrag = EncodeICECredential(conn.m_unConnectionIDRemote);
        // The password is a secret: the log names the user-name fragment only.
        KNL_ICE_SPEW(conn.LogLevelRendezvous(), 6, "[%s] Set remote auth to %s / (password)\n", conn.GetDescription(), sUfrag.c_str());
        m_pICESession->SetRemoteAuth(sUfrag.c_str(), msg.auth().pwd_frag().c_str());
    }
}

void CConnectionTransportP2PICE_WebRTC::P2PTransportThink(int64 usecNow)
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    if (m_pICESession && !conn.m_pTransportICEPendingDelete) {
        CConnectionTransportP2PICE::P2PTransportThink(usecNow);
        return;
    }
    AssertMsg(conn.m_pTransportICE != this, "Connection().m_pTransportICE != this");
    AssertMsg(conn.m_pTransportICEPendingDelete == this, "Connection().m_pTransportICEPendingDelete == this");
    conn.SetNextThinkTimeASAP();
}

// ---------------------------------------------------------------------------------------------
// Events from the module
// ---------------------------------------------------------------------------------------------

void CConnectionTransportP2PICE_WebRTC::QueueTaskIfCurrent(CWebRTCICETask *pTask, const char *pszName)
{
    if (!m_bIsConnectionICETransport.load(std::memory_order_acquire)) {
        delete pTask;
        return;
    }
    pTask->SetTarget(this);
    pTask->QueueToRunWithGlobalLock(pszName);
}

void CConnectionTransportP2PICE_WebRTC::Log(int nPriority, const char *pszFmt, ...)
{
    const int nLevel = WebRTCLogLevelForPriority(nPriority);
    // Config values change under the global lock: read the level under it when it is free,
    // else take the last value read (the module's thread never waits for the lock).
    int nConfigured;
    if (KelvoNetworkingGlobalLock::TryLock("ICE Log", 0)) {
        nConfigured = m_connection.m_connectionConfig.LogLevel_P2PRendezvous.Get();
        KelvoNetworkingGlobalLock::Unlock();
        m_nLogLevelRendezvous.store(nConfigured, std::memory_order_relaxed);
    } else {
        nConfigured = m_nLogLevelRendezvous.load(std::memory_order_relaxed);
    }
    if (nConfigured < nLevel || !BSpewLevelEnabled(nLevel))
        return;
    char szText[1024];
    va_list ap;
    va_start(ap, pszFmt);
    std::vsnprintf(szText, sizeof(szText), pszFmt, ap);
    va_end(ap);
    SpewAtLevel(nLevel, "ICE: %s", szText);
}

void CConnectionTransportP2PICE_WebRTC::OnLocalCandidateGathered(EICECandidateType eType, const char *pszCandidate)
{
    QueueTaskIfCurrent(new CRunIceCandidateAdded(uint32(eType), pszCandidate), "ICE OnIceCandidateAdded");
}

void CConnectionTransportP2PICE_WebRTC::OnWritableStateChanged()
{
    QueueTaskIfCurrent(new CRunWritableStateChanged, "ICE OnWritableStateChanged");
}

void CConnectionTransportP2PICE_WebRTC::OnRouteChanged()
{
    QueueTaskIfCurrent(new CRunRouteStateChanged, "ICE OnRouteChanged");
}

bool CConnectionTransportP2PICE_WebRTC::BQueuePacket(const void *pData, int cbData, bool &bDropped)
{
    std::lock_guard<std::mutex> lock(m_mutexPacketQueue);
    const size_t cbBefore = m_bufPacketQueue.size();
    bDropped = cbBefore + 4 + size_t(cbData) > k_cbWebRTCMaxPacketQueue;
    if (bDropped) {
        const int64 nDropped = m_nPacketsDropped.fetch_add(1, std::memory_order_relaxed) + 1;
        const int64 usecNow = GetLocalTimestampUsec();
        if (usecNow - m_usecLastDropLog >= k_usecWebRTCDropLogInterval) {
            m_usecLastDropLog = usecNow;
            SpewWarning("CConnectionTransportP2PICE_WebRTC::OnData queue full (%d bytes); %lld datagrams dropped\n",
                        int(cbBefore), static_cast<long long>(nDropped));
        }
        return false;
    }
    const uint32 cb = uint32(cbData);
    const uint8 len[4] = {uint8(cb), uint8(cb >> 8), uint8(cb >> 16), uint8(cb >> 24)};
    m_bufPacketQueue.insert(m_bufPacketQueue.end(), len, len + 4);
    const uint8 *p = static_cast<const uint8 *>(pData);
    m_bufPacketQueue.insert(m_bufPacketQueue.end(), p, p + cbData);
    if (cbBefore > k_cbWebRTCPacketQueueWarn)
        SpewMsg("CConnectionTransportP2PICE_WebRTC::OnData %d bytes, queued, %d previously queued LOCK PROBLEM!\n",
                cbData, int(cbBefore));
    return cbBefore == 0;
}

void CConnectionTransportP2PICE_WebRTC::OnData(const void *pData, int cbData)
{
    if (!m_bIsConnectionICETransport.load(std::memory_order_acquire))
        return;
    const int64 usecNow = GetLocalTimestampUsec();
    if (cbData <= 0 || cbData > k_cbUDPMaxPacket) {
        // BAllowBadPacketReport keeps its clock under the global lock.
        if (KelvoNetworkingGlobalLock::TryLock("ICE Data", 0)) {
            if (BAllowBadPacketReport(usecNow))
                ReportBadUDPPacket(m_connection.GetDescription(), "packet", "Bad packet size: %d", cbData);
            KelvoNetworkingGlobalLock::Unlock();
        }
        return;
    }
    if (KelvoNetworkingGlobalLock::TryLock("ICE Data", 0)) {
        {
            ConnectionScopeLock lock(m_connection.GetLock(), "ICE Data");
            if (Connection().m_pTransportICE == this) {
                DrainPacketQueue();
                ProcessPacket(static_cast<const uint8 *>(pData), cbData, usecNow);
            }
        }
        KelvoNetworkingGlobalLock::Unlock();
        return;
    }
    bool bDropped = false;
    if (BQueuePacket(pData, cbData, bDropped))
        QueueTaskIfCurrent(new CRunDrainQueue, "ICE DrainQueue");
}

// ---------------------------------------------------------------------------------------------
// Task bodies
// ---------------------------------------------------------------------------------------------

size_t CConnectionTransportP2PICE_WebRTC::QueuedBytesForTest()
{
    std::lock_guard<std::mutex> lock(m_mutexPacketQueue);
    return m_bufPacketQueue.size();
}

void CConnectionTransportP2PICE_WebRTC::DrainPacketQueue()
{
    // The records move to the drain buffer, whose storage the queue takes over for the next
    // batch, so a steady stream of batches allocates nothing.
    std::vector<uint8> &buf = m_bufDrain;
    buf.clear();
    {
        std::lock_guard<std::mutex> lock(m_mutexPacketQueue);
        if (m_bufPacketQueue.empty())
            return;
        buf.swap(m_bufPacketQueue);
    }
    const int64 usecNow = GetLocalTimestampUsec();
    size_t i = 0;
    while (i < buf.size() && Connection().m_pTransportICE == this) {
        if (buf.size() - i < 4) {
            AssertMsg(false, "false");
            return;
        }
        const uint32 cb = uint32(buf[i]) | uint32(buf[i + 1]) << 8 | uint32(buf[i + 2]) << 16 | uint32(buf[i + 3]) << 24;
        i += 4;
        if (cb > buf.size() - i) {
            AssertMsg(false, "false");
            return;
        }
        ProcessPacket(buf.data() + i, int(cb), usecNow);
        i += cb;
    }
}

void CConnectionTransportP2PICE_WebRTC::RunWritableStateChanged()
{
    CKelvoNetworkConnectionP2P &conn = Connection();
    if (BCanSendEndToEndData()) {
        KNL_ICE_SPEW(conn.LogLevelRendezvous(), 5, "[%s] ICE reports we are writable\n", conn.GetDescription());
        if (m_bNeedToConfirmEndToEndConnectivity)
            UpdatePing();
    } else if (!m_bNeedToConfirmEndToEndConnectivity) {
        KNL_ICE_SPEW(conn.LogLevelRendezvous(), 5, "[%s] ICE reports we are no longer writable\n", conn.GetDescription());
        P2PTransportEndToEndConnectivityNotConfirmed(GetLocalTimestampUsec());
    }
}

void CConnectionTransportP2PICE_WebRTC::UpdateRoute()
{
    if (!m_pICESession)
        return;
    CKelvoNetworkConnectionP2P &conn = Connection();
    ResetRoutePingHistory();
    EICECandidateType eLocal{}, eRemote{};
    char szAddr[64] = {};
    if (!m_pICESession->GetRoute(eLocal, eRemote, szAddr)) {
        KNL_ICE_SPEW(conn.LogLevelRendezvous(), 5, "[%s] ICE route is unkown\n", conn.GetDescription());
        m_eRouteKind = k_nICERouteKind_None;
        m_addrRemote = CIPAndPort();
        UpdatePing();
        return;
    }
    szAddr[sizeof(szAddr) - 1] = '\0';
    KelvoNetworkingIPAddr addr;
    if (addr.ParseString(szAddr)) {
        KelvoAddrToIPAndPort(addr, m_addrRemote);
    } else {
        AssertMsg(false, "IICESession::GetRoute returned invalid remote address '%s'!", szAddr);
        m_addrRemote = CIPAndPort();
    }
    const bool bRemoteLocal = m_addrRemote.BIsValid() && m_addrRemote.GetPort() != 0 && BIsLocalOrPrivateAddress(m_addrRemote);
    if ((uint32(eLocal) | uint32(eRemote)) & k_nICETypes_Relay) {
        m_eRouteKind = k_nICERouteKind_TURN;
        KNL_ICE_SPEW(conn.LogLevelRendezvous(), 5, "[%s] ICE route is via TURN to %s\n", conn.GetDescription(), szAddr);
    } else if (bRemoteLocal) {
        m_eRouteKind = k_nICERouteKind_Local;
        KNL_ICE_SPEW(conn.LogLevelRendezvous(), 5, "[%s] ICE route proably local to %s (based on remote address)\n", conn.GetDescription(),
                   szAddr);
    } else if ((uint32(eLocal) & k_nICETypes_HostPrivate) && (uint32(eRemote) & k_nICETypes_HostPrivate)) {
        m_eRouteKind = k_nICERouteKind_Local;
        KNL_ICE_SPEW(conn.LogLevelRendezvous(), 5,
                   "[%s] ICE route is probably local to %s (based on candidate types both being private addresses)\n",
                   conn.GetDescription(), szAddr);
    } else {
        m_eRouteKind = k_nICERouteKind_PublicUDP;
        KNL_ICE_SPEW(conn.LogLevelRendezvous(), 5, "[%s] ICE route is public UDP to %s\n", conn.GetDescription(), szAddr);
    }
    UpdatePing();
}

void CConnectionTransportP2PICE_WebRTC::UpdatePing()
{
    const int64 usecNow = GetLocalTimestampUsec();
    if (m_pingEndToEnd.m_nSmoothedPing < 0 && m_pICESession) {
        const int nPing = m_pICESession->GetPing();
        if (nPing < 0)
            P2PTransportEndToEndConnectivityNotConfirmed(usecNow);
        else
            P2PTransportRecordPing(nPing, usecNow);
    }
    Connection().TransportEndToEndConnectivityChanged(this, usecNow);
}

} // namespace KelvoNetworkingSocketsLib
