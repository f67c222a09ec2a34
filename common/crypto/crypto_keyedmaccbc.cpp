// HMAC-MD5 and AES-CBC keyed once (keyedmaccbc.h).
//
// The MAC keeps two MD5 states, one that has absorbed key ^ ipad and one that has absorbed
// key ^ opad; a message copies them by value, so it allocates nothing and needs no lock. MD5's
// plain state API is the one OpenSSL marks deprecated: it is the only one whose state can be
// copied without an allocation, and its results are checked against the EVP path in the tests.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include "common/crypto/keyedmaccbc.h"

#include <cstring>

#include <openssl/evp.h>
#include <openssl/md5.h>

#include "common/crypto/crypto_internal.h"

namespace {
constexpr uint32 k_cubMD5Block = 64;
const uint8 k_rgubZeroIV[16] = {};

EVP_CIPHER_CTX *NewCBCContext(const EVP_CIPHER *pCipher, const uint8 *pubKey, bool bEncrypt)
{
    EVP_CIPHER_CTX *pCtx = EVP_CIPHER_CTX_new();
    if (!pCtx)
        return nullptr;
    if (EVP_CipherInit_ex(pCtx, pCipher, nullptr, pubKey, k_rgubZeroIV, bEncrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(pCtx, 0) != 1) {
        EVP_CIPHER_CTX_free(pCtx);
        return nullptr;
    }
    return pCtx;
}

void XorBlock(uint8 *pDst, const uint8 *pA, const uint8 *pB)
{
    for (int i = 0; i < 16; ++i)
        pDst[i] ^= pA[i] ^ pB[i];
}
} // namespace

struct CKeyedHMACMD5::State {
    MD5_CTX inner;
    MD5_CTX outer;
};

CKeyedHMACMD5::CKeyedHMACMD5() : m_pState(new State) {}

CKeyedHMACMD5::~CKeyedHMACMD5() { Clear(); }

void CKeyedHMACMD5::Clear()
{
    if (m_pState)
        KCryptoWipe(m_pState.get(), sizeof(State));
    m_bKeyed = false;
}

bool CKeyedHMACMD5::BSetKey(const uint8 *pubKey, uint32 cubKey)
{
    Clear();
    if (!pubKey || cubKey == 0 || !m_pState)
        return false;
    uint8 rgubKeyBlock[k_cubMD5Block] = {};
    if (cubKey <= k_cubMD5Block)
        memcpy(rgubKeyBlock, pubKey, cubKey);
    else
        ::MD5(pubKey, cubKey, rgubKeyBlock);
    uint8 rgubPad[k_cubMD5Block];
    for (uint32 i = 0; i < k_cubMD5Block; ++i)
        rgubPad[i] = rgubKeyBlock[i] ^ 0x36;
    bool bOK = MD5_Init(&m_pState->inner) == 1 && MD5_Update(&m_pState->inner, rgubPad, k_cubMD5Block) == 1;
    for (uint32 i = 0; i < k_cubMD5Block; ++i)
        rgubPad[i] = rgubKeyBlock[i] ^ 0x5C;
    bOK = bOK && MD5_Init(&m_pState->outer) == 1 && MD5_Update(&m_pState->outer, rgubPad, k_cubMD5Block) == 1;
    KCryptoWipe(rgubPad, sizeof(rgubPad));
    KCryptoWipe(rgubKeyBlock, sizeof(rgubKeyBlock));
    if (!bOK) {
        Clear();
        return false;
    }
    m_bKeyed = true;
    return true;
}

bool CKeyedHMACMD5::BCompute(const uint8 *pubData, size_t cubData, uint8 *pOut16) const
{
    if (!m_bKeyed || !pOut16 || (cubData && !pubData))
        return false;
    MD5_CTX ctx = m_pState->inner;
    uint8 rgubInner[MD5_DIGEST_LENGTH];
    bool bOK = (cubData == 0 || MD5_Update(&ctx, pubData, cubData) == 1) && MD5_Final(rgubInner, &ctx) == 1;
    ctx = m_pState->outer;
    bOK = bOK && MD5_Update(&ctx, rgubInner, sizeof(rgubInner)) == 1 && MD5_Final(pOut16, &ctx) == 1;
    KCryptoWipe(&ctx, sizeof(ctx));
    KCryptoWipe(rgubInner, sizeof(rgubInner));
    return bOK;
}

CKeyedAESCBC::~CKeyedAESCBC() { Clear(); }

void CKeyedAESCBC::Clear()
{
    // Freed through OpenSSL, whose memory hooks wipe the key schedules.
    EVP_CIPHER_CTX_free(m_pEncrypt);
    EVP_CIPHER_CTX_free(m_pDecrypt);
    m_pEncrypt = m_pDecrypt = nullptr;
    memset(m_rgubEncryptChain, 0, sizeof(m_rgubEncryptChain));
    memset(m_rgubDecryptChain, 0, sizeof(m_rgubDecryptChain));
}

bool CKeyedAESCBC::BSetKey(const uint8 *pubKey, uint32 cubKey)
{
    Clear();
    const EVP_CIPHER *pCipher = pubKey ? KCryptoAESCipherForKey(cubKey, false) : nullptr;
    if (!pCipher)
        return false;
    m_pEncrypt = NewCBCContext(pCipher, pubKey, true);
    m_pDecrypt = NewCBCContext(pCipher, pubKey, false);
    if (!m_pEncrypt || !m_pDecrypt) {
        Clear();
        return false;
    }
    return true;
}

// One pass over whole blocks. A failed pass leaves the context's chain value unknown: it is set
// back to zero explicitly.
bool CKeyedAESCBC::BRun(EVP_CIPHER_CTX *pCtx, uint8 *pChain, uint8 *pBuf, uint32 cub)
{
    int cubOut = 0;
    if (EVP_CipherUpdate(pCtx, pBuf, &cubOut, pBuf, static_cast<int>(cub)) == 1 && cubOut == static_cast<int>(cub))
        return true;
    EVP_CipherInit_ex(pCtx, nullptr, nullptr, nullptr, k_rgubZeroIV, -1);
    memset(pChain, 0, 16);
    return false;
}

bool CKeyedAESCBC::BEncryptInPlace(const uint8 *pIV, uint8 *pBuf, uint32 cub)
{
    if (!m_pEncrypt || !pIV || !pBuf || cub > 0x7FFFFFE0u)
        return false;
    uint32 cubPadded = GetPaddedSize(cub);
    memset(pBuf + cub, static_cast<int>(cubPadded - cub), cubPadded - cub);
    // The context chains from its last block C: E(P1 ^ IV ^ C ^ C) = E(P1 ^ IV).
    XorBlock(pBuf, pIV, m_rgubEncryptChain);
    if (!BRun(m_pEncrypt, m_rgubEncryptChain, pBuf, cubPadded))
        return false;
    memcpy(m_rgubEncryptChain, pBuf + cubPadded - 16, 16);
    return true;
}

bool CKeyedAESCBC::BDecryptInPlace(const uint8 *pIV, uint8 *pBuf, uint32 cub, uint32 *pcubPlain)
{
    if (!m_pDecrypt || !pIV || !pBuf || !pcubPlain || cub == 0 || (cub & 15) != 0 || cub > 0x7FFFFFE0u)
        return false;
    uint8 rgubLastCipher[16];
    memcpy(rgubLastCipher, pBuf + cub - 16, 16);
    if (!BRun(m_pDecrypt, m_rgubDecryptChain, pBuf, cub))
        return false;
    // The context chained the first block from its last block C instead of the IV.
    XorBlock(pBuf, pIV, m_rgubDecryptChain);
    memcpy(m_rgubDecryptChain, rgubLastCipher, 16);

    // Branch-free padding check: every difference over the last block is accumulated.
    const uint8 *pLast = pBuf + cub - 16;
    uint32 p = pLast[15];
    uint32 uBad = ((p - 1) >> 8) | ((16 - p) >> 8); // p == 0 or p > 16
    for (uint32 i = 0; i < 16; ++i) {
        uint32 uInPad = ((15 - i) - p) >> 31; // 15 - i < p
        uBad |= (pLast[i] ^ p) & (0u - uInPad);
    }
    if (uBad != 0)
        return false;
    *pcubPlain = cub - p;
    return true;
}
