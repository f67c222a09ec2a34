// Digests (FIPS 180-4, RFC 1321), HMAC (RFC 2202, RFC 4231), PBKDF2-HMAC-SHA256 (RFC 7914).
#include <cstring>

#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "test_crypto_helpers.h"

namespace {

const char k_szTwoBlock[] = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

std::string DigestHex(const char *pszAlg, const std::vector<uint8> &data)
{
    uint8 rgub[64];
    std::string alg = pszAlg;
    if (alg == "sha1") {
        CCrypto::SHA1(data.data(), data.size(), rgub);
        return ToHex(rgub, 20);
    }
    if (alg == "sha256") {
        CCrypto::SHA256(data.data(), data.size(), rgub);
        return ToHex(rgub, 32);
    }
    if (!CCrypto::MD5(data.data(), data.size(), rgub))
        return "false";
    return ToHex(rgub, 16);
}

std::string HMACHex(const char *pszAlg, const std::vector<uint8> &data, const std::vector<uint8> &key)
{
    uint8 rgub[64];
    std::string alg = pszAlg;
    if (alg == "md5")
        return CCrypto::HMACMD5(data.data(), data.size(), key.data(), key.size(), rgub) ? ToHex(rgub, 16) : "false";
    if (alg == "sha1")
        return CCrypto::HMACSHA1(data.data(), data.size(), key.data(), key.size(), rgub) ? ToHex(rgub, 20) : "false";
    if (alg == "sha256")
        return CCrypto::HMACSHA256(data.data(), data.size(), key.data(), key.size(), rgub) ? ToHex(rgub, 32) : "false";
    CCrypto::HMACSHA512(data.data(), data.size(), key.data(), key.size(), rgub);
    return ToHex(rgub, 64);
}

} // namespace

TEST(CryptoDigest, Fips180AndMd5Vectors)
{
    struct Case { const char *pszAlg; std::vector<uint8> data; const char *pszExpected; };
    const Case k_rgCases[] = {
        { "sha1", Bytes("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { "sha1", Bytes(k_szTwoBlock), "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
        { "sha1", {}, "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
        { "sha256", Bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "sha256", Bytes(k_szTwoBlock), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "sha256", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "md5", Bytes("abc"), "900150983cd24fb0d6963f7d28e17f72" },
        { "md5", Bytes("message digest"), "f96b697d7cb7938d525a2f31aaf161d0" },
        { "md5", {}, "false" },
    };
    for (const Case &c : k_rgCases)
        EXPECT_EQ(c.pszExpected, DigestHex(c.pszAlg, c.data)) << c.pszAlg << " of " << c.data.size() << " bytes";
}

TEST(CryptoDigest, HmacVectors)
{
    const std::vector<uint8> hiThere = Bytes("Hi There");
    const std::vector<uint8> jefeData = Bytes("what do ya want for nothing?");
    const std::vector<uint8> bigKeyData = Bytes("Test Using Larger Than Block-Size Key - Hash Key First");
    struct Case { const char *pszAlg; std::vector<uint8> data; std::vector<uint8> key; const char *pszExpected; };
    const Case k_rgCases[] = {
        // RFC 2202
        { "md5", hiThere, std::vector<uint8>(16, 0x0b), "9294727a3638bb1c13f48ef8158bfc9d" },
        { "md5", jefeData, Bytes("Jefe"), "750c783e6ab0b503eaa86e310a5db738" },
        { "md5", bigKeyData, std::vector<uint8>(80, 0xaa), "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd" },
        { "sha1", hiThere, std::vector<uint8>(20, 0x0b), "b617318655057264e28bc0b6fb378c8ef146be00" },
        { "sha1", jefeData, Bytes("Jefe"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79" },
        { "sha1", bigKeyData, std::vector<uint8>(80, 0xaa), "aa4ae5e15272d00e95705637ce8a3b55ed402112" },
        // RFC 4231
        { "sha256", hiThere, std::vector<uint8>(20, 0x0b), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
        { "sha256", jefeData, Bytes("Jefe"), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
        { "sha256", bigKeyData, std::vector<uint8>(131, 0xaa), "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
        { "sha512", hiThere, std::vector<uint8>(20, 0x0b),
          "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854" },
        { "sha512", jefeData, Bytes("Jefe"),
          "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737" },
        { "sha512", bigKeyData, std::vector<uint8>(131, 0xaa),
          "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598" },
    };
    for (const Case &c : k_rgCases)
        EXPECT_EQ(c.pszExpected, HMACHex(c.pszAlg, c.data, c.key)) << c.pszAlg << " key of " << c.key.size();
}

TEST(CryptoDigest, HmacKeyLengthsAndEmptyArguments)
{
    const std::vector<uint8> data = Bytes("payload");
    std::vector<uint8> key65(65);
    for (size_t i = 0; i < key65.size(); ++i)
        key65[i] = static_cast<uint8>(i * 7);
    uint8 rgubHashedKey[32];
    CCrypto::SHA256(key65.data(), key65.size(), rgubHashedKey);
    EXPECT_EQ(HMACHex("sha256", data, key65), HMACHex("sha256", data, std::vector<uint8>(rgubHashedKey, rgubHashedKey + 32)));
    // A key of exactly one block is used as it is, not hashed.
    std::vector<uint8> key64(key65.begin(), key65.end() - 1);
    uint8 rgubKey64Hashed[32];
    CCrypto::SHA256(key64.data(), key64.size(), rgubKey64Hashed);
    EXPECT_NE(HMACHex("sha256", data, key64), HMACHex("sha256", data, std::vector<uint8>(rgubKey64Hashed, rgubKey64Hashed + 32)));

    // HMAC-MD5 refuses an empty key and leaves the output alone (HMAC-SHA256 too: see
    // test_crypto_regressions).
    CAssertRecorder recorder;
    uint8 rgubOut[16];
    memset(rgubOut, 0x5A, sizeof(rgubOut));
    uint8 ubKey = 1;
    EXPECT_FALSE(CCrypto::HMACMD5(data.data(), data.size(), &ubKey, 0, rgubOut));
    EXPECT_EQ("5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a", ToHex(rgubOut, 16));
    EXPECT_FALSE(CCrypto::HMACMD5(data.data(), 0, &ubKey, 1, rgubOut));
    EXPECT_FALSE(CCrypto::HMACSHA1(data.data(), data.size(), &ubKey, 1, nullptr));
}

TEST(CryptoDigest, Pbkdf2Rfc7914)
{
    struct Case { const char *pszPassword; const char *pszSalt; uint32 cRounds; const char *pszExpected; };
    const Case k_rgCases[] = {
        { "passwd", "salt", 1, "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc" },
        { "Password", "NaCl", 80000, "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56" },
    };
    for (const Case &c : k_rgCases) {
        uint8 rgub[32];
        CCrypto::PBKDF2HMACSHA256(reinterpret_cast<const uint8 *>(c.pszPassword), strlen(c.pszPassword),
                                  reinterpret_cast<const uint8 *>(c.pszSalt), strlen(c.pszSalt), rgub, c.cRounds);
        EXPECT_EQ(c.pszExpected, ToHex(rgub, 32)) << c.pszPassword;
    }
    // One round is HMAC(password, salt || 00 00 00 01); zero rounds count as one.
    std::vector<uint8> salt1 = Bytes("salt");
    salt1.insert(salt1.end(), { 0, 0, 0, 1 });
    EXPECT_EQ(k_rgCases[0].pszExpected, HMACHex("sha256", salt1, Bytes("passwd")));
    CAssertRecorder recorder;
    uint8 rgub[32];
    CCrypto::PBKDF2HMACSHA256(reinterpret_cast<const uint8 *>("passwd"), 6, reinterpret_cast<const uint8 *>("salt"), 4, rgub, 0);
    EXPECT_EQ(k_rgCases[0].pszExpected, ToHex(rgub, 32));
    EXPECT_TRUE(recorder.Saw("rounds != 0"));
}

TEST(CryptoDigest, SaltedSha1)
{
    const uint8 rgubSalt[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    const uint8 rgubJoined[11] = { 1, 2, 3, 4, 'a', 'b', 'c', 5, 6, 7, 8 };
    uint8 rgubExpected[20], rgubOut[20];
    CCrypto::SHA1(rgubJoined, sizeof(rgubJoined), rgubExpected);
    CCrypto::SaltedSHA1OfString("abc", rgubSalt, rgubOut);
    EXPECT_EQ(0, memcmp(rgubExpected, rgubOut, 20));
}
