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

// A loopback TCP port nobody listens on: the web requests (relay configuration, the signalling
// client's service) go there and fail at once instead of leaving the machine.
int ClosedTCPPort()
{
    const int h = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t cub = sizeof(sin);
    const bool bOK = bind(h, (sockaddr *)&sin, sizeof(sin)) == 0 && getsockname(h, (sockaddr *)&sin, &cub) == 0;
    close(h);
    return bOK ? ntohs(sin.sin_port) : 0;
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
        CKelvolinkProcess kelvolink(xvfb,
                                    {"--transport", "k_EStreamTransportUDP_KNL", "--server", sServer, "--web-api-host",
                                     "127.0.0.1:" + std::to_string(ClosedTCPPort()), k_szDemoSessionKeyHex},
                                    sPrefs, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sPrefs + "/audio.raw"});
        WaitFor([&] { return !kelvolink.BRunning(); }, 180);
        nExit = kelvolink.Wait(0);
        sOutput = kelvolink.Output();
    }
    const std::string sLog = ReadAll(sPrefs + "/Tarvo Corporation/KelvoLink/streaming_client.log");
    std::error_code ec;
    std::filesystem::remove_all(sPrefs, ec);

    EXPECT_EQ(nExit, 0) << sOutput << sLog;
    EXPECT_EQ(CountIn(sLog, "Initializing KelvoDatagram client"), 1) << sLog;
    EXPECT_EQ(CountIn(sLog, "KelvoNetworkingSockets connected state, transport in state 'ready'"), 1) << sLog;
    EXPECT_NE(sLog.find("KelvoNetworkingSockets connection: Connected localhost@" + sServer + " Ping: "), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("Session state Streaming -> StreamStopping"), std::string::npos) << sLog;
    EXPECT_EQ(CountIn(sLog, "CStreamTransportClient stopping Remote Client service connection"), 1) << sLog;
    EXPECT_EQ(CountIn(sLog, "Last CStreamTransportKelvoNetworkingSocketsBase destroyed, turning off manual poll mode"), 1) << sLog;
    EXPECT_GT(sLog.find("Last CStreamTransportKelvoNetworkingSocketsBase destroyed"), sLog.find("Session state Streaming -> StreamStopping"))
        << sLog;
    EXPECT_EQ(sOutput.find("ERROR: AddressSanitizer"), std::string::npos) << sOutput;
    EXPECT_EQ(sOutput.find("LeakSanitizer"), std::string::npos) << sOutput;
}
