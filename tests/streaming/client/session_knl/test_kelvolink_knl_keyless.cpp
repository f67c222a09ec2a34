// Handshakes alone hold no stream slot of `demohost --knl`: eight library connections from this
// process with self-made certificates (the library's own, as any peer can make) that never prove
// the stream's key, made before kelvolink, and kelvolink under a private X server still streams to
// its end; the host then ends every keyless connection (past a few from one address at once, the
// rest at their deadline) instead of keeping them.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "knl_qrnfixture.h"
#include "streaming/client/transport/streamtransport_knl.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "tests/tools/demohost/demohostprocess.h"

namespace
{
// Keyless peers: more than the host has slots.
const int k_nKeylessPeers = 8;
// Bounds that only end a broken run, in seconds.
const int k_nConnectSeconds = 60, k_nRunSeconds = 180;

struct TransportRelease
{
    void operator()(CStreamTransportUDP_KNL *p) const { p->Release(); }
};
using KeylessPeer = std::unique_ptr<CStreamTransportUDP_KNL, TransportRelease>;

// One pass over every peer: the library's poll (the first peer's wait) and each connection's state.
std::vector<EStreamTransportState> PumpPeers(std::vector<KeylessPeer> &vec)
{
    std::vector<EStreamTransportState> states;
    if (!vec.empty())
        vec.front()->WaitForPackets(5);
    for (KeylessPeer &p : vec) {
        CStreamPacket *pPacket = nullptr;
        while (p->ReceivePacket(&pPacket) == k_EStreamReceiveResultOK)
            pPacket->Release();
        states.push_back(p->UpdateConnection());
    }
    return states;
}

int CountState(const std::vector<EStreamTransportState> &v, EStreamTransportState e)
{
    int n = 0;
    for (EStreamTransportState s : v)
        n += s == e;
    return n;
}

} // namespace

TEST(KelvolinkKNLKeyless, KeylessHandshakesHoldNoSlotAndTheClientStillStreams)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    CDemoHostProcess host({"--knl", "--duration", "9"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    const std::string sWebHost = "127.0.0.1:" + std::to_string(knltest::FreeLoopbackPort(SOCK_STREAM));
    SetWebAPIHost(k_EWebAPIHostPublic, sWebHost.c_str());
    SetWebAPIHost(k_EWebAPIHostChina, sWebHost.c_str());

    // The keyless peers connect, one after the other, each to the end of the library handshake.
    const std::string sServer = "127.0.0.1:" + std::to_string(host.GetPort());
    CIPAndPort addrHost;
    addrHost.SetIPv4(0x7f000001);
    addrHost.SetPort(uint16(host.GetPort()));
    std::vector<KeylessPeer> vecPeers;
    int nConnected = 0;
    for (int i = 0; i < k_nKeylessPeers; ++i) {
        vecPeers.emplace_back(new CStreamTransportUDP_KNL(&addrHost));
        ASSERT_TRUE(vecPeers.back()->BInit());
        bool bUp = false;
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<EStreamTransportState> v = PumpPeers(vecPeers);
            bUp = v.back() == k_EStreamTransportStateConnected;
            return v.back() != k_EStreamTransportStateConnecting && v.back() != k_EStreamTransportStateNotStarted;
        }, k_nConnectSeconds)) << "keyless peer " << i << " never got an answer";
        nConnected += bUp;
    }
    EXPECT_EQ(nConnected, k_nKeylessPeers) << "every keyless handshake completes";

    const std::string sPrefs = std::string(testing::TempDir()) + "/kelvolink_knl_keyless_" + std::to_string(getpid());
    mkdir(sPrefs.c_str(), 0700);
    int nExit = -1;
    std::string sOutput;
    std::vector<EStreamTransportState> states;
    {
        CKelvolinkProcess kelvolink(xvfb,
                                    {"--transport", "k_EStreamTransportUDP_KNL", "--server", sServer, "--web-api-host",
                                     sWebHost, k_szDemoSessionKeyHex},
                                    sPrefs, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sPrefs + "/audio.raw"});
        // The peers stay pumped (so their connections live as long as the host lets them).
        WaitFor([&] {
            states = PumpPeers(vecPeers);
            return !kelvolink.BRunning();
        }, k_nRunSeconds);
        nExit = kelvolink.Wait(0);
        sOutput = kelvolink.Output();
    }
    const std::string sLog = ReadFile(sPrefs + "/Tarvo Corporation/KelvoLink/streaming_client.log");
    std::error_code ec;
    std::filesystem::remove_all(sPrefs, ec);
    EXPECT_EQ(nExit, 0) << sOutput << sLog;
    EXPECT_EQ(sOutput.find("host busy"), std::string::npos) << sOutput;
    EXPECT_NE(sLog.find("Session state Streaming -> StreamStopping"), std::string::npos) << sLog;

    // The host ended every keyless connection: none is connected any more.
    EXPECT_TRUE(WaitFor([&] {
        states = PumpPeers(vecPeers);
        return CountState(states, k_EStreamTransportStateConnected) == 0;
    }, k_nConnectSeconds)) << CountState(states, k_EStreamTransportStateConnected) << " keyless connections still held";
    vecPeers.clear();
    KelvoNetworkingSocketsLib::KelvoDatagramClient_Kill();
    SetWebAPIHost(k_EWebAPIHostPublic, "");
    SetWebAPIHost(k_EWebAPIHostChina, "");
}
