// The streaming settings presets as pure functions: recognition, what applying keeps and drops,
// the Fast bundle, and an unknown preset number.
#include <string>

#include <gtest/gtest.h>

#include "kbase/dbg.h"
#include "shell/core/streamingpresets.h"

namespace {

std::string g_sLastAssert;
bool RecordAssert(const char *pszMessage, const char *, int)
{
    g_sLastAssert = pszMessage ? pszMessage : "";
    return true;
}

CStreamingClientConfig Enhanced(unsigned nWidth, unsigned nHeight)
{
    CStreamingClientConfig config;
    config.set_quality(k_EStreamQualityBeautiful);
    config.mutable_quality_limit()->mutable_mode()->set_width(nWidth);
    config.mutable_quality_limit()->mutable_mode()->set_height(nHeight);
    config.set_desired_bitrate_kbps(0);
    config.set_enable_unreliable_fec(true);
    config.set_enable_video_hevc(true);
    return config;
}

} // namespace

TEST(StreamingPresets, RecognitionTable)
{
    struct Case {
        const char *pszName;
        CStreamingClientConfig config;
        EStreamingConfigPreset eExpected;
    };
    CStreamingClientConfig keptOnly;
    keptOnly.set_windowed(true);
    keptOnly.set_enable_video_av1(true);
    keptOnly.set_p2p_scope(k_EStreamP2PScopeDisabled);
    keptOnly.set_controller_overlay_hotkey("back");
    CStreamingClientConfig x1280 = Enhanced(1920, 1080);
    x1280.set_desired_resolution_x(1280);
    CStreamingClientConfig automatic = Enhanced(1920, 1080);
    automatic.set_desired_bitrate_kbps(-1);
    CStreamingClientConfig refresh = Enhanced(3840, 2160);
    refresh.mutable_quality_limit()->mutable_mode()->set_refresh_rate(60);
    CStreamingClientConfig fast;
    ApplyFastStreamingConfig(&fast);
    CStreamingClientConfig explicitDefaults;
    explicitDefaults.set_quality(k_EStreamQualityBalanced);
    explicitDefaults.set_desired_bitrate_kbps(-1);
    CStreamingClientConfig beautifulNoLimit;
    beautifulNoLimit.set_quality(k_EStreamQualityBeautiful);
    const Case cases[] = {
        {"fresh", CStreamingClientConfig(), k_EStreamingConfigPresetDefault},
        {"kept fields only", keptOnly, k_EStreamingConfigPresetDefault},
        {"defaults set explicitly", explicitDefaults, k_EStreamingConfigPresetDefault},
        {"1080p", Enhanced(1920, 1080), k_EStreamingConfigPreset1080p},
        {"4K", Enhanced(3840, 2160), k_EStreamingConfigPreset4K},
        {"1080p with x 1280", x1280, k_EStreamingConfigPresetNone},
        {"1080p with automatic bit rate", automatic, k_EStreamingConfigPresetNone},
        {"4K with a refresh rate", refresh, k_EStreamingConfigPresetNone},
        {"after Fast", fast, k_EStreamingConfigPresetNone},
        {"Beautiful without a limit", beautifulNoLimit, k_EStreamingConfigPresetNone},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetStreamingConfigPreset(c.config), c.eExpected) << c.pszName;
}

TEST(StreamingPresets, FourKKeepsTheKeptFieldsAndDropsTheLimits)
{
    CStreamingClientConfig config;
    config.set_windowed(true);
    config.set_window_width(1280);
    config.set_window_height(720);
    config.set_window_position_x(-40);
    config.set_window_pixel_density(1.5f);
    config.set_p2p_scope(k_EStreamP2PScopeDisabled);
    config.set_enable_video_av1(true);
    config.set_controller_overlay_hotkey(std::string("ba\0ck", 5));
    config.set_desired_resolution_x(1280);
    config.set_quality(k_EStreamQualityFast);
    config.mutable_display_limit()->set_bitrate_kbps(5000);
    config.mutable_runtime_limit()->set_bitrate_kbps(6000);
    config.add_decoder_limit()->set_bitrate_kbps(7000);
    config.set_enable_video_pyrowave(true);
    config.set_enable_touch_controller_obsolete(true);

    ApplyStreamingConfigPreset(k_EStreamingConfigPreset4K, &config);

    EXPECT_TRUE(config.windowed());
    EXPECT_EQ(config.window_width(), 1280);
    EXPECT_EQ(config.window_height(), 720);
    EXPECT_EQ(config.window_position_x(), -40);
    EXPECT_FLOAT_EQ(config.window_pixel_density(), 1.5f);
    EXPECT_EQ(config.p2p_scope(), k_EStreamP2PScopeDisabled);
    EXPECT_TRUE(config.enable_video_av1());
    EXPECT_EQ(config.controller_overlay_hotkey(), std::string("ba\0ck", 5));
    EXPECT_EQ(config.quality(), k_EStreamQualityBeautiful);
    EXPECT_FALSE(config.has_desired_resolution_x());
    EXPECT_EQ(config.desired_bitrate_kbps(), 0);
    EXPECT_TRUE(config.enable_video_hevc());
    EXPECT_TRUE(config.enable_unreliable_fec());
    ASSERT_TRUE(config.has_quality_limit());
    EXPECT_EQ(config.quality_limit().mode().width(), 3840u);
    EXPECT_EQ(config.quality_limit().mode().height(), 2160u);
    EXPECT_FALSE(config.quality_limit().mode().has_refresh_rate());
    EXPECT_FALSE(config.quality_limit().has_bitrate_kbps());
    EXPECT_FALSE(config.has_display_limit());
    EXPECT_FALSE(config.has_runtime_limit());
    EXPECT_EQ(config.decoder_limit_size(), 0);
    EXPECT_FALSE(config.has_enable_video_pyrowave());
    EXPECT_FALSE(config.has_enable_touch_controller_obsolete());
    EXPECT_EQ(GetStreamingConfigPreset(config), k_EStreamingConfigPreset4K);
}

TEST(StreamingPresets, UnsetKeptFieldStaysUnset)
{
    CStreamingClientConfig config;
    config.set_enable_audio_streaming(false);
    ApplyStreamingConfigPreset(k_EStreamingConfigPreset1080p, &config);
    EXPECT_TRUE(config.has_enable_audio_streaming());
    EXPECT_FALSE(config.enable_audio_streaming());
    EXPECT_FALSE(config.has_windowed());
    EXPECT_FALSE(config.has_p2p_scope());
    EXPECT_FALSE(config.has_enable_video_streaming());
    EXPECT_FALSE(config.has_controller_overlay_hotkey());
    ApplyStreamingConfigPreset(k_EStreamingConfigPresetDefault, &config);
    EXPECT_FALSE(config.has_quality());
    EXPECT_FALSE(config.has_quality_limit());
    EXPECT_FALSE(config.has_desired_bitrate_kbps());
    EXPECT_FALSE(config.enable_audio_streaming());
}

TEST(StreamingPresets, FastBundle)
{
    CStreamingClientConfig config = Enhanced(3840, 2160);
    config.set_enable_microphone_streaming(true);
    ApplyFastStreamingConfig(&config);
    EXPECT_EQ(config.quality(), k_EStreamQualityFast);
    EXPECT_TRUE(config.enable_video_hevc());
    EXPECT_TRUE(config.enable_unreliable_fec());
    EXPECT_FALSE(config.has_quality_limit());
    EXPECT_FALSE(config.has_desired_bitrate_kbps());
    EXPECT_EQ(config.desired_bitrate_kbps(), -1);
    EXPECT_TRUE(config.enable_microphone_streaming());
}

TEST(StreamingPresets, NoneAndUnknownChangeNothing)
{
    CStreamingClientConfig config = Enhanced(1920, 1080);
    config.set_desired_resolution_x(1280);
    config.mutable_display_limit()->set_bitrate_kbps(1);
    const std::string sBefore = config.SerializeAsString();

    SetAssertHookForTesting(&RecordAssert);
    g_sLastAssert.clear();
    ApplyStreamingConfigPreset(k_EStreamingConfigPresetNone, &config);
    EXPECT_EQ(config.SerializeAsString(), sBefore);
    EXPECT_EQ(g_sLastAssert, "");
    ApplyStreamingConfigPreset(EStreamingConfigPreset(7), &config);
    SetAssertHookForTesting(nullptr);
    EXPECT_EQ(config.SerializeAsString(), sBefore);
    EXPECT_NE(g_sLastAssert.find("Unknown streaming config preset: 7"), std::string::npos) << g_sLastAssert;
}

TEST(StreamingPresets, MatchComparesValuesNotPresence)
{
    CStreamingClientConfig a, b;
    b.set_enable_hardware_decoding(true); // the schema default, now set
    b.mutable_quality_limit();            // an empty limit reads as the default instance
    EXPECT_TRUE(BStreamingSettingsMatch(a, b));
    b.set_windowed(true);
    b.set_window_width(99);
    EXPECT_TRUE(BStreamingSettingsMatch(a, b)) << "window placement is not compared";
    b.set_controller_overlay_hotkey("x");
    EXPECT_FALSE(BStreamingSettingsMatch(a, b));
    b.clear_controller_overlay_hotkey();
    b.mutable_quality_limit()->set_burst_bitrate_kbps(1);
    EXPECT_FALSE(BStreamingSettingsMatch(a, b));
}
