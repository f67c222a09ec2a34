// Facts of the stream protocol that both ends share: the authentication label and token, the
// stream transport numbers, and the received data frame whose host times a receiver rewrites.
#pragma once

#include "kbase/ktypes.h"
#include "streaming/common/streamframe.h"

// The text a client proves the session key with (HMAC-SHA256 keyed by the session key over
// these 23 characters, no terminating zero). The network test uses the same text; the host
// knows it too.
constexpr char k_szStreamAuthenticationLabel[] = "Kelvo Link stream auth.";
constexpr int k_cchStreamAuthenticationLabel = 23;
static_assert(sizeof(k_szStreamAuthenticationLabel) == k_cchStreamAuthenticationLabel + 1);

// Computes the 32-byte authentication token for a session key (HMAC-SHA256 over the label).
// False when the HMAC cannot be computed (no key): *pOut32 is then undefined and must not be sent.
bool ComputeStreamAuthenticationToken(const uint8 *pubKey, uint32 cubKey, uint8 *pOut32);

// Transport choice carried on command lines and in streaming requests (the enumeration of the
// remote-client schema): 1 direct UDP, 4 relay and peer-to-peer through the networking library,
// 5 UDP through the networking library; 0, 2, 3 and 6 are names only.
constexpr int k_nStreamTransportUDP = 1;
// The value's name ("k_EStreamTransportQRN"); "UNKNOWN" for a value outside 0..6. Never null.
const char *GetStreamTransportName(int eTransport);

// A received data frame whose host times the receiver moves onto its own clock.
class CSessionDataFrame : public CStreamFrame
{
public:
    explicit CSessionDataFrame(CStreamPacket *pPacket) : CStreamFrame(pPacket) {}
    void SetTimestamp(uint32 n) { m_nTimestamp = n; }
};
