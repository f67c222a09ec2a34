// The own ICE session's connectivity checks: pairs of local and peer candidates in priority
// order, one new check per think (triggered first, then waiting, then frozen pairs released by
// foundation), the answers to the peer's checks with peer-reflexive candidates learned from
// them, nomination and the selected pair that sending goes over.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_ice_session.h"

namespace KelvoNetworkingSocketsLib {

uint64 ICEPairPriority(uint32 nLocalPriority, uint32 nRemotePriority, bool bControlling)
{
    const uint64 G = bControlling ? nRemotePriority : nLocalPriority;
    const uint64 D = bControlling ? nLocalPriority : nRemotePriority;
    return (uint64(1) << 32) * std::min(G, D) + 2 * std::max(G, D) + (G > D ? 1 : 0);
}

ICECandidatePair::ICECandidatePair(const ICELocalCandidate &local, const ICERemoteCandidate &remote, int nRole)
    : m_local(local), m_remote(remote), m_sRemoteFoundation(remote.m_sFoundation)
{
    const uint32 nType = local.BRelayed() ? k_nICETypePreferenceRelayed : k_nICETypePreferenceHost;
    const uint32 L = (nType << 24) + ((local.m_pInterface->m_nLocalPreference & 0xFFFF) << 8) + 255;
    m_nPriority = ICEPairPriority(L, remote.m_nPriority, nRole == 0);
}

// ---------------------------------------------------------------------------------------------
// Pairs and the choice of the next check
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkingICESession::RebuildPairs()
{
    m_bPairsDirty = false;
    for (ICELocalInterface *pIf : m_vecInterfaces) {
        std::vector<ICELocalCandidate> vecLocal{{pIf, CIPAndPort()}};
        if (pIf->BHasAllocation() && !pIf->m_bTURNFailed)
            vecLocal.push_back({pIf, pIf->m_addrTURNServer});
        for (const ICELocalCandidate &local : vecLocal) {
            for (const ICERemoteCandidate &remote : m_vecRemoteCandidates) {
                if (remote.m_addr.GetType() != pIf->m_addrLocal.GetType())
                    continue;
                bool bExists = false;
                for (const ICECandidatePair *p : m_vecPairs)
                    bExists |= p->m_local.m_pInterface == pIf && p->m_local.m_addrTURNServer.BEqual(local.m_addrTURNServer) &&
                               p->m_remote.m_addr.BEqual(remote.m_addr);
                if (!bExists)
                    m_vecPairs.push_back(new ICECandidatePair(local, remote, m_nRole));
            }
        }
    }
    std::sort(m_vecPairs.begin(), m_vecPairs.end(),
              [](const ICECandidatePair *a, const ICECandidatePair *b) { return a->m_nPriority > b->m_nPriority; });
}

ICECandidatePair *CKelvoNetworkingICESession::ChooseNextCheck()
{
    while (!m_vecTriggeredChecks.empty()) {
        ICECandidatePair *pPair = m_vecTriggeredChecks.front();
        m_vecTriggeredChecks.erase(m_vecTriggeredChecks.begin());
        if (!pPair->m_pCheckRequest)
            return pPair;
    }
    for (ICECandidatePair *pPair : m_vecPairs)
        if (pPair->m_nState == kICECandidatePairState_Waiting)
            return pPair;
    std::vector<std::string> vecFoundations;
    auto fnInUse = [&](const std::string &s) {
        for (const std::string &f : vecFoundations)
            if (strcasecmp(f.c_str(), s.c_str()) == 0)
                return true;
        return false;
    };
    ICECandidatePair *pFirst = nullptr;
    for (ICECandidatePair *pPair : m_vecPairs) {
        if (pPair->m_nState == kICECandidatePairState_InProgress) {
            vecFoundations.push_back(pPair->m_sRemoteFoundation);
        } else if (pPair->m_nState == kICECandidatePairState_Frozen && !fnInUse(pPair->m_sRemoteFoundation)) {
            pPair->m_nState = kICECandidatePairState_Waiting;
            vecFoundations.push_back(pPair->m_sRemoteFoundation);
            if (!pFirst)
                pFirst = pPair;
        }
    }
    return pFirst;
}

void CKelvoNetworkingICESession::ThinkConnectivityChecks()
{
    if (m_sRemotePassword.empty() || m_vecRemoteCandidates.empty())
        return;
    if (m_bPairsDirty)
        RebuildPairs();
    if (ICECandidatePair *pPair = ChooseNextCheck())
        SendCheck(pPair);
}

void CKelvoNetworkingICESession::SendCheck(ICECandidatePair *pPair)
{
    ICELocalInterface *pIf = pPair->m_local.m_pInterface;
    pPair->m_nState = kICECandidatePairState_InProgress;
    delete pPair->m_pCheckRequest;
    auto *pReq = new CKelvoNetworkingSocketsSTUNRequest(pIf);
    pPair->m_pCheckRequest = pReq;
    uint8 rgubPriority[4], rgubTieBreaker[8];
    STUNPutU32(rgubPriority, (k_nICETypePreferencePeerReflexive << 24) + ((pIf->m_nLocalPreference & 0xFFFF) << 8) + 255);
    STUNPutU32(rgubTieBreaker, uint32(m_nTieBreaker));
    STUNPutU32(rgubTieBreaker + 4, uint32(m_nTieBreaker >> 32));
    STUNAttribute rgAttrs[4];
    int nAttrs = 0;
    if (!m_sOutgoingUsername.empty())
        rgAttrs[nAttrs++] = {k_nSTUNAttr_Username, uint32(m_sOutgoingUsername.size()), (const uint8 *)m_sOutgoingUsername.data()};
    rgAttrs[nAttrs++] = {k_nSTUNAttr_Priority, 4, rgubPriority};
    if (m_nRole == 0) {
        rgAttrs[nAttrs++] = {k_nSTUNAttr_IceControlling, 8, rgubTieBreaker};
        if (pPair->m_bNominated)
            rgAttrs[nAttrs++] = {k_nSTUNAttr_UseCandidate, 0, rgubTieBreaker};
    } else {
        rgAttrs[nAttrs++] = {k_nSTUNAttr_IceControlled, 8, rgubTieBreaker};
    }
    pReq->SetKey((const uint8 *)m_sRemotePassword.data(), int(m_sRemotePassword.size()));
    pReq->Send(k_nSTUN_BindingRequest, m_nSTUNBuildFlags | k_nSTUNBuild_NoAddress,
               [this, pPair](const STUNResult &r) { OnConnectivityCheckResult(pPair, r); }, rgAttrs, nAttrs,
               pPair->m_remote.m_addr);
    pReq->m_addrRelay = pPair->m_local.m_addrTURNServer;
}

// ---------------------------------------------------------------------------------------------
// Results, nomination and selection
// ---------------------------------------------------------------------------------------------

bool CKelvoNetworkingICESession::BAnyNominatedPairPending() const
{
    for (const ICECandidatePair *p : m_vecPairs)
        if (p->m_bNominated &&
            (p->m_nState == kICECandidatePairState_Waiting || p->m_nState == kICECandidatePairState_InProgress))
            return true;
    return false;
}

void CKelvoNetworkingICESession::OnConnectivityCheckResult(ICECandidatePair *pPair, const STUNResult &result)
{
    const int64 usecRTT = result.m_usecTime - result.m_pRequest->m_usecLastTransmit;
    pPair->m_pCheckRequest = nullptr;
    pPair->m_msRTT = std::max<int>(1, int(usecRTT / 1000));
    // Only a success answer proves the path: an error answer (which needs no integrity) fails
    // the pair like a time-out.
    if (!result.BSuccess()) {
        pPair->m_nState = kICECandidatePairState_Failed;
        return;
    }
    pPair->m_nState = kICECandidatePairState_Succeeded;
    const bool bControlling = m_nRole == 0;
    if (!m_pSelectedPair) {
        if (pPair->m_bNominated) {
            SetSelectedCandidatePair(pPair);
        } else if (bControlling) {
            bool bAnyNominated = false;
            for (const ICECandidatePair *p : m_vecPairs)
                bAnyNominated |= p->m_bNominated;
            if (!bAnyNominated) {
                pPair->m_bNominated = true;
                m_vecTriggeredChecks.push_back(pPair);
            }
        }
    } else if (m_pSelectedPair != pPair) {
        if (m_pSelectedPair->m_nPriority >= pPair->m_nPriority)
            return;
        if (pPair->m_bNominated) {
            SetSelectedCandidatePair(pPair);
        } else if (bControlling) {
            pPair->m_bNominated = true;
            m_vecTriggeredChecks.push_back(pPair);
        }
    } else if (pPair->m_bNominated) {
        SetSelectedCandidatePair(pPair);
    }
}

void CKelvoNetworkingICESession::SetSelectedCandidatePair(ICECandidatePair *pPair)
{
    if (pPair->m_local.BRelayed())
        SpewMsg("ICE selected candidate %s -> %s -> %s.\n", AddrText(pPair->m_local.m_pInterface->m_addrLocal).c_str(),
                AddrText(pPair->m_local.m_addrTURNServer).c_str(), AddrText(pPair->m_remote.m_addr).c_str());
    else
        SpewMsg("ICE selected candidate %s -> %s.\n", AddrText(pPair->m_local.m_pInterface->m_addrLocal).c_str(),
                AddrText(pPair->m_remote.m_addr).c_str());
    m_pSelectedPair = pPair;
    if (m_pCallbacks)
        m_pCallbacks->OnCandidatePairSelected(pPair->m_local, pPair->m_remote);
}

void CKelvoNetworkingICESession::DestroyCandidatePair(ICECandidatePair *pPair)
{
    if (m_pSelectedPair == pPair)
        m_pSelectedPair = nullptr;
    m_vecTriggeredChecks.erase(std::remove(m_vecTriggeredChecks.begin(), m_vecTriggeredChecks.end(), pPair),
                               m_vecTriggeredChecks.end());
    delete pPair;
}

bool CKelvoNetworkingICESession::SendPacket(int nChunks, const iovec_t *pChunks, int cbTotal)
{
    if (!m_pSelectedPair)
        return false;
    return m_pSelectedPair->m_local.m_pInterface->SendPacket(nChunks, pChunks, cbTotal, m_pSelectedPair->m_remote.m_addr,
                                                             m_pSelectedPair->m_local.m_addrTURNServer);
}

// ---------------------------------------------------------------------------------------------
// The peer's checks
// ---------------------------------------------------------------------------------------------

bool CKelvoNetworkingICESession::BCheckIncomingUsername(const STUNAttribute *pUser)
{
    if (!pUser)
        return true;
    const std::string sGot(reinterpret_cast<const char *>(pUser->m_pValue), pUser->m_cbLength);
    if (!m_sRemoteUsername.empty()) {
        if (sGot.size() < m_sIncomingUsername.size()) {
            SpewMsg("ICE: Incorrect username length; at least %d expected, got %d.", int(m_sIncomingUsername.size()),
                    int(sGot.size()));
            return false;
        }
        if (sGot.compare(0, m_sIncomingUsername.size(), m_sIncomingUsername) != 0) {
            SpewMsg("ICE: Incorrect username: got '%s' expected '%s'.", sGot.c_str(), m_sIncomingUsername.c_str());
            return false;
        }
        return true;
    }
    const size_t nColon = sGot.find(':');
    if (nColon == std::string::npos || nColon == 0) {
        SpewMsg("ICE: Invalid username; no : found in %s", sGot.c_str());
        return false;
    }
    SetRemoteUsername(sGot.substr(nColon + 1).c_str());
    return true;
}

ICECandidatePair *CKelvoNetworkingICESession::FindOrMakePairForCheck(const RecvPktInfo_t &info, ICELocalInterface *pIf,
                                                                     const CIPAndPort &addrTURNServer,
                                                                     const STUNResult &request)
{
    for (ICECandidatePair *p : m_vecPairs)
        if (p->m_local.m_pInterface == pIf && p->m_local.m_addrTURNServer.BEqual(addrTURNServer) &&
            p->m_remote.m_addr.BEqual(info.m_adrFrom))
            return p;
    const ICERemoteCandidate *pRemote = nullptr;
    for (const ICERemoteCandidate &c : m_vecRemoteCandidates)
        if (c.m_addr.BEqual(info.m_adrFrom))
            pRemote = &c;
    if (!pRemote) {
        // A peer could make us keep a candidate and a pair for every source it fakes: bounded.
        if (m_nPeerReflexiveCandidates >= k_nICEMaxPeerReflexiveCandidates)
            return nullptr;
        ++m_nPeerReflexiveCandidates;
        ICERemoteCandidate cand;
        cand.m_nKind = k_EICECandidateKind_PeerReflexive;
        cand.m_addr = info.m_adrFrom;
        const STUNAttribute *pPriority = request.Find(k_nSTUNAttr_Priority);
        if (pPriority && pPriority->m_cbLength >= 4) {
            const uint8 *p = pPriority->m_pValue;
            cand.m_nPriority = (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | p[3];
        }
        cand.m_sFoundation = AddrText(info.m_adrFrom);
        m_vecRemoteCandidates.push_back(cand);
        pRemote = &m_vecRemoteCandidates.back();
    }
    m_vecPairs.push_back(new ICECandidatePair(ICELocalCandidate{pIf, addrTURNServer}, *pRemote, m_nRole));
    return m_vecPairs.back();
}

void CKelvoNetworkingICESession::TriggerCheck(ICECandidatePair *pPair, bool bSkipDuplicate)
{
    if (pPair->m_pCheckRequest) {
        AssertMsg(pPair->m_nState == kICECandidatePairState_InProgress, "pThisPair->m_nState == kICECandidatePairState_InProgress");
        pPair->m_pCheckRequest->Retransmit();
        return;
    }
    AssertMsg(pPair->m_nState != kICECandidatePairState_InProgress, "pThisPair->m_nState != kICECandidatePairState_InProgress");
    pPair->m_nState = kICECandidatePairState_Waiting;
    if (bSkipDuplicate &&
        std::find(m_vecTriggeredChecks.begin(), m_vecTriggeredChecks.end(), pPair) != m_vecTriggeredChecks.end())
        return;
    m_vecTriggeredChecks.push_back(pPair);
}

void CKelvoNetworkingICESession::OnIncomingUseCandidate(ICECandidatePair *pPair)
{
    if (pPair->m_nState == kICECandidatePairState_Succeeded) {
        if (m_pSelectedPair && m_pSelectedPair != pPair && m_pSelectedPair->m_nPriority >= pPair->m_nPriority)
            return;
        SetSelectedCandidatePair(pPair);
        return;
    }
    if (m_pSelectedPair && m_pSelectedPair->m_nPriority >= pPair->m_nPriority)
        return;
    if (BAnyNominatedPairPending())
        return;
    pPair->m_bNominated = true;
    TriggerCheck(pPair, false);
}

void CKelvoNetworkingICESession::ReceivedBindingRequest(const RecvPktInfo_t &info, ICELocalInterface *pIf,
                                                        const CIPAndPort &addrTURNServer)
{
    std::vector<STUNAttribute> vecAttrs;
    STUNHeader header;
    BReadSTUNHeader(info.m_pPkt, info.m_cbPkt, &header);
    const bool bParsed = ParseSTUNAttributes(info.m_pPkt, info.m_cbPkt, (const uint8 *)m_sLocalPassword.data(),
                                             int(m_sLocalPassword.size()), vecAttrs);
    const STUNResult request{nullptr, info.m_usecNow, &header, int(vecAttrs.size()), vecAttrs.data()};
    // With a local password, a check must carry USERNAME and a verified MESSAGE-INTEGRITY:
    // otherwise anyone could make us answer, and nominate, from any address.
    const bool bKeyedOK = m_sLocalPassword.empty() ||
                          (request.Find(k_nSTUNAttr_MessageIntegrity) && request.Find(k_nSTUNAttr_Username));
    if (!bParsed || !bKeyedOK) {
        if (m_nLogLevelP2PRendezvous >= k_ESpewLevel_Verbose)
            SpewVerbose("ICE: Dropping binding request: attribute parse or integrity failure.\n");
        return;
    }
    if (!BCheckIncomingUsername(request.Find(k_nSTUNAttr_Username)))
        return;
    ++g_ICECounters.binding_req_recv;
    if (m_nRole == 0 && request.Find(k_nSTUNAttr_IceControlling))
        SpewWarning("ICE: Role conflict -- we are Controlling but peer also sent ICE-CONTROLLING.\n");
    if (m_nRole == 1 && request.Find(k_nSTUNAttr_IceControlled))
        SpewWarning("ICE: Role conflict -- we are Controlled but peer also sent ICE-CONTROLLED.\n");
    if (m_nLogLevelP2PRendezvous >= k_ESpewLevel_Verbose)
        SpewVerbose("ICE: Incoming binding request from %s to %s.\n\n", AddrText(info.m_adrFrom).c_str(),
                    AddrText(pIf->m_addrLocal).c_str());
    if (ICECandidatePair *pPair = FindOrMakePairForCheck(info, pIf, addrTURNServer, request)) {
        if (request.Find(k_nSTUNAttr_UseCandidate))
            OnIncomingUseCandidate(pPair);
        else if (pPair->m_nState != kICECandidatePairState_Succeeded)
            TriggerCheck(pPair, true);
    }
    SendBindingResponse(info, pIf, addrTURNServer, header);
}

void CKelvoNetworkingICESession::SendBindingResponse(const RecvPktInfo_t &info, ICELocalInterface *pIf,
                                                     const CIPAndPort &addrTURNServer, const STUNHeader &header)
{
    if (int64(m_sIncomingUsername.size()) + 88 > k_cbSTUNMaxMessage)
        return;
    STUNAttribute user{k_nSTUNAttr_Username, uint32(m_sIncomingUsername.size()), (const uint8 *)m_sIncomingUsername.data()};
    uint8 rgubMsg[k_cbSTUNMaxMessage];
    const int cb = BuildSTUNMessage(rgubMsg, sizeof(rgubMsg), k_nSTUN_BindingSuccess, m_nSTUNBuildFlags,
                                    header.m_rgubTransactionID, info.m_adrFrom, (const uint8 *)m_sLocalPassword.data(),
                                    int(m_sLocalPassword.size()), &user, m_sIncomingUsername.empty() ? 0 : 1);
    if (cb == 0)
        return;
    iovec_t chunk{rgubMsg, size_t(cb)};
    pIf->SendPacket(1, &chunk, cb, info.m_adrFrom, addrTURNServer);
    ++g_ICECounters.binding_resp_send;
    if (m_nLogLevelP2PRendezvous >= k_ESpewLevel_Verbose)
        SpewVerbose("ICE: Sending a STUN binding response to %s from %s.", AddrText(info.m_adrFrom).c_str(),
                    AddrText(pIf->m_addrLocal).c_str());
}

} // namespace KelvoNetworkingSocketsLib
