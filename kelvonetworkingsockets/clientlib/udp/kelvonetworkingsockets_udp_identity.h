// Identities in the direct-UDP handshake: how the server (from a ConnectRequest) and the client
// (from a ConnectOK) learn who the peer is, and how our own identity goes into those messages.
// Called with the global lock held (and the connection's lock on the client).
#pragma once

#include <string>

#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certs.h"

namespace KelvoNetworkingSocketsLib {

// The identity fields of a ConnectRequest or ConnectOK (null: the field is absent).
struct UDPPeerIdentityFields
{
    const CMsgKelvoDatagramCertificateSigned *m_pCert = nullptr;
    const std::string *m_pIdentityString = nullptr;
    const CMsgKelvoNetworkingIdentityLegacyBinary *m_pLegacyBinary = nullptr;
    bool m_bHasLegacyID = false;
    uint64 m_nLegacyID = 0;
};

// The identity fields of a ConnectRequest or ConnectOK (their legacy account ids differ in name).
template <typename Msg> UDPPeerIdentityFields IdentityFieldsOf(const Msg &msg, bool bHasLegacyID, uint64 nLegacyID)
{
    UDPPeerIdentityFields f;
    f.m_pCert = &msg.cert();
    f.m_pIdentityString = msg.has_identity_string() ? &msg.identity_string() : nullptr;
    f.m_pLegacyBinary = msg.has_legacy_identity_binary() ? &msg.legacy_identity_binary() : nullptr;
    f.m_bHasLegacyID = bHasLegacyID;
    f.m_nLegacyID = nLegacyID;
    return f;
}

// Whether the address is exactly 127.0.0.1 or ::1 (another 127.x.y.z is not), any port.
bool BIsExactLocalHost(const CIPAndPort &addr);

// The peer's identity from the certificate, else from the message's fields, else the local
// host; a local-host identity becomes the sender's real address and port. nAllowWithoutAuth is
// the effective IP_AllowWithoutAuth for this sender. False: a rate-limited report (from pszFrom,
// naming pszMsgName) said why; identityOut is then unusable.
bool BEstablishPeerIdentity(const UDPPeerIdentityFields &fields, const CIPAndPort &addrFrom, int nAllowWithoutAuth,
                            int64 usecNow, const char *pszFrom, const char *pszMsgName,
                            KelvoNetworkingIdentity &identityOut);

// Our identity's text and legacy binary form into the message, and a platform account id
// through fnSetLegacyID. A serialization failure is asserted and the message goes anyway.
template <typename FSetLegacyID>
void FillLocalIdentityFields(const CKelvoNetworkConnectionBase &conn, std::string *pstrIdentity,
                             CMsgKelvoNetworkingIdentityLegacyBinary *pMsgLegacy, FSetLegacyID fnSetLegacyID)
{
    char errMsg[1024] = {};
    if (!KelvoNetworkingIdentityToProtobufMsg(conn.m_identityLocal, pstrIdentity, pMsgLegacy, errMsg))
        AssertMsg(false, "Failed to serialize identity to message.  %s", errMsg);
    if (conn.m_identityLocal.m_eType == k_EKelvoNetworkingIdentityType_KelvoID &&
        conn.m_identityLocal.GetKelvoID64() != 0)
        fnSetLegacyID(conn.m_identityLocal.GetKelvoID64());
}

} // namespace KelvoNetworkingSocketsLib
