// Shared helpers of the crypto layer's sources: OpenSSL algorithms fetched once per process.
#pragma once

#include <cstring>
#include <new>

#include <openssl/evp.h>

#include "kbase/ktypes.h"

enum class EKCryptoDigest { MD5, SHA1, SHA256, SHA512 };
enum class EKCryptoCipher { AES128CBC, AES192CBC, AES256CBC, AES128ECB, AES192ECB, AES256ECB,
                            AES128GCM, AES192GCM, AES256GCM };

// Fetched once (after the OpenSSL set-up has run) and kept for the life of the process; null
// when OpenSSL does not provide the algorithm (the operations using it then fail).
const EVP_MD *KCryptoDigest(EKCryptoDigest eDigest);
const EVP_CIPHER *KCryptoCipher(EKCryptoCipher eCipher);
// The CBC or ECB cipher for an AES key length (16, 24 or 32 bytes); null for other lengths.
const EVP_CIPHER *KCryptoAESCipherForKey(uint32 cubKey, bool bECB);

// Owners of OpenSSL key objects for the length of one operation.
struct PKeyHolder {
    EVP_PKEY *p = nullptr;
    ~PKeyHolder() { EVP_PKEY_free(p); }
};
struct PKeyCtxHolder {
    EVP_PKEY_CTX *p = nullptr;
    ~PKeyCtxHolder() { EVP_PKEY_CTX_free(p); }
};

// Zeroes memory in a way the compiler keeps.
void KCryptoWipe(void *p, size_t cub);

// A heap block for secrets and scratch copies: zeroed before it is freed.
class CKCryptoSecureBuffer
{
public:
    CKCryptoSecureBuffer() = default;
    ~CKCryptoSecureBuffer() { Free(); }
    CKCryptoSecureBuffer(const CKCryptoSecureBuffer &) = delete;
    CKCryptoSecureBuffer &operator=(const CKCryptoSecureBuffer &) = delete;

    // False when the allocation fails; the block is not initialised.
    bool Alloc(size_t cub)
    {
        Free();
        m_pub = new (std::nothrow) uint8[cub ? cub : 1];
        m_cub = m_pub ? cub : 0;
        return m_pub != nullptr;
    }
    // A copy of the given bytes; null when the allocation fails.
    uint8 *Copy(const void *pData, size_t cub)
    {
        if (!Alloc(cub))
            return nullptr;
        if (cub)
            memcpy(m_pub, pData, cub);
        return m_pub;
    }
    void Free()
    {
        if (m_pub) {
            KCryptoWipe(m_pub, m_cub);
            delete[] m_pub;
            m_pub = nullptr;
            m_cub = 0;
        }
    }
    uint8 *Base() const { return m_pub; }
    size_t Size() const { return m_cub; }

private:
    uint8 *m_pub = nullptr;
    size_t m_cub = 0;
};

// DER helpers of the RSA key containers.
// The content of the element at buf with the expected tag. False, outputs untouched, after a
// failed assertion, for another tag, a length form of more bytes than a size_t, or a length
// that runs past buflen.
bool ParseASN1TagAndLength(uint8 expect_tag, const uint8 *buf, size_t buflen, const uint8 **ppContent,
                           size_t *pcubContent);
// Writes tag and length at *ppCursor and advances it (null: only measures); returns bytes used.
int WriteASN1TagAndLength(uint8 **ppCursor, uint8 ubTag, int32 len);
// The key's PKCS#8 DER at *ppCursor (null: only measures); the bytes used, 0 or less when
// OpenSSL cannot encode it.
int WritePKCS8RSAPrivateKey(EVP_PKEY *pKey, uint8 **ppCursor);
// The key of PKCS#8 rsaEncryption DER; null when the bytes are no such key (the caller frees a
// key with EVP_PKEY_free).
EVP_PKEY *ParsePKCS8RSAPrivateKey(const uint8 *pubData, size_t cubData);
// The modulus and exponent of SubjectPublicKeyInfo DER, pointing into it; false when the bytes
// are no RSA public key (after a failed assertion for a malformed element).
bool ParseSPKIRSAPublicKey(const uint8 *pubData, size_t cubData, const uint8 **ppModulus, size_t *pcubModulus,
                           const uint8 **ppExponent, size_t *pcubExponent);

// PEM armour with the given line break (CCrypto::WritePEM uses CR LF); failures as
// CCrypto::WritePEM.
bool KCryptoWritePEM(char *pchPEMData, uint32 cchPEMData, uint32 *pcchPEMDataNeeded, const void *pData, uint32 cubData,
                     const char *pszLabel, const char *pszLineBreak);

class CUtlBuffer;
// OpenSSH wire helpers over a byte buffer.
// Writes the length of the bytes after the 4-byte prefix at nOffset into it; nothing for a bad
// offset (after a failed assertion).
void PatchSSHLengthPrefix(CUtlBuffer &buf, int nOffset);
// A string of exactly cubExpected bytes into pOut; false when its length differs or the buffer
// runs out (pOut then unspecified).
bool ReadSSHFixedString(CUtlBuffer &buf, void *pOut, uint32 cubExpected);
// Zeroes the whole block, then frees it.
void SecureDestroyBuffer(CUtlBuffer &buf);
