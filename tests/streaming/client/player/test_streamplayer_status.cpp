// The player's status and start-up UI: the status text by activity (kept for invitations), the
// title, the magnifier remembered per game, artwork requests, and the start-up font download
// (answered by a seam; the files and the locale are real).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "common/web/webrequest.h"
#include "kbase/files.h"
#include "streaming/client/overlay/uifont.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/servers/appimages.h"
#include "streaming/client/session/streamclient.h"
#include "tstdlib/langs.h"
#include "tests/common/removedatexit.h"

namespace
{

class CStatusTestPlayer : public CStreamPlayer
{
public:
    using CStreamPlayer::CStreamPlayer;
    // The font download answers at once with the scripted result.
    bool BStartFontDownload(const char *pszURL, const char *pszPath) override
    {
        m_sFontURL = pszURL ? pszURL : "";
        if (BAcceptFontDownload(m_eFontState, m_nFontStatus, m_sFontBody.data(), m_sFontBody.size(), pszPath))
            m_bFontAvailable = true;
        m_bFontDownloadRunning = false;
        return true;
    }
    int m_eFontState = k_EWebRequestDone;
    int m_nFontStatus = 200;
    std::string m_sFontBody;
    std::string m_sFontURL;
};

class PlayerStatus : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/player_status_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                 std::to_string(getpid()));
        mkdir(m_sPrefs.c_str(), 0700);
        SetPrefPathOverrideForTesting(m_sPrefs.c_str());
    }
    void TearDown() override
    {
        delete m_pPlayer;
        m_pPlayer = nullptr;
        BSetLocale(GetCurrentLocale(), "en_US");
        ResetInternalFontCache();
        SetPrefPathOverrideForTesting(nullptr);
    }

    CStreamClient m_Client;
    CStatusTestPlayer *m_pPlayer = nullptr;
    std::string m_sPrefs;
};

TEST_F(PlayerStatus, StatusTextByActivity)
{
    struct Row_t {
        int m_eActivity;
        const char *m_pszStatus;
    };
    const Row_t k_rgRows[] = {
        {1, "Streaming Kelvo"},
        {2, "Streaming Lunar Rails"},
        {3, "Streaming Work Desk"},
        {4, "Streaming Secure Desktop"},
        {5, "Streaming Music"},
        {9, "Streaming Music"}, // unknown: unchanged, only stored
    };
    for (bool bInvitation : {false, true}) {
        CStatusTestPlayer player(&m_Client, 1, 0);
        player.SetInvitationMode(bInvitation);
        player.SetTitle("Work Desk ");
        for (const Row_t &row : k_rgRows) {
            SCOPED_TRACE(std::to_string(row.m_eActivity) + (bInvitation ? " invitation" : ""));
            player.SetActivity((EStreamActivity)row.m_eActivity, 70, "Lunar Rails ");
            EXPECT_EQ((int)player.GetActivity(), row.m_eActivity);
            EXPECT_EQ(player.GetStatusText(), bInvitation ? "" : row.m_pszStatus);
            EXPECT_EQ(player.BSecureDesktop(), row.m_eActivity == 4);
        }
    }
}

TEST_F(PlayerStatus, TitleDuringAGameLeavesTheStatusAndArtworkNeedsAStoreId)
{
    CStatusTestPlayer player(&m_Client, 1, 0);
    player.SetActivity(k_EStreamActivityGame, 440, "Lunar Rails");
    player.SetTitle("Desk");
    EXPECT_EQ(player.GetStatusText(), "Streaming Lunar Rails");
    EXPECT_EQ(player.GetTitle(), "Desk");
    player.SetActivity(k_EStreamActivityDesktop, 440, nullptr);
    EXPECT_EQ(player.GetStatusText(), "Streaming Desk");
    const std::vector<uint32> &recent = player.GetAppImages()->GetRecentApps();
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.front(), 440u);
    // Bits 24 to 31 set: not a store game, no artwork request.
    player.SetActivity(k_EStreamActivityGame, 0x01000000ull | 550, "Shortcut");
    EXPECT_EQ(player.GetAppImages()->GetRecentApps().front(), 440u);
}

TEST_F(PlayerStatus, MagnifierIsRememberedPerGame)
{
    CStatusTestPlayer player(&m_Client, 1, 0);
    player.SetActivity(k_EStreamActivityGame, 10, "A");
    player.SetMagnification(true);
    player.SetActivity(k_EStreamActivityGame, 20, "B");
    EXPECT_FALSE(player.BMagnifierOn()) << "never set for this game";
    player.SetActivity(k_EStreamActivityGame, 10, "A");
    EXPECT_TRUE(player.BMagnifierOn());
}

TEST_F(PlayerStatus, FontDownloadAtStartupIsUsedOnlyWhenItIsAFont)
{
    std::ifstream in("/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", std::ios::binary);
    const std::string sThai((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(sThai.empty());
    struct Case_t {
        const char *m_pszName;
        int m_eState;
        int m_nStatus;
        bool m_bFont;
        bool m_bUnwritable;
        bool m_bUsed;
    };
    const Case_t k_rgCases[] = {
        {"200 with a font", k_EWebRequestDone, 200, true, false, true},
        {"404 with a font body", k_EWebRequestDone, 404, true, false, false},
        {"200 with an error page", k_EWebRequestDone, 200, false, false, false},
        {"failed request", k_EWebRequestFailed, 0, true, false, false},
        {"unwritable folder", k_EWebRequestDone, 200, true, true, false},
    };
    for (const Case_t &c : k_rgCases) {
        SCOPED_TRACE(c.m_pszName);
        ASSERT_TRUE(BSetLocale(GetCurrentLocale(), "th_TH"));
        CUIFont font;
        GetFontForLocale(font, nullptr);
        ASSERT_NE(font.GetFontFilePath(), nullptr);
        remove(font.GetFontFilePath());
        // The download's temporary name taken by a folder: nothing can be written there.
        const std::string sTemp = std::string(font.GetFontFilePath()) + ".download";
        if (c.m_bUnwritable)
            mkdir(sTemp.c_str(), 0700);
        m_pPlayer = new CStatusTestPlayer(&m_Client, 1, 0);
        m_pPlayer->m_eFontState = c.m_eState;
        m_pPlayer->m_nFontStatus = c.m_nStatus;
        m_pPlayer->m_sFontBody = c.m_bFont ? sThai : std::string("<html>Not Found</html>");
        ASSERT_TRUE(m_pPlayer->Init());
        EXPECT_EQ(m_pPlayer->m_sFontURL, font.GetDownloadURL());
        EXPECT_EQ(m_pPlayer->BFontDownloadSucceeded(), c.m_bUsed);
        // The downloaded font, or when the download failed the machine's Noto Sans Thai, keeps the
        // language (English only where the machine has no font for it).
        EXPECT_STREQ(GetSupportedLocaleCode(nullptr), "th_TH");
        if (c.m_bUnwritable)
            rmdir(sTemp.c_str());
        EXPECT_EQ(font.BFontFileAvailable(), c.m_bUsed);
        struct stat st;
        EXPECT_NE(stat((std::string(font.GetFontFilePath()) + ".download").c_str(), &st), 0) << "no temporary left";
        delete m_pPlayer;
        m_pPlayer = nullptr;
    }
}

} // namespace
