// Relay auth tickets: the parsed form of a signed ticket blob, its parser, the key-exchange
// cipher that enciphers a hosted server's address for the relays (also used by the relay
// session request), and the issuer's side (building and signing a ticket, reading routing
// information, checking an issuer certificate). The client never verifies a ticket's signature:
// it reads the contents and hands the blob on, the relays check it.
//
// Every function works on caller-owned values and needs no lock. Error texts go into a buffer
// of k_cchTicketErrMsg characters, NUL-terminated and cut to fit.
#pragma once

#include <string>

#include "common/crypto/crypto.h"
#include "common/crypto/cryptokeys.h"
#include "kelvodatagram_messages_auth.pb.h"
#include "kelvonetworkingsockets/kelvonetworkingtypes.h"
#include "kutil/ipaddress.h"

namespace KelvoNetworkingSocketsLib {

struct CertAuthScope;

constexpr int k_cchTicketErrMsg = 1024;
// A blob has at least this many bytes.
constexpr int k_cbMinTicketBlob = 8;
// Tickets expiring before 2020-01-01 00:00:00 UTC are not valid.
constexpr uint32 k_unMinTicketExpiry = 1577836800;
// Routing information is 1 .. k_cbMaxTicketRouting - 1 bytes.
constexpr int k_cbMaxTicketRouting = 128;
constexpr int k_nMaxTicketExtraFields = 16;
constexpr int k_cchTicketExtraFieldName = 28;
constexpr int k_cchTicketExtraFieldString = 128;
// The 12-byte IV of the key-exchange cipher.
constexpr int k_cbKeyExchangeIV = 12;
// The application id an issuer certificate must authorise (this program's own).
constexpr uint32 k_nTicketIssuerAppID = 1;

// Routing information formats (byte 4).
enum ETicketRoutingFormat
{
    k_ETicketRouting_PlaintextIPv4 = 1,
    k_ETicketRouting_Enciphered = 2,
    k_ETicketRouting_PlaintextMsg = 3,
};
// The enciphered form: code (4), format, relay key's first byte, one-time public key (32).
constexpr int k_cbEncipheredRoutingHeader = 38;
// Ciphertext plus tag of the enciphered form at most (so that the whole fits 128 bytes).
constexpr int k_cbMaxEncipheredRoutingBody = 90;
// The plaintext IPv4 form is exactly this long.
constexpr int k_cbPlaintextIPv4Routing = 12;

struct RelayAuthTicketExtraField
{
    enum EType
    {
        k_EType_String = 0,
        k_EType_Int64 = 1,
        k_EType_Fixed64 = 2,
    };
    int32 m_eType;
    char m_szName[k_cchTicketExtraFieldName];
    union
    {
        int64 m_nInt64;
        uint64 m_unFixed64;
        char m_szString[k_cchTicketExtraFieldString];
    };
};

// A parsed ticket: a plain value, copied whole into callers' buffers.
struct RelayAuthTicketData
{
    KelvoNetworkingIdentity m_identityGameserver;
    KelvoNetworkingIdentity m_identityAuthorizedClient;
    uint32 m_unAuthorizedPublicIP;
    uint32 m_unExpiryTime;
    int32 m_nRoutingLen;
    uint8 m_abRouting[k_cbMaxTicketRouting];
    uint32 m_nAppID;
    // -1: good for any virtual port.
    int32 m_nVirtualPort;
    int32 m_nExtraFieldCount;
    RelayAuthTicketExtraField m_arExtraFields[k_nMaxTicketExtraFields];

    RelayAuthTicketData() { Clear(); }
    // All zero, virtual port -1.
    void Clear();
    // Whether the routing starts with "dev" and a 0 byte.
    bool BIsDevTicket() const;
};

// Parses a ticket blob (null counts as 0 bytes). The signature, key id and certificates are
// not examined. False: errMsg says why; out may be partly filled and must be discarded.
bool BParseSignedRelayAuthTicket(const void *pvBlob, int cbBlob, RelayAuthTicketData &out, char *errMsg);

// The key-exchange cipher: key = SHA-256(SHA-256(X25519 secret) || pszA || pszB) (texts
// without separators, null as empty), IV = nNonce little-endian followed by four 0 bytes,
// AES-256-GCM with a 16-byte tag, set up in ctx for encryption or decryption. False: the key
// derivation failed (an empty key or a degenerate shared secret) or the cipher could not be
// set up; ctx and the IV are then unusable. The key material is zeroed before return.
bool SetKelvoDatagramHostedAddressCipherContext(const CECKeyExchangePrivateKey &localPrivateKey,
                                                const CECKeyExchangePublicKey &remotePublicKey, uint64 nNonce,
                                                const char *pszA, const char *pszB, AES_GCM_CipherContext &ctx,
                                                uint8 (&ivOut)[k_cbKeyExchangeIV], bool bEncrypt);
// The same derivation with one byte string in place of the two texts (null counts as empty);
// false as above.
bool BInitSymmetricCryptFromKeyExchange(const CECKeyExchangePrivateKey &localPrivateKey,
                                        const CECKeyExchangePublicKey &remotePublicKey, uint64 nNonce,
                                        const void *pExtra, size_t cbExtra, AES_GCM_CipherContext &ctx,
                                        uint8 (&ivOut)[k_cbKeyExchangeIV], bool bEncrypt);

// Plaintext routing information (format 1 of exactly 12 bytes, or format 3 with the message
// after byte 4) into an address message. False: not plaintext, or it does not parse; out is
// then unusable.
bool BParseHostedServerRoutingBlob(const uint8 *pRouting, int cbRouting,
                                   CMsgKelvoDatagramHostedServerAddressPlaintext &out);
bool BIsPlaintextRoutingBlob(const uint8 *pRouting, int cbRouting);

// IPv6 when the message has 16 bytes of ipv6; another ipv6 length gives a cleared address whose
// BIsValid() is false; without ipv6 the IPv4 address.
CIPAddress GetHostedServerIPFromMsg(const CMsgKelvoDatagramHostedServerAddressPlaintext &msg);
// A valid IPv6 address into ipv6, a valid IPv4 one into ipv4, nothing for an invalid one.
void SetHostedServerIPInMsg(CMsgKelvoDatagramHostedServerAddressPlaintext &msg, const CIPAddress &ip);
// The 16 IPv6 bytes, the IPv4 address as ::ffff:a.b.c.d, or all zero; with the port.
KelvoNetworkingIPAddr GetHostedServerAddrFromMsg(const CMsgKelvoDatagramHostedServerAddressPlaintext &msg,
                                                 uint16 usPort);

// Builds and signs a ticket (the issuer's side; nothing in the client calls it). relayKey may be
// empty, and then only the POP "dev" may go out with its plaintext routing. key_id and certs are
// left to the caller. False: errMsg says why; out is incomplete and must not be used.
bool BGenerateSignedRelayAuthTicket(const RelayAuthTicketData &ticket, const CECSigningPrivateKey &keyIssuer,
                                    uint64 nNonce, const CECKeyExchangePublicKey &relayKey,
                                    CMsgKelvoDatagramSignedRelayAuthTicket &out, char *errMsg);

// Whether an issuer certificate authorises hosting: the POP (never 0), the application
// k_nTicketIssuerAppID, and (when pAddr is given and the certificate lists IPs) the address.
// False: errMsg says why.
bool BCheckCertAuthorizesHostedServer(const CertAuthScope *pCA, const CMsgKelvoDatagramCertificate &cert,
                                      const CIPAddress *pAddr, KelvoNetworkingPOPID popID, char *errMsg);
bool BCheckCertAuthorizesAppAndIP(const CertAuthScope *pCA, const CMsgKelvoDatagramCertificate &cert,
                                  const CIPAddress *pAddr, char *errMsg);

} // namespace KelvoNetworkingSocketsLib
