// Reusable AES-GCM and AES-ECB contexts over OpenSSL's EVP interface, and one-shot wrappers.
#include <cstring>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "common/crypto/crypto.h"
#include "common/crypto/crypto_internal.h"
#include "kbase/dbg.h"

void SymmetricCryptContextBase::Wipe()
{
    if (m_ctx) {
        EVP_CIPHER_CTX_free(m_ctx);
        m_ctx = nullptr;
    }
    m_cbIV = 0;
    m_cbTag = 0;
}

// Creates the context or resets the existing one for reuse.
static EVP_CIPHER_CTX *PrepareContext(EVP_CIPHER_CTX *pCtx)
{
    if (pCtx) {
        EVP_CIPHER_CTX_reset(pCtx);
        return pCtx;
    }
    return EVP_CIPHER_CTX_new();
}

// The tag goes through the cipher's parameters directly: the control call would translate its
// code into the same parameter on every packet. False: the cipher refused the tag length (the
// tag bytes are then not written, or not taken).
static bool GetGCMTag(EVP_CIPHER_CTX *pCtx, uint8 *pTag, uint32 cbTag)
{
    OSSL_PARAM params[2] = {OSSL_PARAM_construct_octet_string(OSSL_CIPHER_PARAM_AEAD_TAG, pTag, cbTag),
                            OSSL_PARAM_construct_end()};
    return EVP_CIPHER_CTX_get_params(pCtx, params) == 1;
}
static bool SetGCMTag(EVP_CIPHER_CTX *pCtx, const uint8 *pTag, uint32 cbTag)
{
    OSSL_PARAM params[2] = {
        OSSL_PARAM_construct_octet_string(OSSL_CIPHER_PARAM_AEAD_TAG, const_cast<uint8 *>(pTag), cbTag),
        OSSL_PARAM_construct_end()};
    return EVP_CIPHER_CTX_set_params(pCtx, params) == 1;
}

bool AES_GCM_CipherContext::InitCipher(const void *pKey, uint32 cbKey, uint32 cbIV, uint32 cbTag, bool bEncrypt)
{
    m_ctx = PrepareContext(m_ctx);
    if (!m_ctx) {
        Wipe();
        return false;
    }
    const EVP_CIPHER *pCipher = nullptr;
    switch (cbKey) {
    case 16: pCipher = KCryptoCipher(EKCryptoCipher::AES128GCM); break;
    case 24: pCipher = KCryptoCipher(EKCryptoCipher::AES192GCM); break;
    case 32: pCipher = KCryptoCipher(EKCryptoCipher::AES256GCM); break;
    default:
        AssertMsg(false, "Invalid AES-GCM key size");
        Wipe();
        return false;
    }
    // The cipher and IV length first, then the key: the key setup needs the final IV length.
    if (!pKey || EVP_CipherInit_ex(m_ctx, pCipher, nullptr, nullptr, nullptr, bEncrypt ? 1 : 0) != 1) {
        Wipe();
        return false;
    }
    if (cbIV == 0 || cbIV > 0x7FFFFFFF ||
        EVP_CIPHER_CTX_ctrl(m_ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(cbIV), nullptr) != 1) {
        AssertMsg(false, "Bad IV size");
        Wipe();
        return false;
    }
    if (EVP_CipherInit_ex(m_ctx, nullptr, nullptr, static_cast<const uint8 *>(pKey), nullptr, -1) != 1) {
        Wipe();
        return false;
    }
    m_cbIV = cbIV;
    m_cbTag = cbTag;
    return true;
}

bool AES_ECB_CipherContext::InitCipher(const void *pKey, uint32 cbKey, bool bEncrypt)
{
    m_ctx = PrepareContext(m_ctx);
    if (!m_ctx) {
        Wipe();
        return false;
    }
    const EVP_CIPHER *pCipher = KCryptoAESCipherForKey(cbKey, true);
    if (!pCipher) {
        AssertMsg(false, "Invalid AES-ECB key size");
        Wipe();
        return false;
    }
    if (!pKey || EVP_CipherInit_ex(m_ctx, pCipher, nullptr, static_cast<const uint8 *>(pKey), nullptr, bEncrypt ? 1 : 0) != 1) {
        Wipe();
        return false;
    }
    m_cbIV = 0;
    m_cbTag = 0;
    return true;
}

bool AES_GCM_EncryptContext::Encrypt(const void *pPlaintextData, uint32 cbPlaintextData, const void *pIV,
                                     void *pEncryptedDataAndTag, uint32 *pcbEncryptedDataAndTag,
                                     const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData)
{
    if (!m_ctx) {
        AssertMsg(false, "Not initialized!");
        *pcbEncryptedDataAndTag = 0;
        return false;
    }
    uint64 cbNeeded = static_cast<uint64>(cbPlaintextData) + m_cbTag;
    if (*pcbEncryptedDataAndTag < cbNeeded || cbPlaintextData > 0x7FFFFFFF) {
        AssertMsg(false, "Buffer isn't big enough to hold padded+encrypted data and tag");
        return false;
    }
    *pcbEncryptedDataAndTag = 0;
    EVP_CIPHER_CTX *ctx = m_ctx;
    if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, (const uint8 *)pIV) != 1) {
        AssertMsg(false, "EVP_EncryptInit_ex( ctx, nullptr, nullptr, nullptr, (const uint8*)pIV ) == 1");
        return false;
    }
    int nBytesWritten = 0;
    if (cbAuthenticationData != 0) {
        if (pAdditionalAuthenticationData) {
            if (EVP_EncryptUpdate(ctx, nullptr, &nBytesWritten, static_cast<const uint8 *>(pAdditionalAuthenticationData),
                                  static_cast<int>(cbAuthenticationData)) != 1)
                return false;
        } else {
            Assert(cbAuthenticationData == 0);
        }
    }
    uint8 *pOut = static_cast<uint8 *>(pEncryptedDataAndTag);
    if (cbPlaintextData) {
        if (EVP_EncryptUpdate(ctx, pOut, &nBytesWritten, static_cast<const uint8 *>(pPlaintextData),
                              static_cast<int>(cbPlaintextData)) != 1)
            return false;
        pOut += nBytesWritten;
    }
    if (EVP_EncryptFinal_ex(ctx, pOut, &nBytesWritten) != 1) {
        AssertMsg(false, "EVP_EncryptFinal_ex( ctx, pOut, &nBytesWritten ) == 1");
        return false;
    }
    pOut += nBytesWritten;
    uint32 cbEncryptedWithoutTag = cbPlaintextData;
    if ((uint8 *)pEncryptedDataAndTag + cbEncryptedWithoutTag != pOut) {
        AssertMsg(false, "(uint8 *)pEncryptedDataAndTag + cbEncryptedWithoutTag == pOut");
        return false;
    }
    if (!GetGCMTag(ctx, pOut, m_cbTag)) {
        AssertMsg(false, "Bad tag size");
        return false;
    }
    *pcbEncryptedDataAndTag = static_cast<uint32>(cbNeeded);
    return true;
}

bool AES_GCM_DecryptContext::Decrypt(const void *pEncryptedDataAndTag, uint32 cbEncryptedDataAndTag, const void *pIV,
                                     void *pPlaintextData, uint32 *pcbPlaintextData,
                                     const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData)
{
    if (!m_ctx) {
        AssertMsg(false, "Not initialized!");
        *pcbPlaintextData = 0;
        return false;
    }
    if (cbEncryptedDataAndTag < m_cbTag) {
        AssertMsg(false, "Encrypted size doesn't make sense for tag size");
        *pcbPlaintextData = 0;
        return false;
    }
    uint32 cbCiphertext = cbEncryptedDataAndTag - m_cbTag;
    uint32 cbCapacity = *pcbPlaintextData;
    if (cbCapacity < cbCiphertext || cbCiphertext > 0x7FFFFFFF) {
        AssertMsg(false, "Buffer might not be big enough to hold decrypted data");
        *pcbPlaintextData = 0;
        return false;
    }
    *pcbPlaintextData = 0;
    EVP_CIPHER_CTX *ctx = m_ctx;
    if (EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, (const uint8 *)pIV) != 1) {
        AssertMsg(false, "EVP_DecryptInit_ex( ctx, nullptr, nullptr, nullptr, (const uint8*)pIV ) == 1");
        return false;
    }
    int nBytesWritten = 0;
    if (cbAuthenticationData != 0) {
        if (pAdditionalAuthenticationData) {
            if (EVP_DecryptUpdate(ctx, nullptr, &nBytesWritten, static_cast<const uint8 *>(pAdditionalAuthenticationData),
                                  static_cast<int>(cbAuthenticationData)) != 1) {
                AssertMsg(false, "EVP_DecryptUpdate failed?");
                return false;
            }
        } else {
            Assert(cbAuthenticationData == 0);
        }
    }
    const uint8 *pubIn = static_cast<const uint8 *>(pEncryptedDataAndTag);
    uint8 *pOut = static_cast<uint8 *>(pPlaintextData);
    bool bOK = true;
    if (cbCiphertext)
        bOK = EVP_DecryptUpdate(ctx, pOut, &nBytesWritten, pubIn, static_cast<int>(cbCiphertext)) == 1;
    if (bOK && !SetGCMTag(ctx, pubIn + cbCiphertext, m_cbTag)) {
        AssertMsg(false, "Bad tag size");
        bOK = false;
    }
    if (bOK)
        bOK = EVP_DecryptFinal_ex(ctx, pOut + cbCiphertext, &nBytesWritten) == 1;
    if (!bOK) {
        // Nothing unauthenticated may be left for a caller to use by mistake.
        KCryptoWipe(pOut, cbCiphertext);
        return false;
    }
    *pcbPlaintextData = cbCiphertext;
    return true;
}

bool AES_ECB_EncryptContext::Encrypt(const void *pPlaintextData, uint32 cbPlaintextData, const void *,
                                     void *pEncryptedData, uint32 *pcbEncryptedData, const void *, uint32)
{
    if (!m_ctx) {
        AssertMsg(false, "Not initialized!");
        *pcbEncryptedData = 0;
        return false;
    }
    uint64 cbNeeded = (static_cast<uint64>(cbPlaintextData) + 16) & ~15ull;
    if (*pcbEncryptedData < cbNeeded || cbPlaintextData > 0x7FFFFFF0) {
        AssertMsg(false, "Buffer isn't big enough to hold padded+encrypted data and tag");
        return false;
    }
    *pcbEncryptedData = 0;
    uint8 *pOut = static_cast<uint8 *>(pEncryptedData);
    int nBytesWritten = 0;
    // Restart the padding state of the previous message, keeping the key.
    if (EVP_EncryptInit_ex(m_ctx, nullptr, nullptr, nullptr, nullptr) != 1)
        return false;
    if (EVP_EncryptUpdate(m_ctx, pOut, &nBytesWritten, static_cast<const uint8 *>(pPlaintextData),
                          static_cast<int>(cbPlaintextData)) != 1) {
        AssertMsg(false, "EVP_EncryptUpdate( m_ctx, pOut, &nBytesWritten, pPlaintextData, cbPlaintextData ) == 1");
        return false;
    }
    int nFinal = 0;
    if (EVP_EncryptFinal_ex(m_ctx, pOut + nBytesWritten, &nFinal) != 1) {
        AssertMsg(false, "EVP_EncryptFinal_ex( m_ctx, pOut, &nBytesWritten ) == 1");
        return false;
    }
    *pcbEncryptedData = static_cast<uint32>(cbNeeded);
    return true;
}

bool AES_ECB_DecryptContext::Decrypt(const void *pEncryptedData, uint32 cbEncryptedData, const void *,
                                     void *pPlaintextData, uint32 *pcbPlaintextData, const void *, uint32)
{
    if (!m_ctx) {
        AssertMsg(false, "Not initialized!");
        *pcbPlaintextData = 0;
        return false;
    }
    uint32 cbCapacity = *pcbPlaintextData;
    if (cbCapacity < cbEncryptedData || cbEncryptedData > 0x7FFFFFFF) {
        AssertMsg(false, "Buffer might not be big enough to hold decrypted data");
        *pcbPlaintextData = 0;
        return false;
    }
    *pcbPlaintextData = 0;
    uint8 *pOut = static_cast<uint8 *>(pPlaintextData);
    int nBytesWritten = 0;
    int nFinal = 0;
    if (EVP_DecryptInit_ex(m_ctx, nullptr, nullptr, nullptr, nullptr) != 1)
        return false;
    if (EVP_DecryptUpdate(m_ctx, pOut, &nBytesWritten, static_cast<const uint8 *>(pEncryptedData),
                          static_cast<int>(cbEncryptedData)) != 1 ||
        EVP_DecryptFinal_ex(m_ctx, pOut + nBytesWritten, &nFinal) != 1) {
        // The blocks before a bad padding were decrypted already: wipe them, as AES-GCM does.
        KCryptoWipe(pOut, cbEncryptedData);
        return false;
    }
    uint32 cbPlain = static_cast<uint32>(nBytesWritten + nFinal);
    memset(pOut + cbPlain, 0, cbCapacity - cbPlain);
    *pcbPlaintextData = cbPlain;
    return true;
}

bool CCrypto::AESGCMEncryptOneShot(const void *pPlaintextData, uint32 cbPlaintextData, const void *pIV, uint32 cbIV,
                                   void *pEncryptedDataAndTag, uint32 *pcbEncryptedDataAndTag, const void *pKey,
                                   uint32 cbKey, const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData,
                                   uint32 cbTag)
{
    AES_GCM_EncryptContext ctx;
    if (!ctx.InitCipher(pKey, cbKey, cbIV, cbTag, true))
        return false;
    return ctx.Encrypt(pPlaintextData, cbPlaintextData, pIV, pEncryptedDataAndTag, pcbEncryptedDataAndTag,
                       pAdditionalAuthenticationData, cbAuthenticationData);
}

bool CCrypto::AESGCMDecryptOneShot(const void *pEncryptedDataAndTag, uint32 cbEncryptedDataAndTag, const void *pIV,
                                   uint32 cbIV, void *pPlaintextData, uint32 *pcbPlaintextData, const void *pKey,
                                   uint32 cbKey, const void *pAdditionalAuthenticationData, uint32 cbAuthenticationData,
                                   uint32 cbTag)
{
    AES_GCM_DecryptContext ctx;
    if (!ctx.InitCipher(pKey, cbKey, cbIV, cbTag, false))
        return false;
    return ctx.Decrypt(pEncryptedDataAndTag, cbEncryptedDataAndTag, pIV, pPlaintextData, pcbPlaintextData,
                       pAdditionalAuthenticationData, cbAuthenticationData);
}

bool CCrypto::AESECBEncryptOneShot(const void *pPlaintextData, uint32 cbPlaintextData, void *pEncryptedData,
                                   uint32 *pcbEncryptedData, const void *pKey, uint32 cbKey)
{
    AES_ECB_EncryptContext ctx;
    if (!ctx.InitCipher(pKey, cbKey, true))
        return false;
    return ctx.Encrypt(pPlaintextData, cbPlaintextData, nullptr, pEncryptedData, pcbEncryptedData, nullptr, 0);
}

bool CCrypto::AESECBDecryptOneShot(const void *pEncryptedData, uint32 cbEncryptedData, void *pPlaintextData,
                                   uint32 *pcbPlaintextData, const void *pKey, uint32 cbKey)
{
    AES_ECB_DecryptContext ctx;
    if (!ctx.InitCipher(pKey, cbKey, false))
        return false;
    return ctx.Decrypt(pEncryptedData, cbEncryptedData, nullptr, pPlaintextData, pcbPlaintextData, nullptr, 0);
}
