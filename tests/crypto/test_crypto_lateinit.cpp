// A process in which OpenSSL allocates before the crypto set-up: the memory hooks cannot be
// installed any more, the set-up says so, and everything else still works.
#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include "common/crypto/crypto.h"
#include "common/crypto/opensslwrapper.h"
#include "test_crypto_helpers.h"

TEST(CryptoLateSetup, ReportsMissingHooksAndStillWorks)
{
    void *p = OPENSSL_malloc(32);
    ASSERT_NE(nullptr, p);
    OPENSSL_free(p);

    CAssertRecorder recorder;
    CCrypto::Init();
    EXPECT_FALSE(OpenSSLWrapper_BMemoryHooksInstalled());
    EXPECT_TRUE(recorder.Saw("OpenSSL was used before the crypto set-up"));
    EXPECT_EQ(0, OpenSSLWrapper_GetAllocatedBytes());

    uint8 rgubDigest[32];
    CCrypto::SHA256(reinterpret_cast<const uint8 *>("abc"), 3, rgubDigest);
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", ToHex(rgubDigest, 32));
}
