// kelvolink streams from demohost --qrn through the relay routers (the road of qrnrelayroad.h)
// with neither end handed the relay configuration: both fetch it from the relay configuration
// stand-in (tools/qrnconfig in P, on the service's address but a port of its own), kelvolink by
// --qrn-config-host and --qrn-config-ca-file, the host by --qrn-webapi and --qrn-webapi-ca, while
// kelvolink's web-API host stays the remote-client service stand-in, which does not serve the
// configuration. Skipped without root.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/streaming/client/transport/qrnrelayroad.h"

using namespace qrnroad;

namespace {

// Bound of the stand-in's start, in ms: only there to end a broken run.
const int k_msStandInBound = 60000;

} // namespace

TEST_F(QRNRelayRoadTest, BothEndsFetchTheRelayConfigurationFromAHostOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(StartRouters(5, 40));
    // The document the router stand-in wrote, with the signing CA of the relays' certificates, as
    // the configuration service delivers it; one answer per fetch.
    const std::string strServed = m_strDir + "/served.json";
    std::ofstream(strServed) << "{\"certs\":[\"" << m_manifest["cert.d_root"] << "\"]," << m_strDoc.substr(m_strDoc.find('{') + 1);
    {
        std::ofstream script(m_strDir + "/qrnconfig.script");
        for (int i = 0; i < 8; ++i)
            script << "200 " << strServed << "\n";
    }
    CChildProcess config({ "/usr/sbin/ip", "netns", "exec", m_pnsP->Name(), "/usr/bin/python3",
                           std::string(KL_SOURCE_DIR) + "/tools/qrnconfig/qrnconfig.py", m_strDir + "/server.pem",
                           m_strDir + "/server.key", m_strDir + "/qrnconfig.script", m_strDir + "/qrnconfig.log",
                           k_szRelayServiceAddress },
                         m_strDir + "/qrnconfig.out");
    int nPort = 0;
    ASSERT_TRUE(BWaitReal([&] { return sscanf(config.Output().c_str(), "%d", &nPort) == 1; }, k_msStandInBound)) << config.Output();
    const std::string strConfigHost = std::string(k_szRelayServiceAddress) + ":" + std::to_string(nPort);

    std::vector<std::string> vecHost = DemoHostQRNArgs(m_pnsB->Name(), k_szRelayHostAddress, k_nRelayHostDiscoveryPort, m_strTag);
    // The host's web-API host (127.0.0.1:9 above) is the configuration's: the last one given counts.
    vecHost.insert(vecHost.end(), { "--duration", k_szStreamSeconds, "--message-log", m_strTag + ".host.log", "--qrn-leaf",
                                    "host5000", "--qrn-appid", "5000", "--qrn-webapi", strConfigHost, "--qrn-webapi-ca",
                                    m_strDir + "/ca.pem" });
    m_pHost = std::make_unique<CChildProcess>(vecHost, m_strTag + ".host.out");
    ASSERT_TRUE(BWaitReal([&] { return HostOutput().find("answering discovery") != std::string::npos; }, k_msProcessBound))
        << HostOutput();
    ASSERT_NO_FATAL_FAILURE(StartService());
    m_pInside = std::make_unique<CInsideNetns>(m_pnsA->Name());
    ASSERT_TRUE(m_pInside->BInside());
    m_pXvfb = std::make_unique<CXvfbDisplay>();
    ASSERT_TRUE(m_pXvfb->BValid()) << "Xvfb did not start";

    // kelvolink's preferences hold no relay configuration, and the file its --qrn_config names is
    // empty: nothing is applied at start.
    ASSERT_EQ(mkdir(PrefsDir().c_str(), 0700), 0);
    const std::string strEmpty = m_strDir + "/empty.json";
    std::ofstream(strEmpty).close();
    std::vector<std::string> vecArgs = KelvolinkQRNArgs(m_manifest, m_strDir, strEmpty, k_nRelayHostDiscoveryPort, m_nHTTPSPort,
                                                        k_szRelayHostAddress, k_szRelayServiceAddress);
    vecArgs.insert(vecArgs.end() - 1, { "--qrn-config-host", strConfigHost, "--qrn-config-ca-file", m_strDir + "/ca.pem" });
    const CKelvolinkEnd end = RunKelvolinkToItsEnd(*m_pXvfb, vecArgs, PrefsDir());

    ExpectKelvolinkStreamedOverTheConnection(end, HostOutput(), "Connected QRN->abc->def ");
    // Both ends asked the configuration stand-in (the cache-only attempt sends nothing), and the
    // service stand-in was never asked for it.
    const std::string strRequests = ReadFile(m_strDir + "/qrnconfig.log");
    EXPECT_EQ(LinesWith(strRequests, "REQUEST GET /IKelvoApps/GetQRNConfig/v1?appid=").size(), 2u) << strRequests;
    EXPECT_EQ(ReadFile(m_strTag + ".service.log").find("GetQRNConfig"), std::string::npos);
    EXPECT_NE(end.m_strLog.find("Got QRN network config.  Loaded revision 7 OK"), std::string::npos) << end.m_strLog;
    if (HasFailure())
        ADD_FAILURE() << Diagnostics();
}
