// Faults found in the web layer, each pinned by a test that failed before its mend.
#include <gtest/gtest.h>

#include <atomic>

#include "common/crypto/crypto.h"
#include "common/crypto/opensslwrapper.h"
#include "common/web/webrequest.h"
#include "tests/common/realwait.h"
#include "tests/common/threadsnamed.h"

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

// Whatever gives back the last reference on the caller's thread (the request's own Release, or
// the owner's GlobalRelease after it) returns with the worker thread ended and joined, whether
// the request had ended or was still running. The request's reference used to go back in its
// destructor on the worker, which then ended with nobody to join it: the stream client's failed
// invitation lookup forked zenity for its message box with that thread finished and unjoined.
TEST(WebRegressions, LastReleaseJoinsTheWorkerThread)
{
    CCrypto::Init();
    struct Case_t
    {
        bool bOwnerHoldsReference; // as the invitation lookup does around its request
        bool bWaitForTheEnd;
    } rgCases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(testing::Message() << "owner reference " << c.bOwnerHoldsReference << ", waited " << c.bWaitForTheEnd);
        ASSERT_EQ(0, GetCURLRequestManager().GetReferenceCountForTesting());
        if (c.bOwnerHoldsReference)
            CCURLRequestManager::GlobalAddRef();
        IWebRequest *pRequest = CreateWebRequest();
        pRequest->SetFailureReportedByCaller();
        std::atomic<bool> bEnded{false};
        // Nothing listens on port 1 of loopback: the request fails at once.
        ASSERT_TRUE(pRequest->Start("https://127.0.0.1:1/", nullptr, [&](IWebRequest *) { bEnded = true; }));
        EXPECT_EQ(ThreadsNamed("CURLRequestThre"), 1);
        if (c.bWaitForTheEnd) {
            EXPECT_TRUE(BWaitReal([&] { return bEnded.load(); }, 60000));
        }
        pRequest->Release();
        if (c.bOwnerHoldsReference)
            CCURLRequestManager::GlobalRelease();
        EXPECT_EQ(0, GetCURLRequestManager().GetReferenceCountForTesting());
        EXPECT_TRUE(GetCURLRequestManager().BWorkerJoinedForTesting());
        EXPECT_EQ(ThreadsNamed("CURLRequestThre"), 0);
    }
}
