// The start-up tip: which tips apply, the history in recent_tips.txt, the two passes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../overlay/overlaytestutil.h"
#include "kbase/files.h"
#include "kbase/randomstream.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"

namespace
{
// RandomInt answers the scripted index and records the range it was asked for.
class CScriptedRandom : public IUniformRandomStream
{
public:
    void SetSeed(int) override {}
    float RandomFloat(float flLow, float) override { return flLow; }
    int RandomInt(int iLow, int iHigh) override
    {
        m_nLastHigh = iHigh;
        return iLow + m_nNext;
    }
    int RandomPrintableChar() override { return 'a'; }
    void RandomBytes(void *pBuffer, uint64 cubBuffer) override { memset(pBuffer, 0, cubBuffer); }
    int m_nNext = 0;
    int m_nLastHigh = -1;
};

class Tips : public testing::Test
{
protected:
    void SetUp() override
    {
        char szDir[] = "/tmp/kl-tips-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        m_sPrefs = std::string(szDir) + "/";
        SetPrefPathOverrideForTesting(m_sPrefs.c_str());
        InstallUniformRandomStream(&m_Random);
    }
    void TearDown() override
    {
        InstallUniformRandomStream(nullptr);
        SetPrefPathOverrideForTesting(nullptr);
        system(("rm -rf " + m_sPrefs).c_str());
    }
    std::string File() const { return m_sPrefs + "recent_tips.txt"; }
    std::string ReadFile(bool *pbExists = nullptr) const
    {
        std::ifstream in(File(), std::ios::binary);
        if (pbExists)
            *pbExists = (bool)in;
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void WriteFile(const std::string &s) const { std::ofstream(File(), std::ios::binary | std::ios::trunc) << s; }

    // A player as the start-up screen has it: with or without a known controller, started from
    // a link or not.
    CStreamPlayer *NewPlayer(bool bController, bool bLink)
    {
        auto *pPlayer = new CStreamPlayer(&m_Client, 1, 0);
        pPlayer->SetOverlayRendererTarget(&m_Renderer);
        pPlayer->SetControllerOverlayButton(bController ? 4 : -1);
        pPlayer->SetInvitationMode(bLink);
        return pPlayer;
    }

    std::string m_sPrefs;
    CScriptedRandom m_Random;
    CStreamClient m_Client;
    CRecordingRenderer m_Renderer;
};

TEST_F(Tips, AControllerWithNoHistoryShowsTheOverlayButtonTip)
{
    std::unique_ptr<CStreamPlayer> pPlayer(NewPlayer(true, true));
    pPlayer->ShowTips();
    EXPECT_EQ(pPlayer->GetShownTip(), 24);
    ASSERT_NE(pPlayer->GetTipElement(), nullptr);
    COverlayElement *pText = pPlayer->GetTipElement()->FindElementByID("text");
    ASSERT_NE(pText, nullptr);
    EXPECT_STREQ(pText->GetLabelText(0), "You can change the button that brings up the controller overlay in Streaming "
                                         "Settings before you start streaming.");
    EXPECT_TRUE(pPlayer->GetTipElement()->FindElementByID("icon")->BHasStateImage(3));
    EXPECT_EQ(ReadFile(), "24\n");
}

TEST_F(Tips, WhenEverythingWasShownTheHistoryIsForgottenOnce)
{
    WriteFile("24,5,6,7,8,9,11,10\n");
    std::unique_ptr<CStreamPlayer> pPlayer(NewPlayer(true, true));
    pPlayer->ShowTips();
    EXPECT_EQ(pPlayer->GetShownTip(), 24);
    EXPECT_EQ(ReadFile(), "24\n");
}

TEST_F(Tips, NothingAppliesWithoutAControllerFromALink)
{
    WriteFile("7,5\n");
    std::unique_ptr<CStreamPlayer> pPlayer(NewPlayer(false, true));
    pPlayer->ShowTips();
    EXPECT_EQ(pPlayer->GetTipElement(), nullptr);
    EXPECT_EQ(pPlayer->GetShownTip(), 0);
    EXPECT_EQ(ReadFile(), "7,5\n");
}

TEST_F(Tips, HistoryPiecesAreTrimmedAndNonNumbersReadAsZero)
{
    WriteFile(" 9, 10 ,x");
    std::unique_ptr<CStreamPlayer> pPlayer(NewPlayer(true, true));
    pPlayer->LoadRecentTips();
    EXPECT_EQ((std::vector<int32>{9, 10, 0}), pPlayer->GetRecentTips());
}

TEST_F(Tips, TheRandomPickReachesExactlyTheTipsThatApply)
{
    struct Row {
        bool bLink;
        bool bTouchInput;
        std::string sHistory;
        std::set<int> setWanted;
    } rows[] = {
        {true, false, "24\n", {5, 6, 7, 8, 9, 11}},
        {false, false, "24\n", {5, 6, 7, 8, 9, 11, 25}},
        {true, false, "24,9\n", {5, 6, 7, 8, 10, 11}},
        {true, true, "24\n", {5, 6, 7, 8, 9, 11, 22, 28}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sHistory + (row.bLink ? " link" : "") + (row.bTouchInput ? " touch" : ""));
        std::set<int> setShown;
        for (int k = 0;; ++k) {
            WriteFile(row.sHistory);
            // The player settings record whether touch input was seen.
            CStreamPlayerConfig config;
            config.set_has_touch_input(row.bTouchInput);
            std::ofstream(m_sPrefs + "streamplayer.bin", std::ios::binary | std::ios::trunc) << config.SerializeAsString();
            std::unique_ptr<CStreamPlayer> pPlayer(NewPlayer(true, row.bLink));
            ASSERT_EQ(pPlayer->GetPlayerConfig().has_touch_input(), row.bTouchInput);
            m_Random.m_nNext = k;
            pPlayer->ShowTips();
            setShown.insert(pPlayer->GetShownTip());
            if (k >= m_Random.m_nLastHigh)
                break;
        }
        EXPECT_EQ(setShown, row.setWanted);
    }
}

TEST_F(Tips, AFailedWriteIsIgnoredAndUnknownTipsHaveNoPanel)
{
    ASSERT_EQ(mkdir(File().c_str(), 0700), 0);
    std::unique_ptr<CStreamPlayer> pPlayer(NewPlayer(true, true));
    pPlayer->ShowTips();
    EXPECT_EQ(pPlayer->GetShownTip(), 24);
    EXPECT_NE(pPlayer->GetTipElement(), nullptr);
    for (int nTip : {0, 1, 4, 23, 27, 29, -1})
        EXPECT_EQ(pPlayer->CreateTipElement(nTip), nullptr) << nTip;
    for (int nTip : {5, 12, 19, 22, 25, 26, 28}) {
        COverlayElement *pPanel = pPlayer->CreateTipElement(nTip);
        EXPECT_NE(pPanel, nullptr) << nTip;
        delete pPanel;
    }
}
} // namespace
