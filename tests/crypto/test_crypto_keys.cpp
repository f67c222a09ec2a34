// Key objects, X25519 (RFC 7748), Ed25519 (RFC 8032) and the RSA DER helpers.
#include <cstring>

#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "common/crypto/crypto_internal.h"
#include "test_crypto_helpers.h"

namespace {

void SetKey(CCryptoKeyBase &key, const char *pszHex)
{
    std::vector<uint8> v = Hex(pszHex);
    ASSERT_TRUE(key.SetRawData(v.data(), v.size()));
}

std::string RawHex(const CCryptoKeyBase &key)
{
    std::string str;
    key.GetRawDataAsStdString(&str);
    return ToHex(reinterpret_cast<const uint8 *>(str.data()), str.size());
}

} // namespace

TEST(CryptoX25519, Rfc7748AndDerivedKey)
{
    CECKeyExchangePrivateKey alice, bob;
    SetKey(alice, "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    SetKey(bob, "5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    CECKeyExchangePublicKey alicePub, bobPub;
    ASSERT_TRUE(alice.GetPublicKey(&alicePub));
    ASSERT_TRUE(bob.GetPublicKey(&bobPub));
    EXPECT_EQ("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a", RawHex(alicePub));
    EXPECT_EQ("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f", RawHex(bobPub));

    std::vector<uint8> shared = Hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    uint8 rgubExpected[32], rgubAB[32], rgubBA[32];
    CCrypto::SHA256(shared.data(), 32, rgubExpected);
    ASSERT_TRUE(CCrypto::DeriveX25519SharedKey(alice, bobPub, rgubAB));
    ASSERT_TRUE(CCrypto::DeriveX25519SharedKey(bob, alicePub, rgubBA));
    EXPECT_EQ(ToHex(rgubExpected, 32), ToHex(rgubAB, 32));
    EXPECT_EQ(ToHex(rgubExpected, 32), ToHex(rgubBA, 32));

    // RFC 7748 section 5.2, first vector: an unclamped scalar is clamped by the multiplication.
    CECKeyExchangePrivateKey scalar;
    CECKeyExchangePublicKey u;
    SetKey(scalar, "a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4");
    SetKey(u, "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c");
    std::vector<uint8> result = Hex("c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552");
    CCrypto::SHA256(result.data(), 32, rgubExpected);
    ASSERT_TRUE(CCrypto::DeriveX25519SharedKey(scalar, u, rgubAB));
    EXPECT_EQ(ToHex(rgubExpected, 32), ToHex(rgubAB, 32));
}

TEST(CryptoX25519, LowOrderPointsAndEmptyKeysFail)
{
    CECKeyExchangePrivateKey priv;
    CECKeyExchangePublicKey pub;
    CCrypto::MakeKeyExchangeKeyPair(&pub, &priv);
    ASSERT_TRUE(priv.MatchesPublicKey(pub));
    const char *k_rgpszLowOrder[] = {
        "0000000000000000000000000000000000000000000000000000000000000000",
        "0100000000000000000000000000000000000000000000000000000000000000",
        "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800",
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
    };
    uint8 rgubZeroSecretHash[32];
    uint8 rgubZero[32] = {};
    CCrypto::SHA256(rgubZero, 32, rgubZeroSecretHash);
    for (const char *psz : k_rgpszLowOrder) {
        CECKeyExchangePublicKey bad;
        SetKey(bad, psz);
        uint8 rgub1[32], rgub2[32];
        EXPECT_FALSE(CCrypto::DeriveX25519SharedKey(priv, bad, rgub1)) << psz;
        EXPECT_FALSE(CCrypto::DeriveX25519SharedKey(priv, bad, rgub2)) << psz;
        EXPECT_NE(ToHex(rgub1, 32), ToHex(rgub2, 32)); // random, not a derived value
        EXPECT_NE(ToHex(rgubZeroSecretHash, 32), ToHex(rgub1, 32));
    }
    CAssertRecorder recorder;
    CECKeyExchangePublicKey empty;
    uint8 rgub1[32], rgub2[32];
    EXPECT_FALSE(CCrypto::DeriveX25519SharedKey(priv, empty, rgub1));
    EXPECT_FALSE(CCrypto::DeriveX25519SharedKey(priv, empty, rgub2));
    EXPECT_NE(ToHex(rgub1, 32), ToHex(rgub2, 32));
}

TEST(CryptoEd25519, Rfc8032VectorsAndBitFlips)
{
    struct Case { const char *pszSeed; const char *pszPublic; const char *pszMessage; const char *pszSignature; };
    const Case k_rgCases[] = {
        { "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
          "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
          "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b" },
        { "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
          "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
          "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00" },
        { "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
          "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
          "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a" },
    };
    for (const Case &c : k_rgCases) {
        CECSigningPrivateKey priv;
        SetKey(priv, c.pszSeed);
        CECSigningPublicKey pub;
        ASSERT_TRUE(priv.GetPublicKey(&pub));
        EXPECT_EQ(c.pszPublic, RawHex(pub));
        std::vector<uint8> msg = Hex(c.pszMessage);
        uint8 rgubSig[64];
        priv.GenerateSignature(msg.data(), msg.size(), rgubSig);
        EXPECT_EQ(c.pszSignature, ToHex(rgubSig, 64));
        EXPECT_TRUE(pub.VerifySignature(msg.data(), msg.size(), rgubSig));
        for (int iBit : { 0, 7, 200, 511 }) {
            uint8 rgubFlipped[64];
            memcpy(rgubFlipped, rgubSig, 64);
            rgubFlipped[iBit / 8] ^= static_cast<uint8>(1 << (iBit % 8));
            EXPECT_FALSE(pub.VerifySignature(msg.data(), msg.size(), rgubFlipped)) << iBit;
        }
        if (!msg.empty()) {
            msg[0] ^= 0x01;
            EXPECT_FALSE(pub.VerifySignature(msg.data(), msg.size(), rgubSig));
        }
    }
    CAssertRecorder recorder;
    CECSigningPrivateKey empty;
    uint8 rgubSig[64];
    memset(rgubSig, 0x55, sizeof(rgubSig));
    empty.GenerateSignature("x", 1, rgubSig);
    EXPECT_EQ(std::string(128, '0'), ToHex(rgubSig, 64));
    EXPECT_TRUE(recorder.Saw("Key not initialized, cannot generate signature"));
    CECSigningPublicKey emptyPub;
    EXPECT_FALSE(emptyPub.VerifySignature("x", 1, rgubSig));

    CECSigningPublicKey genPub;
    CECSigningPrivateKey genPriv;
    CCrypto::MakeSigningKeyPair(&genPub, &genPriv);
    EXPECT_TRUE(genPriv.MatchesPublicKey(genPub));
    genPriv.GenerateSignature("hello", 5, rgubSig);
    EXPECT_TRUE(genPub.VerifySignature("hello", 5, rgubSig));
}

TEST(CryptoKeys, StoreWipeCompareCopy)
{
    uint8 rgub33[33];
    memset(rgub33, 0x21, sizeof(rgub33));
    CECKeyExchangePublicKey pub;
    CECSigningPrivateKey priv;
    EXPECT_FALSE(pub.SetRawData(rgub33, 31));
    EXPECT_FALSE(pub.IsValid());
    EXPECT_FALSE(priv.SetRawData(rgub33, 33));
    EXPECT_FALSE(priv.IsValid());
    EXPECT_FALSE(priv.SetRawDataAndWipeInput(rgub33, 33));
    EXPECT_EQ(std::vector<uint8>(33, 0), std::vector<uint8>(rgub33, rgub33 + 33));

    // Same bytes, different types: unequal. Two empty keys of one type: equal.
    uint8 rgub32[32];
    memset(rgub32, 0x42, sizeof(rgub32));
    CECKeyExchangePublicKey kx;
    CECSigningPublicKey sig;
    ASSERT_TRUE(kx.SetRawData(rgub32, 32));
    ASSERT_TRUE(sig.SetRawData(rgub32, 32));
    EXPECT_FALSE(kx == sig);
    EXPECT_TRUE(CECKeyExchangePublicKey() == CECKeyExchangePublicKey());
    EXPECT_TRUE(kx.BRawDataEquals(rgub32, 32));
    EXPECT_FALSE(kx.BRawDataEquals(rgub32, 31));

    CECKeyExchangePublicKey copy;
    copy.CopyFrom(kx);
    EXPECT_TRUE(copy == kx);
    copy.CopyFrom(CECKeyExchangePublicKey());
    EXPECT_FALSE(copy.IsValid());

    // A key-exchange private key refuses a signing public key as its public half.
    CECKeyExchangePrivateKey kxPriv;
    CCrypto::MakeKeyExchangeKeyPair(nullptr, &kxPriv);
    CAssertRecorder recorder;
    EXPECT_FALSE(kxPriv.GetPublicKey(&sig));
    EXPECT_FALSE(sig.IsValid());
    EXPECT_TRUE(recorder.Saw("pPublicKey->GetKeyType() == k_ECryptoKeyTypeKeyExchangePublic"));

    // Text setters: hex and Base64, long input on the heap, bad length leaves the key empty.
    CECKeyExchangePublicKey fromText;
    EXPECT_TRUE(fromText.SetFromHexString("4242424242424242424242424242424242424242424242424242424242424242"));
    EXPECT_TRUE(fromText == kx);
    EXPECT_TRUE(fromText.SetFromBase64String("QkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkI="));
    EXPECT_TRUE(fromText == kx);
    std::string strLong(4 << 20, 'a');
    EXPECT_FALSE(fromText.SetFromHexString(strLong.c_str()));
    EXPECT_FALSE(fromText.IsValid());
    CRSAPublicKey rsaLong;
    EXPECT_TRUE(rsaLong.SetFromBase64String(strLong.c_str()));
    EXPECT_EQ(3u << 20, rsaLong.GetRawData(nullptr));

    std::string str;
    EXPECT_FALSE(CECSigningPublicKey().GetRawDataAsStdString(&str));
    EXPECT_TRUE(str.empty());
}

TEST(CryptoRSA, DerLengthEncodingsAndRefusals)
{
    struct Case { int32 len; const char *pszExpected; };
    const Case k_rgCases[] = { { 0, "3000" }, { 127, "307f" }, { 128, "30820080" }, { 255, "308200ff" },
                               { 65535, "3082ffff" }, { 65536, "3083010000" }, { 16777216, "308401000000" } };
    for (const Case &c : k_rgCases) {
        uint8 rgub[8];
        uint8 *p = rgub;
        int n = WriteASN1TagAndLength(&p, 0x30, c.len);
        EXPECT_EQ(WriteASN1TagAndLength(nullptr, 0x30, c.len), n);
        EXPECT_EQ(c.pszExpected, ToHex(rgub, static_cast<size_t>(n)));
        EXPECT_EQ(rgub + n, p);
    }
    CAssertRecorder recorder;
    struct Bad { const char *pszHex; const char *pszAssert; };
    const Bad k_rgBad[] = { { "3080", "encoded_len_bytes" }, { "3089010101010101010101", "encoded_len_bytes" },
                            { "300500", "encoded_len <= buflen" }, { "3100", "buf[0] == expect_tag" }, { "30", "buflen >= 2" } };
    for (const Bad &b : k_rgBad) {
        recorder.Clear();
        std::vector<uint8> v = Hex(b.pszHex);
        const uint8 *pContent;
        size_t cubContent;
        EXPECT_FALSE(ParseASN1TagAndLength(0x30, v.data(), v.size(), &pContent, &cubContent)) << b.pszHex;
        EXPECT_TRUE(recorder.Saw(b.pszAssert)) << b.pszHex;
    }
    std::vector<uint8> ok = Hex("3082000301020399");
    const uint8 *pContent;
    size_t cubContent;
    ASSERT_TRUE(ParseASN1TagAndLength(0x30, ok.data(), ok.size(), &pContent, &cubContent));
    EXPECT_EQ(3u, cubContent);
    EXPECT_EQ(ok.data() + 4, pContent);
}

TEST(CryptoRSA, GeneratedKeysBlocksAndModulusLimits)
{
    CRSAPublicKey pub;
    CRSAPrivateKey priv;
    ASSERT_TRUE(CCrypto::RSAGenerateKeys(2048, pub, priv));
    EXPECT_EQ(256u, pub.GetModulusBytes());
    EXPECT_EQ(256u, priv.GetModulusBytes());
    EXPECT_EQ(214u, pub.GetMaxPlaintextBlockSize());
    uint8 rgubExp[8];
    ASSERT_EQ(3u, pub.GetExponent(rgubExp, sizeof(rgubExp)));
    EXPECT_EQ("010001", ToHex(rgubExp, 3));
    CRSAPublicKey derived;
    priv.GetPublicKey(&derived);
    EXPECT_TRUE(derived == pub);

    std::vector<uint8> plain(215);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8>(i);
    std::vector<uint8> ct(512);
    uint32 cub = 512;
    ASSERT_TRUE(CCrypto::RSAEncrypt(plain.data(), 214, ct.data(), &cub, pub));
    EXPECT_EQ(256u, cub);
    cub = 512;
    ASSERT_TRUE(CCrypto::RSAEncrypt(plain.data(), 215, ct.data(), &cub, pub));
    EXPECT_EQ(512u, cub);
    std::vector<uint8> back(428);
    uint32 cubBack = 428;
    ASSERT_TRUE(CCrypto::RSADecrypt(ct.data(), 512, back.data(), &cubBack, priv));
    ASSERT_EQ(215u, cubBack);
    EXPECT_EQ(0, memcmp(back.data(), plain.data(), 215));

    CAssertRecorder recorder;
    uint32 cubShort = 511;
    EXPECT_FALSE(CCrypto::RSAEncrypt(plain.data(), 215, ct.data(), &cubShort, pub));
    EXPECT_TRUE(recorder.Saw("CCrypto::RSAEncrypt: insufficient output buffer for encryption, needed 512 got 511"));

    // Two blocks whose first one holds fewer than k - 42 bytes: refused, output zeroed.
    std::vector<uint8> twoShort(512);
    cub = 256;
    ASSERT_TRUE(CCrypto::RSAEncrypt(plain.data(), 10, twoShort.data(), &cub, pub));
    cub = 256;
    ASSERT_TRUE(CCrypto::RSAEncrypt(plain.data(), 10, twoShort.data() + 256, &cub, pub));
    std::fill(back.begin(), back.end(), 0x77);
    cubBack = 428;
    EXPECT_FALSE(CCrypto::RSADecrypt(twoShort.data(), 512, back.data(), &cubBack, priv));
    EXPECT_EQ(0u, cubBack);
    EXPECT_EQ(std::vector<uint8>(428, 0), back);

    // Signing needs room for a whole modulus; a signature over other data does not verify.
    uint8 rgubSig[256];
    uint32 cubSig = 255;
    EXPECT_FALSE(CCrypto::RSASign(plain.data(), 20, rgubSig, &cubSig, priv));
    cubSig = 256;
    ASSERT_TRUE(CCrypto::RSASign(plain.data(), 20, rgubSig, &cubSig, priv));
    EXPECT_TRUE(CCrypto::RSAVerifySignature(plain.data(), 20, rgubSig, cubSig, pub));
    EXPECT_FALSE(CCrypto::RSAVerifySignature(plain.data(), 21, rgubSig, cubSig, pub));

    // Raw public decryption undoes a raw private operation; here: of a PKCS#1 signature block.
    uint8 rgubRaw[256];
    uint32 cubRaw = sizeof(rgubRaw);
    ASSERT_TRUE(CCrypto::RSAPublicDecrypt_NoPadding_DEPRECATED(rgubSig, cubSig, rgubRaw, &cubRaw, pub));
    EXPECT_EQ(0x00, rgubRaw[0]);
    EXPECT_EQ(0x01, rgubRaw[1]);

    // 480-bit moduli (60 bytes) are the smallest accepted; 59 bytes are refused. OpenSSL will
    // not generate keys this small, so the public keys are written out by hand.
    for (uint32 cubModulus : { 60u, 59u }) {
        std::vector<uint8> spki;
        auto Put = [&](std::initializer_list<uint8> l) { spki.insert(spki.end(), l); };
        uint8 cubInt = static_cast<uint8>(cubModulus + 1);
        Put({ 0x30, static_cast<uint8>(cubInt + 27), 0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7,
              0x0D, 0x01, 0x01, 0x01, 0x05, 0x00, 0x03, static_cast<uint8>(cubInt + 2 + 5 + 2 + 1), 0x00, 0x30,
              static_cast<uint8>(cubInt + 2 + 5), 0x02, cubInt, 0x00, 0xC5 });
        for (uint32 i = 1; i + 1 < cubModulus; ++i)
            spki.push_back(static_cast<uint8>(i * 37 + 11));
        Put({ 0x01, 0x02, 0x03, 0x01, 0x00, 0x01 });
        CRSAPublicKey smallPub;
        ASSERT_TRUE(smallPub.SetRawData(spki.data(), spki.size()));
        ASSERT_EQ(cubModulus, smallPub.GetModulusBytes());
        recorder.Clear();
        uint8 rgubSmall[64];
        uint32 cubSmall = sizeof(rgubSmall);
        EXPECT_EQ(cubModulus == 60, CCrypto::RSAEncrypt(plain.data(), 5, rgubSmall, &cubSmall, smallPub)) << cubModulus;
        EXPECT_EQ(cubModulus == 59, recorder.Saw("Invalid RSA modulus: 59 bytes wide")) << cubModulus;
    }
}
