// Streaming settings presets: applying, recognising and comparing the preset bundles.
#include "shell/core/streamingpresets.h"

#include "kbase/dbg.h"

namespace {

// Copies one optional scalar field when the source has it set.
#define KL_COPY_KEPT(field)                    \
    do {                                       \
        if (from.has_##field())                \
            pTo->set_##field(from.field());    \
    } while (0)

bool BVideoModesMatch(const CStreamVideoMode &a, const CStreamVideoMode &b)
{
    return a.width() == b.width() && a.height() == b.height() && a.refresh_rate() == b.refresh_rate() &&
           a.refresh_rate_numerator() == b.refresh_rate_numerator() &&
           a.refresh_rate_denominator() == b.refresh_rate_denominator();
}

bool BVideoLimitsMatch(const CStreamVideoLimit &a, const CStreamVideoLimit &b)
{
    return a.codec() == b.codec() && a.bitrate_kbps() == b.bitrate_kbps() &&
           a.burst_bitrate_kbps() == b.burst_bitrate_kbps() && BVideoModesMatch(a.mode(), b.mode());
}

// The enhanced presets: Beautiful, unlimited bit rate, HEVC and FEC, a quality limit of this size.
void SetEnhancedPreset(CStreamingClientConfig *pConfig, unsigned nWidth, unsigned nHeight)
{
    pConfig->Clear();
    pConfig->set_quality(k_EStreamQualityBeautiful);
    CStreamVideoMode *pMode = pConfig->mutable_quality_limit()->mutable_mode();
    pMode->set_width(nWidth);
    pMode->set_height(nHeight);
    pConfig->set_desired_bitrate_kbps(0);
    pConfig->set_enable_unreliable_fec(true);
    pConfig->set_enable_video_hevc(true);
}

} // namespace

void CopyNonPresetSettings(const CStreamingClientConfig &from, CStreamingClientConfig *pTo)
{
    KL_COPY_KEPT(enable_hardware_decoding);
    KL_COPY_KEPT(enable_performance_overlay);
    KL_COPY_KEPT(enable_video_streaming);
    KL_COPY_KEPT(enable_audio_streaming);
    KL_COPY_KEPT(enable_input_streaming);
    KL_COPY_KEPT(audio_channels);
    KL_COPY_KEPT(enable_performance_icons);
    KL_COPY_KEPT(enable_microphone_streaming);
    KL_COPY_KEPT(controller_overlay_hotkey); // a byte string: set_ copies every byte
    KL_COPY_KEPT(p2p_scope);
    KL_COPY_KEPT(enable_audio_uncompressed);
    KL_COPY_KEPT(enable_video_av1);
    KL_COPY_KEPT(windowed);
    KL_COPY_KEPT(window_pixel_density);
    KL_COPY_KEPT(window_width);
    KL_COPY_KEPT(window_height);
    KL_COPY_KEPT(window_position_x);
    KL_COPY_KEPT(window_position_y);
    KL_COPY_KEPT(window_frame_offset_x);
    KL_COPY_KEPT(window_frame_offset_y);
}

#undef KL_COPY_KEPT

void ApplyStreamingConfigPreset(EStreamingConfigPreset ePreset, CStreamingClientConfig *pConfig)
{
    const CStreamingClientConfig backup = *pConfig;
    switch (ePreset) {
    case k_EStreamingConfigPresetNone:
        break;
    case k_EStreamingConfigPresetDefault:
        pConfig->Clear();
        break;
    case k_EStreamingConfigPreset1080p:
        SetEnhancedPreset(pConfig, k_nPreset1080pWidth, k_nPreset1080pHeight);
        break;
    case k_EStreamingConfigPreset4K:
        SetEnhancedPreset(pConfig, k_nPreset4KWidth, k_nPreset4KHeight);
        break;
    default:
        AssertMsg(false, "Unknown streaming config preset: %d", (int)ePreset);
        break;
    }
    CopyNonPresetSettings(backup, pConfig);
}

void ApplyFastStreamingConfig(CStreamingClientConfig *pConfig)
{
    const CStreamingClientConfig backup = *pConfig;
    pConfig->Clear();
    pConfig->set_quality(k_EStreamQualityFast);
    pConfig->set_enable_unreliable_fec(true);
    pConfig->set_enable_video_hevc(true);
    CopyNonPresetSettings(backup, pConfig);
}

bool BStreamingSettingsMatch(const CStreamingClientConfig &a, const CStreamingClientConfig &b)
{
    return a.quality() == b.quality() && a.desired_resolution_x() == b.desired_resolution_x() &&
           a.desired_resolution_y() == b.desired_resolution_y() &&
           a.desired_framerate_numerator() == b.desired_framerate_numerator() &&
           a.desired_framerate_denominator() == b.desired_framerate_denominator() &&
           a.desired_bitrate_kbps() == b.desired_bitrate_kbps() &&
           a.enable_hardware_decoding() == b.enable_hardware_decoding() &&
           a.enable_performance_overlay() == b.enable_performance_overlay() &&
           a.enable_video_streaming() == b.enable_video_streaming() &&
           a.enable_audio_streaming() == b.enable_audio_streaming() &&
           a.enable_input_streaming() == b.enable_input_streaming() && a.audio_channels() == b.audio_channels() &&
           a.enable_video_hevc() == b.enable_video_hevc() && a.enable_video_av1() == b.enable_video_av1() &&
           a.enable_performance_icons() == b.enable_performance_icons() &&
           a.enable_microphone_streaming() == b.enable_microphone_streaming() &&
           a.controller_overlay_hotkey() == b.controller_overlay_hotkey() && a.p2p_scope() == b.p2p_scope() &&
           a.enable_audio_uncompressed() == b.enable_audio_uncompressed() &&
           a.enable_unreliable_fec() == b.enable_unreliable_fec() &&
           BVideoLimitsMatch(a.quality_limit(), b.quality_limit());
}

EStreamingConfigPreset GetStreamingConfigPreset(const CStreamingClientConfig &config)
{
    CStreamingClientConfig scratch;
    for (EStreamingConfigPreset ePreset :
         {k_EStreamingConfigPresetDefault, k_EStreamingConfigPreset1080p, k_EStreamingConfigPreset4K}) {
        ApplyStreamingConfigPreset(ePreset, &scratch);
        CopyNonPresetSettings(config, &scratch);
        if (BStreamingSettingsMatch(scratch, config))
            return ePreset;
    }
    return k_EStreamingConfigPresetNone;
}
