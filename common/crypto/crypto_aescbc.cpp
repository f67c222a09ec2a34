// AES-CBC with PKCS#7 padding in two layouts: IV-prefixed ([AES-ECB(IV)][CBC blocks]) and bare
// ([CBC blocks]). The padding, the IV block and the in-place rules are ours; the block chaining
// runs through OpenSSL's CBC cipher with its padding switched off (AES-NI).
#include <cstring>
#include <new>

#include <openssl/evp.h>

#include "common/crypto/crypto.h"
#include "common/crypto/crypto_internal.h"
#include "kbase/dbg.h"

namespace {

const uint8 k_rgubZeroIV[16] = {};

// An AES-CBC context without padding, keyed for one direction; freed (and wiped) on scope exit.
class CCBCContext
{
public:
    ~CCBCContext() { EVP_CIPHER_CTX_free(m_pCtx); }
    bool BInit(const uint8 *pubKey, uint32 cubKey, bool bEncrypt)
    {
        const EVP_CIPHER *pCipher = KCryptoAESCipherForKey(cubKey, false);
        if (!pCipher)
            return false;
        m_pCtx = EVP_CIPHER_CTX_new();
        if (!m_pCtx || EVP_CipherInit_ex(m_pCtx, pCipher, nullptr, pubKey, k_rgubZeroIV, bEncrypt ? 1 : 0) != 1)
            return false;
        EVP_CIPHER_CTX_set_padding(m_pCtx, 0);
        return true;
    }
    EVP_CIPHER_CTX *Get() const { return m_pCtx; }

private:
    EVP_CIPHER_CTX *m_pCtx = nullptr;
};

bool Update(EVP_CIPHER_CTX *pCtx, uint8 *pOut, const uint8 *pIn, uint32 cub)
{
    // OpenSSL takes int lengths: feed whole blocks in steps that fit.
    constexpr uint32 k_cubStep = 1u << 30;
    while (cub > 0) {
        uint32 cubNow = cub < k_cubStep ? cub : k_cubStep;
        int cubOut = 0;
        if (EVP_CipherUpdate(pCtx, pOut, &cubOut, pIn, static_cast<int>(cubNow)) != 1 || cubOut != static_cast<int>(cubNow))
            return false;
        pOut += cubNow;
        pIn += cubNow;
        cub -= cubNow;
    }
    return true;
}

bool SetIV(EVP_CIPHER_CTX *pCtx, const uint8 *pIV)
{
    return EVP_CipherInit_ex(pCtx, nullptr, nullptr, nullptr, pIV, -1) == 1;
}

bool BRangesOverlap(const uint8 *pA, uint64 cubA, const uint8 *pB, uint64 cubB)
{
    return pA < pB + cubB && pB < pA + cubA;
}

bool BKeyLengthExpected(uint32 cubKey)
{
    return k_nSymmetricKeyLen256 == cubKey || k_nSymmetricKeyLen128 == cubKey;
}

} // namespace

uint32 CCrypto::GetAESCBCEncryptedSize(uint32 cubPlaintextData)
{
    return (cubPlaintextData & ~15u) + 32;
}

bool CCrypto::AESCBCEncryptInternal(const uint8 *pubPlaintextData, uint32 cubPlaintextData, const uint8 *pIV, uint32 cubIV,
                                    uint8 *pubEncryptedData, uint32 *pcubEncryptedData, const uint8 *pubKey,
                                    uint32 cubKey, bool bWriteIV)
{
    Assert(pubPlaintextData);
    Assert(cubPlaintextData);
    Assert(pIV);
    AssertMsg(cubIV >= k_nSymmetricBlockSize, "cubIV >= k_nSymmetricBlockSize");
    Assert(pubEncryptedData);
    Assert(pcubEncryptedData);
    Assert(pcubEncryptedData && *pcubEncryptedData);
    Assert(pubKey);
    AssertMsg(BKeyLengthExpected(cubKey), "k_nSymmetricKeyLen256 == cubKey || k_nSymmetricKeyLen128 == cubKey");
    if (!pubPlaintextData || !pIV || cubIV < k_nSymmetricBlockSize || !pubEncryptedData || !pcubEncryptedData || !pubKey)
        return false;

    uint64 cubTotalOutput = static_cast<uint64>(cubPlaintextData & ~15u) + 16 + (bWriteIV ? 16 : 0);
    uint32 cubEncryptedData = *pcubEncryptedData;
    if (cubEncryptedData < cubTotalOutput) {
        AssertMsg(false, "cubEncryptedData >= cubTotalOutput");
        return false;
    }

    CCBCContext ctx;
    if (!ctx.BInit(pubKey, cubKey, true))
        return false;

    // The output is written ahead of the input it shares memory with whenever the IV block
    // shifts it, or the two ranges merely overlap: encrypt from a copy then.
    CKCryptoSecureBuffer copy;
    const uint8 *pubIn = pubPlaintextData;
    if (BRangesOverlap(pubEncryptedData, cubTotalOutput, pubPlaintextData, cubPlaintextData) &&
        (bWriteIV || pubEncryptedData != pubPlaintextData)) {
        pubIn = copy.Copy(pubPlaintextData, cubPlaintextData);
        if (!pubIn)
            return false;
    }

    uint8 *pubOut = pubEncryptedData;
    bool bOK = true;
    if (bWriteIV) {
        // CBC of one block under a zero chain value is AES-ECB of that block.
        bOK = Update(ctx.Get(), pubOut, pIV, 16);
        pubOut += 16;
    }
    bOK = bOK && SetIV(ctx.Get(), pIV);

    uint32 cubWhole = cubPlaintextData & ~15u;
    bOK = bOK && Update(ctx.Get(), pubOut, pubIn, cubWhole);

    uint8 rgubLast[16];
    uint32 cubRest = cubPlaintextData - cubWhole;
    uint8 ubPad = static_cast<uint8>(16 - cubRest);
    if (cubRest)
        memcpy(rgubLast, pubIn + cubWhole, cubRest);
    memset(rgubLast + cubRest, ubPad, ubPad);
    bOK = bOK && Update(ctx.Get(), pubOut + cubWhole, rgubLast, 16);
    KCryptoWipe(rgubLast, sizeof(rgubLast));

    if (!bOK)
        return false;
    *pcubEncryptedData = static_cast<uint32>(cubTotalOutput);
    return true;
}

bool CCrypto::AESCBCEncrypt(const uint8 *pubPlaintextData, uint32 cubPlaintextData, uint8 *pubEncryptedData,
                            uint32 *pcubEncryptedData, const uint8 *pubKey, uint32 cubKey)
{
    uint8 rgubIV[k_nSymmetricIVSize];
    FillRandomBytes(rgubIV, sizeof(rgubIV));
    bool bResult = AESCBCEncryptInternal(pubPlaintextData, cubPlaintextData, rgubIV, sizeof(rgubIV), pubEncryptedData,
                                         pcubEncryptedData, pubKey, cubKey, true);
    KCryptoWipe(rgubIV, sizeof(rgubIV));
    return bResult;
}

bool CCrypto::AESCBCEncryptWithIV(const uint8 *pubPlaintextData, uint32 cubPlaintextData, const uint8 *pIV, uint32 cubIV,
                                  uint8 *pubEncryptedData, uint32 *pcubEncryptedData, const uint8 *pubKey, uint32 cubKey)
{
    return AESCBCEncryptInternal(pubPlaintextData, cubPlaintextData, pIV, cubIV, pubEncryptedData, pcubEncryptedData,
                                 pubKey, cubKey, true);
}

bool CCrypto::AESCBCEncryptWithIVNoPrefix(const uint8 *pubPlaintextData, uint32 cubPlaintextData, const uint8 *pIV,
                                          uint32 cubIV, uint8 *pubEncryptedData, uint32 *pcubEncryptedData,
                                          const uint8 *pubKey, uint32 cubKey)
{
    return AESCBCEncryptInternal(pubPlaintextData, cubPlaintextData, pIV, cubIV, pubEncryptedData, pcubEncryptedData,
                                 pubKey, cubKey, false);
}

bool CCrypto::AESCBCDecryptInternal(const uint8 *pubEncryptedData, uint32 cubEncryptedData, uint8 *pubPlaintextData,
                                    uint32 *pcubPlaintextData, EVP_CIPHER_CTX *pCtx, const uint8 *pIV,
                                    bool bVerifyPaddingBytes)
{
    uint32 cubCapacity = *pcubPlaintextData;
    if (cubEncryptedData == 0 || (cubEncryptedData & 15) != 0 || cubCapacity < cubEncryptedData - 16)
        return false;

    // In place (same start address) works block by block; any other overlap decrypts a copy.
    CKCryptoSecureBuffer copy;
    const uint8 *pubIn = pubEncryptedData;
    if (pubPlaintextData != pubEncryptedData &&
        BRangesOverlap(pubPlaintextData, cubCapacity, pubEncryptedData, cubEncryptedData)) {
        pubIn = copy.Copy(pubEncryptedData, cubEncryptedData);
        if (!pubIn)
            return false;
    }

    uint32 cubLeading = cubEncryptedData - 16;
    uint8 rgubLast[16];
    // A failure after the leading blocks were decrypted wipes them: nothing of a message that
    // did not check may be left for a caller to use by mistake (as AES-GCM does).
    auto Fail = [&]() {
        KCryptoWipe(pubPlaintextData, cubLeading);
        KCryptoWipe(rgubLast, sizeof(rgubLast));
        return false;
    };
    if (!SetIV(pCtx, pIV) || !Update(pCtx, pubPlaintextData, pubIn, cubLeading) ||
        !Update(pCtx, rgubLast, pubIn + cubLeading, 16))
        return Fail();

    uint32 p = rgubLast[15];
    uint32 cubPad;
    if (bVerifyPaddingBytes) {
        // Branch-free: accumulate every difference over the whole block.
        uint32 uBad = ((p - 1) >> 8) | ((16 - p) >> 8); // p == 0 or p > 16
        for (uint32 i = 0; i < 16; ++i) {
            uint32 uInPad = ((15 - i) - p) >> 31; // 15 - i < p
            uBad |= (rgubLast[i] ^ p) & (0u - uInPad);
        }
        if (uBad != 0)
            return Fail();
        cubPad = p;
    } else {
        cubPad = ((p - 1) & 15) + 1;
    }

    uint32 cubPlain = cubLeading + 16 - cubPad;
    if (cubCapacity < cubPlain)
        return Fail();
    if (cubCapacity >= cubEncryptedData)
        memcpy(pubPlaintextData + cubLeading, rgubLast, 16);
    else
        memcpy(pubPlaintextData + cubLeading, rgubLast, 16 - cubPad);
    if (cubCapacity > cubPlain)
        pubPlaintextData[cubPlain] = 0;
    KCryptoWipe(rgubLast, sizeof(rgubLast));
    *pcubPlaintextData = cubPlain;
    return true;
}

bool CCrypto::AESCBCDecryptRecoverIV(const uint8 *pubEncryptedData, uint32 cubEncryptedData, uint8 *pubPlaintextData,
                                     uint32 *pcubPlaintextData, uint8 *pubIV, uint32 cubIV, const uint8 *pubKey,
                                     uint32 cubKey, bool bVerifyPaddingBytes)
{
    Assert(pubEncryptedData);
    Assert(pubPlaintextData);
    Assert(pcubPlaintextData);
    Assert(pcubPlaintextData && *pcubPlaintextData);
    Assert(pubKey);
    AssertMsg(BKeyLengthExpected(cubKey), "k_nSymmetricKeyLen256 == cubKey || k_nSymmetricKeyLen128 == cubKey");
    AssertMsg(pubIV == nullptr || cubIV == k_nSymmetricBlockSize, "pubIV == NULL || cubIV == k_nSymmetricBlockSize");
    if (!pubEncryptedData || !pubPlaintextData || !pcubPlaintextData || !pubKey || cubEncryptedData < 16)
        return false;

    CCBCContext ctx;
    if (!ctx.BInit(pubKey, cubKey, false))
        return false;

    // CBC decryption of one block under a zero chain value is AES-ECB decryption.
    uint8 rgubIV[16];
    bool bResult = Update(ctx.Get(), rgubIV, pubEncryptedData, 16) &&
                   AESCBCDecryptInternal(pubEncryptedData + 16, cubEncryptedData - 16, pubPlaintextData,
                                         pcubPlaintextData, ctx.Get(), rgubIV, bVerifyPaddingBytes);
    if (bResult && pubIV)
        memcpy(pubIV, rgubIV, cubIV < 16 ? cubIV : 16);
    KCryptoWipe(rgubIV, sizeof(rgubIV));
    return bResult;
}

bool CCrypto::AESCBCDecrypt(const uint8 *pubEncryptedData, uint32 cubEncryptedData, uint8 *pubPlaintextData,
                            uint32 *pcubPlaintextData, const uint8 *pubKey, uint32 cubKey)
{
    return AESCBCDecryptRecoverIV(pubEncryptedData, cubEncryptedData, pubPlaintextData, pcubPlaintextData, nullptr, 0,
                                  pubKey, cubKey, true);
}

bool CCrypto::AESCBCDecryptWithIV(const uint8 *pubEncryptedData, uint32 cubEncryptedData, const uint8 *pIV, uint32 cubIV,
                                  uint8 *pubPlaintextData, uint32 *pcubPlaintextData, const uint8 *pubKey, uint32 cubKey,
                                  bool bVerifyPaddingBytes)
{
    Assert(pubEncryptedData);
    Assert(cubEncryptedData);
    Assert(pIV);
    Assert(cubIV);
    Assert(pubPlaintextData);
    Assert(pcubPlaintextData);
    Assert(pcubPlaintextData && *pcubPlaintextData);
    Assert(pubKey);
    AssertMsg(BKeyLengthExpected(cubKey), "k_nSymmetricKeyLen256 == cubKey || k_nSymmetricKeyLen128 == cubKey");
    if (!pubEncryptedData || !pIV || !pubPlaintextData || !pcubPlaintextData || !pubKey || cubIV != 16)
        return false;

    CCBCContext ctx;
    if (!ctx.BInit(pubKey, cubKey, false))
        return false;
    return AESCBCDecryptInternal(pubEncryptedData, cubEncryptedData, pubPlaintextData, pcubPlaintextData, ctx.Get(), pIV,
                                 bVerifyPaddingBytes);
}
