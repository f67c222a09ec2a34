// The session's authentication, shared by the stream client and the network test: the request
// that proves this side holds the session key, and the one reading of the host's answer that
// both act on. What each then tells the user stays with it (the client shows an error, the
// network test fails its run).
#pragma once

#include "kbase/ktypes.h"

class CAuthenticationRequestMsg;
class CAuthenticationResponseMsg;
class CStreamSessionCrypto;

// What the host's authentication response says of this session.
enum EStreamAuthenticationVerdict
{
    // The host speaks this protocol version and accepted the token.
    k_EStreamAuthenticationAccepted = 0,
    // The host speaks this version and refused the token.
    k_EStreamAuthenticationRefused = 1,
    // The host sent no version, or one older than this program's: the host is out of date.
    k_EStreamAuthenticationHostOutOfDate = 2,
    // The host speaks a newer version: this program is out of date.
    k_EStreamAuthenticationClientOutOfDate = 3,
};

// Fills *pMsg with the current protocol version and the token made from the session key, and
// with the account id when punAccountID is given (the network test sends none). False, after the
// warning "Authentication failed: no session key.\n", when there is no key to prove: *pMsg is
// then not to be sent. Any thread.
bool BBuildStreamAuthenticationRequest(const CStreamSessionCrypto &crypto, const uint64 *punAccountID,
                                       CAuthenticationRequestMsg *pMsg);

// The host's version as sent: also a value this program's enumeration does not know (a newer
// host's, which the parser keeps among the unknown fields); 0 when the response has none.
int GetStreamAuthenticationResponseVersion(const CAuthenticationResponseMsg &msg);

// The verdict on a parsed response. Every verdict but Accepted logs its warning first: "Expected
// version %d, got version %d\n" (the current version and the host's) or "Authentication
// failed.\n". Never fails; any thread.
EStreamAuthenticationVerdict ReadStreamAuthenticationResponse(const CAuthenticationResponseMsg &msg);
