// The player's use of the device's system-service client over one stream: set up when the player
// is made, asked for the device state as the player starts, run on every event pump, told
// whether a game streams, asked to sleep when the host does, and shut down last.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kbase/files.h"
#include "kbase/systemservice.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "tests/common/removedatexit.h"

namespace {

std::vector<std::string> g_vecCalls;
void RecordCall(const char *pszOperation) { g_vecCalls.push_back(pszOperation); }

// The calls so far without the per-frame ones, which the player's start-up may make too.
std::vector<std::string> CallsWithoutFrames()
{
    std::vector<std::string> vec;
    for (const std::string &s : g_vecCalls)
        if (s != "RunFrame")
            vec.push_back(s);
    return vec;
}

int CountOf(const char *pszOperation)
{
    int n = 0;
    for (const std::string &s : g_vecCalls)
        n += s == pszOperation;
    return n;
}

TEST(PlayerSystemService, OrderOverOneStream)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string sPrefs =
        RemovedAtExit(std::string(testing::TempDir()) + "/player_systemservice_" + std::to_string(getpid()));
    mkdir(sPrefs.c_str(), 0700);
    SetPrefPathOverrideForTesting(sPrefs.c_str());
    g_vecCalls.clear();
    SetSystemServiceTraceForTesting(RecordCall);
    {
        CStreamClient client;
        client.GetClientCaps().set_system_can_suspend(true);
        auto *pPlayer = new CStreamPlayer(&client, 1, 0);
        EXPECT_EQ(g_vecCalls, (std::vector<std::string>{"Shutdown", "BInit"}));

        ASSERT_TRUE(pPlayer->Init());
        EXPECT_FALSE(client.GetClientCaps().system_can_suspend()) << "the device state, 0 here";

        const int nFrames = CountOf("RunFrame");
        pPlayer->RunFrame();
        EXPECT_EQ(CountOf("RunFrame"), nFrames + 1);

        pPlayer->SetActivity(k_EStreamActivityGame, 440, "A game");
        pPlayer->SetActivity(k_EStreamActivityIdle, 0, nullptr);
        pPlayer->OnSystemSuspend();
        delete pPlayer;
    }
    SetSystemServiceTraceForTesting(nullptr);
    SetPrefPathOverrideForTesting(nullptr);
    EXPECT_EQ(CallsWithoutFrames(), (std::vector<std::string>{"Shutdown", "BInit", "GetDeviceState",
                                                              "SetStreamingActive(true)", "SetStreamingActive(false)",
                                                              "Send Sleep", "Shutdown"}));
}

} // namespace
