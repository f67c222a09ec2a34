// Key objects of the crypto layer: RSA keys held as DER bytes and Curve25519 keys held as 32 raw
// bytes, behind one interface. No copy of key material outlives its use: stored bytes are zeroed
// before they are freed, temporaries are zeroed, and the loaders zero the caller's input text.
// Key objects are not locked; readers may share one, writers need exclusive access.
#pragma once

#include <cstddef>
#include <string>

#include "kbase/ktypes.h"

enum ECryptoKeyType
{
    k_ECryptoKeyTypeInvalid = 0,
    k_ECryptoKeyTypeRSAPublic = 1,
    k_ECryptoKeyTypeRSAPrivate = 2,
    k_ECryptoKeyTypeSigningPublic = 3,
    k_ECryptoKeyTypeSigningPrivate = 4,
    k_ECryptoKeyTypeKeyExchangePublic = 5,
    k_ECryptoKeyTypeKeyExchangePrivate = 6,
};

constexpr uint32 k_cubEd25519Signature = 64;
typedef uint8 CryptoSignature_t[64];

class CCryptoKeyBase
{
public:
    virtual ~CCryptoKeyBase() {}
    CCryptoKeyBase(const CCryptoKeyBase &) = delete;
    CCryptoKeyBase &operator=(const CCryptoKeyBase &) = delete;

    ECryptoKeyType GetKeyType() const { return m_eKeyType; }

    // Whether the key holds bytes; false once wiped or after a failed load.
    virtual bool IsValid() const = 0;
    virtual void Wipe() = 0;
    // Returns the raw length (0 for an empty key); copies the bytes when pData is given.
    virtual uint32 GetRawData(void *pData) const = 0;
    // Loads the key from its text form (where the key type has one) and zeroes the caller's text
    // (cbBuffer bytes) whatever the result. False when the text does not hold such a key; a type
    // without a text form fails an assertion, is wiped and gives false.
    virtual bool LoadFromBuffer(void *pBuffer, size_t cbBuffer);

    // Wipe, then store a copy; the caller's bytes are not touched. False, with the key empty, for
    // null or empty data, a length the type refuses, or no memory.
    bool SetRawData(const void *pData, size_t cbData);
    // As SetRawData (false for the same reasons), then zero the caller's bytes whatever the result.
    bool SetRawDataAndWipeInput(void *pData, size_t cbData);
    // The key from hex or Base64 text (characters outside the alphabet skipped). False, with the
    // key empty, for null text, text that decodes to nothing the type takes, or no memory.
    bool SetFromHexString(const char *pchEncodedKey);
    bool SetFromBase64String(const char *pchEncodedKey);
    // The raw bytes as a string (not wiped later: the caller's to protect). False, with an empty
    // result, for an empty key or no memory.
    bool GetRawDataAsStdString(std::string *pResult) const;
    bool operator==(const CCryptoKeyBase &rhs) const;
    bool operator!=(const CCryptoKeyBase &rhs) const { return !(*this == rhs); }
    // Whether the key's bytes are exactly these (compared in constant time); true for two empty
    // values, false for a length that differs or null data.
    bool BRawDataEquals(const void *pData, size_t cbData) const;
    // A copy of x's bytes (x of the same type, else a failed assertion); an empty x, or a copy
    // that cannot be stored (a failed assertion), leaves this key empty.
    void CopyFrom(const CCryptoKeyBase &x);
    bool BCacheRawData() { return IsValid(); } // as IsValid: false for an empty key

protected:
    explicit CCryptoKeyBase(ECryptoKeyType eKeyType) : m_eKeyType(eKeyType) {}
    // Replaces the stored bytes; false, with the key empty, when the length is not one this type
    // accepts, the data is null or there is no memory.
    virtual bool StoreRawData(const void *pData, size_t cbData) = 0;

    const ECryptoKeyType m_eKeyType;
};

class CCryptoKeyBase_RawBuffer : public CCryptoKeyBase
{
public:
    ~CCryptoKeyBase_RawBuffer() override;
    // As the interface: false for an empty key; GetRawData gives 0 then.
    bool IsValid() const override;
    void Wipe() override;
    uint32 GetRawData(void *pData) const override;

protected:
    explicit CCryptoKeyBase_RawBuffer(ECryptoKeyType eKeyType) : CCryptoKeyBase(eKeyType) {}
    // Any length from 1 to 4 GiB - 1; false, with the key empty, otherwise or without memory.
    bool StoreRawData(const void *pData, size_t cbData) override;

    uint8 *m_pData = nullptr;
    uint32 m_cbData = 0;
};

// ---- RSA ----

class CRSAKeyBase : public CCryptoKeyBase_RawBuffer
{
public:
    // PEM ("PRIVATE KEY" / "PUBLIC KEY"), bare Base64 starting "MI", raw DER starting 30 82, or
    // hex text starting "3082". False when it is none of them (the key is then left as it was) or
    // does not decode (the key empty). The bytes are not parsed here: a DER that is no key is
    // found out when it is used.
    bool LoadFromBuffer(void *pBuffer, size_t cbBuffer) override;
    // PEM text of the DER bytes; a null output reports the size needed. False for an empty key
    // and as CCrypto::WritePEM.
    bool GetAsPEMText(char *pchPEMData, uint32 cubPEMData, uint32 *pcubPEMData) const;

protected:
    explicit CRSAKeyBase(ECryptoKeyType eKeyType) : CCryptoKeyBase_RawBuffer(eKeyType) {}
};

// DER SubjectPublicKeyInfo.
class CRSAPublicKey : public CRSAKeyBase
{
public:
    CRSAPublicKey() : CRSAKeyBase(k_ECryptoKeyTypeRSAPublic) {}
    ~CRSAPublicKey() override { Wipe(); }

    // Big-endian, without a leading zero byte; copied only when pOut is large enough. 0 when
    // the bytes do not parse (or the key is empty).
    uint32 GetModulus(uint8 *pOut, uint32 cubOut) const;
    uint32 GetExponent(uint8 *pOut, uint32 cubOut) const;
    // The modulus width in bytes; 0 when the bytes do not parse.
    uint32 GetModulusBytes() const;
    uint32 GetCiphertextBlockSize() const { return GetModulusBytes(); } // as GetModulusBytes: 0 when unparsed
    // The largest OAEP block (modulus - 42 bytes); 0 when the bytes do not parse.
    uint32 GetMaxPlaintextBlockSize() const;
};

// DER PKCS#8 PrivateKeyInfo (rsaEncryption, unencrypted).
class CRSAPrivateKey : public CRSAKeyBase
{
public:
    CRSAPrivateKey() : CRSAKeyBase(k_ECryptoKeyTypeRSAPrivate) {}
    ~CRSAPrivateKey() override { Wipe(); }

    // The modulus width in bytes; 0 when the key does not decode.
    uint32 GetModulusBytes() const;
    // The target is wiped first and stays empty on failure.
    void GetPublicKey(CRSAPublicKey *pPublicKey) const;
};

// ---- Curve25519 ----

class CEC25519KeyBase : public CCryptoKeyBase_RawBuffer
{
protected:
    explicit CEC25519KeyBase(ECryptoKeyType eKeyType) : CCryptoKeyBase_RawBuffer(eKeyType) {}
    // Exactly 32 bytes; false, with the key empty, for any other length.
    bool StoreRawData(const void *pData, size_t cbData) override;
};

class CEC25519PublicKeyBase : public CEC25519KeyBase
{
protected:
    explicit CEC25519PublicKeyBase(ECryptoKeyType eKeyType) : CEC25519KeyBase(eKeyType) {}
};

class CEC25519PrivateKeyBase : public CEC25519KeyBase
{
public:
    ~CEC25519PrivateKeyBase() override;
    void Wipe() override;
    // Stores the cached public key in a target of the pairing type; the target is wiped first.
    // False, the target empty, for a target of another type (a failed assertion) or an empty key.
    bool GetPublicKey(CEC25519PublicKeyBase *pPublicKey) const;
    // Whether publicKey is of the pairing type and holds this key's public half; false when
    // either is empty.
    bool MatchesPublicKey(const CEC25519PublicKeyBase &publicKey) const;
    // The cached public half (32 bytes, zero while the key is empty); never null.
    const uint8 *GetPublicKeyRawData() const { return m_ubPublicKey; }

protected:
    explicit CEC25519PrivateKeyBase(ECryptoKeyType eKeyType) : CEC25519KeyBase(eKeyType) {}
    // As the base, also working out the public half; false, with the key empty, when that fails.
    bool StoreRawData(const void *pData, size_t cbData) override;
    // False for an empty key or when OpenSSL refuses the bytes (or, after a failed assertion,
    // for a type that is no private key).
    bool CachePublicKey();

    uint8 m_ubPublicKey[32] = {};
};

// X25519.
class CECKeyExchangePublicKey : public CEC25519PublicKeyBase
{
public:
    CECKeyExchangePublicKey() : CEC25519PublicKeyBase(k_ECryptoKeyTypeKeyExchangePublic) {}
    ~CECKeyExchangePublicKey() override { Wipe(); }
};

class CECKeyExchangePrivateKey : public CEC25519PrivateKeyBase
{
public:
    CECKeyExchangePrivateKey() : CEC25519PrivateKeyBase(k_ECryptoKeyTypeKeyExchangePrivate) {}
    ~CECKeyExchangePrivateKey() override { Wipe(); }
};

// Ed25519.
class CECSigningPublicKey : public CEC25519PublicKeyBase
{
public:
    CECSigningPublicKey() : CEC25519PublicKeyBase(k_ECryptoKeyTypeSigningPublic) {}
    ~CECSigningPublicKey() override { Wipe(); }

    // False when the signature does not verify, and for an empty key (a failed assertion).
    bool VerifySignature(const void *pData, size_t cbData, const uint8 *pSignature64) const;
    // "ssh-ed25519 <Base64>[ <comment>]"; a null output reports the size needed. False for an
    // empty key or an output smaller than that size (nothing written).
    bool WriteOpenSSHPublicKeyText(char *pchText, uint32 cbText, uint32 *pcbNeeded, const char *pszComment) const;
    // The key from "ssh-ed25519 AAAA..." text. False, with the key empty, for null, empty or
    // over-long text, another form, or a blob that is no Ed25519 key.
    bool ParseSSHPublicKeyText(const char *pchText, size_t cbText);
    // As ParseSSHPublicKeyText, the caller's text zeroed afterwards whatever the result.
    bool LoadFromBuffer(void *pBuffer, size_t cbBuffer) override;
};

class CECSigningPrivateKey : public CEC25519PrivateKeyBase
{
public:
    CECSigningPrivateKey() : CEC25519PrivateKeyBase(k_ECryptoKeyTypeSigningPrivate) {}
    ~CECSigningPrivateKey() override { Wipe(); }

    // An empty key (after a failed assertion) or a signing failure writes 64 zero bytes.
    void GenerateSignature(const void *pData, size_t cbData, uint8 *pSignatureOut64) const;
    // Unencrypted "OPENSSH PRIVATE KEY" text; a null output reports the size needed. False for an
    // empty key or as CCrypto::WritePEM for an output too small.
    bool WriteOpenSSHPrivateKeyText(char *pchText, uint32 cbText, uint32 *pcbNeeded) const;
    // The key from unencrypted OpenSSH text. False, with the key empty, for anything else: no PEM
    // body, an encrypted key (a failed assertion), more than one key, or halves that disagree.
    bool ParseOpenSSHPrivateKey(const char *pchText, size_t cbText);
    // As ParseOpenSSHPrivateKey, the caller's text zeroed afterwards whatever the result.
    bool LoadFromBuffer(void *pBuffer, size_t cbBuffer) override;
};
