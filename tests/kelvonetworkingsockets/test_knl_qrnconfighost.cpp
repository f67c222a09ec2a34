// The relay network configuration from a host of its own: with a configuration host set, the
// configuration's URL names that host in every universe and realm (with the realm's suffix as
// before), and cleared it is the web-API host's again; a fetch goes to that host, not to the
// web-API host, and trusts it through the configuration's own CA file alone.
#include <gtest/gtest.h>

#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"
#include "knl_qrnfetchfixture.h"
#include "knl_qrnfixture.h"

using namespace KelvoNetworkingSocketsLib;
using knltest::QRNFetchTest;
using knltest::RelayClientTest;

namespace {

// The configuration URL of the case's universe, realm and flags.
std::string ConfigURL(int nUniverse, int nRealm, bool bOtherRealm)
{
    KelvoNetworkingGlobalLock lock("test");
    g_nPlatformUniverse = nUniverse;
    g_nPlatformRealm = nRealm;
    g_bChinaRealmRequested = false;
    char szURL[256];
    BuildNetworkConfigURL(k_nStreamingClientAppID, szURL, sizeof(szURL), bOtherRealm);
    return szURL;
}

} // namespace

TEST_F(RelayClientTest, AConfigurationHostOfItsOwnIsNamedInEveryUniverseAndRealm)
{
    SetWebAPIHost(k_EWebAPIHostPublic, "pub.test");
    SetWebAPIHost(k_EWebAPIHostChina, "cn.test");
    SetWebAPIHost(k_EWebAPIHostBeta, "beta.test");
    const struct
    {
        int nUniverse, nRealm;
        bool bOtherRealm;
        const char *pszWithHost, *pszWithout;
    } k_rgCases[] = {
        { 1, 1, false, "https://cfg.test:8443/IKelvoApps/GetQRNConfig/v1?appid=5000",
          "https://pub.test/IKelvoApps/GetQRNConfig/v1?appid=5000" },
        { 1, 1, true, "https://cfg.test:8443/IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvoglobal",
          "https://cn.test/IKelvoApps/GetQRNConfig/v1?appid=5000&realm=kelvoglobal" },
        { 1, 2, false, "https://cfg.test:8443/IKelvoApps/GetQRNConfig/v1?appid=5000",
          "https://cn.test/IKelvoApps/GetQRNConfig/v1?appid=5000" },
        { 2, 1, false, "https://cfg.test:8443/IKelvoApps/GetQRNConfig/v1?appid=5000",
          "https://beta.test/IKelvoApps/GetQRNConfig/v1?appid=5000" },
    };
    for (const auto &c : k_rgCases) {
        SetNetworkConfigHost("cfg.test:8443");
        EXPECT_EQ(ConfigURL(c.nUniverse, c.nRealm, c.bOtherRealm), c.pszWithHost) << c.nUniverse << " " << c.nRealm;
        SetNetworkConfigHost(nullptr);
        EXPECT_EQ(ConfigURL(c.nUniverse, c.nRealm, c.bOtherRealm), c.pszWithout) << c.nUniverse << " " << c.nRealm;
    }
    for (EWebAPIHost e : { k_EWebAPIHostPublic, k_EWebAPIHostChina, k_EWebAPIHostBeta })
        SetWebAPIHost(e, "");
}

// The web-API hosts name a port nobody serves: the configuration comes from its own host, whose
// certificate only the configuration's CA file makes trusted (the web requests' other CA file is
// empty); without that file every attempt fails. The cases alternate in one process: what an
// earlier request trusted, or did not, never decides a later one's trust.
TEST_F(QRNFetchTest, TheFetchGoesToTheConfigurationHostTrustedByItsOwnCAFile)
{
    const struct
    {
        bool bConfigCAFile;
        EKelvoNetworkingAvailability eExpected;
        size_t nRequests;
    } k_rgCases[] = {
        { false, k_EKelvoNetworkingAvailability_Failed, 0 },
        { true, k_EKelvoNetworkingAvailability_OK, 1 },
        { false, k_EKelvoNetworkingAvailability_Failed, 0 },
    };
    const std::string strClosed = "127.0.0.1:" + std::to_string(knltest::FreeLoopbackPort(SOCK_STREAM));
    SetWebRequestExtraCAFile(nullptr);
    for (const auto &c : k_rgCases) {
        TearDown();
        SetUp();
        StartServer({ "200", "200" });
        SetNetworkConfigHost(m_strServerHost.c_str());
        SetWebAPIHost(k_EWebAPIHostPublic, strClosed.c_str());
        SetWebAPIHost(k_EWebAPIHostChina, strClosed.c_str());
        SetWebRequestConfigCAFile(c.bConfigCAFile ? (s_strDir + "/cert.pem").c_str() : nullptr);
        Fetch(false);
        EXPECT_EQ(g_eAvailNetworkConfig, c.eExpected) << c.bConfigCAFile << " " << g_szAvailNetworkConfigText;
        EXPECT_EQ(Requests().size(), c.nRequests) << RequestLog();
        if (c.eExpected == k_EKelvoNetworkingAvailability_OK) {
            EXPECT_EQ(g_KelvoDatagramNetwork.m_nRevision, 7u);
        }
    }
    SetNetworkConfigHost(nullptr);
    SetWebRequestConfigCAFile(nullptr);
    SetWebRequestExtraCAFile((s_strDir + "/cert.pem").c_str());
}
