// kelvolink streams over the relay and P2P stream transport when ICE finds a route: two network
// namespaces of this test on one bridge (the player's, 198.51.100.2 on the bridge, and the
// host's, 198.51.100.3 on a veth port of it). In the player's namespace: kelvolink under a private X server
// on the ICE module stand-in (beside it, as the build puts it), the remote-client service
// stand-in, and a UDP relay (the one of the library's UDP tests) that carries the service's link
// to the host's discovery port across.
// In the host's: demohost --qrn on the library's own ICE, no STUN or TURN server. The pair is of
// host candidates; the stream runs over the P2P connection to its end, frames decode and are
// shown, and the player describes the path as "Connected UDP@<host>". Skipped without root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/removedatexit.h"
#include "tests/common/testneeds.h"
#include "tests/common/testwebca.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/streaming/client/transport/qrnroadnetns.h"
#include "tests/streaming/client/transport/qrnroadprocesses.h"
#include "tests/streaming/common/transport/transporttesthelpers.h"

using namespace qrnroad;

namespace {

// Public addresses (a documentation range): a route between private ones is described as "LAN".
const char k_szPlayerAddress[] = "198.51.100.2";
const char k_szHostAddress[] = "198.51.100.3";
// The host's discovery port in its namespace.
const int k_nHostDiscoveryPort = 27036;

} // namespace

TEST(QRNStreamTest, KelvolinkStreamsFromTheQRNHostOverICEHostCandidates)
{
    KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                               "the player and the host run in network namespaces of their own");
    CTestNetns nsPlayer("ip link set lo up"), nsHost("ip link set lo up");
    ASSERT_TRUE(nsPlayer.BOK() && nsHost.BOK());
    ASSERT_TRUE(BJoinByBridge(nsPlayer.Name(), { k_szPlayerAddress }, { { nsHost.Name(), k_szHostAddress } }));
    const std::string strDir = RemovedAtExit(std::string(testing::TempDir()) + "/kl_qrnstream_" + std::to_string(getpid()));
    const std::string strTag = strDir + "/t";
    ASSERT_EQ(mkdir(strDir.c_str(), 0700), 0);
    ASSERT_TRUE(BMakeTestWebCA(strDir));
    auto manifest = knltest::ReadPKIManifest(KNL_PKI_DIR);
    CInsideNetns inside(nsPlayer.Name());
    ASSERT_TRUE(inside.BInside());

    // The host, with its discovery port on its bridge address, and its own ICE.
    CChildProcess host(
        { "/usr/sbin/ip", "netns", "exec", nsHost.Name(), std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--address",
          k_szHostAddress, "--key", k_szKeyHex, "--duration", k_szStreamSeconds, "--message-log", strTag + ".host.log",
          "--discovery", "--discovery-port", std::to_string(k_nHostDiscoveryPort), "--discovery-bind", k_szHostAddress,
          "--discovery-id", std::to_string(k_ulHostClientID), "--discovery-kelvoid", std::to_string(k_ulHostAccount),
          "--discovery-log", strTag + ".discovery.log", "--qrn", "--qrn-pki", KNL_PKI_DIR, "--qrn-leaf", "host5000",
          "--qrn-appid", "5000", "--qrn-webapi", "127.0.0.1:9", "--qrn-ice-impl", "1" },
        strTag + ".host.out");
    const auto fnHostOut = [&] { return ReadFile(strTag + ".host.out"); };
    ASSERT_TRUE(BWaitReal([&] { return fnHostOut().find("answering discovery") != std::string::npos; }, k_msProcessBound))
        << fnHostOut();
    // The service's host link goes to a UDP relay on the player's loopback, the relay to the host.
    CChildProcess relay({ "/usr/bin/python3", std::string(KL_SOURCE_DIR) + "/tests/kelvonetworkingsockets/knl_udp_relay.py",
                          "--target", std::string(k_szHostAddress) + ":" + std::to_string(k_nHostDiscoveryPort), "--log",
                          strTag + ".relay.log" },
                        strTag + ".relay.out");
    int nRelayPort = 0;
    ASSERT_TRUE(BWaitReal([&] { return std::sscanf(ReadFile(strTag + ".relay.out").c_str(), "relay on %d", &nRelayPort) == 1; },
                          k_msProcessBound))
        << ReadFile(strTag + ".relay.out");
    CServiceStandIn service;
    std::string strOut;
    ASSERT_TRUE(service.BStart(strDir, strTag, nRelayPort, &strOut)) << strOut;

    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    const std::string strPrefs = strTag + ".prefs";
    const std::string strConfig = MakeKelvolinkPrefs(strPrefs, manifest);
    ASSERT_FALSE(strConfig.empty());
    const CKelvolinkEnd end = RunKelvolinkToItsEnd(
        xvfb, KelvolinkQRNArgs(manifest, strDir, strConfig, k_nHostDiscoveryPort, service.m_nHTTPSPort), strPrefs);
    // Connected over ICE: the module's route between the two bridge addresses, and the stream
    // over it to its end.
    ExpectKelvolinkStreamedOverTheConnection(end, fnHostOut(), "Connected UDP@" + std::string(k_szHostAddress) + ":");
}
