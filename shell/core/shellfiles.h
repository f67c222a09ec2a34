// The shell's files and device arithmetic without Qt: the stream settings file, the start-up
// window defaults, the native decoder limits, the network-test result file, the display refresh
// fraction, the speaker file's number and the relaunch command file. Called on the GUI thread.
#pragma once

#include <string>
#include <vector>

#include "common/proto/streamfiles.h"
#include "kbase/ktypes.h"

// streaming_settings.bin in the preferences folder. Load clears config to the schema defaults
// first and keeps whatever a damaged file parsed into; false when the file could not be read.
bool LoadStreamingSettingsFile(CStreamingClientConfig &config);
// False when the file could not be written (the file is then as before or partly written by
// the whole-file write); the caller reports it.
bool SaveStreamingSettingsFile(const CStreamingClientConfig &config);

// Whether the bytes of the shell's settings file (KelvoLink.conf) read as the settings store's
// text, so that the store rewrites them without loss: empty, or UTF-8 (a byte-order mark
// allowed) without NUL or other control characters but tab, CR and LF, every line blank, a
// comment (";" or "#"), a "[group]" or a "key=value" with a key before the "="; a line ending in
// a backslash continues on the next. Unknown keys and groups read: an older or newer version's
// file is never set aside. Never fails.
bool BReadsAsShellSettingsText(const std::string &sBytes);

// Start-up defaults: windowed false, window 1280x720 (or the screen when smaller), the pixel
// density of the screen. Only absent fields are set (the density whenever it differs). True
// when something changed (the caller then saves).
bool BApplyWindowDefaults(CStreamingClientConfig &config, int nScreenWidth, int nScreenHeight, double flPixelRatio);

// The decoder limit of one codec set to the device's native size: an existing entry changes
// only when both width and height differ; a missing one is added unless the size is 0x0.
// True when config changed.
bool BApplyNativeDecoderLimit(CStreamingClientConfig &config, EStreamVideoCodec eCodec, int nNativeWidth, int nNativeHeight);

// The network test's result as the shell keeps it in streaming_stats.bin.
struct NetworkTestResult_t
{
    float m_flLossPercent = 0.0f;
    float m_flMeanMS = 0.0f;
    float m_flStdDevMS = 0.0f;
    std::vector<NetworkTestSample_t> m_vecSamples; // (group key, 16.16 network time)
};
// False when streaming_stats.bin could not be read; otherwise the three summaries (samples are
// not read back) go to *pResult when given.
bool BLoadNetworkTestStatsFile(NetworkTestResult_t *pResult);
// False when the file could not be written.
bool BSaveNetworkTestStatsFile(const NetworkTestResult_t &result);
// Leaves streaming_stats.bin empty; false when that failed.
bool BClearNetworkTestStatsFile();

// The display refresh rate as the best fraction with a denominator up to 1000 (Stern-Brocot in
// float). 0/0 for a rate that is not positive.
void RefreshRateToFraction(float flRate, int *pnNumerator, int *pnDenominator);

// The channel count in speaker_configuration.txt's text: a decimal int with white space around
// it, negative ones as they are. A text that is not a number, does not fit an int, or is 0 gives
// 2 (no error is reported).
int ParseSpeakerChannelCount(const std::string &sText);

// The relaunch request for an outside launcher: one line of double-quoted arguments (a double
// quote or backslash inside an argument is escaped with a backslash) in sFolder/launch_cmdline.txt.
// The line goes to a fresh private file that is then renamed over the name, so a planted link
// or file at the name is replaced, never written through. False (nothing written, *psError
// says why) when the name holds something other than a regular file, or creating, writing or
// renaming fails.
bool BWriteLaunchCommandFile(const std::string &sFolder, const std::vector<std::string> &vecArgs, std::string *psError);
// The line BWriteLaunchCommandFile writes (with its newline; an empty list gives the newline
// alone). Never fails.
std::string FormatLaunchCommandLine(const std::vector<std::string> &vecArgs);
