// Web requests and websockets against real local servers: an HTTPS server and a wss echo
// server (tests/web/servers.py) on 127.0.0.1 with a certificate made here by openssl.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/web/webrequest_internal.h"
#include "common/web/webrequestmanager.h"
#include "kbase/dbg.h"
#include "kutil/utlbuffer.h"

#include <SDL.h>

namespace {

std::mutex g_LogMutex;
std::string g_strLog;

void CaptureLog(void *, int, SDL_LogPriority, const char *pszText)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_strLog += pszText;
}

std::string TakeLog()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    std::string s;
    s.swap(g_strLog);
    return s;
}

// Records completion calls; a waiter is released when a call matches.
struct CRecorder
{
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::vector<EWebRequestState> m_vecStates;
    std::vector<std::string> m_vecBodies;
    std::string m_strHeaders;

    void Record(IWebRequest *pRequest)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vecStates.push_back(pRequest->GetState());
        CUtlBuffer &body = pRequest->GetResponseBody();
        m_vecBodies.emplace_back((const char *)body.Base(), (size_t)body.TellPut());
        for (int i = 0; i < pRequest->GetResponseHeaders().Count(); ++i)
            m_strHeaders += pRequest->GetResponseHeaders()[i];
        m_Cond.notify_all();
    }
    // Waits until the last recorded state is final (done or failed); bounded so a broken
    // build fails instead of hanging.
    bool BWaitFinal()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Cond.wait_for(lock, std::chrono::seconds(20), [&] {
            return !m_vecStates.empty() &&
                   (m_vecStates.back() == k_EWebRequestDone || m_vecStates.back() == k_EWebRequestFailed);
        });
    }
    bool BWaitCount(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Cond.wait_for(lock, std::chrono::seconds(20), [&] { return m_vecStates.size() >= n; });
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vecStates.size();
    }
};

bool BWaitWorkerIdle()
{
    for (int i = 0; i < 400; ++i) {
        if (GetCURLRequestManager().GetReferenceCountForTesting() == 0)
            return true;
        usleep(50 * 1000);
    }
    return false;
}

class WebTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        char szDir[] = "/tmp/kl-web-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        s_strDir = szDir;
        std::string strCmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
                             s_strDir + "/key.pem -out " + s_strDir + "/cert.pem >/dev/null 2>&1";
        ASSERT_EQ(system(strCmd.c_str()), 0);

        int rgPipe[2];
        ASSERT_EQ(pipe(rgPipe), 0);
        s_pidServer = fork();
        ASSERT_GE(s_pidServer, 0);
        if (s_pidServer == 0) {
            dup2(rgPipe[1], 1);
            close(rgPipe[0]);
            std::string strScript = std::string(KL_SOURCE_DIR) + "/tests/web/servers.py";
            std::string strCert = s_strDir + "/cert.pem", strKey = s_strDir + "/key.pem";
            execl("/usr/bin/python3", "python3", strScript.c_str(), strCert.c_str(), strKey.c_str(), (char *)nullptr);
            _exit(127);
        }
        close(rgPipe[1]);
        FILE *pFile = fdopen(rgPipe[0], "r");
        ASSERT_NE(pFile, nullptr);
        ASSERT_EQ(fscanf(pFile, "%d %d", &s_nHTTPSPort, &s_nWSSPort), 2);
        fclose(pFile);

        SetWebRequestExtraCAFile((s_strDir + "/cert.pem").c_str());
        SDL_LogGetOutputFunction(&s_pfnOldLog, &s_pvOldLog);
        SDL_LogSetOutputFunction(CaptureLog, nullptr);
    }

    static void TearDownTestSuite()
    {
        SDL_LogSetOutputFunction(s_pfnOldLog, s_pvOldLog);
        SetWebRequestExtraCAFile(nullptr);
        if (s_pidServer > 0) {
            kill(s_pidServer, SIGTERM);
            waitpid(s_pidServer, nullptr, 0);
        }
        system(("rm -rf " + s_strDir).c_str());
    }

    void TearDown() override { EXPECT_TRUE(BWaitWorkerIdle()); }

    static std::string HTTPS(const char *pszPath)
    {
        return "https://127.0.0.1:" + std::to_string(s_nHTTPSPort) + pszPath;
    }
    static std::string WSS(const char *pszPath) { return "wss://127.0.0.1:" + std::to_string(s_nWSSPort) + pszPath; }

    static SDL_LogOutputFunction s_pfnOldLog;
    static void *s_pvOldLog;
    static std::string s_strDir;
    static pid_t s_pidServer;
    static int s_nHTTPSPort, s_nWSSPort;
};

SDL_LogOutputFunction WebTest::s_pfnOldLog = nullptr;
void *WebTest::s_pvOldLog = nullptr;
std::string WebTest::s_strDir;
pid_t WebTest::s_pidServer = -1;
int WebTest::s_nHTTPSPort = 0;
int WebTest::s_nWSSPort = 0;

TEST_F(WebTest, HTTPAnswers)
{
    struct Case_t
    {
        const char *m_pszPath;
        EWebRequestState m_eFinal;
        const char *m_pszBody;     // expected body (done only)
        const char *m_pszHeader;   // text expected among the header lines
        const char *m_pszLog;      // text expected in the log, or nullptr for no failure line
    } rgCases[] = {
        {"/hello", k_EWebRequestDone, "hello from the test server", "HTTP/1.1 200", nullptr},
        {"/redirect", k_EWebRequestDone, "hello from the test server", "HTTP/1.1 302", nullptr},
        {"/missing", k_EWebRequestFailed, nullptr, "HTTP/1.1 404", "HTTP error code 404"},
    };
    ASSERT_GT(GetBuiltInCACertificateCount(), 0);
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszPath);
        TakeLog();
        CRecorder rec;
        IWebRequest *pRequest = CreateWebRequest();
        ASSERT_TRUE(pRequest->Start(HTTPS(c.m_pszPath).c_str(), nullptr, [&](IWebRequest *p) { rec.Record(p); }));
        ASSERT_TRUE(rec.BWaitFinal());
        EXPECT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.m_vecStates.back(), c.m_eFinal);
        if (c.m_pszBody) {
            EXPECT_EQ(rec.m_vecBodies.back(), c.m_pszBody);
        }
        EXPECT_NE(rec.m_strHeaders.find(c.m_pszHeader), std::string::npos) << rec.m_strHeaders;
        std::string strLog = TakeLog();
        if (c.m_pszLog) {
            EXPECT_NE(strLog.find("Web request https://127.0.0.1:"), std::string::npos) << strLog;
            EXPECT_NE(strLog.find(c.m_pszLog), std::string::npos) << strLog;
        } else {
            EXPECT_EQ(strLog.find("failed"), std::string::npos) << strLog;
        }
        pRequest->Release();
    }
}

TEST_F(WebTest, UntrustedServerFailsWithoutExtraCA)
{
    SetWebRequestExtraCAFile(nullptr);
    CRecorder rec;
    IWebRequest *pRequest = CreateWebRequest();
    ASSERT_TRUE(pRequest->Start(HTTPS("/hello").c_str(), nullptr, [&](IWebRequest *p) { rec.Record(p); }));
    ASSERT_TRUE(rec.BWaitFinal());
    EXPECT_EQ(rec.m_vecStates.back(), k_EWebRequestFailed);
    pRequest->Release();
    SetWebRequestExtraCAFile((s_strDir + "/cert.pem").c_str());
    TakeLog();
}

TEST_F(WebTest, StartTwiceIsRefused)
{
    TakeLog();
    CRecorder rec;
    IWebRequest *pRequest = CreateWebRequest();
    ASSERT_TRUE(pRequest->Start(HTTPS("/hello").c_str(), nullptr, [&](IWebRequest *p) { rec.Record(p); }));
    EXPECT_FALSE(pRequest->Start(HTTPS("/hello").c_str(), nullptr, [&](IWebRequest *p) { rec.Record(p); }));
    EXPECT_NE(TakeLog().find("Tried to start a web request more than once"), std::string::npos);
    ASSERT_TRUE(rec.BWaitFinal());
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(pRequest->Send("x", 1), 0u); // not a websocket
    pRequest->Release();
}

// A completion that releases its own request (and starts another) must neither deadlock the
// worker nor be called again.
TEST_F(WebTest, ReleaseFromOwnCompletion)
{
    CRecorder recFirst, recSecond;
    IWebRequest *pSecond = nullptr;
    IWebRequest *pFirst = CreateWebRequest();
    std::string strSecondURL = HTTPS("/hello");
    ASSERT_TRUE(pFirst->Start(HTTPS("/hello").c_str(), nullptr, [&](IWebRequest *p) {
        p->Release();
        pSecond = CreateWebRequest();
        pSecond->Start(strSecondURL.c_str(), nullptr, [&](IWebRequest *q) {
            recSecond.Record(q);
            q->Release();
        });
        recFirst.Record(p);
    }));
    ASSERT_TRUE(recFirst.BWaitFinal());
    ASSERT_TRUE(recSecond.BWaitFinal());
    EXPECT_EQ(recFirst.Count(), 1u);
    EXPECT_EQ(recSecond.m_vecStates.back(), k_EWebRequestDone);
}

TEST_F(WebTest, ManagerHoldsOneWorkerReferenceAndReleasesAll)
{
    CRecorder rec;
    {
        CWebRequestManager manager;
        ASSERT_TRUE(manager.BStart(HTTPS("/hello").c_str(), [&](IWebRequest *p) { rec.Record(p); }));
        ASSERT_TRUE(manager.BStart(HTTPS("/redirect").c_str(), [&](IWebRequest *p) { rec.Record(p); }));
        ASSERT_TRUE(rec.BWaitCount(2));
        for (int i = 0; i < 400 && manager.GetLiveRequestCountForTesting() != 0; ++i)
            usleep(10 * 1000);
        EXPECT_EQ(manager.GetLiveRequestCountForTesting(), 0);
        EXPECT_TRUE(BWaitWorkerIdle());

        // Two replies that never come in time: ReleaseAll drops both without a completion.
        CRecorder recSlow;
        ASSERT_TRUE(manager.BStart(HTTPS("/slow").c_str(), [&](IWebRequest *p) { recSlow.Record(p); }));
        ASSERT_TRUE(manager.BStart(HTTPS("/slow").c_str(), [&](IWebRequest *p) { recSlow.Record(p); }));
        EXPECT_EQ(manager.GetLiveRequestCountForTesting(), 2);
        manager.ReleaseAll();
        EXPECT_EQ(manager.GetLiveRequestCountForTesting(), 0);
        EXPECT_TRUE(BWaitWorkerIdle());
        EXPECT_EQ(recSlow.Count(), 0u);
    }
    EXPECT_EQ(rec.Count(), 2u);
}

// The owner may destroy its manager as soon as the last completion has run: the worker thread,
// which still forgets the request after the completion, touches the manager no more once the
// list is empty. Under ThreadSanitizer this used to report the worker's count decrement against
// the manager's memory being freed.
class WebTestRegressions : public WebTest
{
};

TEST_F(WebTestRegressions, ManagerMayGoRightAfterItsLastCompletion)
{
    for (int i = 0; i < 5; ++i) {
        CRecorder rec;
        auto *pManager = new CWebRequestManager;
        ASSERT_TRUE(pManager->BStart(HTTPS("/hello").c_str(), [&](IWebRequest *p) { rec.Record(p); }));
        ASSERT_TRUE(rec.BWaitCount(1));
        delete pManager;
    }
    EXPECT_TRUE(BWaitWorkerIdle());
}

// A body longer than the caller takes ends the request as failed instead of being held whole.
TEST_F(WebTest, BodyLongerThanTheCallersLimitFails)
{
    const std::string sBody = "hello from the test server";
    const struct
    {
        uint32 m_cubMax;
        EWebRequestState m_eFinal;
    } rgCases[] = {{(uint32)sBody.size(), k_EWebRequestDone}, {(uint32)sBody.size() - 1, k_EWebRequestFailed}};
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_cubMax);
        CRecorder rec;
        CWebRequestManager manager;
        ASSERT_TRUE(manager.BStart(HTTPS("/hello").c_str(), [&](IWebRequest *p) { rec.Record(p); }, c.m_cubMax));
        ASSERT_TRUE(rec.BWaitFinal());
        EXPECT_EQ(rec.m_vecStates.back(), c.m_eFinal);
        if (c.m_eFinal == k_EWebRequestDone) {
            EXPECT_EQ(rec.m_vecBodies.back(), sBody);
        }
    }
    TakeLog();
}

TEST_F(WebTest, WebSocketEchoesWholeBinaryMessage)
{
    CRecorder rec;
    std::vector<uint8> vecMessage(100 * 1024);
    for (size_t i = 0; i < vecMessage.size(); ++i)
        vecMessage[i] = (uint8)(i * 131 + (i >> 9));
    IWebRequest *pRequest = CreateWebRequest();
    ASSERT_TRUE(pRequest->Start(WSS("/echo").c_str(), nullptr, [&](IWebRequest *p) {
        rec.Record(p);
        if (p->GetState() == k_EWebRequestWebSocketOpen && rec.Count() == 1) {
            EXPECT_EQ(p->Send(vecMessage.data(), (uint32)vecMessage.size()), vecMessage.size());
        }
    }));
    EXPECT_EQ(pRequest->GetState(), k_EWebRequestWebSocketConnecting);
    ASSERT_TRUE(rec.BWaitCount(2));
    ASSERT_EQ(rec.m_vecStates[0], k_EWebRequestWebSocketOpen);
    EXPECT_TRUE(rec.m_vecBodies[0].empty());
    EXPECT_NE(rec.m_strHeaders.find("HTTP/1.1 101"), std::string::npos);
    EXPECT_EQ(rec.m_vecStates[1], k_EWebRequestWebSocketOpen);
    ASSERT_EQ(rec.m_vecBodies[1].size(), vecMessage.size());
    EXPECT_EQ(memcmp(rec.m_vecBodies[1].data(), vecMessage.data(), vecMessage.size()), 0);
    pRequest->Release();
    EXPECT_EQ(rec.Count(), 2u);
}

// The ping is answered (or the server says "no pong"), and three fragments arrive as one
// message in one completion call.
TEST_F(WebTest, WebSocketPingAndFragments)
{
    CRecorder rec;
    IWebRequest *pRequest = CreateWebRequest();
    ASSERT_TRUE(pRequest->Start(WSS("/fragments").c_str(), nullptr, [&](IWebRequest *p) { rec.Record(p); }));
    ASSERT_TRUE(rec.BWaitCount(2));
    EXPECT_EQ(rec.m_vecStates[1], k_EWebRequestWebSocketOpen);
    EXPECT_EQ(rec.m_vecBodies[1], "first,second,third");
    pRequest->Release();
}

TEST_F(WebTest, WebSocketEndings)
{
    struct Case_t
    {
        const char *m_pszPath;
        bool m_bOpened;
        EWebRequestState m_eFinal;
        const char *m_pszLog;
    } rgCases[] = {
        {"/close", true, k_EWebRequestDone, nullptr},
        {"/refuse", false, k_EWebRequestFailed, "HTTP error code 403"},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszPath);
        TakeLog();
        CRecorder rec;
        IWebRequest *pRequest = CreateWebRequest();
        ASSERT_TRUE(pRequest->Start(WSS(c.m_pszPath).c_str(), nullptr, [&](IWebRequest *p) { rec.Record(p); }));
        ASSERT_TRUE(rec.BWaitFinal());
        size_t nOpen = 0;
        for (EWebRequestState e : rec.m_vecStates)
            nOpen += e == k_EWebRequestWebSocketOpen;
        EXPECT_EQ(nOpen, c.m_bOpened ? 1u : 0u);
        EXPECT_EQ(rec.m_vecStates.back(), c.m_eFinal);
        std::string strLog = TakeLog();
        if (c.m_pszLog)
            EXPECT_NE(strLog.find(c.m_pszLog), std::string::npos) << strLog;
        else
            EXPECT_EQ(strLog.find("failed"), std::string::npos) << strLog;
        pRequest->Release();
    }
}

TEST(WebSocketAccept, KnownAnswer)
{
    // The example key and answer of RFC 6455 section 1.3.
    EXPECT_STREQ(CWebRequest::WebSocketAcceptForKey("dGhlIHNhbXBsZSBub25jZQ==").Get(), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

int g_nAsserts = 0;
bool CountAssert(const char *, const char *, int)
{
    ++g_nAsserts;
    return true;
}

TEST(WebAPIBaseURL, Table)
{
    SetWebAPIHost(k_EWebAPIHostPublic, "pub.test");
    SetWebAPIHost(k_EWebAPIHostPartner, "partner.test");
    SetWebAPIHost(k_EWebAPIHostChina, "cn.test");
    SetWebAPIHost(k_EWebAPIHostBeta, "beta.test");
    SetWebAPIHost(k_EWebAPIHostBetaChina, "betacn.test");
    SetWebAPIHost(k_EWebAPIHostLocalDevelopment, "localhost");
    SetWebAPIHost(k_EWebAPIHostInternalDevelopment, "10.1.2.3");
    struct Case_t
    {
        int m_nUniverse;
        bool m_bPartner;
        int m_nRealm;
        const char *m_pszURL;
        int m_nAsserts;
    } rgCases[] = {
        {3, false, 1, "", 0}, // plain HTTP stays off until a developer allows it
        {4, true, 2, "https://localhost:8283", 0},
        {2, false, 2, "https://betacn.test", 0},
        {2, true, 1, "https://beta.test", 0},
        {1, false, 2, "https://cn.test", 0},
        {1, true, 2, "https://cn.test", 1},
        {1, true, 1, "https://partner.test", 0},
        {1, false, 1, "https://pub.test", 0},
        {7, false, 0, "https://pub.test", 0},
    };
    SetAssertHookForTesting(CountAssert);
    for (const Case_t &c : rgCases) {
        g_nAsserts = 0;
        EXPECT_STREQ(GetWebAPIBaseURL(c.m_nUniverse, c.m_bPartner, c.m_nRealm).Get(), c.m_pszURL)
            << c.m_nUniverse << " " << c.m_bPartner << " " << c.m_nRealm;
        EXPECT_EQ(g_nAsserts, c.m_nAsserts);
    }
    SetAssertHookForTesting(nullptr);
    SetInternalDevelopmentWebAPIAllowed(true);
    EXPECT_STREQ(GetWebAPIBaseURL(3, false, 1).Get(), "http://10.1.2.3:8282");
    SetInternalDevelopmentWebAPIAllowed(false);
    EXPECT_TRUE(BWebSocketsSupported());
}

} // namespace
