#include "streaming/client/player/streamingclientmain.h"

#include <atomic>
#include <csignal>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ctime>
#include <vector>

#include <SDL.h>

#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kbase/platformtime.h"
#include "kbase/threadtools.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/decode/accel/videoaccels.h"
#include "streaming/client/decode/drm/drmdisplay.h"
#include "streaming/client/decode/audiodecoderfactory.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/overlay/dialogs/miniprofiles.h"
#include "common/crypto/cryptokeys.h"
#include "streaming/client/player/hid/hidforwarding.h"
#include "streaming/client/player/processstartup.h"
#include "streaming/client/player/streamclientlog.h"
#include "streaming/client/servers/endpointtext.h"
#include "streaming/client/player/streamendreport.h"
#include "streaming/client/player/streamingclientoptions.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/client/transport/streamtransport_knl.h"
#include "streaming/common/streampacket.h"
#include "streaming/common/streamsessionkey.h"
#include "streaming/common/streamsocket.h"
#include "tstdlib/langs.h"
#include "tstdlib/strtools.h"
#include "tstdlib/url.h"

namespace {

// SIGINT and SIGTERM while the stream client runs: the handler only counts them (any thread may
// take the signal); the main thread's next pass ends the stream as the user's quit does.
std::atomic<int> g_nQuitSignal{0};
std::atomic<int> g_cQuitSignals{0};
int g_cQuitSignalsHandled = 0;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler writes these");

constexpr uint16 k_nDefaultStreamPort = 27031;
// Device form factors the host is told (a TV would be 4; SDL2 cannot tell one).
constexpr int32 k_nStreamDeviceFormFactorComputer = 3;
// The session must have left Connecting this long after the connect call (16.16: 10 s).
constexpr uint32 k_unConnectTimeout = 0xA0000;

std::string WithoutQuotes(const char *psz)
{
    std::string s;
    for (; *psz; ++psz)
        if (*psz != '"')
            s += *psz;
    return s;
}

std::vector<uint8> HexToBytes(const std::string &sHex)
{
    std::vector<uint8> bytes(sHex.size() / 2);
    if (!bytes.empty())
        V_hextobinary(sHex.c_str(), (int)sHex.size(), bytes.data(), (int)bytes.size());
    return bytes;
}

// The relay-configuration file's text, handed to the library transports (the first one to start
// applies it).
void SetRelayConfigTextFromBuffer(const CUtlBuffer &buf)
{
    SetStreamTransportNetworkConfigText(std::string((const char *)buf.Base(), size_t(buf.TellPut())).c_str());
}

void SetLocaleOrWarn(const char *pszLocale)
{
    if (!BSetLocale(GetCurrentLocale(), pszLocale))
        LogWarning("Couldn't set locale to '%s'\n", pszLocale);
}

} // namespace

int ParseStreamTransportName(const char *pszName)
{
    if (!pszName)
        return -1;
    for (int e = 0; e < 16; ++e) {
        const char *pszKnown = GetStreamTransportName(e);
        if (pszKnown && strncmp(pszKnown, "k_E", 3) == 0 && strcmp(pszKnown, pszName) == 0)
            return e;
    }
    return -1;
}

bool BAllowP2PForScope(int nScope, bool bInvitationMode)
{
    switch (nScope) {
    case 0:
        return true;
    case 2:
        return !bInvitationMode;
    case 3:
    case 4:
        return true;
    default:
        return false;
    }
}

bool BParseStreamingClientFirstPass(CStreamClient &client, int argc, char **argv)
{
    bool bOK = true;
    for (int i = 1; i < argc; ++i) {
        const char *pszArg = argv[i];
        if (i + 1 >= argc)
            break;
        if (strcmp(pszArg, "--settings") == 0) {
            client.SetSettingsPath(WithoutQuotes(argv[++i]).c_str());
        } else if (strcmp(pszArg, "--settingsdata") == 0) {
            const char *pszHex = argv[++i];
            std::vector<uint8> bytes = HexToBytes(pszHex);
            CStreamingClientConfig config;
            // Text that is not hex would decode into bytes that happen to parse (or into none,
            // which parses as empty settings): it is refused before it replaces anything.
            if (!V_IsHexString(pszHex, (int)strlen(pszHex)) || strlen(pszHex) % 2 != 0) {
                LogError("Couldn't use --settingsdata '%.32s': it takes an even number of hex digits\n", pszHex);
                bOK = false;
            } else if (config.ParseFromArray(bytes.data(), (int)bytes.size())) {
                client.SetStreamingClientConfig(config, false);
            } else {
                LogError("Couldn't use --settingsdata: its bytes are not stream settings\n");
                bOK = false;
            }
        } else if (strcmp(pszArg, "--locale") == 0) {
            SetLocaleOrWarn(argv[++i]);
        }
    }
    return bOK;
}

namespace
{
// Bounds of option values; a value outside them cannot be used.
constexpr float k_flMaxFramerate = 1000.0f;
constexpr float k_flMaxMouseScale = 100.0f;
constexpr int k_nMaxAudioBufferFrames = 48000;

// One option of the option pass: its row, its value (null for an option without one), and what
// the pass gathers.
struct OptionPass_t
{
    CStreamClient &m_Client;
    CStreamingClientOptions &m_Opts;
    CStreamingClientConfig m_Config;
    CStreamingClientCaps &m_Caps;
    bool m_bSave = false;
    bool m_bConfigChanged = false;
    const StreamingClientOption_t *m_pOption = nullptr;
    const char *m_pszValue = nullptr;
};

enum EOptionResult
{
    k_EOptionTaken = 1,
    // A value that cannot be used: the error line is logged, the pass ends with bad arguments.
    k_EOptionBad = 2,
};

// The value as a whole number within [nMin, nMax]; false (the error line logged) otherwise.
bool BIntValue(const OptionPass_t &p, int64 nMin, int64 nMax, int64 *pn)
{
    char *pEnd = nullptr;
    errno = 0;
    long long n = strtoll(p.m_pszValue, &pEnd, 0);
    if (errno == 0 && pEnd != p.m_pszValue && *pEnd == '\0' && n >= nMin && n <= nMax) {
        *pn = n;
        return true;
    }
    LogError("Couldn't use %s '%s': it takes a whole number from %lld to %lld\n", p.m_pOption->m_pszName, p.m_pszValue,
             (long long)nMin, (long long)nMax);
    return false;
}

// An account or game id: a whole number of 64 bits (0x for hex); false after the error line.
bool BIDValue(const OptionPass_t &p, uint64 *pul)
{
    char *pEnd = nullptr;
    errno = 0;
    unsigned long long ul = strtoull(p.m_pszValue, &pEnd, 0);
    if (errno == 0 && pEnd != p.m_pszValue && *pEnd == '\0' && p.m_pszValue[0] != '-') {
        *pul = ul;
        return true;
    }
    LogError("Couldn't use %s '%s': it takes a whole number (0x for hex)\n", p.m_pOption->m_pszName, p.m_pszValue);
    return false;
}

// A number above 0 and at most flMax; false after the error line.
bool BFloatValue(const OptionPass_t &p, float flMax, float *pfl)
{
    char *pEnd = nullptr;
    float fl = strtof(p.m_pszValue, &pEnd);
    if (pEnd != p.m_pszValue && *pEnd == '\0' && fl > 0.0f && fl <= flMax) {
        *pfl = fl;
        return true;
    }
    LogError("Couldn't use %s '%s': it takes a number above 0 and up to %g\n", p.m_pOption->m_pszName, p.m_pszValue,
             (double)flMax);
    return false;
}

// A size WxH with both sides from 1 to k_nMaxWindowSide, nothing after it; false after the
// error line.
bool BSizeValue(const OptionPass_t &p, int *pW, int *pH)
{
    char chAfter = 0;
    if (sscanf(p.m_pszValue, "%dx%d%c", pW, pH, &chAfter) == 2 && *pW > 0 && *pH > 0 && *pW <= k_nMaxWindowSide &&
        *pH <= k_nMaxWindowSide)
        return true;
    LogError("Couldn't use %s '%s': it takes WxH with sides from 1 to %d\n", p.m_pOption->m_pszName, p.m_pszValue,
             k_nMaxWindowSide);
    return false;
}

// A host name or address with an optional port (HOST[:PORT]); false after the error line.
bool BHostValue(const OptionPass_t &p)
{
    if (BIsValidRemoteClientEndpoint(p.m_pszValue))
        return true;
    LogError("Couldn't use %s '%s': it takes a host name or address, and a port from 1 to 65535 after ':' where "
             "one is given\n",
             p.m_pOption->m_pszName, p.m_pszValue);
    return false;
}

// A file this program can read; false after the error line, which says why it cannot.
bool BReadableFileValue(const OptionPass_t &p)
{
    const std::string sPath = WithoutQuotes(p.m_pszValue);
    struct stat st;
    const char *pszWhy = nullptr;
    if (stat(sPath.c_str(), &st) != 0)
        pszWhy = strerror(errno);
    else if (!S_ISREG(st.st_mode))
        pszWhy = "not a file";
    else if (access(sPath.c_str(), R_OK) != 0)
        pszWhy = strerror(errno);
    if (!pszWhy)
        return true;
    LogError("Couldn't use %s '%s': it takes a file that can be read (%s)\n", p.m_pOption->m_pszName, p.m_pszValue,
             pszWhy);
    return false;
}

// Where to connect and what the connection and its web requests use.
EOptionResult ParseConnectionOption(OptionPass_t &p)
{
    const char *pszValue = p.m_pszValue;
    int64 n = 0;
    switch (p.m_pOption->m_eOption) {
    case k_EStreamingClientOptionServer: {
        CIPAddress adr;
        uint16 nPort = 0;
        if (!adr.BSetFromString(pszValue, &nPort)) {
            LogError("Couldn't parse IP address '%s'\n", pszValue);
            return k_EOptionBad;
        }
        p.m_Opts.m_adrServer = CIPAndPort(adr, nPort ? nPort : k_nDefaultStreamPort);
        break;
    }
    case k_EStreamingClientOptionUniverse:
    case k_EStreamingClientOptionRealm:
        if (!BIntValue(p, 0, INT32_MAX, &n))
            return k_EOptionBad;
        (p.m_pOption->m_eOption == k_EStreamingClientOptionUniverse ? p.m_Opts.m_nUniverse : p.m_Opts.m_nRealm) = (int)n;
        break;
    case k_EStreamingClientOptionKelvoID:
        if (!BIDValue(p, &p.m_Opts.m_unAccountID))
            return k_EOptionBad;
        break;
    case k_EStreamingClientOptionTransport: {
        int eTransport = ParseStreamTransportName(pszValue);
        if (eTransport < 0 || strstr(pszValue, "_OBSOLETE")) {
            LogError("Couldn't parse transport '%s' (the transports are %s)\n", pszValue, GetStreamingClientTransportNames());
            return k_EOptionBad;
        }
        p.m_Opts.m_eTransport = eTransport;
        break;
    }
    case k_EStreamingClientOptionRelay:
        p.m_Opts.m_sRelay = pszValue;
        break;
    case k_EStreamingClientOptionCert:
        p.m_Opts.m_sCertificate = pszValue;
        break;
    case k_EStreamingClientOptionWebAPIHost:
        if (!BHostValue(p))
            return k_EOptionBad;
        // Where the web requests of either realm go (host[:port]): tests point them at their
        // loopback stand-ins.
        SetWebAPIHost(k_EWebAPIHostPublic, pszValue);
        SetWebAPIHost(k_EWebAPIHostChina, pszValue);
        break;
    case k_EStreamingClientOptionRootKey: {
        CECSigningPublicKey key;
        if (!key.ParseSSHPublicKeyText(pszValue, strlen(pszValue))) {
            LogError("Couldn't use --root-key '%.40s': it takes an OpenSSH ed25519 public key (ssh-ed25519 BASE64 "
                     "ID...)\n",
                     pszValue);
            return k_EOptionBad;
        }
        // The networking library's trusted root (OpenSSH public-key text): certificates of the
        // relay and P2P transport chain to it. None is built in; tests give their own.
        KelvoNetworkingSocketsLib::KelvoDatagram_SetRootKeyText(pszValue);
        break;
    }
    case k_EStreamingClientOptionWebCAFile:
        if (!BReadableFileValue(p))
            return k_EOptionBad;
        // One more PEM file of certificate authorities for the web requests (a test host's).
        SetWebRequestExtraCAFile(WithoutQuotes(pszValue).c_str());
        break;
    case k_EStreamingClientOptionQRNConfigHost:
        if (!BHostValue(p))
            return k_EOptionBad;
        // Where the relay client fetches its relay network configuration (host[:port]), when
        // that is not the web-API host (a stand-in of its own).
        SetNetworkConfigHost(pszValue);
        break;
    case k_EStreamingClientOptionQRNConfigCAFile:
        if (!BReadableFileValue(p))
            return k_EOptionBad;
        SetWebRequestConfigCAFile(WithoutQuotes(pszValue).c_str());
        break;
    case k_EStreamingClientOptionTrustedWebHost:
        if (!BHostValue(p))
            return k_EOptionBad;
        // One more host whose profile and avatar locations of a shared session are fetched.
        AddMiniProfileTrustedHost(pszValue);
        break;
    case k_EStreamingClientOptionStats:
        p.m_Client.SetStatsPath(WithoutQuotes(pszValue).c_str());
        break;
    case k_EStreamingClientOptionQRNConfig: {
        CUtlBuffer buf;
        const std::string sPath = WithoutQuotes(pszValue);
        if (BReadFileToBuffer(sPath.c_str(), buf))
            SetRelayConfigTextFromBuffer(buf);
        else if (BPathExists(sPath.c_str()))
            LogWarning("Couldn't read the relay network configuration from %s; it is fetched instead\n", sPath.c_str());
        break;
    }
    case k_EStreamingClientOptionKeyFile:
        // The key's hex text from a file or, for "-", standard input: a key on the command line
        // can be read by every local user.
        p.m_Opts.m_sKeyFile = pszValue;
        break;
    case k_EStreamingClientOptionGameID:
        if (!BIDValue(p, &p.m_Opts.m_ulGameID))
            return k_EOptionBad;
        break;
    case k_EStreamingClientOptionAppID: {
        // Not used, but a value that is no id is a mistake all the same.
        uint64 ulUnused = 0;
        if (!BIDValue(p, &ulUnused))
            return k_EOptionBad;
        break;
    }
    default:
        break;
    }
    return k_EOptionTaken;
}

// The window, the renderer, audio output and the pointer.
EOptionResult ParsePresentationOption(OptionPass_t &p)
{
    const EStreamingClientOption eOption = p.m_pOption->m_eOption;
    int64 n = 0;
    switch (eOption) {
    case k_EStreamingClientOptionDisplay:
    case k_EStreamingClientOptionDisplayIndex:
        if (!BIntValue(p, 0, INT32_MAX, &n))
            return k_EOptionBad;
        p.m_Opts.m_nDisplayIndex = (int)n;
        p.m_Config.clear_window_position_x();
        p.m_Config.clear_window_position_y();
        p.m_bConfigChanged = p.m_bSave = true;
        break;
    case k_EStreamingClientOptionFullscreen:
    case k_EStreamingClientOptionWindowed:
        p.m_Config.set_windowed(eOption == k_EStreamingClientOptionWindowed);
        p.m_bConfigChanged = p.m_bSave = true;
        break;
    case k_EStreamingClientOptionSize:
    case k_EStreamingClientOptionGeometry: {
        int w = 0, h = 0;
        if (!BSizeValue(p, &w, &h))
            return k_EOptionBad;
        p.m_Config.set_window_width(w);
        p.m_Config.set_window_height(h);
        p.m_bConfigChanged = p.m_bSave = true;
        break;
    }
    case k_EStreamingClientOptionVsync:
    case k_EStreamingClientOptionNoVsync:
        p.m_Opts.m_bVsync = eOption == k_EStreamingClientOptionVsync;
        break;
    case k_EStreamingClientOptionScale:
        if (!BFloatValue(p, 1.0f, &p.m_Opts.m_flDisplayScale))
            return k_EOptionBad;
        break;
    case k_EStreamingClientOptionMouseScale:
        if (!BFloatValue(p, k_flMaxMouseScale, &p.m_Opts.m_flMouseScale))
            return k_EOptionBad;
        break;
    case k_EStreamingClientOptionAudioBufferSize:
        if (!BIntValue(p, 0, k_nMaxAudioBufferFrames, &n))
            return k_EOptionBad;
        p.m_Opts.m_nAudioBufferSize = (int)n;
        break;
    case k_EStreamingClientOptionD3D9:
        p.m_Opts.m_sRendererName = "direct3d";
        break;
    case k_EStreamingClientOptionD3D11:
        p.m_Opts.m_sRendererName = "direct3d11";
        break;
    case k_EStreamingClientOptionGamepadUI:
        p.m_Opts.m_bGamepadUI = true;
        break;
    case k_EStreamingClientOptionPlatformOverlay:
        p.m_Opts.m_bPlatformOverlay = true;
        break;
    default:
        break;
    }
    return k_EOptionTaken;
}

// A switch of the stream settings: true when the option is one, its field then set.
bool BParseStreamSwitch(OptionPass_t &p)
{
    struct Switch_t
    {
        EStreamingClientOption m_eOption;
        bool m_bOn;
        void (CStreamingClientConfig::*m_pfnSet)(bool);
    };
    static const Switch_t k_rgSwitches[] = {
        {k_EStreamingClientOptionHWAccel, true, &CStreamingClientConfig::set_enable_hardware_decoding},
        {k_EStreamingClientOptionNoHWAccel, false, &CStreamingClientConfig::set_enable_hardware_decoding},
        {k_EStreamingClientOptionPerformanceIcons, true, &CStreamingClientConfig::set_enable_performance_icons},
        {k_EStreamingClientOptionPerformanceOverlay, true, &CStreamingClientConfig::set_enable_performance_overlay},
        {k_EStreamingClientOptionEnableVideo, true, &CStreamingClientConfig::set_enable_video_streaming},
        {k_EStreamingClientOptionDisableVideo, false, &CStreamingClientConfig::set_enable_video_streaming},
        {k_EStreamingClientOptionEnableAudio, true, &CStreamingClientConfig::set_enable_audio_streaming},
        {k_EStreamingClientOptionDisableAudio, false, &CStreamingClientConfig::set_enable_audio_streaming},
        {k_EStreamingClientOptionEnableInput, true, &CStreamingClientConfig::set_enable_input_streaming},
        {k_EStreamingClientOptionDisableInput, false, &CStreamingClientConfig::set_enable_input_streaming},
        {k_EStreamingClientOptionEnableMicrophone, true, &CStreamingClientConfig::set_enable_microphone_streaming},
        {k_EStreamingClientOptionDisableMicrophone, false, &CStreamingClientConfig::set_enable_microphone_streaming},
        {k_EStreamingClientOptionEnableHEVC, true, &CStreamingClientConfig::set_enable_video_hevc},
        {k_EStreamingClientOptionEnableAV1, true, &CStreamingClientConfig::set_enable_video_av1},
        {k_EStreamingClientOptionEnablePyrowave, true, &CStreamingClientConfig::set_enable_video_pyrowave},
    };
    for (const Switch_t &sw : k_rgSwitches) {
        if (sw.m_eOption != p.m_pOption->m_eOption)
            continue;
        (p.m_Config.*sw.m_pfnSet)(sw.m_bOn);
        p.m_bConfigChanged = true;
        return true;
    }
    return false;
}

// What the host is asked to stream, and the limits it is told.
EOptionResult ParseStreamOption(OptionPass_t &p)
{
    if (BParseStreamSwitch(p))
        return k_EOptionTaken;
    int64 n = 0;
    switch (p.m_pOption->m_eOption) {
    case k_EStreamingClientOptionQuality: {
        char *pEnd = nullptr;
        long nQuality = strtol(p.m_pszValue, &pEnd, 10);
        if (pEnd == p.m_pszValue || *pEnd != '\0' || nQuality != (int)nQuality ||
            !EStreamQualityPreference_IsValid((int)nQuality)) {
            LogError("Couldn't use --quality '%s': it takes -1, 1, 2 or 3\n", p.m_pszValue);
            return k_EOptionBad;
        }
        p.m_Config.set_quality((EStreamQualityPreference)nQuality);
        p.m_bConfigChanged = true;
        break;
    }
    case k_EStreamingClientOptionCaptureRes: {
        int w = 0, h = 0;
        if (!BSizeValue(p, &w, &h))
            return k_EOptionBad;
        p.m_Config.set_desired_resolution_x(w);
        p.m_Config.set_desired_resolution_y(h);
        p.m_bConfigChanged = true;
        break;
    }
    case k_EStreamingClientOptionFramerate: {
        float f = 0;
        if (!BFloatValue(p, k_flMaxFramerate, &f))
            return k_EOptionBad;
        p.m_Config.set_desired_framerate_numerator((uint32)lroundf(f * 100.0f));
        p.m_Config.set_desired_framerate_denominator(100);
        p.m_bConfigChanged = true;
        break;
    }
    case k_EStreamingClientOptionBitrate:
    case k_EStreamingClientOptionBurst:
    case k_EStreamingClientOptionHardwareBitrateLimit:
        if (!BIntValue(p, 0, INT32_MAX, &n))
            return k_EOptionBad;
        if (p.m_pOption->m_eOption == k_EStreamingClientOptionBitrate) {
            p.m_Config.set_desired_bitrate_kbps((int32)n);
            p.m_bConfigChanged = true;
        } else if (p.m_pOption->m_eOption == k_EStreamingClientOptionBurst) {
            p.m_Caps.set_maximum_burst_bitrate_kbps((int32)n);
        } else {
            p.m_Caps.set_maximum_decode_bitrate_kbps((int32)n);
        }
        break;
    case k_EStreamingClientOptionControllerOverlayHotkey:
        if (strcmp(p.m_pszValue, "none") != 0 && GamepadButtonFromString(p.m_pszValue) < 0) {
            LogError("Couldn't use --controller-overlay-hotkey '%s': it takes none or a button name (south, east, "
                     "west, north, back, guide, start, leftshoulder, dpup, ...)\n",
                     p.m_pszValue);
            return k_EOptionBad;
        }
        p.m_Config.set_controller_overlay_hotkey(p.m_pszValue);
        p.m_bConfigChanged = true;
        break;
    default:
        break;
    }
    return k_EOptionTaken;
}

// Which of the three parts of the pass an option belongs to. Every option of the table is in one
// case here (the compiler warns of a row missing from the switch).
EOptionResult ApplyOption(OptionPass_t &p)
{
    // No option takes an empty value: it is a value left out (an empty variable in a script).
    if (p.m_pszValue && !*p.m_pszValue) {
        LogError("Couldn't use %s '': it takes %s\n", p.m_pOption->m_pszName, p.m_pOption->m_pszValue);
        return k_EOptionBad;
    }
    switch (p.m_pOption->m_eOption) {
    case k_EStreamingClientOptionServer:
    case k_EStreamingClientOptionTransport:
    case k_EStreamingClientOptionKeyFile:
    case k_EStreamingClientOptionKelvoID:
    case k_EStreamingClientOptionUniverse:
    case k_EStreamingClientOptionRealm:
    case k_EStreamingClientOptionRelay:
    case k_EStreamingClientOptionCert:
    case k_EStreamingClientOptionRootKey:
    case k_EStreamingClientOptionWebAPIHost:
    case k_EStreamingClientOptionWebCAFile:
    case k_EStreamingClientOptionQRNConfig:
    case k_EStreamingClientOptionQRNConfigHost:
    case k_EStreamingClientOptionQRNConfigCAFile:
    case k_EStreamingClientOptionTrustedWebHost:
    case k_EStreamingClientOptionGameID:
    case k_EStreamingClientOptionAppID:
    case k_EStreamingClientOptionStats:
        return ParseConnectionOption(p);
    case k_EStreamingClientOptionFullscreen:
    case k_EStreamingClientOptionWindowed:
    case k_EStreamingClientOptionSize:
    case k_EStreamingClientOptionGeometry:
    case k_EStreamingClientOptionDisplay:
    case k_EStreamingClientOptionDisplayIndex:
    case k_EStreamingClientOptionVsync:
    case k_EStreamingClientOptionNoVsync:
    case k_EStreamingClientOptionScale:
    case k_EStreamingClientOptionMouseScale:
    case k_EStreamingClientOptionAudioBufferSize:
    case k_EStreamingClientOptionD3D9:
    case k_EStreamingClientOptionD3D11:
    case k_EStreamingClientOptionGamepadUI:
    case k_EStreamingClientOptionPlatformOverlay:
        return ParsePresentationOption(p);
    case k_EStreamingClientOptionHWAccel:
    case k_EStreamingClientOptionNoHWAccel:
    case k_EStreamingClientOptionPerformanceIcons:
    case k_EStreamingClientOptionPerformanceOverlay:
    case k_EStreamingClientOptionEnableVideo:
    case k_EStreamingClientOptionDisableVideo:
    case k_EStreamingClientOptionEnableAudio:
    case k_EStreamingClientOptionDisableAudio:
    case k_EStreamingClientOptionEnableInput:
    case k_EStreamingClientOptionDisableInput:
    case k_EStreamingClientOptionEnableMicrophone:
    case k_EStreamingClientOptionDisableMicrophone:
    case k_EStreamingClientOptionEnableHEVC:
    case k_EStreamingClientOptionEnableAV1:
    case k_EStreamingClientOptionEnablePyrowave:
    case k_EStreamingClientOptionQuality:
    case k_EStreamingClientOptionCaptureRes:
    case k_EStreamingClientOptionFramerate:
    case k_EStreamingClientOptionBitrate:
    case k_EStreamingClientOptionBurst:
    case k_EStreamingClientOptionHardwareBitrateLimit:
    case k_EStreamingClientOptionControllerOverlayHotkey:
        return ParseStreamOption(p);
    // Read by the first pass (settings, locale), by the controller set-up (-nojoy), by the shell,
    // or answered before the pass (help, version); --appid is consumed and not used.
    case k_EStreamingClientOptionSettings:
    case k_EStreamingClientOptionSettingsData:
    case k_EStreamingClientOptionLocale:
    case k_EStreamingClientOptionNoJoy:
    case k_EStreamingClientOptionAutoconnect:
    case k_EStreamingClientOptionSkipUpdate:
    case k_EStreamingClientOptionHelp:
    case k_EStreamingClientOptionVersion:
        return k_EOptionTaken;
    }
    return k_EOptionTaken;
}

// Whether a text holds a run of at least nRun hex digits (what may be a mistyped session key,
// which is not repeated in a message).
bool BHasHexRun(const char *psz, size_t nRun)
{
    size_t n = 0;
    for (; *psz; ++psz) {
        n = isxdigit((unsigned char)*psz) ? n + 1 : 0;
        if (n >= nRun)
            return true;
    }
    return false;
}

// A session key can be mistyped by a digit or two; a run this long is not repeated in messages.
constexpr size_t k_nKeyLikeHexRun = 16;

// The positional argument: an invitation URL, the session key (hex digits only; their number is
// checked with the key), or neither, which is an error naming it (unless it may be a key).
bool BTakePositional(const char *pszPositional, const char *pszLastUnknown, CStreamingClientOptions &opts)
{
    if (strncmp(pszPositional, "http", 4) == 0 || strncmp(pszPositional, "kelvolink://", 12) == 0) {
        opts.m_sInvitationURL = pszPositional;
        return true;
    }
    if (*pszPositional && V_IsHexString(pszPositional, (int)strlen(pszPositional))) {
        opts.m_sSessionKeyHex = pszPositional;
        return true;
    }
    std::string sAfter = pszLastUnknown ? std::string(" (it follows '") + pszLastUnknown + "', which is no option)" : "";
    if (BHasHexRun(pszPositional, k_nKeyLikeHexRun))
        LogError("Couldn't use an argument that is neither an option nor a session key of 32 or 64 hex digits%s\n",
                 sAfter.c_str());
    else
        LogError("Couldn't use the argument '%s': it is no option, no session key (32 or 64 hex digits) and no "
                 "kelvolink:// invitation%s\n",
                 pszPositional, sAfter.c_str());
    return false;
}
} // namespace

int ParseStreamingClientOptions(CStreamClient &client, int argc, char **argv, CStreamingClientOptions &opts)
{
    OptionPass_t pass{client, opts, client.GetClientConfig(), client.GetClientCaps()};
    const char *pszPositional = nullptr;
    const char *pszLastUnknown = nullptr;
    int iPositional = argc;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') {
            pszPositional = argv[i];
            iPositional = i;
            break;
        }
        pass.m_pOption = FindStreamingClientOption(argv[i]);
        pszLastUnknown = nullptr;
        if (!pass.m_pOption) {
            // Options this program does not know are passed over, as launchers may add their own.
            LogWarning("Ignoring '%s': no such option (kelvolink streaming_client --help lists them)\n", argv[i]);
            pszLastUnknown = argv[i];
            continue;
        }
        pass.m_pszValue = nullptr;
        if (pass.m_pOption->m_pszValue) {
            if (i + 1 >= argc) {
                LogWarning("Ignoring %s at the end: it needs a value (%s)\n", argv[i], pass.m_pOption->m_pszValue);
                continue;
            }
            pass.m_pszValue = argv[++i];
        }
        if (ApplyOption(pass) == k_EOptionBad)
            return k_EStreamingClientExitBadArguments;
    }
    if (pszPositional && !BTakePositional(pszPositional, pszLastUnknown, opts))
        return k_EStreamingClientExitBadArguments;
    if (iPositional + 1 < argc)
        LogWarning("Ignoring the %d arguments after the %s: options go before it\n", argc - iPositional - 1,
                   opts.m_sInvitationURL.empty() ? "session key" : "invitation");

    if (pass.m_bConfigChanged)
        client.SetStreamingClientConfig(pass.m_Config, false);
    if (pass.m_bSave)
        client.SaveSettings();
    return k_EStreamingClientExitOK;
}

bool BApplyInvitationURL(const std::string &sURL, CStreamingClientOptions &opts, bool *pbBadValue)
{
    if (pbBadValue)
        *pbBadValue = false;
    std::vector<char> buf(sURL.begin(), sURL.end());
    buf.push_back('\0');
    CUtlVector<const char *> components;
    CURLParameters params;
    if (!V_ParseURL(buf.data(), components, params))
        return false;
    // The account id is the last path component (the host is the first); it and the game id are
    // numbers, and a link whose one or other is not is refused rather than read as 0.
    if (components.Count() > 1) {
        const char *pszAccount = components[components.Count() - 1];
        char *pEnd = nullptr;
        errno = 0;
        opts.m_unAccountID = strtoull(pszAccount, &pEnd, 0);
        if (!*pszAccount || *pEnd || errno != 0 || pszAccount[0] == '-') {
            LogError("Couldn't use the invitation: its account '%.40s' is no number\n", pszAccount);
            if (pbBadValue)
                *pbBadValue = true;
            return false;
        }
    }

    auto Value = [&](const char *pszKey, const char *pszDefault) {
        const char *psz = params.Find(pszKey);
        return std::string(psz ? psz : pszDefault);
    };
    const std::string sAppID = Value("appid", "0");
    char *pEnd = nullptr;
    errno = 0;
    const long long nAppID = strtoll(sAppID.c_str(), &pEnd, 10);
    if (sAppID.empty() || *pEnd || errno != 0 || nAppID < INT32_MIN || nAppID > UINT32_MAX) {
        LogError("Couldn't use the invitation: its appid '%.40s' is no number\n", sAppID.c_str());
        if (pbBadValue)
            *pbBadValue = true;
        return false;
    }
    opts.m_ulGameID = (uint64)(int64)(int32)(uint32)nAppID;
    std::string sCert = Value("cert", "");
    if (sCert.find('%') != std::string::npos) {
        std::vector<char> decoded(sCert.size() + 1);
        int n = V_URLDecodePlusAsSpace(decoded.data(), (int)decoded.size(), sCert.c_str(), (int)sCert.size());
        sCert.assign(decoded.data(), n > 0 ? (size_t)n : strnlen(decoded.data(), decoded.size()));
    }
    opts.m_sCertificate = sCert;
    opts.m_sSessionKeyHex = Value("auth", "");
    int eTransport = ParseStreamTransportName(Value("transport", "k_EStreamTransportNone").c_str());
    if (eTransport >= 0 && params.BHasKey("transport"))
        opts.m_eTransport = eTransport;
    opts.m_sRelay = Value("relay", "");
    std::string sLocale = Value("locale", "");
    if (!sLocale.empty())
        SetLocaleOrWarn(sLocale.c_str());
    opts.m_bInvitationMode = true;
    return true;
}

std::string InvitationURLFromLookupBody(const void *pBody, size_t cbBody)
{
    std::string sBody(pBody ? (const char *)pBody : "", pBody ? cbBody : 0);
    if (strncmp(sBody.c_str(), "kelvolink://", 12) != 0)
        return std::string();
    // The URL ends at a NUL; whitespace after it (a trailing newline) is not part of it.
    std::string s = sBody.c_str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string LookupInvitationURL(const std::string &sURL, int nTimeoutMs)
{
    std::string sLookup = sURL;
    for (size_t nPos = 0; (nPos = sLookup.find("/connect/", nPos)) != std::string::npos; nPos += 8)
        sLookup.replace(nPos, 9, "/lookup/");
    // The answer carries the session key: it is fetched over TLS only.
    if (strncmp(sLookup.c_str(), "https://", 8) != 0) {
        LogWarning("Not looking up an invitation that is not https\n");
        return std::string();
    }
    // The host the lookup asks, as the error line names it (the path may hold the key's lookup id).
    const std::string sHost = sLookup.substr(8, sLookup.find_first_of("/?#", 8) - 8);

    struct Lookup_t
    {
        std::atomic<bool> m_bDone{false};
        std::string m_sURL;
        // Why it found nothing; written before m_bDone.
        std::string m_sWhy;
    };
    auto pLookup = std::make_shared<Lookup_t>();
    CCURLRequestManager::GlobalAddRef();
    IWebRequest *pRequest = CreateWebRequest();
    if (pRequest)
        pRequest->SetFailureReportedByCaller();
    bool bStarted = pRequest && pRequest->Start(sLookup.c_str(), nullptr, [pLookup](IWebRequest *pReq) {
        if (pReq->GetState() == k_EWebRequestDone) {
            CUtlBuffer &body = pReq->GetResponseBody();
            pLookup->m_sURL = InvitationURLFromLookupBody(body.Base(), (size_t)body.TellPut());
            if (pLookup->m_sURL.empty())
                pLookup->m_sWhy = "its answer is no kelvolink:// link";
        } else {
            pLookup->m_sWhy = pReq->GetFailureReason();
        }
        pLookup->m_bDone.exchange(true);
    });
    for (int nWaited = 0; bStarted && !pLookup->m_bDone.load() && nWaited < nTimeoutMs && g_cQuitSignals.load() == 0;
         nWaited += 100)
        ThreadSleep(100);
    if (pRequest)
        pRequest->Release();
    CCURLRequestManager::GlobalRelease();
    std::string sWhy = !bStarted ? std::string("the request could not start")
                       : !pLookup->m_bDone.load() ? "no answer within " + std::to_string(nTimeoutMs / 1000) + " s"
                                                  : pLookup->m_sWhy;
    if (!pLookup->m_bDone.load() || pLookup->m_sURL.empty()) {
        LogError("Couldn't look up the invitation at %s: %s\n", sHost.c_str(), sWhy.empty() ? "it failed" : sWhy.c_str());
        return std::string();
    }
    return pLookup->m_sURL;
}

namespace {
// The program's decoders: libavcodec for compressed video, then Opus, raw audio and raw video.
IStreamDecoder *CreatePlayerDecoder(IStreamDecoderSession *pClient, IStreamPlayer *pPlayer, bool bVideo, int nCodec,
                                    int nA, int nB)
{
    if (IStreamDecoder *pDecoder = VideoStreamDecoderFactory(pClient, pPlayer, bVideo, nCodec, nA, nB))
        return pDecoder;
    return CreateAudioOrRawVideoDecoder(pClient, pPlayer, bVideo, nCodec, nA, nB);
}

// The key's hex text leaves the options wiped, on every way out of BTakeSessionKey.
void WipeSessionKeyText(CStreamingClientOptions &opts)
{
    explicit_bzero(opts.m_sSessionKeyHex.data(), opts.m_sSessionKeyHex.size());
    opts.m_sSessionKeyHex.clear();
}
} // namespace

bool BTakeSessionKey(CStreamingClientOptions &opts, std::vector<uint8> *pKey)
{
    pKey->clear();
    std::string sError;
    if (!opts.m_sKeyFile.empty()) {
        if (!opts.m_sSessionKeyHex.empty()) {
            LogError("Couldn't use --key-file: a session key was given as well\n");
            WipeSessionKeyText(opts);
            return false;
        }
        if (!BReadSessionKeyText(opts.m_sKeyFile.c_str(), &opts.m_sSessionKeyHex, &sError)) {
            LogError("Couldn't read the session key: %s\n", sError.c_str());
            return false;
        }
        // An empty file is no key: sent on, it would only fail the host's authentication.
        if (opts.m_sSessionKeyHex.empty()) {
            LogError("Couldn't read the session key: %s holds none\n",
                     opts.m_sKeyFile == "-" ? "standard input" : opts.m_sKeyFile.c_str());
            return false;
        }
    }
    bool bOK = opts.m_sSessionKeyHex.empty() || BParseStreamSessionKeyHex(opts.m_sSessionKeyHex, pKey, &sError);
    if (!bOK)
        LogError("Couldn't use the session key: %s\n", sError.c_str());
    WipeSessionKeyText(opts);
    return bOK;
}

int RunStreamingClient(int argc, char **argv)
{
    return StreamingClientMain(argc, argv);
}

namespace {
// The system's first preferred language, when it names a country too; failure is silent.
void ApplyPreferredLocale()
{
    SDL_Locale *pLocales = SDL_GetPreferredLocales();
    if (!pLocales)
        return;
    if (pLocales[0].language && pLocales[0].country) {
        char szLocale[64];
        snprintf(szLocale, sizeof(szLocale), "%s_%s", pLocales[0].language, pLocales[0].country);
        BSetLocale(GetCurrentLocale(), szLocale);
    }
    SDL_free(pLocales);
}

// Before exit: the log hooks go and SDL shuts down.
void EndStreamingClient()
{
    FlushTerminalRepeats();
    RemoveStreamClientLogHooks();
    SDL_Quit();
}

// An invitation link: the settings and relay configuration come from the preferences folder
// and the link (looked up when it is short) fills the options. Returns k_EStreamingClientExitOK;
// k_EStreamingClientExitBadArguments after the error line when the link's account or appid is no
// number; k_EStreamingClientExitFailed, with a message box shown, when the invitation cannot be
// found or read.
int ResolveInvitation(CStreamClient &client, CStreamingClientOptions &opts)
{
    client.SetSettingsPath(PrefFilePath("streaming_settings.bin").c_str());
    client.SetStatsPath(PrefFilePath("streaming_stats.bin").c_str());
    CUtlBuffer buf;
    if (BReadFileToBuffer(PrefFilePath("qrn_config.txt").c_str(), buf))
        SetRelayConfigTextFromBuffer(buf);
    std::string sURL = opts.m_sInvitationURL;
    if (sURL.find("appid=") == std::string::npos)
        sURL = LookupInvitationURL(sURL, k_nInvitationLookupTimeoutMs);
    bool bBadValue = false;
    if (!sURL.empty() && BApplyInvitationURL(sURL, opts, &bBadValue))
        return k_EStreamingClientExitOK;
    if (bBadValue)
        return k_EStreamingClientExitBadArguments;
    const LocaleCatalog_t &loc = GetCurrentLocale();
    CStreamPlayer::ShowMessageBox(Localize(loc, "Streaming Error"),
                                  Localize(loc, "Couldn't locate Farcast invitation, please request a new one"), nullptr);
    return k_EStreamingClientExitFailed;
}

// The player, made and set from the options before its Init; the caller owns it.
CStreamPlayer *CreateConfiguredPlayer(CStreamClient &client, const CStreamingClientOptions &opts)
{
    CStreamPlayer *pPlayer = new CStreamPlayer(&client, opts.m_nUniverse, opts.m_nRealm);
    pPlayer->SetGameID(opts.m_ulGameID);
    pPlayer->SetDisplayIndex(opts.m_nDisplayIndex);
    pPlayer->SetVSync(opts.m_bVsync);
    pPlayer->SetMouseSpeedScale(opts.m_flMouseScale);
    pPlayer->SetDisplayScale(opts.m_flDisplayScale);
    pPlayer->SetInvitationMode(opts.m_bInvitationMode);
    pPlayer->SetGamepadUI(opts.m_bGamepadUI);
    pPlayer->SetPlatformOverlay(opts.m_bPlatformOverlay);
    pPlayer->SetRendererName(opts.m_sRendererName.c_str());
    pPlayer->SetAudioBufferSize(opts.m_nAudioBufferSize);
    return pPlayer;
}

// A connection that failed: error 4 shown, and when its signals needed the remote-client service
// and the service was never reached, a line that says so (the relay or host it names was not
// what failed).
void ReportConnectionFailed(CStreamClient &client, CStreamPlayer *pPlayer, const CStreamingClientOptions &opts)
{
    if (client.BSignallingServiceUnreached())
        LogError("Couldn't reach the remote-client service at %s, which carries the connection's signals to the host\n",
                 GetWebAPIBaseURL(opts.m_nUniverse, false, opts.m_nRealm).Get());
    pPlayer->ShowError(4);
}

// While connecting, a line at least this often says what the client waits for (16.16: 2 s).
constexpr uint32 k_unWaitLinePeriod = 0x20000;

// What the connection waits for, and how long it still waits (unLeft, 16.16 stream time).
void LogWaitingLine(CStreamClient &client, const CStreamingClientOptions &opts, uint32 unLeft)
{
    const double flLeft = double(unLeft) / 65536.0;
    char szAddress[64];
    opts.m_adrServer.ToString(szAddress, sizeof(szAddress));
    if (opts.m_eTransport == k_nStreamTransportUDP || opts.m_eTransport == k_nStreamTransportUDP_KNL)
        LogMessage("Waiting for the host at %s to answer (giving up in %.0f s)\n", szAddress, flLeft);
    else if (client.BSignallingServiceUnreached())
        LogMessage("Waiting for the remote-client service, which carries the signals to the host (giving up in %.0f s)\n",
                   flLeft);
    else
        LogMessage("Waiting for the relay or peer-to-peer route to the host (giving up in %.0f s)\n", flLeft);
}

void OnQuitSignal(int nSignal)
{
    g_nQuitSignal.store(nSignal);
    g_cQuitSignals.fetch_add(1);
}

// Installs the quit-signal handlers for one run (SDL is told to leave the signals alone, which
// it would otherwise turn into a quit event of its own only once its video starts) and puts back
// what was there before. Main thread.
class CQuitSignals
{
public:
    CQuitSignals()
    {
        g_nQuitSignal.store(0);
        g_cQuitSignals.store(0);
        g_cQuitSignalsHandled = 0;
        const char *pszHint = SDL_GetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
        m_bHadHint = pszHint != nullptr;
        m_sHint = pszHint ? pszHint : "";
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        struct sigaction action = {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_OldInt);
        sigaction(SIGTERM, &action, &m_OldTerm);
    }
    ~CQuitSignals()
    {
        sigaction(SIGINT, &m_OldInt, nullptr);
        sigaction(SIGTERM, &m_OldTerm, nullptr);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, m_bHadHint ? m_sHint.c_str() : nullptr);
    }
    CQuitSignals(const CQuitSignals &) = delete;
    CQuitSignals &operator=(const CQuitSignals &) = delete;

private:
    struct sigaction m_OldInt = {}, m_OldTerm = {};
    bool m_bHadHint = false;
    std::string m_sHint;
};

// Each quit signal not yet acted on asks the player to quit, as closing its window does (a
// second one ends a stream whose host was asked to stop its game and did not).
void ActOnQuitSignals(CStreamPlayer *pPlayer)
{
    const int cSignals = g_cQuitSignals.load();
    if (cSignals == g_cQuitSignalsHandled)
        return;
    g_cQuitSignalsHandled = cSignals;
    LogMessage("Ending the stream: %s received\n", g_nQuitSignal.load() == SIGINT ? "SIGINT" : "SIGTERM");
    pPlayer->RequestQuit();
}

// One pass of the session and of the player; a pass that drew nothing sleeps a millisecond.
void RunClientAndPlayerFrame(CStreamClient &client, CStreamPlayer *pPlayer)
{
    ActOnQuitSignals(pPlayer);
    client.RunFrame();
    if (!pPlayer->RunFrame())
        ThreadSleep(1);
}

// Connects to the first server address and runs the session to its end. True when the session
// got past authentication (a stream); false when the connection failed (error 4 shown) or the
// host refused the session.
bool BConnectAndStream(CStreamClient &client, CStreamPlayer *pPlayer, const CStreamingClientOptions &opts)
{
    CIPAndPort adrFirst;
    client.BGetServerAddress(0, &adrFirst);
    bool bAllowP2P = pPlayer->BAllowP2P();
    if (!client.Connect(opts.m_eTransport, opts.m_nUniverse, opts.m_nRealm, opts.m_unAccountID, adrFirst,
                        opts.m_sRelay.c_str(), opts.m_sCertificate.c_str(), bAllowP2P)) {
        ReportConnectionFailed(client, pPlayer, opts);
        return false;
    }
    const uint32 unStart = GetStreamTimestamp();
    const uint32 unDeadline = unStart + k_unConnectTimeout;
    uint32 unNextWaitLine = unStart;
    while (client.GetSessionState() == k_ESessionStateConnecting && (int32)(GetStreamTimestamp() - unDeadline) < 0) {
        if ((int32)(GetStreamTimestamp() - unNextWaitLine) >= 0) {
            LogWaitingLine(client, opts, unDeadline - GetStreamTimestamp());
            unNextWaitLine += k_unWaitLinePeriod;
        }
        RunClientAndPlayerFrame(client, pPlayer);
    }
    // Still connecting at the limit, or back to idle straight from connecting (the session gave
    // up by itself): the connection failed, unless a quit signal ended it.
    if (g_cQuitSignals.load() != 0 && client.GetSessionState() == k_ESessionStateIdle)
        return false;
    if (client.GetSessionState() == k_ESessionStateConnecting || client.GetSessionState() == k_ESessionStateIdle) {
        ReportConnectionFailed(client, pPlayer, opts);
        return false;
    }
    // Only a session that got past authentication counts as a stream: one the host refused ends
    // like a failed connection.
    bool bStreamed = false;
    while (client.GetSessionState() != k_ESessionStateIdle) {
        bStreamed = bStreamed || client.GetSessionState() >= k_ESessionStateNegotiating;
        RunClientAndPlayerFrame(client, pPlayer);
    }
    // A host that fell silent (killed, unplugged) ends the stream without a word of its own; such
    // a stream did not run to its end.
    if (client.BLostHostConnection()) {
        pPlayer->ShowConnectionLost();
        return false;
    }
    return bStreamed;
}

// With the player initialised: its first frame is drawn, the session key and the server address
// go to the client, then the stream runs. True as BConnectAndStream; false without a transport
// (error 3 shown).
bool BStreamWithPlayer(CStreamClient &client, CStreamPlayer *pPlayer, const CStreamingClientOptions &opts,
                       std::vector<uint8> &vecSessionKey)
{
    client.SetUseThreads(true);
    if (!vecSessionKey.empty()) {
        client.SetSessionKey(vecSessionKey.data(), (uint32)vecSessionKey.size());
        explicit_bzero(vecSessionKey.data(), vecSessionKey.size());
    }
    // UDP through the networking library goes to the server address as direct UDP does.
    if (opts.m_eTransport == k_nStreamTransportUDP || opts.m_eTransport == k_nStreamTransportUDP_KNL) {
        client.AddServerAddress(opts.m_adrServer);
    } else if (opts.m_eTransport == 0) {
        pPlayer->ShowError(3);
        return false;
    }
    // The start-up screen's first frame is drawn before connecting: its one-time work (the
    // renderer's first present, the UI font) can take seconds on a slow GPU driver, and the main
    // thread, which answers the host's handshake, must not spend them while the connection's
    // inactivity limit runs.
    pPlayer->RunFrame();
    return BConnectAndStream(client, pPlayer, opts);
}
} // namespace

namespace {
// --help or --version among the options (values of options are not looked at): the text is
// printed and true returned. Nothing else runs for them, not even the log.
bool BAnsweredHelpOrVersion(int argc, char **argv)
{
    for (int i = 1; i < argc && argv[i][0] == '-'; ++i) {
        const StreamingClientOption_t *pOption = FindStreamingClientOption(argv[i]);
        if (!pOption)
            continue;
        if (pOption->m_eOption == k_EStreamingClientOptionHelp) {
            fputs(FormatStreamingClientHelp().c_str(), stdout);
            return true;
        }
        if (pOption->m_eOption == k_EStreamingClientOptionVersion) {
            puts(GetKelvoLinkVersionText());
            return true;
        }
        if (pOption->m_pszValue)
            ++i;
    }
    return false;
}

// What the parsed command line still lacks for its transport: a server address for the
// transports that go to one, a session key for every transport. False after the error line.
bool BHaveWhatTheTransportNeeds(const CStreamingClientOptions &opts, const std::vector<uint8> &vecSessionKey)
{
    if (opts.m_eTransport == 0)
        return true;
    const char *pszTransport = GetStreamTransportName(opts.m_eTransport);
    const bool bToServer = opts.m_eTransport == k_nStreamTransportUDP || opts.m_eTransport == k_nStreamTransportUDP_KNL;
    if (bToServer && !opts.m_adrServer.BIsValid()) {
        LogError("--server is needed for %s\n", pszTransport);
        return false;
    }
    if (vecSessionKey.empty()) {
        LogError("A session key is needed for %s: --key-file PATH, --key-file - (standard input), or the key as the "
                 "last argument\n",
                 pszTransport);
        return false;
    }
    return true;
}
} // namespace

int StreamingClientMain(int argc, char **argv)
{
    if (BAnsweredHelpOrVersion(argc, argv))
        return k_EStreamingClientExitOK;
    CQuitSignals quitSignals;
    // What an earlier run in this process could not show and nobody took is not this run's.
    ClearUnshownStreamMessages();
    RegisterVideoDecoding();
    RegisterVideoAccelerators();
    SetStreamDecoderFactory(CreatePlayerDecoder);
    CStreamClient client;
    tzset();
    // Asked before the log writes its first line: a folder that cannot be made is said here,
    // since the log's own writer asks for it without saying so.
    (void)GetPrefPath();
    InstallStreamClientLogHooks(&client);
    ApplyPreferredLocale();

    CStreamingClientOptions opts;
    int nExit = BParseStreamingClientFirstPass(client, argc, argv) ? ParseStreamingClientOptions(client, argc, argv, opts)
                                                                    : k_EStreamingClientExitBadArguments;
    if (nExit != k_EStreamingClientExitOK) {
        EndStreamingClient();
        return nExit;
    }
    if (!opts.m_sInvitationURL.empty() && (nExit = ResolveInvitation(client, opts)) != k_EStreamingClientExitOK) {
        EndStreamingClient();
        return nExit;
    }
    // The session key is checked before anything is sent: a key the host cannot match would
    // only show as a failed authentication.
    std::vector<uint8> vecSessionKey;
    if (!BTakeSessionKey(opts, &vecSessionKey) || !BHaveWhatTheTransportNeeds(opts, vecSessionKey)) {
        if (!vecSessionKey.empty())
            explicit_bzero(vecSessionKey.data(), vecSessionKey.size());
        EndStreamingClient();
        return k_EStreamingClientExitBadArguments;
    }

    client.GetClientCaps().set_form_factor(k_nStreamDeviceFormFactorComputer);
    CStreamPlayer *pPlayer = CreateConfiguredPlayer(client, opts);
    bool bStreamed = pPlayer->Init() && BStreamWithPlayer(client, pPlayer, opts, vecSessionKey);

    client.Shutdown();
    pPlayer->Shutdown();
    delete pPlayer;
    DRMDisplay_Shutdown();
    CDRMDisplay::Destroy();
    ShutdownStreamSocketManager();
    // The stream is over and no transport is left: the library's client objects go.
    KelvoNetworkingSocketsLib::KelvoDatagramClient_Kill();
    EndStreamingClient();
    if (g_cQuitSignals.load() != 0)
        return k_EStreamingClientExitSignalBase + g_nQuitSignal.load();
    return bStreamed ? k_EStreamingClientExitOK : k_EStreamingClientExitFailed;
}

void FormatBuildTimestamp(const char *pszDate, const char *pszTime, char *pszOut, size_t cubOut)
{
    if (!pszOut || cubOut == 0)
        return;
    static const char *const s_rgpszMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char *pszSafeDate = pszDate ? pszDate : "";
    const size_t cchDate = strlen(pszSafeDate);
    int nMonth = 13;
    for (int i = 0; i < 12; ++i) {
        if (cchDate >= 3 && strncasecmp(pszSafeDate, s_rgpszMonths[i], 3) == 0) {
            nMonth = i + 1;
            break;
        }
    }
    // The fields are read only where the text reaches them.
    const int nDay = cchDate > 4 ? atoi(pszSafeDate + 4) : 0;
    const int nYear = cchDate > 7 ? atoi(pszSafeDate + 7) : 0;
    int nHours = 0, nMinutes = 0, nSeconds = 0;
    if (pszTime)
        sscanf(pszTime, "%02d:%02d:%02d", &nHours, &nMinutes, &nSeconds);
    snprintf(pszOut, cubOut, "%04d%02d%02d%02d%02d%02d", nYear, nMonth, nDay, nHours, nMinutes, nSeconds);
}
