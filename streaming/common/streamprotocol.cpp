#include "streaming/common/streamprotocol.h"

#include "common/crypto/crypto.h"

bool ComputeStreamAuthenticationToken(const uint8 *pubKey, uint32 cubKey, uint8 *pOut32)
{
    return CCrypto::HMACSHA256((const uint8 *)k_szStreamAuthenticationLabel, k_cchStreamAuthenticationLabel, pubKey, cubKey,
                        pOut32);
}

const char *GetStreamTransportName(int eTransport)
{
    static const char *const s_rgpszNames[] = {
        "k_EStreamTransportNone",          "k_EStreamTransportUDP",     "k_EStreamTransportUDPRelay_OBSOLETE",
        "k_EStreamTransportWebRTC_OBSOLETE", "k_EStreamTransportQRN",   "k_EStreamTransportUDP_KNL",
        "k_EStreamTransportUDPRelay_KNL_OBSOLETE",
    };
    if (eTransport < 0 || eTransport >= (int)(sizeof(s_rgpszNames) / sizeof(s_rgpszNames[0])))
        return "UNKNOWN";
    return s_rgpszNames[eTransport];
}
