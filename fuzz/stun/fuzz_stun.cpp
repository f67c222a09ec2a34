// The own ICE client's outside-input paths on arbitrary bytes. The first byte picks: 0 the STUN
// attribute parser (with and without a key) and the address decoders on what it read; 1 a
// datagram arriving on a session's interface from a peer (Binding requests, responses, Data
// indications from the TURN server), with and without a local password. Every parsed
// attribute's value must lie inside the message.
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
    } else {
        CheckSession(p, vec.size(), false);
        CheckSession(p, vec.size(), true);
    }
    return 0;
}
