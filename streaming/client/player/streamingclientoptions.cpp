// The stream client's option table and its help text.
#include "streaming/client/player/streamingclientoptions.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// Help's column where the option texts start.
constexpr size_t k_nHelpColumn = 36;

const StreamingClientOption_t k_rgOptions[] = {
    {k_EStreamingClientOptionServer, "--server", "ADDRESS[:PORT]",
     "the host's IPv4 or IPv6 address, not its name (port 27031 when none is given)"},
    {k_EStreamingClientOptionTransport, "--transport", "NAME",
     "k_EStreamTransportUDP (direct), k_EStreamTransportQRN (relays, P2P) or k_EStreamTransportUDP_KNL"},
    {k_EStreamingClientOptionKeyFile, "--key-file", "PATH",
     "the session key's file (mode 0600; 32 or 64 hex digits), - for standard input"},
    {k_EStreamingClientOptionKelvoID, "--kelvoid", "ID", "the host's account id"},
    {k_EStreamingClientOptionUniverse, "--universe", "N", "the account universe (default 1)"},
    {k_EStreamingClientOptionRealm, "--realm", "N", "the account realm (default 0)"},
    {k_EStreamingClientOptionRelay, "--relay", "HOST:PORT", "the relay, or the STUN server of a peer-to-peer route"},
    {k_EStreamingClientOptionCert, "--cert", "TEXT", "this client's certificate for the relay and peer-to-peer transport"},
    {k_EStreamingClientOptionRootKey, "--root-key", "KEY",
     "the networking library's trusted root (OpenSSH public-key text)"},
    {k_EStreamingClientOptionWebAPIHost, "--web-api-host", "HOST[:PORT]",
     "where web requests go (the remote-client service, the relay configuration)"},
    {k_EStreamingClientOptionWebCAFile, "--web-ca-file", "PATH", "one more PEM file of authorities for web requests"},
    {k_EStreamingClientOptionQRNConfig, "--qrn_config", "PATH", "the relay network configuration, read from this file"},
    {k_EStreamingClientOptionQRNConfigHost, "--qrn-config-host", "HOST[:PORT]",
     "where the relay network configuration is fetched from"},
    {k_EStreamingClientOptionQRNConfigCAFile, "--qrn-config-ca-file", "PATH",
     "the PEM file of that configuration host's authority"},
    {k_EStreamingClientOptionTrustedWebHost, "--trusted-web-host", "HOST",
     "one more host whose player profiles and avatars are fetched"},
    {k_EStreamingClientOptionGameID, "--gameid", "ID", "the game to start on the host"},
    {k_EStreamingClientOptionAppID, "--appid", "ID", "accepted for older launchers; not used"},
    {k_EStreamingClientOptionSettings, "--settings", "PATH", "the stream settings file (streaming_settings.bin)"},
    {k_EStreamingClientOptionSettingsData, "--settingsdata", "HEX", "stream settings given as hex text, in place of the file's"},
    {k_EStreamingClientOptionStats, "--stats", "PATH", "where the statistics of the stream are written"},
    {k_EStreamingClientOptionLocale, "--locale", "CODE", "the language of the player's texts (for example de_DE)"},
    {k_EStreamingClientOptionFullscreen, "--fullscreen", nullptr, "play full screen (saved)"},
    {k_EStreamingClientOptionWindowed, "--windowed", nullptr, "play in a window (saved)"},
    {k_EStreamingClientOptionSize, "--size", "WxH", "the window's size, for example 1280x720 (saved)"},
    {k_EStreamingClientOptionGeometry, "--geometry", "WxH", "the same as --size"},
    {k_EStreamingClientOptionDisplay, "--display", "N", "the monitor to play on, from 0 (saved)"},
    {k_EStreamingClientOptionDisplayIndex, "--display_index", "N", "the same as --display"},
    {k_EStreamingClientOptionVsync, "--vsync", nullptr, "wait for the display's refresh before each picture (default)"},
    {k_EStreamingClientOptionNoVsync, "--novsync", nullptr, "show each picture at once"},
    {k_EStreamingClientOptionScale, "--scale", "F", "the part of the window the picture fills, above 0 and up to 1"},
    {k_EStreamingClientOptionMouseScale, "--mousescale", "F", "the mouse speed factor (default 1.0)"},
    {k_EStreamingClientOptionAudioBufferSize, "--audio-buffer-size", "FRAMES",
     "the audio device's buffer in sample frames (0: 960)"},
    {k_EStreamingClientOptionD3D9, "--d3d9", nullptr, "ask for the direct3d renderer (where SDL has it)"},
    {k_EStreamingClientOptionD3D11, "--d3d11", nullptr, "ask for the direct3d11 renderer (where SDL has it)"},
    {k_EStreamingClientOptionGamepadUI, "-gamepadui", nullptr, "started from a controller interface (no effect)"},
    {k_EStreamingClientOptionPlatformOverlay, "-kelvo-overlay", nullptr, "the host platform's overlay is in use"},
    {k_EStreamingClientOptionNoJoy, "-nojoy", nullptr, "do not open game controllers"},
    {k_EStreamingClientOptionHWAccel, "--hwaccel", nullptr, "decode video in hardware where possible"},
    {k_EStreamingClientOptionNoHWAccel, "--nohwaccel", nullptr, "decode video in software"},
    {k_EStreamingClientOptionPerformanceIcons, "--performance-icons", nullptr, "show the performance icons"},
    {k_EStreamingClientOptionPerformanceOverlay, "--performance-overlay", nullptr, "show the performance overlay"},
    {k_EStreamingClientOptionEnableVideo, "--enable-video", nullptr, "stream video"},
    {k_EStreamingClientOptionDisableVideo, "--disable-video", nullptr, "stream no video"},
    {k_EStreamingClientOptionEnableAudio, "--enable-audio", nullptr, "stream audio"},
    {k_EStreamingClientOptionDisableAudio, "--disable-audio", nullptr, "stream no audio"},
    {k_EStreamingClientOptionEnableInput, "--enable-input", nullptr, "send keyboard, mouse and controller input"},
    {k_EStreamingClientOptionDisableInput, "--disable-input", nullptr, "send no input"},
    {k_EStreamingClientOptionEnableMicrophone, "--enable-microphone", nullptr, "send the microphone"},
    {k_EStreamingClientOptionDisableMicrophone, "--disable-microphone", nullptr, "send no microphone"},
    {k_EStreamingClientOptionEnableHEVC, "--enable-hevc", nullptr, "offer HEVC video"},
    {k_EStreamingClientOptionEnableAV1, "--enable-av1", nullptr, "offer AV1 video"},
    {k_EStreamingClientOptionEnablePyrowave, "--enable-pyrowave", nullptr, "offer pyrowave video"},
    {k_EStreamingClientOptionQuality, "--quality", "N", "-1 (automatic), 1 (fast), 2 (balanced) or 3 (beautiful)"},
    {k_EStreamingClientOptionCaptureRes, "--captureres", "WxH", "the resolution the host is asked to capture"},
    {k_EStreamingClientOptionFramerate, "--framerate", "F", "the frame rate the host is asked for, for example 59.94"},
    {k_EStreamingClientOptionBitrate, "--bitrate", "KBPS", "the bit rate the host is asked for, in kbit/s"},
    {k_EStreamingClientOptionBurst, "--burst", "KBPS", "the highest burst bit rate this client takes, in kbit/s"},
    {k_EStreamingClientOptionHardwareBitrateLimit, "--hardwarebitratelimit", "KBPS",
     "the highest bit rate this machine decodes, in kbit/s"},
    {k_EStreamingClientOptionControllerOverlayHotkey, "--controller-overlay-hotkey", "NAME",
     "the controller button that opens the controller overlay (none: no button)"},
    {k_EStreamingClientOptionAutoconnect, "--autoconnect", nullptr, "the shell's (see kelvolink --help); no effect here"},
    {k_EStreamingClientOptionSkipUpdate, "--skip-update", nullptr, "the shell's; no effect here"},
    {k_EStreamingClientOptionHelp, "--help", nullptr, "show this help and exit"},
    {k_EStreamingClientOptionVersion, "--version", nullptr, "show the version and exit"},
};

} // namespace

const StreamingClientOption_t *GetStreamingClientOptions(int *pnCount)
{
    *pnCount = int(sizeof(k_rgOptions) / sizeof(k_rgOptions[0]));
    return k_rgOptions;
}

const StreamingClientOption_t *FindStreamingClientOption(const char *pszName)
{
    return FindCommandLineOption(k_rgOptions, pszName);
}

const char *GetStreamingClientTransportNames()
{
    return "k_EStreamTransportUDP, k_EStreamTransportQRN or k_EStreamTransportUDP_KNL";
}

void HideSessionKeysInArguments(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        char *psz = argv[i];
        const size_t cch = strlen(psz);
        size_t cchHex = 0;
        while (cchHex < cch && isxdigit((unsigned char)psz[cchHex]))
            ++cchHex;
        if ((cch == 32 || cch == 64) && cchHex == cch) {
            memset(psz, 'x', cch);
            continue;
        }
        // The auth= values as the invitation's reader (V_ParseURL) finds them: the query starts at
        // the first "?" after the scheme's "://", its pairs end at "&" or ";", a value runs to the
        // end of its pair, and keys compare without regard to case.
        char *pszScheme = strstr(psz, "://");
        if (!pszScheme)
            continue;
        for (char *pch = strchr(pszScheme + 3, '?'); pch;) {
            char *pchPair = pch + 1;
            char *pchEnd = pchPair + strcspn(pchPair, "&;");
            if (strncasecmp(pchPair, "auth=", 5) == 0)
                memset(pchPair + 5, 'x', size_t(pchEnd - pchPair - 5));
            pch = *pchEnd ? pchEnd : nullptr;
        }
    }
}

const char *GetKelvoLinkVersionText() { return KL_VERSION_TEXT; }

std::string FormatOptionHelpLine(const char *pszName, const char *pszValue, const char *pszHelp, size_t nColumn)
{
    std::string sLine = std::string("  ") + pszName;
    if (pszValue)
        sLine += std::string(" ") + pszValue;
    sLine += sLine.size() + 2 <= nColumn ? std::string(nColumn - sLine.size(), ' ') : std::string("  ");
    return sLine + pszHelp + "\n";
}

std::string FormatStreamingClientHelp()
{
    std::string s = "Usage: kelvolink streaming_client [OPTION]... [SESSIONKEY | kelvolink://INVITATION]\n"
                    "Runs one stream from a host and ends with it. The session key is 32 or 64 hex digits; a key given\n"
                    "as an argument can be read by other local users while the stream runs: --key-file keeps it off\n"
                    "the command line. Options go before the key or invitation; an option it does not know is named\n"
                    "and passed over, a value it cannot use ends the run.\n"
                    "Exit status: 0 a stream that ran to its end; 1 an argument, a value or a session key that cannot\n"
                    "be used (nothing was sent); 2 a run that could not stream (no display, no connection, the host\n"
                    "refused the key, the connection to the host was lost, no invitation found). SIGINT or SIGTERM ends a stream as quitting it does (the\n"
                    "host is told, the settings are saved); the exit status is then 128 and the signal's number\n"
                    "(130, 143).\n\nOptions:\n";
    for (const StreamingClientOption_t &option : k_rgOptions)
        s += FormatOptionHelpLine(option.m_pszName, option.m_pszValue, option.m_pszHelp, k_nHelpColumn);
    return s;
}
