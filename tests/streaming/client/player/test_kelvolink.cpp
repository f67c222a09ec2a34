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
#include "tests/tools/demohost/demohostprocess.h"

namespace {

std::string ReadAll(const std::string &sPath)
{
    std::ifstream f(sPath);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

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
    std::string sOut = sPrefs + "/kelvolink.out";
    std::vector<std::string> vecEnv = {"DISPLAY=" + xvfb.Display(), "XDG_DATA_HOME=" + sPrefs,
                                       "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sPrefs + "/audio.raw",
                                       // Libraries that SDL and the decoder probe load and unload at
                                       // run time keep a few blocks that cannot be attributed once
                                       // they are gone; the player's own code is leak-checked by
                                       // the in-process tests.
                                       "LSAN_OPTIONS=detect_leaks=0"};
    for (char **pp = environ; *pp; ++pp) {
        std::string s(*pp);
        if (s.rfind("DISPLAY=", 0) && s.rfind("XDG_DATA_HOME=", 0) && s.rfind("SDL_", 0) && s.rfind("LSAN_OPTIONS=", 0))
            vecEnv.push_back(s);
    }
    std::vector<std::string> vecArgv = {std::string(KL_BINARY_DIR) + "/shell/kelvolink"};
    vecArgv.insert(vecArgv.end(), vecArgs.begin(), vecArgs.end());
    std::vector<char *> argv, envp;
    for (std::string &s : vecArgv)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string &s : vecEnv)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int nSpawn = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn != 0)
        return run;
    // While it runs, find its window the way a user's tools would (bounded: two minutes).
    int nStatus = 0;
    for (int i = 0; i < 1200; ++i) {
        if (waitpid(pid, &nStatus, WNOHANG) == pid) {
            pid = -1;
            break;
        }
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
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &nStatus, 0);
    }
    run.m_nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    run.m_sOutput = ReadAll(sOut);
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
    // the accelerator refuses at device creation, once, so the stream decodes in software.
    EXPECT_EQ(run.m_sLog.find("CDRMDisplay is master"), std::string::npos) << run.m_sLog;
    if (access("/dev/dri", F_OK) != 0) {
        size_t nRefusal = run.m_sLog.find("CVAAPIAccelDRM: av_hwdevice_ctx_create() failed");
        EXPECT_NE(nRefusal, std::string::npos) << run.m_sLog;
        EXPECT_EQ(run.m_sLog.find("CVAAPIAccelDRM: av_hwdevice_ctx_create() failed", nRefusal + 1), std::string::npos);
        EXPECT_NE(run.m_sLog.find("libavcodec software decoding"), std::string::npos) << run.m_sLog;
    }
    EXPECT_EQ(run.m_sOutput.find("ERROR: AddressSanitizer"), std::string::npos) << run.m_sOutput;
    EXPECT_EQ(run.m_sOutput.find("LeakSanitizer"), std::string::npos) << run.m_sOutput;
}
