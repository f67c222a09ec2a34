// Loopback connection pairs over real sockets on 127.0.0.1, on the test clock: both ends
// connected on return without callbacks, identities and descriptions, messages of every size
// class both ways by digest, unreliable messages at most once, a close reaching the partner, and
// a pair that cannot get its sockets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "knl_udpfixture.h"
#include "tests/common/testneeds.h"

using namespace knltest;

extern "C" void __ubsan_handle_dynamic_type_cache_miss() __attribute__((weak));

namespace {

std::vector<int> g_vecCallbacks;
void OnStatusChanged(KelvoNetConnectionStatusChangedCallback_t *p) { g_vecCallbacks.push_back(p->m_info.m_eState); }

class LoopbackPairTest : public UDPFixture
{
protected:
    void SetUp() override
    {
        UDPFixture::SetUp();
        g_vecCallbacks.clear();
        void *fn = reinterpret_cast<void *>(&OnStatusChanged);
        SetConfigValue(k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged, k_EKelvoNetworkingConfigScope_Interface,
                       intptr_t(m_pSockets), k_EKelvoNetworkingConfigType_Ptr, &fn);
    }
    void TearDown() override
    {
        for (HKelvoNetConnection h : {m_hA, m_hB})
            if (h)
                m_pSockets->CloseConnection(h, 0, nullptr, false);
        UDPFixture::TearDown();
    }
    bool Pair(const KelvoNetworkingIdentity *p1 = nullptr, const KelvoNetworkingIdentity *p2 = nullptr)
    {
        return m_pSockets->CreateSocketPair(&m_hA, &m_hB, true, p1, p2);
    }
    // Sends each message from hFrom and pumps until hTo has them all; the received ones.
    std::vector<std::string> Exchange(HKelvoNetConnection hFrom, HKelvoNetConnection hTo,
                                      const std::vector<std::string> &vecSend, int nFlags, int64 usecMax)
    {
        std::vector<std::string> vecGot;
        size_t iNext = 0;
        PumpUntil(
            [&] {
                while (iNext < vecSend.size()) {
                    const std::string &m = vecSend[iNext];
                    const EResult r = m_pSockets->SendMessageToConnection(hFrom, m.data(), uint32(m.size()), nFlags, nullptr);
                    if (int(r) == 25) // limit exceeded
                        break; // the send buffer is full: wait
                    EXPECT_EQ(r, k_EResultOK) << "message " << iNext;
                    ++iNext;
                }
                Drain(hTo, vecGot);
                return iNext == vecSend.size() && vecGot.size() >= vecSend.size();
            },
            usecMax);
        return vecGot;
    }

    HKelvoNetConnection m_hA = 0, m_hB = 0;
};

TEST_F(LoopbackPairTest, ConnectedAtOnceWithoutCallbacks)
{
    ASSERT_TRUE(Pair());
    EXPECT_NE(m_hA, 0u);
    EXPECT_NE(m_hB, 0u);
    EXPECT_EQ(State(m_hA), k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(State(m_hB), k_EKelvoNetworkingConnectionState_Connected);
    m_pSockets->RunCallbacks();
    EXPECT_TRUE(g_vecCallbacks.empty());

    // Both local-host identities; each description names the partner's socket on 127.0.0.1.
    const KelvoNetConnectionInfo_t a = Info(m_hA), b = Info(m_hB);
    EXPECT_TRUE(BIsLocalHostIdentity(a.m_identityRemote));
    EXPECT_TRUE(BIsLocalHostIdentity(b.m_identityRemote));
    EXPECT_TRUE(a.m_addrRemote.IsIPv4() && a.m_addrRemote.GetIPv4() == 0x7f000001);
    char szAddr[64];
    a.m_addrRemote.ToString(szAddr, sizeof(szAddr), true);
    EXPECT_NE(std::string(a.m_szConnectionDescription).find(std::string("UDP ") + szAddr), std::string::npos)
        << a.m_szConnectionDescription;
    EXPECT_NE(a.m_addrRemote.m_port, b.m_addrRemote.m_port);
    EXPECT_TRUE(a.m_nFlags & k_nKelvoNetworkConnectionInfoFlags_Fast);
    EXPECT_EQ(UDPTransportKind(a), k_nUDPTransportKind_LocalHost);
    // Unsigned certificates, and still encrypted.
    EXPECT_FALSE(a.m_nFlags & k_nKelvoNetworkConnectionInfoFlags_Unencrypted);
}

TEST_F(LoopbackPairTest, IdentitiesCrossOver)
{
    KelvoNetworkingIdentity id1, id2;
    id1.SetGenericString("first");
    id2.SetGenericString("second");
    ASSERT_TRUE(Pair(&id1, &id2));
    // A is built with the second identity and sees the first; B the reverse.
    EXPECT_TRUE(Info(m_hA).m_identityRemote == id1);
    EXPECT_TRUE(Info(m_hB).m_identityRemote == id2);
    EXPECT_NE(std::string(Info(m_hA).m_szConnectionDescription).find("UDP str:first@127.0.0.1:"), std::string::npos)
        << Info(m_hA).m_szConnectionDescription;
}

TEST_F(LoopbackPairTest, UnsignedCertificatesPassWithoutAuthAllowed)
{
    SetGlobal(k_EKelvoNetworkingConfig_IP_AllowWithoutAuth, 0);
    ASSERT_TRUE(Pair());
    EXPECT_EQ(State(m_hA), k_EKelvoNetworkingConnectionState_Connected);
}

TEST_F(LoopbackPairTest, ReliableMessagesOfEverySizeBothWaysInOrder)
{
    SetGlobal(k_EKelvoNetworkingConfig_SendRateMin, 4 * 1024 * 1024);
    SetGlobal(k_EKelvoNetworkingConfig_SendRateMax, 4 * 1024 * 1024);
    ASSERT_TRUE(Pair());
    std::vector<std::string> vecSend;
    uint32 n = 0;
    for (size_t cb : {0, 1, 31, 32, 1137, 1138, 16500, 16501, 65536, 524288})
        vecSend.push_back(MakeMessage(n++, cb));
    std::mt19937 rng(7);
    for (int i = 0; i < 10000; ++i)
        vecSend.push_back(MakeMessage(n++, rng() % 3000));
    for (auto [hFrom, hTo] : {std::pair{m_hA, m_hB}, std::pair{m_hB, m_hA}}) {
        const auto vecGot = Exchange(hFrom, hTo, vecSend, k_nKelvoNetworkingSend_Reliable, 60000000);
        ASSERT_EQ(vecGot.size(), vecSend.size());
        for (size_t i = 0; i < vecSend.size(); ++i)
            ASSERT_EQ(Digest(vecGot[i].data(), vecGot[i].size()), Digest(vecSend[i].data(), vecSend[i].size()))
                << "message " << i;
    }
}

TEST_F(LoopbackPairTest, UnreliableMessagesArriveAtMostOnceBothWays)
{
    SetGlobal(k_EKelvoNetworkingConfig_SendRateMin, 4 * 1024 * 1024);
    SetGlobal(k_EKelvoNetworkingConfig_SendRateMax, 4 * 1024 * 1024);
    ASSERT_TRUE(Pair());
    std::vector<std::string> vecSend;
    for (uint32 i = 0; i < 10000; ++i)
        vecSend.push_back(MakeMessage(i, 200 + i % 1000));
    std::map<std::string, int> mapSent;
    for (const std::string &s : vecSend)
        mapSent[Digest(s.data(), s.size())] = 0;
    for (auto [hFrom, hTo] : {std::pair{m_hA, m_hB}, std::pair{m_hB, m_hA}}) {
        std::vector<std::string> vecGot = Exchange(hFrom, hTo, vecSend, k_nKelvoNetworkingSend_Unreliable, 20000000);
        PumpUntil([] { return false; }, 200000);
        Drain(hTo, vecGot);
        std::map<std::string, int> mapSeen = mapSent;
        for (const std::string &s : vecGot) {
            auto it = mapSeen.find(Digest(s.data(), s.size()));
            ASSERT_NE(it, mapSeen.end()) << "a message nobody sent";
            EXPECT_EQ(++it->second, 1) << "twice";
        }
        EXPECT_LE(vecGot.size(), vecSend.size());
        EXPECT_GT(vecGot.size(), vecSend.size() / 2);
    }
}

TEST_F(LoopbackPairTest, CloseReachesThePartner)
{
    ASSERT_TRUE(Pair());
    m_pSockets->CloseConnection(m_hA, 1234, "bye", false);
    m_hA = 0;
    ASSERT_TRUE(PumpUntil([&] { return State(m_hB) == k_EKelvoNetworkingConnectionState_ClosedByPeer; }, 1000000));
    EXPECT_EQ(Info(m_hB).m_eEndReason, 1234);
    EXPECT_STREQ(Info(m_hB).m_szEndDebug, "bye");
}

// Instantaneous link statistics are due 30 s after the last report, so a link that carries
// traffic shows the peer's rates in its detailed status after half a minute, and not at first.
TEST_F(LoopbackPairTest, RateStatsFromTheRemoteHostAfterHalfAMinuteOfTraffic)
{
    ASSERT_TRUE(Pair());
    auto status = [&](HKelvoNetConnection h) {
        std::string s(16384, '\0');
        EXPECT_EQ(m_pSockets->GetDetailedConnectionStatus(h, s.data(), int(s.size())), 0);
        s.resize(std::strlen(s.c_str()));
        return s;
    };
    int64 usecElapsed = 0;
    auto run = [&](int64 usecFor) {
        std::vector<std::string> vecSink;
        for (int64 t = 0; t < usecFor; t += 100000) {
            for (HKelvoNetConnection h : {m_hA, m_hB})
                ASSERT_EQ(m_pSockets->SendMessageToConnection(h, "ping", 4, k_nKelvoNetworkingSend_Reliable, nullptr),
                          k_EResultOK);
            PumpUntil([] { return false; }, 100000, 10000);
            Drain(m_hA, vecSink);
            Drain(m_hB, vecSink);
        }
        usecElapsed += usecFor;
    };
    run(5000000);
    EXPECT_NE(status(m_hA).find("No rate stats received from remote host"), std::string::npos) << status(m_hA);
    run(31000000 - usecElapsed);
    for (HKelvoNetConnection h : {m_hA, m_hB}) {
        const std::string s = status(h);
        EXPECT_NE(s.find("Rate stats received from remote host "), std::string::npos) << s;
        EXPECT_EQ(s.find("No rate stats received from remote host"), std::string::npos) << s;
    }
}

TEST_F(LoopbackPairTest, NoDescriptorsLeftFailsCleanly)
{
    // UndefinedBehaviorSanitizer's type check opens a pipe to probe memory, so without
    // descriptors it reports every virtual call; the other trees run this.
    if (&__ubsan_handle_dynamic_type_cache_miss)
        KL_SKIP_IN_THIS_BUILD("the type-check sanitizer itself needs descriptors");
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    // No descriptor above the ones open now can be made.
    int nHighest = 0;
    for (int fd = 0; fd < int(std::min<rlim_t>(old.rlim_cur, 65536)); ++fd)
        if (fcntl(fd, F_GETFD) != -1)
            nHighest = fd;
    rlimit tight = old;
    tight.rlim_cur = rlim_t(nHighest + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> vecFill;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        vecFill.push_back(fd);
    HKelvoNetConnection h1 = 123, h2 = 456;
    const bool bOK = m_pSockets->CreateSocketPair(&h1, &h2, true, nullptr, nullptr);
    for (int fd : vecFill)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(bOK);
    EXPECT_EQ(h1, 0u);
    EXPECT_EQ(h2, 0u);
    EXPECT_GE(CCaptured::CountAsserts("Failed to create UDP socket pair."), 1);
}

} // namespace
