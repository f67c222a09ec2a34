// OpenSSL algorithms fetched once, so that no call pays for a name lookup in the provider store.
#include <openssl/crypto.h>

#include "common/crypto/crypto_internal.h"
#include "common/crypto/opensslwrapper.h"

namespace {
struct FetchedAlgorithms {
    const EVP_MD *rgpDigest[4];
    const EVP_CIPHER *rgpCipher[9];
    FetchedAlgorithms()
    {
        OpenSSLWrapper_Init();
        static const char *const k_rgpszDigest[4] = { "MD5", "SHA1", "SHA256", "SHA512" };
        static const char *const k_rgpszCipher[9] = { "AES-128-CBC", "AES-192-CBC", "AES-256-CBC",
                                                      "AES-128-ECB", "AES-192-ECB", "AES-256-ECB",
                                                      "AES-128-GCM", "AES-192-GCM", "AES-256-GCM" };
        for (int i = 0; i < 4; ++i)
            rgpDigest[i] = EVP_MD_fetch(nullptr, k_rgpszDigest[i], nullptr);
        for (int i = 0; i < 9; ++i)
            rgpCipher[i] = EVP_CIPHER_fetch(nullptr, k_rgpszCipher[i], nullptr);
    }
};

const FetchedAlgorithms &Fetched()
{
    // Never destroyed: OpenSSL frees its own method store at exit.
    static const FetchedAlgorithms *s_pFetched = new FetchedAlgorithms;
    return *s_pFetched;
}
} // namespace

const EVP_MD *KCryptoDigest(EKCryptoDigest eDigest)
{
    return Fetched().rgpDigest[static_cast<int>(eDigest)];
}

const EVP_CIPHER *KCryptoCipher(EKCryptoCipher eCipher)
{
    return Fetched().rgpCipher[static_cast<int>(eCipher)];
}

const EVP_CIPHER *KCryptoAESCipherForKey(uint32 cubKey, bool bECB)
{
    int iBase = bECB ? static_cast<int>(EKCryptoCipher::AES128ECB) : static_cast<int>(EKCryptoCipher::AES128CBC);
    switch (cubKey) {
    case 16: return KCryptoCipher(static_cast<EKCryptoCipher>(iBase));
    case 24: return KCryptoCipher(static_cast<EKCryptoCipher>(iBase + 1));
    case 32: return KCryptoCipher(static_cast<EKCryptoCipher>(iBase + 2));
    default: return nullptr;
    }
}

void KCryptoWipe(void *p, size_t cub)
{
    if (p && cub)
        OPENSSL_cleanse(p, cub);
}
