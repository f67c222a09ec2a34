// Discovery-format datagrams of transport signals: building them and checking replies.
#include "streaming/common/streamtransportclient.h"

#include "common/proto/remoteclientfields.h"
#include "kelvomessages_remoteclient_discovery.pb.h"

bool BBuildTransportSignalDatagram(const CTransportSignalMsg &msg, const uint8 *pubKey, uint32 cubKey, std::string *pOut)
{
    pOut->clear();
    // The signals we send carry no client id.
    CMsgRemoteClientBroadcastHeader header;
    header.set_msg_type(k_ERemoteDeviceStreamTransportSignal);
    CMsgRemoteDeviceStreamTransportSignal body;
    if (!msg.SerializePartialToString(body.mutable_payload())) {
        LogMessage("Couldn't serialize transport signal message\n");
        return false;
    }
    if (!pubKey || cubKey == 0 || body.payload().empty()) {
        LogMessage("Couldn't sign transport signal message: empty session key or payload\n");
        return false;
    }
    uint8 rgubToken[k_cubRemoteClientSignalToken];
    ComputeTransportSignalToken(body.payload(), pubKey, cubKey, rgubToken);
    body.set_token(rgubToken, sizeof(rgubToken));
    return BBuildDiscoveryFrame(header, body, pOut);
}

ETransportSignalReply ParseTransportSignalReply(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint32 cubKey,
                                                CTransportSignalMsg *pSignal)
{
    CMsgRemoteClientBroadcastHeader header;
    const uint8 *pubBody = nullptr;
    uint32 cubBody = 0;
    if (!BParseDiscoveryFrame(pubData, cubData, &header, &pubBody, &cubBody))
        return k_ETransportSignalReplyInvalid;
    if (header.msg_type() != k_ERemoteDeviceStreamTransportSignal)
        return k_ETransportSignalReplyIgnored;
    CMsgRemoteDeviceStreamTransportSignal body;
    if (cubBody > 0 && !body.ParseFromArray(pubBody, (int)cubBody))
        return k_ETransportSignalReplyInvalid;
    if (!pubKey || cubKey == 0 || body.payload().empty())
        return k_ETransportSignalReplyInvalid;
    if (!BCheckTransportSignalToken(body.payload(), body.token(), pubKey, cubKey))
        return k_ETransportSignalReplyInvalid;
    if (!pSignal->ParseFromString(body.payload()))
        return k_ETransportSignalReplyInvalid;
    return k_ETransportSignalReplySignal;
}
