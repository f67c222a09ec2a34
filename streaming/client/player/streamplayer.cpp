#include "streaming/client/player/streamplayer.h"

#include "common/hid/hiddevicesdlgamepad.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/web/webrequestmanager.h"
#include "kbase/dbg.h"
#include "streaming/client/servers/appimages.h"
#include "kbase/platformtime.h"
#include "kbase/sysinfo.h"
#include "streaming/client/decode/drm/drmdisplay.h"
#include "streaming/client/player/audio/alsamessages.h"
#include "streaming/client/player/video/waylandmessages.h"
#include "streaming/client/player/streamendreport.h"
#include "streaming/client/player/input/keycodes.h"
#include "streaming/client/player/streamingclientmain.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"
#include "tstdlib/langs.h"

namespace {

bool DefaultMessageBox(const char *pszTitle, const char *pszText, SDL_Window *pParent)
{
    return SDL_ShowSimpleMessageBox(0, pszTitle, pszText, pParent) == 0;
}

StreamPlayerMessageBox_t s_pfnMessageBox = DefaultMessageBox;

// Events are taken from SDL's queue at most this often (16.16 stream time: 0.004 s).
constexpr int32 k_nEventPumpInterval = 0x106;

std::string Trimmed(std::string s)
{
    size_t nStart = s.find_first_not_of(" \t\r\n");
    if (nStart == std::string::npos)
        return std::string();
    size_t nEnd = s.find_last_not_of(" \t\r\n");
    return s.substr(nStart, nEnd - nStart + 1);
}

std::string FormatOne(const char *pszFormat, const char *pszArg)
{
    // Translated formats hold exactly one %s; the argument is data.
    char szText[1024];
    snprintf(szText, sizeof(szText), pszFormat, pszArg ? pszArg : "");
    return szText;
}

} // namespace

void SetStreamPlayerMessageBoxHook(StreamPlayerMessageBox_t pfnHook)
{
    s_pfnMessageBox = pfnHook ? pfnHook : DefaultMessageBox;
}

void CStreamPlayer::ShowMessageBox(const char *pszTitle, const char *pszText, SDL_Window *pParent)
{
    if (s_pfnMessageBox(pszTitle, pszText, pParent))
        return;
    // No box (SDL found no helper program or window system to show it with): the message is
    // kept for whoever ran the stream client, so the user still learns it.
    LogWarning("Couldn't show the message box \"%s\": %s\n", pszText, SDL_GetError());
    RecordUnshownStreamMessage(pszTitle, pszText);
}

std::string GetStreamErrorText(int nCode, const char *pszServerAddress, const char *pszRelay)
{
    const LocaleCatalog_t &loc = GetCurrentLocale();
    switch (nCode) {
    case 2:
        return Localize(loc, "Unexpected error");
    case 3:
        return Localize(loc, "Couldn't find a streaming game for your account on the local network.");
    case 4:
        if (pszServerAddress && *pszServerAddress)
            return FormatOne(Localize(loc, "Couldn't connect to %s"), pszServerAddress);
        return FormatOne(Localize(loc, "Couldn't connect to relay %s"), pszRelay);
    case 5:
        return Localize(loc, "The streaming client is out of date.");
    case 6:
        return Localize(loc, "The streaming server is out of date.");
    case 7:
        return Localize(loc, "Authentication failed.");
    case 8:
        return FormatOne(Localize(loc, "Couldn't create renderer: %s"), SDL_GetError());
    default:
        return std::string();
    }
}

CStreamPlayer::CStreamPlayer(CStreamClient *pClient, int nUniverse, int nRealm)
    : IStreamPlayer(pClient), m_nUniverse(nUniverse), m_nRealm(nRealm), m_Audio(pClient),
      m_HID(pClient, this), m_HostInput(pClient), m_PresentationHost(pClient),
      m_Input(pClient, this, this),
      m_pWebRequests(new CWebRequestManager),
      m_pAppImages(new CAppImages(m_pWebRequests.get(), nUniverse, nRealm))
{
    m_unNextEventPumpTime = GetStreamTimestamp();
    m_SystemService.Shutdown();
    m_SystemService.BInit(uint64(uintptr_t(this)));
    ReadConfig();
}

CStreamPlayer::~CStreamPlayer()
{
    // An installed host input or presentation host belongs to an object whose own destructor may
    // already have run: what the shutdown still does goes the real way, as a virtual call made in
    // this destructor would.
    m_pHostInput = &m_HostInput;
    m_pPresentationHost = &m_PresentationHost;
    Shutdown();
    DestroyToast();
    CloseTips();
    if (m_pClient && m_pClient->GetPlayer() == this)
        m_pClient->SetPlayer(nullptr);
    m_SystemService.Shutdown();
}

void CStreamPlayer::SetGameID(uint64 ulGameID)
{
    m_ulGameID = ulGameID;
    SetAppID(ulGameID);
}

void CStreamPlayer::SetAppID(uint64 ulAppID)
{
    if (ulAppID == 0)
        return;
    m_ulAppID = ulAppID;
    m_pAppImages->m_bSaveRecentApps = false;
    // Ids beyond 32 bits are shortcuts and the like, never store games.
    if (ulAppID <= 0xFFFFFFFFull)
        m_pAppImages->AddRecentApp((uint32)ulAppID);
}

void CStreamPlayer::SetMouseSpeedScale(float flScale)
{
    m_flMouseScale = flScale;
    char szScale[32];
    snprintf(szScale, sizeof(szScale), "%.2f", flScale);
    SDL_SetHint(SDL_HINT_MOUSE_NORMAL_SPEED_SCALE, szScale);
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SPEED_SCALE, szScale);
}

bool CStreamPlayer::BAllowP2P() const
{
    return BAllowP2PForScope((int)m_pClient->GetClientConfig().p2p_scope(), m_bInvitationMode);
}

namespace {
// SDL2's hint list is not safe to grow while SDL's own threads read it (an audio device's thread
// reads hints as it starts): every hint the player sets is entered before SDL_InitSubSystem, so a
// later SDL_SetHint only changes a value. Hints whose value is known only later (with the
// renderer, the DRM display, the first NV12 frame) are entered without one, which keeps SDL's
// default until they are set (each sound device's name and role are set as it opens). Called on
// the main thread before SDL starts any thread.
void SetPlayerSDLHints(int nAudioFrames)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "1");
    SDL_SetHint("SDL_JOYSTICK_HIDAPI_JOYCON_HOME_LED", "0");
    SDL_SetHint("SDL_TV_REMOTE_AS_JOYSTICK", "0");
    SDL_SetHint("SDL_APP_NAME", "Kelvo");
    SDL_SetHint("SDL_SCREENSAVER_INHIBIT_ACTIVITY_NAME", "Game streaming client");
    char szFrames[32];
    snprintf(szFrames, sizeof(szFrames), "%d", nAudioFrames);
    SDL_SetHint("SDL_AUDIO_DEVICE_SAMPLE_FRAMES", szFrames);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    for (const char *pszLater : {SDL_HINT_RENDER_VSYNC, SDL_HINT_VIDEO_X11_FORCE_EGL, "SDL_KMSDRM_REQUIRE_DRM_MASTER",
                                 "SDL_RENDER_OPENGL_NV12_RG_SHADER", SDL_HINT_AUDIO_DEVICE_STREAM_NAME,
                                 SDL_HINT_AUDIO_DEVICE_STREAM_ROLE})
        if (!SDL_GetHint(pszLater))
            SDL_SetHint(pszLater, nullptr);
}
} // namespace

namespace {
// Whether the stream can be seen: SDL falls back to its window-less drivers when no window system
// answers, and a stream would then play into a window nobody sees. A driver the user chose
// (SDL_VIDEODRIVER) and the DRM display, which needs no window system, count as a display. False
// after the error line naming DISPLAY.
bool BHaveDisplayForStream(const char *pszVideoDriver)
{
    const bool bWindowless = pszVideoDriver && (strcmp(pszVideoDriver, "offscreen") == 0 || strcmp(pszVideoDriver, "dummy") == 0);
    const char *pszChosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!bWindowless || (pszChosen && *pszChosen) || CDRMDisplay::BIsAvailable(false))
        return true;
    const char *pszDisplay = getenv("DISPLAY"), *pszWayland = getenv("WAYLAND_DISPLAY");
    std::string sWhy = pszDisplay && *pszDisplay ? std::string("DISPLAY=") + pszDisplay + " names no X server that answers"
                                                 : std::string("DISPLAY is not set");
    if (pszWayland && *pszWayland)
        sWhy += std::string(", WAYLAND_DISPLAY=") + pszWayland + " no compositor";
    LogError("no display to show the stream on (%s; no DRM display either; SDL_VIDEODRIVER chooses a video driver)\n",
             sWhy.c_str());
    return false;
}
} // namespace

bool CStreamPlayer::Init()
{
    LogDetail("Initializing player\n");
    m_bHardwareDecoding = m_pClient->GetClientConfig().enable_hardware_decoding();
    ReadRecordedInput();
    InitDRMDisplay();
    SetPlayerSDLHints(m_Audio.GetBufferSize());
    RouteWaylandMessagesToLog();

    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        LogMessage("Couldn't initialize SDL: %s\n", SDL_GetError());
        return false;
    }
    m_bSDLInitialized = true;
    RouteALSAMessagesToLog();
    FillClientCaps();
    const char *pszAudio = SDL_GetCurrentAudioDriver();
    const char *pszVideo = SDL_GetCurrentVideoDriver();
    LogDetail("Audio initialized: %s\n", pszAudio ? pszAudio : "(null)");
    LogDetail("Video initialized: %s\n", pszVideo ? pszVideo : "(null)");
    if (!BHaveDisplayForStream(pszVideo))
        return false;

    SDL_AddEventWatch(OnSDLEventWatch, this);
    m_bEventWatch = true;

    m_bScreenSaverWasEnabled = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    if (m_bScreenSaverWasEnabled)
        SDL_DisableScreenSaver();
    m_bStopRequested = false;
    m_bShuttingDown = false;
    m_Audio.BLoadClickSound();
    // SDL2's text input is global and stays on, so composed text arrives; keys still go as keys
    // (only text beginning with a non-ASCII byte is sent as text).
    SDL_StartTextInput();

    m_Window.ClampDisplayIndex();

    m_Window.CreateDRMOverlaySurface();
    if (!InitVideo())
        return false;
    InitStartup();
    LogMessage("Initialized player\n");
    return true;
}

void CStreamPlayer::DestroyWindowAndRenderer()
{
    m_Input.FreeAllCursors();
    m_Window.DestroyTextures();
    m_PerfOverlay.DestroyStatusIconTextures();
    DetachOverlayRenderer();
    m_Window.DestroyRendererAndWindow();
}

void CStreamPlayer::Shutdown()
{
    if (m_bShuttingDown)
        return;
    m_bShuttingDown = true;
    // HID forwarding stops (its threads joined) before the tray goes: the HID report thread calls
    // the tray's host, and through it the tray, until then.
    StopHIDForwarding();
    DestroyControllerOverlay();
    FlushVideoFrames();
    CloseMicrophone();
    CloseAudio();
    DestroyDialogs();
    DestroyWindowAndRenderer();
    DestroyOverlays();
    m_Window.DestroyDRMOverlaySurface();
    m_Window.FreeIcon();
    if (m_bScreenSaverWasEnabled)
        SDL_EnableScreenSaver();
    m_bScreenSaverWasEnabled = false;
    if (m_bEventWatch)
        SDL_DelEventWatch(OnSDLEventWatch, this);
    m_bEventWatch = false;
    if (m_bSDLInitialized)
        SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    m_bSDLInitialized = false;
    m_Window.DestroyDRMDisplay();
}

void CStreamPlayer::StopStreaming()
{
    if (m_bStopStreamingCalled)
        return;
    m_bStopStreamingCalled = true;
    DisconnectClient();
}

void CStreamPlayer::StopGame()
{
    SendStopRequestToHost();
}

void CStreamPlayer::RequestQuit()
{
    // Without a game of our own (or a second time) the stream just ends; otherwise the host is
    // first asked politely to stop the game.
    if (m_ulGameID == 0 || m_bInvitationMode || m_bStopRequested) {
        DisconnectClient();
        return;
    }
    SendStopRequestToHost();
    m_bStopRequested = true;
}

bool CStreamPlayer::BClientCursorDisabled() const
{
    return m_pClient->GetNegotiatedConfig().disable_client_cursor();
}

void CStreamPlayer::OnTouchInputSeen()
{
    if (m_Config.has_touch_input())
        return;
    m_Config.set_has_touch_input(true);
    WriteConfig();
}

// While the start-up screen shows, the pointer, touch and pen reach nothing; a release after the
// first frame lets it end. After it they go to the input part.
bool CStreamPlayer::HandleMouseEvent(SDL_Event *pEvent)
{
    if (m_Presentation.BStartupScreenActive()) {
        if (pEvent->type == SDL_MOUSEBUTTONUP)
            m_Presentation.OnStartupRelease();
        return false;
    }
    if (pEvent->type == SDL_MOUSEBUTTONDOWN && m_Window.GetWindow())
        m_bStopRequested = false;
    return m_Input.HandleMouseEvent(*pEvent);
}

bool CStreamPlayer::HandleFingerEvent(SDL_Event *pEvent)
{
    if (m_Presentation.BStartupScreenActive()) {
        if (pEvent->type == SDL_FINGERUP)
            m_Presentation.OnStartupRelease();
        return false;
    }
    return m_Input.HandleFingerEvent(*pEvent);
}

bool CStreamPlayer::HandleFingerCanceled(const KlFingerCanceledEvent_t &event)
{
    if (m_Presentation.BStartupScreenActive())
        return false;
    return m_Input.HandleFingerCanceled(event);
}

bool CStreamPlayer::HandlePenEvent(const KlPenEvent_t &event)
{
    if (m_Presentation.BStartupScreenActive()) {
        if (event.m_eType == k_EKlPenUp)
            m_Presentation.OnStartupRelease();
        return false;
    }
    if (event.m_eType == k_EKlPenButtonDown)
        m_bStopRequested = false;
    return m_Input.HandlePenEvent(event);
}

void CStreamPlayer::PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(&event);
    // Every gamepad change of this pump becomes one snapshot of the forwarded SDL gamepads.
    CHIDDeviceSDLGamepad::CommitAllPendingStates();
    // Warps echo only within the batch they were made in.
    m_Input.EndEventBatch();
    UpdateMenubarHotkey();
    UpdateTouchGesture(false, false);
    FlushMouseMotion();
    UpdateHintToasts();
    m_SystemService.RunFrame();
}

bool CStreamPlayer::RunFrame()
{
    uint32 unNow = GetStreamTimestamp();
    if ((int32)(unNow - m_unNextEventPumpTime) >= 0) {
        m_unNextEventPumpTime = unNow + k_nEventPumpInterval;
        PumpEvents();
    }
    if (!m_Window.GetRenderer())
        return false;
    RunControllerOverlayFrame();
    return RenderFrame();
}

bool CStreamPlayer::HandleEvent(SDL_Event *pEvent)
{
    switch (pEvent->type) {
    case SDL_QUIT:
        RequestQuit();
        return true;
    case SDL_APP_TERMINATING:
        m_pClient->Disconnect();
        return true;
    case SDL_APP_WILLENTERBACKGROUND:
        m_pClient->Pause();
        return true;
    case SDL_APP_DIDENTERBACKGROUND:
    case SDL_APP_WILLENTERFOREGROUND:
        return true;
    case SDL_APP_DIDENTERFOREGROUND:
        m_pClient->Resume();
        return true;
    case SDL_WINDOWEVENT:
    case SDL_DISPLAYEVENT:
    case SDL_RENDER_TARGETS_RESET:
        return HandleWindowEvent(pEvent);
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
        return HandleAudioDeviceEvent(*pEvent);
    case SDL_KEYMAPCHANGED:
        KlResetKeyboardMap(); // shifted keycodes follow the new layout
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (m_PerfOverlay.HandleKey(pEvent))
            return true;
        return HandleKeyEvent(pEvent);
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        if (!m_Presentation.BStartupScreenActive() && HandleDialogEvent(pEvent))
            return true;
        return HandleMouseEvent(pEvent);
    case SDL_TEXTINPUT:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        // While the start-up screen shows, text and touch reach nothing; a release after the
        // first frame lets it end.
        if (m_Presentation.BStartupScreenActive()) {
            bool bRelease = pEvent->type == SDL_TEXTINPUT || pEvent->type == SDL_FINGERUP;
            if (bRelease)
                m_Presentation.OnStartupRelease();
            return false;
        }
        if (HandleDialogEvent(pEvent))
            return true;
        return pEvent->type == SDL_TEXTINPUT ? HandleTextEvent(pEvent) : HandleFingerEvent(pEvent);
    case k_unStreamPlayerEventControllerAdded:
    case k_unStreamPlayerEventControllerRemoved:
        return HandleControllerOverlayEvent(*pEvent);
    case k_unStreamPlayerEventCommand:
        switch (pEvent->user.code) {
        case k_nStreamPlayerCommandRestartDecoder:
            m_pClient->RequestVideoDecoderRestart(false);
            return true;
        case k_nStreamPlayerCommandDecoderConfigurationFailed:
            OnDecoderConfigurationFailed();
            return true;
        case k_nStreamPlayerCommandStopStreaming:
            StopStreaming();
            return true;
        default:
            return true;
        }
    default:
        return false;
    }
}

bool CStreamPlayer::HandleControllerOverlayEvent(const SDL_Event &event)
{
    const uint32 unDevice = (uint32)event.user.code;
    if (event.type == k_unStreamPlayerEventControllerRemoved)
        m_Tray.OnControllerRemoved(unDevice);
    else
        m_Tray.OnControllerAdded(unDevice);
    return true;
}

int SDLCALL CStreamPlayer::OnSDLEventWatch(void *pPlayer, SDL_Event *pEvent)
{
    switch (pEvent->type) {
    case SDL_APP_TERMINATING:
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        return ((CStreamPlayer *)pPlayer)->HandleEvent(pEvent) ? 1 : 0;
    default:
        return 0;
    }
}

bool CStreamPlayer::BStartVideo(int, int)
{
    return true;
}

void CStreamPlayer::OnVideoFrame(IVideoFrame *pFrame)
{
    if (pFrame)
        IStreamPlayer::OnVideoFrame(pFrame);
}

void CStreamPlayer::ShowError(int nCode)
{
    char szAddress[64] = "";
    CIPAndPort adr;
    if (m_pClient->BGetServerAddress(0, &adr) && adr.BIsValid())
        adr.ToString(szAddress, sizeof(szAddress));
    std::string sText = GetStreamErrorText(nCode, szAddress, m_pClient->GetRelay().c_str());
    if (sText.empty())
        return;
    ShowStreamingError(sText);
}

void CStreamPlayer::ShowConnectionLost()
{
    ShowStreamingError(Localize(GetCurrentLocale(), "The connection to the host was lost."));
}

void CStreamPlayer::ShowStreamingError(const std::string &sText)
{
    LogMessage("%s\n", sText.c_str());
    ShowMessageBox(Localize(GetCurrentLocale(), "Streaming Error"), sText.c_str(), m_Window.GetWindow());
}

bool CStreamPlayer::StartAudio(int nFrequency, int nChannels)
{
    LogMessage("Starting audio stream: frequency=%u, channels=%u\n", (unsigned)nFrequency, (unsigned)nChannels);
    bool bOpened = m_Audio.OpenPlaybackDevice(GetPlaybackAudioFormat(), nFrequency, nChannels);
    if (bOpened)
        SetAudioFormat(k_EAudioFormatFloat, nFrequency, nChannels);
    return bOpened;
}

void CStreamPlayer::OnAudioFrame(IAudioFrame *pFrame) { m_Audio.OnAudioFrame(pFrame); }

void CStreamPlayer::OnStreamStart()
{
    m_bNeedRedraw = true;
    m_Presentation.SetStreamStartTime(GetTimeSeconds());
    m_PerfOverlay.SetShownFromSettings(m_pClient->GetClientConfig().enable_performance_overlay());
    StartHIDForwarding();
    m_Audio.SetMicrophoneEnabled(m_pClient->GetClientConfig().enable_microphone_streaming());
    m_Audio.BOpenMicrophone();
}

void CStreamPlayer::SetStatusText(const char *pszFormat, const char *pszArg)
{
    std::string s = pszArg ? FormatOne(Localize(GetCurrentLocale(), pszFormat), pszArg)
                           : std::string(Localize(GetCurrentLocale(), pszFormat));
    m_sStatusText = Trimmed(s);
}

void CStreamPlayer::SetActivity(EStreamActivity eActivity, uint64 ulGameID, const char *pszGameName)
{
    // Another game: the magnifier as it was left for that game (off when never set).
    if (ulGameID != m_ulAppID) {
        m_ulAppID = ulGameID;
        int i = m_mapMagnifierByApp.Find(ulGameID);
        SetMagnification(i >= 0 ? m_mapMagnifierByApp.Element(i) : false);
    }
    // A stream from an invitation keeps its status text whatever the host reports.
    if (!m_bInvitationMode) {
        switch ((int)eActivity) {
        case 1:
            SetStatusText("Streaming Kelvo", nullptr);
            break;
        case 2:
            SetStatusText("Streaming %s", pszGameName ? pszGameName : "");
            break;
        case 3:
            SetStatusText("Streaming %s", m_sTitle.c_str());
            break;
        case 4:
            SetStatusText("Streaming Secure Desktop", nullptr);
            break;
        case 5:
            SetStatusText("Streaming Music", nullptr);
            break;
        default:
            break;
        }
    }
    const bool bSecureDesktopChanged = m_bSecureDesktop != ((int)eActivity == 4);
    m_eActivity = eActivity;
    const bool bSecureDesktop = (int)eActivity == 4;
    if (bSecureDesktop != m_bSecureDesktop) {
        m_bSecureDesktop = bSecureDesktop;
        // Leaving the host's secure desktop ends what was typed or recorded for it.
        if (!m_Presentation.BStartupScreenActive() && !bSecureDesktop) {
            if (BIsRecordingInput())
                StopRecordingInput();
            if (BIsScreenKeyboardShown())
                StopTextInput();
        }
    }
    m_SystemService.SetStreamingActive((int)eActivity != 1);
    OnControllerOverlayActivity((int)eActivity, bSecureDesktopChanged);
    // A store game (nothing in bits 24 to 31 of its id): ask for its artwork.
    if ((int)eActivity == 2 && ((ulGameID >> 24) & 0xFF) == 0)
        m_pAppImages->AddRecentApp((uint32)(ulGameID & 0xFFFFFF));
}

// The capabilities the host learns at negotiation, written once SDL's video driver is known (the
// window-mode and screen-keyboard answers depend on it). A system text already there is kept.
void CStreamPlayer::FillClientCaps()
{
    CStreamingClientCaps &caps = m_pClient->GetClientCaps();
    caps.set_system_can_suspend(m_SystemService.GetDeviceState() != 0);
    caps.set_can_toggle_fullscreen(BWindowModeChangeAvailable());
    caps.set_has_on_screen_keyboard(BIsRunningUnderPaneo() || SDL_HasScreenKeyboardSupport() == SDL_TRUE);
    caps.add_supported_colorspaces(GetNV12Colorspace());
    if (caps.has_system_info())
        return;
    const CPUInformation &cpu = GetCPUInfo();
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        mode.w = mode.h = 0;
    std::string sDisplay = SDL_GetDisplayName(0) ? SDL_GetDisplayName(0) : "";
    sDisplay.erase(std::remove(sDisplay.begin(), sDisplay.end(), '"'), sDisplay.end());
    // SDL2 has no pixel density: the desktop mode is in pixels already.
    CUtlString sInfo("\"SystemInfo\"\n{\n\t\"OSType\"\t\t\"%d\"\n\t\"CPUID\"\t\t\"%s\"\n\t\"CPUGhz\"\t\t\"%f\"\n"
                     "\t\"PhysicalCPUCount\"\t\"%d\"\n\t\"LogicalCPUCount\"\t\"%d\"\n\t\"SystemRAM\"\t\t\"%d\"\n"
                     "\t\"VideoVendorID\"\t\"%d\"\n\t\"VideoDeviceID\"\t\"%d\"\n\t\"VideoRevision\"\t\"%d\"\n"
                     "\t\"VideoRAM\"\t\t\"%d\"\n\t\"VideoDisplayX\"\t\"%d\"\n\t\"VideoDisplayY\"\t\"%d\"\n"
                     "\t\"VideoDisplayNameID\"\t\"%s\"\n}\n",
                     GetOSType(), cpu.m_szProcessorBrand ? cpu.m_szProcessorBrand : "",
                     (double)(cpu.m_Speed / 1000000) * 0.001, (int)cpu.m_nPhysicalProcessors,
                     (int)cpu.m_nLogicalProcessors, GetPhysicalMemoryMB(), 0, 0, 0, 0, mode.w, mode.h, sDisplay.c_str());
    caps.set_system_info(sInfo.Get());
}

void CStreamPlayer::OnStreamingClientConfig(const CStreamingClientConfig &config, bool)
{
    // The player's own toggles have already changed its state, so their calls find nothing to do
    // here; a host's settings are followed. The overlay change is not saved back: it is the
    // host's setting already.
    if (config.enable_performance_overlay() != m_PerfOverlay.BShown())
        TogglePerformanceOverlay(false);
    // Only a value the host actually sent restarts the decoder, never a default.
    if (config.has_enable_hardware_decoding() && config.enable_hardware_decoding() != m_bHardwareDecoding) {
        m_bHardwareDecoding = config.enable_hardware_decoding();
        LogMessage("Hardware decoding %s, restarting the video decoder\n", m_bHardwareDecoding ? "on" : "off");
        m_pClient->RequestVideoDecoderRestart(false);
    }
    // As at start: only a `windowed` that is there and false asks for full screen, so settings
    // that never said (the player's own toggles write them back) leave the window alone.
    const bool bWantsFullscreen = config.has_windowed() && !config.windowed();
    if (bWantsFullscreen != m_Window.BFullscreen())
        ToggleFullscreen();
    if (config.enable_microphone_streaming() != m_Audio.BMicrophoneEnabled())
        ToggleMicrophone();
}


void CStreamPlayer::SetCaptureSize(int nWidth, int nHeight)
{
    UpdateCaptureSize(nWidth, nHeight, true);
}

void CStreamPlayer::SetTitle(const char *pszTitle)
{
    m_sTitle = pszTitle ? pszTitle : "";
    if (!m_bInvitationMode && (int)m_eActivity == 3)
        SetStatusText("Streaming %s", m_sTitle.c_str());
    m_Window.SetTitle(m_sTitle);
}

void CStreamPlayer::SetIcon(int nWidth, int nHeight, const uint8 *pPixels)
{
    // The size comes from the host: checked again here, in 64 bits.
    if (nWidth <= 0 || nHeight <= 0 || !pPixels || (uint64)nWidth * (uint64)nHeight * 4 > 0x7fffffffull)
        return;
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, nWidth, nHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!pSurface)
        return;
    for (int y = 0; y < nHeight; ++y)
        memcpy((uint8 *)pSurface->pixels + (size_t)y * pSurface->pitch, pPixels + (size_t)y * nWidth * 4, (size_t)nWidth * 4);
    m_Window.SetIcon(pSurface);
}

void CStreamPlayer::SetTouchConfigActive(uint32 unAppID, uint64, uint32)
{
    m_pClient->SendGetTouchConfigData(unAppID);
    m_pAppImages->AddRecentApp(unAppID);
}

void CStreamPlayer::RequestTouchIconData(uint32 unAppID, const char *pszIcon)
{
    m_pClient->SendGetTouchIconData(unAppID, pszIcon);
}

void CStreamPlayer::SaveTouchConfigLayout(uint32 unAppID, const std::string &sLayout)
{
    m_pClient->SendSaveTouchConfigLayout(unAppID, sLayout);
}

void CStreamPlayer::OnFarcastTogetherGroupUpdate(const CFarcastTogetherGroupUpdateMsg &msg)
{
    if (msg.has_game_name())
        m_sStatusText = FormatOne(Localize(GetCurrentLocale(), "Streaming %s"), msg.game_name().c_str());
    OnGroupUpdateForDialogs(msg);
}
