// RSA: OAEP encryption, OAEP / PKCS#1 v1.5 decryption, PKCS#1 v1.5 signatures over SHA-1 and
// SHA-256, raw public decryption and key generation. Keys travel as DER: SubjectPublicKeyInfo
// for public keys and a PKCS#8 PrivateKeyInfo of our own minimal DER code around the
// RSAPrivateKey structure for private keys.
#include <cstring>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "common/crypto/crypto.h"
#include "common/crypto/crypto_internal.h"
#include "common/crypto/opensslwrapper.h"
#include "kbase/dbg.h"

// Version 0 and the rsaEncryption AlgorithmIdentifier with NULL parameters.
static const uint8 k_rgubPKCS8Prefix[18] = { 0x02, 0x01, 0x00, 0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86,
                                             0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00 };
static const uint8 k_rgubSPKIPrefix[15] = { 0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                            0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00 };

constexpr int k_cubMinModulus = 60;
constexpr int k_cubMaxModulus = 4000;
constexpr uint32 k_cubOAEPOverhead = 42;

bool ParseASN1TagAndLength(uint8 expect_tag, const uint8 *buf, size_t buflen, const uint8 **ppContent, size_t *pcubContent)
{
    if (buflen < 2) {
        AssertMsg(false, "buflen >= 2");
        return false;
    }
    if (buf[0] != expect_tag) {
        AssertMsg(false, "buf[0] == expect_tag");
        return false;
    }
    size_t encoded_len = 0;
    size_t cubHeader = 2;
    if (buf[1] < 0x80) {
        encoded_len = buf[1];
    } else {
        size_t encoded_len_bytes = buf[1] & 0x7F;
        if (!(encoded_len_bytes >= 1 && encoded_len_bytes <= sizeof(size_t))) {
            AssertMsg(false, "encoded_len_bytes >= 1 && encoded_len_bytes <= sizeof(size_t)");
            return false;
        }
        if (!(buflen >= 2 + encoded_len_bytes)) {
            AssertMsg(false, "buflen >= 2 + encoded_len_bytes");
            return false;
        }
        for (size_t i = 0; i < encoded_len_bytes; ++i)
            encoded_len = (encoded_len << 8) | buf[2 + i];
        cubHeader = 2 + encoded_len_bytes;
        if (encoded_len > SIZE_MAX - cubHeader) {
            AssertMsg(false, "ASN.1 length overflow");
            return false;
        }
    }
    if (!(cubHeader + encoded_len <= buflen)) {
        AssertMsg(false, "2 + encoded_len_bytes + encoded_len <= buflen");
        return false;
    }
    *ppContent = buf + cubHeader;
    *pcubContent = encoded_len;
    return true;
}

int WriteASN1TagAndLength(uint8 **ppCursor, uint8 ubTag, int32 len)
{
    Assert(len >= 0);
    if (len < 0)
        return 0;
    uint8 rgub[6];
    int cub = 0;
    rgub[cub++] = ubTag;
    if (len < 128) {
        rgub[cub++] = static_cast<uint8>(len);
    } else if (len <= 0xFFFF) {
        rgub[cub++] = 0x82;
        rgub[cub++] = static_cast<uint8>(len >> 8);
        rgub[cub++] = static_cast<uint8>(len);
    } else if (len <= 0xFFFFFF) {
        rgub[cub++] = 0x83;
        rgub[cub++] = static_cast<uint8>(len >> 16);
        rgub[cub++] = static_cast<uint8>(len >> 8);
        rgub[cub++] = static_cast<uint8>(len);
    } else {
        rgub[cub++] = 0x84;
        rgub[cub++] = static_cast<uint8>(len >> 24);
        rgub[cub++] = static_cast<uint8>(len >> 16);
        rgub[cub++] = static_cast<uint8>(len >> 8);
        rgub[cub++] = static_cast<uint8>(len);
    }
    if (ppCursor) {
        memcpy(*ppCursor, rgub, static_cast<size_t>(cub));
        *ppCursor += cub;
    }
    return cub;
}

int WritePKCS8RSAPrivateKey(EVP_PKEY *pKey, uint8 **ppCursor)
{
    int rsalen = i2d_PrivateKey(pKey, nullptr);
    if (!(rsalen > 0 && rsalen < 10 * 1024 * 1024)) {
        AssertMsg(false, "rsalen > 0 && rsalen < 10 * 1024 * 1024");
        return 0;
    }
    int cubOctet = WriteASN1TagAndLength(nullptr, 0x04, rsalen) + rsalen;
    int cubContent = static_cast<int>(sizeof(k_rgubPKCS8Prefix)) + cubOctet;
    int cubTotal = WriteASN1TagAndLength(nullptr, 0x30, cubContent) + cubContent;
    if (!ppCursor)
        return cubTotal;

    uint8 *pExpectEnd = *ppCursor + cubTotal;
    WriteASN1TagAndLength(ppCursor, 0x30, cubContent);
    memcpy(*ppCursor, k_rgubPKCS8Prefix, sizeof(k_rgubPKCS8Prefix));
    *ppCursor += sizeof(k_rgubPKCS8Prefix);
    WriteASN1TagAndLength(ppCursor, 0x04, rsalen);
    Assert(*ppCursor == pExpectEnd - rsalen);
    i2d_PrivateKey(pKey, ppCursor);
    Assert(*ppCursor == pExpectEnd);
    return cubTotal;
}

EVP_PKEY *ParsePKCS8RSAPrivateKey(const uint8 *pubData, size_t cubData)
{
    const uint8 *pubSeq = nullptr;
    size_t cubSeq = 0;
    const uint8 *pubOctet = nullptr;
    size_t cubOctet = 0;
    if (!pubData || !ParseASN1TagAndLength(0x30, pubData, cubData, &pubSeq, &cubSeq) || cubSeq <= 17 ||
        memcmp(pubSeq, k_rgubPKCS8Prefix, sizeof(k_rgubPKCS8Prefix)) != 0 ||
        !ParseASN1TagAndLength(0x04, pubSeq + 18, cubSeq - 18, &pubOctet, &cubOctet) || cubOctet > 0x7FFFFFFF) {
        AssertMsg(false, "invalid PKCS#8 RSA Private Key data");
        return nullptr;
    }
    const uint8 *p = pubOctet;
    EVP_PKEY *pKey = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(cubOctet));
    if (!pKey)
        AssertMsg(false, "invalid PKCS#8 RSA Private Key data");
    return pKey;
}

// One INTEGER of the public key, with one leading zero byte dropped from a longer integer.
static bool ParseUnsignedInteger(const uint8 **ppub, size_t *pcub, const uint8 **ppInt, size_t *pcubInt)
{
    const uint8 *pubContent;
    size_t cubContent;
    if (!ParseASN1TagAndLength(0x02, *ppub, *pcub, &pubContent, &cubContent))
        return false;
    size_t cubUsed = static_cast<size_t>(pubContent - *ppub) + cubContent;
    *ppub += cubUsed;
    *pcub -= cubUsed;
    if (cubContent > 1 && pubContent[0] == 0) {
        ++pubContent;
        --cubContent;
    }
    *ppInt = pubContent;
    *pcubInt = cubContent;
    return true;
}

bool ParseSPKIRSAPublicKey(const uint8 *pubData, size_t cubData, const uint8 **ppModulus, size_t *pcubModulus,
                           const uint8 **ppExponent, size_t *pcubExponent)
{
    const uint8 *pubSeq, *pubBits, *pubInner;
    size_t cubSeq, cubBits, cubInner;
    if (!pubData || !ParseASN1TagAndLength(0x30, pubData, cubData, &pubSeq, &cubSeq) || cubSeq <= 15 ||
        memcmp(pubSeq, k_rgubSPKIPrefix, sizeof(k_rgubSPKIPrefix)) != 0 ||
        !ParseASN1TagAndLength(0x03, pubSeq + 15, cubSeq - 15, &pubBits, &cubBits) || cubBits < 1 ||
        !ParseASN1TagAndLength(0x30, pubBits + 1, cubBits - 1, &pubInner, &cubInner))
        return false;
    return ParseUnsignedInteger(&pubInner, &cubInner, ppModulus, pcubModulus) &&
           ParseUnsignedInteger(&pubInner, &cubInner, ppExponent, pcubExponent);
}

namespace {

// Reports on every exit, as each operation promises.
struct ReportOnExit {
    const char *pszName;
    ~ReportOnExit() { OpenSSLWrapper_ReportErrors(pszName); }
};

EVP_PKEY *DecodePublicKey(const CRSAPublicKey &key)
{
    uint32 cub = key.GetRawData(nullptr);
    CKCryptoSecureBuffer buf;
    if (cub == 0 || !buf.Alloc(cub) || key.GetRawData(buf.Base()) != cub)
        return nullptr;
    const uint8 *p = buf.Base();
    EVP_PKEY *pKey = d2i_PUBKEY(nullptr, &p, static_cast<long>(cub));
    if (pKey && EVP_PKEY_get_base_id(pKey) != EVP_PKEY_RSA) {
        EVP_PKEY_free(pKey);
        pKey = nullptr;
    }
    return pKey;
}

EVP_PKEY *DecodePrivateKey(const CRSAPrivateKey &key)
{
    uint32 cub = key.GetRawData(nullptr);
    CKCryptoSecureBuffer buf;
    if (cub == 0 || !buf.Alloc(cub) || key.GetRawData(buf.Base()) != cub)
        return nullptr;
    return ParsePKCS8RSAPrivateKey(buf.Base(), cub);
}

// Takes a decoded key into *pKey and checks that its modulus is k_cubMinModulus to
// k_cubMaxModulus bytes wide; every RSA entry opens with it, so none of them can drift from the
// limits. False when pDecoded is null (the key did not decode), or, with the assertion
// "Invalid RSA modulus: %d bytes wide", when the modulus is out of range; *pKey owns the key
// either way and *pk is its modulus width when it decoded.
static bool BHoldAcceptableKey(EVP_PKEY *pDecoded, PKeyHolder *pKey, int *pk)
{
    pKey->p = pDecoded;
    if (!pDecoded)
        return false;
    *pk = EVP_PKEY_get_size(pDecoded);
    if (*pk < k_cubMinModulus || *pk > k_cubMaxModulus) {
        AssertMsg(false, "Invalid RSA modulus: %d bytes wide", *pk);
        return false;
    }
    return true;
}

// The digest that PKCS#1 v1.5 signs: SHA-256 or SHA-1 of the data; returns its length.
uint32 HashForSignature(bool bSHA256, const uint8 *pubData, uint32 cubData, uint8 *pOut)
{
    if (bSHA256)
        CCrypto::SHA256(pubData, cubData, pOut);
    else
        CCrypto::SHA1(pubData, cubData, pOut);
    return bSHA256 ? 32 : 20;
}

const EVP_MD *SignatureDigest(bool bSHA256)
{
    return KCryptoDigest(bSHA256 ? EKCryptoDigest::SHA256 : EKCryptoDigest::SHA1);
}

bool SignDigest(const uint8 *pubData, uint32 cubData, uint8 *pubSignature, uint32 *pcubSignature,
                const CRSAPrivateKey &rsaKey, bool bSHA256)
{
    Assert(pubData);
    Assert(rsaKey.IsValid());
    Assert(pubSignature);
    Assert(pcubSignature);
    Assert(pcubSignature && *pcubSignature > 0);
    if (!pubData || !pubSignature || !pcubSignature)
        return false;
    PKeyHolder key;
    int k = 0;
    if (!BHoldAcceptableKey(DecodePrivateKey(rsaKey), &key, &k))
        return false;
    if (*pcubSignature < static_cast<uint32>(k)) {
        if (bSHA256)
            AssertMsg(false, "RSASignSHA256 wrote more to your signature buffer than you expected!");
        else
            AssertMsg(false, "Insufficient signature buffer passed to RSASign, got %u needed %d", *pcubSignature, k);
        return false;
    }
    uint8 rgubDigest[32];
    uint32 cubDigest = HashForSignature(bSHA256, pubData, cubData, rgubDigest);
    PKeyCtxHolder ctx;
    ctx.p = EVP_PKEY_CTX_new(key.p, nullptr);
    size_t cubSig = *pcubSignature;
    bool bOK = ctx.p && EVP_PKEY_sign_init(ctx.p) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx.p, RSA_PKCS1_PADDING) == 1 &&
               EVP_PKEY_CTX_set_signature_md(ctx.p, SignatureDigest(bSHA256)) == 1 &&
               EVP_PKEY_sign(ctx.p, pubSignature, &cubSig, rgubDigest, cubDigest) == 1;
    KCryptoWipe(rgubDigest, sizeof(rgubDigest));
    if (!bOK)
        return false;
    *pcubSignature = static_cast<uint32>(cubSig);
    return true;
}

bool VerifyDigest(const uint8 *pubData, uint32 cubData, const uint8 *pubSignature, uint32 cubSignature,
                  const CRSAPublicKey &rsaKey, bool bSHA256)
{
    Assert(pubData);
    Assert(pubSignature);
    Assert(rsaKey.IsValid());
    if (!pubData || !pubSignature)
        return false;
    PKeyHolder key;
    int k = 0;
    if (!BHoldAcceptableKey(DecodePublicKey(rsaKey), &key, &k))
        return false;
    uint8 rgubDigest[32];
    uint32 cubDigest = HashForSignature(bSHA256, pubData, cubData, rgubDigest);
    PKeyCtxHolder ctx;
    ctx.p = EVP_PKEY_CTX_new(key.p, nullptr);
    bool bOK = ctx.p && EVP_PKEY_verify_init(ctx.p) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx.p, RSA_PKCS1_PADDING) == 1 &&
               EVP_PKEY_CTX_set_signature_md(ctx.p, SignatureDigest(bSHA256)) == 1 &&
               EVP_PKEY_verify(ctx.p, pubSignature, cubSignature, rgubDigest, cubDigest) == 1;
    ERR_clear_error();
    return bOK;
}

// Encodes a public key as SubjectPublicKeyInfo into the key object.
bool StorePublicKey(EVP_PKEY *pKey, CRSAPublicKey *pPublicKey)
{
    int lengthToEncodePub = i2d_PUBKEY(pKey, nullptr);
    if (!(lengthToEncodePub > 0 && lengthToEncodePub < 1024 * 1024)) {
        AssertMsg(false, "lengthToEncodePub > 0 && lengthToEncodePub < 1024*1024");
        return false;
    }
    CKCryptoSecureBuffer mem;
    if (!mem.Alloc(static_cast<size_t>(lengthToEncodePub) + 1))
        return false;
    uint8 *pPtr = mem.Base();
    i2d_PUBKEY(pKey, &pPtr);
    Assert(pPtr == mem.Base() + lengthToEncodePub);
    return pPublicKey->SetRawData(mem.Base(), static_cast<size_t>(lengthToEncodePub));
}

} // namespace

// Copies the modulus or the exponent of a SubjectPublicKeyInfo key when pOut is large enough;
// returns its length, 0 for bytes that do not parse.
static uint32 GetPublicKeyInteger(const CRSAPublicKey &key, bool bModulus, uint8 *pOut, uint32 cubOut)
{
    CKCryptoSecureBuffer buf;
    uint32 cub = key.GetRawData(nullptr);
    const uint8 *pMod, *pExp;
    size_t cubMod, cubExp;
    if (cub == 0 || !buf.Alloc(cub) || key.GetRawData(buf.Base()) != cub ||
        !ParseSPKIRSAPublicKey(buf.Base(), cub, &pMod, &cubMod, &pExp, &cubExp))
        return 0;
    const uint8 *pInt = bModulus ? pMod : pExp;
    size_t cubInt = bModulus ? cubMod : cubExp;
    if (pOut && cubOut >= cubInt)
        memcpy(pOut, pInt, cubInt);
    return static_cast<uint32>(cubInt);
}

uint32 CRSAPublicKey::GetModulus(uint8 *pOut, uint32 cubOut) const
{
    return GetPublicKeyInteger(*this, true, pOut, cubOut);
}

uint32 CRSAPublicKey::GetExponent(uint8 *pOut, uint32 cubOut) const
{
    return GetPublicKeyInteger(*this, false, pOut, cubOut);
}

uint32 CRSAPublicKey::GetModulusBytes() const
{
    return GetModulus(nullptr, 0);
}

uint32 CRSAPublicKey::GetMaxPlaintextBlockSize() const
{
    uint32 k = GetModulusBytes();
    return k > k_cubOAEPOverhead ? k - k_cubOAEPOverhead : 0;
}

uint32 CRSAPrivateKey::GetModulusBytes() const
{
    OpenSSLWrapper_Init();
    PKeyHolder key;
    key.p = DecodePrivateKey(*this);
    if (!key.p)
        return 0;
    int cubModulus = EVP_PKEY_get_size(key.p);
    return cubModulus > 0 ? static_cast<uint32>(cubModulus) : 0;
}

void CRSAPrivateKey::GetPublicKey(CRSAPublicKey *pPublicKey) const
{
    ReportOnExit report{ "CRSAPrivateKey::GetPublicKey" };
    OpenSSLWrapper_Init();
    pPublicKey->Wipe();
    PKeyHolder key;
    key.p = DecodePrivateKey(*this);
    if (key.p)
        StorePublicKey(key.p, pPublicKey);
}

bool CCrypto::RSAEncrypt(const uint8 *pubPlaintextData, uint32 cubPlaintextData, uint8 *pubEncryptedData,
                         uint32 *pcubEncryptedData, const CRSAPublicKey &rsaKey)
{
    ReportOnExit report{ "CCrypto::RSAEncrypt" };
    OpenSSLWrapper_Init();
    Assert(cubPlaintextData > 0);
    if (cubPlaintextData == 0 || !pubPlaintextData || !pubEncryptedData || !pcubEncryptedData)
        return false;
    PKeyHolder key;
    int k = 0;
    if (!BHoldAcceptableKey(DecodePublicKey(rsaKey), &key, &k))
        return false;
    uint32 cubBlock = static_cast<uint32>(k) - k_cubOAEPOverhead;
    uint64 cBlocks = (static_cast<uint64>(cubPlaintextData) + cubBlock - 1) / cubBlock;
    uint64 cubNeeded = static_cast<uint64>(k) * cBlocks;
    if (*pcubEncryptedData < cubNeeded) {
        AssertMsg(false, "CCrypto::RSAEncrypt: insufficient output buffer for encryption, needed %d got %d\n",
                  static_cast<int>(cubNeeded), static_cast<int>(*pcubEncryptedData));
        return false;
    }
    PKeyCtxHolder ctx;
    ctx.p = EVP_PKEY_CTX_new(key.p, nullptr);
    bool bOK = ctx.p && EVP_PKEY_encrypt_init(ctx.p) == 1 &&
               EVP_PKEY_CTX_set_rsa_padding(ctx.p, RSA_PKCS1_OAEP_PADDING) == 1;
    for (uint64 iBlock = 0; bOK && iBlock < cBlocks; ++iBlock) {
        uint32 ibIn = static_cast<uint32>(iBlock * cubBlock);
        uint32 cubIn = cubPlaintextData - ibIn < cubBlock ? cubPlaintextData - ibIn : cubBlock;
        size_t cubOut = static_cast<size_t>(k);
        bOK = EVP_PKEY_encrypt(ctx.p, pubEncryptedData + iBlock * k, &cubOut, pubPlaintextData + ibIn, cubIn) == 1 &&
              cubOut == static_cast<size_t>(k);
    }
    if (!bOK) {
        KCryptoWipe(pubEncryptedData, static_cast<size_t>(cubNeeded));
        AssertMsg(false, "RSA encryption failed");
        *pcubEncryptedData = 0;
        return false;
    }
    *pcubEncryptedData = static_cast<uint32>(cubNeeded);
    return true;
}

bool CCrypto::RSADecrypt(const uint8 *pubEncryptedData, uint32 cubEncryptedData, uint8 *pubPlaintextData,
                         uint32 *pcubPlaintextData, const uint8 *pubPrivateKey, uint32 cubPrivateKey, bool bLegacyPKCSv15)
{
    ReportOnExit report{ "CCrypto::RSADecrypt" };
    OpenSSLWrapper_Init();
    if (!pubEncryptedData || !pubPlaintextData || !pcubPlaintextData)
        return false;
    PKeyHolder key;
    int k = 0;
    if (!BHoldAcceptableKey(ParsePKCS8RSAPrivateKey(pubPrivateKey, cubPrivateKey), &key, &k))
        return false;
    uint32 cubBlockOut = static_cast<uint32>(k) - k_cubOAEPOverhead;
    uint64 cBlocks = (static_cast<uint64>(cubEncryptedData) + k - 1) / k;
    uint64 cubRoom = cubBlockOut * cBlocks;
    if (*pcubPlaintextData < cubRoom) {
        AssertMsg(false, "CCrypto::RSADecrypt: insufficient output buffer for decryption, needed %d got %d\n",
                  static_cast<int>(cubRoom), static_cast<int>(*pcubPlaintextData));
        return false;
    }
    if (cubEncryptedData == 0)
        return false;

    PKeyCtxHolder ctx;
    ctx.p = EVP_PKEY_CTX_new(key.p, nullptr);
    CKCryptoSecureBuffer scratch;
    bool bOK = ctx.p && scratch.Alloc(static_cast<size_t>(k)) && EVP_PKEY_decrypt_init(ctx.p) == 1 &&
               EVP_PKEY_CTX_set_rsa_padding(ctx.p, bLegacyPKCSv15 ? RSA_PKCS1_PADDING : RSA_PKCS1_OAEP_PADDING) == 1;
    uint64 cubTotal = 0;
    for (uint64 iBlock = 0; bOK && iBlock < cBlocks; ++iBlock) {
        uint64 ibIn = iBlock * k;
        size_t cubIn = cubEncryptedData - ibIn < static_cast<uint64>(k) ? static_cast<size_t>(cubEncryptedData - ibIn)
                                                                         : static_cast<size_t>(k);
        size_t cubOut = static_cast<size_t>(k);
        bOK = EVP_PKEY_decrypt(ctx.p, scratch.Base(), &cubOut, pubEncryptedData + ibIn, cubIn) == 1;
        bool bLast = iBlock + 1 == cBlocks;
        bOK = bOK && (bLast ? (cubOut >= 1 && cubOut <= cubBlockOut) : cubOut == cubBlockOut);
        if (bOK) {
            memcpy(pubPlaintextData + cubTotal, scratch.Base(), cubOut);
            cubTotal += cubOut;
        }
    }
    if (!bOK) {
        ERR_clear_error();
        KCryptoWipe(pubPlaintextData, static_cast<size_t>(cubRoom));
        *pcubPlaintextData = 0;
        return false;
    }
    *pcubPlaintextData = static_cast<uint32>(cubTotal);
    return true;
}

// The key object's bytes are copied into a wiped scratch block for the call.
static bool RSADecryptWithKey(const uint8 *pubEncryptedData, uint32 cubEncryptedData, uint8 *pubPlaintextData,
                              uint32 *pcubPlaintextData, const CRSAPrivateKey &rsaKey, bool bLegacyPKCSv15)
{
    uint32 cub = rsaKey.GetRawData(nullptr);
    CKCryptoSecureBuffer buf;
    if (cub == 0 || !buf.Alloc(cub) || rsaKey.GetRawData(buf.Base()) != cub)
        return false;
    return CCrypto::RSADecrypt(pubEncryptedData, cubEncryptedData, pubPlaintextData, pcubPlaintextData, buf.Base(), cub,
                               bLegacyPKCSv15);
}

bool CCrypto::RSADecrypt(const uint8 *pubEncryptedData, uint32 cubEncryptedData, uint8 *pubPlaintextData,
                         uint32 *pcubPlaintextData, const CRSAPrivateKey &rsaKey)
{
    return RSADecryptWithKey(pubEncryptedData, cubEncryptedData, pubPlaintextData, pcubPlaintextData, rsaKey, false);
}

bool CCrypto::RSADecryptPKCS1(const uint8 *pubEncryptedData, uint32 cubEncryptedData, uint8 *pubPlaintextData,
                              uint32 *pcubPlaintextData, const CRSAPrivateKey &rsaKey)
{
    return RSADecryptWithKey(pubEncryptedData, cubEncryptedData, pubPlaintextData, pcubPlaintextData, rsaKey, true);
}

bool CCrypto::RSASign(const uint8 *pubData, uint32 cubData, uint8 *pubSignature, uint32 *pcubSignature,
                      const CRSAPrivateKey &rsaKey)
{
    ReportOnExit report{ "CCrypto::RSASign" };
    OpenSSLWrapper_Init();
    return SignDigest(pubData, cubData, pubSignature, pcubSignature, rsaKey, false);
}

bool CCrypto::RSAVerifySignature(const uint8 *pubData, uint32 cubData, const uint8 *pubSignature, uint32 cubSignature,
                                 const CRSAPublicKey &rsaKey)
{
    ReportOnExit report{ "CCrypto::RSAVerifySignature" };
    OpenSSLWrapper_Init();
    return VerifyDigest(pubData, cubData, pubSignature, cubSignature, rsaKey, false);
}

bool CCrypto::RSASignSHA256(const uint8 *pubData, uint32 cubData, uint8 *pubSignature, uint32 *pcubSignature,
                            const CRSAPrivateKey &rsaKey)
{
    ReportOnExit report{ "CCrypto::RSASignSHA256" };
    OpenSSLWrapper_Init();
    return SignDigest(pubData, cubData, pubSignature, pcubSignature, rsaKey, true);
}

bool CCrypto::RSAVerifySignatureSHA256(const uint8 *pubData, uint32 cubData, const uint8 *pubSignature,
                                       uint32 cubSignature, const CRSAPublicKey &rsaKey)
{
    ReportOnExit report{ "CCrypto::RSAVerifySignatureSHA256" };
    OpenSSLWrapper_Init();
    return VerifyDigest(pubData, cubData, pubSignature, cubSignature, rsaKey, true);
}

bool CCrypto::RSAPublicDecrypt_NoPadding_DEPRECATED(const uint8 *pubEncryptedData, uint32 cubEncryptedData,
                                                    uint8 *pubPlaintextData, uint32 *pcubPlaintextData,
                                                    const CRSAPublicKey &rsaKey)
{
    ReportOnExit report{ "CCrypto::RSAPublicDecrypt_NoPadding_DEPRECATED" };
    OpenSSLWrapper_Init();
    Assert(cubEncryptedData > 0);
    if (cubEncryptedData == 0 || !pubEncryptedData || !pubPlaintextData || !pcubPlaintextData)
        return false;
    PKeyHolder key;
    int k = 0;
    if (!BHoldAcceptableKey(DecodePublicKey(rsaKey), &key, &k))
        return false;
    PKeyCtxHolder ctx;
    ctx.p = EVP_PKEY_CTX_new(key.p, nullptr);
    CKCryptoSecureBuffer scratch;
    size_t cubOut = static_cast<size_t>(k);
    bool bOK = ctx.p && scratch.Alloc(cubOut) && EVP_PKEY_verify_recover_init(ctx.p) == 1 &&
               EVP_PKEY_CTX_set_rsa_padding(ctx.p, RSA_NO_PADDING) == 1 &&
               EVP_PKEY_verify_recover(ctx.p, scratch.Base(), &cubOut, pubEncryptedData, cubEncryptedData) == 1 &&
               cubOut == static_cast<size_t>(k);
    ERR_clear_error();
    if (!bOK)
        return false;
    while (cubOut > 0 && scratch.Base()[cubOut - 1] == 0)
        --cubOut;
    if (*pcubPlaintextData < cubOut)
        return false;
    memcpy(pubPlaintextData, scratch.Base(), cubOut);
    *pcubPlaintextData = static_cast<uint32>(cubOut);
    return true;
}

bool CCrypto::RSAGenerateKeys(uint32 cKeyBits, CRSAPublicKey &rsaKeyPublic, CRSAPrivateKey &rsaKeyPrivate)
{
    ReportOnExit report{ "CCrypto::RSAGenerateKeys" };
    OpenSSLWrapper_Init();
    rsaKeyPublic.Wipe();
    rsaKeyPrivate.Wipe();
    if (cKeyBits > 0x7FFFFFFF)
        return false;

    PKeyCtxHolder ctx;
    ctx.p = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
    PKeyHolder key;
    if (!ctx.p || EVP_PKEY_keygen_init(ctx.p) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.p, static_cast<int>(cKeyBits)) != 1 || EVP_PKEY_keygen(ctx.p, &key.p) != 1)
        return false;

    int lengthToEncodePriv = WritePKCS8RSAPrivateKey(key.p, nullptr);
    if (!(lengthToEncodePriv > 0 && lengthToEncodePriv < 1024 * 1024)) {
        AssertMsg(false, "lengthToEncodePriv > 0 && lengthToEncodePriv < 1024*1024");
        return false;
    }
    CKCryptoSecureBuffer mem;
    if (!mem.Alloc(static_cast<size_t>(lengthToEncodePriv) + 1))
        return false;
    uint8 *pPtr = mem.Base();
    WritePKCS8RSAPrivateKey(key.p, &pPtr);
    Assert(pPtr == mem.Base() + lengthToEncodePriv);
    rsaKeyPrivate.SetRawData(mem.Base(), static_cast<size_t>(lengthToEncodePriv));
    mem.Free();

    StorePublicKey(key.p, &rsaKeyPublic);
    return rsaKeyPublic.IsValid() && rsaKeyPrivate.IsValid();
}
