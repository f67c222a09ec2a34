// Faults found in the crypto layer, each pinned by a test that failed before its mend.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "test_crypto_helpers.h"

// HMAC-SHA256 with an empty key or message reports failure and leaves the output as it was, so
// no caller can put an unwritten token on the wire.
TEST(CryptoRegressions, HmacSha256RefusesEmptyKeyOrData)
{
    CAssertRecorder recorder;
    const std::vector<uint8> data = Bytes("payload");
    const std::vector<uint8> key(32, 0x11);
    struct Case { const uint8 *pubData; uint64 cubData; const uint8 *pubKey; uint64 cubKey; bool bExpected; };
    const Case k_rgCases[] = {
        { data.data(), data.size(), key.data(), key.size(), true },
        { data.data(), data.size(), key.data(), 0, false },
        { data.data(), data.size(), nullptr, 0, false },
        { data.data(), 0, key.data(), key.size(), false },
        { nullptr, 0, key.data(), key.size(), false },
        { nullptr, 0, nullptr, 0, false },
    };
    for (const Case &c : k_rgCases) {
        uint8 rgubOut[32];
        memset(rgubOut, 0x5A, sizeof(rgubOut));
        EXPECT_EQ(c.bExpected, CCrypto::HMACSHA256(c.pubData, c.cubData, c.pubKey, c.cubKey, rgubOut))
            << "data " << c.cubData << " key " << c.cubKey;
        if (!c.bExpected) {
            EXPECT_EQ(ToHex(std::vector<uint8>(32, 0x5A).data(), 32), ToHex(rgubOut, 32));
        }
    }
}

// DER pieces for hand-written RSA keys of any modulus width (OpenSSL will not generate small ones).
static std::vector<uint8> DerOf(uint8 ubTag, const std::vector<uint8> &content)
{
    std::vector<uint8> v{ ubTag };
    if (content.size() < 128) {
        v.push_back(static_cast<uint8>(content.size()));
    } else {
        v.push_back(0x82);
        v.push_back(static_cast<uint8>(content.size() >> 8));
        v.push_back(static_cast<uint8>(content.size()));
    }
    v.insert(v.end(), content.begin(), content.end());
    return v;
}

static std::vector<uint8> Concat(std::initializer_list<std::vector<uint8>> parts)
{
    std::vector<uint8> v;
    for (const std::vector<uint8> &p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// An odd modulus of cubModulus bytes with its top bit set, as a DER INTEGER.
static std::vector<uint8> ModulusInteger(uint32 cubModulus)
{
    std::vector<uint8> n{ 0x00, 0xC5 };
    for (uint32 i = 1; i < cubModulus; ++i)
        n.push_back(static_cast<uint8>(i * 37 + 11) | (i + 1 == cubModulus ? 1 : 0));
    return DerOf(0x02, n);
}

static const std::vector<uint8> k_vecRSAAlgorithm = Hex("300d06092a864886f70d0101010500");

// Every RSA entry refuses a modulus narrower than 60 bytes with the invalid-modulus assertion,
// the raw public decryption included (it used to accept any width from 1 byte), and a good key
// still works through each of them.
TEST(CryptoRegressions, EveryRSAEntryRefusesANarrowModulus)
{
    CAssertRecorder recorder;
    const std::vector<uint8> plain = Bytes("a few bytes of plain text");
    for (uint32 cubModulus : { 1u, 59u, 60u }) {
        const std::vector<uint8> e = DerOf(0x02, { 0x01, 0x00, 0x01 }), one = DerOf(0x02, { 0x03 });
        CRSAPublicKey pub;
        std::vector<uint8> spki = DerOf(0x30, Concat({ k_vecRSAAlgorithm,
            DerOf(0x03, Concat({ { 0x00 }, DerOf(0x30, Concat({ ModulusInteger(cubModulus), e })) })) }));
        ASSERT_TRUE(pub.SetRawData(spki.data(), spki.size()));
        ASSERT_EQ(cubModulus, pub.GetModulusBytes());
        std::vector<uint8> rsaPrivate = DerOf(0x30, Concat({ DerOf(0x02, { 0x00 }), ModulusInteger(cubModulus), e,
                                                             one, one, one, one, one, one }));
        std::vector<uint8> pkcs8 = DerOf(0x30, Concat({ DerOf(0x02, { 0x00 }), k_vecRSAAlgorithm, DerOf(0x04, rsaPrivate) }));
        CRSAPrivateKey priv;
        ASSERT_TRUE(priv.SetRawData(pkcs8.data(), pkcs8.size()));
        ASSERT_EQ(cubModulus, priv.GetModulusBytes());

        std::vector<uint8> in(cubModulus, 0x00);
        in.back() = 0x02;
        uint8 rgubOut[512];
        struct Entry { const char *pszName; std::function<bool(uint32 *)> fn; };
        const Entry k_rgEntries[] = {
            { "RSAEncrypt", [&](uint32 *pcub) { return CCrypto::RSAEncrypt(plain.data(), 5, rgubOut, pcub, pub); } },
            { "RSADecrypt bytes", [&](uint32 *pcub) {
                  return CCrypto::RSADecrypt(in.data(), cubModulus, rgubOut, pcub, pkcs8.data(), pkcs8.size(), false); } },
            { "RSADecrypt", [&](uint32 *pcub) { return CCrypto::RSADecrypt(in.data(), cubModulus, rgubOut, pcub, priv); } },
            { "RSADecryptPKCS1", [&](uint32 *pcub) { return CCrypto::RSADecryptPKCS1(in.data(), cubModulus, rgubOut, pcub, priv); } },
            { "RSASign", [&](uint32 *pcub) { return CCrypto::RSASign(plain.data(), 5, rgubOut, pcub, priv); } },
            { "RSASignSHA256", [&](uint32 *pcub) { return CCrypto::RSASignSHA256(plain.data(), 5, rgubOut, pcub, priv); } },
            { "RSAVerifySignature", [&](uint32 *) {
                  return CCrypto::RSAVerifySignature(plain.data(), 5, in.data(), cubModulus, pub); } },
            { "RSAVerifySignatureSHA256", [&](uint32 *) {
                  return CCrypto::RSAVerifySignatureSHA256(plain.data(), 5, in.data(), cubModulus, pub); } },
            { "RSAPublicDecrypt_NoPadding_DEPRECATED", [&](uint32 *pcub) {
                  return CCrypto::RSAPublicDecrypt_NoPadding_DEPRECATED(in.data(), cubModulus, rgubOut, pcub, pub); } },
        };
        const std::string strRefusal = "Invalid RSA modulus: " + std::to_string(cubModulus) + " bytes wide";
        for (const Entry &entry : k_rgEntries) {
            recorder.Clear();
            uint32 cubOut = sizeof(rgubOut);
            bool bResult = entry.fn(&cubOut);
            if (cubModulus < 60) {
                EXPECT_FALSE(bResult) << entry.pszName << " " << cubModulus;
                EXPECT_TRUE(recorder.Saw(strRefusal)) << entry.pszName << " " << cubModulus;
            } else {
                EXPECT_FALSE(recorder.Saw(strRefusal)) << entry.pszName << " " << cubModulus;
            }
        }
    }

    // A good key through every entry.
    CRSAPublicKey pub;
    CRSAPrivateKey priv;
    ASSERT_TRUE(CCrypto::RSAGenerateKeys(2048, pub, priv));
    uint8 rgubCt[256], rgubBack[256], rgubSig[256], rgubRaw[256];
    uint32 cubCt = sizeof(rgubCt), cubBack = sizeof(rgubBack), cubSig = sizeof(rgubSig), cubRaw = sizeof(rgubRaw);
    ASSERT_TRUE(CCrypto::RSAEncrypt(plain.data(), plain.size(), rgubCt, &cubCt, pub));
    ASSERT_TRUE(CCrypto::RSADecrypt(rgubCt, cubCt, rgubBack, &cubBack, priv));
    EXPECT_EQ(plain, std::vector<uint8>(rgubBack, rgubBack + cubBack));
    ASSERT_TRUE(CCrypto::RSASignSHA256(plain.data(), plain.size(), rgubSig, &cubSig, priv));
    EXPECT_TRUE(CCrypto::RSAVerifySignatureSHA256(plain.data(), plain.size(), rgubSig, cubSig, pub));
    cubSig = sizeof(rgubSig);
    ASSERT_TRUE(CCrypto::RSASign(plain.data(), plain.size(), rgubSig, &cubSig, priv));
    EXPECT_TRUE(CCrypto::RSAVerifySignature(plain.data(), plain.size(), rgubSig, cubSig, pub));
    EXPECT_TRUE(CCrypto::RSAPublicDecrypt_NoPadding_DEPRECATED(rgubSig, cubSig, rgubRaw, &cubRaw, pub));
    EXPECT_EQ(0, recorder.Count());
}

namespace {

// Whether any 16-byte run of the secret text appears in the buffer.
bool BHoldsPartOf(const uint8 *pub, size_t cub, const uint8 *pubSecret, size_t cubSecret)
{
    for (size_t iSecret = 0; iSecret + 16 <= cubSecret; iSecret += 16)
        for (size_t i = 0; i + 16 <= cub; ++i)
            if (memcmp(pub + i, pubSecret + iSecret, 16) == 0)
                return true;
    return false;
}

} // namespace

// AES-CBC and AES-ECB decryption that failed on the padding (a damaged or forged last block) left
// the blocks before it decrypted in the caller's buffer. Nothing of a failed decryption stays
// behind now, as for AES-GCM.
TEST(CryptoRegressions, AFailedCBCOrECBDecryptionLeavesNoPlaintext)
{
    uint8 rgubKey[32];
    for (int i = 0; i < 32; ++i)
        rgubKey[i] = uint8(0x40 + i);
    uint8 rgubPlain[48];
    for (int i = 0; i < 48; ++i)
        rgubPlain[i] = uint8('a' + i % 26);
    const uint8 rgubIV[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };

    uint8 rgubCBC[96];
    uint32 cubCBC = sizeof(rgubCBC);
    ASSERT_TRUE(CCrypto::AESCBCEncryptWithIV(rgubPlain, 48, rgubIV, 16, rgubCBC, &cubCBC, rgubKey, 32));
    uint8 rgubECB[96];
    uint32 cubECB = sizeof(rgubECB);
    ASSERT_TRUE(CCrypto::AESECBEncryptOneShot(rgubPlain, 48, rgubECB, &cubECB, rgubKey, 32));

    CAssertRecorder recorder;
    // Damage the last block until its padding no longer checks (almost every value does).
    int nFailures = 0;
    for (int nByte = 1; nByte < 256 && nFailures < 8; ++nByte) {
        uint8 rgubDamaged[96];
        memcpy(rgubDamaged, rgubCBC, cubCBC);
        rgubDamaged[cubCBC - 1] ^= uint8(nByte);
        uint8 rgubOut[96];
        memset(rgubOut, 0xCC, sizeof(rgubOut));
        uint32 cubOut = sizeof(rgubOut);
        if (!CCrypto::AESCBCDecrypt(rgubDamaged, cubCBC, rgubOut, &cubOut, rgubKey, 32)) {
            ++nFailures;
            EXPECT_FALSE(BHoldsPartOf(rgubOut, sizeof(rgubOut), rgubPlain, 48)) << "CBC, damage " << nByte;
        }

        memcpy(rgubDamaged, rgubECB, cubECB);
        rgubDamaged[cubECB - 1] ^= uint8(nByte);
        memset(rgubOut, 0xCC, sizeof(rgubOut));
        cubOut = sizeof(rgubOut);
        if (!CCrypto::AESECBDecryptOneShot(rgubDamaged, cubECB, rgubOut, &cubOut, rgubKey, 32)) {
            EXPECT_FALSE(BHoldsPartOf(rgubOut, sizeof(rgubOut), rgubPlain, 48)) << "ECB, damage " << nByte;
            EXPECT_EQ(cubOut, 0u);
        }
    }
    EXPECT_EQ(nFailures, 8);

    // In place, the buffer holds neither the plaintext nor anything else worth reading.
    uint8 rgubInPlace[96];
    memcpy(rgubInPlace, rgubCBC, cubCBC);
    rgubInPlace[cubCBC - 1] ^= 0x5A;
    uint32 cubInPlace = sizeof(rgubInPlace);
    if (!CCrypto::AESCBCDecrypt(rgubInPlace, cubCBC, rgubInPlace, &cubInPlace, rgubKey, 32))
        EXPECT_FALSE(BHoldsPartOf(rgubInPlace, cubCBC, rgubPlain, 48));

    // An intact message still decrypts.
    uint8 rgubOut[96];
    uint32 cubOut = sizeof(rgubOut);
    ASSERT_TRUE(CCrypto::AESCBCDecrypt(rgubCBC, cubCBC, rgubOut, &cubOut, rgubKey, 32));
    EXPECT_EQ(cubOut, 48u);
    EXPECT_EQ(0, memcmp(rgubOut, rgubPlain, 48));
}

// Hex text whose last digits filled the output exactly failed when anything else followed them
// (a line end, a blank): the room was checked before every character, not before every byte.
TEST(CryptoRegressions, HexDecodeOfAnExactFitWithTrailingTextSucceeds)
{
    for (const char *pszText : { "0FA0\n", "0F A0 ", "0f:a0::", "0FA0x" }) {
        uint8 rgubOut[2] = {};
        uint32 cub = sizeof(rgubOut);
        EXPECT_TRUE(CCrypto::HexDecode(pszText, rgubOut, &cub)) << pszText;
        EXPECT_EQ(cub, 2u) << pszText;
        EXPECT_EQ(rgubOut[0], 0x0F) << pszText;
        EXPECT_EQ(rgubOut[1], 0xA0) << pszText;
    }
    CAssertRecorder recorder;
    uint8 rgubOut[2] = {};
    uint32 cub = sizeof(rgubOut);
    EXPECT_FALSE(CCrypto::HexDecode("0FA0B1", rgubOut, &cub));
}
