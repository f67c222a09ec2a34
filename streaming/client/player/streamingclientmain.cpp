#include "streaming/client/player/streamingclientmain.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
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
#include "streaming/client/player/streamclientlog.h"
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

bool BParseSize(const char *psz, int *pW, int *pH)
{
    return sscanf(psz, "%dx%d", pW, pH) == 2;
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

void ParseStreamingClientFirstPass(CStreamClient &client, int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *pszArg = argv[i];
        if (i + 1 >= argc)
            break;
        if (strcmp(pszArg, "--settings") == 0) {
            client.SetSettingsPath(WithoutQuotes(argv[++i]).c_str());
        } else if (strcmp(pszArg, "--settingsdata") == 0) {
            std::vector<uint8> bytes = HexToBytes(argv[++i]);
            CStreamingClientConfig config;
            if (config.ParseFromArray(bytes.data(), (int)bytes.size()))
                client.SetStreamingClientConfig(config, false);
        } else if (strcmp(pszArg, "--locale") == 0) {
            SetLocaleOrWarn(argv[++i]);
        }
    }
}

namespace
{
// One option of the option pass: the option, its value (the next argument, null when there is
// none: an option that needs one is then not matched and so ignored), and what the pass gathers.
struct OptionPass_t
{
    CStreamClient &m_Client;
    CStreamingClientOptions &m_Opts;
    CStreamingClientConfig m_Config;
    CStreamingClientCaps &m_Caps;
    bool m_bSave = false;
    bool m_bConfigChanged = false;
    const char *m_pszArg = nullptr;
    const char *m_pszValue = nullptr;
    // Set when the option took its value (the pass then skips it).
    bool m_bValueTaken = false;

    bool Is(const char *pszName) const { return strcmp(m_pszArg, pszName) == 0; }
    bool IsValue(const char *pszName) const { return m_pszValue && strcmp(m_pszArg, pszName) == 0; }
    // The value of an option matched by IsValue, taken.
    const char *Take()
    {
        m_bValueTaken = true;
        return m_pszValue;
    }
};

enum EOptionResult
{
    k_EOptionNotMine = 0,
    k_EOptionTaken = 1,
    // A value that cannot be used: the error line is logged, the pass ends with bad arguments.
    k_EOptionBad = 2,
};

// Where to connect and what the connection and its web requests use.
EOptionResult ParseConnectionOption(OptionPass_t &p)
{
    if (p.IsValue("--server")) {
        const char *pszValue = p.Take();
        CIPAddress adr;
        uint16 nPort = 0;
        if (!adr.BSetFromString(pszValue, &nPort)) {
            LogError("Couldn't parse IP address '%s'\n", pszValue);
            return k_EOptionBad;
        }
        p.m_Opts.m_adrServer = CIPAndPort(adr, nPort ? nPort : k_nDefaultStreamPort);
    } else if (p.IsValue("--universe")) {
        p.m_Opts.m_nUniverse = V_atoi(p.Take());
    } else if (p.IsValue("--realm")) {
        p.m_Opts.m_nRealm = V_atoi(p.Take());
    } else if (p.IsValue("--kelvoid")) {
        p.m_Opts.m_unAccountID = strtoull(p.Take(), nullptr, 0);
    } else if (p.IsValue("--transport")) {
        const char *pszValue = p.Take();
        int eTransport = ParseStreamTransportName(pszValue);
        if (eTransport < 0) {
            LogError("Couldn't parse transport '%s'\n", pszValue);
            return k_EOptionBad;
        }
        p.m_Opts.m_eTransport = eTransport;
    } else if (p.IsValue("--relay")) {
        p.m_Opts.m_sRelay = p.Take();
    } else if (p.IsValue("--cert")) {
        p.m_Opts.m_sCertificate = p.Take();
    } else if (p.IsValue("--settings") || p.IsValue("--settingsdata") || p.IsValue("--locale") || p.IsValue("--appid")) {
        // Read by the first pass.
        p.Take();
    } else if (p.IsValue("--web-api-host")) {
        // Where the web requests of either realm go (host[:port]): tests point them at their
        // loopback stand-ins.
        const char *pszHost = p.Take();
        SetWebAPIHost(k_EWebAPIHostPublic, pszHost);
        SetWebAPIHost(k_EWebAPIHostChina, pszHost);
    } else if (p.IsValue("--root-key")) {
        // The networking library's trusted root (OpenSSH public-key text): certificates of the
        // relay and P2P transport chain to it. None is built in; tests give their own.
        KelvoNetworkingSocketsLib::KelvoDatagram_SetRootKeyText(p.Take());
    } else if (p.IsValue("--web-ca-file")) {
        // One more PEM file of certificate authorities for the web requests (a test host's).
        SetWebRequestExtraCAFile(WithoutQuotes(p.Take()).c_str());
    } else if (p.IsValue("--qrn-config-host")) {
        // Where the relay client fetches its relay network configuration (host[:port]), when
        // that is not the web-API host (a stand-in of its own).
        SetNetworkConfigHost(p.Take());
    } else if (p.IsValue("--qrn-config-ca-file")) {
        // The PEM file of that host's certificate authority.
        SetWebRequestConfigCAFile(WithoutQuotes(p.Take()).c_str());
    } else if (p.IsValue("--trusted-web-host")) {
        // One more host whose profile and avatar locations of a shared session are fetched.
        AddMiniProfileTrustedHost(p.Take());
    } else if (p.IsValue("--stats")) {
        p.m_Client.SetStatsPath(WithoutQuotes(p.Take()).c_str());
    } else if (p.IsValue("--qrn_config")) {
        CUtlBuffer buf;
        if (BReadFileToBuffer(WithoutQuotes(p.Take()).c_str(), buf))
            SetRelayConfigTextFromBuffer(buf);
    } else if (p.IsValue("--key-file")) {
        // The key's hex text from a file or, for "-", standard input: a key on the command line
        // can be read by every local user.
        p.m_Opts.m_sKeyFile = p.Take();
    } else if (p.IsValue("--gameid")) {
        p.m_Opts.m_ulGameID = strtoull(p.Take(), nullptr, 0);
    } else {
        return k_EOptionNotMine;
    }
    return k_EOptionTaken;
}

// The window, the renderer, audio output and the pointer.
EOptionResult ParsePresentationOption(OptionPass_t &p)
{
    if (p.IsValue("--display") || p.IsValue("--display_index")) {
        p.m_Opts.m_nDisplayIndex = V_atoi(p.Take());
        p.m_Config.clear_window_position_x();
        p.m_Config.clear_window_position_y();
        p.m_bConfigChanged = p.m_bSave = true;
    } else if (p.Is("--fullscreen") || p.Is("--windowed")) {
        p.m_Config.set_windowed(p.Is("--windowed"));
        p.m_bConfigChanged = p.m_bSave = true;
    } else if (p.IsValue("--size") || p.IsValue("--geometry")) {
        int w = 0, h = 0;
        if (BParseSize(p.Take(), &w, &h) && w > 0 && h > 0) {
            p.m_Config.set_window_width(w);
            p.m_Config.set_window_height(h);
            p.m_bConfigChanged = p.m_bSave = true;
        }
    } else if (p.Is("--vsync") || p.Is("--novsync")) {
        p.m_Opts.m_bVsync = p.Is("--vsync");
    } else if (p.IsValue("--scale")) {
        p.m_Opts.m_flDisplayScale = (float)atof(p.Take());
    } else if (p.IsValue("--mousescale")) {
        p.m_Opts.m_flMouseScale = (float)atof(p.Take());
    } else if (p.IsValue("--audio-buffer-size")) {
        p.m_Opts.m_nAudioBufferSize = V_atoi(p.Take());
    } else if (p.Is("--d3d9")) {
        p.m_Opts.m_sRendererName = "direct3d";
    } else if (p.Is("--d3d11")) {
        p.m_Opts.m_sRendererName = "direct3d11";
    } else if (p.Is("-gamepadui")) {
        p.m_Opts.m_bGamepadUI = true;
    } else if (p.Is("-kelvo-overlay")) {
        p.m_Opts.m_bPlatformOverlay = true;
    } else {
        return k_EOptionNotMine;
    }
    return k_EOptionTaken;
}

// A switch of the streaming settings: Enable (--enable-NAME) or its pair (--disable-NAME).
bool BParseStreamSwitch(OptionPass_t &p)
{
    struct Switch_t
    {
        const char *m_pszOn;
        const char *m_pszOff;
        void (CStreamingClientConfig::*m_pfnSet)(bool);
    };
    static const Switch_t k_rgSwitches[] = {
        {"--hwaccel", "--nohwaccel", &CStreamingClientConfig::set_enable_hardware_decoding},
        {"--performance-icons", nullptr, &CStreamingClientConfig::set_enable_performance_icons},
        {"--performance-overlay", nullptr, &CStreamingClientConfig::set_enable_performance_overlay},
        {"--enable-video", "--disable-video", &CStreamingClientConfig::set_enable_video_streaming},
        {"--enable-audio", "--disable-audio", &CStreamingClientConfig::set_enable_audio_streaming},
        {"--enable-input", "--disable-input", &CStreamingClientConfig::set_enable_input_streaming},
        {"--enable-microphone", "--disable-microphone", &CStreamingClientConfig::set_enable_microphone_streaming},
        {"--enable-hevc", nullptr, &CStreamingClientConfig::set_enable_video_hevc},
        {"--enable-av1", nullptr, &CStreamingClientConfig::set_enable_video_av1},
        {"--enable-pyrowave", nullptr, &CStreamingClientConfig::set_enable_video_pyrowave},
    };
    for (const Switch_t &sw : k_rgSwitches) {
        bool bOn = p.Is(sw.m_pszOn);
        if (!bOn && !(sw.m_pszOff && p.Is(sw.m_pszOff)))
            continue;
        (p.m_Config.*sw.m_pfnSet)(bOn);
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
    if (p.IsValue("--quality")) {
        int nQuality = V_atoi(p.Take());
        if (EStreamQualityPreference_IsValid(nQuality)) {
            p.m_Config.set_quality((EStreamQualityPreference)nQuality);
            p.m_bConfigChanged = true;
        } else {
            LogWarning("Ignoring quality %d\n", nQuality);
        }
    } else if (p.IsValue("--captureres")) {
        int w = 0, h = 0;
        if (BParseSize(p.Take(), &w, &h)) {
            p.m_Config.set_desired_resolution_x(w);
            p.m_Config.set_desired_resolution_y(h);
            p.m_bConfigChanged = true;
        }
    } else if (p.IsValue("--framerate")) {
        float f = (float)atof(p.Take());
        p.m_Config.set_desired_framerate_numerator((uint32)lroundf(f * 100.0f));
        p.m_Config.set_desired_framerate_denominator(100);
        p.m_bConfigChanged = true;
    } else if (p.IsValue("--bitrate")) {
        p.m_Config.set_desired_bitrate_kbps(V_atoi(p.Take()));
        p.m_bConfigChanged = true;
    } else if (p.IsValue("--burst")) {
        p.m_Caps.set_maximum_burst_bitrate_kbps(V_atoi(p.Take()));
    } else if (p.IsValue("--hardwarebitratelimit")) {
        p.m_Caps.set_maximum_decode_bitrate_kbps(V_atoi(p.Take()));
    } else if (p.IsValue("--controller-overlay-hotkey")) {
        p.m_Config.set_controller_overlay_hotkey(p.Take());
        p.m_bConfigChanged = true;
    } else {
        return k_EOptionNotMine;
    }
    return k_EOptionTaken;
}
} // namespace

int ParseStreamingClientOptions(CStreamClient &client, int argc, char **argv, CStreamingClientOptions &opts)
{
    OptionPass_t pass{client, opts, client.GetClientConfig(), client.GetClientCaps()};
    const char *pszPositional = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') {
            pszPositional = argv[i];
            break;
        }
        pass.m_pszArg = argv[i];
        pass.m_pszValue = i + 1 < argc ? argv[i + 1] : nullptr;
        pass.m_bValueTaken = false;
        EOptionResult eResult = ParseConnectionOption(pass);
        if (eResult == k_EOptionNotMine)
            eResult = ParsePresentationOption(pass);
        if (eResult == k_EOptionNotMine)
            eResult = ParseStreamOption(pass);
        // Anything else starting with '-' is ignored.
        if (eResult == k_EOptionBad)
            return k_EStreamingClientExitBadArguments;
        if (pass.m_bValueTaken)
            ++i;
    }

    if (pass.m_bConfigChanged)
        client.SetStreamingClientConfig(pass.m_Config, false);
    if (pass.m_bSave)
        client.SaveSettings();

    if (pszPositional) {
        if (strncmp(pszPositional, "http", 4) != 0 && strncmp(pszPositional, "kelvolink://", 12) != 0)
            opts.m_sSessionKeyHex = pszPositional;
        else
            opts.m_sInvitationURL = pszPositional;
    }
    return k_EStreamingClientExitOK;
}

bool BApplyInvitationURL(const std::string &sURL, CStreamingClientOptions &opts)
{
    std::vector<char> buf(sURL.begin(), sURL.end());
    buf.push_back('\0');
    CUtlVector<const char *> components;
    CURLParameters params;
    if (!V_ParseURL(buf.data(), components, params))
        return false;
    // The account id is the last path component (the host is the first).
    if (components.Count() > 1)
        opts.m_unAccountID = strtoull(components[components.Count() - 1], nullptr, 0);

    auto Value = [&](const char *pszKey, const char *pszDefault) {
        const char *psz = params.Find(pszKey);
        return std::string(psz ? psz : pszDefault);
    };
    opts.m_ulGameID = (uint64)(int64)V_atoi(Value("appid", "0").c_str());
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

    struct Lookup_t
    {
        std::atomic<bool> m_bDone{false};
        std::string m_sURL;
    };
    auto pLookup = std::make_shared<Lookup_t>();
    CCURLRequestManager::GlobalAddRef();
    IWebRequest *pRequest = CreateWebRequest();
    bool bStarted = pRequest && pRequest->Start(sLookup.c_str(), nullptr, [pLookup](IWebRequest *pReq) {
        if (pReq->GetState() == k_EWebRequestDone) {
            CUtlBuffer &body = pReq->GetResponseBody();
            pLookup->m_sURL = InvitationURLFromLookupBody(body.Base(), (size_t)body.TellPut());
        }
        pLookup->m_bDone.exchange(true);
    });
    for (int nWaited = 0; bStarted && !pLookup->m_bDone.load() && nWaited < nTimeoutMs; nWaited += 100)
        ThreadSleep(100);
    if (pRequest)
        pRequest->Release();
    CCURLRequestManager::GlobalRelease();
    if (!pLookup->m_bDone.load())
        return std::string();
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
} // namespace

bool BTakeSessionKey(CStreamingClientOptions &opts, std::vector<uint8> *pKey)
{
    pKey->clear();
    std::string sError;
    if (!opts.m_sKeyFile.empty()) {
        if (!opts.m_sSessionKeyHex.empty()) {
            LogError("Couldn't use --key-file: a session key was given as well\n");
            return false;
        }
        if (!BReadSessionKeyText(opts.m_sKeyFile.c_str(), &opts.m_sSessionKeyHex, &sError)) {
            LogError("Couldn't read the session key: %s\n", sError.c_str());
            return false;
        }
    }
    bool bOK = opts.m_sSessionKeyHex.empty() || BParseStreamSessionKeyHex(opts.m_sSessionKeyHex, pKey, &sError);
    if (!bOK)
        LogError("Couldn't use the session key: %s\n", sError.c_str());
    explicit_bzero(opts.m_sSessionKeyHex.data(), opts.m_sSessionKeyHex.size());
    opts.m_sSessionKeyHex.clear();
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
    RemoveStreamClientLogHooks();
    SDL_Quit();
}

// An invitation link: the settings and relay configuration come from the preferences folder
// and the link (looked up when it is short) fills the options. False, with a message box shown,
// when the invitation cannot be found or applied.
bool BResolveInvitation(CStreamClient &client, CStreamingClientOptions &opts)
{
    std::string sFolder = GetPrefPath();
    client.SetSettingsPath((sFolder + "streaming_settings.bin").c_str());
    client.SetStatsPath((sFolder + "streaming_stats.bin").c_str());
    CUtlBuffer buf;
    if (BReadFileToBuffer((sFolder + "qrn_config.txt").c_str(), buf))
        SetRelayConfigTextFromBuffer(buf);
    std::string sURL = opts.m_sInvitationURL;
    if (sURL.find("appid=") == std::string::npos)
        sURL = LookupInvitationURL(sURL, k_nInvitationLookupTimeoutMs);
    if (!sURL.empty() && BApplyInvitationURL(sURL, opts))
        return true;
    const LocaleCatalog_t &loc = GetCurrentLocale();
    CStreamPlayer::ShowMessageBox(Localize(loc, "Streaming Error"),
                                  Localize(loc, "Couldn't locate Farcast invitation, please request a new one"), nullptr);
    return false;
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

// One pass of the session and of the player; a pass that drew nothing sleeps a millisecond.
void RunClientAndPlayerFrame(CStreamClient &client, CStreamPlayer *pPlayer)
{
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
        pPlayer->ShowError(4);
        return false;
    }
    uint32 unDeadline = GetStreamTimestamp() + k_unConnectTimeout;
    while (client.GetSessionState() == k_ESessionStateConnecting && (int32)(GetStreamTimestamp() - unDeadline) < 0)
        RunClientAndPlayerFrame(client, pPlayer);
    // Still connecting at the limit, or back to idle straight from connecting (the session gave
    // up by itself): the connection failed.
    if (client.GetSessionState() == k_ESessionStateConnecting || client.GetSessionState() == k_ESessionStateIdle) {
        pPlayer->ShowError(4);
        return false;
    }
    // Only a session that got past authentication counts as a stream: one the host refused ends
    // like a failed connection.
    bool bStreamed = false;
    while (client.GetSessionState() != k_ESessionStateIdle) {
        bStreamed = bStreamed || client.GetSessionState() >= k_ESessionStateNegotiating;
        RunClientAndPlayerFrame(client, pPlayer);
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

int StreamingClientMain(int argc, char **argv)
{
    RegisterVideoDecoding();
    RegisterVideoAccelerators();
    SetStreamDecoderFactory(CreatePlayerDecoder);
    CStreamClient client;
    tzset();
    InstallStreamClientLogHooks(&client);
    ApplyPreferredLocale();

    CStreamingClientOptions opts;
    ParseStreamingClientFirstPass(client, argc, argv);
    int nExit = ParseStreamingClientOptions(client, argc, argv, opts);
    if (nExit != k_EStreamingClientExitOK) {
        EndStreamingClient();
        return nExit;
    }
    if (!opts.m_sInvitationURL.empty() && !BResolveInvitation(client, opts)) {
        EndStreamingClient();
        return k_EStreamingClientExitFailed;
    }
    // The session key is checked before anything is sent: a key the host cannot match would
    // only show as a failed authentication.
    std::vector<uint8> vecSessionKey;
    if (!BTakeSessionKey(opts, &vecSessionKey)) {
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
    return bStreamed ? k_EStreamingClientExitOK : k_EStreamingClientExitFailed;
}
