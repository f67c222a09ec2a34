// Faults found in the web layer, each pinned by a test that failed before its mend.
#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "common/crypto/opensslwrapper.h"
#include "common/web/webrequest.h"

// This program links the web layer and uses its request manager, yet nothing of it touches
// OpenSSL before main: the crypto set-up at the top of the program still installs the wiping
// memory hooks. (A manager built during static initialisation called OpenSSL first.)
TEST(WebRegressions, CryptoMemoryHooksSurviveLinkingTheWebLayer)
{
    CCrypto::Init();
    EXPECT_TRUE(OpenSSLWrapper_BMemoryHooksInstalled());
    // The manager is made on first use, after the set-up, and takes no reference by itself.
    EXPECT_EQ(0, GetCURLRequestManager().GetReferenceCountForTesting());
    EXPECT_TRUE(OpenSSLWrapper_BMemoryHooksInstalled());
}
