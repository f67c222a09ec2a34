// kelvolink as a user runs it: a real window under a private X server, the demo host as its own
// process, the stream to its end.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/selfrerun.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/tools/demohost/demohostprocess.h"

namespace {

struct KelvolinkRun_t
{
    int m_nExit = -1;
    std::string m_sOutput;
    std::string m_sLog;
    std::string m_sWindowGeometry;
};

KelvolinkRun_t RunKelvolink(const CXvfbDisplay &xvfb, const std::vector<std::string> &vecArgs, const std::string &sPrefs)
{
    KelvolinkRun_t run;
    {
        CKelvolinkProcess kelvolink(xvfb, vecArgs, sPrefs,
                                    {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sPrefs + "/audio.raw"});
        // While it runs, find its window the way a user's tools would (bounded: two minutes).
        WaitFor(
            [&] {
                if (!kelvolink.BRunning())
                    return true;
                if (run.m_sWindowGeometry.empty()) {
                    std::string sIds = RunCommandOutput("DISPLAY=" + xvfb.Display() +
                                                        " xdotool search --onlyvisible --name 'Kelvo Link|Streaming' 2>/dev/null");
                    if (!sIds.empty()) {
                        std::string sId = sIds.substr(0, sIds.find('\n'));
                        std::string sGeo = RunCommandOutput("DISPLAY=" + xvfb.Display() + " xdotool getwindowgeometry " + sId);
                        size_t n = sGeo.find("Geometry: ");
                        if (n != std::string::npos)
                            run.m_sWindowGeometry = sGeo.substr(n + 10, sGeo.find('\n', n) - n - 10);
                    }
                }
                return false;
            },
            120);
        run.m_nExit = kelvolink.Wait(0);
        run.m_sOutput = kelvolink.Output();
    }
    run.m_sLog = ReadAll(sPrefs + "/Tarvo Corporation/KelvoLink/streaming_client.log");
    return run;
}

} // namespace

TEST(Kelvolink, StreamsTheDemoHostInAWindowToTheEnd)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    CDemoHostProcess host({"--duration", "3"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    std::string sPrefs = std::string(testing::TempDir()) + "/kelvolink_e2e_" + std::to_string(getpid());
    mkdir(sPrefs.c_str(), 0700);

    KelvolinkRun_t run = RunKelvolink(xvfb,
                                      {"--transport", "k_EStreamTransportUDP", "--server",
                                       "127.0.0.1:" + std::to_string(host.GetPort()), k_szDemoSessionKeyHex},
                                      sPrefs);
    EXPECT_EQ(run.m_nExit, 0) << run.m_sOutput;
    EXPECT_EQ(run.m_sWindowGeometry, "1280x720") << run.m_sOutput;
    EXPECT_NE(run.m_sLog.find("SDL: Initializing player"), std::string::npos) << run.m_sLog;
    EXPECT_NE(run.m_sLog.find("SDL: Session state Streaming -> StreamStopping"), std::string::npos) << run.m_sLog;
    EXPECT_NE(run.m_sLog.find("SDL: Session state StreamStopping -> Idle"), std::string::npos) << run.m_sLog;
    // Under a window system the DRM display never becomes master, and without a VA-API device
    // every accelerator refuses, once per pixel-format request of the decoder, so the stream
    // decodes in software. The compositor accelerator refuses silently (no PANEO_WAYLAND_DISPLAY);
    // the DRM and X11 accelerators refuse at device creation.
    EXPECT_EQ(run.m_sLog.find("CDRMDisplay is master"), std::string::npos) << run.m_sLog;
    // Outside the paneo compositor its accelerator refuses without a word.
    EXPECT_EQ(run.m_sLog.find("Wayland"), std::string::npos) << run.m_sLog;
    if (access("/dev/dri", F_OK) != 0) {
        auto Count = [&](const std::string &s) {
            int n = 0;
            for (size_t i = run.m_sLog.find(s); i != std::string::npos; i = run.m_sLog.find(s, i + 1))
                ++n;
            return n;
        };
        int nRequests = Count("libavcodec software decoding");
        EXPECT_GE(nRequests, 1) << run.m_sLog;
        // The compositor accelerator: no line expected.
        EXPECT_EQ(Count("CVAAPIPaneoAccel"), 0) << run.m_sLog;
        EXPECT_EQ(Count("CVAAPIAccelDRM: av_hwdevice_ctx_create() failed"), nRequests) << run.m_sLog;
        EXPECT_EQ(Count("CVAAPIAccelX11: av_hwdevice_ctx_create() failed"), nRequests) << run.m_sLog;
        // Each refuses for that one reason only.
        EXPECT_EQ(Count("CVAAPIAccelDRM: "), nRequests) << run.m_sLog;
        EXPECT_EQ(Count("CVAAPIAccelX11: "), nRequests) << run.m_sLog;
        for (const char *psz : {"VAAPI tiled hardware decoding", "VAAPI DRM hardware decoding", "VAAPI X11 hardware decoding"})
            EXPECT_EQ(Count(psz), 0) << psz;
    }
    EXPECT_EQ(run.m_sOutput.find("ERROR: AddressSanitizer"), std::string::npos) << run.m_sOutput;
    EXPECT_EQ(run.m_sOutput.find("LeakSanitizer"), std::string::npos) << run.m_sOutput;
}
