// The session's authentication request and the reading of the host's answer.
#include "streaming/client/session/streamauthentication.h"

#include <google/protobuf/unknown_field_set.h>

#include "common/proto/streammessages.h"
#include "kbase/dbg.h"
#include "streaming/common/streamsessioncrypto.h"

bool BBuildStreamAuthenticationRequest(const CStreamSessionCrypto &crypto, const uint64 *punAccountID,
                                       CAuthenticationRequestMsg *pMsg)
{
    uint8 rgubToken[32];
    if (!crypto.BComputeAuthenticationToken(rgubToken)) {
        LogWarning("Authentication failed: no session key.\n");
        return false;
    }
    pMsg->set_version(k_EStreamVersionCurrent);
    pMsg->set_token(rgubToken, sizeof(rgubToken));
    if (punAccountID)
        pMsg->set_kelvoid(*punAccountID);
    return true;
}

int GetStreamAuthenticationResponseVersion(const CAuthenticationResponseMsg &msg)
{
    if (msg.has_version())
        return (int)msg.version();
    // A version this program's enumeration does not know is kept among the unknown fields.
    int nVersion = 0;
    const google::protobuf::UnknownFieldSet &unknown = msg.GetReflection()->GetUnknownFields(msg);
    for (int i = 0; i < unknown.field_count(); ++i)
        if (unknown.field(i).number() == CAuthenticationResponseMsg::kVersionFieldNumber &&
            unknown.field(i).type() == google::protobuf::UnknownField::TYPE_VARINT)
            nVersion = (int)unknown.field(i).varint();
    return nVersion;
}

EStreamAuthenticationVerdict ReadStreamAuthenticationResponse(const CAuthenticationResponseMsg &msg)
{
    const int nVersion = GetStreamAuthenticationResponseVersion(msg);
    if (nVersion != k_EStreamVersionCurrent) {
        LogWarning("Expected version %d, got version %d\n", (int)k_EStreamVersionCurrent, nVersion);
        return nVersion < k_EStreamVersionCurrent ? k_EStreamAuthenticationHostOutOfDate
                                                 : k_EStreamAuthenticationClientOutOfDate;
    }
    if (msg.result() != CAuthenticationResponseMsg::SUCCEEDED) {
        LogWarning("Authentication failed.\n");
        return k_EStreamAuthenticationRefused;
    }
    return k_EStreamAuthenticationAccepted;
}
