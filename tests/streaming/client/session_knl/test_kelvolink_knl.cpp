// kelvolink as a user runs it over UDP through the networking library: a real window under a
// private X server, `demohost --knl` as its own process, the stream to its end; the library's
// lines in the stream client's log, the path description with the host's address, and the
// library's objects gone at the end of the stream.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "knl_qrnfixture.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/tools/demohost/demohostprocess.h"

namespace
{
int CountIn(const std::string &sHaystack, const std::string &sNeedle)
{
    int n = 0;
    for (size_t i = sHaystack.find(sNeedle); i != std::string::npos; i = sHaystack.find(sNeedle, i + 1))
        ++n;
    return n;
}

} // namespace

TEST(KelvolinkKNL, StreamsFromTheKNLDemoHostToTheEnd)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    // Long enough for the library transport's status line (every 5 s once connected).
    CDemoHostProcess host({"--knl", "--duration", "9"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    const std::string sPrefs = std::string(testing::TempDir()) + "/kelvolink_knl_" + std::to_string(getpid());
    mkdir(sPrefs.c_str(), 0700);
    const std::string sServer = "127.0.0.1:" + std::to_string(host.GetPort());
    int nExit = -1;
    std::string sOutput;
    {
        // The web requests (relay configuration, the signalling client's service) go to a
        // loopback port nobody listens on and fail at once instead of leaving the machine.
        CKelvolinkProcess kelvolink(xvfb,
                                    {"--transport", "k_EStreamTransportUDP_KNL", "--server", sServer, "--web-api-host",
                                     "127.0.0.1:" + std::to_string(knltest::FreeLoopbackPort(SOCK_STREAM)), k_szDemoSessionKeyHex},
                                    sPrefs, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sPrefs + "/audio.raw"});
        WaitFor([&] { return !kelvolink.BRunning(); }, 180);
        nExit = kelvolink.Wait(0);
        sOutput = kelvolink.Output();
    }
    const std::string sLog = ReadFile(sPrefs + "/Tarvo Corporation/KelvoLink/streaming_client.log");
    std::error_code ec;
    std::filesystem::remove_all(sPrefs, ec);

    EXPECT_EQ(nExit, 0) << sOutput << sLog;
    EXPECT_EQ(CountIn(sLog, "Initializing KelvoDatagram client"), 1) << sLog;
    EXPECT_EQ(CountIn(sLog, "KelvoNetworkingSockets connected state, transport in state 'ready'"), 1) << sLog;
    EXPECT_NE(sLog.find("KelvoNetworkingSockets connection: Connected localhost@" + sServer + " Ping: "), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("Session state Streaming -> StreamStopping"), std::string::npos) << sLog;
    // The signalling service's connection is stopped once the library's connection no longer
    // needs it, and never twice; with the service's port closed its attempt may already have
    // failed by then (a loaded machine connects the stream later), and nothing is left to stop.
    EXPECT_LE(CountIn(sLog, "CStreamTransportClient stopping Remote Client service connection"), 1) << sLog;
    EXPECT_EQ(CountIn(sLog, "Last CStreamTransportKelvoNetworkingSocketsBase destroyed, turning off manual poll mode"), 1) << sLog;
    EXPECT_GT(sLog.find("Last CStreamTransportKelvoNetworkingSocketsBase destroyed"), sLog.find("Session state Streaming -> StreamStopping"))
        << sLog;
    EXPECT_EQ(sOutput.find("ERROR: AddressSanitizer"), std::string::npos) << sOutput;
    EXPECT_EQ(sOutput.find("LeakSanitizer"), std::string::npos) << sOutput;
}
