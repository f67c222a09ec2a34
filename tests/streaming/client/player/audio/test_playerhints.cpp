// The player's SDL hints against SDL's threads: SDL2's hint list is not safe to grow while
// another thread reads it, and a sound device's thread reads it as it starts (a race
// ThreadSanitizer caught). The player enters every hint it sets, those it sets later with the
// renderer and the sound devices too, before SDL starts its subsystems.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <SDL.h>

#include "kbase/files.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "tests/common/removedatexit.h"
#include "tests/common/sdlhintwatch.h"

namespace {

TEST(PlayerHintRegressions, EveryHintEntersBeforeSDLStarts)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/player_hints_" + std::to_string(getpid()));
    mkdir(sPrefs.c_str(), 0700);
    SetPrefPathOverrideForTesting(sPrefs.c_str());
    // A stream after a shell pass: SDL's list holds nothing of the player's yet.
    SDL_Quit();
    WatchSDLHints([] { return SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0; });
    {
        CStreamClient client;
        CStreamPlayer player(&client, 1, 0);
        player.SetMouseSpeedScale(1.5f);
        ASSERT_TRUE(player.Init());
        ASSERT_TRUE(player.OpenAudioDevice(k_EAudioFormatFloat, 48000, 2));
        player.PlayClickSound();
        player.BOpenMicrophone();
        player.CloseAudio();
    }
    EXPECT_EQ(LateSDLHints(), "") << "entered after SDL started";
    WatchSDLHints(nullptr);
    SetPrefPathOverrideForTesting(nullptr);
}

} // namespace
