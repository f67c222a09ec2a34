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

    virtual bool IsValid() const = 0;
    virtual void Wipe() = 0;
    // Returns the raw length; copies the bytes when pData is given.
    virtual uint32 GetRawData(void *pData) const = 0;
    // Loads the key from its text form (where the key type has one) and zeroes the caller's text
    // (cbBuffer bytes) whatever the result.
    virtual bool LoadFromBuffer(void *pBuffer, size_t cbBuffer);

    // Wipe, then store a copy; the caller's bytes are not touched.
    bool SetRawData(const void *pData, size_t cbData);
    // SetRawData, then zero the caller's bytes whatever the result.
    bool SetRawDataAndWipeInput(void *pData, size_t cbData);
    bool SetFromHexString(const char *pchEncodedKey);
    bool SetFromBase64String(const char *pchEncodedKey);
    bool GetRawDataAsStdString(std::string *pResult) const;
    bool operator==(const CCryptoKeyBase &rhs) const;
    bool operator!=(const CCryptoKeyBase &rhs) const { return !(*this == rhs); }
    bool BRawDataEquals(const void *pData, size_t cbData) const;
    void CopyFrom(const CCryptoKeyBase &x);
    bool BCacheRawData() { return IsValid(); }

protected:
    explicit CCryptoKeyBase(ECryptoKeyType eKeyType) : m_eKeyType(eKeyType) {}
    // Replaces the stored bytes; false when the length is not one this type accepts.
    virtual bool StoreRawData(const void *pData, size_t cbData) = 0;

    const ECryptoKeyType m_eKeyType;
};

class CCryptoKeyBase_RawBuffer : public CCryptoKeyBase
{
public:
    ~CCryptoKeyBase_RawBuffer() override;
    bool IsValid() const override;
    void Wipe() override;
    uint32 GetRawData(void *pData) const override;

protected:
    explicit CCryptoKeyBase_RawBuffer(ECryptoKeyType eKeyType) : CCryptoKeyBase(eKeyType) {}
    bool StoreRawData(const void *pData, size_t cbData) override;

    uint8 *m_pData = nullptr;
    uint32 m_cbData = 0;
};

// ---- RSA ----

class CRSAKeyBase : public CCryptoKeyBase_RawBuffer
{
public:
    // PEM ("PRIVATE KEY" / "PUBLIC KEY"), bare Base64 starting "MI", raw DER starting 30 82, or
    // hex text starting "3082".
    bool LoadFromBuffer(void *pBuffer, size_t cbBuffer) override;
    // PEM text of the DER bytes; a null output reports the size needed.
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
    // the bytes do not parse.
    uint32 GetModulus(uint8 *pOut, uint32 cubOut) const;
    uint32 GetExponent(uint8 *pOut, uint32 cubOut) const;
    uint32 GetModulusBytes() const;
    uint32 GetCiphertextBlockSize() const { return GetModulusBytes(); }
    uint32 GetMaxPlaintextBlockSize() const;
};

// DER PKCS#8 PrivateKeyInfo (rsaEncryption, unencrypted).
class CRSAPrivateKey : public CRSAKeyBase
{
public:
    CRSAPrivateKey() : CRSAKeyBase(k_ECryptoKeyTypeRSAPrivate) {}
    ~CRSAPrivateKey() override { Wipe(); }

    uint32 GetModulusBytes() const;
    // The target is wiped first and stays empty on failure.
    void GetPublicKey(CRSAPublicKey *pPublicKey) const;
};

// ---- Curve25519 ----

class CEC25519KeyBase : public CCryptoKeyBase_RawBuffer
{
protected:
    explicit CEC25519KeyBase(ECryptoKeyType eKeyType) : CCryptoKeyBase_RawBuffer(eKeyType) {}
    // Exactly 32 bytes.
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
    bool GetPublicKey(CEC25519PublicKeyBase *pPublicKey) const;
    bool MatchesPublicKey(const CEC25519PublicKeyBase &publicKey) const;
    const uint8 *GetPublicKeyRawData() const { return m_ubPublicKey; }

protected:
    explicit CEC25519PrivateKeyBase(ECryptoKeyType eKeyType) : CEC25519KeyBase(eKeyType) {}
    bool StoreRawData(const void *pData, size_t cbData) override;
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

    bool VerifySignature(const void *pData, size_t cbData, const uint8 *pSignature64) const;
    // "ssh-ed25519 <Base64>[ <comment>]"; a null output reports the size needed.
    bool WriteOpenSSHPublicKeyText(char *pchText, uint32 cbText, uint32 *pcbNeeded, const char *pszComment) const;
    bool ParseSSHPublicKeyText(const char *pchText, size_t cbText);
    bool LoadFromBuffer(void *pBuffer, size_t cbBuffer) override;
};

class CECSigningPrivateKey : public CEC25519PrivateKeyBase
{
public:
    CECSigningPrivateKey() : CEC25519PrivateKeyBase(k_ECryptoKeyTypeSigningPrivate) {}
    ~CECSigningPrivateKey() override { Wipe(); }

    // An empty key writes 64 zero bytes.
    void GenerateSignature(const void *pData, size_t cbData, uint8 *pSignatureOut64) const;
    // Unencrypted "OPENSSH PRIVATE KEY" text; a null output reports the size needed.
    bool WriteOpenSSHPrivateKeyText(char *pchText, uint32 cbText, uint32 *pcbNeeded) const;
    bool ParseOpenSSHPrivateKey(const char *pchText, size_t cbText);
    bool LoadFromBuffer(void *pBuffer, size_t cbBuffer) override;
};
