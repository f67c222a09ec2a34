// The module ICE transport with the scripted module loaded through the module loader: the
// module's own thread makes every delegate call a test asks for over the control socket, while
// the test's thread may hold the global lock. Two P2P connections in one process, each on a
// scripted session, carry their datagrams through the sessions' inboxes.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <sstream>

#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice.h"
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_webrtc.h"
#include "knl_p2p_fixture.h"

namespace knltest {
namespace {

// The test's end of one scripted session's control socket.
class CScriptedICE
{
public:
    explicit CScriptedICE(const std::string &sUfrag)
    {
        m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un self{};
        self.sun_family = AF_UNIX;
        // Only the family: the kernel picks an abstract name for the answers.
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr *>(&self), sizeof(sa_family_t)), 0);
        sockaddr_un to{};
        to.sun_family = AF_UNIX;
        const std::string sName = "kl-scripted-ice-" + std::to_string(getpid()) + "-" + sUfrag;
        std::memcpy(to.sun_path + 1, sName.data(), sName.size());
        m_bConnected = connect(m_fd, reinterpret_cast<sockaddr *>(&to),
                               socklen_t(offsetof(sockaddr_un, sun_path) + 1 + sName.size())) == 0;
    }
    ~CScriptedICE() { close(m_fd); }
    bool BConnected() const { return m_bConnected; }

    // Sends one command and waits (generously) for its answer, which comes after the session's
    // delegate calls have returned. "timeout" when none came.
    std::string Cmd(const std::string &s)
    {
        if (send(m_fd, s.data(), s.size(), 0) != ssize_t(s.size()))
            return "send failed";
        pollfd pfd{m_fd, POLLIN, 0};
        if (poll(&pfd, 1, 30000) != 1)
            return "timeout";
        char buf[512];
        const ssize_t cb = recv(m_fd, buf, sizeof(buf), 0);
        return cb < 0 ? "recv failed" : std::string(buf, size_t(cb));
    }
    // The "stat" answer's fields after "ok".
    struct Stat
    {
        int nSent = -1, cbLastSent = -1, nInbox = -1, nRemoteCandidates = -1;
        std::string sRemoteUfrag, sRemotePwd;
    };
    Stat GetStat()
    {
        Stat st;
        std::istringstream in(Cmd("stat"));
        std::string ok;
        in >> ok >> st.nSent >> st.cbLastSent >> st.nInbox >> st.sRemoteUfrag >> st.sRemotePwd >> st.nRemoteCandidates;
        EXPECT_EQ(ok, "ok");
        return st;
    }

private:
    int m_fd = -1;
    bool m_bConnected = false;
};

class ScriptedICETest : public P2PFixture
{
protected:
    void SetUp() override
    {
        P2PFixture::SetUp();
        // The accepting end takes its ICE options from the global values.
        SetGlobalInt32(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, 2);
        SetGlobalInt32(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Implementation, 2);
        KelvoNetworkingGlobalLock lock("test");
        ResetWebRTCICEFactoryLoadForTesting(KNL_SCRIPTED_ICEMODULE);
    }
    void TearDown() override
    {
        m_pAliceICE.reset();
        m_pBobICE.reset();
        P2PFixture::TearDown();
        for (EKelvoNetworkingConfigValue e : {k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable,
                                              k_EKelvoNetworkingConfig_P2P_Transport_ICE_Implementation})
            SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, nullptr);
        KelvoNetworkingGlobalLock lock("test");
        ResetWebRTCICEFactoryLoadForTesting();
    }
    static std::vector<KelvoNetworkingConfigOption_t> ICEOptions()
    {
        return {Int32Option(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, 2),
                Int32Option(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Implementation, 2)};
    }
    // The connection's module transport (null when none).
    static CConnectionTransportP2PICE_WebRTC *Transport(HKelvoNetConnection h)
    {
        CConnectionTransportP2PICE_WebRTC *p = nullptr;
        WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) { p = dynamic_cast<CConnectionTransportP2PICE_WebRTC *>(c.m_pTransportICE); });
        return p;
    }
    static std::string LocalUfrag(HKelvoNetConnection h)
    {
        std::string s;
        WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) { s = EncodeICECredential(c.m_unConnectionIDLocal); });
        return s;
    }
    // Alice connects with the module; her session's control socket.
    void AliceStarts()
    {
        m_hAlice = AliceConnects(5, ICEOptions());
        ASSERT_NE(m_hAlice, k_HKelvoNetConnection_Invalid);
        ASSERT_NE(Transport(m_hAlice), nullptr);
        m_pAliceICE = std::make_unique<CScriptedICE>(LocalUfrag(m_hAlice));
        ASSERT_TRUE(m_pAliceICE->BConnected());
    }
    // Both ends with linked sessions on a private route, polled and flushed until both are
    // connected over ICE.
    void ConnectBoth()
    {
        ASSERT_NO_FATAL_FAILURE(AliceStarts());
        for (int i = 0; i < 100 && BobsConnection() == k_HKelvoNetConnection_Invalid; ++i)
            m_pump.Run(10000);
        m_hBob = BobsConnection();
        ASSERT_NE(m_hBob, k_HKelvoNetConnection_Invalid);
        ASSERT_NE(Transport(m_hBob), nullptr);
        m_pBobICE = std::make_unique<CScriptedICE>(LocalUfrag(m_hBob));
        ASSERT_TRUE(m_pBobICE->BConnected());
        EXPECT_EQ(m_pAliceICE->Cmd("link " + LocalUfrag(m_hBob)), "ok");
        EXPECT_EQ(m_pBobICE->Cmd("link " + LocalUfrag(m_hAlice)), "ok");
        for (CScriptedICE *p : {m_pAliceICE.get(), m_pBobICE.get()}) {
            EXPECT_EQ(p->Cmd("route 1 2 2 10.0.0.9:5000 5"), "ok");
            EXPECT_EQ(p->Cmd("writable 1"), "ok");
        }
        for (int i = 0; i < 500 && !(State(m_hAlice) == k_EKelvoNetworkingConnectionState_Connected &&
                                     State(m_hBob) == k_EKelvoNetworkingConnectionState_Connected);
             ++i)
            Step();
        ASSERT_EQ(State(m_hAlice), k_EKelvoNetworkingConnectionState_Connected);
        ASSERT_EQ(State(m_hBob), k_EKelvoNetworkingConnectionState_Connected);
        // Whatever is still on its way, so that a test starts from empty inboxes.
        for (int i = 0; i < 5; ++i)
            Step();
        DrainMessages(m_pAlice, m_hAlice);
        DrainMessages(m_pBob, m_hBob);
    }
    void Step(int64 usec = 10000)
    {
        AdvanceTestClockAndPoll(usec);
        m_pump.Deliver();
        for (CScriptedICE *p : {m_pAliceICE.get(), m_pBobICE.get()}) {
            if (p) {
                EXPECT_EQ(p->Cmd("flush").rfind("ok", 0), 0u);
            }
        }
    }
    static std::vector<std::string> DrainMessages(IKelvoNetworkingSockets *pSockets, HKelvoNetConnection h)
    {
        std::vector<std::string> v;
        KelvoNetworkingMessage_t *pMsg = nullptr;
        while (pSockets->ReceiveMessagesOnConnection(h, &pMsg, 1) == 1) {
            v.emplace_back(static_cast<const char *>(pMsg->m_pPayload), size_t(pMsg->m_cbSize));
            pMsg->Release();
        }
        return v;
    }
    // Bob sends one unreliable message; the poll puts its datagram in Alice's inbox.
    void BobSends(const std::string &s)
    {
        EXPECT_EQ(m_pBob->SendMessageToConnection(m_hBob, s.data(), uint32(s.size()), k_nKelvoNetworkingSend_NoNagle, nullptr),
                  k_EResultOK);
        AdvanceTestClockAndPoll(1000);
    }

    HKelvoNetConnection m_hAlice = k_HKelvoNetConnection_Invalid, m_hBob = k_HKelvoNetConnection_Invalid;
    std::unique_ptr<CScriptedICE> m_pAliceICE, m_pBobICE;
};

// Datagrams that reach the module while another thread holds the global lock wait in the queue
// for one drain task; a datagram that comes once the lock is free processes them first, before
// the task runs. Alice gets Bob's unreliable messages in the order he sent them.
TEST_F(ScriptedICETest, DatagramsWhileTheLockIsHeldAreDeliveredInOrderBeforeLaterOnes)
{
    ASSERT_NO_FATAL_FAILURE(ConnectBoth());
    CConnectionTransportP2PICE_WebRTC *pAlice = Transport(m_hAlice);
    ASSERT_NE(pAlice, nullptr);
    for (int i = 1; i <= 5; ++i)
        BobSends("m" + std::to_string(i));
    const int nFirst = m_pAliceICE->GetStat().nInbox;
    ASSERT_GE(nFirst, 5);
    for (int i = 6; i <= 8; ++i)
        BobSends("m" + std::to_string(i));
    {
        KelvoNetworkingGlobalLock lock("test holds the lock");
        EXPECT_EQ(m_pAliceICE->Cmd("flush " + std::to_string(nFirst)), "ok " + std::to_string(nFirst));
        EXPECT_GT(pAlice->QueuedBytesForTest(), 5u * 4);
        EXPECT_EQ(g_taskQueueWithGlobalLock.CountQueuedForTesting("ICE DrainQueue"), 1);
    }
    // The lock is free: the module's thread processes the queue, then the later datagrams.
    EXPECT_EQ(m_pAliceICE->Cmd("flush").rfind("ok", 0), 0u);
    EXPECT_EQ(pAlice->QueuedBytesForTest(), 0u);
    EXPECT_EQ(g_taskQueueWithGlobalLock.CountQueuedForTesting("ICE DrainQueue"), 1) << "not run yet";
    AdvanceTestClockAndPoll(1000);
    EXPECT_EQ(g_taskQueueWithGlobalLock.CountQueuedForTesting("ICE DrainQueue"), 0);
    const std::vector<std::string> want = {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"};
    EXPECT_EQ(DrainMessages(m_pAlice, m_hAlice), want);
    EXPECT_EQ(pAlice->PacketsDropped(), 0);
}

// The peer's auth message sets the module's remote user-name fragment from the peer's
// connection id (the other end's local fragment) and the password from the message.
TEST_F(ScriptedICETest, AuthSetsTheRemoteUfragFromThePeersConnectionId)
{
    ASSERT_NO_FATAL_FAILURE(ConnectBoth());
    const CScriptedICE::Stat a = m_pAliceICE->GetStat(), b = m_pBobICE->GetStat();
    EXPECT_EQ(a.sRemoteUfrag, LocalUfrag(m_hBob));
    EXPECT_EQ(b.sRemoteUfrag, LocalUfrag(m_hAlice));
    auto SentPassword = [&](const char *pszFrom) {
        std::string s;
        for (const auto &msg : m_pump.SentBy(pszFrom))
            for (const auto &r : msg.reliable_messages())
                if (r.has_ice() && r.ice().has_auth())
                    s = r.ice().auth().pwd_frag();
        return s;
    };
    const std::string sAlicePwd = SentPassword("alice"), sBobPwd = SentPassword("bob");
    ASSERT_FALSE(sAlicePwd.empty());
    ASSERT_FALSE(sBobPwd.empty());
    EXPECT_EQ(b.sRemotePwd, sAlicePwd);
    EXPECT_EQ(a.sRemotePwd, sBobPwd);
    EXPECT_EQ(CCaptured::CountLog(sAlicePwd.c_str()), 0) << "the password is never logged";
    EXPECT_EQ(CCaptured::CountLog(sBobPwd.c_str()), 0);
}

// A candidate the module gathers becomes one task and one reliable message to the peer; once
// the transport was replaced, the module's events make no task at all.
TEST_F(ScriptedICETest, ACandidateGatheredAfterTheTransportWasReplacedMakesNoTask)
{
    ASSERT_NO_FATAL_FAILURE(AliceStarts());
    AdvanceTestClockAndPoll(1000);
    const char *pszCand = "candidate:7 1 udp 2122260223 10.0.0.7 40000 typ host";
    EXPECT_EQ(m_pAliceICE->Cmd(std::string("gather 2 ") + pszCand), "ok");
    EXPECT_EQ(g_taskQueueWithGlobalLock.CountQueuedForTesting("ICE OnIceCandidateAdded"), 1);
    AdvanceTestClockAndPoll(1000);
    WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) {
        EXPECT_EQ(c.m_msgICESessionSummary.local_candidate_types(), 2u);
        c.ICEFailed(5002, "test replaces the transport");
    });
    ASSERT_TRUE(g_taskQueueWithGlobalLock.IsEmpty());
    // The transport waits for deletion; its session still runs until then.
    EXPECT_EQ(m_pAliceICE->Cmd("gather 2 candidate:8 1 udp 2122260223 10.0.0.8 40000 typ host"), "ok");
    EXPECT_EQ(m_pAliceICE->Cmd("route 1 1 1 198.51.100.1:5000 5"), "ok");
    EXPECT_EQ(m_pAliceICE->Cmd("writable 1"), "ok");
    EXPECT_TRUE(g_taskQueueWithGlobalLock.IsEmpty());
    m_pump.Run(50000);
    int nCandidates = 0;
    for (const auto &msg : m_pump.SentBy("alice"))
        for (const auto &r : msg.reliable_messages())
            if (r.has_ice() && r.ice().has_add_candidate()) {
                ++nCandidates;
                EXPECT_EQ(r.ice().add_candidate().candidate(), pszCand);
            }
    EXPECT_EQ(nCandidates, 1);
}

// The route kind from what the module's GetRoute says, decided on the library's thread by the
// "ICE OnRouteChanged" task.
TEST_F(ScriptedICETest, RouteKindsFromTheModulesRoute)
{
    ASSERT_NO_FATAL_FAILURE(AliceStarts());
    const struct
    {
        const char *pszRoute;
        int nKind;
        bool bAddr;
    } cases[] = {
        {"route 1 0x8 0x8 192.168.7.9:5000 5", 4, true},   // private address, reflexive types
        {"route 1 0x1 0x8 192.168.7.9:5000 5", 5, true},   // relayed local candidate
        {"route 1 0x8 0x100 198.51.100.4:5000 5", 5, true}, // relayed remote (IPv6 relay bit)
        {"route 1 0x2 0x2 198.51.100.4:5000 5", 4, true},  // both private hosts
        {"route 1 0x8 0x4 198.51.100.4:5000 5", 3, true},  // public
        {"route 0 0 0 - -1", 0, false},                     // GetRoute fails
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.pszRoute);
        ASSERT_EQ(m_pAliceICE->Cmd(tc.pszRoute), "ok");
        EXPECT_EQ(g_taskQueueWithGlobalLock.CountQueuedForTesting("ICE OnRouteChanged"), 1);
        AdvanceTestClockAndPoll(1000);
        WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &) {
            CConnectionTransportP2PICE_WebRTC *p = Transport(m_hAlice);
            EXPECT_EQ(p->m_eRouteKind, tc.nKind);
            EXPECT_EQ(p->m_addrRemote.BIsValid() && p->m_addrRemote.GetPort() != 0, tc.bAddr);
        });
    }
}

// A gather of three chunks totalling 1300 bytes reaches the module as one datagram; 1301 bytes
// are refused and nothing is sent.
TEST_F(ScriptedICETest, AGatherOf1300BytesIsOneDatagramAnd1301AreRefused)
{
    ASSERT_NO_FATAL_FAILURE(AliceStarts());
    const CScriptedICE::Stat before = m_pAliceICE->GetStat();
    WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &) {
        CConnectionTransportP2PICE_WebRTC *p = Transport(m_hAlice);
        std::vector<uint8> a(500, 1), b(500, 2), d(301, 3);
        iovec_t chunks[3] = {{a.data(), 500}, {b.data(), 500}, {d.data(), 300}};
        EXPECT_TRUE(p->SendPacketGather(3, chunks, 1300));
        chunks[2].cbData = 301;
        EXPECT_FALSE(p->SendPacketGather(3, chunks, 1301));
    });
    const CScriptedICE::Stat after = m_pAliceICE->GetStat();
    EXPECT_EQ(after.nSent, before.nSent + 1);
    EXPECT_EQ(after.cbLastSent, 1300);
    EXPECT_EQ(CCaptured::CountAsserts("false"), 1);
}

// An empty datagram, and one longer than any the library sends, are reported (rate-limited, on
// the library's clock) and dropped: nothing is queued and no task is made.
TEST_F(ScriptedICETest, EmptyAndOversizedDatagramsAreReportedAndDropped)
{
    ASSERT_NO_FATAL_FAILURE(AliceStarts());
    AdvanceTestClockAndPoll(2000000); // past any earlier report of the process
    ASSERT_TRUE(g_taskQueueWithGlobalLock.IsEmpty());
    EXPECT_EQ(m_pAliceICE->Cmd("datagram 0"), "ok");
    EXPECT_EQ(CCaptured::CountLog("Bad packet size: 0"), 1);
    AdvanceTestClockAndPoll(2000000);
    EXPECT_EQ(m_pAliceICE->Cmd("datagram 1301"), "ok");
    EXPECT_EQ(CCaptured::CountLog("Bad packet size: 1301"), 1);
    EXPECT_EQ(Transport(m_hAlice)->QueuedBytesForTest(), 0u);
    EXPECT_TRUE(g_taskQueueWithGlobalLock.IsEmpty());
    WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) { EXPECT_EQ(c.GetState(), k_EKelvoNetworkingConnectionState_Connecting); });
}

// The module's log priorities 0-4 are detail levels 7, 6, 5, 4, 2: a line shows when the
// connection's rendezvous level reaches its priority's level.
TEST_F(ScriptedICETest, ModuleLogPrioritiesAreDetailLevels)
{
    ASSERT_NO_FATAL_FAILURE(AliceStarts());
    InternalSetDebugOutputFunction(k_ESpewLevel_Debug, CCaptured::Log); // level 7 lines too
    const int levels[] = {7, 6, 5, 4, 2};
    for (int nSetting = 1; nSetting <= 7; ++nSetting) {
        WithP2P(m_hAlice, [&](CKelvoNetworkConnectionP2P &c) {
            c.m_connectionConfig.LogLevel_P2PRendezvous.Set(nSetting);
        });
        for (int nPriority = 0; nPriority < 5; ++nPriority) {
            const std::string sText = "scripted line " + std::to_string(nSetting) + "/" + std::to_string(nPriority);
            EXPECT_EQ(m_pAliceICE->Cmd("log " + std::to_string(nPriority) + " " + sText), "ok");
            EXPECT_EQ(CCaptured::CountLog(("ICE: " + sText).c_str()), nSetting >= levels[nPriority] ? 1 : 0)
                << "level " << nSetting << " priority " << nPriority;
        }
    }
}

} // namespace
} // namespace knltest
