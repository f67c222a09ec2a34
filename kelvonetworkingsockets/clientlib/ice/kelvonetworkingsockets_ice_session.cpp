// The own ICE session's local interfaces and the dispatch of what arrives on them: STUN
// responses to the pending request, Data indications from the TURN server, everything else to
// the session's owner. The ICE counters live here too.
#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_ice_session.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

namespace KelvoNetworkingSocketsLib {

ICECounters_t g_ICECounters;

void ResetICECounters()
{
    g_ICECounters = ICECounters_t{};
    SpewMsg("ICE counters reset\n");
}

void PrintICECounters()
{
    const ICECounters_t &c = g_ICECounters;
    SpewMsg("TEST_ICE_ctr_binding_req_send=%d\n", c.binding_req_send);
    SpewMsg("TEST_ICE_ctr_binding_req_recv=%d\n", c.binding_req_recv);
    SpewMsg("TEST_ICE_ctr_binding_resp_send=%d\n", c.binding_resp_send);
    SpewMsg("TEST_ICE_ctr_binding_resp_recv=%d\n", c.binding_resp_recv);
    SpewMsg("TEST_ICE_ctr_srflx_send=%d\n", c.srflx_send);
    SpewMsg("TEST_ICE_ctr_allocate_send=%d\n", c.allocate_send);
    SpewMsg("TEST_ICE_ctr_refresh_send=%d\n", c.refresh_send);
    SpewMsg("TEST_ICE_ctr_send_ind_send=%d\n", c.send_ind_send);
    SpewMsg("TEST_ICE_ctr_data_ind_recv=%d\n", c.data_ind_recv);
    SpewMsg("TEST_ICE_ctr_binding_req_retx=%d\n", c.binding_req_retx);
    SpewMsg("TEST_ICE_ctr_allocate_retx=%d\n", c.allocate_retx);
    SpewMsg("TEST_ICE_ctr_refresh_retx=%d\n", c.refresh_retx);
    SpewMsg("TEST_ICE_ctr_create_permission_retx=%d\n", c.create_permission_retx);
}

// ---------------------------------------------------------------------------------------------
// Local interface
// ---------------------------------------------------------------------------------------------

ICELocalInterface::ICELocalInterface(CKelvoNetworkingICESession *pSession, IRawUDPSocket *pSocket,
                                     const CIPAndPort &addrLocal)
    : m_pSession(pSession), m_pSocket(pSocket), m_addrLocal(addrLocal)
{
    if (m_pSocket)
        m_pSocket->SetCallbackRecvPacket(&ICELocalInterface::OnSocketPacket, this);
}

ICELocalInterface::~ICELocalInterface()
{
    CancelPendingRequest();
    OPENSSL_cleanse(m_rgubLongTermKey, sizeof(m_rgubLongTermKey));
    if (m_pSocket)
        m_pSocket->Close();
}

int ICELocalInterface::LogLevel() const { return m_pSession->m_nLogLevelP2PRendezvous; }

void ICELocalInterface::CancelPendingRequest()
{
    delete m_pPendingSTUNRequest;
    m_pPendingSTUNRequest = nullptr;
}

void ICELocalInterface::OnSocketPacket(const RecvPktInfo_t &info, void *pContext)
{
    ICELocalInterface *pIf = static_cast<ICELocalInterface *>(pContext);
    pIf->m_pSession->ReceivedPacket(info, pIf, CIPAndPort());
}

bool ICELocalInterface::SendPacket(int nChunks, const iovec_t *pChunks, int cbTotal, const CIPAndPort &addrPeer,
                                   const CIPAndPort &addrTURNServer)
{
    if (!addrTURNServer.BIsValid() || addrTURNServer.GetPort() == 0)
        return m_pSocket->BSendRawPacketGather(nChunks, pChunks, addrPeer);
    if (nChunks > k_nTURNMaxSendChunks) {
        AssertMsg(false, "Too many chunks to send via TURN relay (max 3)");
        return false;
    }
    // Header, XOR-PEER-ADDRESS (up to 24 bytes), DATA header; the chunks; the padding.
    uint8 rgubHead[k_cbSTUNHeader + 24 + 4];
    static const uint8 k_rgubZeroID[k_cbSTUNTransactionID] = {};
    uint8 rgubPeer[20];
    const int cbPeer = WriteSTUNAddressValue(rgubPeer, addrPeer, k_rgubZeroID);
    const int cbPad = (4 - (cbTotal & 3)) & 3;
    STUNAttribute peer{k_nSTUNAttr_XorPeerAddress, uint32(cbPeer), rgubPeer};
    int cbHead = BuildSTUNMessage(rgubHead, sizeof(rgubHead), k_nSTUN_SendIndication,
                                  k_nSTUNBuild_NoAddress | k_nSTUNBuild_NoFingerprint, k_rgubZeroID, addrPeer, nullptr, 0,
                                  &peer, 1);
    const uint32 cbLength = uint32(cbHead - k_cbSTUNHeader + 4 + cbTotal + cbPad);
    if (cbHead == 0 || cbTotal < 0 || cbLength > 0xFFFF)
        return false;
    rgubHead[2] = uint8(cbLength >> 8);
    rgubHead[3] = uint8(cbLength);
    rgubHead[cbHead] = uint8(k_nSTUNAttr_Data >> 8);
    rgubHead[cbHead + 1] = uint8(k_nSTUNAttr_Data & 0xFF);
    rgubHead[cbHead + 2] = uint8(cbTotal >> 8);
    rgubHead[cbHead + 3] = uint8(cbTotal);
    static const uint8 k_rgubPad[3] = {};
    iovec_t rgChunks[k_nTURNMaxSendChunks + 2];
    rgChunks[0] = iovec_t{rgubHead, size_t(cbHead + 4)};
    for (int i = 0; i < nChunks; ++i)
        rgChunks[1 + i] = pChunks[i];
    int nOut = 1 + nChunks;
    if (cbPad)
        rgChunks[nOut++] = iovec_t{k_rgubPad, size_t(cbPad)};
    ++g_ICECounters.send_ind_send;
    return m_pSocket->BSendRawPacketGather(nOut, rgChunks, addrTURNServer);
}

void ICELocalInterface::SendBindingRequest(const CIPAndPort &addrServer, FSTUNCallback fnCallback, uint32 nFlags)
{
    AssertMsg(!m_pPendingSTUNRequest, "!m_pPendingSTUNRequest");
    CancelPendingRequest();
    m_pPendingSTUNRequest = new CKelvoNetworkingSocketsSTUNRequest(this);
    m_pPendingSTUNRequest->Send(k_nSTUN_BindingRequest, nFlags, std::move(fnCallback), nullptr, 0, addrServer);
}

bool ICELocalInterface::SendTURNRequest(uint16 nMethod, uint32 nFlags, const CIPAndPort &addrServer,
                                        FSTUNCallback fnCallback, const STUNAttribute *pExtra, int nExtra,
                                        CKelvoNetworkingSocketsSTUNRequest *pReq)
{
    AssertMsg(!m_pPendingSTUNRequest, "!m_pPendingSTUNRequest");
    CancelPendingRequest();
    if (!pReq)
        pReq = new CKelvoNetworkingSocketsSTUNRequest(this);
    if (m_sRealm.empty()) {
        m_pPendingSTUNRequest = pReq;
        pReq->Send(nMethod, nFlags | k_nSTUNBuild_NoAddress, std::move(fnCallback), pExtra, nExtra, addrServer);
        return true;
    }
    if (nExtra > k_nTURNMaxExtraAttrs) {
        AssertMsg(false, "Too many extra attrs for TURN request");
        delete pReq;
        return false;
    }
    STUNAttribute rgAttrs[k_nTURNMaxExtraAttrs + 3];
    std::copy(pExtra, pExtra + nExtra, rgAttrs);
    if (!BAddTURNCredentials(addrServer, rgAttrs, nExtra, pReq, nFlags)) {
        delete pReq;
        return false;
    }
    m_pPendingSTUNRequest = pReq;
    pReq->Send(nMethod, nFlags, std::move(fnCallback), rgAttrs, nExtra, addrServer);
    return true;
}

bool ICELocalInterface::BAddTURNCredentials(const CIPAndPort &addrServer, STUNAttribute *pAttrs, int &nAttrs,
                                            CKelvoNetworkingSocketsSTUNRequest *pReq, uint32 &nFlags) const
{
    const int iServer = m_pSession->FindTURNServer(addrServer);
    if (iServer < 0) {
        AssertMsg(false, "TURN server address not in m_vecTURNServers");
        return false;
    }
    const std::string &sUser = m_pSession->m_vecTURNCredentials[size_t(iServer)].m_sUser;
    pAttrs[nAttrs++] = STUNAttribute{k_nSTUNAttr_Username, uint32(sUser.size()), (const uint8 *)sUser.data()};
    pAttrs[nAttrs++] = STUNAttribute{k_nSTUNAttr_Realm, uint32(m_sRealm.size()), (const uint8 *)m_sRealm.data()};
    pAttrs[nAttrs++] = STUNAttribute{k_nSTUNAttr_Nonce, uint32(m_sNonce.size()), (const uint8 *)m_sNonce.data()};
    pReq->SetKey(m_rgubLongTermKey, k_cbSTUNLongTermKey);
    nFlags |= k_nSTUNBuild_NoAddress | k_nSTUNBuild_IntegritySHA1;
    return true;
}

bool ICELocalInterface::SendTURNAllocate(const CIPAndPort &addrServer, FSTUNCallback fnCallback, uint32 nFlags)
{
    static const uint8 k_rgubTransport[4] = {k_nTURNTransportUDP, 0, 0, 0};
    STUNAttribute transport{k_nSTUNAttr_RequestedTransport, 4, k_rgubTransport};
    return SendTURNRequest(k_nSTUN_AllocateRequest, nFlags, addrServer, std::move(fnCallback), &transport, 1);
}

bool ICELocalInterface::SendTURNRefresh(FSTUNCallback fnCallback, uint32 nFlags)
{
    AssertMsg(m_addrTURNServer.BIsValid(), "m_addrTURNServer.IsValid()");
    return SendTURNRequest(k_nSTUN_RefreshRequest, nFlags, m_addrTURNServer, std::move(fnCallback), nullptr, 0);
}

// ---------------------------------------------------------------------------------------------
// Session: interfaces and dispatch
// ---------------------------------------------------------------------------------------------

CKelvoNetworkingICESession::CKelvoNetworkingICESession(CKelvoNetworkingICESessionCallbacks *pCallbacks)
    : m_pCallbacks(pCallbacks), m_nLogLevelP2PRendezvous(GlobalConfig::LogLevel_P2PRendezvous.Get())
{
    m_vecInterfaces.reserve(16);
}

CKelvoNetworkingICESession::~CKelvoNetworkingICESession()
{
    DestroyCandidatePairsWhere([](const ICECandidatePair *) { return true; });
    for (ICELocalInterface *pIf : m_vecInterfaces)
        delete pIf;
    for (ICETURNCredentials_t &c : m_vecTURNCredentials)
        OPENSSL_cleanse(c.m_sPassword.data(), c.m_sPassword.size());
}

ICELocalInterface *CKelvoNetworkingICESession::AddInterface(IRawUDPSocket *pSocket, const CIPAndPort &addrLocal)
{
    m_bInterfacesNeedEnumeration = false;
    m_vecInterfaces.push_back(new ICELocalInterface(this, pSocket, addrLocal));
    return m_vecInterfaces.back();
}

void CKelvoNetworkingICESession::AddTURNServer(const CIPAndPort &addr, const char *pszUser, const char *pszPassword)
{
    m_vecTURNServers.push_back(addr);
    m_vecTURNCredentials.push_back(ICETURNCredentials_t{pszUser ? pszUser : "", pszPassword ? pszPassword : ""});
}

void CKelvoNetworkingICESession::AddPeerAddressForPermissions(const CIPAddress &addr)
{
    std::vector<CIPAddress> &vec = addr.GetType() == k_EIPTypeV4 ? m_vecPeerAddrsV4 : m_vecPeerAddrsV6;
    for (const CIPAddress &a : vec)
        if (a.BEqual(addr))
            return;
    vec.push_back(addr);
    SetNextThinkTime(GetLocalTimestampUsec());
}

int CKelvoNetworkingICESession::FindTURNServer(const CIPAndPort &addr) const
{
    for (size_t i = 0; i < m_vecTURNServers.size(); ++i)
        if (m_vecTURNServers[i].BEqual(addr))
            return int(i);
    return -1;
}

void CKelvoNetworkingICESession::Think(int64 usecNow)
{
    SetNextThinkTime(usecNow + k_usecThinkInterval);
    if (m_bInterfacesNeedEnumeration) {
        std::vector<LocalInterfaceAddress_t> vecAddrs;
        if (!GetLocalInterfaceAddresses(vecAddrs))
            return;
        EnumerateInterfaces(vecAddrs);
    }
    ThinkKeepalives(usecNow);
    ThinkReflexive();
    StartTURNAllocations();
    ThinkTURN(usecNow);
    ThinkConnectivityChecks();
}

// A STUN datagram by the framing rule: 20 bytes at least, top bits 0, length field matching
// the datagram, the magic cookie.
static bool BIsSTUNDatagram(const RecvPktInfo_t &info, STUNHeader *pHeader)
{
    return BReadSTUNHeader(info.m_pPkt, info.m_cbPkt, pHeader) && k_cbSTUNHeader + pHeader->m_cbLength == info.m_cbPkt;
}

void CKelvoNetworkingICESession::ReceivedPacket(const RecvPktInfo_t &info, ICELocalInterface *pIf,
                                                const CIPAndPort &addrTURNServer)
{
    STUNHeader header;
    if (!BIsSTUNDatagram(info, &header)) {
        if (m_pCallbacks)
            m_pCallbacks->OnPacketReceived(info);
        return;
    }
    const bool bFromIndication = addrTURNServer.BIsValid() && addrTURNServer.GetPort() != 0;
    if (header.m_nType == k_nSTUN_DataIndication && !bFromIndication) {
        ReceivedDataIndication(info, pIf);
        return;
    }
    if (header.m_nType == k_nSTUN_BindingRequest) {
        ReceivedBindingRequest(info, pIf, addrTURNServer);
        return;
    }
    auto fnMatches = [&](const CKelvoNetworkingSocketsSTUNRequest *pReq) {
        return pReq && memcmp(pReq->m_rgubTransactionID, header.m_rgubTransactionID, k_cbSTUNTransactionID) == 0;
    };
    if (fnMatches(pIf->m_pPendingSTUNRequest)) {
        pIf->m_pPendingSTUNRequest->OnResponse(info, header);
        return;
    }
    for (ICECandidatePair *pPair : m_vecPairs) {
        if (pPair->m_local.m_pInterface == pIf && fnMatches(pPair->m_pCheckRequest)) {
            pPair->m_pCheckRequest->OnResponse(info, header);
            return;
        }
    }
    if (m_nLogLevelP2PRendezvous >= k_ESpewLevel_Verbose) {
        char szFrom[64];
        info.m_adrFrom.ToString(szFrom, sizeof(szFrom));
        SpewVerbose("ICE: Dropping STUN message 0x%x from %s.\n", header.m_nType, szFrom);
    }
}

void CKelvoNetworkingICESession::ReceivedDataIndication(const RecvPktInfo_t &info, ICELocalInterface *pIf)
{
    char szFrom[64];
    if (!info.m_adrFrom.BEqual(pIf->m_addrTURNServer) || !pIf->BHasAllocation()) {
        if (m_nLogLevelP2PRendezvous >= k_ESpewLevel_Verbose) {
            char szServer[64];
            info.m_adrFrom.ToString(szFrom, sizeof(szFrom));
            pIf->m_addrTURNServer.ToString(szServer, sizeof(szServer));
            SpewVerbose("ICE: Dropping Data Indication from %s: not our TURN server (%s).\n", szFrom, szServer);
        }
        return;
    }
    ++g_ICECounters.data_ind_recv;
    std::vector<STUNAttribute> vecAttrs;
    ParseSTUNAttributes(info.m_pPkt, info.m_cbPkt, nullptr, 0, vecAttrs);
    const STUNAttribute *pPeer = nullptr;
    const STUNAttribute *pData = nullptr;
    for (const STUNAttribute &a : vecAttrs) {
        if (a.m_nType == k_nSTUNAttr_XorPeerAddress && !pPeer)
            pPeer = &a;
        if (a.m_nType == k_nSTUNAttr_Data && !pData)
            pData = &a;
    }
    if (!pPeer || !pData) {
        if (m_nLogLevelP2PRendezvous >= k_ESpewLevel_Verbose)
            SpewVerbose("ICE: Dropping Data Indication from TURN: missing peer-address or data attribute.\n");
        return;
    }
    STUNHeader header;
    BReadSTUNHeader(info.m_pPkt, info.m_cbPkt, &header);
    RecvPktInfo_t inner = info;
    if (!DecodeSTUNXorAddress(*pPeer, header.m_rgubTransactionID, &inner.m_adrFrom))
        return;
    inner.m_pPkt = pData->m_pValue;
    inner.m_cbPkt = int(pData->m_cbLength);
    ReceivedPacket(inner, pIf, pIf->m_addrTURNServer);
}

} // namespace KelvoNetworkingSocketsLib
