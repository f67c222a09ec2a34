// The crypto layer: static entry points of CCrypto (set-up, random numbers, digests, MACs,
// AES-CBC, AES-GCM/ECB one-shots, RSA, X25519, text encodings) and the keyed symmetric cipher
// contexts. Key objects live in cryptokeys.h, which this header includes.
//
// Conventions of every function here: output goes into caller buffers; where an output length is
// passed by pointer it holds the capacity on entry and the bytes written on success; results are
// bool unless stated. Key material is zeroed before it is freed and temporary copies are zeroed
// after use. A decryption that fails leaves no plaintext in the caller's buffer. Bad arguments
// (null pointers, short buffers, wrong key lengths) fail silent assertions (kbase/dbg.h) and give
// false; nothing here logs. A random source that cannot be read ends the process (see
// kbase/urandom.h), so the random functions never fail.
//
// CCrypto::Init must be the first thing a process does, before anything else (libcurl in
// particular) touches OpenSSL: OpenSSL accepts the wiping memory hooks only before its first
// allocation. Every entry point here that uses OpenSSL also runs the set-up itself, so a process
// whose first OpenSSL user is this layer is covered without an explicit call.
#pragma once

#include <cstddef>

#include "kbase/ktypes.h"
#include "common/crypto/cryptokeys.h"

class CUtlString;
class CUtlBuffer;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// AES block and IV size, and the two key lengths of the AES-CBC functions.
constexpr uint32 k_nSymmetricBlockSize = 16;
constexpr uint32 k_nSymmetricIVSize = 16;
constexpr uint32 k_nSymmetricKeyLen128 = 16;
constexpr uint32 k_nSymmetricKeyLen256 = 32;

constexpr uint32 k_cubMD5Digest = 16;
constexpr uint32 k_cubSHA1Digest = 20;
constexpr uint32 k_cubSHA256Digest = 32;
constexpr uint32 k_cubSHA512Digest = 64;

typedef uint8 MD5Digest_t[16];
typedef uint8 SHADigest_t[20];
typedef uint8 SHA256Digest_t[32];
typedef uint8 SHA512Digest_t[64];

class CCrypto
{
public:
    // ---- Set-up and randomness ----

    // One-time set-up of OpenSSL (memory hooks, library initialisation, random method). Safe to
    // call any number of times from any thread; only the first call does the work.
    static void Init();

    // Bytes from /dev/urandom.
    static void FillRandomBytes(void *pubDest, uint64 cubDest);
    static void FillRandomUint64(uint64 *pValue);
    // cchBuffer - 1 characters of "A-Za-z0-9+/" and a NUL; nothing for a size of 0 or less.
    static void GenerateRandomString(char *pchBuffer, int32 cchBuffer);
    // Uniform value in 0..uMax inclusive (0 for a uMax of 0); never fails.
    static uint64 GenerateRandomNumber(uint64 uMax);
    // SipHash-2-4 with 64-bit output under a 16-byte key; never fails.
    static uint64 SipHash24(const void *pData, uint64 cubData, const uint8 *pubKey16);

    // ---- Digests, HMAC, PBKDF2 ----

    // Nothing is written for a null output or null data of a non-zero length (after a failed
    // assertion); an empty message is hashed.
    static void SHA1(const uint8 *pubData, uint64 cubData, uint8 *pOutDigest20);
    static void SHA256(const uint8 *pubData, uint64 cubData, uint8 *pOutDigest32);
    // False (nothing written) for null input, zero length or null output.
    static bool MD5(const uint8 *pubInput, uint64 cubInput, uint8 *pOutDigest16);
    // HMACs: the data comes first, the key second. A zero data or key length is the empty
    // message or key. HMACSHA1 is false only when a needed pointer is null.
    static bool HMACSHA1(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint64 cubKey,
                         uint8 *pOutputDigest20);
    // False without writing when a pointer is null or the data or key length is 0.
    static bool HMACSHA256(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint64 cubKey,
                           uint8 *pOutputDigest32);
    // Nothing is written when a needed pointer is null (after a failed assertion).
    static void HMACSHA512(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint64 cubKey,
                           uint8 *pOutputDigest64);
    // False without writing when the key length is 0, the data is null or empty, or a pointer
    // is null.
    static bool HMACMD5(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint64 cubKey,
                        uint8 *pOutputDigest16);
    // One 32-byte block of PBKDF2-HMAC-SHA256; a round count of 0 counts as 1 (after a failed
    // assertion). Nothing is written for a null output or a null password or salt of a non-zero
    // length.
    static void PBKDF2HMACSHA256(const uint8 *pubPassword, uint32 cubPassword, const uint8 *pubSalt,
                                 uint32 cubSalt, uint8 *pOutDigest32, uint32 unRounds);
    // SHA-1 of salt[0..3], the text, salt[4..7]. Nothing is written for null arguments (after a
    // failed assertion) or when the copy cannot be allocated.
    static void SaltedSHA1(const char *pchInput, uint64 cubInput, const uint8 *pSalt8, uint8 *pOutDigest20);
    static void SaltedSHA1OfString(const char *pszInput, const uint8 *pSalt8, uint8 *pOutDigest20);

    // ---- AES-CBC with PKCS#7 padding ----
    // IV-prefixed layout: [AES-ECB(IV)][CBC blocks]; bare layout: [CBC blocks]. Output may be the
    // input buffer (same start address).

    // The IV-prefixed size: the padded blocks plus the IV block. Never fails.
    static uint32 GetAESCBCEncryptedSize(uint32 cubPlaintextData);
    // Encryption with a random IV (AESCBCEncrypt) or the given one. False, *pcubEncryptedData
    // unchanged, for null arguments, an IV shorter than a block, a key of another length than 16
    // or 32 bytes, or an output smaller than the padded size (after a failed assertion each).
    static bool AESCBCEncrypt(const uint8 *pubPlaintextData, uint32 cubPlaintextData,
                              uint8 *pubEncryptedData, uint32 *pcubEncryptedData,
                              const uint8 *pubKey, uint32 cubKey);
    static bool AESCBCEncryptWithIV(const uint8 *pubPlaintextData, uint32 cubPlaintextData,
                                    const uint8 *pIV, uint32 cubIV,
                                    uint8 *pubEncryptedData, uint32 *pcubEncryptedData,
                                    const uint8 *pubKey, uint32 cubKey);
    static bool AESCBCEncryptWithIVNoPrefix(const uint8 *pubPlaintextData, uint32 cubPlaintextData,
                                            const uint8 *pIV, uint32 cubIV,
                                            uint8 *pubEncryptedData, uint32 *pcubEncryptedData,
                                            const uint8 *pubKey, uint32 cubKey);
    // Decryption; the padding is checked in time that does not depend on it (unless
    // bVerifyPaddingBytes is false: then only its length byte is read). False, with
    // *pcubPlaintextData unchanged and nothing decrypted left in the output, for null arguments,
    // a key of a wrong length, a size that is no whole number of blocks (or too short for the
    // IV), an output too small, or a padding that does not check. A plaintext shorter than the
    // output is followed by a 0 byte.
    static bool AESCBCDecrypt(const uint8 *pubEncryptedData, uint32 cubEncryptedData,
                              uint8 *pubPlaintextData, uint32 *pcubPlaintextData,
                              const uint8 *pubKey, uint32 cubKey);
    static bool AESCBCDecryptRecoverIV(const uint8 *pubEncryptedData, uint32 cubEncryptedData,
                                       uint8 *pubPlaintextData, uint32 *pcubPlaintextData,
                                       uint8 *pubIV, uint32 cubIV,
                                       const uint8 *pubKey, uint32 cubKey, bool bVerifyPaddingBytes);
    static bool AESCBCDecryptWithIV(const uint8 *pubEncryptedData, uint32 cubEncryptedData,
                                    const uint8 *pIV, uint32 cubIV,
                                    uint8 *pubPlaintextData, uint32 *pcubPlaintextData,
                                    const uint8 *pubKey, uint32 cubKey, bool bVerifyPaddingBytes);
    // As AESCBCEncryptWithIV (bWriteIV) or AESCBCEncryptWithIVNoPrefix, failures included.
    static bool AESCBCEncryptInternal(const uint8 *pubPlaintextData, uint32 cubPlaintextData,
                                      const uint8 *pIV, uint32 cubIV,
                                      uint8 *pubEncryptedData, uint32 *pcubEncryptedData,
                                      const uint8 *pubKey, uint32 cubKey, bool bWriteIV);
    // The common decryptor: pCtx is an AES-CBC decryption context keyed without padding. Failures
    // as AESCBCDecrypt (the output wiped, *pcubPlaintextData unchanged).
    static bool AESCBCDecryptInternal(const uint8 *pubEncryptedData, uint32 cubEncryptedData,
                                      uint8 *pubPlaintextData, uint32 *pcubPlaintextData,
                                      EVP_CIPHER_CTX *pCtx, const uint8 *pIV, bool bVerifyPaddingBytes);

    // ---- AES-GCM and AES-ECB one-shots (see the context classes below) ----
    // A context made and keyed for one call: false when the key or IV length is refused (after a
    // failed assertion), otherwise as the context's Encrypt or Decrypt.
    static bool AESGCMEncryptOneShot(const void *pPlaintextData, uint32 cbPlaintextData,
                                     const void *pIV, uint32 cbIV,
                                     void *pEncryptedDataAndTag, uint32 *pcbEncryptedDataAndTag,
                                     const void *pKey, uint32 cbKey,
                                     const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData,
                                     uint32 cbTag);
    static bool AESGCMDecryptOneShot(const void *pEncryptedDataAndTag, uint32 cbEncryptedDataAndTag,
                                     const void *pIV, uint32 cbIV,
                                     void *pPlaintextData, uint32 *pcbPlaintextData,
                                     const void *pKey, uint32 cbKey,
                                     const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData,
                                     uint32 cbTag);
    static bool AESECBEncryptOneShot(const void *pPlaintextData, uint32 cbPlaintextData,
                                     void *pEncryptedData, uint32 *pcbEncryptedData,
                                     const void *pKey, uint32 cbKey);
    static bool AESECBDecryptOneShot(const void *pEncryptedData, uint32 cbEncryptedData,
                                     void *pPlaintextData, uint32 *pcbPlaintextData,
                                     const void *pKey, uint32 cbKey);

    // ---- RSA (keys as DER: SubjectPublicKeyInfo and PKCS#8) ----

    // Every RSA entry refuses a key that does not decode or whose modulus is outside the
    // accepted widths (the latter after the failed assertion "Invalid RSA modulus: N bytes wide").
    //
    // OAEP (SHA-1) in blocks of at most modulus - 42 bytes, each giving one modulus-sized block.
    // False for empty or null input, an output too small (a failed assertion) or a refused key;
    // when OpenSSL fails on the way the output is wiped and *pcubEncryptedData set to 0.
    static bool RSAEncrypt(const uint8 *pubPlaintextData, uint32 cubPlaintextData,
                           uint8 *pubEncryptedData, uint32 *pcubEncryptedData, const CRSAPublicKey &rsaKey);
    // OAEP (or PKCS#1 v1.5 with bLegacyPKCSv15) decryption block by block. False for null or
    // empty input, an output smaller than the blocks' room (a failed assertion) or a refused key,
    // and when a block does not decrypt: the output is then wiped and *pcubPlaintextData set to 0.
    static bool RSADecrypt(const uint8 *pubEncryptedData, uint32 cubEncryptedData,
                           uint8 *pubPlaintextData, uint32 *pcubPlaintextData,
                           const uint8 *pubPrivateKey, uint32 cubPrivateKey, bool bLegacyPKCSv15);
    // As the RSADecrypt above with the key object's bytes (OAEP, or PKCS#1 v1.5 for RSADecryptPKCS1);
    // false for an empty key too.
    static bool RSADecrypt(const uint8 *pubEncryptedData, uint32 cubEncryptedData,
                           uint8 *pubPlaintextData, uint32 *pcubPlaintextData, const CRSAPrivateKey &rsaKey);
    static bool RSADecryptPKCS1(const uint8 *pubEncryptedData, uint32 cubEncryptedData,
                                uint8 *pubPlaintextData, uint32 *pcubPlaintextData, const CRSAPrivateKey &rsaKey);
    // PKCS#1 v1.5 signatures over SHA-1 and SHA-256. Signing is false for null arguments, a
    // refused key, a signature buffer smaller than the modulus (a failed assertion) or an OpenSSL
    // failure (*pcubSignature unchanged); verifying is false for a signature that does not check
    // and for any of those.
    static bool RSASign(const uint8 *pubData, uint32 cubData, uint8 *pubSignature, uint32 *pcubSignature,
                        const CRSAPrivateKey &rsaKey);
    static bool RSAVerifySignature(const uint8 *pubData, uint32 cubData, const uint8 *pubSignature,
                                   uint32 cubSignature, const CRSAPublicKey &rsaKey);
    static bool RSASignSHA256(const uint8 *pubData, uint32 cubData, uint8 *pubSignature, uint32 *pcubSignature,
                              const CRSAPrivateKey &rsaKey);
    static bool RSAVerifySignatureSHA256(const uint8 *pubData, uint32 cubData, const uint8 *pubSignature,
                                         uint32 cubSignature, const CRSAPublicKey &rsaKey);
    // The raw public-key operation with trailing zero bytes dropped. False for null or empty
    // input, a refused key, an operation that fails or an output too small (nothing written).
    static bool RSAPublicDecrypt_NoPadding_DEPRECATED(const uint8 *pubEncryptedData, uint32 cubEncryptedData,
                                                      uint8 *pubPlaintextData, uint32 *pcubPlaintextData,
                                                      const CRSAPublicKey &rsaKey);
    // New key pair with public exponent 65537; both keys are wiped first. False when OpenSSL
    // refuses the size or fails, or a key cannot be stored: the keys may then be empty or half
    // made, so a caller drops both.
    static bool RSAGenerateKeys(uint32 cKeyBits, CRSAPublicKey &rsaKeyPublic, CRSAPrivateKey &rsaKeyPrivate);

    // ---- Curve25519 ----

    // Output = SHA-256 of the X25519 shared secret. On an empty key or a degenerate (all-zero)
    // shared secret the output is 32 random bytes and the result false.
    static bool DeriveX25519SharedKey(const CECKeyExchangePrivateKey &localPrivateKey,
                                      const CECKeyExchangePublicKey &remotePublicKey, uint8 *pOutSharedKey32);
    // A fresh pair from random bytes (pPublicKey may be null for key exchange). A key that cannot
    // be stored fails an assertion and is left empty.
    static void MakeKeyExchangeKeyPair(CECKeyExchangePublicKey *pPublicKey, CECKeyExchangePrivateKey *pPrivateKey);
    static void MakeSigningKeyPair(CECSigningPublicKey *pPublicKey, CECSigningPrivateKey *pPrivateKey);

    // ---- Hex, Base64 and PEM text ----

    // Upper-case hex and a NUL; capacity must be at least 2 * length + 1. False with an empty
    // text when it is smaller (a failed assertion) or the data is null; false, nothing written,
    // for a null or empty output.
    static bool HexEncode(const void *pData, uint32 cubData, char *pchEncodedData, uint32 cchEncodedData);
    // Non-hex characters are skipped; a lone last digit is dropped. False for null arguments and
    // when the bytes do not fit the capacity (a failed assertion; the output then holds the bytes
    // that fitted and *pcubDecodedData is unchanged).
    static bool HexDecode(const char *pchData, void *pDecodedData, uint32 *pcubDecodedData);
    // Size needed by Base64Encode, terminating NUL included; never fails (0xFFFFFFFF when it
    // passes 32 bits).
    static uint32 Base64EncodedSize(uint64 cubData, const char *pszLineBreak);
    // A line break after every 72 characters and once at the end; null or "" for none. A null
    // output with capacity 0 reports the size needed. False for a null size pointer or null data
    // of a non-zero length; when the output is too small, false with the text cut (terminated),
    // the size needed in *pcchEncodedData and a failed assertion.
    static bool Base64Encode(const void *pData, uint32 cubData, char *pchEncodedData, uint32 *pcchEncodedData,
                             const char *pszLineBreak);
    // As Base64Encode with "\n" line breaks or none; a capacity too small also fails an assertion.
    static bool Base64EncodeLines(const void *pData, uint32 cubData, char *pchEncodedData, uint64 cchEncodedData,
                                  bool bInsertLineBreaks);
    // *ppchEncoded receives a new[] text of exactly Base64EncodedSize bytes owned by the caller
    // (delete[]); it is also returned. Never null; the text is empty when the encoding failed
    // (null data of a non-zero length).
    static char *Base64EncodeAlloc(char **ppchEncoded, const void *pData, uint32 cubData, const char *pszLineBreak);
    // Whitespace is skipped; '=' or a NUL ends the data. A null output counts bytes only; null
    // text decodes as nothing (true). False for a null size pointer; for a character outside the
    // alphabet unless bIgnoreInvalidCharacters (*pcubDecodedData = the bytes written before it);
    // and when the output is full (a failed assertion, *pcubDecodedData = its capacity).
    static bool Base64Decode(const char *pchData, uint64 cchDataMax, void *pDecodedData,
                             uint32 *pcubDecodedData, bool bIgnoreInvalidCharacters);
    static bool Base64DecodeString(const char *pszData, void *pDecodedData, uint32 *pcubDecodedData,
                                   bool bIgnoreInvalidCharacters);
    // URL-safe alphabet ('-' '_'), no padding. strOut is emptied for no data and when the buffer
    // cannot be allocated.
    static void Base64UrlEncode(CUtlString &strOut, const void *pData, uint32 cubData);
    // cchData 0xFFFFFFFF: the text ends at its NUL. Invalid characters are ignored. False for
    // null arguments, a length that leaves one lone character (4n + 1), no memory for the padded
    // copy, or as Base64Decode for an output that is full.
    static bool Base64UrlDecode(void *pDecodedData, uint32 *pcubDecodedData, const char *pchData, uint32 cchData);
    // Body between "-----BEGIN label-----" and "-----END label-----"; *pcch is the text length on
    // entry and the body length on return. Null (*pcch unchanged) when either marker is missing
    // within the length, the body is empty, or an argument is null or *pcch is 0.
    static const char *LocatePEMBody(const char *pchPEM, uint32 *pcch, const char *pszLabel);
    // PEM armour with CR LF line ends. A null output only reports the size needed. False when
    // the output is smaller than that size (nothing written) or the size passes 32 bits.
    static bool WritePEM(char *pchPEMData, uint32 cchPEMData, uint32 *pcchPEMDataNeeded,
                         const void *pData, uint32 cubData, const char *pszLabel);
};

// Decodes Base64 text (invalid characters ignored) into the buffer and sets its put position.
// False when the text is too long for a buffer (over 2 GiB of bytes), the buffer cannot grow
// to it, or the decoding fails; the put position is then not moved.
bool DecodeBase64ToBuffer(const char *pchData, uint32 cchData, CUtlBuffer &buf);
// Matches one PEM marker line ("BEGIN" or "END", then the label if given) at *ppch and moves
// the cursor past it. False, the cursor unmoved, when the text at *ppch (within pchEnd) is no
// such line.
bool MatchPEMMarker(const char **ppch, const char *pchEnd, const char *pszKeyword, const char *pszLabel);

// ---- Keyed symmetric cipher contexts ----

class ISymmetricEncryptContext
{
public:
    virtual ~ISymmetricEncryptContext() {}
    // False when the context is not keyed or the output is too small (both after a failed
    // assertion), or the cipher fails; see the classes below.
    virtual bool Encrypt(const void *pPlaintextData, uint32 cbPlaintextData, const void *pIV,
                         void *pEncryptedDataAndTag, uint32 *pcbEncryptedDataAndTag,
                         const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData) = 0;
};

class ISymmetricDecryptContext
{
public:
    virtual ~ISymmetricDecryptContext() {}
    // False, with *pcbPlaintextData 0 and nothing decrypted left in the output, when the context
    // is not keyed, the sizes do not fit, or the data does not check; see the classes below.
    virtual bool Decrypt(const void *pEncryptedDataAndTag, uint32 cbEncryptedDataAndTag, const void *pIV,
                         void *pPlaintextData, uint32 *pcbPlaintextData,
                         const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData) = 0;
};

// Owns one OpenSSL cipher context. Not safe for concurrent calls.
class SymmetricCryptContextBase
{
public:
    SymmetricCryptContextBase() = default;
    ~SymmetricCryptContextBase() { Wipe(); }
    SymmetricCryptContextBase(const SymmetricCryptContextBase &) = delete;
    SymmetricCryptContextBase &operator=(const SymmetricCryptContextBase &) = delete;

    // Frees the cipher context (OpenSSL wipes the key schedule) and forgets the lengths.
    void Wipe();

protected:
    EVP_CIPHER_CTX *m_ctx = nullptr;
    uint32 m_cbIV = 0;
    uint32 m_cbTag = 0;
};

class AES_GCM_CipherContext : public SymmetricCryptContextBase
{
public:
    // Key of 16, 24 or 32 bytes selects AES-128/192/256-GCM. False, with the context wiped, for
    // another key length or an IV length of 0 (both after a failed assertion), a null key, or
    // when OpenSSL refuses.
    bool InitCipher(const void *pKey, uint32 cbKey, uint32 cbIV, uint32 cbTag, bool bEncrypt);
};

class AES_ECB_CipherContext : public SymmetricCryptContextBase
{
public:
    // Key of 16, 24 or 32 bytes; PKCS#7 padding. False, with the context wiped, for another key
    // length (a failed assertion), a null key, or when OpenSSL refuses.
    bool InitCipher(const void *pKey, uint32 cbKey, bool bEncrypt);
};

class AES_GCM_EncryptContext : public AES_GCM_CipherContext, public ISymmetricEncryptContext
{
public:
    ~AES_GCM_EncryptContext() override { Wipe(); }
    // The ciphertext then the tag. False, with *pcbEncryptedDataAndTag 0 (unchanged when the
    // output is too small), as the interface says.
    bool Encrypt(const void *pPlaintextData, uint32 cbPlaintextData, const void *pIV,
                 void *pEncryptedDataAndTag, uint32 *pcbEncryptedDataAndTag,
                 const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData) override;
};

// A tag that does not verify fails the call and leaves the output zeroed with size 0.
class AES_GCM_DecryptContext : public AES_GCM_CipherContext, public ISymmetricDecryptContext
{
public:
    ~AES_GCM_DecryptContext() override { Wipe(); }
    // As the interface: false for a size shorter than the tag, an output too small, or a tag
    // that does not verify.
    bool Decrypt(const void *pEncryptedDataAndTag, uint32 cbEncryptedDataAndTag, const void *pIV,
                 void *pPlaintextData, uint32 *pcbPlaintextData,
                 const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData) override;
};

class AES_ECB_EncryptContext : public AES_ECB_CipherContext, public ISymmetricEncryptContext
{
public:
    ~AES_ECB_EncryptContext() override { Wipe(); }
    // The IV and the additional data are not used. As the interface: false when the output
    // cannot hold the padded size.
    bool Encrypt(const void *pPlaintextData, uint32 cbPlaintextData, const void *pIV,
                 void *pEncryptedData, uint32 *pcbEncryptedData,
                 const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData) override;
};

class AES_ECB_DecryptContext : public AES_ECB_CipherContext, public ISymmetricDecryptContext
{
public:
    ~AES_ECB_DecryptContext() override { Wipe(); }
    // As the interface: false for an output smaller than the input or a padding that does not
    // check (the output then wiped); the room after the plaintext is zeroed on success.
    bool Decrypt(const void *pEncryptedData, uint32 cbEncryptedData, const void *pIV,
                 void *pPlaintextData, uint32 *pcbPlaintextData,
                 const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData) override;
};
