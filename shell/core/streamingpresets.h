// Streaming settings presets: fixed bundles of the settings that decide picture quality and
// network load (quality, resolution, frame rate, bit rate, HEVC, FEC, the quality limit), applied
// to and recognised in a CStreamingClientConfig. The user's own choices (which streams are on,
// overlays, window placement, direct connections...) are the kept fields: a preset never
// changes them. Pure functions over the message; nothing here saves or holds state.
#pragma once

#include "kelvomessages_farcast.pb.h"

enum EStreamingConfigPreset
{
    k_EStreamingConfigPresetNone = 0,
    k_EStreamingConfigPresetDefault = 1,
    k_EStreamingConfigPreset1080p = 2,
    k_EStreamingConfigPreset4K = 3,
};

// The quality-limit sizes of the two enhanced presets.
constexpr unsigned k_nPreset1080pWidth = 1920, k_nPreset1080pHeight = 1080;
constexpr unsigned k_nPreset4KWidth = 3840, k_nPreset4KHeight = 2160;

// Rewrites the preset-controlled fields of *pConfig for ePreset and keeps the kept fields.
// None changes nothing; an unknown number is reported through the assertion facility
// ("Unknown streaming config preset: %d") and changes nothing either.
void ApplyStreamingConfigPreset(EStreamingConfigPreset ePreset, CStreamingClientConfig *pConfig);

// The preset the configuration corresponds to (its preset-controlled fields hold that preset's
// values), or k_EStreamingConfigPresetNone for a custom configuration.
EStreamingConfigPreset GetStreamingConfigPreset(const CStreamingClientConfig &config);

// The low-latency bundle a network test may offer: quality Fast, HEVC and FEC on, the rest of the
// controlled fields cleared. Not a preset: GetStreamingConfigPreset never reports it.
void ApplyFastStreamingConfig(CStreamingClientConfig *pConfig);

// Copies every kept field that is set in from into *pTo; kept fields unset in from leave *pTo's
// fields as they were.
void CopyNonPresetSettings(const CStreamingClientConfig &from, CStreamingClientConfig *pTo);

// True when every compared field holds the same value in both (values, not presence: an unset
// field equals a set one holding the schema default). Window placement and the obsolete or
// runtime-only fields are not compared.
bool BStreamingSettingsMatch(const CStreamingClientConfig &a, const CStreamingClientConfig &b);
