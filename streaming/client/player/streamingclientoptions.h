// The stream client's command-line options, one row each: the parser finds an option here (and
// so knows whether it takes a value), --help prints the rows, and the manual page is made from
// them at build time. A row's id is what the parser switches on, so an option cannot be listed
// without being handled, nor handled without being listed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum EStreamingClientOption
{
    // Where to connect, and what the connection and its web requests use.
    k_EStreamingClientOptionServer,
    k_EStreamingClientOptionTransport,
    k_EStreamingClientOptionKeyFile,
    k_EStreamingClientOptionKelvoID,
    k_EStreamingClientOptionUniverse,
    k_EStreamingClientOptionRealm,
    k_EStreamingClientOptionRelay,
    k_EStreamingClientOptionCert,
    k_EStreamingClientOptionRootKey,
    k_EStreamingClientOptionWebAPIHost,
    k_EStreamingClientOptionWebCAFile,
    k_EStreamingClientOptionQRNConfig,
    k_EStreamingClientOptionQRNConfigHost,
    k_EStreamingClientOptionQRNConfigCAFile,
    k_EStreamingClientOptionTrustedWebHost,
    k_EStreamingClientOptionGameID,
    k_EStreamingClientOptionAppID,
    // Files.
    k_EStreamingClientOptionSettings,
    k_EStreamingClientOptionSettingsData,
    k_EStreamingClientOptionStats,
    k_EStreamingClientOptionLocale,
    // The window, the renderer, audio output and the pointer.
    k_EStreamingClientOptionFullscreen,
    k_EStreamingClientOptionWindowed,
    k_EStreamingClientOptionSize,
    k_EStreamingClientOptionGeometry,
    k_EStreamingClientOptionDisplay,
    k_EStreamingClientOptionDisplayIndex,
    k_EStreamingClientOptionVsync,
    k_EStreamingClientOptionNoVsync,
    k_EStreamingClientOptionScale,
    k_EStreamingClientOptionMouseScale,
    k_EStreamingClientOptionAudioBufferSize,
    k_EStreamingClientOptionD3D9,
    k_EStreamingClientOptionD3D11,
    k_EStreamingClientOptionGamepadUI,
    k_EStreamingClientOptionPlatformOverlay,
    k_EStreamingClientOptionNoJoy,
    // Switches of the stream settings.
    k_EStreamingClientOptionHWAccel,
    k_EStreamingClientOptionNoHWAccel,
    k_EStreamingClientOptionPerformanceIcons,
    k_EStreamingClientOptionPerformanceOverlay,
    k_EStreamingClientOptionEnableVideo,
    k_EStreamingClientOptionDisableVideo,
    k_EStreamingClientOptionEnableAudio,
    k_EStreamingClientOptionDisableAudio,
    k_EStreamingClientOptionEnableInput,
    k_EStreamingClientOptionDisableInput,
    k_EStreamingClientOptionEnableMicrophone,
    k_EStreamingClientOptionDisableMicrophone,
    k_EStreamingClientOptionEnableHEVC,
    k_EStreamingClientOptionEnableAV1,
    k_EStreamingClientOptionEnablePyrowave,
    // What the host is asked to stream, and the limits it is told.
    k_EStreamingClientOptionQuality,
    k_EStreamingClientOptionCaptureRes,
    k_EStreamingClientOptionFramerate,
    k_EStreamingClientOptionBitrate,
    k_EStreamingClientOptionBurst,
    k_EStreamingClientOptionHardwareBitrateLimit,
    k_EStreamingClientOptionControllerOverlayHotkey,
    // The shell's own options, which reach the stream client with every hand-over.
    k_EStreamingClientOptionAutoconnect,
    k_EStreamingClientOptionSkipUpdate,
    // Answered before anything else runs.
    k_EStreamingClientOptionHelp,
    k_EStreamingClientOptionVersion,
};

// One row of an option table (this one's and the shell's).
template <typename TOption> struct CommandLineOption_t
{
    TOption m_eOption;
    const char *m_pszName;
    // What the value is, as help shows it ("HOST[:PORT]"); null for an option without a value.
    const char *m_pszValue;
    // One line, without a trailing full stop.
    const char *m_pszHelp;
};
using StreamingClientOption_t = CommandLineOption_t<EStreamingClientOption>;

// The row of rgRows named exactly pszName; null for a name that is in none (or a null name).
template <typename TOption, size_t N>
const CommandLineOption_t<TOption> *FindCommandLineOption(const CommandLineOption_t<TOption> (&rgRows)[N], const char *pszName)
{
    for (size_t i = 0; pszName && i < N; ++i)
        if (std::string_view(rgRows[i].m_pszName) == pszName)
            return &rgRows[i];
    return nullptr;
}

// Every option, in the order help lists them; *pnCount gets their number.
const StreamingClientOption_t *GetStreamingClientOptions(int *pnCount);
// The row of an option by its exact name; null for a name that is no option.
const StreamingClientOption_t *FindStreamingClientOption(const char *pszName);

// The transports --transport accepts, as help and its error name them: "A, B or C".
const char *GetStreamingClientTransportNames();

// The largest window side --size takes (the shell's and the stream client's).
constexpr int k_nMaxWindowSide = 16384;

// Blanks (with 'x') every session key in the argument strings argv[1] to argv[argc - 1]: every
// auth= value the invitation's reader would find in an argument (BApplyInvitationURL) and every
// argument of exactly 32 or 64 hex digits. In the
// process's own strings, which other local users can read (/proc/PID/cmdline, ps), once the
// program works from a copy of them; on a copy, before an argument is repeated in a message.
void HideSessionKeysInArguments(int argc, char **argv);

// The program's version text ("0.1.0").
const char *GetKelvoLinkVersionText();

// The whole text of "kelvolink streaming_client --help": usage lines, then one line an option.
std::string FormatStreamingClientHelp();

// One option as help prints it: two spaces, the name and value padded to nColumn, the help text.
std::string FormatOptionHelpLine(const char *pszName, const char *pszValue, const char *pszHelp, size_t nColumn);
