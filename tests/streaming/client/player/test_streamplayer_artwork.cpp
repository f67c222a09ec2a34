// The player records the games the host reports in the artwork cache's list, never writing the
// list file (the shell owns it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/web/webrequestmanager.h"
#include "kbase/files.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/servers/appimages.h"
#include "streaming/client/session/streamclient.h"
#include "tests/common/removedatexit.h"

namespace
{
TEST(StreamPlayerArtwork, AppIdsAndReportedGamesEnterTheListWithoutWritingIt)
{
    // Store queries go to a closed loopback port: refused at once, the cache stays as it was.
    SetWebAPIHost(k_EWebAPIHostPublic, "127.0.0.1:1");
    std::string sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/player_art_" + std::to_string(getpid()) + "/");
    ASSERT_TRUE(BCreateDirectoryHierarchy(sPrefs.c_str()));
    SetPrefPathOverrideForTesting(sPrefs.c_str());
    {
        CStreamClient client;
        CStreamPlayer player(&client, 1, 0);
        player.SetAppID(0);
        EXPECT_TRUE(player.GetAppImages()->GetRecentApps().empty());
        player.SetAppID(440);
        player.SetActivity((EStreamActivity)2, 570, "Game");
        // Bits 24-31 set: not a store game.
        player.SetActivity((EStreamActivity)2, 0x01000000ull | 730, "Shortcut");
        // Desktop activity: no game.
        player.SetActivity((EStreamActivity)1, 620, nullptr);
        player.SetAppID(0x100000000ull | 9);
        EXPECT_EQ((std::vector<uint32>{570, 440}), player.GetAppImages()->GetRecentApps());
    }
    EXPECT_FALSE(BPathExists((sPrefs + "recent_apps.txt").c_str()));
    SetPrefPathOverrideForTesting(nullptr);
}
} // namespace
