// Key objects, and the Curve25519 operations on them (X25519 key agreement, Ed25519 signatures)
// over OpenSSL's raw-key EVP interface.
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include "common/crypto/crypto.h"
#include "common/crypto/crypto_internal.h"
#include "common/crypto/opensslwrapper.h"
#include "kbase/dbg.h"

// ---------------------------------------------------------------------------------------------
// Curve25519 primitives

namespace {

bool PublicFromPrivate(int nType, const uint8 *pubPrivate, uint8 *pubPublicOut)
{
    OpenSSLWrapper_Init();
    PKeyHolder key;
    key.p = EVP_PKEY_new_raw_private_key(nType, nullptr, pubPrivate, 32);
    size_t cub = 32;
    return key.p && EVP_PKEY_get_raw_public_key(key.p, pubPublicOut, &cub) == 1 && cub == 32;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CCryptoKeyBase

bool CCryptoKeyBase::LoadFromBuffer(void *pBuffer, size_t cbBuffer)
{
    AssertMsg(false, "Key type %d doesn't know how to load from buffer", static_cast<int>(m_eKeyType));
    Wipe();
    KCryptoWipe(pBuffer, cbBuffer);
    return false;
}

bool CCryptoKeyBase::SetRawData(const void *pData, size_t cbData)
{
    Wipe();
    return StoreRawData(pData, cbData);
}

bool CCryptoKeyBase::SetRawDataAndWipeInput(void *pData, size_t cbData)
{
    bool bResult = SetRawData(pData, cbData);
    KCryptoWipe(pData, cbData);
    return bResult;
}

bool CCryptoKeyBase::SetFromHexString(const char *pchEncodedKey)
{
    Wipe();
    if (!pchEncodedKey)
        return false;
    // The decode buffer is sized by the text, so it lives on the heap, not the stack.
    uint64 cubBuffer = strlen(pchEncodedKey) / 2 + 1;
    CKCryptoSecureBuffer buf;
    if (cubBuffer > 0xFFFFFFFFull || !buf.Alloc(static_cast<size_t>(cubBuffer)))
        return false;
    uint32 cubDecoded = static_cast<uint32>(cubBuffer);
    if (!CCrypto::HexDecode(pchEncodedKey, buf.Base(), &cubDecoded))
        return false;
    return SetRawDataAndWipeInput(buf.Base(), cubDecoded);
}

bool CCryptoKeyBase::SetFromBase64String(const char *pchEncodedKey)
{
    Wipe();
    if (!pchEncodedKey)
        return false;
    uint64 cubBuffer = static_cast<uint64>(strlen(pchEncodedKey)) * 3 / 4 + 1;
    CKCryptoSecureBuffer buf;
    if (cubBuffer > 0xFFFFFFFFull || !buf.Alloc(static_cast<size_t>(cubBuffer)))
        return false;
    uint32 cubDecoded = static_cast<uint32>(cubBuffer);
    if (!CCrypto::Base64DecodeString(pchEncodedKey, buf.Base(), &cubDecoded, true))
        return false;
    return SetRawDataAndWipeInput(buf.Base(), cubDecoded);
}

bool CCryptoKeyBase::GetRawDataAsStdString(std::string *pResult) const
{
    pResult->clear();
    if (!IsValid())
        return false;
    uint32 cub = GetRawData(nullptr);
    CKCryptoSecureBuffer buf;
    if (!buf.Alloc(cub))
        return false;
    if (GetRawData(buf.Base()) != cub) {
        Assert(false);
        return false;
    }
    pResult->assign(reinterpret_cast<const char *>(buf.Base()), cub);
    return true;
}

bool CCryptoKeyBase::BRawDataEquals(const void *pData, size_t cbData) const
{
    uint32 cub = GetRawData(nullptr);
    if (cub != cbData)
        return false;
    if (cub == 0)
        return true;
    CKCryptoSecureBuffer buf;
    if (!pData || !buf.Alloc(cub) || GetRawData(buf.Base()) != cub)
        return false;
    return CRYPTO_memcmp(buf.Base(), pData, cub) == 0;
}

bool CCryptoKeyBase::operator==(const CCryptoKeyBase &rhs) const
{
    if (m_eKeyType != rhs.m_eKeyType)
        return false;
    uint32 cub = rhs.GetRawData(nullptr);
    if (cub == 0)
        return GetRawData(nullptr) == 0;
    CKCryptoSecureBuffer buf;
    if (!buf.Alloc(cub) || rhs.GetRawData(buf.Base()) != cub)
        return false;
    return BRawDataEquals(buf.Base(), cub);
}

void CCryptoKeyBase::CopyFrom(const CCryptoKeyBase &x)
{
    AssertMsg(m_eKeyType == x.m_eKeyType, "m_eKeyType == x.m_eKeyType");
    Wipe();
    uint32 cbData = x.GetRawData(nullptr);
    if (cbData == 0)
        return;
    CKCryptoSecureBuffer tmp;
    if (!tmp.Alloc(cbData))
        return;
    AssertMsg(x.GetRawData(tmp.Base()) == cbData, "x.GetRawData( tmp ) == cbData");
    bool bStored = SetRawDataAndWipeInput(tmp.Base(), cbData);
    AssertMsg(bStored, "SetRawDataAndWipeInput( tmp, cbData )");
}

// ---------------------------------------------------------------------------------------------
// CCryptoKeyBase_RawBuffer

CCryptoKeyBase_RawBuffer::~CCryptoKeyBase_RawBuffer()
{
    CCryptoKeyBase_RawBuffer::Wipe();
}

bool CCryptoKeyBase_RawBuffer::IsValid() const
{
    return m_pData != nullptr && m_cbData > 0;
}

void CCryptoKeyBase_RawBuffer::Wipe()
{
    if (m_pData) {
        KCryptoWipe(m_pData, m_cbData);
        delete[] m_pData;
        m_pData = nullptr;
    }
    m_cbData = 0;
}

uint32 CCryptoKeyBase_RawBuffer::GetRawData(void *pData) const
{
    if (pData && m_pData)
        memcpy(pData, m_pData, m_cbData);
    return m_cbData;
}

bool CCryptoKeyBase_RawBuffer::StoreRawData(const void *pData, size_t cbData)
{
    CCryptoKeyBase_RawBuffer::Wipe();
    if (!pData || cbData == 0 || cbData > 0xFFFFFFFFu)
        return false;
    m_pData = new (std::nothrow) uint8[cbData];
    if (!m_pData)
        return false;
    memcpy(m_pData, pData, cbData);
    m_cbData = static_cast<uint32>(cbData);
    return true;
}

// ---------------------------------------------------------------------------------------------
// RSA keys

bool CRSAKeyBase::LoadFromBuffer(void *pBuffer, size_t cbBuffer)
{
    const char *pszLabel = "PUBLIC KEY";
    if (m_eKeyType == k_ECryptoKeyTypeRSAPrivate)
        pszLabel = "PRIVATE KEY";
    else
        AssertMsg(m_eKeyType == k_ECryptoKeyTypeRSAPublic, "eKeyType == k_ECryptoKeyTypeRSAPublic");

    bool bResult = false;
    const char *pchText = static_cast<const char *>(pBuffer);
    uint32 cchBody = cbBuffer > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32>(cbBuffer);
    const char *pchBody = pchText ? CCrypto::LocatePEMBody(pchText, &cchBody, pszLabel) : nullptr;
    if (pchBody) {
        Wipe();
        CKCryptoSecureBuffer der;
        uint32 cubDer = static_cast<uint32>(static_cast<uint64>(cchBody) * 3 / 4 + 1);
        if (der.Alloc(cubDer) && CCrypto::Base64Decode(pchBody, cchBody, der.Base(), &cubDer, true))
            bResult = SetRawData(der.Base(), cubDer);
    } else if (pchText && cbBuffer >= 2 && pchText[0] == 'M' && pchText[1] == 'I') {
        // Base64 of a DER SEQUENCE with a two-byte length. Copied so the text is NUL-terminated
        // within the caller's length.
        CKCryptoSecureBuffer text;
        if (text.Alloc(cbBuffer + 1)) {
            memcpy(text.Base(), pchText, cbBuffer);
            text.Base()[cbBuffer] = 0;
            bResult = SetFromBase64String(reinterpret_cast<const char *>(text.Base()));
        }
    } else if (pchText && cbBuffer >= 2 && static_cast<uint8>(pchText[0]) == 0x30 && static_cast<uint8>(pchText[1]) == 0x82) {
        bResult = SetRawData(pchText, cbBuffer);
    } else if (pchText && cbBuffer >= 4 && memcmp(pchText, "3082", 4) == 0) {
        CKCryptoSecureBuffer text;
        if (text.Alloc(cbBuffer + 1)) {
            memcpy(text.Base(), pchText, cbBuffer);
            text.Base()[cbBuffer] = 0;
            bResult = SetFromHexString(reinterpret_cast<const char *>(text.Base()));
        }
    }
    KCryptoWipe(pBuffer, cbBuffer);
    return bResult;
}

bool CRSAKeyBase::GetAsPEMText(char *pchPEMData, uint32 cubPEMData, uint32 *pcubPEMData) const
{
    if (!IsValid())
        return false;
    const char *pszLabel = "PUBLIC KEY";
    if (m_eKeyType == k_ECryptoKeyTypeRSAPrivate)
        pszLabel = "PRIVATE KEY";
    else
        AssertMsg(m_eKeyType == k_ECryptoKeyTypeRSAPublic, "eKeyType == k_ECryptoKeyTypeRSAPublic");
    return CCrypto::WritePEM(pchPEMData, cubPEMData, pcubPEMData, m_pData, m_cbData, pszLabel);
}

// ---------------------------------------------------------------------------------------------
// Curve25519 keys

bool CEC25519KeyBase::StoreRawData(const void *pData, size_t cbData)
{
    if (cbData != 32) {
        CCryptoKeyBase_RawBuffer::Wipe();
        return false;
    }
    return CCryptoKeyBase_RawBuffer::StoreRawData(pData, cbData);
}

CEC25519PrivateKeyBase::~CEC25519PrivateKeyBase()
{
    CEC25519PrivateKeyBase::Wipe();
}

void CEC25519PrivateKeyBase::Wipe()
{
    CCryptoKeyBase_RawBuffer::Wipe();
    KCryptoWipe(m_ubPublicKey, sizeof(m_ubPublicKey));
}

bool CEC25519PrivateKeyBase::StoreRawData(const void *pData, size_t cbData)
{
    if (!CEC25519KeyBase::StoreRawData(pData, cbData) || !CachePublicKey()) {
        CEC25519PrivateKeyBase::Wipe();
        return false;
    }
    return true;
}

bool CEC25519PrivateKeyBase::CachePublicKey()
{
    if (!IsValid())
        return false;
    if (m_eKeyType == k_ECryptoKeyTypeKeyExchangePrivate)
        return PublicFromPrivate(EVP_PKEY_X25519, m_pData, m_ubPublicKey);
    if (m_eKeyType == k_ECryptoKeyTypeSigningPrivate)
        return PublicFromPrivate(EVP_PKEY_ED25519, m_pData, m_ubPublicKey);
    Assert(false);
    return false;
}

bool CEC25519PrivateKeyBase::GetPublicKey(CEC25519PublicKeyBase *pPublicKey) const
{
    pPublicKey->Wipe();
    if (m_eKeyType == k_ECryptoKeyTypeKeyExchangePrivate) {
        if (pPublicKey->GetKeyType() != k_ECryptoKeyTypeKeyExchangePublic) {
            AssertMsg(false, "pPublicKey->GetKeyType() == k_ECryptoKeyTypeKeyExchangePublic");
            return false;
        }
    } else if (m_eKeyType == k_ECryptoKeyTypeSigningPrivate) {
        if (pPublicKey->GetKeyType() != k_ECryptoKeyTypeSigningPublic) {
            AssertMsg(false, "pPublicKey->GetKeyType() == k_ECryptoKeyTypeSigningPublic");
            return false;
        }
    } else {
        Assert(false);
        return false;
    }
    return pPublicKey->SetRawData(m_ubPublicKey, sizeof(m_ubPublicKey));
}

bool CEC25519PrivateKeyBase::MatchesPublicKey(const CEC25519PublicKeyBase &publicKey) const
{
    bool bPair = (m_eKeyType == k_ECryptoKeyTypeKeyExchangePrivate &&
                  publicKey.GetKeyType() == k_ECryptoKeyTypeKeyExchangePublic) ||
                 (m_eKeyType == k_ECryptoKeyTypeSigningPrivate && publicKey.GetKeyType() == k_ECryptoKeyTypeSigningPublic);
    return bPair && IsValid() && publicKey.IsValid() && publicKey.BRawDataEquals(m_ubPublicKey, sizeof(m_ubPublicKey));
}

void CECSigningPrivateKey::GenerateSignature(const void *pData, size_t cbData, uint8 *pSignatureOut) const
{
    if (!IsValid()) {
        AssertMsg(false, "Key not initialized, cannot generate signature");
        memset(pSignatureOut, 0, k_cubEd25519Signature);
        return;
    }
    OpenSSLWrapper_Init();
    PKeyHolder key;
    key.p = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, m_pData, 32);
    EVP_MD_CTX *pCtx = EVP_MD_CTX_new();
    size_t cubSig = k_cubEd25519Signature;
    static const uint8 k_ubEmpty = 0;
    bool bOK = key.p && pCtx && EVP_DigestSignInit(pCtx, nullptr, nullptr, nullptr, key.p) == 1 &&
               EVP_DigestSign(pCtx, pSignatureOut, &cubSig, cbData ? static_cast<const uint8 *>(pData) : &k_ubEmpty,
                              cbData) == 1;
    EVP_MD_CTX_free(pCtx);
    if (!bOK)
        memset(pSignatureOut, 0, k_cubEd25519Signature);
}

bool CECSigningPublicKey::VerifySignature(const void *pData, size_t cbData, const uint8 *pSignature) const
{
    if (!IsValid()) {
        AssertMsg(false, "Key not initialized, cannot verify signature");
        return false;
    }
    OpenSSLWrapper_Init();
    PKeyHolder key;
    key.p = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, m_pData, 32);
    EVP_MD_CTX *pCtx = EVP_MD_CTX_new();
    static const uint8 k_ubEmpty = 0;
    bool bOK = key.p && pCtx && EVP_DigestVerifyInit(pCtx, nullptr, nullptr, nullptr, key.p) == 1 &&
               EVP_DigestVerify(pCtx, pSignature, k_cubEd25519Signature,
                                cbData ? static_cast<const uint8 *>(pData) : &k_ubEmpty, cbData) == 1;
    EVP_MD_CTX_free(pCtx);
    ERR_clear_error();
    return bOK;
}

// ---------------------------------------------------------------------------------------------
// Key agreement and key pairs

bool CCrypto::DeriveX25519SharedKey(const CECKeyExchangePrivateKey &localPrivateKey,
                                    const CECKeyExchangePublicKey &remotePublicKey, uint8 *pOutSharedKey)
{
    Assert(localPrivateKey.IsValid());
    Assert(remotePublicKey.IsValid());
    if (!localPrivateKey.IsValid() || !remotePublicKey.IsValid()) {
        FillRandomBytes(pOutSharedKey, 32);
        return false;
    }
    OpenSSLWrapper_Init();
    uint8 rgubPrivate[32];
    uint8 rgubPublic[32];
    localPrivateKey.GetRawData(rgubPrivate);
    remotePublicKey.GetRawData(rgubPublic);

    PKeyHolder local, remote;
    local.p = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, rgubPrivate, 32);
    remote.p = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, rgubPublic, 32);
    KCryptoWipe(rgubPrivate, sizeof(rgubPrivate));
    KCryptoWipe(rgubPublic, sizeof(rgubPublic));

    uint8 rgubShared[32] = {};
    size_t cubShared = sizeof(rgubShared);
    EVP_PKEY_CTX *pCtx = local.p ? EVP_PKEY_CTX_new(local.p, nullptr) : nullptr;
    // OpenSSL refuses an all-zero result (a low-order remote point); the check below says so
    // explicitly, since such a secret is known to anyone.
    bool bOK = pCtx && remote.p && EVP_PKEY_derive_init(pCtx) == 1 && EVP_PKEY_derive_set_peer_ex(pCtx, remote.p, 0) == 1 &&
               EVP_PKEY_derive(pCtx, rgubShared, &cubShared) == 1 && cubShared == 32;
    EVP_PKEY_CTX_free(pCtx);
    static const uint8 k_rgubZero[32] = {};
    if (bOK && CRYPTO_memcmp(rgubShared, k_rgubZero, 32) == 0)
        bOK = false;
    ERR_clear_error();
    if (!bOK) {
        KCryptoWipe(rgubShared, sizeof(rgubShared));
        FillRandomBytes(pOutSharedKey, 32);
        return false;
    }
    SHA256(rgubShared, sizeof(rgubShared), pOutSharedKey);
    KCryptoWipe(rgubShared, sizeof(rgubShared));
    return true;
}

void CCrypto::MakeKeyExchangeKeyPair(CECKeyExchangePublicKey *pPublicKey, CECKeyExchangePrivateKey *pPrivateKey)
{
    uint8 rgubSecretData[32];
    FillRandomBytes(rgubSecretData, sizeof(rgubSecretData));
    bool bStored = pPrivateKey->SetRawDataAndWipeInput(rgubSecretData, 32);
    AssertMsg(bStored, "pPrivateKey->SetRawDataAndWipeInput( rgubSecretData, 32 )");
    if (pPublicKey) {
        bool bPublic = pPrivateKey->GetPublicKey(pPublicKey);
        AssertMsg(bPublic, "pPrivateKey->GetPublicKey( pPublicKey )");
    }
}

void CCrypto::MakeSigningKeyPair(CECSigningPublicKey *pPublicKey, CECSigningPrivateKey *pPrivateKey)
{
    uint8 rgubSecretData[32];
    FillRandomBytes(rgubSecretData, sizeof(rgubSecretData));
    bool bStored = pPrivateKey->SetRawDataAndWipeInput(rgubSecretData, 32);
    AssertMsg(bStored, "pPrivateKey->SetRawDataAndWipeInput( rgubSecretData, 32 )");
    bool bPublic = pPrivateKey->GetPublicKey(pPublicKey);
    AssertMsg(bPublic, "pPrivateKey->GetPublicKey( pPublicKey )");
}
