// The library's client objects and relay network access: the process-wide entries (a second
// Init, Kill with and without objects, one utils object from two threads), the authentication
// status that weighs the network configuration, the universe from the identity, the
// credential cache's gates, relay-network references 0-1-2-1-0 with their socket, fetch,
// thinker and transports, the shared-socket failure that leaves nothing behind, the status
// record and its callback, POP lists and ping queries, and QRN_CLIENT_PORT read by child
// processes.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <thread>

#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"
#include "kbase/sysinfo.h"
#include "knl_assertlog.h"
#include "knl_qrnfixture.h"
#include "tests/common/childprocess.h"

using namespace KelvoNetworkingSocketsLib;
using knltest::CAssertLog;
using knltest::CLibraryLog;
using knltest::RelayClientTest;

namespace {

// Platform account ids: universe in the top 8 bits, account type in bits 52-55, instance in
// bits 32-51, account number in the low 32.
constexpr uint64 KelvoID(uint64 nUniverse, uint64 nType, uint64 nInstance, uint64 nAccount)
{
    return (nUniverse << 56) | (nType << 52) | (nInstance << 32) | nAccount;
}

class CTestQRNUtils : public CKelvoNetworkingUtilsStreamingClient
{
};

// Manual poll mode and the web-request thread for one test, the public web-API host pointed at a
// loopback port where nothing listens (fetches fail, none leaves the machine).
class CManualPollWithWeb
{
public:
    CManualPollWithWeb()
    {
        KelvoNetworkingSockets_SetManualPollMode(true);
        SetWebAPIHost(k_EWebAPIHostPublic, ("127.0.0.1:" + std::to_string(knltest::FreeLoopbackPort(SOCK_STREAM))).c_str());
        CCURLRequestManager::GlobalAddRef();
    }
    ~CManualPollWithWeb()
    {
        CCURLRequestManager::GlobalRelease();
        KelvoNetworkingSockets_SetManualPollMode(false);
        SetWebAPIHost(k_EWebAPIHostPublic, "");
    }
};

// A relay transport stand-in that removes itself when told the network goes.
class CFakeRelayClient : public IRelayNetworkClient
{
public:
    CFakeRelayClient() { g_vecQRNClients.push_back(this); }
    void OnRelayNetworkShutdown() override
    {
        ++m_nShutdowns;
        g_vecQRNClients.erase(std::find(g_vecQRNClients.begin(), g_vecQRNClients.end(), this));
    }
    int m_nShutdowns = 0;
};

const char k_szThreePOPs[] = R"({"revision":5,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20","pops":{
  "abc":{"relays":[{"ipv4":"127.0.0.1","port_range":[27015,27016]}]},
  "def":{"relays":[{"ipv4":"127.0.0.2","port_range":[27015,27015]}]},
  "ghi":{}}})";

} // namespace

// ---------------------------------------------------------------------------------------------
// Process-wide entries
// ---------------------------------------------------------------------------------------------

TEST_F(RelayClientTest, SecondInitKeepsTheFirstObject)
{
    const int nWebRefsBefore = GetCURLRequestManager().GetReferenceCountForTesting();
    char szErr[1024] = {};
    ASSERT_TRUE(KelvoDatagramClient_Init(szErr)) << szErr;
    // The web-request thread runs while the sockets object lives.
    EXPECT_EQ(GetCURLRequestManager().GetReferenceCountForTesting(), nWebRefsBefore + 1);
    CKelvoNetworkingSocketsQRN *pFirst = GetKelvoNetworkingSocketsClient();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(GetInitializedKelvoNetworkingSockets(), pFirst);
    EXPECT_TRUE(KelvoDatagramClient_Init(szErr));
    EXPECT_STREQ(szErr, "KelvoDatagram_InitClient called more than once.");
    EXPECT_EQ(GetKelvoNetworkingSocketsClient(), pFirst);
    EXPECT_EQ(g_vecQRNUtils.size(), 1u);
    EXPECT_EQ(GetKelvoNetworkingUtils()->GetAppID(), k_nStreamingClientAppID);

    KelvoNetworkingIdentity identity;
    ASSERT_TRUE(pFirst->GetIdentity(&identity));
    char szIdentity[128];
    identity.ToString(szIdentity, sizeof(szIdentity));
    EXPECT_STREQ(szIdentity, "ip:::1");

    EXPECT_EQ(GetCURLRequestManager().GetReferenceCountForTesting(), nWebRefsBefore + 1);

    KelvoDatagramClient_Kill();
    EXPECT_EQ(GetKelvoNetworkingSocketsClient(), nullptr);
    EXPECT_TRUE(g_vecQRNUtils.empty());
    EXPECT_EQ(GetCURLRequestManager().GetReferenceCountForTesting(), nWebRefsBefore);
}

TEST_F(RelayClientTest, KillWithAndWithoutObjects)
{
    // No client object: the utils object still goes.
    CreateKelvoNetworkingUtils();
    ASSERT_EQ(g_vecQRNUtils.size(), 1u);
    KelvoDatagramClient_Kill();
    EXPECT_TRUE(g_vecQRNUtils.empty());
    KelvoDatagramClient_Kill();
    EXPECT_TRUE(g_vecQRNUtils.empty());

    // An initialised game-server object keeps the utils object alive.
    char szErr[1024] = {};
    {
        CAssertLog asserts;
        ASSERT_TRUE(KelvoDatagramServer_Init(szErr)) << szErr;
        EXPECT_TRUE(asserts.BSaw("!bGameServer"));
    }
    ASSERT_TRUE(KelvoDatagramClient_Init(szErr)) << szErr;
    KelvoDatagramClient_Kill();
    EXPECT_EQ(g_vecQRNUtils.size(), 1u);
    EXPECT_NE(GetKelvoNetworkingSocketsGameServer(), nullptr);
    KelvoDatagramServer_Kill();
    EXPECT_TRUE(g_vecQRNUtils.empty());
}

TEST_F(RelayClientTest, OneUtilsObjectFromTwoThreads)
{
    CKelvoNetworkingUtilsQRN *rgp[2] = {};
    std::thread a([&] { rgp[0] = CreateKelvoNetworkingUtils(); });
    std::thread b([&] { rgp[1] = GetKelvoNetworkingUtils(); });
    a.join();
    b.join();
    EXPECT_NE(rgp[0], nullptr);
    EXPECT_EQ(rgp[0], rgp[1]);
    EXPECT_EQ(g_vecQRNUtils.size(), 1u);
}

TEST_F(RelayClientTest, MessagesInterfaceIsAbsent)
{
    CAssertLog asserts;
    EXPECT_EQ(KelvoNetworkingMessages_LibV2(), nullptr);
    EXPECT_EQ(KelvoGameServerNetworkingMessages_LibV2(), nullptr);
    EXPECT_TRUE(asserts.BSaw("Library compiled without IKelvoNetworkingMessages support"));
}

// ---------------------------------------------------------------------------------------------
// Authentication status, universe, credential cache
// ---------------------------------------------------------------------------------------------

TEST_F(RelayClientTest, UpdateAuthenticationStatusTable)
{
    char szErr[1024] = {};
    ASSERT_TRUE(KelvoDatagramClient_Init(szErr)) << szErr;
    CKelvoNetworkingSocketsQRN *pSockets = GetKelvoNetworkingSocketsClient();
    struct Case {
        EKelvoNetworkingAvailability eCert, eConfig, eExpected;
        const char *pszExpectedText;
    };
    const Case rgCases[] = {
        { k_EKelvoNetworkingAvailability_NotAttempted, k_EKelvoNetworkingAvailability_Failed,
          k_EKelvoNetworkingAvailability_NotAttempted, "" },
        { k_EKelvoNetworkingAvailability_Failed, k_EKelvoNetworkingAvailability_DependencyUnavailable,
          k_EKelvoNetworkingAvailability_Failed, "cert text" },
        { k_EKelvoNetworkingAvailability_Attempting, k_EKelvoNetworkingAvailability_Failed,
          k_EKelvoNetworkingAvailability_Failed, "config text" },
        { k_EKelvoNetworkingAvailability_OK, k_EKelvoNetworkingAvailability_Attempting,
          k_EKelvoNetworkingAvailability_Attempting, "config text" },
        { k_EKelvoNetworkingAvailability_OK, k_EKelvoNetworkingAvailability_OK, k_EKelvoNetworkingAvailability_OK,
          "cert text" },
        { k_EKelvoNetworkingAvailability_Attempting, k_EKelvoNetworkingAvailability_OK,
          k_EKelvoNetworkingAvailability_Attempting, "cert text" },
        { k_EKelvoNetworkingAvailability_Previously, k_EKelvoNetworkingAvailability_Retrying,
          k_EKelvoNetworkingAvailability_Previously, "cert text" },
    };
    for (const Case &c : rgCases) {
        KelvoNetworkingGlobalLock lock("test");
        pSockets->m_CertStatus.m_eAvail = c.eCert;
        snprintf(pSockets->m_CertStatus.m_debugMsg, sizeof(pSockets->m_CertStatus.m_debugMsg), "cert text");
        g_eAvailNetworkConfig = c.eConfig;
        SetAvailabilityText(g_szAvailNetworkConfigText, "config text");
        pSockets->UpdateAuthenticationStatus();
        KelvoNetAuthenticationStatus_t status;
        EXPECT_EQ(pSockets->GetAuthenticationStatus(&status), c.eExpected) << c.eCert << " " << c.eConfig;
        EXPECT_STREQ(status.m_debugMsg, c.pszExpectedText) << c.eCert << " " << c.eConfig;
    }
}

TEST_F(RelayClientTest, DeduceUniverseFromCertTable)
{
    char szErr[1024] = {};
    ASSERT_TRUE(KelvoDatagramClient_Init(szErr)) << szErr;
    CKelvoNetworkingSocketsQRN *pSockets = GetKelvoNetworkingSocketsClient();
    struct Case {
        uint64 id;
        int nExpectedUniverse;
    };
    const Case rgCases[] = {
        { KelvoID(1, 0, 1, 5), 0 },  // account type 0: not an account
        { KelvoID(1, 1, 1, 5), 1 },  // individual, instance 1
        { KelvoID(1, 1, 2, 5), 0 },  // individual with another instance
        { KelvoID(1, 3, 7, 5), 1 },  // game server, any instance
        { KelvoID(1, 3, 7, 0), 0 },  // without an account number
        { KelvoID(1, 7, 0, 5), 1 },  // clan, instance 0
        { KelvoID(1, 7, 1, 5), 0 },  // clan with an instance
        { KelvoID(5, 1, 1, 5), 0 },  // universe out of range
    };
    for (const Case &c : rgCases) {
        KelvoNetworkingGlobalLock lock("test");
        g_nPlatformUniverse = 0;
        CLibraryLog log;
        pSockets->m_identity.SetKelvoID64(c.id);
        pSockets->DeduceUniverseFromCert(0);
        EXPECT_EQ(g_nPlatformUniverse, c.nExpectedUniverse) << std::hex << c.id;
        EXPECT_EQ(log.BSaw("Deduced universe 1 from certificate"), c.nExpectedUniverse == 1) << std::hex << c.id;
    }
    KelvoNetworkingGlobalLock lock("test");
    CAssertLog asserts;
    g_nPlatformUniverse = 2;
    pSockets->m_identity.SetKelvoID64(KelvoID(1, 1, 1, 5));
    pSockets->DeduceUniverseFromCert(0);
    EXPECT_EQ(g_nPlatformUniverse, 2);
    EXPECT_TRUE(asserts.BSaw("We think universe is 2, but our identity kelvoid:"));
    EXPECT_TRUE(asserts.BSaw("is from universe 1?"));
}

namespace {
std::vector<std::string> g_vecCacheLoads, g_vecCacheSaves;
bool RecordCacheLoad(const char *pszKey, const void **, int *, void (**)(const void *))
{
    g_vecCacheLoads.push_back(pszKey);
    return false;
}
void RecordCacheSave(const char *pszKey, const void *, int) { g_vecCacheSaves.push_back(pszKey); }
} // namespace

TEST_F(RelayClientTest, CacheCertificateGates)
{
    char szErr[1024] = {};
    ASSERT_TRUE(KelvoDatagramClient_Init(szErr)) << szErr;
    CKelvoNetworkingSocketsQRN *pSockets = GetKelvoNetworkingSocketsClient();
    KelvoNetworkingGlobalLock lock("test");
    g_vecCacheLoads.clear();
    g_vecCacheSaves.clear();
    ASSERT_TRUE(pSockets->m_identity.SetGenericString("ab-c.d"));
    pSockets->CacheCertificate(0);
    EXPECT_TRUE(g_vecCacheLoads.empty() && g_vecCacheSaves.empty()); // no callbacks: nothing

    SetCertificateCacheCallbacks(&RecordCacheLoad, &RecordCacheSave);
    struct Case {
        int nFlags;
        bool bLoad, bSave;
    };
    const Case rgCases[] = { { 0, true, true }, { 1, true, true }, { 3, false, true }, { 4, true, false }, { 7, false, false } };
    for (const Case &c : rgCases) {
        g_vecCacheLoads.clear();
        g_vecCacheSaves.clear();
        pSockets->CacheCertificate(c.nFlags);
        EXPECT_EQ(g_vecCacheLoads, c.bLoad ? std::vector<std::string>{ "str_ab_c_d" } : std::vector<std::string>{}) << c.nFlags;
        EXPECT_EQ(g_vecCacheSaves, c.bSave ? std::vector<std::string>{ "str_ab_c_d" } : std::vector<std::string>{}) << c.nFlags;
    }
    // Loopback identities are never cached.
    for (bool bIPv4 : { false, true }) {
        g_vecCacheLoads.clear();
        g_vecCacheSaves.clear();
        KelvoNetworkingIPAddr addr;
        if (bIPv4)
            addr.SetIPv4(0x7F000001, 0);
        else
            addr.SetIPv6LocalHost(0);
        pSockets->m_identity.SetIPAddr(addr);
        pSockets->CacheCertificate(0);
        EXPECT_TRUE(g_vecCacheLoads.empty() && g_vecCacheSaves.empty()) << bIPv4;
    }
    SetCertificateCacheCallbacks(nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Relay network references
// ---------------------------------------------------------------------------------------------

TEST_F(RelayClientTest, RelayRefsCreateOnceAndTearDownOnTheLast)
{
    knltest::InstallTestClockAtNow();
    CManualPollWithWeb web;
    CTestQRNUtils utils;
    const int nLowLevelBefore = s_nLowLevelSupportRefCount.load();
    {
        KelvoNetworkingGlobalLock lock("test");
        g_nPlatformUniverse = 1;
        GlobalConfig::QRNClient_SingleSocket.Set(1);
        char szErr[1024] = {};
        ASSERT_TRUE(utils.BAddRelayNetworkRef(szErr)) << szErr;
        EXPECT_EQ(s_nQRNNetworkRefCount, 1);
        EXPECT_EQ(s_nLowLevelSupportRefCount.load(), nLowLevelBefore + 1);
        CSharedSocket *pSocket = s_pSharedSocket;
        KelvoDatagramClientThinker *pThinker = s_pClientThinker;
        CQRNHTTPRequest *pFetch = s_pConfigFetchInProgress;
        ASSERT_NE(pSocket, nullptr);
        ASSERT_NE(pThinker, nullptr);
        ASSERT_NE(pFetch, nullptr);
        EXPECT_EQ(pThinker->GetNextThinkTime(), GetLocalTimestampUsec() + k_usecRelayClientThinkInterval);
        EXPECT_NE(pSocket->GetRawSock()->m_boundAddr.m_port, 0);

        ASSERT_TRUE(utils.BAddRelayNetworkRef(szErr));
        EXPECT_EQ(s_nQRNNetworkRefCount, 2);
        EXPECT_EQ(s_pSharedSocket, pSocket);
        EXPECT_EQ(s_pClientThinker, pThinker);
        EXPECT_EQ(s_pConfigFetchInProgress, pFetch);
        EXPECT_EQ(s_nLowLevelSupportRefCount.load(), nLowLevelBefore + 1);

        CFakeRelayClient transport;
        ReleaseRelayNetworkRef();
        EXPECT_EQ(transport.m_nShutdowns, 0);
        EXPECT_EQ(s_pSharedSocket, pSocket);
        ReleaseRelayNetworkRef();
        EXPECT_EQ(transport.m_nShutdowns, 1);
        EXPECT_TRUE(g_vecQRNClients.empty());
        EXPECT_EQ(s_nQRNNetworkRefCount, 0);
        EXPECT_EQ(s_pSharedSocket, nullptr);
        EXPECT_EQ(s_pClientThinker, nullptr);
        EXPECT_EQ(s_pConfigFetchInProgress, nullptr);
        EXPECT_EQ(s_nLowLevelSupportRefCount.load(), nLowLevelBefore);

        CAssertLog asserts;
        ReleaseRelayNetworkRef();
        EXPECT_TRUE(asserts.BSaw("s_nQRNNetworkRefCount > 0"));
        EXPECT_EQ(s_nQRNNetworkRefCount, 0);
    }
}

TEST_F(RelayClientTest, RelayRefNeedsUniverseAndAppID)
{
    CTestQRNUtils utils;
    KelvoNetworkingGlobalLock lock("test");
    char szErr[1024] = {};
    EXPECT_FALSE(utils.BAddRelayNetworkRef(szErr));
    EXPECT_STREQ(szErr, "We don't know the Kelvo universe.  Order of init bug?");
    g_nPlatformUniverse = 1;
    utils.SetApplicationID(0);
    EXPECT_FALSE(utils.BAddRelayNetworkRef(szErr));
    EXPECT_STREQ(szErr, "We don't know our AppID.  Order of init bug?");
    EXPECT_EQ(s_nQRNNetworkRefCount, 0);
    EXPECT_EQ(g_eAvailAnyRelay, k_EKelvoNetworkingAvailability_NotAttempted);
    EXPECT_EQ(g_eAvailNetworkConfig, k_EKelvoNetworkingAvailability_NotAttempted);

    // The sockets object without a reference to give.
    CAssertLog asserts;
    EXPECT_FALSE(utils.BInitRelayNetworkAccess());
    EXPECT_TRUE(asserts.BSaw("Failed to initialize QRN network access functionality.  We don't know our AppID."));
    EXPECT_FALSE(utils.BHoldsRelayNetworkRef());
}

TEST_F(RelayClientTest, FailedSharedSocketLeavesNothingBehind)
{
    // Hold the port on every IPv4 address so the shared socket cannot bind it.
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&sin), sizeof(sin)), 0);
    socklen_t cb = sizeof(sin);
    getsockname(s, reinterpret_cast<sockaddr *>(&sin), &cb);
    const int nPort = ntohs(sin.sin_port);

    CManualPollWithWeb web;
    {
        CTestQRNUtils utils;
        const int nLowLevelBefore = s_nLowLevelSupportRefCount.load();
        KelvoNetworkingGlobalLock lock("test");
        g_nPlatformUniverse = 1;
        GlobalConfig::QRNClient_SingleSocket.Set(nPort);
        char szErr[1024] = {};
        EXPECT_FALSE(utils.BAddRelayNetworkRef(szErr));
        EXPECT_EQ(std::string(szErr).rfind("Cannot create shared QRN socket bound to requested port " + std::to_string(nPort) + ".  ", 0),
                  0u)
            << szErr;
        EXPECT_EQ(g_eAvailAnyRelay, k_EKelvoNetworkingAvailability_DependencyUnavailable);
        EXPECT_STREQ(g_szAvailAnyRelayText, szErr);
        EXPECT_EQ(s_nQRNNetworkRefCount, 0);
        EXPECT_EQ(s_pSharedSocket, nullptr);
        EXPECT_EQ(s_pConfigFetchInProgress, nullptr);
        EXPECT_EQ(s_pClientThinker, nullptr);
        EXPECT_EQ(s_nLowLevelSupportRefCount.load(), nLowLevelBefore);
    }
    close(s);
}

TEST_F(RelayClientTest, PingQueriesBeforeAnyMeasurement)
{
    CManualPollWithWeb web;
    CTestQRNUtils utils;
    KelvoNetworkPingLocation_t location;
    std::memset(&location, 0x5A, sizeof(location));
    {
        CAssertLog asserts;
        EXPECT_EQ(utils.GetLocalPingLocation(location), -1.0f); // no universe: no relay access
        EXPECT_TRUE(asserts.BSaw("We don't know the Kelvo universe.  Order of init bug?"));
    }
    EXPECT_EQ(location.m_data[0], 0);
    EXPECT_EQ(location.m_data[sizeof(location.m_data) - 1], 0);
    EXPECT_FALSE(utils.CheckPingDataUpToDate(1e10f));
    EXPECT_FALSE(utils.BHoldsRelayNetworkRef());
    {
        KelvoNetworkingGlobalLock lock("test");
        g_nPlatformUniverse = 1;
    }
    // With relay access, but no completed measurement yet.
    EXPECT_FALSE(utils.CheckPingDataUpToDate(1e10f));
    EXPECT_TRUE(utils.BHoldsRelayNetworkRef());
    EXPECT_EQ(s_nQRNNetworkRefCount, 1);
    EXPECT_FALSE(utils.CheckPingDataUpToDate(1e10f));
    EXPECT_EQ(s_nQRNNetworkRefCount, 1); // one reference for the object's whole life
    EXPECT_EQ(utils.GetLocalPingLocation(location), -1.0f);
    KelvoNetworkPingLocation_t remote;
    ASSERT_TRUE(utils.ParsePingLocationString("abc=25+3/40+0,xyz=/61+5", remote));
    EXPECT_EQ(utils.EstimatePingFromLocalHost(remote), -1);
    char sz[64];
    utils.ConvertPingLocationToString(remote, sz, sizeof(sz));
    EXPECT_STREQ(sz, "abc=25+3/40+0,xyz=/61+5");
    utils.FreeResources();
    EXPECT_FALSE(utils.BHoldsRelayNetworkRef());
    EXPECT_EQ(s_nQRNNetworkRefCount, 0);
}

// ---------------------------------------------------------------------------------------------
// Status record and its callback
// ---------------------------------------------------------------------------------------------

namespace {
std::vector<std::vector<uint8>> g_vecStatusCallbacks;
// Called through its own type; the pointer is to the queued record's 704 bytes.
void RecordStatusCallback(KelvoRelayNetworkStatus_t *pData)
{
    const uint8 *p = reinterpret_cast<const uint8 *>(pData);
    g_vecStatusCallbacks.emplace_back(p, p + k_cbMaxCallbackData);
}
} // namespace

TEST_F(RelayClientTest, StatusChangeCallbackAndQuietTextChange)
{
    char szErr[1024] = {};
    ASSERT_TRUE(KelvoDatagramClient_Init(szErr)) << szErr;
    CKelvoNetworkingSocketsQRN *pSockets = GetKelvoNetworkingSocketsClient();
    g_vecStatusCallbacks.clear();
    {
        KelvoNetworkingGlobalLock lock("test");
        GlobalConfig::Callback_RelayNetworkStatusChanged.Set(reinterpret_cast<void *>(&RecordStatusCallback));
    }
    pSockets->RunCallbacks();
    g_vecStatusCallbacks.clear();
    {
        CLibraryLog log;
        KelvoNetworkingGlobalLock lock("test");
        g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
        g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_Attempting;
        SetAvailabilityText(g_szAvailAnyRelayText, "first text");
        ReportRelayNetworkStatus();
        EXPECT_TRUE(log.BSaw("QRN RelayNetworkStatus:  avail=Attempting  config=OK  anyrelay=Attempting   (first text)"));
    }
    pSockets->RunCallbacks();
    ASSERT_EQ(g_vecStatusCallbacks.size(), 1u);
    KelvoRelayNetworkStatus_t status;
    std::memcpy(&status, g_vecStatusCallbacks[0].data(), sizeof(status));
    EXPECT_EQ(status.m_eAvail, k_EKelvoNetworkingAvailability_Attempting);
    EXPECT_EQ(status.m_bPingMeasurementInProgress, 0);
    EXPECT_EQ(status.m_eAvailNetworkConfig, k_EKelvoNetworkingAvailability_OK);
    EXPECT_EQ(status.m_eAvailAnyRelay, k_EKelvoNetworkingAvailability_Attempting);
    EXPECT_STREQ(status.m_debugMsg, "first text");
    for (size_t i = sizeof(KelvoRelayNetworkStatus_t); i < size_t(k_cbMaxCallbackData); ++i)
        ASSERT_EQ(g_vecStatusCallbacks[0][i], 0) << i;

    // Only the text changes: the record follows, no line and no callback.
    {
        CLibraryLog log;
        KelvoNetworkingGlobalLock lock("test");
        SetAvailabilityText(g_szAvailAnyRelayText, "second text");
        ReportRelayNetworkStatus();
        EXPECT_FALSE(log.BSaw("QRN RelayNetworkStatus"));
    }
    pSockets->RunCallbacks();
    EXPECT_EQ(g_vecStatusCallbacks.size(), 1u);
    KelvoRelayNetworkStatus_t now;
    EXPECT_EQ(GetKelvoNetworkingUtils()->GetRelayNetworkStatus(&now), k_EKelvoNetworkingAvailability_Attempting);
    EXPECT_STREQ(now.m_debugMsg, "second text");
}

TEST_F(RelayClientTest, POPListAndPingQueries)
{
    CTestQRNUtils utils;
    char szErr[1024] = {};
    ASSERT_TRUE(SetNetworkConfig(k_szThreePOPs, strlen(k_szThreePOPs), szErr)) << szErr;
    EXPECT_EQ(g_eAvailNetworkConfig, k_EKelvoNetworkingAvailability_OK);
    EXPECT_EQ(utils.GetPOPCount(), 3);
    KelvoNetworkingPOPID rgIDs[5] = { 9, 9, 9, 9, 9 };
    EXPECT_EQ(utils.GetPOPList(rgIDs, 5), 3);
    EXPECT_EQ(rgIDs[0], CalculateKelvoNetworkingPOPIDFromString("abc"));
    EXPECT_EQ(rgIDs[1], CalculateKelvoNetworkingPOPIDFromString("def"));
    EXPECT_EQ(rgIDs[2], CalculateKelvoNetworkingPOPIDFromString("ghi"));
    EXPECT_EQ(rgIDs[3], 0u);
    EXPECT_EQ(rgIDs[4], 0u);
    KelvoNetworkingPOPID rgTwo[2] = {};
    EXPECT_EQ(utils.GetPOPList(rgTwo, 2), 2);

    KelvoNetworkingPOPID idVia = 77;
    EXPECT_EQ(utils.GetPingToDataCenter(CalculateKelvoNetworkingPOPIDFromString("zzz"), &idVia), -2);
    EXPECT_EQ(idVia, 0u);
    EXPECT_EQ(utils.GetDirectPingToPOP(CalculateKelvoNetworkingPOPIDFromString("zzz")), -2);
    // Known POPs without clusters: no route.
    idVia = 77;
    EXPECT_EQ(utils.GetPingToDataCenter(CalculateKelvoNetworkingPOPIDFromString("abc"), &idVia), -2);
    EXPECT_EQ(idVia, 0u);
    {
        KelvoNetworkingGlobalLock lock("test");
        g_eAvailAnyRelay = k_EKelvoNetworkingAvailability_Failed;
    }
    EXPECT_EQ(utils.GetPingToDataCenter(CalculateKelvoNetworkingPOPIDFromString("abc"), &idVia), -1);

    // Not newer: true, nothing changes.
    ASSERT_TRUE(SetNetworkConfig(k_szThreePOPs, strlen(k_szThreePOPs), szErr)) << szErr;
    EXPECT_EQ(g_KelvoDatagramNetwork.m_nRevision, 5u);
    EXPECT_FALSE(SetNetworkConfig("{", 1, szErr));
    EXPECT_EQ(g_KelvoDatagramNetwork.m_nRevision, 5u);
}

// ---------------------------------------------------------------------------------------------
// QRN_CLIENT_PORT, read once per process: each case in a child process of its own
// ---------------------------------------------------------------------------------------------

TEST_F(RelayClientTest, ClientPortEnvironmentTable)
{
    struct Case {
        const char *pszValue; // null: unset
        int nExpectedConfig;
        const char *pszExpectedSocket; // "none", "ephemeral" or the port
    };
    const Case rgCases[] = {
        { nullptr, -1, "none" }, { "27050", 27050, "27050" }, { "1", 1, "ephemeral" },
        { "0", 0, "none" },      { "70000", -1, "none" },     { "abc", 0, "none" },
    };
    const char *pszTmp = getenv("TMPDIR");
    const std::string strOut = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/knl-qrnport-child.txt";
    for (const Case &c : rgCases) {
        if (c.pszValue)
            setenv("QRN_CLIENT_PORT", c.pszValue, 1);
        else
            unsetenv("QRN_CLIENT_PORT");
        std::string strOutput;
        {
            CChildProcess child({ KNL_QRNPORT_CHILD }, strOut);
            ASSERT_TRUE(child.BStarted());
            int nExit = -2;
            for (int ms = 0; ms < 60000 && !child.BExited(&nExit); ms += 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(nExit, 0) << (c.pszValue ? c.pszValue : "unset");
            strOutput = child.Output();
        }
        unlink(strOut.c_str());
        const std::string strExpected =
            "config=" + std::to_string(c.nExpectedConfig) + " socket=" + c.pszExpectedSocket + "\n";
        EXPECT_NE(strOutput.find(strExpected), std::string::npos)
            << (c.pszValue ? c.pszValue : "unset") << ": " << strOutput;
    }
    unsetenv("QRN_CLIENT_PORT");
}

// ---------------------------------------------------------------------------------------------
// The module loader: the executable's folder or an absolute path, nothing else
// ---------------------------------------------------------------------------------------------

TEST(KnlModuleLoader, ExecutableFolderOrAbsolutePathOnly)
{
    char szExe[4096];
    ASSERT_TRUE(BGetExecutablePath(szExe, int(sizeof(szExe))));
    std::string strFolder = szExe;
    strFolder.resize(strFolder.rfind('/'));

    HMODULE_KL hModule = nullptr;
    auto pfn = reinterpret_cast<int (*)()>(LoadLibraryModuleExport("knl_test_module.so", k_pszWebRTCICEFactoryExport, &hModule));
    ASSERT_NE(pfn, nullptr);
    EXPECT_NE(hModule, nullptr);
    EXPECT_EQ(pfn(), 3);
    EXPECT_STREQ(GetLastModulePathsTriedForTesting(), (strFolder + "/knl_test_module.so").c_str());

    const std::string strAbsolute = strFolder + "/knl_test_module.so";
    EXPECT_NE(LoadLibraryModuleExport(strAbsolute.c_str(), k_pszWebRTCICEFactoryExport), nullptr);
    EXPECT_EQ(LoadLibraryModuleExport(strAbsolute.c_str(), "NoSuchExport", &hModule), nullptr);
    EXPECT_EQ(hModule, nullptr);

    // A missing module: only the executable's folder is tried, never the loader's search path
    // (which could reach the current folder).
    EXPECT_EQ(LoadLibraryModuleExport(k_pszWebRTCICEModule, k_pszWebRTCICEFactoryExport, &hModule), nullptr);
    std::istringstream tried(GetLastModulePathsTriedForTesting());
    int nTried = 0;
    for (std::string line; std::getline(tried, line); ++nTried)
        EXPECT_EQ(line, strFolder + "/" + k_pszWebRTCICEModule);
    EXPECT_GE(nTried, 1);
    // Names with a folder of their own are refused before anything is tried.
    for (const char *psz : { "sub/knl_test_module.so", "../knl_test_module.so", "./knl_test_module.so" })
        EXPECT_EQ(LoadLibraryModuleExport(psz, k_pszWebRTCICEFactoryExport), nullptr) << psz;
}
