// Listen sockets through a test subclass: children by identity and connection id, inherited
// values and the listen handle, closing with pending children, the symmetric-mode check, and a
// connect to our own identity as a loopback pipe pair whose server end the listen socket holds.
#include <gtest/gtest.h>

#include <map>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_listensocket.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_pipes.h"
#include "knl_cryptofixture.h"

using namespace knltest;

namespace {

class CTestListenSocket final : public CKelvoNetworkListenSocketBase
{
public:
    CTestListenSocket(CKelvoNetworkingSockets *p, bool bSymmetric) : CKelvoNetworkListenSocketBase(p), m_bSymmetric(bSymmetric)
    {
    }
    bool BSupportsSymmetricMode() override { return m_bSymmetric; }

private:
    const bool m_bSymmetric;
};

class ListenSocketTest : public CryptoFixture
{
protected:
    void SetUp() override
    {
        CryptoFixture::SetUp();
        CStatusChanges::Record(m_pSockets);
    }
    // A listen socket made under the global lock; null with the reason in *pstrErr.
    CTestListenSocket *Listen(bool bSymmetric, int nOptions = 0, const KelvoNetworkingConfigOption_t *pOptions = nullptr,
                              std::string *pstrErr = nullptr)
    {
        KelvoNetworkingGlobalLock lock("test");
        auto *p = new CTestListenSocket(m_pSockets, bSymmetric);
        char err[1024] = {};
        if (!p->BInitListenSocketCommon(nOptions, pOptions, err)) {
            if (pstrErr)
                *pstrErr = err;
            p->APIDestroy();
            return nullptr;
        }
        return p;
    }
    // A child test connection of the listen socket, started (Connecting). 0 with *pstrErr.
    HKelvoNetConnection Child(CTestListenSocket *pListen, const char *pszIdentity, uint32 nConnID,
                              std::string *pstrErr = nullptr)
    {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock connLock;
        auto *p = new CTestConnection(m_pSockets, connLock);
        p->m_identityRemote.ParseString(pszIdentity);
        p->m_unConnectionIDRemote = nConnID;
        char err[1024] = {};
        const int64 usecNow = GetLocalTimestampUsec();
        if (!pListen->BAddChildConnection(p, err) || !p->BInitConnectionCommon(usecNow, 0, nullptr, err) ||
            !p->BConnectionState_Connecting(usecNow, err)) {
            if (pstrErr)
                *pstrErr = err;
            p->QueueDestroy();
            return 0;
        }
        return p->m_hConnectionSelf;
    }
    // The states connection h reported, oldest first.
    std::vector<int> States(HKelvoNetConnection h)
    {
        m_pSockets->RunCallbacks();
        std::vector<int> vec;
        for (const KelvoNetConnectionStatusChangedCallback_t &change : CStatusChanges::Of(h))
            vec.push_back(change.m_info.m_eState);
        return vec;
    }
    int State(HKelvoNetConnection h)
    {
        KelvoNetConnectionInfo_t info = {};
        return m_pSockets->GetConnectionInfo(h, &info) ? info.m_eState : -1;
    }
};

TEST_F(ListenSocketTest, ChildrenAreKeyedByIdentityAndConnectionID)
{
    CTestListenSocket *pListen = Listen(false);
    ASSERT_NE(pListen, nullptr);
    EXPECT_NE(Child(pListen, "str:peer", 5), 0u);
    std::string err;
    EXPECT_EQ(Child(pListen, "str:peer", 5, &err), 0u);
    EXPECT_EQ(err, "Duplicate child connection!  str:peer 5");
    EXPECT_EQ(CCaptured::CountAsserts("Duplicate child connection!  str:peer 5"), 1);
    EXPECT_NE(Child(pListen, "str:peer", 6), 0u);
    EXPECT_NE(Child(pListen, "str:other", 5), 0u);
    EXPECT_EQ(pListen->ChildCount(), 3);
    EXPECT_TRUE(m_pSockets->CloseListenSocket(pListen->m_hListenSocketSelf));
}

TEST_F(ListenSocketTest, ChildReportsItsListenSocketAndInheritsItsValues)
{
    KelvoNetworkingConfigOption_t opt;
    opt.m_eValue = k_EKelvoNetworkingConfig_TimeoutInitial;
    opt.m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    opt.m_val.m_int32 = 4321;
    CTestListenSocket *pListen = Listen(false, 1, &opt);
    ASSERT_NE(pListen, nullptr);
    const HKelvoListenSocket hListen = pListen->m_hListenSocketSelf;
    const HKelvoNetConnection h = Child(pListen, "str:peer", 5);
    ASSERT_NE(h, 0u);
    KelvoNetConnectionInfo_t info = {};
    ASSERT_TRUE(m_pSockets->GetConnectionInfo(h, &info));
    EXPECT_EQ(info.m_hListenSocket, hListen);
    WithConnection(h, [](CTestConnection &c) {
        EXPECT_EQ(c.m_connectionConfig.TimeoutInitial.Get(), 4321);
        EXPECT_TRUE(c.m_bConnectionInitiatedRemotely);
    });
    EXPECT_TRUE(m_pSockets->CloseListenSocket(hListen));
}

TEST_F(ListenSocketTest, ClosingKillsEveryPendingChildAtOnce)
{
    CTestListenSocket *pListen = Listen(false);
    ASSERT_NE(pListen, nullptr);
    std::vector<HKelvoNetConnection> handles;
    for (uint32 id = 1; id <= 3; ++id)
        handles.push_back(Child(pListen, "str:peer", id));
    for (HKelvoNetConnection h : handles)
        ASSERT_EQ(State(h), k_EKelvoNetworkingConnectionState_Connecting);
    EXPECT_TRUE(m_pSockets->CloseListenSocket(pListen->m_hListenSocketSelf));
    for (HKelvoNetConnection h : handles) {
        EXPECT_EQ(State(h), -1);
        const auto v = States(h);
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v.back(), 0);
    }
    EXPECT_FALSE(m_pSockets->CloseListenSocket(12345));
}

TEST_F(ListenSocketTest, SymmetricModeNeedsSupport)
{
    KelvoNetworkingConfigOption_t opt;
    opt.m_eValue = k_EKelvoNetworkingConfig_SymmetricConnect;
    opt.m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    opt.m_val.m_int32 = 1;
    std::string err;
    EXPECT_EQ(Listen(false, 1, &opt, &err), nullptr);
    EXPECT_EQ(err, "Symmetric mode not supported");
    CTestListenSocket *p = Listen(true, 1, &opt);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(m_pSockets->CloseListenSocket(p->m_hListenSocketSelf));
}

TEST_F(ListenSocketTest, LoopbackPairThroughTheListenSocket)
{
    CTestListenSocket *pListen = Listen(true);
    ASSERT_NE(pListen, nullptr);
    HKelvoNetConnection hClient = 0;
    KelvoNetworkingIdentity self;
    self.SetLocalHost();
    {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock connLock;
        char err[1024] = {};
        CKelvoNetworkConnectionPipe *p =
            CKelvoNetworkConnectionPipe::CreateLoopbackConnection(m_pSockets, 0, nullptr, pListen, self, err, connLock);
        ASSERT_NE(p, nullptr) << err;
        hClient = p->m_hConnectionSelf;
    }
    EXPECT_EQ(State(hClient), k_EKelvoNetworkingConnectionState_Connecting);
    ASSERT_EQ(pListen->ChildCount(), 1);
    m_pSockets->RunCallbacks();
    HKelvoNetConnection hServer = 0;
    for (HKelvoNetConnection h : CStatusChanges::Connections())
        if (h != hClient)
            hServer = h;
    ASSERT_NE(hServer, 0u) << "the incoming connection was announced";
    EXPECT_EQ(State(hServer), k_EKelvoNetworkingConnectionState_Connecting);
    EXPECT_EQ(m_pSockets->AcceptConnection(hServer), k_EResultOK);
    EXPECT_EQ(State(hServer), k_EKelvoNetworkingConnectionState_Connected);
    EXPECT_EQ(State(hClient), k_EKelvoNetworkingConnectionState_Connected);
    ASSERT_EQ(m_pSockets->SendMessageToConnection(hClient, "ping", 4, k_nKelvoNetworkingSend_Reliable, nullptr),
              k_EResultOK);
    KelvoNetworkingMessage_t *pMsg = nullptr;
    ASSERT_EQ(m_pSockets->ReceiveMessagesOnConnection(hServer, &pMsg, 1), 1);
    EXPECT_EQ(pMsg->m_nMessageNumber, 1);
    pMsg->Release();

    // Closing the listen socket destroys the server end; the client learns of it.
    EXPECT_TRUE(m_pSockets->CloseListenSocket(pListen->m_hListenSocketSelf));
    EXPECT_EQ(State(hServer), -1);
    EXPECT_EQ(State(hClient), k_EKelvoNetworkingConnectionState_ClosedByPeer);
}

} // namespace
