// The own ICE session's TURN client: one allocation per interface (with the long-term
// credentials a 401 asks for), its refresh at half the lifetime, permissions for the peer's
// addresses installed again every 240 s, and one retry with the fresh nonce of a 438.
#include <algorithm>
#include <cstring>

#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_ice_session.h"

namespace KelvoNetworkingSocketsLib {

static bool BAllowsRelay(uint32 nTypes)
{
    return (nTypes & (k_EICECandidateType_IPv4Relay | k_EICECandidateType_IPv6Relay)) != 0;
}

// The value of an attribute as text, empty when absent or over the limit.
static bool BTakeText(const STUNAttribute *pAttr, std::string &sOut)
{
    if (!pAttr || pAttr->m_cbLength > k_cchTURNMaxRealmOrNonce)
        return false;
    sOut.assign(reinterpret_cast<const char *>(pAttr->m_pValue), pAttr->m_cbLength);
    return true;
}

void CKelvoNetworkingICESession::StartTURNAllocations()
{
    if (m_vecTURNServers.empty() || !BAllowsRelay(m_nAllowedCandidateTypes))
        return;
    for (ICELocalInterface *pIf : m_vecInterfaces) {
        if (pIf->BHasAllocation() || pIf->m_pPendingSTUNRequest)
            continue;
        for (const CIPAndPort &addrServer : m_vecTURNServers) {
            if (addrServer.GetType() == pIf->m_addrLocal.GetType()) {
                StartTURNAllocate(pIf, addrServer);
                break;
            }
        }
    }
}

void CKelvoNetworkingICESession::StartTURNAllocate(ICELocalInterface *pIf, const CIPAndPort &addrServer)
{
    pIf->SendTURNAllocate(
        addrServer, [this, pIf, addrServer](const STUNResult &r) { OnTURNAllocateResult(pIf, addrServer, r); },
        m_nSTUNBuildFlags);
}

void CKelvoNetworkingICESession::GiveUpTURN(ICELocalInterface *pIf, const CIPAndPort &addrServer)
{
    pIf->m_addrTURNServer = addrServer;
    pIf->m_bTURNFailed = true;
}

bool CKelvoNetworkingICESession::BLearnRealmAndKey(ICELocalInterface *pIf, const CIPAndPort &addrServer,
                                                   const STUNResult &result)
{
    std::string sRealm, sNonce;
    if (!BTakeText(result.Find(k_nSTUNAttr_Realm), sRealm) || !BTakeText(result.Find(k_nSTUNAttr_Nonce), sNonce))
        return false;
    const int iServer = FindTURNServer(addrServer);
    if (iServer < 0) {
        AssertMsg(false, "TURN server address not in m_vecTURNServers");
        return false;
    }
    const ICETURNCredentials_t &cred = m_vecTURNCredentials[size_t(iServer)];
    if (cred.m_sUser.empty() ||
        !ComputeSTUNLongTermKey(cred.m_sUser.c_str(), sRealm.c_str(), cred.m_sPassword.c_str(), pIf->m_rgubLongTermKey))
        return false;
    pIf->m_sRealm = sRealm;
    pIf->m_sNonce = sNonce;
    SpewVerbose("ICE: TURN server %s sent 401, retrying with long-term credentials for user '%s'.\n",
                AddrText(addrServer).c_str(), cred.m_sUser.c_str());
    return true;
}

// A 438 with a NONCE, the first since the last success: the nonce is taken for one retry.
bool CKelvoNetworkingICESession::BTakeStaleNonce(ICELocalInterface *pIf, const STUNResult &result)
{
    std::string sNonce;
    if (result.ErrorCode() != k_nTURNErrorStaleNonce || pIf->m_sRealm.empty() || pIf->m_bStaleNonceRetried ||
        !BTakeText(result.Find(k_nSTUNAttr_Nonce), sNonce))
        return false;
    pIf->m_sNonce = sNonce;
    pIf->m_bStaleNonceRetried = true;
    return true;
}

// A LIFETIME of 4 bytes: the next refresh at half of it after the response; none otherwise.
void CKelvoNetworkingICESession::ScheduleRefresh(ICELocalInterface *pIf, const STUNResult &result)
{
    const STUNAttribute *pLifetime = result.Find(k_nSTUNAttr_Lifetime);
    if (!pLifetime || pLifetime->m_cbLength != 4)
        return;
    const uint8 *p = pLifetime->m_pValue;
    const int64 nSeconds = (int64(p[0]) << 24) | (int64(p[1]) << 16) | (int64(p[2]) << 8) | int64(p[3]);
    pIf->m_usecTURNRefreshDue = result.m_usecTime + nSeconds * k_nMillion / 2;
}

void CKelvoNetworkingICESession::OnTURNAllocateResult(ICELocalInterface *pIf, const CIPAndPort &addrServer,
                                                      const STUNResult &result)
{
    pIf->m_pPendingSTUNRequest = nullptr;
    if (pIf->BHasAllocation())
        return;
    CIPAndPort addrRelayed;
    const STUNAttribute *pRelayed = result.Find(k_nSTUNAttr_XorRelayedAddress);
    if (result.m_pHeader && pRelayed && DecodeSTUNXorAddress(*pRelayed, result.m_pHeader->m_rgubTransactionID, &addrRelayed)) {
        pIf->m_addrTURNServer = addrServer;
        pIf->m_addrRelayed = addrRelayed;
        pIf->m_bTURNFailed = false;
        pIf->m_bStaleNonceRetried = false;
        ScheduleRefresh(pIf, result);
        pIf->AddLocalCandidate(k_EICECandidateKind_Relayed, addrRelayed);
        return;
    }
    if (result.m_pHeader && result.ErrorCode() == k_nTURNErrorUnauthorized && pIf->m_sRealm.empty()) {
        if (BLearnRealmAndKey(pIf, addrServer, result))
            StartTURNAllocate(pIf, addrServer);
        else
            GiveUpTURN(pIf, addrServer);
        return;
    }
    if (result.m_pHeader && BTakeStaleNonce(pIf, result)) {
        StartTURNAllocate(pIf, addrServer);
        return;
    }
    if (!result.m_pHeader) {
        const int iServer = FindTURNServer(addrServer);
        if (iServer >= 0 && size_t(iServer) + 1 < m_vecTURNServers.size()) {
            StartTURNAllocate(pIf, m_vecTURNServers[size_t(iServer) + 1]);
            return;
        }
    }
    GiveUpTURN(pIf, addrServer);
}

void CKelvoNetworkingICESession::ThinkTURN(int64 usecNow)
{
    for (ICELocalInterface *pIf : m_vecInterfaces) {
        if (!pIf->BHasAllocation() || pIf->m_bTURNFailed || pIf->m_pPendingSTUNRequest)
            continue;
        if (pIf->m_usecTURNRefreshDue != 0 && usecNow >= pIf->m_usecTURNRefreshDue) {
            pIf->m_usecTURNRefreshDue = 0;
            pIf->SendTURNRefresh([this, pIf](const STUNResult &r) { OnTURNRefreshResult(pIf, r); }, m_nSTUNBuildFlags);
            continue;
        }
        const std::vector<CIPAddress> &vecPeers =
            pIf->m_addrLocal.GetType() == k_EIPTypeV4 ? m_vecPeerAddrsV4 : m_vecPeerAddrsV6;
        if (vecPeers.empty())
            continue;
        // Permissions lapse at the server after 300 s: every 240 s the whole list goes again.
        if (pIf->m_usecPermissionsInstalled != 0 && usecNow - pIf->m_usecPermissionsInstalled >= k_usecTURNPermissionRefresh)
            pIf->m_nPermissionCount = 0;
        if (size_t(pIf->m_nPermissionCount) >= vecPeers.size())
            continue;
        if (pIf->m_nPermissionCount == 0)
            pIf->m_usecPermissionsInstalled = usecNow;
        SendCreatePermission(pIf, vecPeers);
    }
}

void CKelvoNetworkingICESession::SendCreatePermission(ICELocalInterface *pIf, const std::vector<CIPAddress> &vecPeers)
{
    auto *pReq = new CKelvoNetworkingSocketsSTUNRequest(pIf);
    const size_t iFirst = size_t(pIf->m_nPermissionCount);
    const int nPeers = int(std::min(vecPeers.size() - iFirst, size_t(k_nTURNMaxPermissionPeers)));
    uint8 rgubValues[k_nTURNMaxPermissionPeers][20];
    STUNAttribute rgAttrs[k_nTURNMaxPermissionPeers];
    for (int i = 0; i < nPeers; ++i) {
        const int cb = WriteSTUNAddressValue(rgubValues[i], CIPAndPort(vecPeers[iFirst + size_t(i)], 0),
                                             pReq->m_rgubTransactionID);
        rgAttrs[i] = STUNAttribute{k_nSTUNAttr_XorPeerAddress, uint32(cb), rgubValues[i]};
    }
    pReq->m_nPermissionCount = nPeers;
    STUNAttribute rgAll[k_nTURNMaxPermissionPeers + 3];
    std::copy(rgAttrs, rgAttrs + nPeers, rgAll);
    int nAll = nPeers;
    uint32 nFlags = m_nSTUNBuildFlags | k_nSTUNBuild_NoAddress;
    if (!pIf->m_sRealm.empty() && !pIf->BAddTURNCredentials(pIf->m_addrTURNServer, rgAll, nAll, pReq, nFlags)) {
        delete pReq;
        return;
    }
    pIf->m_pPendingSTUNRequest = pReq;
    pReq->Send(k_nSTUN_CreatePermissionRequest, nFlags,
               [this, pIf, nPeers](const STUNResult &r) { OnTURNCreatePermissionResult(pIf, nPeers, r); }, rgAll, nAll,
               pIf->m_addrTURNServer);
}

void CKelvoNetworkingICESession::OnTURNCreatePermissionResult(ICELocalInterface *pIf, int nPeers, const STUNResult &result)
{
    pIf->m_pPendingSTUNRequest = nullptr;
    if (!result.m_pHeader)
        return; // time-out: the next think asks again
    if (result.BSuccess()) {
        pIf->m_bStaleNonceRetried = false;
        pIf->m_nPermissionCount += nPeers;
        return;
    }
    if (BTakeStaleNonce(pIf, result))
        return; // the next think sends the same peers with the new nonce
    // Any other refusal: these peers are passed over until the next round, so a server that
    // refuses them is not asked again on every think.
    SpewWarning("ICE: TURN server %s refused permissions (error %d)\n", AddrText(pIf->m_addrTURNServer).c_str(),
                result.ErrorCode());
    pIf->m_nPermissionCount += nPeers;
}

void CKelvoNetworkingICESession::OnTURNRefreshResult(ICELocalInterface *pIf, const STUNResult &result)
{
    pIf->m_pPendingSTUNRequest = nullptr;
    if (result.m_pHeader) {
        if (BTakeStaleNonce(pIf, result)) {
            pIf->SendTURNRefresh([this, pIf](const STUNResult &r) { OnTURNRefreshResult(pIf, r); }, m_nSTUNBuildFlags);
            return;
        }
        if (result.BSuccess())
            pIf->m_bStaleNonceRetried = false;
        ScheduleRefresh(pIf, result);
        return;
    }
    SpewMsg("ICE: TURN Refresh timed out for %s -- tearing down relay allocation\n", AddrText(pIf->m_addrTURNServer).c_str());
    DestroyCandidatePairsWhere(
        [pIf](const ICECandidatePair *p) { return p->m_local.m_pInterface == pIf && p->m_local.BRelayed(); });
    pIf->m_addrRelayed = CIPAndPort();
    pIf->m_addrRelayed.SetIPv4(0);
    pIf->m_addrTURNServer = pIf->m_addrRelayed;
    pIf->m_usecTURNRefreshDue = 0;
    pIf->m_nPermissionCount = 0;
    pIf->m_usecPermissionsInstalled = 0;
}

} // namespace KelvoNetworkingSocketsLib
