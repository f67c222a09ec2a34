// HMAC-MD5 and AES-CBC keyed once: every message on one object equals the one-shot functions
// (themselves checked against openssl in the other crypto tests), across the chain value a
// context carries from message to message.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "common/crypto/keyedmaccbc.h"
#include "test_crypto_helpers.h"

TEST(KeyedHMACMD5, EqualsTheOneShotForEveryKeyAndDataLength)
{
    // RFC 2202 case 1 first, then the one-shot over the key and data lengths around the block.
    CKeyedHMACMD5 mac;
    std::vector<uint8> key = Hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
    ASSERT_TRUE(mac.BSetKey(key.data(), (uint32)key.size()));
    uint8 rgubOut[16];
    ASSERT_TRUE(mac.BCompute((const uint8 *)"Hi There", 8, rgubOut));
    EXPECT_EQ(ToHex(rgubOut, 16), "9294727a3638bb1c13f48ef8158bfc9d");

    std::mt19937 rng(7);
    std::vector<uint8> data(1300);
    for (auto &b : data)
        b = (uint8)rng();
    for (uint32 cubKey : {1u, 16u, 32u, 63u, 64u, 65u, 131u}) {
        std::vector<uint8> k(cubKey);
        for (auto &b : k)
            b = (uint8)rng();
        ASSERT_TRUE(mac.BSetKey(k.data(), cubKey));
        for (size_t cubData : {1u, 8u, 38u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 1208u}) {
            uint8 rgubOneShot[16];
            ASSERT_TRUE(CCrypto::HMACMD5(data.data(), cubData, k.data(), cubKey, rgubOneShot));
            ASSERT_TRUE(mac.BCompute(data.data(), cubData, rgubOut));
            EXPECT_EQ(ToHex(rgubOut, 16), ToHex(rgubOneShot, 16)) << cubKey << " " << cubData;
        }
    }
    // No key: refused, and nothing is computed.
    EXPECT_FALSE(mac.BSetKey(key.data(), 0));
    EXPECT_FALSE(mac.BHasKey());
    EXPECT_FALSE(mac.BCompute(data.data(), 8, rgubOut));
}

TEST(KeyedAESCBC, MessagesInARowEqualTheOneShotAndComeBack)
{
    std::mt19937 rng(11);
    for (uint32 cubKey : {16u, 24u, 32u}) {
        std::vector<uint8> key(cubKey);
        for (auto &b : key)
            b = (uint8)rng();
        CKeyedAESCBC enc, dec;
        ASSERT_TRUE(enc.BSetKey(key.data(), cubKey));
        ASSERT_TRUE(dec.BSetKey(key.data(), cubKey));
        // Lengths around block edges, in an order that changes the carried chain value each time.
        for (uint32 cub : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 38u, 1208u, 0u, 16u, 5u}) {
            std::vector<uint8> plain(cub), iv(16);
            for (auto &b : plain)
                b = (uint8)rng();
            for (auto &b : iv)
                b = (uint8)rng();
            std::vector<uint8> oneShot(cub + 16);
            uint32 cubOneShot = (uint32)oneShot.size();
            static const uint8 k_ubNone = 0;
            ASSERT_TRUE(CCrypto::AESCBCEncryptWithIVNoPrefix(cub ? plain.data() : &k_ubNone, cub, iv.data(), 16, oneShot.data(),
                                                             &cubOneShot, key.data(), cubKey));
            oneShot.resize(cubOneShot);

            std::vector<uint8> buf(CKeyedAESCBC::GetPaddedSize(cub));
            ASSERT_EQ(buf.size(), oneShot.size());
            if (cub)
                memcpy(buf.data(), plain.data(), cub);
            ASSERT_TRUE(enc.BEncryptInPlace(iv.data(), buf.data(), cub));
            EXPECT_EQ(ToHex(buf.data(), buf.size()), ToHex(oneShot.data(), oneShot.size())) << cubKey << " " << cub;

            uint32 cubBack = 0;
            ASSERT_TRUE(dec.BDecryptInPlace(iv.data(), buf.data(), (uint32)buf.size(), &cubBack));
            ASSERT_EQ(cubBack, cub);
            EXPECT_EQ(ToHex(buf.data(), cub), ToHex(plain.data(), cub));
        }
    }
}

TEST(KeyedAESCBC, BadSizesPaddingAndKeysAreRefusedAndTheNextMessageStillWorks)
{
    std::vector<uint8> key(16, 0x42), iv(16, 0x17);
    EXPECT_FALSE(CKeyedAESCBC().BSetKey(key.data(), 15));
    EXPECT_FALSE(CKeyedAESCBC().BSetKey(nullptr, 16));
    CKeyedAESCBC none;
    uint8 rgub[32] = {};
    uint32 cub = 0;
    EXPECT_FALSE(none.BEncryptInPlace(iv.data(), rgub, 4));
    EXPECT_FALSE(none.BDecryptInPlace(iv.data(), rgub, 16, &cub));

    CKeyedAESCBC aes;
    ASSERT_TRUE(aes.BSetKey(key.data(), 16));
    EXPECT_FALSE(aes.BDecryptInPlace(iv.data(), rgub, 0, &cub));
    EXPECT_FALSE(aes.BDecryptInPlace(iv.data(), rgub, 17, &cub));
    // A message whose last byte decrypts to a bad pad: random ciphertext almost never pads right;
    // make it certain by encrypting a block whose pad byte is 0 under padding of our own.
    uint8 rgubBad[32];
    memset(rgubBad, 0, sizeof(rgubBad));
    uint32 cubBad = sizeof(rgubBad);
    ASSERT_TRUE(CCrypto::AESCBCEncryptWithIVNoPrefix(rgubBad, 16, iv.data(), 16, rgubBad, &cubBad, key.data(), 16));
    EXPECT_FALSE(aes.BDecryptInPlace(iv.data(), rgubBad, 16, &cub)); // the first block alone ends in 0x00

    uint8 rgubGood[32] = "next message";
    ASSERT_TRUE(aes.BEncryptInPlace(iv.data(), rgubGood, 12));
    ASSERT_TRUE(aes.BDecryptInPlace(iv.data(), rgubGood, 16, &cub));
    EXPECT_EQ(cub, 12u);
    EXPECT_EQ(std::string((const char *)rgubGood, 12), "next message");
}
