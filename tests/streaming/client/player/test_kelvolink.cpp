// kelvolink as a user runs it: a real window under a private X server, the demo host as its own
// process, the stream to its end.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <fcntl.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

// A private folder for one run, removed with everything in it at the end of the test.
struct ScopedRunFolder_t
{
    explicit ScopedRunFolder_t(const char *pszName)
        : m_sPath(std::string(testing::TempDir()) + "/" + pszName + "_" + std::to_string(getpid()))
    {
        mkdir(m_sPath.c_str(), 0700);
    }
    ~ScopedRunFolder_t()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_sPath, ec);
    }
    std::string m_sPath;
};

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
    run.m_sLog = ReadFile(sPrefs + "/Tarvo Corporation/KelvoLink/streaming_client.log");
    return run;
}

} // namespace

TEST(Kelvolink, StreamsTheDemoHostInAWindowToTheEnd)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    // Long enough that a player started on a busy machine (ThreadSanitizer, a loaded CI host)
    // still reaches its decoder before the host ends the stream.
    CDemoHostProcess host({"--duration", "8"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    ScopedRunFolder_t folder("kelvolink_e2e");
    const std::string &sPrefs = folder.m_sPath;

    KelvolinkRun_t run = RunKelvolink(xvfb,
                                      {"--transport", "k_EStreamTransportUDP", "--server",
                                       "127.0.0.1:" + std::to_string(host.GetPort()), k_szDemoSessionKeyHex},
                                      sPrefs);
    EXPECT_EQ(run.m_nExit, 0) << run.m_sOutput;
    EXPECT_EQ(run.m_sWindowGeometry, "1280x720") << run.m_sOutput;
    EXPECT_NE(run.m_sLog.find("SDL: Initializing player"), std::string::npos) << run.m_sLog;
    // A successful start ends with its own line, before the stream starts.
    const size_t nInitialized = run.m_sLog.find("SDL: Initialized player");
    EXPECT_NE(nInitialized, std::string::npos) << run.m_sLog;
    EXPECT_LT(nInitialized, run.m_sLog.find("SDL: Session state Streaming -> StreamStopping")) << run.m_sLog;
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

// A wait on something a kelvolink child should bring about used to run out its whole bound
// (often the ctest time limit) when the child had died; it now fails at once, with the child's
// exit status and what it wrote.
TEST(KelvolinkRegressions, WaitOnAChildThatDiedFailsAtOnceWithItsStatusAndLog)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    ScopedRunFolder_t prefs("kelvolink_died");
    // An address that does not parse: kelvolink ends at once with exit status 1.
    CKelvolinkProcess kelvolink(xvfb, {"--transport", "k_EStreamTransportUDP", "--server", "1.2.3"}, prefs.m_sPath);
    testing::TestPartResultArray results;
    bool bResult = true;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        bResult = WaitFor([] { return false; }, 600);
    }
    EXPECT_FALSE(bResult);
    ASSERT_EQ(results.size(), 1);
    std::string sMessage = results.GetTestPartResult(0).message();
    EXPECT_NE(sMessage.find("kelvolink ended with exit status 1 while the test waited"), std::string::npos) << sMessage;
    EXPECT_NE(sMessage.find("Couldn't parse IP address '1.2.3'"), std::string::npos) << sMessage;
}

// The session key read from a file (what the shell and the demo hand over), under umask 022: the
// stream runs, and every folder of the preferences tree the run made is 0700, every file 0600.
TEST(KelvolinkRegressions, KeyFileStreamsAndThePreferencesTreeIsOwnerOnly)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    CDemoHostProcess host({"--duration", "2"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    ScopedRunFolder_t prefs("kelvolink_keyfile");
    const std::string sKeyFile = prefs.m_sPath + "/session.key";
    {
        int fd = open(sKeyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        std::string sText = std::string(k_szDemoSessionKeyHex) + "\n";
        ASSERT_EQ(write(fd, sText.data(), sText.size()), (ssize_t)sText.size());
        close(fd);
    }
    mode_t old = umask(022);
    KelvolinkRun_t run = RunKelvolink(xvfb,
                                      {"--transport", "k_EStreamTransportUDP", "--server",
                                       "127.0.0.1:" + std::to_string(host.GetPort()), "--key-file", sKeyFile},
                                      prefs.m_sPath);
    umask(old);
    EXPECT_EQ(run.m_nExit, 0) << run.m_sOutput;
    EXPECT_NE(run.m_sLog.find("SDL: Session state Streaming -> StreamStopping"), std::string::npos) << run.m_sLog;
    const std::string sTree = prefs.m_sPath + "/Tarvo Corporation";
    int nFiles = 0;
    ASSERT_TRUE(std::filesystem::is_directory(sTree));
    for (const std::string &sPath : {sTree, sTree + "/KelvoLink"}) {
        struct stat st;
        ASSERT_EQ(stat(sPath.c_str(), &st), 0) << sPath;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << sPath;
    }
    for (const auto &e : std::filesystem::recursive_directory_iterator(sTree)) {
        struct stat st;
        ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, S_ISDIR(st.st_mode) ? 0700u : 0600u) << e.path();
        nFiles += !S_ISDIR(st.st_mode);
    }
    EXPECT_GE(nFiles, 1) << "the log at least";
}
