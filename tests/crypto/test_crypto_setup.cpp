// OpenSSL set-up, random numbers and SipHash-2-4.
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include "common/crypto/crypto.h"
#include "common/crypto/opensslwrapper.h"
#include "test_crypto_helpers.h"

TEST(CryptoSetup, RunsOnceFromConcurrentCallersBeforeCurl)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { CCrypto::Init(); });
    for (std::thread &t : threads)
        t.join();
    CCrypto::Init();
    EXPECT_TRUE(OpenSSLWrapper_BMemoryHooksInstalled());
    // Index 0 of the SSL class is OpenSSL's own; one set-up registers exactly 1 and 2.
    EXPECT_EQ(1, OpenSSLWrapper_GetExDataIndexContext());
    EXPECT_EQ(2, OpenSSLWrapper_GetExDataIndexConnection());

    // libcurl and TLS set up after us allocate through the counting hooks.
    ASSERT_EQ(CURLE_OK, curl_global_init(CURL_GLOBAL_ALL));
    const curl_version_info_data *pInfo = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(nullptr, pInfo->ssl_version);
    EXPECT_NE(nullptr, strstr(pInfo->ssl_version, "OpenSSL"));
    // The first TLS context also fills OpenSSL's method caches; the second one is balanced.
    SSL_CTX_free(SSL_CTX_new(TLS_client_method()));
    int64 cubBefore = OpenSSLWrapper_GetAllocatedBytes();
    SSL_CTX *pCtx = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(nullptr, pCtx);
    EXPECT_GT(OpenSSLWrapper_GetAllocatedBytes(), cubBefore);
    SSL_CTX_free(pCtx);
    EXPECT_EQ(cubBefore, OpenSSLWrapper_GetAllocatedBytes());
    curl_global_cleanup();
}

TEST(CryptoSetup, OpenSSLRandomComesFromOurMethod)
{
    CCrypto::Init();
    uint64 cBefore = OpenSSLWrapper_GetRandBytesCalls();
    uint8 rgub[32] = {};
    ASSERT_EQ(1, RAND_bytes(rgub, sizeof(rgub)));
    ASSERT_EQ(1, RAND_priv_bytes(rgub, sizeof(rgub)));
    EXPECT_EQ(cBefore + 2, OpenSSLWrapper_GetRandBytesCalls());
}

TEST(CryptoSetup, ReallocHookCountsAndMovesBlocks)
{
    int64 cubStart = OpenSSLWrapper_GetAllocatedBytes();
    uint8 *p = static_cast<uint8 *>(OpenSSLWrapper_Malloc(40, __FILE__, __LINE__));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 40; ++i)
        p[i] = static_cast<uint8>(i);
    EXPECT_GE(OpenSSLWrapper_GetAllocatedBytes(), cubStart + 40);

    uint8 *pBigger = static_cast<uint8 *>(OpenSSLWrapper_Realloc(p, 4000, __FILE__, __LINE__));
    ASSERT_NE(nullptr, pBigger);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(i, pBigger[i]);
    EXPECT_GE(OpenSSLWrapper_GetAllocatedBytes(), cubStart + 4000);

    EXPECT_EQ(nullptr, OpenSSLWrapper_Realloc(pBigger, 0, __FILE__, __LINE__));
    EXPECT_EQ(cubStart, OpenSSLWrapper_GetAllocatedBytes());
    EXPECT_EQ(nullptr, OpenSSLWrapper_Realloc(nullptr, 0, __FILE__, __LINE__));
    OpenSSLWrapper_Free(nullptr, __FILE__, __LINE__);
    EXPECT_EQ(cubStart, OpenSSLWrapper_GetAllocatedBytes());
}

TEST(CryptoRandom, RandomStringSizes)
{
    static const char k_szAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char rgch[16];
    memset(rgch, 'x', sizeof(rgch));
    CCrypto::GenerateRandomString(rgch, 0);
    CCrypto::GenerateRandomString(rgch, -5);
    EXPECT_EQ('x', rgch[0]);
    CCrypto::GenerateRandomString(rgch, 1);
    EXPECT_EQ('\0', rgch[0]);
    EXPECT_EQ('x', rgch[1]);
    memset(rgch, 'x', sizeof(rgch));
    CCrypto::GenerateRandomString(rgch, 8);
    EXPECT_EQ(7u, strlen(rgch));
    EXPECT_EQ(strspn(rgch, k_szAlphabet), 7u);
    EXPECT_EQ('x', rgch[8]);
}

TEST(CryptoRandom, RandomNumberBounds)
{
    EXPECT_EQ(0u, CCrypto::GenerateRandomNumber(0));
    std::set<uint64> seen;
    for (int i = 0; i < 200; ++i) {
        uint64 u = CCrypto::GenerateRandomNumber(1);
        EXPECT_LE(u, 1u);
        seen.insert(u);
        EXPECT_LE(CCrypto::GenerateRandomNumber(6), 6u);
        // Just above half the range: the case where rejection happens most.
        EXPECT_LE(CCrypto::GenerateRandomNumber((1ull << 63) + 1), (1ull << 63) + 1);
    }
    EXPECT_EQ(2u, seen.size());
    EXPECT_NE(CCrypto::GenerateRandomNumber(~0ull), CCrypto::GenerateRandomNumber(~0ull));

    // More than one read of /dev/urandom returns (it hands out at most 32 MiB - 1 per read):
    // the tail must be filled too.
    std::vector<uint8> big((40u << 20) + 7, 0);
    CCrypto::FillRandomBytes(big.data(), big.size());
    EXPECT_NE(std::vector<uint8>(4096, 0), std::vector<uint8>(big.end() - 4096, big.end()));

    uint8 rgubA[64] = {}, rgubB[64] = {};
    CCrypto::FillRandomBytes(rgubA, sizeof(rgubA));
    CCrypto::FillRandomBytes(rgubB, sizeof(rgubB));
    EXPECT_NE(0, memcmp(rgubA, rgubB, sizeof(rgubA)));
}

// Key 00..0f, message 00 01 02 ... of length 0 to 63.
static const uint64 k_rgSipHashVectors[64] = {
    0x726fdb47dd0e0e31ull, 0x74f839c593dc67fdull, 0x0d6c8009d9a94f5aull, 0x85676696d7fb7e2dull, 
    0xcf2794e0277187b7ull, 0x18765564cd99a68dull, 0xcbc9466e58fee3ceull, 0xab0200f58b01d137ull, 
    0x93f5f5799a932462ull, 0x9e0082df0ba9e4b0ull, 0x7a5dbbc594ddb9f3ull, 0xf4b32f46226bada7ull, 
    0x751e8fbc860ee5fbull, 0x14ea5627c0843d90ull, 0xf723ca908e7af2eeull, 0xa129ca6149be45e5ull, 
    0x3f2acc7f57c29bdbull, 0x699ae9f52cbe4794ull, 0x4bc1b3f0968dd39cull, 0xbb6dc91da77961bdull, 
    0xbed65cf21aa2ee98ull, 0xd0f2cbb02e3b67c7ull, 0x93536795e3a33e88ull, 0xa80c038ccd5ccec8ull, 
    0xb8ad50c6f649af94ull, 0xbce192de8a85b8eaull, 0x17d835b85bbb15f3ull, 0x2f2e6163076bcfadull, 
    0xde4daaaca71dc9a5ull, 0xa6a2506687956571ull, 0xad87a3535c49ef28ull, 0x32d892fad841c342ull, 
    0x7127512f72f27cceull, 0xa7f32346f95978e3ull, 0x12e0b01abb051238ull, 0x15e034d40fa197aeull, 
    0x314dffbe0815a3b4ull, 0x027990f029623981ull, 0xcadcd4e59ef40c4dull, 0x9abfd8766a33735cull, 
    0x0e3ea96b5304a7d0ull, 0xad0c42d6fc585992ull, 0x187306c89bc215a9ull, 0xd4a60abcf3792b95ull, 
    0xf935451de4f21df2ull, 0xa9538f0419755787ull, 0xdb9acddff56ca510ull, 0xd06c98cd5c0975ebull, 
    0xe612a3cb9ecba951ull, 0xc766e62cfcadaf96ull, 0xee64435a9752fe72ull, 0xa192d576b245165aull, 
    0x0a8787bf8ecb74b2ull, 0x81b3e73d20b49b6full, 0x7fa8220ba3b2eceaull, 0x245731c13ca42499ull, 
    0xb78dbfaf3a8d83bdull, 0xea1ad565322a1a0bull, 0x60e61c23a3795013ull, 0x6606d7e446282b93ull, 
    0x6ca4ecb15c5f91e1ull, 0x9f626da15c9625f3ull, 0xe51b38608ef25f57ull, 0x958a324ceb064572ull,
};

TEST(CryptoSipHash, ReferenceVectors)
{
    uint8 rgubKey[16], rgubMsg[64];
    for (int i = 0; i < 16; ++i)
        rgubKey[i] = static_cast<uint8>(i);
    for (int i = 0; i < 64; ++i)
        rgubMsg[i] = static_cast<uint8>(i);
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(k_rgSipHashVectors[n], CCrypto::SipHash24(rgubMsg, n, rgubKey)) << "length " << n;
    // The one vector printed in the SipHash paper (15 bytes).
    EXPECT_EQ(0xa129ca6149be45e5ull, CCrypto::SipHash24(rgubMsg, 15, rgubKey));
}
