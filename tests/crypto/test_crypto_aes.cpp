// AES-CBC (NIST SP 800-38A, byte-for-byte against `openssl enc`), AES-GCM (published test cases
// and a tamper table) and AES-ECB.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "test_crypto_helpers.h"

namespace {

const char k_szNistPlain[] = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                             "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char k_szNistIV[] = "000102030405060708090a0b0c0d0e0f";

std::vector<uint8> EncryptBare(const std::vector<uint8> &plain, const std::vector<uint8> &iv, const std::vector<uint8> &key)
{
    std::vector<uint8> out(plain.size() + 16);
    uint32 cub = static_cast<uint32>(out.size());
    static const uint8 k_ubNone = 0; // an empty plaintext still needs a pointer
    if (!CCrypto::AESCBCEncryptWithIVNoPrefix(plain.empty() ? &k_ubNone : plain.data(), static_cast<uint32>(plain.size()), iv.data(), 16, out.data(),
                                              &cub, key.data(), static_cast<uint32>(key.size())))
        return {};
    out.resize(cub);
    return out;
}

std::string RunOpenSSLEnc(const std::vector<uint8> &plain, const std::string &keyHex, const std::string &ivHex)
{
    char szIn[] = "/tmp/kl-crypto-enc-XXXXXX";
    int fd = mkstemp(szIn);
    if (fd < 0)
        return "mkstemp failed";
    FILE *f = fdopen(fd, "wb");
    if (!plain.empty())
        fwrite(plain.data(), 1, plain.size(), f);
    fclose(f);
    std::string strCipher = keyHex.size() == 32 ? "-aes-128-cbc" : "-aes-256-cbc";
    std::string strCmd = "openssl enc " + strCipher + " -K " + keyHex + " -iv " + ivHex + " -in " + szIn + " | od -An -v -tx1";
    FILE *p = popen(strCmd.c_str(), "r");
    std::string strOut;
    char rgch[256];
    while (p && fgets(rgch, sizeof(rgch), p))
        for (char *pch = rgch; *pch; ++pch)
            if (isxdigit(static_cast<unsigned char>(*pch)))
                strOut += *pch;
    if (p)
        pclose(p);
    remove(szIn);
    return strOut;
}

} // namespace

TEST(CryptoAESCBC, NistVectorsAndPaddingBlock)
{
    struct Case { const char *pszKey; const char *pszCipher; };
    const Case k_rgCases[] = {
        { "2b7e151628aed2a6abf7158809cf4f3c",
          "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7" },
        { "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
          "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b" },
    };
    for (const Case &c : k_rgCases) {
        std::vector<uint8> key = Hex(c.pszKey), iv = Hex(k_szNistIV), plain = Hex(k_szNistPlain);
        std::vector<uint8> out = EncryptBare(plain, iv, key);
        ASSERT_EQ(80u, out.size());
        EXPECT_EQ(c.pszCipher, ToHex(out.data(), 64));
        // A whole block of sixteen 0x10 bytes follows a plaintext of whole blocks.
        std::vector<uint8> pad(16, 0x10);
        std::vector<uint8> lastIV(out.begin() + 48, out.begin() + 64);
        EXPECT_EQ(ToHex(EncryptBare(pad, lastIV, key).data(), 16), ToHex(out.data() + 64, 16));

        uint8 rgubPlain[80];
        uint32 cub = sizeof(rgubPlain);
        ASSERT_TRUE(CCrypto::AESCBCDecryptWithIV(out.data(), 80, iv.data(), 16, rgubPlain, &cub, key.data(),
                                                 static_cast<uint32>(key.size()), true));
        EXPECT_EQ(64u, cub);
        EXPECT_EQ(k_szNistPlain, ToHex(rgubPlain, 64));
    }
}

TEST(CryptoAESCBC, MatchesOpenSSLCommandByteForByte)
{
    const std::string keyHex = "000102030405060708090a0b0c0d0e0f";
    const std::string key256Hex = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
    const std::string ivHex = "f0e1d2c3b4a5968778695a4b3c2d1e0f";
    for (size_t cub : { 0, 5, 15, 16, 20, 1200 }) {
        std::vector<uint8> plain(cub);
        for (size_t i = 0; i < cub; ++i)
            plain[i] = static_cast<uint8>(i * 31 + 7);
        for (const std::string &k : { keyHex, key256Hex }) {
            std::vector<uint8> ours = EncryptBare(plain, Hex(ivHex), Hex(k));
            EXPECT_EQ(RunOpenSSLEnc(plain, k, ivHex), ToHex(ours.data(), ours.size())) << cub << " bytes, key " << k.size() / 2;
        }
    }
}

TEST(CryptoAESCBC, SizesAndCapacities)
{
    EXPECT_EQ(32u, CCrypto::GetAESCBCEncryptedSize(0));
    EXPECT_EQ(32u, CCrypto::GetAESCBCEncryptedSize(15));
    EXPECT_EQ(48u, CCrypto::GetAESCBCEncryptedSize(16));
    EXPECT_EQ(48u, CCrypto::GetAESCBCEncryptedSize(31));

    std::vector<uint8> key(16, 0x42), iv(16, 0x24), plain(20, 0x61);
    uint8 rgubOut[64];
    CAssertRecorder recorder;
    uint32 cub = 47; // one short of 16 + 32 for 20 bytes with the IV block
    EXPECT_FALSE(CCrypto::AESCBCEncryptWithIV(plain.data(), 20, iv.data(), 16, rgubOut, &cub, key.data(), 16));
    EXPECT_EQ(47u, cub);
    EXPECT_TRUE(recorder.Saw("cubEncryptedData >= cubTotalOutput"));
    cub = 5;
    EXPECT_FALSE(CCrypto::AESCBCEncryptWithIVNoPrefix(plain.data(), 5, iv.data(), 8, rgubOut, &cub, key.data(), 16));

    // Decrypting 20 bytes into capacities 20, 21 and 32.
    std::vector<uint8> bare = EncryptBare(plain, iv, key);
    ASSERT_EQ(32u, bare.size());
    struct Case { uint32 cubCapacity; bool bTerminated; bool bPaddingKept; };
    for (const Case &c : { Case{ 20, false, false }, Case{ 21, true, false }, Case{ 32, true, true } }) {
        uint8 rgubPlain[32];
        memset(rgubPlain, 0xEE, sizeof(rgubPlain));
        uint32 cubPlain = c.cubCapacity;
        ASSERT_TRUE(CCrypto::AESCBCDecryptWithIV(bare.data(), 32, iv.data(), 16, rgubPlain, &cubPlain, key.data(), 16, true));
        EXPECT_EQ(20u, cubPlain);
        EXPECT_EQ(0, memcmp(rgubPlain, plain.data(), 20));
        if (c.cubCapacity > 20) {
            EXPECT_EQ(c.bTerminated ? 0 : 0xEE, rgubPlain[20]);
        }
        if (c.cubCapacity >= 32) {
            EXPECT_EQ(c.bPaddingKept ? 12 : 0xEE, rgubPlain[21]);
        }
    }
    uint8 rgubSmall[32];
    uint32 cubSmall = 19;
    EXPECT_FALSE(CCrypto::AESCBCDecryptWithIV(bare.data(), 32, iv.data(), 16, rgubSmall, &cubSmall, key.data(), 16, true));
}

TEST(CryptoAESCBC, PrefixedRoundTripInPlaceAndBadInput)
{
    std::vector<uint8> key(32, 0x11), plain(100);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8>(i);
    uint8 rgubOut[128];
    uint32 cubOut = sizeof(rgubOut);
    ASSERT_TRUE(CCrypto::AESCBCEncrypt(plain.data(), 100, rgubOut, &cubOut, key.data(), 32));
    EXPECT_EQ(CCrypto::GetAESCBCEncryptedSize(100), cubOut);
    uint8 rgubPlain[128];
    uint32 cubPlain = sizeof(rgubPlain);
    ASSERT_TRUE(CCrypto::AESCBCDecrypt(rgubOut, cubOut, rgubPlain, &cubPlain, key.data(), 32));
    EXPECT_EQ(100u, cubPlain);
    EXPECT_EQ(0, memcmp(rgubPlain, plain.data(), 100));

    uint8 rgubIVOut[16];
    cubPlain = sizeof(rgubPlain);
    ASSERT_TRUE(CCrypto::AESCBCDecryptRecoverIV(rgubOut, cubOut, rgubPlain, &cubPlain, rgubIVOut, 16, key.data(), 32, true));

    // In place, with and without the IV block, gives the bytes of a separate output.
    std::vector<uint8> iv(rgubIVOut, rgubIVOut + 16);
    for (bool bPrefix : { true, false }) {
        uint8 rgubSeparate[128], rgubInPlace[128];
        uint32 cubSeparate = sizeof(rgubSeparate), cubInPlace = sizeof(rgubInPlace);
        memcpy(rgubInPlace, plain.data(), 100);
        auto Encrypt = bPrefix ? CCrypto::AESCBCEncryptWithIV : CCrypto::AESCBCEncryptWithIVNoPrefix;
        ASSERT_TRUE(Encrypt(plain.data(), 100, iv.data(), 16, rgubSeparate, &cubSeparate, key.data(), 32));
        ASSERT_TRUE(Encrypt(rgubInPlace, 100, iv.data(), 16, rgubInPlace, &cubInPlace, key.data(), 32));
        ASSERT_EQ(cubSeparate, cubInPlace);
        EXPECT_EQ(0, memcmp(rgubSeparate, rgubInPlace, cubSeparate));
        if (bPrefix) {
            EXPECT_EQ(0, memcmp(rgubSeparate, rgubOut, cubOut)); // same IV: same bytes as the random-IV call
        }
        // In-place decryption restores the plaintext.
        uint32 cubBack = cubInPlace;
        if (bPrefix)
            ASSERT_TRUE(CCrypto::AESCBCDecrypt(rgubInPlace, cubInPlace, rgubInPlace, &cubBack, key.data(), 32));
        else
            ASSERT_TRUE(CCrypto::AESCBCDecryptWithIV(rgubInPlace, cubInPlace, iv.data(), 16, rgubInPlace, &cubBack, key.data(), 32, true));
        EXPECT_EQ(100u, cubBack);
        EXPECT_EQ(0, memcmp(rgubInPlace, plain.data(), 100));
    }

    CAssertRecorder recorder;
    for (uint32 cubBad : { 0u, 16u, 31u, 40u }) {
        cubPlain = sizeof(rgubPlain);
        EXPECT_FALSE(CCrypto::AESCBCDecrypt(rgubOut, cubBad, rgubPlain, &cubPlain, key.data(), 32)) << cubBad;
    }
}

TEST(CryptoAESCBC, PaddingChecks)
{
    std::vector<uint8> key(16, 0x33), iv(16, 0x44);
    // Builds one ciphertext block whose decryption ends in the given 16 bytes.
    auto LastBlock = [&](std::vector<uint8> block) {
        AES_ECB_EncryptContext ecb;
        EXPECT_TRUE(ecb.InitCipher(key.data(), 16, true));
        for (int i = 0; i < 16; ++i)
            block[i] ^= iv[i];
        uint8 rgub[32];
        uint32 cub = sizeof(rgub);
        EXPECT_TRUE(ecb.Encrypt(block.data(), 16, nullptr, rgub, &cub, nullptr, 0));
        return std::vector<uint8>(rgub, rgub + 16);
    };
    struct Case { std::vector<uint8> block; bool bChecked; bool bExpect; uint32 cubExpect; };
    std::vector<uint8> good(16, 'x');
    good[13] = good[14] = good[15] = 3;
    std::vector<uint8> zero(16, 'x');
    zero[15] = 0;
    std::vector<uint8> big(16, 'x');
    big[15] = 0x11;
    std::vector<uint8> mismatch = good;
    mismatch[13] = 2;
    std::vector<uint8> x20(16, 'x');
    x20[15] = 0x20;
    const Case k_rgCases[] = {
        { good, true, true, 13 },   { zero, true, false, 0 }, { big, true, false, 0 },
        { mismatch, true, false, 0 }, { zero, false, true, 0 }, { x20, false, true, 0 },
        { mismatch, false, true, 13 },
    };
    for (const Case &c : k_rgCases) {
        std::vector<uint8> ct = LastBlock(c.block);
        uint8 rgub[16];
        uint32 cub = sizeof(rgub);
        EXPECT_EQ(c.bExpect, CCrypto::AESCBCDecryptWithIV(ct.data(), 16, iv.data(), 16, rgub, &cub, key.data(), 16, c.bChecked))
            << "last byte " << int(c.block[15]) << " checked " << c.bChecked;
        if (c.bExpect)
            EXPECT_EQ(c.cubExpect, cub);
        else
            EXPECT_EQ(16u, cub);
    }
}

TEST(CryptoAESGCM, PublishedCasesAndTamperTable)
{
    struct Case { const char *pszKey; const char *pszIV; const char *pszPlain; const char *pszAAD; const char *pszOut; };
    const char *pszP = "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39";
    const char *pszA = "feedfacedeadbeeffeedfacedeadbeefabaddad2";
    const Case k_rgCases[] = {
        { "00000000000000000000000000000000", "000000000000000000000000", "", "", "58e2fccefa7e3061367f1d57a4e7455a" },
        { "00000000000000000000000000000000", "000000000000000000000000", "00000000000000000000000000000000", "",
          "0388dace60b6a392f328c2b971b2fe78ab6e47d42cec13bdf53a67b21257bddf" },
        { "feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888", pszP, pszA,
          "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091"
          "5bc94fbc3221a5db94fae95ae7121a47" },
        { "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888", pszP, pszA,
          "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662"
          "76fc6ece0f4e1768cddf8853bb2d551b" },
    };
    for (const Case &c : k_rgCases) {
        std::vector<uint8> key = Hex(c.pszKey), iv = Hex(c.pszIV), plain = Hex(c.pszPlain), aad = Hex(c.pszAAD);
        std::vector<uint8> out(plain.size() + 16);
        uint32 cubOut = static_cast<uint32>(out.size());
        ASSERT_TRUE(CCrypto::AESGCMEncryptOneShot(plain.data(), static_cast<uint32>(plain.size()), iv.data(), 12, out.data(),
                                                  &cubOut, key.data(), static_cast<uint32>(key.size()), aad.data(),
                                                  static_cast<uint32>(aad.size()), 16));
        EXPECT_EQ(c.pszOut, ToHex(out.data(), cubOut));

        std::vector<uint8> back(plain.size() + 1);
        uint32 cubBack = static_cast<uint32>(back.size());
        ASSERT_TRUE(CCrypto::AESGCMDecryptOneShot(out.data(), cubOut, iv.data(), 12, back.data(), &cubBack, key.data(),
                                                  static_cast<uint32>(key.size()), aad.data(), static_cast<uint32>(aad.size()), 16));
        EXPECT_EQ(plain.size(), cubBack);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));

        if (plain.empty())
            continue;
        // Each change must fail, leave the size 0 and leave no unauthenticated bytes behind.
        enum EWhat { Ciphertext, Tag, IV, AAD };
        for (EWhat eWhat : { Ciphertext, Tag, IV, AAD }) {
            std::vector<uint8> o = out, i = iv, a = aad.empty() ? std::vector<uint8>{ 0 } : aad;
            uint32 cubAAD = aad.empty() ? (eWhat == AAD ? 1 : 0) : static_cast<uint32>(aad.size());
            switch (eWhat) {
            case Ciphertext: o[3] ^= 0x01; break;
            case Tag: o[cubOut - 1] ^= 0x80; break;
            case IV: i[11] ^= 0x01; break;
            case AAD: a[0] ^= 0x01; break;
            }
            std::vector<uint8> bad(plain.size(), 0xCC);
            uint32 cubBad = static_cast<uint32>(bad.size());
            EXPECT_FALSE(CCrypto::AESGCMDecryptOneShot(o.data(), cubOut, i.data(), 12, bad.data(), &cubBad, key.data(),
                                                       static_cast<uint32>(key.size()), a.data(), cubAAD, 16)) << eWhat;
            EXPECT_EQ(0u, cubBad);
            EXPECT_EQ(std::vector<uint8>(plain.size(), 0), bad) << eWhat;
        }
    }
}

TEST(CryptoAESGCM, ContextReuseSizesAndBadKeys)
{
    std::vector<uint8> key(32, 7), plain(100, 9), iv1(12, 1), iv2(12, 2), aad = Bytes("header");
    AES_GCM_EncryptContext reused;
    ASSERT_TRUE(reused.InitCipher(key.data(), 32, 12, 16, true));
    for (const std::vector<uint8> *pIV : { &iv1, &iv2 }) {
        uint8 rgubReused[116], rgubFresh[116];
        uint32 cubReused = sizeof(rgubReused), cubFresh = sizeof(rgubFresh);
        ASSERT_TRUE(reused.Encrypt(plain.data(), 100, pIV->data(), rgubReused, &cubReused, aad.data(), 6));
        ASSERT_TRUE(CCrypto::AESGCMEncryptOneShot(plain.data(), 100, pIV->data(), 12, rgubFresh, &cubFresh, key.data(), 32,
                                                  aad.data(), 6, 16));
        EXPECT_EQ(116u, cubReused);
        EXPECT_EQ(0, memcmp(rgubReused, rgubFresh, 116));
    }

    CAssertRecorder recorder;
    AES_GCM_DecryptContext dec;
    ASSERT_TRUE(dec.InitCipher(key.data(), 32, 12, 16, false));
    uint8 rgubOut[64];
    memset(rgubOut, 0xAB, sizeof(rgubOut));
    uint32 cubOut = sizeof(rgubOut);
    EXPECT_FALSE(dec.Decrypt(plain.data(), 15, iv1.data(), rgubOut, &cubOut, nullptr, 0));
    EXPECT_EQ(0u, cubOut);
    EXPECT_EQ(0xAB, rgubOut[0]);
    EXPECT_TRUE(recorder.Saw("Encrypted size doesn't make sense for tag size"));

    uint8 rgubSmall[20];
    uint32 cubSmall = 99;
    EXPECT_FALSE(reused.Encrypt(plain.data(), 100, iv1.data(), rgubSmall, &cubSmall, nullptr, 0));
    EXPECT_TRUE(recorder.Saw("Buffer isn't big enough to hold padded+encrypted data and tag"));

    AES_GCM_EncryptContext bad;
    EXPECT_FALSE(bad.InitCipher(key.data(), 20, 12, 16, true));
    EXPECT_TRUE(recorder.Saw("Invalid AES-GCM key size"));
    recorder.Clear();
    cubOut = sizeof(rgubOut);
    EXPECT_FALSE(bad.Encrypt(plain.data(), 10, iv1.data(), rgubOut, &cubOut, nullptr, 0));
    EXPECT_EQ(0u, cubOut);
    EXPECT_TRUE(recorder.Saw("Not initialized!"));
}

TEST(CryptoAESECB, PaddingAndZeroedTail)
{
    std::vector<uint8> key(16, 5), plain(16, 0x77);
    uint8 rgubOut[48];
    uint32 cubOut = sizeof(rgubOut);
    ASSERT_TRUE(CCrypto::AESECBEncryptOneShot(plain.data(), 16, rgubOut, &cubOut, key.data(), 16));
    EXPECT_EQ(32u, cubOut);
    uint32 cubEmpty = sizeof(rgubOut);
    uint8 rgubEmpty[48];
    ASSERT_TRUE(CCrypto::AESECBEncryptOneShot(plain.data(), 0, rgubEmpty, &cubEmpty, key.data(), 16));
    EXPECT_EQ(16u, cubEmpty);

    uint8 rgubBack[48];
    memset(rgubBack, 0xFF, sizeof(rgubBack));
    uint32 cubBack = sizeof(rgubBack);
    ASSERT_TRUE(CCrypto::AESECBDecryptOneShot(rgubOut, 32, rgubBack, &cubBack, key.data(), 16));
    EXPECT_EQ(16u, cubBack);
    EXPECT_EQ(0, memcmp(rgubBack, plain.data(), 16));
    for (int i = 16; i < 48; ++i)
        EXPECT_EQ(0, rgubBack[i]);

    CAssertRecorder recorder;
    AES_ECB_EncryptContext bad;
    EXPECT_FALSE(bad.InitCipher(key.data(), 20, true));
    EXPECT_TRUE(recorder.Saw("Invalid AES-ECB key size"));
}
