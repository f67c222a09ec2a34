// One-shot digests, HMAC over the digests (RFC 2104), PBKDF2-HMAC-SHA256 and the salted SHA-1.
// Every function zeroes its key blocks, pads and intermediate digests before returning; hash
// contexts are freed through OpenSSL, whose memory hooks wipe them.
#include <cstring>
#include <new>

#include <openssl/evp.h>

#include "common/crypto/crypto.h"
#include "common/crypto/crypto_internal.h"
#include "kbase/dbg.h"

namespace {

constexpr uint32 k_cubMaxHashBlock = 128;

bool Digest(EKCryptoDigest eDigest, const void *pData, uint64 cubData, uint8 *pOut)
{
    static const uint8 k_ubEmpty = 0;
    return EVP_Digest(cubData ? pData : &k_ubEmpty, static_cast<size_t>(cubData), pOut, nullptr,
                      KCryptoDigest(eDigest), nullptr) == 1;
}

// The keyed HMAC state: a context that has absorbed key ^ ipad, and one that has absorbed
// key ^ opad.
struct HMACKeyedState {
    EVP_MD_CTX *pInner = nullptr;
    EVP_MD_CTX *pOuter = nullptr;
    ~HMACKeyedState()
    {
        EVP_MD_CTX_free(pInner);
        EVP_MD_CTX_free(pOuter);
    }
};

bool PrepareHMACKey(EKCryptoDigest eDigest, uint32 cubBlock, const uint8 *pubKey, uint64 cubKey, EVP_MD_CTX *pInner,
                    EVP_MD_CTX *pOuter)
{
    const EVP_MD *pMD = KCryptoDigest(eDigest);
    uint8 rgubKeyBlock[k_cubMaxHashBlock] = {};
    bool bOK = true;
    if (cubKey <= cubBlock) {
        if (cubKey)
            memcpy(rgubKeyBlock, pubKey, static_cast<size_t>(cubKey));
    } else {
        bOK = Digest(eDigest, pubKey, cubKey, rgubKeyBlock);
    }

    uint8 rgubPad[k_cubMaxHashBlock];
    for (uint32 i = 0; i < cubBlock; ++i)
        rgubPad[i] = rgubKeyBlock[i] ^ 0x36;
    bOK = bOK && EVP_DigestInit_ex(pInner, pMD, nullptr) == 1 && EVP_DigestUpdate(pInner, rgubPad, cubBlock) == 1;
    for (uint32 i = 0; i < cubBlock; ++i)
        rgubPad[i] = rgubKeyBlock[i] ^ 0x5C;
    bOK = bOK && EVP_DigestInit_ex(pOuter, pMD, nullptr) == 1 && EVP_DigestUpdate(pOuter, rgubPad, cubBlock) == 1;
    KCryptoWipe(rgubPad, sizeof(rgubPad));
    KCryptoWipe(rgubKeyBlock, sizeof(rgubKeyBlock));
    return bOK;
}

// out = H(outer state || H(inner state || data)); both contexts are consumed.
bool FinishHMAC(EVP_MD_CTX *pInner, EVP_MD_CTX *pOuter, const uint8 *pubData, uint64 cubData, uint8 *pOut)
{
    uint8 rgubInner[EVP_MAX_MD_SIZE];
    unsigned int cubInner = 0;
    bool bOK = (cubData == 0 || EVP_DigestUpdate(pInner, pubData, static_cast<size_t>(cubData)) == 1) &&
               EVP_DigestFinal_ex(pInner, rgubInner, &cubInner) == 1 &&
               EVP_DigestUpdate(pOuter, rgubInner, cubInner) == 1 && EVP_DigestFinal_ex(pOuter, pOut, nullptr) == 1;
    KCryptoWipe(rgubInner, sizeof(rgubInner));
    return bOK;
}

bool ComputeHMAC(EKCryptoDigest eDigest, uint32 cubBlock, const uint8 *pubData, uint64 cubData, const uint8 *pubKey,
                 uint64 cubKey, uint8 *pOut)
{
    HMACKeyedState state;
    state.pInner = EVP_MD_CTX_new();
    state.pOuter = EVP_MD_CTX_new();
    return state.pInner && state.pOuter && PrepareHMACKey(eDigest, cubBlock, pubKey, cubKey, state.pInner, state.pOuter) &&
           FinishHMAC(state.pInner, state.pOuter, pubData, cubData, pOut);
}

// The argument checks shared by HMAC-SHA1, -SHA256 and -SHA512: a null pointer that the
// computation needs stops it; empty data or an empty key are computed.
bool CheckHMACArguments(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint64 cubKey, uint8 *pOutputDigest)
{
    Assert(pubData);
    Assert(cubData > 0);
    Assert(pubKey);
    Assert(cubKey > 0);
    Assert(pOutputDigest);
    if (!pOutputDigest)
        return false;
    if (cubData > 0 && !pubData)
        return false;
    if (cubKey > 0 && !pubKey)
        return false;
    return true;
}

} // namespace

void CCrypto::SHA1(const uint8 *pubData, uint64 cubData, uint8 *pOutDigest)
{
    Assert(pOutDigest);
    if (!pOutDigest || (cubData && !pubData))
        return;
    bool bOK = Digest(EKCryptoDigest::SHA1, pubData, cubData, pOutDigest);
    AssertMsg(bOK, "SHA1_Init( &c )");
}

void CCrypto::SHA256(const uint8 *pubData, uint64 cubData, uint8 *pOutDigest)
{
    Assert(pOutDigest);
    if (!pOutDigest || (cubData && !pubData))
        return;
    bool bOK = Digest(EKCryptoDigest::SHA256, pubData, cubData, pOutDigest);
    AssertMsg(bOK, "SHA256_Init( &c )");
}

bool CCrypto::MD5(const uint8 *pubInput, uint64 cubInput, uint8 *pOutDigest)
{
    Assert(pubInput);
    Assert(cubInput > 0);
    Assert(pOutDigest);
    if (!pubInput || cubInput == 0 || !pOutDigest)
        return false;
    return Digest(EKCryptoDigest::MD5, pubInput, cubInput, pOutDigest);
}

bool CCrypto::HMACSHA1(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint64 cubKey, uint8 *pOutputDigest)
{
    if (!CheckHMACArguments(pubData, cubData, pubKey, cubKey, pOutputDigest))
        return false;
    ComputeHMAC(EKCryptoDigest::SHA1, 64, pubData, cubData, pubKey, cubKey, pOutputDigest);
    return true;
}

bool CCrypto::HMACSHA256(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint64 cubKey, uint8 *pOutputDigest)
{
    // An empty key or message is refused: a token made from nothing would prove nothing, and
    // the caller must not send an output that was never written.
    if (!CheckHMACArguments(pubData, cubData, pubKey, cubKey, pOutputDigest) || cubData == 0 || cubKey == 0 ||
        !pubData || !pubKey)
        return false;
    return ComputeHMAC(EKCryptoDigest::SHA256, 64, pubData, cubData, pubKey, cubKey, pOutputDigest);
}

void CCrypto::HMACSHA512(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint64 cubKey, uint8 *pOutputDigest)
{
    if (CheckHMACArguments(pubData, cubData, pubKey, cubKey, pOutputDigest))
        ComputeHMAC(EKCryptoDigest::SHA512, 128, pubData, cubData, pubKey, cubKey, pOutputDigest);
}

bool CCrypto::HMACMD5(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint64 cubKey, uint8 *pOutputDigest)
{
    Assert(pubData);
    Assert(cubData > 0);
    Assert(pubKey);
    Assert(cubKey > 0);
    Assert(pOutputDigest);
    if (cubKey == 0 || !pOutputDigest || !pubData || cubData == 0 || !pubKey)
        return false;
    return ComputeHMAC(EKCryptoDigest::MD5, 64, pubData, cubData, pubKey, cubKey, pOutputDigest);
}

void CCrypto::PBKDF2HMACSHA256(const uint8 *pubPassword, uint32 cubPassword, const uint8 *pubSalt, uint32 cubSalt,
                               uint8 *pOutDigest, uint32 unRounds)
{
    AssertMsg(unRounds != 0, "rounds != 0");
    if (!pOutDigest || (cubPassword && !pubPassword) || (cubSalt && !pubSalt))
        return;
    if (unRounds == 0)
        unRounds = 1;

    HMACKeyedState keyed;
    HMACKeyedState work;
    keyed.pInner = EVP_MD_CTX_new();
    keyed.pOuter = EVP_MD_CTX_new();
    work.pInner = EVP_MD_CTX_new();
    work.pOuter = EVP_MD_CTX_new();
    if (!keyed.pInner || !keyed.pOuter || !work.pInner || !work.pOuter ||
        !PrepareHMACKey(EKCryptoDigest::SHA256, 64, pubPassword, cubPassword, keyed.pInner, keyed.pOuter))
        return;

    static const uint8 k_rgubBlockIndex[4] = { 0, 0, 0, 1 };
    uint8 rgubU[32];
    bool bOK = EVP_MD_CTX_copy_ex(work.pInner, keyed.pInner) == 1 && EVP_MD_CTX_copy_ex(work.pOuter, keyed.pOuter) == 1 &&
               (cubSalt == 0 || EVP_DigestUpdate(work.pInner, pubSalt, cubSalt) == 1) &&
               FinishHMAC(work.pInner, work.pOuter, k_rgubBlockIndex, sizeof(k_rgubBlockIndex), rgubU);
    if (bOK)
        memcpy(pOutDigest, rgubU, 32);
    for (uint32 iRound = 1; bOK && iRound < unRounds; ++iRound) {
        bOK = EVP_MD_CTX_copy_ex(work.pInner, keyed.pInner) == 1 && EVP_MD_CTX_copy_ex(work.pOuter, keyed.pOuter) == 1 &&
              FinishHMAC(work.pInner, work.pOuter, rgubU, sizeof(rgubU), rgubU);
        for (int i = 0; i < 32; ++i)
            pOutDigest[i] ^= rgubU[i];
    }
    KCryptoWipe(rgubU, sizeof(rgubU));
}

void CCrypto::SaltedSHA1(const char *pchInput, uint64 cubInput, const uint8 *pSalt, uint8 *pOutDigest)
{
    Assert(pchInput);
    Assert(pSalt);
    Assert(pOutDigest);
    if (!pchInput || !pSalt || !pOutDigest)
        return;
    uint64 cubTotal = cubInput + 8;
    if (cubTotal < cubInput)
        return;
    uint8 *pubSalted = new (std::nothrow) uint8[static_cast<size_t>(cubTotal)];
    if (!pubSalted)
        return;
    memcpy(pubSalted, pSalt, 4);
    memcpy(pubSalted + 4, pchInput, static_cast<size_t>(cubInput));
    memcpy(pubSalted + 4 + cubInput, pSalt + 4, 4);
    Digest(EKCryptoDigest::SHA1, pubSalted, cubTotal, pOutDigest);
    KCryptoWipe(pubSalted, static_cast<size_t>(cubTotal));
    delete[] pubSalted;
}

void CCrypto::SaltedSHA1OfString(const char *pszInput, const uint8 *pSalt, uint8 *pOutDigest)
{
    SaltedSHA1(pszInput, pszInput ? strlen(pszInput) : 0, pSalt, pOutDigest);
}
