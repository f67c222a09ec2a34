// A P2P connection's ICE set-up: the enable mask, servers and credentials, the choice of the
// own client or the loaded module (the process-wide factory and the module loader), the early
// rendezvous messages; ICE failures, the delayed destruction of a failed transport, and the
// guess of why ICE failed when the connection ends.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "kbase/modules.h"
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice.h"
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice_own.h"
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_webrtc.h"
#include "kutil/utlstring.h"
#include "tstdlib/strtools.h"

namespace KelvoNetworkingSocketsLib {

IKelvoNetworkingICESessionFactory *g_pICESessionFactory = nullptr;

namespace {

// Whether this process already tried to load the module (global lock held).
bool s_bTriedLoadWebRTCModule = false;
const char *s_pszWebRTCModuleForTesting = nullptr;

// The enable mask from the user settings, which this program does not have: reported, and no
// ICE (user settings 0).
int32 AskUserSettingsForICE(CMsgKelvoNetworkingICESessionSummary &summary)
{
    AssertMsg(false, "P2P user settings for ICE are not supported");
    summary.set_user_settings(0);
    return 0;
}

} // namespace

void *LoadLibraryModuleExport(const char *pszModule, const char *pszExport, HMODULE_KL *phModule)
{
    if (phModule)
        *phModule = nullptr;
    if (!pszModule || !*pszModule || !pszExport)
        return nullptr;
    // A relative name must be a plain file name: no folder of its own, so it stays in the
    // executable's folder.
    if (!V_IsAbsolutePath(pszModule) && strchr(pszModule, '/'))
        return nullptr;
    HMODULE_KL hModule = LoadModule(pszModule, LOAD_MODULE_QUIET | LOAD_MODULE_NO_SEARCH_PATH);
    if (!hModule)
        return nullptr;
    void *pfn = GetModuleProcAddress(hModule, pszExport);
    if (!pfn) {
        UnloadModule(hModule);
        return nullptr;
    }
    if (phModule)
        *phModule = hModule;
    return pfn;
}

void *LoadProgramModuleExport(const char *pszModule, const char *pszExport, HMODULE_KL *phModule)
{
    if (void *pfn = LoadLibraryModuleExport(pszModule, pszExport, phModule))
        return pfn;
    CUtlString sInstalled;
    if (!pszModule || V_IsAbsolutePath(pszModule) || !BGetInstalledModulePath(pszModule, sInstalled))
        return nullptr;
    return LoadLibraryModuleExport(sInstalled.Get(), pszExport, phModule);
}

void *GetOrLoadWebRTCICEFactory(char (&szErr)[128])
{
    szErr[0] = '\0';
    if (g_pICESessionFactory)
        return g_pICESessionFactory;
    if (s_bTriedLoadWebRTCModule) {
        std::snprintf(szErr, sizeof(szErr), "No ICE session factory");
        return nullptr;
    }
    s_bTriedLoadWebRTCModule = true;
    const char *pszModule = s_pszWebRTCModuleForTesting ? s_pszWebRTCModuleForTesting : k_pszWebRTCICEModule;
    dlerror();
    void *pfn = LoadProgramModuleExport(pszModule, k_pszWebRTCICEFactoryExport);
    if (!pfn) {
        const char *pszLoader = dlerror();
        if (pszLoader && std::strstr(pszLoader, k_pszWebRTCICEFactoryExport))
            std::snprintf(szErr, sizeof(szErr), "%s not found in %s.", k_pszWebRTCICEFactoryExport, pszModule);
        else
            std::snprintf(szErr, sizeof(szErr), "Failed to dlopen %s.  %s", pszModule,
                          pszLoader ? pszLoader : "neither beside the executable nor in its installed module folder");
        return nullptr;
    }
    g_pICESessionFactory = reinterpret_cast<IKelvoNetworkingICESessionFactory *>(pfn);
    return pfn;
}

void ResetWebRTCICEFactoryLoadForTesting(const char *pszModule)
{
    s_bTriedLoadWebRTCModule = false;
    s_pszWebRTCModuleForTesting = pszModule;
    g_pICESessionFactory = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The set-up
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkConnectionP2P::SetICETransport(CConnectionTransportP2PICE *p)
{
    if (CConnectionTransportP2PICE *pOld = ICETransportOf(m_pTransportICE))
        pOld->m_bIsConnectionICETransport.store(false, std::memory_order_release);
    m_pTransportICE = p;
    if (p)
        p->m_bIsConnectionICETransport.store(true, std::memory_order_release);
}

int32 CKelvoNetworkConnectionP2P::ResolveICEEnable()
{
    int32 nEnable = m_connectionConfig.P2P_Transport_ICE_Enable.Get();
    if (nEnable < 0)
        nEnable = AskUserSettingsForICE(m_msgICESessionSummary);
    if (!m_connectionConfig.P2P_Transport_ICE_Enable.IsLocked())
        m_connectionConfig.P2P_Transport_ICE_Enable.Set(nEnable);
    return nEnable;
}

void CKelvoNetworkConnectionP2P::CreateICEImplementation(ICESetupServers &servers)
{
    int nImpl = m_connectionConfig.P2P_Transport_ICE_Implementation.Get();
    if (nImpl == k_nICEImplementation_Default) {
        AssertMsg(!m_connectionConfig.P2P_Transport_ICE_Implementation.IsLocked(), "!IsLocked()");
        if (!m_connectionConfig.P2P_Transport_ICE_Implementation.IsLocked())
            m_connectionConfig.P2P_Transport_ICE_Implementation.Set(k_nICEImplementation_WebRTC);
        nImpl = k_nICEImplementation_WebRTC;
    }
    if (nImpl == k_nICEImplementation_Own) {
        auto *p = new CConnectionTransportP2PICE_Tarvo(*this);
        SetICETransport(p);
        p->CreateSession(servers.Config());
        return;
    }
    if (nImpl != k_nICEImplementation_WebRTC) {
        ICEFailed(k_nICEFailure_InvalidImplementation, "Invalid P2P_Transport_ICE_Implementation value");
        return;
    }
    char szErr[128];
    void *pfnFactory = GetOrLoadWebRTCICEFactory(szErr);
    if (!pfnFactory) {
        ICEFailed(k_nICEFailure_NoFactory, szErr);
        return;
    }
    auto *p = new CConnectionTransportP2PICE_WebRTC(*this);
    SetICETransport(p);
    p->BCreateICESession(servers.Config(), reinterpret_cast<FCreateWebRTCICESession>(pfnFactory));
}

void CKelvoNetworkConnectionP2P::InitICETransport(int64 usecNow)
{
    if (m_msgICESessionSummary.has_failure_reason_code() || m_pTransportICE)
        return;
    if (m_pTransportICEPendingDelete) {
        AssertMsg(false, "!m_pTransportICEPendingDelete");
        DestroyICENow();
    }
    const int32 nEnable = ResolveICEEnable();
    if (nEnable < 1) {
        ICEFailed(k_nICEFailure_NotEnabled, "ICE not enabled by local user options");
        return;
    }
    m_msgICESessionSummary.set_ice_enable_var(uint32(nEnable));
    ICESetupServers servers;
    servers.m_nRole = m_bConnectionInitiatedRemotely ? 0 : 1;
    servers.m_sLocalUfrag = EncodeICECredential(m_unConnectionIDLocal);
    uint32 nRandom = 0;
    CCrypto::FillRandomBytes(&nRandom, sizeof(nRandom));
    servers.m_sLocalPassword = EncodeICECredential(nRandom);
    const ConnectionConfig &cfg = m_connectionConfig;
    BuildICESetupServers(nEnable, cfg.P2P_STUN_ServerList.Get(), cfg.P2P_TURN_ServerList.Get(),
                         cfg.P2P_TURN_UserList.Get(), cfg.P2P_TURN_PassList.Get(), GetDescription(), LogLevelRendezvous(),
                         servers);
    m_msgICESessionSummary.set_local_candidate_types_allowed(servers.m_nAllowedTypes);
    if (servers.m_nAllowedTypes == 0) {
        ICEFailed(k_nICEFailure_NotEnabled, "No local candidate types are allowed by user settings and configured servers");
        return;
    }
    CreateICEImplementation(servers);
    if (m_pTransportICE) {
        CMsgKelvoNetworkingP2PRendezvous_ReliableMessage msg;
        msg.mutable_ice()->mutable_auth()->set_pwd_frag(servers.m_sLocalPassword);
        QueueReliableSignalMessage(msg, "Initial ICE auth");
    }
    for (const CMsgICERendezvous &msg : m_vecPendingICEMessages) {
        CConnectionTransportP2PICE *p = ICETransportOf(m_pTransportICE);
        if (!p)
            break;
        p->RecvRendezvous(msg, usecNow);
    }
    m_vecPendingICEMessages.clear();
    if (m_pTransportICEPendingDelete)
        DestroyICENow();
    if (m_pTransportICE) {
        m_vecAvailableTransports.push_back(m_pTransportICE);
        m_msgICESessionSummary.set_local_candidate_types(0);
    }
    std::memset(&servers.m_sLocalPassword[0], 0, servers.m_sLocalPassword.size());
}

void CKelvoNetworkConnectionP2P::ICEFailed(int nReason, const char *pszText)
{
    if (!m_msgICESessionSummary.has_failure_reason_code()) {
        KNL_ICE_SPEW(LogLevelRendezvous(), 5, "[%s] ICE failed %d %s\n", GetDescription(), nReason, pszText);
        m_msgICESessionSummary.set_failure_reason_code(uint32(nReason));
        std::snprintf(m_szICECloseMsg, sizeof(m_szICECloseMsg), "%s", pszText);
    }
    if (m_pTransportICEPendingDelete)
        return;
    CConnectionTransportP2PBase *p = m_pTransportICE;
    SetICETransport(nullptr);
    m_pTransportICEPendingDelete = p;
    if (p)
        SetNextThinkTimeASAP();
}

void CKelvoNetworkConnectionP2P::DestroyICENow()
{
    if (m_pCurrentTransportP2P &&
        (m_pCurrentTransportP2P == m_pTransportICE || m_pCurrentTransportP2P == m_pTransportICEPendingDelete)) {
        SelectTransport(nullptr, GetLocalTimestampUsec());
        m_usecNextEvaluateTransport = 1;
        SetNextThinkTimeASAP();
    }
    if (m_pTransportICE) {
        AssertMsg(m_pTransportICE != m_pTransportICEPendingDelete, "m_pTransportICE != m_pTransportICEPendingDelete");
        CConnectionTransportP2PBase *p = m_pTransportICE;
        SetICETransport(nullptr);
        p->m_pSelfAsConnectionTransport->TransportDestroySelfNow();
    }
    if (CConnectionTransportP2PBase *p = m_pTransportICEPendingDelete) {
        m_pTransportICEPendingDelete = nullptr;
        p->m_pSelfAsConnectionTransport->TransportDestroySelfNow();
    }
    m_vecPendingICEMessages.clear();
}

void CKelvoNetworkConnectionP2P::RouteRendezvousToICE(const CMsgICERendezvous &msg, int64 usecNow)
{
    if (CConnectionTransportP2PICE *p = ICETransportOf(m_pTransportICE))
        p->RecvRendezvous(msg, usecNow);
}

// ---------------------------------------------------------------------------------------------
// Why ICE failed
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkConnectionP2P::GuessICEFailureReason(int &nCode, char (&szText)[128], int64 usecNow)
{
    auto say = [&](int n, const char *psz) {
        nCode = n;
        std::snprintf(szText, sizeof(szText), "%s", psz);
    };
    const auto &sum = m_msgICESessionSummary;
    if (sum.has_failure_reason_code()) {
        nCode = int(sum.failure_reason_code());
        std::snprintf(szText, sizeof(szText), "%s", m_szICECloseMsg);
        return;
    }
    AssertMsg(sum.has_local_candidate_types(), "m_msgICESessionSummary.has_local_candidate_types()");
    if (m_pTransportICE && !m_pTransportICE->m_bNeedToConfirmEndToEndConnectivity)
        return say(k_nICEFailure_OK, "OK");
    if (sum.has_negotiation_ms())
        return say(k_nICEFailure_DroppedAfterNegotiation, "ICE connection dropped after successful negotiation");
    if (m_usecWhenStartedFindingRoute == 0 || usecNow - m_usecWhenStartedFindingRoute <= k_usecICEMinFindingRoute)
        return say(k_nICEFailure_NATTraversalAborted, "NAT traversal aborted");
    const uint32 L = sum.local_candidate_types(), W = sum.local_candidate_types_allowed(),
                 R = sum.remote_candidate_types();
    if ((W & k_nICETypes_AllHost) == k_nICETypes_AllHost && (L & k_nICETypes_AllHost) == 0)
        return say(k_nICEFailure_Internal, "Never gathered *any* host candidates?");
    if (R == 0)
        return say(k_nICEFailure_NoRemoteCandidates, "Never received any remote candidates");
    if ((W & k_nICETypes_Reflexive) == 0 || (L & 0x80c)) {
        if (R & 0x90d)
            return say(k_nICEFailure_NATTraversalFailed, "NAT traversal failed");
        return say(k_nICEFailure_NoPublicOrRelayFromPeer, "No public or relay candidates from remote host");
    }
    if (!m_connectionConfig.P2P_STUN_ServerList.Get().empty())
        return say(k_nICEFailure_NoPublicAddress, "Failed to determine our public address via STUN");
    say(k_nICEFailure_Internal, "No configured STUN servers");
}

void CKelvoNetworkConnectionP2P::GuessICEFailureReasonIfNone(int64 usecNow)
{
    if (m_msgICESessionSummary.has_failure_reason_code() || !m_msgICESessionSummary.has_local_candidate_types())
        return;
    int nCode = 0;
    char szText[128] = {};
    GuessICEFailureReason(nCode, szText, usecNow);
    m_msgICESessionSummary.set_failure_reason_code(uint32(nCode));
    std::snprintf(m_szICECloseMsg, sizeof(m_szICECloseMsg), "%s", szText);
    const int nLevel = (nCode == k_nICEFailure_OK || nCode == k_nICEFailure_NATTraversalAborted) ? 6 : 5;
    KNL_ICE_SPEW(LogLevelRendezvous(), nLevel, "[%s] Guessed ICE failure to be %d: %s\n", GetDescription(), nCode, szText);
}

} // namespace KelvoNetworkingSocketsLib
