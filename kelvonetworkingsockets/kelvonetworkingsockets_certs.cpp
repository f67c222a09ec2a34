// Certificates: Base64 and text-block readers, key ids, identity conversions between
// KelvoNetworkingIdentity and the certificate messages, and the signature check.
#include "kelvonetworkingsockets/kelvonetworkingsockets_certs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/crypto/crypto.h"

namespace KelvoNetworkingSocketsLib {

void CertErrPrintf(char *errMsg, const char *pszFmt, ...)
{
    if (!errMsg)
        return;
    va_list ap;
    va_start(ap, pszFmt);
    std::vsnprintf(errMsg, k_cchCertErrMsg, pszFmt, ap);
    va_end(ap);
}

uint64 CalculatePublicKeyID_Ed25519(const void *pKey, size_t cbKey)
{
    if (cbKey != 32 || !pKey)
        return 0;
    uint8 digest[k_cubSHA256Digest];
    CCrypto::SHA256(static_cast<const uint8 *>(pKey), 32, digest);
    uint64 id = 0;
    for (int i = 7; i >= 0; --i)
        id = (id << 8) | digest[i];
    return id;
}

uint64 CalculatePublicKeyID(const CECSigningPublicKey &key)
{
    if (!key.IsValid())
        return 0;
    uint8 raw[32];
    const uint32 cb = key.GetRawData(nullptr);
    if (cb != sizeof(raw)) {
        AssertMsg(false, "cbPubKey == sizeof(data)");
        return 0;
    }
    key.GetRawData(raw);
    return CalculatePublicKeyID_Ed25519(raw, sizeof(raw));
}

bool BIsValidKelvoIDForCert(uint64 id)
{
    if (uint32(id) == 0)
        return false;
    const uint32 t = KelvoIDAccountType(id);
    return t == 1 || t == 3 || t == 4 || t == 9;
}

bool BIsLocalHostIdentity(const KelvoNetworkingIdentity &identity)
{
    if (identity.m_eType != k_EKelvoNetworkingIdentityType_IPAddress)
        return false;
    static const uint8 k_v6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const uint8 k_v4[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
    return std::memcmp(identity.m_ip.m_ipv6, k_v6, 16) == 0 || std::memcmp(identity.m_ip.m_ipv6, k_v4, 16) == 0;
}

// ---------------------------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------------------------

bool ParseCertFromBase64(const char *pchBase64, size_t cchBase64, CMsgKelvoDatagramCertificateSigned &msgOut,
                         char *errMsg)
{
    // Base64 never grows: (n + 3) / 4 * 3 bytes hold every decoding, and one more keeps the
    // decoder's bound check from ever asserting.
    const uint64 cbBuf = (uint64(cchBase64) + 3) / 4 * 3 + 1;
    if (cbBuf > 0xFFFFFFFFull) {
        CertErrPrintf(errMsg, "Failed to Base64 decode cert");
        return false;
    }
    std::vector<uint8> buf(size_t(cbBuf), 0);
    uint32 cbDecoded = uint32(cbBuf);
    if (!CCrypto::Base64Decode(pchBase64, cchBase64, buf.data(), &cbDecoded, false)) {
        CertErrPrintf(errMsg, "Failed to Base64 decode cert");
        return false;
    }
    if (!msgOut.ParseFromArray(buf.data(), int(cbDecoded))) {
        CertErrPrintf(errMsg, "Protobuf failed to parse CMsgKelvoDatagramCertificateSigned");
        return false;
    }
    if (!msgOut.has_cert()) {
        CertErrPrintf(errMsg, "No cert data");
        return false;
    }
    return true;
}

static bool BIsPEMWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool ParseCertFromPEM(const char *pchPEM, size_t cchPEM, CMsgKelvoDatagramCertificateSigned &msgOut, char *errMsg)
{
    // Only white space may come before the block: the marker locator itself would skip text.
    size_t i = 0;
    while (i < cchPEM && pchPEM[i] && BIsPEMWhitespace(pchPEM[i]))
        ++i;
    uint32 cchBody = cchPEM > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32(cchPEM);
    const char *pchBody = nullptr;
    if (i < cchPEM && pchPEM[i] == '-')
        pchBody = CCrypto::LocatePEMBody(pchPEM, &cchBody, k_szCertPEMLabel);
    if (!pchBody) {
        CertErrPrintf(errMsg, "Cert isn't a valid PEM-like text block");
        return false;
    }
    return ParseCertFromBase64(pchBody, cchBody, msgOut, errMsg);
}

// ---------------------------------------------------------------------------------------------
// Identities
// ---------------------------------------------------------------------------------------------

bool BSetLegacyKelvoID(KelvoNetworkingIdentity &identity, uint64 id, char *errMsg)
{
    if (!BIsValidKelvoIDForCert(id)) {
        CertErrPrintf(errMsg, "Invalid KelvoID %llu (in legacy field)", (unsigned long long)id);
        return false;
    }
    identity.SetKelvoID64(id);
    return true;
}

int KelvoNetworkingIdentityFromProtobufMsg(KelvoNetworkingIdentity &identity,
                                           const CMsgKelvoNetworkingIdentityLegacyBinary &msg, char *errMsg)
{
    if (msg.has_kelvo_id()) {
        if (!BIsValidKelvoIDForCert(msg.kelvo_id())) {
            CertErrPrintf(errMsg, "Invalid KelvoID %llu", (unsigned long long)msg.kelvo_id());
            return -1;
        }
        identity.SetKelvoID64(msg.kelvo_id());
        return 1;
    }
    if (msg.has_generic_string()) {
        const std::string &s = msg.generic_string();
        if (s.size() >= sizeof(identity.m_szGenericString) || std::memchr(s.data(), 0, s.size())) {
            CertErrPrintf(errMsg, "Invalid generic string '%s'", s.c_str());
            return -1;
        }
        identity.Clear();
        identity.m_eType = k_EKelvoNetworkingIdentityType_GenericString;
        identity.m_cbSize = int(s.size()) + 1;
        std::memcpy(identity.m_szGenericString, s.c_str(), s.size() + 1);
        return 1;
    }
    if (msg.has_generic_bytes()) {
        const std::string &b = msg.generic_bytes();
        if (b.size() > sizeof(identity.m_genericBytes)) {
            CertErrPrintf(errMsg, "Invalid generic bytes (len=%d)", int(b.size()));
            return -1;
        }
        identity.Clear();
        identity.m_eType = k_EKelvoNetworkingIdentityType_GenericBytes;
        identity.m_cbSize = int(b.size());
        std::memcpy(identity.m_genericBytes, b.data(), b.size());
        return 1;
    }
    if (msg.has_ipv6_and_port()) {
        const std::string &b = msg.ipv6_and_port();
        if (b.size() != 18) {
            CertErrPrintf(errMsg, "ip_and_port field has invalid length %d", int(b.size()));
            return -1;
        }
        KelvoNetworkingIPAddr addr;
        addr.Clear();
        std::memcpy(addr.m_ipv6, b.data(), 16);
        addr.m_port = uint16((uint8(b[16]) << 8) | uint8(b[17]));
        identity.SetIPAddr(addr);
        return 1;
    }
    return 0;
}

bool BKelvoNetworkingIdentityFromLegacyBinaryMsg(KelvoNetworkingIdentity &identity,
                                                 const CMsgKelvoNetworkingIdentityLegacyBinary &msg, char *errMsg)
{
    const int r = KelvoNetworkingIdentityFromProtobufMsg(identity, msg, errMsg);
    if (r > 0)
        return true;
    if (r == 0) {
        const auto &unknown = msg.GetReflection()->GetUnknownFields(msg);
        if (unknown.field_count() > 0) {
            CertErrPrintf(errMsg, "Unrecognized identity format.  (%d unknown field(s), first ID=%d)",
                          unknown.field_count(), unknown.field(0).number());
        } else if (msg.ByteSizeLong() > 0) {
            AssertMsg(false, "KelvoNetworkingIdentityFromProtobufMsg returned 0, but but we don't have any unknown "
                             "fields?");
            CertErrPrintf(errMsg, "Unrecognized identity format");
        } else {
            CertErrPrintf(errMsg, "Empty identity msg");
        }
    }
    identity.Clear();
    return false;
}

bool BKelvoNetworkingIdentityFromLegacyBinaryBytes(KelvoNetworkingIdentity &identity, const void *pBytes,
                                                   size_t cbBytes, char *errMsg)
{
    identity.Clear();
    if (!pBytes || cbBytes == 0) {
        CertErrPrintf(errMsg, "No identity data is present");
        return false;
    }
    CMsgKelvoNetworkingIdentityLegacyBinary msg;
    if (cbBytes > 0x7FFFFFFF || !msg.ParseFromArray(pBytes, int(cbBytes))) {
        CertErrPrintf(errMsg, "Protobuf failed to parse");
        return false;
    }
    const int r = KelvoNetworkingIdentityFromProtobufMsg(identity, msg, errMsg);
    if (r > 0)
        return true;
    if (r == 0) {
        char szHex[17] = {};
        const uint8 *pub = static_cast<const uint8 *>(pBytes);
        for (size_t i = 0; i < cbBytes && i < 8; ++i)
            std::snprintf(szHex + 2 * i, 3, "%02x", pub[i]);
        CertErrPrintf(errMsg, "Parse failure.  Length=%d, data begins %s", int(cbBytes), szHex);
    }
    identity.Clear();
    return false;
}

bool KelvoNetworkingIdentityToProtobufMsg(const KelvoNetworkingIdentity &identity, std::string *pstrIdentity,
                                          CMsgKelvoNetworkingIdentityLegacyBinary *pMsgLegacy, char *errMsg)
{
    CMsgKelvoNetworkingIdentityLegacyBinary scratch;
    CMsgKelvoNetworkingIdentityLegacyBinary &msg = pMsgLegacy ? *pMsgLegacy : scratch;
    switch (identity.m_eType) {
    case k_EKelvoNetworkingIdentityType_Invalid:
        CertErrPrintf(errMsg, "Identity is blank");
        return false;
    case k_EKelvoNetworkingIdentityType_IPAddress: {
        AssertMsg(identity.m_cbSize == int(sizeof(KelvoNetworkingIPAddr)),
                  "identity.m_cbSize == sizeof( KelvoNetworkingIPAddr )");
        char b[18];
        std::memcpy(b, identity.m_ip.m_ipv6, 16);
        b[16] = char(identity.m_ip.m_port >> 8);
        b[17] = char(identity.m_ip.m_port & 0xFF);
        msg.set_ipv6_and_port(b, sizeof(b));
        break;
    }
    case k_EKelvoNetworkingIdentityType_GenericString:
        AssertMsg(identity.m_cbSize == int(strnlen(identity.m_szGenericString, 32)) + 1,
                  "identity.m_cbSize == (int)V_strlen( identity.m_szGenericString ) + 1");
        msg.set_generic_string(std::string(identity.m_szGenericString, strnlen(identity.m_szGenericString, 31)));
        break;
    case k_EKelvoNetworkingIdentityType_GenericBytes: {
        AssertMsg(identity.m_cbSize <= int(sizeof(identity.m_genericBytes)),
                  "identity.m_cbSize <= sizeof( identity.m_genericBytes )");
        const int cb = identity.m_cbSize < 0 ? 0 : std::min(identity.m_cbSize, int(sizeof(identity.m_genericBytes)));
        msg.set_generic_bytes(identity.m_genericBytes, size_t(cb));
        break;
    }
    case k_EKelvoNetworkingIdentityType_KelvoID:
        AssertMsg(identity.m_cbSize == int(sizeof(identity.m_kelvoID64)),
                  "identity.m_cbSize == sizeof(identity.m_kelvoID64)");
        if (!BIsValidKelvoIDForCert(identity.m_kelvoID64)) {
            CertErrPrintf(errMsg, "Invalid KelvoID %llu", (unsigned long long)identity.m_kelvoID64);
            return false;
        }
        msg.set_kelvo_id(identity.m_kelvoID64);
        break;
    default:
        break;
    }
    if (pstrIdentity) {
        char sz[128];
        identity.ToString(sz, sizeof(sz));
        *pstrIdentity = sz;
    }
    return true;
}

bool BKelvoNetworkingIdentityToLegacyBinaryBytes(const KelvoNetworkingIdentity &identity, std::string *pstrIdentity,
                                                 std::string &bytesOut, char *errMsg)
{
    CMsgKelvoNetworkingIdentityLegacyBinary msg;
    if (!KelvoNetworkingIdentityToProtobufMsg(identity, pstrIdentity, &msg, errMsg))
        return false;
    if (!msg.SerializeToString(&bytesOut)) {
        CertErrPrintf(errMsg, "protobuf serialization failed?");
        return false;
    }
    return true;
}

int KelvoNetworkingIdentityFromCertBody(KelvoNetworkingIdentity &identity, const CMsgKelvoDatagramCertificate &body,
                                        char *errMsg)
{
    if (body.has_identity_string()) {
        if (!identity.ParseString(body.identity_string().c_str())) {
            CertErrPrintf(errMsg, "Failed to parse string");
            return -1;
        }
        return 1;
    }
    if (body.has_legacy_identity_binary())
        return BKelvoNetworkingIdentityFromLegacyBinaryMsg(identity, body.legacy_identity_binary(), errMsg) ? 1 : -1;
    if (body.has_legacy_kelvo_id())
        return BSetLegacyKelvoID(identity, body.legacy_kelvo_id(), errMsg) ? 1 : -1;
    return 0;
}

int BKelvoNetworkingIdentityFromCert(KelvoNetworkingIdentity &identity, const CMsgKelvoDatagramCertificateSigned &msg,
                                     char *errMsg)
{
    CMsgKelvoDatagramCertificate body;
    if (!body.ParseFromString(msg.cert())) {
        CertErrPrintf(errMsg, "Cert failed protobuf parse");
        return -1;
    }
    const int r = KelvoNetworkingIdentityFromCertBody(identity, body, errMsg);
    if (r == 0)
        CertErrPrintf(errMsg, "No identity data");
    return r;
}

// ---------------------------------------------------------------------------------------------
// Signatures
// ---------------------------------------------------------------------------------------------

bool BCheckSignature(const std::string &signedData, int eKeyType,
                     const std::string &publicKey, const std::string &signature, char *errMsg)
{
    if (signature.empty()) {
        CertErrPrintf(errMsg, "No signature");
        return false;
    }
    if (publicKey.empty()) {
        CertErrPrintf(errMsg, "No public key");
        return false;
    }
    if (eKeyType != CMsgKelvoDatagramCertificate_EKeyType_ED25519) {
        CertErrPrintf(errMsg, "Unsupported key type %d", int(eKeyType));
        return false;
    }
    if (signature.size() != k_cubEd25519Signature) {
        CertErrPrintf(errMsg, "Signature has invalid length");
        return false;
    }
    CECSigningPublicKey key;
    if (!key.SetRawData(publicKey.data(), publicKey.size())) {
        CertErrPrintf(errMsg, "Invalid public key");
        return false;
    }
    if (!key.VerifySignature(signedData.data(), signedData.size(), reinterpret_cast<const uint8 *>(signature.data()))) {
        CertErrPrintf(errMsg, "Invalid signature");
        return false;
    }
    return true;
}

} // namespace KelvoNetworkingSocketsLib
