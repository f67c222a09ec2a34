// The streaming settings panel in a shell pass on the offscreen platform: the presets page with
// its undo snapshot, the settings page's rows and handlers (streaming_settings.bin read back with
// protoc), the resolution list and the microphone check.
#include "shell/panels/panelstreaming.h"
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/settingsoptionwidget.h"
#include "tests/shell/settingspanels/settingspaneltest.h"
#include "tests/shell/shelltestutil.h"

#include <QLineEdit>
#include <QSettings>
#include <QSlider>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

class StreamingPanelTest : public SettingsPanelTest
{
protected:
    void SetUp() override
    {
        SettingsPanelTest::SetUp();
        CPanelStreaming::ClearUndoSnapshot();
    }
    void TearDown() override
    {
        CPanelStreaming::ClearUndoSnapshot();
        SettingsPanelTest::TearDown();
    }
    CPanelStreaming *Open()
    {
        m_pShell->PushPanel(k_EShellPanelStreaming);
        return Panel<CPanelStreaming>();
    }
    CPanelStreaming *OpenSettingsPage()
    {
        CPanelStreaming *p = Open();
        p->CustomizeButton()->click();
        return p;
    }
    std::string Decoded()
    {
        return RunCommandOutput(std::string("protoc --decode=CStreamingClientConfig -I ") + KL_PROTO_DIR + " " + KL_PROTO_DIR +
                                "/kelvomessages_farcast.proto < '" + m_sPrefs + "streaming_settings.bin'");
    }
    void SaveConfig(const CStreamingClientConfig &config)
    {
        ASSERT_TRUE(Init());
        m_pShell->SaveStreamingSettings(config);
    }
    static QStringList Values(const std::vector<std::pair<QString, QString>> &vec)
    {
        QStringList list;
        for (const auto &option : vec)
            list << option.first;
        return list;
    }
};

} // namespace

TEST_F(StreamingPanelTest, WithoutAFileDefaultIsMarkedAndUndoRestoresAPresetChoice)
{
    ASSERT_TRUE(Init());
    CPanelStreaming *p = Open();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->PresetWidgets().size(), 2) << "a 1920x1080 screen is not 4K capable";
    EXPECT_EQ(p->PresetWidgets()[0]->text(), "Default");
    EXPECT_EQ(p->PresetWidgets()[1]->text(), "Enhanced 1080p");
    EXPECT_EQ(p->CurrentPreset(), p->PresetWidgets()[0]);
    EXPECT_TRUE(p->PresetWidgets()[0]->BIsCurrent());
    EXPECT_TRUE(p->UndoButton()->isHidden());
    EXPECT_FALSE(p->NetworkTestButton()->isEnabled()) << "no computer chosen";

    p->PresetWidgets()[1]->click();
    EXPECT_EQ(p->CurrentPreset(), p->PresetWidgets()[1]);
    EXPECT_FALSE(p->PresetWidgets()[0]->BIsCurrent());
    EXPECT_FALSE(p->UndoButton()->isHidden());
    std::string sSaved = Decoded();
    EXPECT_NE(sSaved.find("quality: k_EStreamQualityBeautiful"), std::string::npos) << sSaved;
    EXPECT_NE(sSaved.find("width: 1920"), std::string::npos) << sSaved;
    p->PresetWidgets()[1]->click(); // the current tile: nothing
    EXPECT_EQ(Decoded(), sSaved);

    p->SetSelection(p->UndoButton());
    p->UndoButton()->click();
    EXPECT_EQ(p->CurrentPreset(), p->PresetWidgets()[0]);
    EXPECT_TRUE(p->UndoButton()->isHidden());
    EXPECT_EQ(p->Selection(), p->CustomizeButton());
    EXPECT_EQ(Decoded().find("quality"), std::string::npos);
    // Help on the presets page shows nothing.
    p->OnActionHelp();
    EXPECT_FALSE(p->Dialog());
}

TEST_F(StreamingPanelTest, SnapshotSurvivesTheNetworkTestAndEndsWithBack)
{
    SetSetting("activeHostClientID", "76561198000000001");
    ASSERT_TRUE(Init());
    m_pShell->PushPanel(k_EShellPanelSettings);
    CPanelStreaming *p = Open();
    EXPECT_TRUE(p->NetworkTestButton()->isEnabled());
    p->PresetWidgets()[1]->click();
    p->NetworkTestButton()->click();
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelStreamingNetworkTest);
    m_pShell->Back();
    p = Panel<CPanelStreaming>();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->UndoButton()->isHidden()) << "the snapshot is the first entry's";
    p->UndoButton()->click();
    EXPECT_EQ(p->CurrentPreset(), p->PresetWidgets()[0]);

    // A changed resolution limit: no tile marked, Undo shown.
    p->CustomizeButton()->click();
    p->OnResolutionChanged(QString(), "1280x720");
    p->OnActionCancel();
    EXPECT_EQ(p->Page(), 0);
    EXPECT_EQ(p->CurrentPreset(), nullptr);
    EXPECT_FALSE(p->UndoButton()->isHidden());
    // Leaving with back drops the snapshot: the next visit starts a new one.
    p->OnActionCancel();
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelSettings);
    p = Open();
    EXPECT_TRUE(p->UndoButton()->isHidden());
    EXPECT_EQ(p->CurrentPreset(), nullptr);
}

TEST_F(StreamingPanelTest, WindowModeChangesOnlyAfterBackingOut)
{
    // The window's size in windowed mode is the stored one; fullscreen takes the screen's.
    CStreamingClientConfig config;
    config.set_window_width(1280);
    config.set_window_height(720);
    SaveConfig(config);
    ASSERT_TRUE(Init());
    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetWindowWidth() == 1920; }));
    CPanelStreaming *p = OpenSettingsPage();
    CSettingsOptionWidget *pMode = p->Option("Window Mode");
    ASSERT_TRUE(pMode);
    EXPECT_EQ(pMode->CurrentText(), "Fullscreen");
    pMode->OnDirectionRight();
    EXPECT_TRUE(p->Config().windowed());
    Spin(100);
    EXPECT_EQ(m_pShell->GetWindowWidth(), 1920) << "not while cycling";
    p->OnActionCancel();
    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetWindowWidth() == 1280; }));

    // Cycling back to the old value before backing out changes nothing.
    p->CustomizeButton()->click();
    p->Option("Window Mode")->OnDirectionRight();
    p->Option("Window Mode")->OnDirectionRight();
    p->OnActionCancel();
    Spin(150);
    EXPECT_EQ(m_pShell->GetWindowWidth(), 1280);
}

TEST_F(StreamingPanelTest, DefaultRowsRead)
{
    ASSERT_TRUE(Init());
    CPanelStreaming *p = OpenSettingsPage();
    ASSERT_EQ(p->Page(), 1);
    struct Row_t {
        const char *pszLabel, *pszText;
    } rgRows[] = {
        {"Video", "Balanced"}, {"Audio", "Stereo"}, {"Microphone", "Disabled"}, {"Input", "Enabled"},
        {"Window Mode", "Fullscreen"}, {"Game Shortcuts", "Disabled"}, {"Launch Mode", "Lounge View"},
        {"Bandwidth Limit", "Automatic (recommended)"}, {"Framerate Limit", "Automatic (recommended)"},
        {"Resolution Limit", "Automatic (1920x1080)"}, {"Performance Overlay", "Show Icons"},
        {"Controller Overlay", "Default Button"}, {"Hardware Decoding", "Enabled"},
        {"Low Latency Networking", "Disabled"}, {"Audio Buffer Size", "Automatic (20 ms)"},
        {"Uncompressed Audio", "Disabled"}, {"Allow Direct Connection", "Automatic (enabled)"},
    };
    for (const Row_t &row : rgRows) {
        CSettingsOptionWidget *pOption = p->Option(row.pszLabel);
        ASSERT_TRUE(pOption) << row.pszLabel;
        EXPECT_EQ(pOption->CurrentText(), row.pszText) << row.pszLabel;
    }
    EXPECT_EQ(p->FocusGrid()->RowCount(), 1 + 19) << "the header's row and one row per option";
    // Automatic values (-1, 0, 0 x 0) leave the edits empty, with a placeholder in their place.
    for (QLineEdit *pEdit : {p->BitrateEdit(), p->FramerateEdit(), p->ResolutionXEdit(), p->ResolutionYEdit()}) {
        EXPECT_EQ(pEdit->text(), "") << pEdit->objectName().toStdString();
        EXPECT_FALSE(pEdit->placeholderText().isEmpty()) << pEdit->objectName().toStdString();
    }
    EXPECT_EQ(p->Selection(), p->Option("Video"));
    // HEVC and AV1 follow libavcodec's decoders.
    bool bHEVC = avcodec_find_decoder(AV_CODEC_ID_HEVC) != nullptr, bAV1 = avcodec_find_decoder(AV_CODEC_ID_AV1) != nullptr;
    EXPECT_EQ(p->Option("HEVC Video")->isEnabled(), bHEVC);
    EXPECT_EQ(p->Option("HEVC Video")->CurrentText(), bHEVC ? "Disabled" : "Not available");
    EXPECT_EQ(p->Option("AV1 Video")->isEnabled(), bAV1);
    EXPECT_EQ(p->Option("AV1 Video")->CurrentText(), bAV1 ? "Disabled" : "Not available");
    // Help on this page explains the qualities.
    p->OnActionHelp();
    ASSERT_TRUE(p->Dialog());
}

TEST_F(StreamingPanelTest, HandlersStoreFieldsAndPresenceBits)
{
    ASSERT_TRUE(Init());
    CPanelStreaming *p = OpenSettingsPage();
    const CStreamingClientConfig &c = p->Config();

    p->OnVideoStreamingChanged(QString(), "0");
    EXPECT_FALSE(c.enable_video_streaming());
    EXPECT_FALSE(c.has_quality()) << "Disabled keeps quality";
    p->OnVideoStreamingChanged(QString(), "1");
    EXPECT_TRUE(c.enable_video_streaming());
    EXPECT_EQ(c.quality(), k_EStreamQualityFast);

    p->OnAudioStreamingChanged(QString(), "6");
    EXPECT_EQ(ReadFileText(m_sPrefs + "speaker_configuration.txt"), "6\n");
    EXPECT_FALSE(c.has_audio_channels());
    p->OnAudioStreamingChanged(QString(), "0");
    EXPECT_FALSE(c.enable_audio_streaming());
    EXPECT_EQ(ReadFileText(m_sPrefs + "speaker_configuration.txt"), "6\n");

    p->FramerateEdit()->setText("59.94");
    p->OnFramerateChanged();
    EXPECT_EQ(c.desired_framerate_numerator(), 5994u);
    EXPECT_EQ(c.desired_framerate_denominator(), 100u);
    EXPECT_EQ(p->Option("Framerate Limit")->CurrentText(), "59.94 FPS");
    EXPECT_EQ(p->FramerateEdit()->text(), "59.94");
    p->FramerateEdit()->setText("1500");
    p->OnFramerateChanged();
    EXPECT_EQ(p->FramerateEdit()->property("error").toString(), "true");
    p->FramerateEdit()->setText("0");
    p->OnFramerateChanged();
    EXPECT_FALSE(c.has_desired_framerate_numerator());
    EXPECT_FALSE(c.has_desired_framerate_denominator());
    EXPECT_EQ(p->FramerateEdit()->property("error").toString(), "false");

    p->BitrateEdit()->setText("300000");
    p->OnBitrateChanged();
    EXPECT_EQ(c.desired_bitrate_kbps(), 300000);
    EXPECT_EQ(p->BitrateEdit()->property("error").toString(), "true");
    p->BitrateEdit()->setText("250000");
    p->OnBitrateChanged();
    EXPECT_EQ(p->BitrateEdit()->property("error").toString(), "false");

    p->OnDebugChanged(QString(), "3");
    EXPECT_TRUE(c.enable_performance_icons() && c.enable_performance_overlay());
    p->OnDebugChanged(QString(), "0");
    EXPECT_TRUE(c.has_enable_performance_icons() && !c.enable_performance_icons() && !c.enable_performance_overlay());

    p->OnResolutionChanged(QString(), "1280x720");
    EXPECT_EQ(c.desired_resolution_x(), 1280u);
    EXPECT_EQ(c.desired_resolution_y(), 720u);
    EXPECT_EQ(p->ResolutionXEdit()->text(), "1280");
    p->OnControllerOverlayChanged(QString(), "back");
    p->OnP2PScopeChanged(QString(), "k_EStreamP2PScopeDisabled");
    p->OnP2PScopeChanged(QString(), "not a scope");
    EXPECT_EQ(c.p2p_scope(), k_EStreamP2PScopeDisabled);
    p->OnAudioBufferSizeChanged(QString(), "480");
    EXPECT_EQ(QSettings().value("audioBufferSize").toString(), "480");

    std::string sSaved = Decoded();
    for (const char *psz : {"desired_bitrate_kbps: 250000", "desired_resolution_x: 1280", "controller_overlay_hotkey: \"back\"",
                            "p2p_scope: k_EStreamP2PScopeDisabled", "enable_video_streaming: true", "quality: k_EStreamQualityFast",
                            "enable_audio_streaming: false"})
        EXPECT_NE(sSaved.find(psz), std::string::npos) << psz << " in " << sSaved;
    EXPECT_EQ(sSaved.find("desired_framerate"), std::string::npos);
    EXPECT_EQ(sSaved.find("audio_channels"), std::string::npos);
}

TEST_F(StreamingPanelTest, UnofferedScopeIsHandedToTheSelectorAsItsName)
{
    CStreamingClientConfig config;
    config.set_p2p_scope(k_EStreamP2PScopeFriends);
    SaveConfig(config);
    CPanelStreaming *p = OpenSettingsPage();
    EXPECT_EQ(p->Option("Allow Direct Connection")->CurrentText(), "") << "a value the selector does not offer";
    p->Option("Allow Direct Connection")->OnDirectionRight();
    EXPECT_NE(p->Config().p2p_scope(), k_EStreamP2PScopeFriends);
}

TEST_F(StreamingPanelTest, ResolutionListsByDisplay)
{
    const QStringList standard = {"7680x4320", "3840x2160", "2560x1440", "1920x1080", "1600x900", "1280x720", "852x480"};
    EXPECT_EQ(Values(BuildResolutionOptions(3840, 2160, 0, 0)), standard);
    EXPECT_EQ(Values(BuildResolutionOptions(1920, 1080, 0, 0)), standard);
    auto vec = BuildResolutionOptions(1366, 768, 0, 0);
    EXPECT_EQ(Values(vec), QStringList({"7680x4320", "3840x2160", "2560x1440", "1920x1080", "1600x900", "1366x768",
                                        "1280x720", "852x480"}));
    EXPECT_EQ(vec[5].second, "1366x768");
    EXPECT_EQ(vec[3].second, "1920x1080 (1080p)");
    // A smaller display than every entry goes at the end; a native height drops taller entries.
    EXPECT_EQ(Values(BuildResolutionOptions(800, 450, 0, 0)).last(), "800x450");
    EXPECT_EQ(Values(BuildResolutionOptions(1920, 1080, 1920, 1080)), QStringList({"1920x1080", "1600x900", "1280x720", "852x480"}));
}

TEST_F(StreamingPanelTest, AutomaticLabelOnA4KScreenFollowsTheQualityLimit)
{
    SetScreen(3840, 2160);
    ASSERT_TRUE(Init());
    CPanelStreaming *p = OpenSettingsPage();
    EXPECT_EQ(p->Option("Resolution Limit")->CurrentText(), "Automatic (1920x1080)");
    p->OnActionCancel();
    ASSERT_EQ(p->PresetWidgets().size(), 3);
    p->PresetWidgets()[2]->click();
    p->CustomizeButton()->click();
    EXPECT_EQ(p->Option("Resolution Limit")->CurrentText(), "Automatic (3840x2160)");
}

TEST_F(StreamingPanelTest, AutomaticLabelWhenWindowedFollowsTheWindow)
{
    CStreamingClientConfig config;
    config.set_windowed(true);
    config.set_window_width(1280);
    config.set_window_height(720);
    SaveConfig(config);
    ASSERT_TRUE(Init());
    CPanelStreaming *p = OpenSettingsPage();
    QWidget *pWindow = m_pShell->GetRootWindow();
    pWindow->resize(1280, 720);
    ASSERT_TRUE(WaitUntil([&] { return p->Option("Resolution Limit")->CurrentText() == "Automatic (1280x720)"; }))
        << p->Option("Resolution Limit")->CurrentText().toStdString();
    pWindow->resize(2560, 1440);
    ASSERT_TRUE(WaitUntil([&] { return p->Option("Resolution Limit")->CurrentText() == "Automatic (1920x1080)"; }))
        << p->Option("Resolution Limit")->CurrentText().toStdString();
}

TEST_F(StreamingPanelTest, MicrophoneWithoutARecordingDeviceIsSwitchedOff)
{
    // SDL's dummy driver records silence; the disk driver records from a file, here missing.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (m_sDir + "/played.raw").c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", (m_sDir + "/no-recording-device.raw").c_str(), 1);
    CStreamingClientConfig config;
    config.set_enable_microphone_streaming(true);
    SaveConfig(config);
    CPanelStreaming *p = OpenSettingsPage();
    ASSERT_TRUE(WaitUntil([&] { return p->findChild<CPanelDialog *>() != nullptr; }));
    CPanelDialog *pDialog = p->findChild<CPanelDialog *>();
    bool bTitle = false;
    for (QLabel *pLabel : pDialog->findChildren<QLabel *>())
        bTitle = bTitle || pLabel->text() == "Microphone unavailable";
    EXPECT_TRUE(bTitle);
    EXPECT_FALSE(p->MicrophoneOption()->isEnabled());
    EXPECT_EQ(p->MicrophoneOption()->CurrentText(), "Disabled");
    EXPECT_FALSE(p->Config().enable_microphone_streaming());
    EXPECT_TRUE(p->MicrophoneLevel()->isHidden());
    EXPECT_NE(Decoded().find("enable_microphone_streaming: false"), std::string::npos);
}
