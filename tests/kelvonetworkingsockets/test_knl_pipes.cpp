// Pipe connections and in-process socket pairs through the public API: creation, messages both
// ways on two threads, the mirrored close, partners with separate locks (the task path), and
// knlecho --pair end to end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_pipes.h"
#include "knl_cryptofixture.h"

using namespace knltest;

namespace {

// The payload of message i from one end: its size and bytes follow from i.
std::string Payload(int nEnd, int i)
{
    size_t cb = size_t((i * 7919) % 3001);
    if (i == 0)
        cb = 0;
    else if (i % 2500 == 1)
        cb = k_cbMaxKelvoNetworkingSocketsMessageSizeSend;
    std::string s(cb, '\0');
    uint32 x = uint32(i * 2654435761u) ^ uint32(nEnd);
    for (char &c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return s;
}

class PipeTest : public CryptoFixture
{
protected:
    void SetUp() override
    {
        CryptoFixture::SetUp();
        CStatusChanges::Record(m_pSockets);
    }
    std::vector<KelvoNetConnectionStatusChangedCallback_t> Changes(HKelvoNetConnection h)
    {
        m_pSockets->RunCallbacks();
        return CStatusChanges::Of(h);
    }
    void Pair(HKelvoNetConnection &h1, HKelvoNetConnection &h2)
    {
        ASSERT_TRUE(m_pSockets->CreateSocketPair(&h1, &h2, false, nullptr, nullptr));
        ASSERT_NE(h1, 0u);
        ASSERT_NE(h2, 0u);
    }
    KelvoNetConnectionInfo_t Info(HKelvoNetConnection h)
    {
        KelvoNetConnectionInfo_t info = {};
        EXPECT_TRUE(m_pSockets->GetConnectionInfo(h, &info));
        return info;
    }
};

TEST_F(PipeTest, PairIsConnectedAtOnceWithoutNotifications)
{
    HKelvoNetConnection h1 = 0, h2 = 0;
    Pair(h1, h2);
    KelvoNetworkingIdentity localhost;
    localhost.SetLocalHost();
    for (HKelvoNetConnection h : {h1, h2}) {
        const KelvoNetConnectionInfo_t info = Info(h);
        EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_Connected);
        EXPECT_TRUE(info.m_identityRemote == localhost);
        EXPECT_EQ(info.m_nFlags, k_nKelvoNetworkConnectionInfoFlags_LoopbackBuffers | k_nKelvoNetworkConnectionInfoFlags_Fast);
        EXPECT_NE(std::string(info.m_szConnectionDescription).find(" pipe"), std::string::npos);
        {
            KelvoNetworkingGlobalLock lock("test");
            ConnectionScopeLock connLock;
            CKelvoNetworkConnectionBase *c = GetConnectionByHandle(h, connLock);
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->m_identityLocal == localhost);
            EXPECT_EQ(c->m_eNegotiatedCipher, k_EKelvoNetworkingSocketsCipher_NULL);
            EXPECT_EQ(c->m_pEncryptContext, nullptr);
        }
        EXPECT_TRUE(Changes(h).empty());
    }
}

TEST_F(PipeTest, GivenIdentitiesCrossOver)
{
    KelvoNetworkingIdentity a, b;
    a.ParseString("str:first");
    b.ParseString("str:second");
    HKelvoNetConnection h1 = 0, h2 = 0;
    ASSERT_TRUE(m_pSockets->CreateSocketPair(&h1, &h2, false, &a, &b));
    EXPECT_TRUE(Info(h1).m_identityRemote == a);
    EXPECT_TRUE(Info(h2).m_identityRemote == b);
}

TEST_F(PipeTest, MessagesBothWaysOnTwoThreads)
{
    const int k_nMessages = getenv("KNL_PIPE_MESSAGES") ? atoi(getenv("KNL_PIPE_MESSAGES")) : 10000;
    HKelvoNetConnection h[2] = {};
    Pair(h[0], h[1]);
    ASSERT_TRUE(m_pSockets->SetConnectionUserData(h[0], 111));
    ASSERT_TRUE(m_pSockets->SetConnectionUserData(h[1], 222));
    std::atomic<int> nFailures{0};
    // A generous bound for a loaded machine: a lost message fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    int nReceivedByEnd[2] = {};
    auto Run = [&](int nEnd) {
        const HKelvoNetConnection hMine = h[nEnd];
        const int64 nMyUserData = nEnd == 0 ? 111 : 222;
        int nSent = 0, nReceived = 0;
        while (nReceived < k_nMessages || nSent < k_nMessages) {
            if (nSent < k_nMessages) {
                const std::string s = Payload(nEnd, nSent);
                int64 nMsgNum = 0;
                if (m_pSockets->SendMessageToConnection(hMine, s.data(), uint32(s.size()), k_nKelvoNetworkingSend_Reliable,
                                                        &nMsgNum) != k_EResultOK ||
                    nMsgNum != nSent + 1)
                    ++nFailures;
                ++nSent;
            }
            KelvoNetworkingMessage_t *msgs[32];
            const int n = m_pSockets->ReceiveMessagesOnConnection(hMine, msgs, 32);
            for (int i = 0; i < n; ++i) {
                const std::string expected = Payload(1 - nEnd, nReceived);
                const std::string got(static_cast<const char *>(msgs[i]->m_pPayload), size_t(msgs[i]->m_cbSize));
                KelvoNetworkingIdentity localhost;
                localhost.SetLocalHost();
                if (got != expected || msgs[i]->m_nMessageNumber != nReceived + 1 || msgs[i]->m_conn != hMine ||
                    msgs[i]->m_nConnectionUserData != nMyUserData || !(msgs[i]->m_identitySender == localhost))
                    ++nFailures;
                ++nReceived;
                msgs[i]->Release();
            }
            if (n < 0)
                ++nFailures;
            if (n <= 0 && nSent >= k_nMessages) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ++nFailures;
                    break;
                }
                std::this_thread::yield();
            }
            if (nFailures > 0)
                break;
        }
        nReceivedByEnd[nEnd] = nReceived;
    };
    std::thread t0(Run, 0), t1(Run, 1);
    t0.join();
    t1.join();
    EXPECT_EQ(nFailures.load(), 0);
    EXPECT_EQ(nReceivedByEnd[0], k_nMessages);
    EXPECT_EQ(nReceivedByEnd[1], k_nMessages);
}

TEST_F(PipeTest, CloseReachesThePartner)
{
    HKelvoNetConnection h1 = 0, h2 = 0;
    Pair(h1, h2);
    ASSERT_TRUE(m_pSockets->CloseConnection(h1, 1234, "bye", false));
    const KelvoNetConnectionInfo_t info = Info(h2);
    EXPECT_EQ(info.m_eState, k_EKelvoNetworkingConnectionState_ClosedByPeer);
    EXPECT_EQ(info.m_eEndReason, 1234);
    EXPECT_STREQ(info.m_szEndDebug, "bye");
    const auto changes = Changes(h2);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].m_eOldState, k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(changes[0].m_info.m_eState, k_EKelvoNetworkingConnectionState_ClosedByPeer);
    EXPECT_EQ(m_pSockets->SendMessageToConnection(h2, "x", 1, k_nKelvoNetworkingSend_Reliable, nullptr),
              k_EResultNoConnection);
    EXPECT_TRUE(m_pSockets->CloseConnection(h2, 0, nullptr, false));
}

TEST_F(PipeTest, SeparateLocksDeliverThroughTheTask)
{
    CKelvoNetworkConnectionPipe *p[2] = {};
    KelvoNetworkingIdentity ids[2];
    ids[0].SetLocalHost();
    ids[1].SetLocalHost();
    {
        KelvoNetworkingGlobalLock lock("test");
        ASSERT_TRUE(CKelvoNetworkConnectionPipe::APICreateSocketPair(m_pSockets, p, ids, false));
        EXPECT_NE(&p[0]->GetLock(), &p[1]->GetLock());
    }
    const HKelvoNetConnection h0 = p[0]->m_hConnectionSelf, h1 = p[1]->m_hConnectionSelf;
    ASSERT_EQ(m_pSockets->SendMessageToConnection(h0, "hello", 5, k_nKelvoNetworkingSend_Reliable, nullptr), k_EResultOK);
    KelvoNetworkingMessage_t *pMsg = nullptr;
    EXPECT_EQ(m_pSockets->ReceiveMessagesOnConnection(h1, &pMsg, 1), 0); // still in the task queue
    KelvoNetworkingSockets_Poll(0);
    ASSERT_EQ(m_pSockets->ReceiveMessagesOnConnection(h1, &pMsg, 1), 1);
    EXPECT_EQ(std::string(static_cast<const char *>(pMsg->m_pPayload), size_t(pMsg->m_cbSize)), "hello");
    pMsg->Release();

    // A target destroyed before its task runs: the task is discarded and frees its message.
    ASSERT_EQ(m_pSockets->SendMessageToConnection(h0, "lost", 4, k_nKelvoNetworkingSend_Reliable, nullptr), k_EResultOK);
    {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock connLock;
        CKelvoNetworkConnectionBase *pTarget = GetConnectionByHandle(h1, connLock);
        ASSERT_NE(pTarget, nullptr);
        pTarget->QueueDestroy();
    }
    KelvoNetworkingSockets_Poll(0);
    EXPECT_EQ(Info(h0).m_eState, k_EKelvoNetworkingConnectionState_ClosedByPeer);
}

TEST(PipeEcho, KnlechoPairPrintsWhatTheOtherEndReceived)
{
    const std::string cmd = "printf 'a\\nb\\n' | " + std::string(KL_BINARY_DIR) + "/tools/knlecho/knlecho --pair";
    FILE *f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> lines;
    char buf[512];
    while (fgets(buf, sizeof(buf), f)) {
        std::string s = buf;
        s.pop_back();
        lines.push_back(s);
    }
    EXPECT_EQ(pclose(f), 0);
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[size_t(i)].rfind("end " + std::to_string(i + 1) + ": #", 0), 0u) << lines[size_t(i)];
        EXPECT_NE(lines[size_t(i)].find(" pipe, flags 12"), std::string::npos) << lines[size_t(i)];
    }
    EXPECT_EQ(lines[2], "1 a");
    EXPECT_EQ(lines[3], "2 b");
}

} // namespace
