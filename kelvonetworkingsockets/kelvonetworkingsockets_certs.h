// Certificates of the networking library: reading a signed certificate from Base64 or from its
// text block, key ids of Ed25519 public keys, identities to and from the certificate messages'
// identity fields, and the signature check with a certificate's key. Free functions without
// state, callable from any thread (in practice every caller holds the global lock).
//
// Every function that can fail writes one line into the caller's error buffer of
// k_cchCertErrMsg characters (NUL-terminated, cut to fit), only on failure.
#pragma once

#include <string>

#include "common/crypto/cryptokeys.h"
#include "kbase/dbg.h"
#include "kelvonetworkingsockets/kelvonetworkingtypes.h"
#include "kelvonetworkingsockets_messages_certs.pb.h"

namespace KelvoNetworkingSocketsLib {

constexpr int k_cchCertErrMsg = 1024;
// The label of the certificate text block.
constexpr const char k_szCertPEMLabel[] = "KELVODATAGRAM CERT";
// Account type of an anonymous game server (bits 52-55 of a KelvoID).
constexpr uint32 k_nKelvoIDAccountTypeAnonGameServer = 4;

// The first eight SHA-256 bytes of the 32 key bytes, least significant first; 0 unless
// cbKey is 32 (never reads past the 32 bytes).
uint64 CalculatePublicKeyID_Ed25519(const void *pKey, size_t cbKey);
// 0 for an empty key.
uint64 CalculatePublicKeyID(const CECSigningPublicKey &key);

// Whether id may stand in a certificate: a non-zero low half and account type 1, 3, 4 or 9.
bool BIsValidKelvoIDForCert(uint64 id);
inline uint32 KelvoIDAccountType(uint64 id) { return uint32(id >> 52) & 0xF; }
// Whether the identity is the IP address ::1 or 127.0.0.1 (IPv4-mapped), any port; false for
// every other address and every identity of another type.
bool BIsLocalHostIdentity(const KelvoNetworkingIdentity &identity);

// False: errMsg says why ("Failed to Base64 decode cert", a parse failure, "No cert data");
// msgOut may hold a partial parse.
bool ParseCertFromBase64(const char *pchBase64, size_t cchBase64, CMsgKelvoDatagramCertificateSigned &msgOut,
                         char *errMsg);
// The block must be the first thing in the text after white space. False as above, or "Cert
// isn't a valid PEM-like text block".
bool ParseCertFromPEM(const char *pchPEM, size_t cchPEM, CMsgKelvoDatagramCertificateSigned &msgOut, char *errMsg);

// False: "Invalid KelvoID %llu (in legacy field)", identity unchanged.
bool BSetLegacyKelvoID(KelvoNetworkingIdentity &identity, uint64 id, char *errMsg);
// 1 set; 0 when no known field is present (nothing written); -1 invalid (errMsg set, identity
// unchanged).
int KelvoNetworkingIdentityFromProtobufMsg(KelvoNetworkingIdentity &identity,
                                           const CMsgKelvoNetworkingIdentityLegacyBinary &msg, char *errMsg);
// False: the identity is reset to invalid and errMsg says why.
bool BKelvoNetworkingIdentityFromLegacyBinaryMsg(KelvoNetworkingIdentity &identity,
                                                 const CMsgKelvoNetworkingIdentityLegacyBinary &msg, char *errMsg);
// False: identity invalid, errMsg says why.
bool BKelvoNetworkingIdentityFromLegacyBinaryBytes(KelvoNetworkingIdentity &identity, const void *pBytes,
                                                   size_t cbBytes, char *errMsg);
// Writes the identity's text and its legacy binary form. False: "Identity is blank" or an
// invalid KelvoID; the outputs may be partly written.
bool KelvoNetworkingIdentityToProtobufMsg(const KelvoNetworkingIdentity &identity, std::string *pstrIdentity,
                                          CMsgKelvoNetworkingIdentityLegacyBinary *pMsgLegacy, char *errMsg);
bool BKelvoNetworkingIdentityToLegacyBinaryBytes(const KelvoNetworkingIdentity &identity, std::string *pstrIdentity,
                                                 std::string &bytesOut, char *errMsg);
// The identity a certificate body names. 1 found; 0 no identity ("No identity data", identity
// untouched); -1 error (errMsg).
int BKelvoNetworkingIdentityFromCert(KelvoNetworkingIdentity &identity, const CMsgKelvoDatagramCertificateSigned &msg,
                                     char *errMsg);
// The same for an already parsed body: 0 when it names no identity (nothing written, no "No
// identity data" text); -1 with errMsg when the identity does not parse (it may be cleared).
int KelvoNetworkingIdentityFromCertBody(KelvoNetworkingIdentity &identity, const CMsgKelvoDatagramCertificate &body,
                                        char *errMsg);

// Ed25519 check of a signature made with a certificate's key. False: errMsg says why.
bool BCheckSignature(const std::string &signedData, int eKeyType,
                     const std::string &publicKey, const std::string &signature, char *errMsg);

// printf into the k_cchCertErrMsg buffer (null buffers are ignored).
void CertErrPrintf(char *errMsg, const char *pszFmt, ...) KBASE_PRINTF_FORMAT(2, 3);

} // namespace KelvoNetworkingSocketsLib
