// The own ICE client's outside-input paths on arbitrary bytes. The first byte picks:
//   even   the STUN attribute parser (with and without a key) and the address decoders on what
//          it read;
//   1      a datagram arriving on a session's interface from a peer (Binding requests,
//          responses, Data indications from the TURN server), with and without a local password;
//   3, 5, 7 (and each + 8k) a conversation with a server the interface is waiting on: 3 a pending
//          Binding request to a STUN server, 5 a pending TURN Allocate (no allocation yet), 7 an
//          allocation held with a pending Refresh and a peer to permit. The rest is datagrams
//          from that server, each a 16-bit big-endian length and its bytes; a datagram of STUN
//          size gets the transaction id of the request then pending (a Data indication keeps
//          its own), so the responses reach their handlers, and the session's think runs between
//          datagrams so the requests that follow a response go out and are answered.
// Every parsed attribute's value must lie inside the message.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_ice_session.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

// Swallows every send.
class CNullSocket : public IRawUDPSocket
{
public:
    bool BSendRawPacketGather(int, const iovec_t *, const CIPAndPort &, int) const override { return true; }
    void Close() override { delete this; }
    void SetCallbackRecvPacket(FRecvPktCallback, void *) override {}
};

CIPAndPort Addr(uint32 nIP, uint16 nPort)
{
    CIPAddress ip;
    ip.SetIPv4(nIP);
    return CIPAndPort(ip, nPort);
}

void CheckParse(const uint8_t *p, size_t cb)
{
    static const uint8 k_rgubKey[] = "key";
    std::vector<STUNAttribute> vecKeyed, vecPlain;
    ParseSTUNAttributes(p, int(cb), k_rgubKey, 3, vecKeyed);
    ParseSTUNAttributes(p, int(cb), nullptr, 0, vecPlain);
    if (cb < size_t(k_cbSTUNHeader))
        return;
    for (const STUNAttribute &a : vecKeyed) {
        if (a.m_pValue < p || a.m_pValue + a.m_cbLength > p + cb)
            abort();
        CIPAndPort out;
        DecodeSTUNMappedAddress(a, &out);
        DecodeSTUNXorMappedAddress(a, p + 8, &out);
        DecodeSTUNXorAddress(a, p + 8, &out);
    }
}

void CheckSession(const uint8_t *p, size_t cb, bool bKeyed)
{
    KelvoNetworkingGlobalLock lock("fuzz");
    CKelvoNetworkingICESession session;
    if (bKeyed) {
        session.m_sLocalUsername = "lufrag";
        session.m_sLocalPassword = "lpass";
    }
    ICELocalInterface *pIf = session.AddInterface(new CNullSocket, Addr(0x0A000102, 50000));
    pIf->m_addrTURNServer = Addr(0xCB00710A, 3478);
    RecvPktInfo_t info{};
    info.m_pPkt = p;
    info.m_cbPkt = int(cb);
    info.m_adrFrom = (cb > 0 && (p[cb - 1] & 1)) ? pIf->m_addrTURNServer : Addr(0xCB00714D, 6000);
    info.m_tos = 0xFF;
    session.ReceivedPacket(info, pIf, CIPAndPort());
}

const CIPAndPort k_addrSTUNServer = Addr(0xCB00710B, 3478);
const CIPAndPort k_addrTURNServer = Addr(0xCB00710A, 3478);

// The servers and state of the conversation; the session's own think then starts the request
// (with the session's own callbacks, as in a real gather).
void SetUpConversation(CKelvoNetworkingICESession &session, ICELocalInterface *pIf, int nKind)
{
    if (nKind == 1) {
        session.m_vecSTUNServers.push_back(k_addrSTUNServer);
    } else {
        session.AddTURNServer(k_addrTURNServer, "user", "pass");
        if (nKind == 3) {
            pIf->m_addrTURNServer = k_addrTURNServer;
            pIf->m_addrRelayed = Addr(0xCB00710A, 50001);
            pIf->m_usecTURNRefreshDue = 1;
            session.AddPeerAddressForPermissions(CIPAddress(Addr(0xCB00714D, 6000)));
        }
    }
    session.Think(GetLocalTimestampUsec());
}

// The datagrams of the input from the server the interface waits on.
void CheckConversation(const uint8_t *p, size_t cb, int nKind)
{
    KelvoNetworkingGlobalLock lock("fuzz");
    CKelvoNetworkingICESession session;
    session.m_sLocalUsername = "lufrag";
    session.m_sLocalPassword = "lpass";
    ICELocalInterface *pIf = session.AddInterface(new CNullSocket, Addr(0x0A000102, 50000));
    SetUpConversation(session, pIf, nKind);
    const CIPAndPort addrFrom = nKind == 1 ? k_addrSTUNServer : k_addrTURNServer;
    for (size_t i = 0; i + 2 <= cb;) {
        const size_t cbPkt = std::min(size_t(p[i]) << 8 | p[i + 1], cb - i - 2);
        // An exact-size copy, so reading past the end is caught.
        std::vector<uint8_t> vec(p + i + 2, p + i + 2 + cbPkt);
        i += 2 + cbPkt;
        const bool bIndication = cbPkt >= 2 && (vec[0] << 8 | vec[1]) == k_nSTUN_DataIndication;
        if (cbPkt >= size_t(k_cbSTUNHeader) && pIf->m_pPendingSTUNRequest && !bIndication)
            std::memcpy(vec.data() + 8, pIf->m_pPendingSTUNRequest->m_rgubTransactionID, k_cbSTUNTransactionID);
        RecvPktInfo_t info{};
        info.m_pPkt = vec.empty() ? nullptr : vec.data();
        info.m_cbPkt = int(vec.size());
        info.m_adrFrom = addrFrom;
        info.m_usecNow = GetLocalTimestampUsec();
        info.m_tos = 0xFF;
        session.ReceivedPacket(info, pIf, CIPAndPort());
        session.Think(info.m_usecNow);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    if (cbData < 1 || cbData > size_t(k_cbSTUNMaxParse))
        return 0;
    CCrypto::Init();
    // An exact-size copy, so reading past the end is caught.
    std::vector<uint8_t> vec(pData + 1, pData + cbData);
    const uint8_t *p = vec.empty() ? nullptr : vec.data();
    if (pData[0] % 2 == 0) {
        CheckParse(p, vec.size());
    } else if (((pData[0] >> 1) & 3) == 0) {
        CheckSession(p, vec.size(), false);
        CheckSession(p, vec.size(), true);
    } else {
        CheckConversation(p, vec.size(), (pData[0] >> 1) & 3);
    }
    return 0;
}
