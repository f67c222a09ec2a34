// Discovery-format datagrams of transport signals: building them and checking replies.
#include "streaming/common/streamtransportclient.h"

#include "common/crypto/crypto.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "streaming/common/streamframe.h"

namespace
{
void AppendU32(std::string *pOut, uint32 n)
{
    for (int i = 0; i < 4; ++i)
        pOut->push_back((char)(uint8)(n >> (8 * i)));
}

// Reads a u32 at the cursor when at least 4 bytes remain.
bool BReadU32(const uint8 *&p, const uint8 *pEnd, uint32 *pn)
{
    if (pEnd - p < 4)
        return false;
    *pn = (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
    p += 4;
    return true;
}
} // namespace

bool BBuildTransportSignalDatagram(const CTransportSignalMsg &msg, const uint8 *pubKey, uint32 cubKey, std::string *pOut)
{
    pOut->clear();
    AppendU32(pOut, k_nDiscoveryDatagramMarker);
    AppendU32(pOut, k_nDiscoveryDatagramMagic);
    CMsgRemoteClientBroadcastHeader header;
    header.set_msg_type(k_ERemoteDeviceStreamTransportSignal);
    std::string strHeader;
    if (!header.SerializeToString(&strHeader) || strHeader.size() >= 0x80000000u) {
        LogMessage("Couldn't serialize discovery message header\n");
        return false;
    }
    AppendU32(pOut, (uint32)strHeader.size());
    pOut->append(strHeader);

    CMsgRemoteDeviceStreamTransportSignal body;
    if (!msg.SerializePartialToString(body.mutable_payload())) {
        LogMessage("Couldn't serialize transport signal message\n");
        return false;
    }
    uint8 rgubToken[k_cubSHA256Digest];
    if (!CCrypto::HMACSHA256((const uint8 *)body.payload().data(), body.payload().size(), pubKey, cubKey, rgubToken)) {
        LogMessage("Couldn't sign transport signal message: empty session key or payload\n");
        return false;
    }
    body.set_token(rgubToken, sizeof(rgubToken));
    std::string strBody;
    if (!body.SerializeToString(&strBody) || strBody.size() > 0x7FFFFFFFu) {
        LogMessage("Couldn't serialize discovery message body\n");
        return false;
    }
    AppendU32(pOut, (uint32)strBody.size());
    pOut->append(strBody);
    return true;
}

ETransportSignalReply ParseTransportSignalReply(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint32 cubKey,
                                                CTransportSignalMsg *pSignal)
{
    if (!pubData)
        return k_ETransportSignalReplyInvalid;
    const uint8 *p = pubData, *pEnd = pubData + cubData;
    uint32 nMarker, nMagic, cubHeader;
    if (!BReadU32(p, pEnd, &nMarker) || nMarker != k_nDiscoveryDatagramMarker || !BReadU32(p, pEnd, &nMagic) ||
        nMagic != k_nDiscoveryDatagramMagic || !BReadU32(p, pEnd, &cubHeader) || cubHeader == 0 ||
        (uint64)cubHeader > (uint64)(pEnd - p))
        return k_ETransportSignalReplyInvalid;
    CMsgRemoteClientBroadcastHeader header;
    if (!header.ParseFromArray(p, (int)cubHeader))
        return k_ETransportSignalReplyInvalid;
    p += cubHeader;
    uint32 cubBody = 0;
    if (p < pEnd && !BReadU32(p, pEnd, &cubBody))
        return k_ETransportSignalReplyInvalid;
    if ((uint64)cubBody != (uint64)(pEnd - p) || header.client_id() == 0)
        return k_ETransportSignalReplyInvalid;
    if (header.msg_type() != k_ERemoteDeviceStreamTransportSignal)
        return k_ETransportSignalReplyIgnored;
    CMsgRemoteDeviceStreamTransportSignal body;
    if (cubBody > 0 && !body.ParseFromArray(p, (int)cubBody))
        return k_ETransportSignalReplyInvalid;
    if (body.token().size() != k_cubSHA256Digest)
        return k_ETransportSignalReplyInvalid;
    uint8 rgubToken[k_cubSHA256Digest];
    if (!CCrypto::HMACSHA256((const uint8 *)body.payload().data(), body.payload().size(), pubKey, cubKey, rgubToken) ||
        !BStreamConstantTimeEqual(rgubToken, (const uint8 *)body.token().data(), k_cubSHA256Digest))
        return k_ETransportSignalReplyInvalid;
    if (!pSignal->ParseFromString(body.payload()))
        return k_ETransportSignalReplyInvalid;
    return k_ETransportSignalReplySignal;
}
