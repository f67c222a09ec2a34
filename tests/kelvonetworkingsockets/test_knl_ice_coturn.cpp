// The own ICE client against coturn: a Binding request answered with our mapped address, and a
// TURN allocation (401, then long-term credentials), permissions, a Send indication to a peer and
// a Data indication back. Everything runs in a network namespace the test makes and removes
// (203.0.113.10 coturn, 203.0.113.20 us, 203.0.113.30 the peer); skipped when not root or when
// coturn is missing.
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "knl_ice_fixture.h"
#include "tests/common/netnssweep.h"
#include "tests/common/testneeds.h"

using namespace KelvoNetworkingSocketsLib;
using namespace knlicetest;

namespace {

constexpr int k_msWaitCoturn = 20000;

// Makes the namespaces, starts coturn in its own, moves this thread into the client's (its
// sockets follow). The plain form is one namespace holding coturn, us and the peer.
class KnlIceCoturn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                                   "coturn, the client and the peer run in network namespaces of their own");
        KL_SKIP_UNLESS_MACHINE_HAS("coturn", testneeds::BMachineHasCoturn(), "the STUN and TURN server");
        m_sPrefix = "kl-ice-" + std::to_string(getpid());
        RemoveNamespacesOfEndedProcesses("kl-ice");
        MakeNetwork();
        if (HasFatalFailure())
            return;
        StartCoturn();
        m_fdOrigNetns = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_TRUE(BEnterNetns(m_sClientNetns));
        KelvoNetworkingSockets_SetManualPollMode(true);
        m_pLowLevel = new knltest::CLowLevelRef();
        ASSERT_TRUE(m_pLowLevel->BOK()) << m_pLowLevel->Error();
        m_server = ParseAddr("203.0.113.10:3478");
    }

    virtual void MakeNetwork()
    {
        m_sClientNetns = m_sCoturnNetns = AddNetns("");
        ASSERT_EQ(Run("ip -n " + m_sClientNetns + " link set lo up && ip -n " + m_sClientNetns +
                      " link add kl0 type veth peer name kl1 && ip -n " + m_sClientNetns + " link set kl0 up && ip -n " +
                      m_sClientNetns + " link set kl1 up && ip -n " + m_sClientNetns +
                      " addr add 203.0.113.10/24 dev kl0 && ip -n " + m_sClientNetns +
                      " addr add 203.0.113.20/24 dev kl0 && ip -n " + m_sClientNetns + " addr add 203.0.113.30/24 dev kl0"),
                  0);
    }

    std::string AddNetns(const std::string &sSuffix)
    {
        std::string sName = m_sPrefix + sSuffix;
        if (Run("ip netns add " + sName) == 0)
            m_vecNetns.push_back(sName);
        return sName;
    }

    static bool BEnterNetns(const std::string &sName)
    {
        int fd = open(("/var/run/netns/" + sName).c_str(), O_RDONLY | O_CLOEXEC);
        bool bOK = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0)
            close(fd);
        return bOK;
    }

    void StartCoturn()
    {
        m_pidCoturn = fork();
        if (m_pidCoturn == 0) {
            int fdNull = open("/dev/null", O_RDWR);
            dup2(fdNull, 1);
            dup2(fdNull, 2);
            if (!BEnterNetns(m_sCoturnNetns))
                _exit(126);
            const char *pszExtra = m_bStaleNonce30 ? "--stale-nonce=30" : nullptr;
            execl("/usr/bin/turnserver", "turnserver", "-n", "--no-tls", "--no-dtls", "--listening-ip=203.0.113.10",
                  "--relay-ip=203.0.113.10", "--lt-cred-mech", "--user=u:p", "--realm=r", "--min-port=49152",
                  "--max-port=49200", "--no-cli", "--simple-log", pszExtra, (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(m_pidCoturn, 0);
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
        for (const std::string &sName : m_vecNetns)
            Run("ip netns del " + sName);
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

    // Starts the session's TURN work and waits for the allocation. coturn may start slowly: an
    // Allocate that times out ends the allocation, so it is started again.
    void WaitForAllocation(ICELocalInterface *pIf)
    {
        {
            KelvoNetworkingGlobalLock lock("test");
            m_pSession->AddTURNServer(m_server, "u", "p");
            m_pSession->SetNextThinkTime(GetLocalTimestampUsec());
        }
        for (int nTry = 0; nTry < 4 && !pIf->BHasAllocation(); ++nTry) {
            PollUntil([&] { return pIf->BHasAllocation(); });
            if (!pIf->BHasAllocation() && pIf->m_sRealm.empty()) {
                KelvoNetworkingGlobalLock lock("test");
                pIf->m_addrTURNServer = CIPAndPort();
                pIf->m_bTURNFailed = false;
            }
        }
    }

    template <typename F> bool PollUntil(F pred)
    {
        return knltest::WaitFor(pred, k_msWaitCoturn, true);
    }

    std::string m_sPrefix, m_sClientNetns, m_sCoturnNetns;
    bool m_bStaleNonce30 = false;
    std::vector<std::string> m_vecNetns;
    int m_fdOrigNetns = -1;
    pid_t m_pidCoturn = -1;
    knltest::CLowLevelRef *m_pLowLevel = nullptr;
    CKelvoNetworkingICESession *m_pSession = new CKelvoNetworkingICESession();
    IRawUDPSocket *m_pPeerSock = nullptr;
    CIPAndPort m_server;
};

// peerA 10.0.1.2 behind natA (10.0.1.1, 203.0.113.1, MASQUERADE), coturn at 203.0.113.10.
class KnlIceCoturnNat : public KnlIceCoturn
{
protected:
    void MakeNetwork() override
    {
        const std::string a = AddNetns("-a"), n = AddNetns("-n"), p = AddNetns("-p");
        m_sClientNetns = a;
        m_sCoturnNetns = p;
        ASSERT_EQ(Run("ip link add kl-a0 netns " + a + " type veth peer name kl-n0 netns " + n + " && ip link add kl-n1 netns " +
                      n + " type veth peer name kl-p0 netns " + p),
                  0);
        ASSERT_EQ(Run("ip -n " + a + " link set lo up && ip -n " + a + " addr add 10.0.1.2/24 dev kl-a0 && ip -n " + a +
                      " link set kl-a0 up && ip -n " + a + " route add default via 10.0.1.1"),
                  0);
        ASSERT_EQ(Run("ip -n " + n + " link set lo up && ip -n " + n + " addr add 10.0.1.1/24 dev kl-n0 && ip -n " + n +
                      " addr add 203.0.113.1/24 dev kl-n1 && ip -n " + n + " link set kl-n0 up && ip -n " + n +
                      " link set kl-n1 up && ip netns exec " + n + " sysctl -qw net.ipv4.ip_forward=1 && ip netns exec " + n +
                      " iptables -t nat -A POSTROUTING -o kl-n1 -j MASQUERADE"),
                  0);
        ASSERT_EQ(Run("ip -n " + p + " link set lo up && ip -n " + p + " addr add 203.0.113.10/24 dev kl-p0 && ip -n " + p +
                      " link set kl-p0 up"),
                  0);
    }
};

// coturn with nonces that go stale after 30 s.
class KnlIceCoturnStaleNonce : public KnlIceCoturn
{
protected:
    void SetUp() override
    {
        m_bStaleNonce30 = true;
        KnlIceCoturn::SetUp();
    }
};

// A session built from a configuration naming coturn as its STUN server, started.
static CKelvoNetworkingICESession *StartConfiguredSession(CKelvoNetworkingICESessionCallbacks *pCallbacks)
{
    static const char *const k_rgpszSTUN[] = {"stun:203.0.113.10:3478"};
    ICESessionConfig config;
    config.m_nSTUNServers = 1;
    config.m_pSTUNServers = k_rgpszSTUN;
    config.m_nCandidateTypes = 0xFFFF;
    config.m_pszLocalUsername = "ufrag";
    config.m_pszLocalPassword = "password";
    KelvoNetworkingGlobalLock lock("test");
    auto *pSession = new CKelvoNetworkingICESession(config, pCallbacks);
    pSession->Start();
    return pSession;
}

static bool BHasCandidateWith(const CRecordingCallbacks &cb, const char *pszPart)
{
    for (const std::string &s : cb.m_vecCandidates)
        if (s.find(pszPart) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST_F(KnlIceCoturnNat, BehindTheNatCoturnGivesAServerReflexiveCandidate)
{
    CRecordingCallbacks callbacks;
    delete m_pSession;
    m_pSession = StartConfiguredSession(&callbacks);
    ASSERT_TRUE(PollUntil([&] { return BHasCandidateWith(callbacks, "typ srflx"); }));
    EXPECT_TRUE(BHasCandidateWith(callbacks, " 10.0.1.2 "));
    EXPECT_TRUE(BHasCandidateWith(callbacks, " 203.0.113.1 ")) << callbacks.m_vecCandidates.back();
    ASSERT_EQ(m_pSession->m_vecInterfaces.size(), 1u);
    EXPECT_EQ(m_pSession->m_vecInterfaces[0]->m_nLocalPreference, 65535u);
    m_pSession->m_pCallbacks = nullptr;
}

TEST_F(KnlIceCoturn, OnThePublicSegmentNoReflexiveAndNoSecondDiscovery)
{
    CRecordingCallbacks callbacks;
    delete m_pSession;
    m_pSession = StartConfiguredSession(&callbacks);
    auto fnAllAnswered = [&] {
        if (m_pSession->m_vecInterfaces.empty())
            return false;
        for (ICELocalInterface *pIf : m_pSession->m_vecInterfaces)
            if (!pIf->m_addrSTUNServer.BIsValid() || pIf->m_addrSTUNServer.GetPort() == 0 || pIf->m_bReflexiveFailed)
                return false;
        return true;
    };
    // coturn may start after the first requests: interfaces whose discovery gave up are reset.
    for (int nTry = 0; nTry < 4 && !fnAllAnswered(); ++nTry) {
        PollUntil([&] {
            bool bSettled = !m_pSession->m_vecInterfaces.empty();
            for (ICELocalInterface *pIf : m_pSession->m_vecInterfaces)
                bSettled &= pIf->m_addrSTUNServer.GetPort() != 0;
            return bSettled;
        });
        KelvoNetworkingGlobalLock lock("test");
        for (ICELocalInterface *pIf : m_pSession->m_vecInterfaces)
            if (pIf->m_bReflexiveFailed)
                pIf->m_addrSTUNServer = CIPAndPort();
    }
    ASSERT_TRUE(fnAllAnswered());
    const int nRequests = g_ICECounters.srflx_send;
    knltest::WaitFor([] { return false; }, 300, true);
    EXPECT_EQ(g_ICECounters.srflx_send, nRequests) << "no second discovery";
    EXPECT_FALSE(BHasCandidateWith(callbacks, "typ srflx"));
    EXPECT_EQ(callbacks.m_vecCandidates.size(), m_pSession->m_vecInterfaces.size()) << "host candidates only";
    m_pSession->m_pCallbacks = nullptr;
}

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
    // With our own address in MAPPED-ADDRESS or XOR-MAPPED-ADDRESS coturn refuses the request,
    // which is why discovery and keepalives carry none.
    for (uint32 nFlags : {uint32(k_nSTUNBuild_MappedAddress), 0u}) {
        nError = 0;
        bool bDone = false;
        {
            KelvoNetworkingGlobalLock lock("test");
            pIf->SendBindingRequest(
                m_server,
                [&](const STUNResult &r) {
                    pIf->m_pPendingSTUNRequest = nullptr;
                    nError = r.ErrorCode();
                    bDone = true;
                },
                k_nSTUNBuild_IntegritySHA1 | nFlags);
        }
        ASSERT_TRUE(PollUntil([&] { return bDone; }));
        EXPECT_EQ(nError, 420) << "flags " << nFlags;
    }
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
    WaitForAllocation(pIf);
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

namespace {

// A session whose callbacks record, with the other end's candidates handed over by the test.
struct CEnd
{
    CRecordingCallbacks callbacks;
    CKelvoNetworkingICESession *pSession = nullptr;
};

CKelvoNetworkingICESession *MakeEnd(CRecordingCallbacks *pCallbacks, int nRole, const char *pszUfrag, const char *pszPass)
{
    ICESessionConfig config;
    config.m_nRole = nRole;
    config.m_nCandidateTypes = 0xFFFF;
    config.m_pszLocalUsername = pszUfrag;
    config.m_pszLocalPassword = pszPass;
    KelvoNetworkingGlobalLock lock("test");
    auto *pSession = new CKelvoNetworkingICESession(config, pCallbacks);
    pSession->Start();
    return pSession;
}

// Hands every host candidate of one session to the other, with its credentials.
void HandOver(CKelvoNetworkingICESession *pFrom, CKelvoNetworkingICESession *pTo)
{
    KelvoNetworkingGlobalLock lock("test");
    pTo->SetRemoteUsername(pFrom->m_sLocalUsername.c_str());
    for (ICELocalInterface *pIf : pFrom->m_vecInterfaces) {
        ICERemoteCandidate c;
        c.m_nKind = k_EICECandidateKind_Host;
        c.m_addr = pIf->m_addrLocal;
        c.m_nPriority = ICECandidatePriority(k_EICECandidateKind_Host, pIf->m_nLocalPreference);
        c.m_sFoundation = std::to_string(ICECandidateFoundation(pIf->m_addrLocal, pIf->m_addrSTUNServer, c.m_nKind));
        pTo->AddRemoteCandidate(c);
    }
    pTo->SetRemotePassword(pFrom->m_sLocalPassword.c_str());
}

} // namespace

// Two own-ICE sessions on real sockets: checks both ways, nomination by the controlling end,
// one selected pair at each end, and a datagram over it.
TEST_F(KnlIceCoturn, TwoSessionsCheckNominateAndTalk)
{
    CEnd a, b;
    a.pSession = MakeEnd(&a.callbacks, 0, "aufrag", "apassword-apassword");
    b.pSession = MakeEnd(&b.callbacks, 1, "bufrag", "bpassword-bpassword");
    ASSERT_TRUE(PollUntil([&] { return !a.pSession->m_vecInterfaces.empty() && !b.pSession->m_vecInterfaces.empty(); }));
    HandOver(a.pSession, b.pSession);
    HandOver(b.pSession, a.pSession);
    ASSERT_TRUE(PollUntil([&] { return !a.callbacks.m_vecSelected.empty() && !b.callbacks.m_vecSelected.empty(); }));
    EXPECT_GE(a.pSession->GetSelectedPairRTT(), 1);
    {
        KelvoNetworkingGlobalLock lock("test");
        iovec_t chunk{"over the pair", 13};
        EXPECT_TRUE(a.pSession->SendPacket(1, &chunk, 13));
    }
    ASSERT_TRUE(PollUntil([&] { return !b.callbacks.m_vecPackets.empty(); }));
    EXPECT_EQ(b.callbacks.m_vecPackets[0], "over the pair");
    EXPECT_EQ(b.pSession->m_sRemoteUsername, "aufrag");
    KelvoNetworkingGlobalLock lock("test");
    delete a.pSession;
    delete b.pSession;
}

// A Refresh 31 s after the allocation meets 438 Stale Nonce; the one retry with the new nonce
// succeeds and schedules the next refresh.
TEST_F(KnlIceCoturnStaleNonce, RefreshAfterStaleNonceRetriesWithTheNewNonce)
{
    ICELocalInterface *pIf = AddSessionInterface();
    ASSERT_NE(pIf, nullptr);
    WaitForAllocation(pIf);
    ASSERT_TRUE(pIf->BHasAllocation());
    const std::string sFirstNonce = pIf->m_sNonce;
    knltest::WaitFor([] { return false; }, 31000, true);
    const int nRefreshes = g_ICECounters.refresh_send;
    {
        KelvoNetworkingGlobalLock lock("test");
        pIf->m_usecTURNRefreshDue = GetLocalTimestampUsec();
    }
    ASSERT_TRUE(PollUntil([&] { return g_ICECounters.refresh_send >= nRefreshes + 2 && !pIf->m_pPendingSTUNRequest; }));
    EXPECT_NE(pIf->m_sNonce, sFirstNonce);
    EXPECT_TRUE(pIf->BHasAllocation()) << "the retry succeeded";
    EXPECT_GT(pIf->m_usecTURNRefreshDue, GetLocalTimestampUsec());
    EXPECT_FALSE(pIf->m_bStaleNonceRetried);
}

#ifdef KNL_STUN_TAP
// The python tap on the namespace's loopback, talked to over two pipes: it is bound once it
// says "ready"; closing its input ends the capture and it prints its findings, then "done".
class CStunTap
{
public:
    bool BStart()
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            execl("/usr/bin/python3", "python3", KNL_STUN_TAP, "lo", "203.0.113.20", "203.0.113.10", "u", "r", "p",
                  (char *)nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_fdIn = in[1];
        m_fdOut = out[0];
        return m_pid > 0 && ReadUntil("ready\n");
    }
    // Ends the capture; the findings, or empty when the tap did not finish.
    std::string Finish()
    {
        close(m_fdIn);
        m_fdIn = -1;
        const bool bDone = ReadUntil("done\n");
        return bDone ? m_sOut : std::string();
    }
    ~CStunTap()
    {
        if (m_fdIn >= 0)
            close(m_fdIn);
        if (m_fdOut >= 0)
            close(m_fdOut);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    bool ReadUntil(const char *pszEnd)
    {
        for (int i = 0; i < 600 && m_sOut.find(pszEnd) == std::string::npos; ++i) {
            pollfd pfd{m_fdOut, POLLIN, 0};
            if (poll(&pfd, 1, 100) == 1) {
                char buf[4096];
                const ssize_t cb = read(m_fdOut, buf, sizeof(buf));
                if (cb <= 0)
                    break;
                m_sOut.append(buf, size_t(cb));
            }
        }
        return m_sOut.find(pszEnd) != std::string::npos;
    }
    pid_t m_pid = -1;
    int m_fdIn = -1, m_fdOut = -1;
    std::string m_sOut;
};

// What coturn and we put on the wire, read by the tap: after the 401 exactly one more Allocate,
// keyed, with its attributes in order; every MESSAGE-INTEGRITY and FINGERPRINT of ours checks
// out in python (hmac with MD5("u:r:p"), zlib's CRC-32).
TEST_F(KnlIceCoturn, TappedAllocateAfterThe401AndOurIntegrityCheckInPython)
{
    ICELocalInterface *pIf = AddSessionInterface();
    ASSERT_NE(pIf, nullptr);
    CStunTap tap;
    ASSERT_TRUE(tap.BStart());
    WaitForAllocation(pIf);
    ASSERT_TRUE(pIf->BHasAllocation());
    CIPAndPort peer = ParseAddr("203.0.113.30:0");
    {
        KelvoNetworkingGlobalLock lock("test");
        m_pSession->AddPeerAddressForPermissions(peer);
    }
    ASSERT_TRUE(PollUntil([&] { return pIf->m_nPermissionCount == 1 && !pIf->m_pPendingSTUNRequest; }));
    const std::string sFindings = tap.Finish();
    ASSERT_NE(sFindings.find("done"), std::string::npos) << sFindings;
    EXPECT_EQ(sFindings.find("FAIL"), std::string::npos) << sFindings;
    EXPECT_NE(sFindings.find("ok allocate REQUESTED-TRANSPORT USERNAME REALM NONCE MESSAGE-INTEGRITY FINGERPRINT"),
              std::string::npos)
        << sFindings;
    int nIntegrity = 0, nFingerprint = 0;
    const size_t i = sFindings.find("ok integrity ");
    ASSERT_NE(i, std::string::npos) << sFindings;
    ASSERT_EQ(std::sscanf(sFindings.c_str() + i, "ok integrity %d fingerprint %d", &nIntegrity, &nFingerprint), 2);
    EXPECT_GE(nIntegrity, 2) << "the keyed Allocate and CreatePermission";
    EXPECT_GE(nFingerprint, 3);
}
#endif

#ifdef KNL_NICE_PEER
namespace {

// The libnice peer program, talked to over two pipes, one line per message.
class CNicePeer
{
public:
    bool BStart(const char *pszAddr)
    {
        int rgfdIn[2], rgfdOut[2];
        if (pipe(rgfdIn) != 0 || pipe(rgfdOut) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(rgfdIn[0], 0);
            dup2(rgfdOut[1], 1);
            int fdNull = open("/dev/null", O_RDWR);
            dup2(fdNull, 2);
            execl(KNL_NICE_PEER, "knl_nice_peer", pszAddr, (char *)nullptr);
            _exit(127);
        }
        close(rgfdIn[0]);
        close(rgfdOut[1]);
        m_fdWrite = rgfdIn[1];
        m_fdRead = rgfdOut[0];
        fcntl(m_fdRead, F_SETFL, O_NONBLOCK);
        return m_pid > 0;
    }
    ~CNicePeer()
    {
        if (m_fdWrite >= 0)
            close(m_fdWrite); // end of input ends the program
        if (m_pid > 0) {
            for (int i = 0; i < 100 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
                usleep(20000);
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_fdRead >= 0)
            close(m_fdRead);
    }
    void Send(const std::string &s) { (void)!write(m_fdWrite, (s + "\n").c_str(), s.size() + 1); }
    // Reads what arrived; true when a line starting with pszPrefix has been seen.
    bool BSaw(const char *pszPrefix)
    {
        char sz[4096];
        ssize_t n;
        while ((n = read(m_fdRead, sz, sizeof(sz))) > 0)
            m_sPending.append(sz, size_t(n));
        size_t nEnd;
        while ((nEnd = m_sPending.find('\n')) != std::string::npos) {
            m_vecLines.push_back(m_sPending.substr(0, nEnd));
            m_sPending.erase(0, nEnd + 1);
        }
        for (const std::string &s : m_vecLines)
            if (s.rfind(pszPrefix, 0) == 0)
                return true;
        return false;
    }
    std::vector<std::string> m_vecLines;

private:
    pid_t m_pid = -1;
    int m_fdWrite = -1, m_fdRead = -1;
    std::string m_sPending;
};

} // namespace

// Our session (controlling) checks against a libnice agent (controlled): both ends check, we
// nominate, libnice reaches READY, our session selects the pair, and a datagram goes each way.
TEST_F(KnlIceCoturn, ChecksAgainstLibnice)
{
    CNicePeer nice;
    ASSERT_TRUE(nice.BStart("203.0.113.30"));
    ASSERT_TRUE(PollUntil([&] { return nice.BSaw("GATHERED"); }));
    CRecordingCallbacks callbacks;
    m_pSession->m_pCallbacks = &callbacks;
    ICELocalInterface *pIf = AddSessionInterface();
    ASSERT_NE(pIf, nullptr);
    {
        KelvoNetworkingGlobalLock lock("test");
        m_pSession->m_sLocalUsername = "ourufrag";
        m_pSession->m_sLocalPassword = "our-password-0123456789";
        pIf->m_nLocalPreference = 65535;
        for (const std::string &s : nice.m_vecLines) {
            char szA[256], szB[256];
            unsigned nPort, nPriority;
            if (sscanf(s.c_str(), "CRED %255s %255s", szA, szB) == 2) {
                m_pSession->SetRemoteUsername(szA);
                m_pSession->SetRemotePassword(szB);
            } else if (sscanf(s.c_str(), "CAND %255s %u %u %255s", szA, &nPort, &nPriority, szB) == 4) {
                ICERemoteCandidate c;
                c.m_nKind = k_EICECandidateKind_Host;
                c.m_addr = ParseAddr((std::string(szA) + ":" + std::to_string(nPort)).c_str());
                c.m_nPriority = nPriority;
                c.m_sFoundation = szB;
                m_pSession->AddRemoteCandidate(c);
            }
        }
    }
    char szLocal[64];
    pIf->m_addrLocal.ToString(szLocal, sizeof(szLocal), true);
    nice.Send("CRED ourufrag our-password-0123456789");
    nice.Send("CAND " + std::string(szLocal) + " " + std::to_string(pIf->m_addrLocal.GetPort()) + " " +
              std::to_string(ICECandidatePriority(k_EICECandidateKind_Host, 65535)) + " 1");
    nice.Send("END");
    ASSERT_TRUE(PollUntil([&] { return nice.BSaw("READY") && !callbacks.m_vecSelected.empty(); }))
        << "selected " << callbacks.m_vecSelected.size() << ", libnice lines " << nice.m_vecLines.size();
    EXPECT_GE(g_ICECounters.binding_req_recv, 1) << "libnice's checks verified here";
    {
        KelvoNetworkingGlobalLock lock("test");
        iovec_t chunk{"to-nice", 7};
        EXPECT_TRUE(m_pSession->SendPacket(1, &chunk, 7));
    }
    ASSERT_TRUE(PollUntil([&] { return nice.BSaw("DATA to-nice"); }));
    nice.Send("SEND from-nice");
    ASSERT_TRUE(PollUntil([&] { return !callbacks.m_vecPackets.empty(); }));
    EXPECT_EQ(callbacks.m_vecPackets[0], "from-nice");
    m_pSession->m_pCallbacks = nullptr;
}
#endif
