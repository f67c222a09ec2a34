// Typed text and the clipboard as text messages; the recording of input in streaminput.bin and
// its replay; the latency-test entry points.
#include <sys/stat.h>

#include <fstream>


#include "tests/streaming/client/player/input/inputplayer.h"

namespace {
std::string RecordingPath()
{
    return std::string(GetPrefPath()) + "streaminput.bin";
}
} // namespace

TEST_F(PlayerInput, OnlyTextThatNoKeyDescribesIsSent)
{
    CStreamClient client;
    CInputPlayer player(&client);
    for (const char *psz : {"é", "e", "aé", "日本"}) {
        SDL_Event e = Text(psz);
        player.HandleEvent(&e);
    }
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"text é", "text 日本"}));
    // While the screen keyboard types, everything goes as text.
    player.SetScreenKeyboardShown(true);
    SDL_Event a = Text("a");
    player.HandleEvent(&a);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"text a"}));
    // A dialog swallows all text.
    player.m_bDialogOpen = true;
    SDL_Event accent = Text("é");
    player.HandleEvent(&accent);
    player.HandleEvent(&a);
    EXPECT_TRUE(player.Take().empty());
}

TEST_F(PlayerInput, ClipboardIsPastedAsTextAndAnEmptyOneSendsNothing)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(640, 360, 640, 360));
    SDL_SetClipboardText("");
    player.PasteClipboardText();
    EXPECT_TRUE(player.Take().empty());
    // The dummy video driver keeps SDL's own clipboard text.
    if (SDL_SetClipboardText("hunter2 über") == 0) {
        player.PasteClipboardText();
        EXPECT_EQ(player.Take(), (std::vector<std::string>{"text hunter2 über"}));
    }
}

TEST_F(PlayerInput, ScreenKeyboardFollowsTheHostOnlyWithSupport)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.ShowOnScreenKeyboard();
    EXPECT_FALSE(player.BIsScreenKeyboardShown()) << "no support: the host's request is ignored";
    player.SetScreenKeyboardSupport(true);
    player.ToggleOnScreenKeyboard();
    EXPECT_TRUE(player.BIsScreenKeyboardShown());
    player.ToggleOnScreenKeyboard();
    EXPECT_FALSE(player.BIsScreenKeyboardShown());
}

TEST_F(PlayerInput, RecordingSurvivesIntoANewPlayerAndReplaysAfterACentredMouse)
{
    CStreamClient client;
    {
        CInputPlayer player(&client);
        player.SetCapture(640, 360);
        player.OnRecordInputButton();
        EXPECT_TRUE(player.BIsRecordingInput());
        EXPECT_EQ(player.Take(), (std::vector<std::string>{"motion 320 180 0.500 0.500"})) << "the cursor starts centred";
        CRecordedInputStream stream;
        CRecordedInput *pEntry = stream.add_entries();
        pEntry->set_type(k_EStreamControlInputText);
        pEntry->mutable_text()->set_text_utf8("secret");
        client.SetRecordedInput(stream);
        player.OnRecordInputButton();
        EXPECT_FALSE(player.BIsRecordingInput());
    }
    struct stat st;
    ASSERT_EQ(stat(RecordingPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a recording may hold a typed password";

    CStreamClient client2;
    CInputPlayer player(&client2);
    player.ReadRecordedInput();
    ASSERT_TRUE(player.BHasRecordedInput());
    EXPECT_EQ(client2.GetRecordedInput().entries(0).text().text_utf8(), "secret");
}

TEST_F(PlayerInput, RecordAndPlayButtonsRefuseEachOther)
{
    CStreamClient client;
    CInputPlayer player(&client);
    // Nothing recorded: play does nothing.
    client.SetRecordedInput(CRecordedInputStream());
    player.OnPlayRecordedInputButton();
    EXPECT_FALSE(player.BIsPlayingRecordedInput());
    EXPECT_TRUE(player.Take().empty());
    // While recording, play does nothing.
    player.OnRecordInputButton();
    CRecordedInputStream stream;
    stream.add_entries()->set_type(k_EStreamControlInputText);
    client.SetRecordedInput(stream);
    player.Take();
    player.OnPlayRecordedInputButton();
    EXPECT_TRUE(player.Take().empty()) << "no replay while recording";
    player.OnRecordInputButton();
    EXPECT_FALSE(player.BIsRecordingInput());
}

TEST_F(PlayerInputRegressions, DamagedRecordingIsReportedWithoutACrash)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.WriteRecordedInput();
    {
        std::ofstream f(RecordingPath(), std::ios::binary | std::ios::trunc);
        f << std::string("\x0a\xff\xff\xff\xff\x0f\x01", 7);
    }
    static std::string s_sLog;
    s_sLog.clear();
    SDL_LogOutputFunction pfnOld = nullptr;
    void *pOld = nullptr;
    SDL_LogGetOutputFunction(&pfnOld, &pOld);
    SDL_LogSetOutputFunction([](void *, int, SDL_LogPriority, const char *pszText) { s_sLog += pszText; }, nullptr);
    player.ReadRecordedInput();
    SDL_LogSetOutputFunction(pfnOld, pOld);
    std::string sErr = s_sLog;
    EXPECT_NE(sErr.find("Couldn't parse"), std::string::npos) << sErr;
    EXPECT_NE(sErr.find("streaminput.bin"), std::string::npos) << sErr;
}

TEST_F(PlayerInput, LatencyColourSendsATestAndALaterPresentedMarkClearsIt)
{
    CStreamClient client;
    CInputPlayer player(&client);
    const uint8 rgRed[4] = {255, 0, 0, 255};
    player.SendLatencyTestColor(rgRed);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"latency 255 0 0 255"}));
    EXPECT_EQ(player.GetPendingLatencyMark(), 10);
    player.OnFramePresentedWithInputMark(9);
    EXPECT_EQ(player.GetPendingLatencyMark(), 10) << "an older mark does not end it";
    player.OnFramePresentedWithInputMark(11);
    EXPECT_EQ(player.GetPendingLatencyMark(), 0);
    player.SendLatencyTestEnd();
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"latency 0 0 0 0"}));
    EXPECT_EQ(player.GetPendingLatencyMark(), 0) << "the end's mark is not kept";
}
