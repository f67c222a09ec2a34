// The relay client's HTTP requests over the program's web requests, against the web layer's
// python3 HTTPS stand-in (tests/web/servers.py) on 127.0.0.1 with a certificate made here by
// openssl: the real final status and the moved body, redirects followed, 404 and refused
// connections reported as they are, the body bound, and cancelled or deleted requests that never
// deliver (and never touch the freed request: AddressSanitizer and ThreadSanitizer watch).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/common/childprocess.h"
#include "common/web/webrequest.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_httprequest.h"
#include "knl_assertlog.h"
#include "knl_qrnfixture.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

// Generous bounds for a busy machine; every wait polls for its event.
constexpr int k_msAnswerTimeout = 60000;

struct Delivery {
    std::mutex m_lock;
    bool m_bDelivered = false;
    int m_nStatus = -2;
    std::string m_strText, m_strBody;
};

class QRNHTTPTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        s_strDir = knltest::MakeLoopbackCertificateFolder("kl-qrnhttp");
        ASSERT_FALSE(s_strDir.empty());
        // The web layer's own HTTPS stand-in: /hello, /redirect, /missing, /slow, /big.
        s_pServer = new CChildProcess({ "/usr/bin/python3", std::string(KL_SOURCE_DIR) + "/tests/web/servers.py",
                                        s_strDir + "/cert.pem", s_strDir + "/key.pem" },
                                      s_strDir + "/server.log");
        ASSERT_TRUE(s_pServer->BStarted());
        for (int ms = 0; ms < k_msAnswerTimeout && sscanf(s_pServer->Output().c_str(), "%d", &s_nPort) != 1; ms += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GT(s_nPort, 0) << s_pServer->Output();
        SetWebRequestExtraCAFile((s_strDir + "/cert.pem").c_str());
        s_pLowLevel = new knltest::CLowLevelRef;
        ASSERT_TRUE(s_pLowLevel->BOK()) << s_pLowLevel->Error();
        CCURLRequestManager::GlobalAddRef();
    }

    static void TearDownTestSuite()
    {
        CCURLRequestManager::GlobalRelease();
        delete s_pLowLevel;
        s_pLowLevel = nullptr;
        SetWebRequestExtraCAFile(nullptr);
        delete s_pServer;
        s_pServer = nullptr;
        if (system(("rm -rf " + s_strDir).c_str()) != 0)
            ADD_FAILURE() << "could not remove " << s_strDir;
    }

    static std::string URL(const char *pszPath) { return "https://127.0.0.1:" + std::to_string(s_nPort) + pszPath; }

    // Submits a GET of the URL; the answer lands in d on the library's servicing thread.
    static CQRNHTTPRequest *Submit(const std::string &strURL, Delivery &d)
    {
        KelvoNetworkingGlobalLock lock("test");
        auto *pRequest = new CQRNHTTPRequest_StreamingClient(strURL.c_str());
        pRequest->m_fnCallback = [&d](HTTPResponse_t *pResponse) {
            std::lock_guard<std::mutex> l(d.m_lock);
            d.m_bDelivered = true;
            d.m_nStatus = pResponse->m_nStatusCode;
            d.m_strText = pResponse->m_sStatusText;
            d.m_strBody.assign(static_cast<const char *>(pResponse->m_bufBody.Base() ? pResponse->m_bufBody.Base() : ""),
                               size_t(pResponse->m_bufBody.TellPut()));
        };
        EXPECT_TRUE(pRequest->SubmitRequest());
        return pRequest;
    }

    static bool BWaitDelivered(Delivery &d, int msTimeout)
    {
        for (int ms = 0; ms < msTimeout; ms += 20) {
            {
                std::lock_guard<std::mutex> l(d.m_lock);
                if (d.m_bDelivered)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static std::string s_strDir;
    static CChildProcess *s_pServer;
    static int s_nPort;
    static knltest::CLowLevelRef *s_pLowLevel;
};

std::string QRNHTTPTest::s_strDir;
CChildProcess *QRNHTTPTest::s_pServer = nullptr;
int QRNHTTPTest::s_nPort = 0;
knltest::CLowLevelRef *QRNHTTPTest::s_pLowLevel = nullptr;

} // namespace

TEST_F(QRNHTTPTest, AnswersTable)
{
    struct Case {
        const char *pszPath;
        int nStatus;
        const char *pszText;
        const char *pszBody;
    };
    const Case rgCases[] = {
        { "/hello", 200, "OK", "hello from the test server" },
        { "/redirect", 200, "OK", "hello from the test server" },
        { "/missing", 404, "Not Found", "" },
        // Over the body bound: no usable answer.
        { "/big", 0, "", "" },
    };
    for (const Case &c : rgCases) {
        SCOPED_TRACE(c.pszPath);
        Delivery d;
        Submit(URL(c.pszPath), d);
        ASSERT_TRUE(BWaitDelivered(d, k_msAnswerTimeout));
        std::lock_guard<std::mutex> l(d.m_lock);
        EXPECT_EQ(d.m_nStatus, c.nStatus);
        EXPECT_EQ(d.m_strText, c.pszText);
        EXPECT_EQ(d.m_strBody, c.pszBody);
    }
}

TEST_F(QRNHTTPTest, RefusedConnectionIsStatusZero)
{
    Delivery d;
    Submit("https://127.0.0.1:" + std::to_string(knltest::FreeLoopbackPort(SOCK_STREAM)) + "/hello", d);
    ASSERT_TRUE(BWaitDelivered(d, k_msAnswerTimeout));
    std::lock_guard<std::mutex> l(d.m_lock);
    EXPECT_EQ(d.m_nStatus, 0);
    EXPECT_EQ(d.m_strBody, "");
}

TEST_F(QRNHTTPTest, CancelledAndDeletedRequestsNeverDeliver)
{
    Delivery dCancelled, dDeleted;
    CQRNHTTPRequest *pCancelled = Submit(URL("/slow"), dCancelled);
    CQRNHTTPRequest *pDeleted = Submit(URL("/slow"), dDeleted);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        KelvoNetworkingGlobalLock lock("test");
        pCancelled->Cancel();
        delete pCancelled;
        // Deleted while its transfer runs: the completion must find it gone.
        pDeleted->m_fnCallback = nullptr;
        delete pDeleted;
    }
    // A later request is still delivered: the worker goes on, the released ones stay silent.
    Delivery dAfter;
    Submit(URL("/hello"), dAfter);
    ASSERT_TRUE(BWaitDelivered(dAfter, k_msAnswerTimeout));
    EXPECT_FALSE(BWaitDelivered(dCancelled, 0));
    EXPECT_FALSE(BWaitDelivered(dDeleted, 0));
}

// The completion runs on the web worker with the worker's mutex held, while library threads
// hold the global lock and release web requests (which needs that mutex). A completion waiting
// for the global lock would deadlock them; it hands its answer over without it.
TEST_F(QRNHTTPTest, CompletionDoesNotWaitForTheGlobalLock)
{
    Delivery d;
    CQRNHTTPRequest *pRequest = nullptr;
    {
        KelvoNetworkingGlobalLock lock("test");
        pRequest = Submit(URL("/hello"), d);
        bool bScheduled = false;
        for (int ms = 0; ms < k_msAnswerTimeout && !bScheduled; ms += 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            bScheduled = pRequest->IsScheduled();
        }
        EXPECT_TRUE(bScheduled);
        // Releasing a web request under the global lock needs the worker's mutex: no deadlock.
        IWebRequest *pOther = CreateWebRequest();
        pOther->Release();
    }
    ASSERT_TRUE(BWaitDelivered(d, k_msAnswerTimeout));
    std::lock_guard<std::mutex> l(d.m_lock);
    EXPECT_EQ(d.m_nStatus, 200);
}

// A request deleted with its callback still bound, neither delivered nor cancelled, is reported;
// a cancelled one is deleted quietly and cancelling twice does nothing more.
TEST(QRNHTTPRequestLifecycle, DestructionReports)
{
    knltest::CAssertLog asserts;
    {
        KelvoNetworkingGlobalLock lock("test");
        auto *pRequest = new CQRNHTTPRequest_StreamingClient("https://127.0.0.1:1/never");
        pRequest->m_fnCallback = [](HTTPResponse_t *) {};
        delete pRequest;
    }
    EXPECT_TRUE(asserts.BSaw("CHTTPRequest to https://127.0.0.1:1/never being destructed, but we never executed the callback or canceled it"));
    asserts.Clear();
    {
        KelvoNetworkingGlobalLock lock("test");
        auto *pRequest = new CQRNHTTPRequest_StreamingClient("https://127.0.0.1:1/never");
        pRequest->m_fnCallback = [](HTTPResponse_t *) {};
        pRequest->Cancel();
        pRequest->Cancel();
        EXPECT_TRUE(pRequest->m_bCanceled);
        EXPECT_FALSE(pRequest->m_fnCallback);
        EXPECT_FALSE(pRequest->IsScheduled());
        delete pRequest;
    }
    EXPECT_EQ(asserts.Count(), 0u);
}
