// The own ICE client against coturn: a Binding request answered with our mapped address, and a
// TURN allocation (401, then long-term credentials), permissions, a Send indication to a peer and
// a Data indication back. Everything runs in a network namespace the test makes and removes
// (203.0.113.10 coturn, 203.0.113.20 us, 203.0.113.30 the peer); skipped when not root or when
// coturn is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "knl_ice_fixture.h"

using namespace KelvoNetworkingSocketsLib;
using namespace knlicetest;

namespace {

constexpr int k_msWaitCoturn = 20000;

// Makes the namespace, moves this thread into it (sockets and children follow), starts coturn.
class KnlIceCoturn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root for a network namespace";
        if (access("/usr/bin/turnserver", X_OK) != 0)
            GTEST_SKIP() << "coturn is not installed";
        m_sNetns = "kl-ice-" + std::to_string(getpid());
        ASSERT_EQ(Run("ip netns add " + m_sNetns), 0);
        m_fdOrigNetns = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        int fd = open(("/var/run/netns/" + m_sNetns).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
        close(fd);
        ASSERT_EQ(Run("ip link set lo up && ip link add kl0 type veth peer name kl1 && ip link set kl0 up && ip link set kl1 up && "
                      "ip addr add 203.0.113.10/24 dev kl0 && ip addr add 203.0.113.20/24 dev kl0 && "
                      "ip addr add 203.0.113.30/24 dev kl0"),
                  0);
        m_pidCoturn = fork();
        if (m_pidCoturn == 0) {
            int fdNull = open("/dev/null", O_RDWR);
            dup2(fdNull, 1);
            dup2(fdNull, 2);
            execl("/usr/bin/turnserver", "turnserver", "-n", "--no-tls", "--no-dtls", "--listening-ip=203.0.113.10",
                  "--relay-ip=203.0.113.10", "--lt-cred-mech", "--user=u:p", "--realm=r", "--min-port=49152",
                  "--max-port=49200", "--no-cli", "--simple-log", (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(m_pidCoturn, 0);
        KelvoNetworkingSockets_SetManualPollMode(true);
        m_pLowLevel = new knltest::CLowLevelRef();
        ASSERT_TRUE(m_pLowLevel->BOK()) << m_pLowLevel->Error();
        m_server = ParseAddr("203.0.113.10:3478");
    }

    void TearDown() override
    {
        {
            KelvoNetworkingGlobalLock lock("test");
            delete m_pSession;
            m_pSession = nullptr;
            if (m_pPeerSock)
                m_pPeerSock->Close();
        }
        delete m_pLowLevel;
        if (m_pidCoturn > 0) {
            kill(m_pidCoturn, SIGTERM);
            waitpid(m_pidCoturn, nullptr, 0);
        }
        if (m_fdOrigNetns >= 0) {
            setns(m_fdOrigNetns, CLONE_NEWNET);
            close(m_fdOrigNetns);
        }
        if (!m_sNetns.empty())
            Run("ip netns del " + m_sNetns);
    }

    static int Run(const std::string &s) { return system(("(" + s + ") >/dev/null 2>&1").c_str()); }

    // Opens a library socket on addr; the session's interface when bInterface.
    IRawUDPSocket *OpenSocket(const char *pszAddr, FRecvPktCallback fn, void *pCtx)
    {
        KelvoNetworkingIPAddr bind;
        bind.ParseString(pszAddr);
        char szErr[1024];
        int nFamilies = k_nAddressFamily_IPv4;
        KelvoNetworkingGlobalLock lock("test");
        return OpenRawUDPSocket(fn, pCtx, szErr, &bind, &nFamilies);
    }

    ICELocalInterface *AddSessionInterface()
    {
        IRawUDPSocket *pSock = OpenSocket("203.0.113.20:0", [](const RecvPktInfo_t &, void *) {}, nullptr);
        if (!pSock)
            return nullptr;
        CIPAndPort local;
        local.SetIPv4(pSock->m_boundAddr.GetIPv4());
        local.SetPort(pSock->m_boundAddr.m_port);
        KelvoNetworkingGlobalLock lock("test");
        return m_pSession->AddInterface(pSock, local);
    }

    static std::string DescribeInterface(const ICELocalInterface *pIf)
    {
        char sz[64];
        pIf->m_addrLocal.ToString(sz, sizeof(sz));
        return std::string("interface ") + sz + ", binding requests " + std::to_string(g_ICECounters.binding_req_send) +
               " (retransmitted " + std::to_string(g_ICECounters.binding_req_retx) + "), allocates " +
               std::to_string(g_ICECounters.allocate_send);
    }

    template <typename F> bool PollUntil(F pred)
    {
        return knltest::WaitFor(pred, k_msWaitCoturn, true);
    }

    std::string m_sNetns;
    int m_fdOrigNetns = -1;
    pid_t m_pidCoturn = -1;
    knltest::CLowLevelRef *m_pLowLevel = nullptr;
    CKelvoNetworkingICESession *m_pSession = new CKelvoNetworkingICESession();
    IRawUDPSocket *m_pPeerSock = nullptr;
    CIPAndPort m_server;
};

} // namespace

TEST_F(KnlIceCoturn, BindingRequestGetsOurMappedAddress)
{
    ICELocalInterface *pIf = AddSessionInterface();
    ASSERT_NE(pIf, nullptr);
    CIPAndPort mapped;
    bool bAnswered = false;
    int nAnswerType = 0, nError = 0;
    // coturn answers a request carrying our own address (MAPPED- or XOR-MAPPED-ADDRESS) with
    // 420 Unknown Attribute, so this one carries none. coturn may not listen yet: ask again after
    // each time-out until it answers.
    auto fnAsk = [&](auto &fnSelf) -> void {
        pIf->SendBindingRequest(
            m_server,
            [&, fnSelf](const STUNResult &r) {
                pIf->m_pPendingSTUNRequest = nullptr;
                if (!r.m_pHeader) {
                    fnSelf(fnSelf);
                    return;
                }
                nAnswerType = r.m_pHeader->m_nType;
                nError = r.ErrorCode();
                const STUNAttribute *pMapped = r.Find(k_nSTUNAttr_XorMappedAddress);
                bAnswered = r.BSuccess() && pMapped &&
                            DecodeSTUNXorMappedAddress(*pMapped, r.m_pHeader->m_rgubTransactionID, &mapped);
            },
            k_nSTUNBuild_IntegritySHA1 | k_nSTUNBuild_NoAddress);
    };
    {
        KelvoNetworkingGlobalLock lock("test");
        fnAsk(fnAsk);
    }
    ASSERT_TRUE(PollUntil([&] { return bAnswered; })) << DescribeInterface(pIf) << " answer " << nAnswerType << " error " << nError;
    EXPECT_TRUE(mapped.BEqual(pIf->m_addrLocal));
    EXPECT_GE(g_ICECounters.binding_resp_recv, 1);
}

TEST_F(KnlIceCoturn, AllocationPermissionsAndIndications)
{
    ICELocalInterface *pIf = AddSessionInterface();
    ASSERT_NE(pIf, nullptr);
    CRecordingCallbacks callbacks;
    m_pSession->m_pCallbacks = &callbacks;
    std::vector<std::string> &vecFromPeer = callbacks.m_vecPackets;
    const CIPAndPort &addrRelayed = pIf->m_addrRelayed;
    struct PeerLog
    {
        std::vector<std::string> vecGot;
        CIPAndPort from;
    } peer;
    m_pPeerSock = OpenSocket(
        "203.0.113.30:0",
        [](const RecvPktInfo_t &info, void *pCtx) {
            auto *p = static_cast<PeerLog *>(pCtx);
            p->vecGot.emplace_back(static_cast<const char *>(info.m_pPkt), size_t(info.m_cbPkt));
            p->from = info.m_adrFrom;
        },
        &peer);
    ASSERT_NE(m_pPeerSock, nullptr);
    CIPAndPort addrPeer;
    addrPeer.SetIPv4(m_pPeerSock->m_boundAddr.GetIPv4());
    addrPeer.SetPort(m_pPeerSock->m_boundAddr.m_port);
    {
        KelvoNetworkingGlobalLock lock("test");
        m_pSession->AddTURNServer(m_server, "u", "p");
        m_pSession->SetNextThinkTime(GetLocalTimestampUsec());
    }
    // coturn may start slowly: an Allocate that times out ends the allocation, so start again.
    for (int nTry = 0; nTry < 4 && !pIf->BHasAllocation(); ++nTry) {
        PollUntil([&] { return pIf->BHasAllocation(); });
        if (!pIf->BHasAllocation() && pIf->m_sRealm.empty()) {
            KelvoNetworkingGlobalLock lock("test");
            pIf->m_addrTURNServer = CIPAndPort();
            pIf->m_bTURNFailed = false;
        }
    }
    ASSERT_TRUE(pIf->BHasAllocation());
    ASSERT_FALSE(pIf->m_bTURNFailed);
    ASSERT_EQ(callbacks.m_vecTypes, std::vector<uint32>{k_EICECandidateType_IPv4Relay});
    EXPECT_NE(callbacks.m_vecCandidates[0].find(" typ relay"), std::string::npos);
    EXPECT_EQ(pIf->m_sRealm, "r");
    EXPECT_GT(pIf->m_usecTURNRefreshDue, 0);
    char sz[64];
    addrRelayed.ToString(sz, sizeof(sz), true);
    EXPECT_STREQ(sz, "203.0.113.10");
    {
        KelvoNetworkingGlobalLock lock("test");
        m_pSession->AddPeerAddressForPermissions(addrPeer);
    }
    ASSERT_TRUE(PollUntil([&] { return pIf->m_nPermissionCount == 1 && !pIf->m_pPendingSTUNRequest; }));
    // Us -> peer through a Send indication, peer -> us through a Data indication.
    {
        KelvoNetworkingGlobalLock lock("test");
        iovec_t chunk{"hello", 5};
        EXPECT_TRUE(pIf->SendPacket(1, &chunk, 5, addrPeer, pIf->m_addrTURNServer));
    }
    ASSERT_TRUE(PollUntil([&] { return !peer.vecGot.empty(); }));
    EXPECT_EQ(peer.vecGot[0], "hello");
    EXPECT_TRUE(peer.from.BEqual(addrRelayed));
    {
        KelvoNetworkingGlobalLock lock("test");
        EXPECT_TRUE(m_pPeerSock->BSendRawPacket("world!", 6, addrRelayed));
    }
    ASSERT_TRUE(PollUntil([&] { return !vecFromPeer.empty(); }));
    EXPECT_EQ(vecFromPeer[0], "world!");
    EXPECT_GE(g_ICECounters.data_ind_recv, 1);
    EXPECT_TRUE(callbacks.m_vecFrom[0].BEqual(addrPeer));
    m_pSession->m_pCallbacks = nullptr;
}
