// The relay network configuration's URL and fetch: the URL table over universe, realm, China
// flag and other-realm flag; fetch attempts against tools/qrnconfig (python3 http.server + ssl,
// a certificate made here by openssl) scripted per attempt, with the requests it logged: the
// cache-only attempt sends nothing, the second asks the own realm's host, the third the other
// realm's; failure texts, giving up, a configuration that survives later failures; and the
// configuration's certificates and revoked keys reaching the CA store.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"
#include "knl_assertlog.h"
#include "knl_qrnfetchfixture.h"
#include "knl_qrnfixture.h"
#include "knl_testpki.h"
#include "tests/common/childprocess.h"

using namespace KelvoNetworkingSocketsLib;
using knltest::CLibraryLog;
using knltest::QRNFetchTest;
using knltest::RelayClientTest;
using knltest::k_msFetchTimeout;
using knltest::k_szGoodConfig;

namespace {

const char k_szPlainQuery[] = "GET /IKelvoApps/GetQRNConfig/v1?appid=5000 HTTP/1.1";
const char k_szOtherRealmQuery[] = "GET /IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvoglobal HTTP/1.1";

// The parser's own text for a body.
std::string ParserText(const char *pszBody)
{
    KelvoDatagramNetwork net;
    char szErr[k_cchNetworkConfigError];
    EXPECT_EQ(net.SetFromJSON(pszBody, strlen(pszBody), szErr), -1);
    return szErr;
}

} // namespace

TEST_F(RelayClientTest, NetworkConfigURLTable)
{
    SetWebAPIHost(k_EWebAPIHostPublic, "pub.test");
    SetWebAPIHost(k_EWebAPIHostChina, "cn.test");
    SetWebAPIHost(k_EWebAPIHostBeta, "beta.test");
    SetWebAPIHost(k_EWebAPIHostBetaChina, "betacn.test");
    struct Case {
        int nUniverse, nRealm;
        bool bChinaFlag, bOtherRealm;
        const char *pszExpected;
        bool bRealmAssert;
    };
    const Case rgCases[] = {
        { 1, 1, false, false, "https://pub.test/IKelvoApps/GetQRNConfig/v1?appid=5000", false },
        { 1, 1, false, true, "https://cn.test/IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvoglobal", false },
        { 1, 2, true, false, "https://cn.test/IKelvoApps/GetQRNConfig/v1?appid=5000", false },
        { 1, 2, true, true, "https://pub.test/IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvochina", false },
        { 1, 2, false, true, "https://pub.test/IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvochina", false },
        { 1, 0, false, false, "https://pub.test/IKelvoApps/GetQRNConfig/v1?appid=5000", true },
        { 1, 0, false, true, "https://cn.test/IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvoglobal", true },
        { 2, 0, false, false, "https://beta.test/IKelvoApps/GetQRNConfig/v1?appid=5000", false },
        { 2, 0, false, true, "https://betacn.test/IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvoglobal", false },
        { 2, 0, true, false, "https://betacn.test/IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvoglobal", false },
        { 2, 0, true, true, "https://beta.test/IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvoglobal", false },
        { 2, 1, false, true, "https://betacn.test/IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvoglobal", false },
    };
    for (const Case &c : rgCases) {
        KelvoNetworkingGlobalLock lock("test");
        g_nPlatformUniverse = c.nUniverse;
        g_nPlatformRealm = c.nRealm;
        g_bChinaRealmRequested = c.bChinaFlag;
        knltest::CAssertLog asserts;
        char szURL[256];
        BuildNetworkConfigURL(k_nStreamingClientAppID, szURL, sizeof(szURL), c.bOtherRealm);
        EXPECT_STREQ(szURL, c.pszExpected) << c.nUniverse << " " << c.nRealm << " " << c.bChinaFlag << " " << c.bOtherRealm;
        EXPECT_EQ(asserts.BSaw("Fetching public config, but we don't know the realm.  This won't work in China!"),
                  c.bRealmAssert);
    }
    for (EWebAPIHost e : { k_EWebAPIHostPublic, k_EWebAPIHostChina, k_EWebAPIHostBeta, k_EWebAPIHostBetaChina })
        SetWebAPIHost(e, "");
}

TEST_F(QRNFetchTest, AttemptsAgainstScriptedService)
{
    struct Case {
        std::vector<std::string> vecScript;
        EKelvoNetworkingAvailability eExpected;
        std::string strText;      // the network-config text afterwards
        size_t nRequests;
    };
    const Case rgCases[] = {
        { { "200" }, k_EKelvoNetworkingAvailability_OK, "Loaded revision 7 OK", 1 },
        { { "302" }, k_EKelvoNetworkingAvailability_OK, "Loaded revision 7 OK", 1 },
        { { "500", "404" }, k_EKelvoNetworkingAvailability_Failed, "HTTP 404.  Not Found", 2 },
        { { "garbage", "garbage" }, k_EKelvoNetworkingAvailability_Failed, ParserText("this is {not json"), 2 },
        { { "reset", "200" }, k_EKelvoNetworkingAvailability_OK, "Loaded revision 7 OK", 2 },
    };
    for (const Case &c : rgCases) {
        TearDown();
        SetUp();
        StartServer(c.vecScript);
        CLibraryLog log;
        Fetch(false);
        const std::string strWhat = c.vecScript[0];
        EXPECT_EQ(g_eAvailNetworkConfig, c.eExpected) << strWhat;
        EXPECT_EQ(std::string(g_szAvailNetworkConfigText), c.strText) << strWhat;
        EXPECT_EQ(s_nConfigFetchAttemptsCompleted, int(c.nRequests) + 1) << strWhat;
        // The cache-only attempt sent nothing; the network attempts carry no Cache-Control.
        const std::vector<std::string> vecRequests = Requests();
        ASSERT_EQ(vecRequests.size(), c.nRequests) << strWhat << "\n" << RequestLog();
        EXPECT_EQ(vecRequests[0], k_szPlainQuery);
        if (c.nRequests > 1) {
            EXPECT_EQ(vecRequests[1], k_szOtherRealmQuery);
        }
        EXPECT_EQ(RequestLog().find("Cache-Control"), std::string::npos);
        EXPECT_EQ(log.Matching("QRN network config initial fetch failed.  That's OK, trying again without only-if-cached.").size(), 1u);
        if (c.eExpected == k_EKelvoNetworkingAvailability_Failed) {
            auto vecGiveUp = log.Matching("QRN network config fetch attempt #3 failed.  " + c.strText +
                                          ".  Giving up.  QRN functionality will not be available!");
            ASSERT_EQ(vecGiveUp.size(), 1u) << strWhat;
            EXPECT_EQ(vecGiveUp[0].first, 2);
            EXPECT_EQ(log.Matching("QRN network config fetch attempt #2 failed.").at(0).first, 4);
            EXPECT_EQ(g_eAvailAnyRelay, k_EKelvoNetworkingAvailability_DependencyUnavailable);
            EXPECT_STREQ(g_szAvailAnyRelayText, "No network config");
            KelvoRelayNetworkStatus_t status;
            m_pUtils->GetRelayNetworkStatus(&status);
            EXPECT_EQ(status.m_eAvail, k_EKelvoNetworkingAvailability_Failed);
            EXPECT_EQ(std::string(status.m_debugMsg), c.strText);
        } else {
            EXPECT_EQ(g_KelvoDatagramNetwork.m_nRevision, 7u);
        }
    }
}

TEST_F(QRNFetchTest, ConfigSurvivesLaterFailures)
{
    StartServer({ "200", "500" });
    Fetch(false);
    ASSERT_EQ(g_eAvailNetworkConfig, k_EKelvoNetworkingAvailability_OK);
    CLibraryLog log;
    Fetch(true);
    auto vec = log.Matching("QRN network config fetch attempt #3 failed.  HTTP 500.  Internal Server Error.  But we do have a "
                            "valid config, so QRN functionality is available.");
    ASSERT_EQ(vec.size(), 1u) << RequestLog();
    EXPECT_EQ(vec[0].first, 4);
    EXPECT_EQ(g_eAvailNetworkConfig, k_EKelvoNetworkingAvailability_OK);
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1], k_szOtherRealmQuery);

    // A new fetch from Failed goes through Retrying (here: the state forced to Failed).
    {
        KelvoNetworkingGlobalLock lock("test");
        g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_Failed;
        m_pUtils->BeginFetchNetworkConfig(true, false);
        EXPECT_EQ(g_eAvailNetworkConfig, k_EKelvoNetworkingAvailability_Retrying);
    }
    EXPECT_TRUE(BWaitFetchIdle());
}

TEST_F(RelayClientTest, ConfigCertsReachTheCAStore)
{
    ASSERT_TRUE(knltest::CTestPKI::Get().BOK());
    knltest::CTestPKI &pki = knltest::CTestPKI::Get();
    {
        KelvoNetworkingGlobalLock lock("test");
        knltest::CTestPKI::ResetStoreWithRoot();
    }
    const std::string strDoc = R"({"revision":9,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20","pops":{"abc":{"relays":[{"ipv4":"127.0.0.1","port_range":[27015,27016]}]}},"certs":[")" + pki.CertBase64("b_root") +
                               R"("],"revoked_keys":[")" + std::to_string(pki.KeyID("t")) + R"("]})";
    const std::string strRejected = R"({"pops":{},"certs":[")" + pki.CertBase64("c_b_3") + R"("]})";
    char szErr[1024] = {};
    EXPECT_FALSE(SetNetworkConfig(strRejected.data(), strRejected.size(), szErr));
    ASSERT_TRUE(SetNetworkConfig(strDoc.data(), strDoc.size(), szErr)) << szErr;
    KelvoNetworkingGlobalLock lock("test");
    CertStoreKeyEntry *pB = CertStore_FindKey(pki.KeyID("b"));
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pB->m_eTrust, k_ETrust_Trusted);
    CertStoreKeyEntry *pT = CertStore_FindKey(pki.KeyID("t"));
    ASSERT_NE(pT, nullptr);
    EXPECT_EQ(pT->m_eTrust, k_ETrust_Revoked);
    EXPECT_EQ(CertStore_FindKey(pki.KeyID("c")), nullptr); // the rejected document's certificate
}

// A test's configuration blob is applied as any other; one that does not parse is reported with
// the parser's own text, and the configuration applied before stays.
TEST_F(RelayClientTest, TestNetworkConfigIsAppliedOrItsFailureReported)
{
    knltest::CAssertLog asserts;
    SetTestNetworkConfig(k_szGoodConfig, strlen(k_szGoodConfig));
    EXPECT_EQ(asserts.Count(), 0u);
    {
        KelvoNetworkingGlobalLock lock("test");
        EXPECT_EQ(g_KelvoDatagramNetwork.m_nRevision, 7u);
        EXPECT_EQ(g_eAvailNetworkConfig, k_EKelvoNetworkingAvailability_OK);
    }
    for (const char *pszBad : {"{\"revision\":8,", "{\"pops\":{}}"}) {
        SCOPED_TRACE(pszBad);
        asserts.Clear();
        SetTestNetworkConfig(pszBad, strlen(pszBad));
        EXPECT_EQ(asserts.Count(), 1u);
        EXPECT_EQ(asserts.CountWith("Failed to set test network config.  " + ParserText(pszBad)), 1);
        KelvoNetworkingGlobalLock lock("test");
        EXPECT_EQ(g_KelvoDatagramNetwork.m_nRevision, 7u);
    }
}
