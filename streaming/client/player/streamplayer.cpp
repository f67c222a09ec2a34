#include "streaming/client/player/streamplayer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"
#include "streaming/client/player/streamingclientmain.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"
#include "tstdlib/langs.h"

namespace {

void DefaultMessageBox(const char *pszTitle, const char *pszText, SDL_Window *pParent)
{
    SDL_ShowSimpleMessageBox(0, pszTitle, pszText, pParent);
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
    s_pfnMessageBox(pszTitle, pszText, pParent);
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
    : IStreamPlayer(pClient), m_nUniverse(nUniverse), m_nRealm(nRealm)
{
    m_unNextEventPumpTime = GetStreamTimestamp();
    ReadConfig();
}

CStreamPlayer::~CStreamPlayer()
{
    Shutdown();
    if (m_pClient && m_pClient->GetPlayer() == this)
        m_pClient->SetPlayer(nullptr);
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

bool CStreamPlayer::Init()
{
    LogMessage("Initializing player\n");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "1");
    SDL_SetHint("SDL_JOYSTICK_HIDAPI_JOYCON_HOME_LED", "0");
    SDL_SetHint("SDL_TV_REMOTE_AS_JOYSTICK", "0");
    SDL_SetHint("SDL_APP_NAME", "Kelvo");
    SDL_SetHint("SDL_SCREENSAVER_INHIBIT_ACTIVITY_NAME", "Game streaming client");
    if (m_nAudioBufferSize <= 0)
        m_nAudioBufferSize = 960;
    char szFrames[32];
    snprintf(szFrames, sizeof(szFrames), "%d", m_nAudioBufferSize);
    SDL_SetHint("SDL_AUDIO_DEVICE_SAMPLE_FRAMES", szFrames);

    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        LogMessage("Couldn't initialize SDL: %s\n", SDL_GetError());
        return false;
    }
    m_bSDLInitialized = true;
    const char *pszAudio = SDL_GetCurrentAudioDriver();
    const char *pszVideo = SDL_GetCurrentVideoDriver();
    LogMessage("Audio initialized: %s\n", pszAudio ? pszAudio : "(null)");
    LogMessage("Video initialized: %s\n", pszVideo ? pszVideo : "(null)");

    SDL_AddEventWatch(OnSDLEventWatch, this);
    m_bEventWatch = true;

    m_bScreenSaverWasEnabled = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    if (m_bScreenSaverWasEnabled)
        SDL_DisableScreenSaver();
    m_bStopRequested = false;
    m_bShuttingDown = false;
    int cubClick = 0;
    const unsigned char *pubClick = GetClickSoundWav(&cubClick);
    LoadSoundEffect(pubClick, cubClick, &m_ClickSound);
    // SDL2 starts text input by default; keys must reach the host as keys.
    SDL_StopTextInput();

    int nDisplays = SDL_GetNumVideoDisplays();
    if (m_nDisplayIndex <= 0 || m_nDisplayIndex >= nDisplays)
        m_nDisplayIndex = 0;

    if (!CreateWindowAndRenderer())
        return false;
    return true;
}

bool CStreamPlayer::CreateWindowAndRenderer()
{
    const CStreamingClientConfig &config = m_pClient->GetClientConfig();
    int nWidth = 1280, nHeight = 720;
    if (config.window_width() > 0 && config.window_height() > 0) {
        nWidth = config.window_width();
        nHeight = config.window_height();
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(m_nDisplayIndex, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        nWidth = std::min(nWidth, mode.w);
        nHeight = std::min(nHeight, mode.h);
    }
    uint32 unFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (config.has_windowed() && !config.windowed())
        unFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string sTitle = m_sTitle.empty() ? std::string("Kelvo Link") : m_sTitle + " [Streaming]";
    m_pWindow = SDL_CreateWindow(sTitle.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(m_nDisplayIndex),
                                 SDL_WINDOWPOS_CENTERED_DISPLAY(m_nDisplayIndex), nWidth, nHeight, unFlags);
    if (!m_pWindow) {
        LogMessage("Couldn't create window: %s\n", SDL_GetError());
        return false;
    }
    if (!m_sRendererName.empty())
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, m_sRendererName.c_str());
    uint32 unRendererFlags = SDL_RENDERER_ACCELERATED | (m_bVSync ? SDL_RENDERER_PRESENTVSYNC : 0);
    m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, unRendererFlags);
    if (!m_pRenderer)
        m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!m_pRenderer) {
        ShowError(8);
        LogMessage("Couldn't create renderer: %s\n", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_pRenderer, &info) == 0)
        LogMessage("Renderer: %s\n", info.name);
    if (m_pIconSurface)
        SDL_SetWindowIcon(m_pWindow, m_pIconSurface);
    SDL_ShowWindow(m_pWindow);
    m_bNeedRedraw = true;
    return true;
}

void CStreamPlayer::DestroyWindowAndRenderer()
{
    if (m_pVideoTexture)
        SDL_DestroyTexture(m_pVideoTexture);
    m_pVideoTexture = nullptr;
    m_nTextureWidth = m_nTextureHeight = 0;
    if (m_pRenderer)
        SDL_DestroyRenderer(m_pRenderer);
    m_pRenderer = nullptr;
    if (m_pWindow) {
        SDL_HideWindow(m_pWindow);
        SDL_DestroyWindow(m_pWindow);
    }
    m_pWindow = nullptr;
}

void CStreamPlayer::Shutdown()
{
    if (m_bShuttingDown)
        return;
    m_bShuttingDown = true;
    {
        std::lock_guard<std::mutex> lock(m_VideoQueueMutex);
        for (IVideoFrame *pFrame : m_VideoQueue) {
            m_pClient->MarkFrameComplete(k_EStreamingVideoData, pFrame->GetFrameID(), k_EStreamFrameResultDroppedLate);
            pFrame->Release();
        }
        m_VideoQueue.clear();
    }
    if (m_pCurrentVideoFrame)
        m_pCurrentVideoFrame->Release();
    m_pCurrentVideoFrame = nullptr;
    CloseMicrophone();
    CloseAudio();
    DestroyWindowAndRenderer();
    if (m_pIconSurface)
        SDL_FreeSurface(m_pIconSurface);
    m_pIconSurface = nullptr;
    if (m_bScreenSaverWasEnabled)
        SDL_EnableScreenSaver();
    m_bScreenSaverWasEnabled = false;
    if (m_bEventWatch)
        SDL_DelEventWatch(OnSDLEventWatch, this);
    m_bEventWatch = false;
    if (m_bSDLInitialized)
        SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    m_bSDLInitialized = false;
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

void CStreamPlayer::PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(&event);
    // Warps echo only within the batch they were made in.
    m_bWarpPending = false;
    m_nWarpEventsToIgnore = 0;
    UpdateMenubarHotkey();
    FlushMouseMotion();
}

bool CStreamPlayer::RunFrame()
{
    uint32 unNow = GetStreamTimestamp();
    if ((int32)(unNow - m_unNextEventPumpTime) >= 0) {
        m_unNextEventPumpTime = unNow + k_nEventPumpInterval;
        PumpEvents();
    }
    if (!m_pRenderer)
        return false;
    return RenderFrame();
}

IVideoFrame *CStreamPlayer::TakeNewestVideoFrame()
{
    std::lock_guard<std::mutex> lock(m_VideoQueueMutex);
    if (m_VideoQueue.empty())
        return nullptr;
    while (m_VideoQueue.size() > 1) {
        IVideoFrame *pOld = m_VideoQueue.front();
        m_VideoQueue.pop_front();
        m_pClient->MarkFrameComplete(k_EStreamingVideoData, pOld->GetFrameID(), k_EStreamFrameResultDroppedLate);
        pOld->Release();
    }
    IVideoFrame *pFrame = m_VideoQueue.front();
    m_VideoQueue.pop_front();
    return pFrame;
}

bool CStreamPlayer::RenderFrame()
{
    IVideoFrame *pFrame = TakeNewestVideoFrame();
    if (pFrame) {
        const uint8 *pY = pFrame->GetYPlane();
        int w = pFrame->m_nWidth, h = pFrame->m_nHeight;
        if (pY && w > 0 && h > 0) {
            if (!m_pVideoTexture || m_nTextureWidth != w || m_nTextureHeight != h) {
                if (m_pVideoTexture)
                    SDL_DestroyTexture(m_pVideoTexture);
                m_pVideoTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, w, h);
                m_nTextureWidth = m_pVideoTexture ? w : 0;
                m_nTextureHeight = m_pVideoTexture ? h : 0;
                if (m_nCaptureWidth <= 0 || m_nCaptureHeight <= 0) {
                    m_nCaptureWidth = w;
                    m_nCaptureHeight = h;
                }
                OnOutputResized();
            }
            if (m_pVideoTexture)
                SDL_UpdateYUVTexture(m_pVideoTexture, nullptr, pY, pFrame->GetYPitch(), pFrame->GetUPlane(),
                                     pFrame->GetUPitch(), pFrame->GetVPlane(), pFrame->GetVPitch());
        }
        if (m_pCurrentVideoFrame)
            m_pCurrentVideoFrame->Release();
        m_pCurrentVideoFrame = pFrame;
        m_bNeedRedraw = true;
    }
    if (!m_bNeedRedraw)
        return false;
    m_bNeedRedraw = false;

    int nOutputWidth = 0, nOutputHeight = 0;
    SDL_GetRendererOutputSize(m_pRenderer, &nOutputWidth, &nOutputHeight);
    if (nOutputWidth != m_nOutputWidth || nOutputHeight != m_nOutputHeight)
        OnOutputResized();
    SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_pRenderer);
    if (m_pVideoTexture) {
        SDL_RenderCopy(m_pRenderer, m_pVideoTexture, &m_rectTexture, &m_rectVideo);
        for (const SDL_FRect &bar : m_rgLetterbox)
            if (bar.w > 0 && bar.h > 0)
                SDL_RenderFillRectF(m_pRenderer, &bar);
    }
    SDL_RenderPresent(m_pRenderer);
    if (pFrame) {
        m_pClient->MarkFrameComplete(k_EStreamingVideoData, pFrame->GetFrameID(), k_EStreamFrameResultDisplayed);
        ++m_unPresentedFrames;
    }
    return true;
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
        switch (pEvent->window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            OnOutputResized();
            m_bNeedRedraw = true;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            m_bNeedRedraw = true;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_bKeyboardFocus = pEvent->window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            return true;
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
            m_bMouseFocus = pEvent->window.event == SDL_WINDOWEVENT_ENTER;
            return false;
        default:
            return true;
        }
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
        return HandleAudioDeviceEvent(*pEvent);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return HandleKeyEvent(pEvent);
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return HandleMouseEvent(pEvent);
    case SDL_TEXTINPUT:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        // While the start-up screen shows, input reaches nothing; a release after the first
        // frame lets it end.
        if (m_bStartupScreenActive) {
            bool bRelease = pEvent->type == SDL_TEXTINPUT || pEvent->type == SDL_MOUSEBUTTONUP ||
                            pEvent->type == SDL_FINGERUP;
            if (bRelease && m_bFirstFrameSeen)
                m_bStartupMayEnd = true;
        }
        return false;
    case SDL_RENDER_TARGETS_RESET:
        m_bNeedRedraw = true;
        return true;
    case k_unStreamPlayerEventCommand:
        switch (pEvent->user.code) {
        case k_nStreamPlayerCommandRestartDecoder:
            m_pClient->RequestVideoDecoderRestart(false);
            return true;
        case k_nStreamPlayerCommandDecoderConfigurationFailed:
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
    if (!pFrame)
        return;
    std::lock_guard<std::mutex> lock(m_VideoQueueMutex);
    if (m_bShuttingDown) {
        pFrame->Release();
        return;
    }
    m_VideoQueue.push_back(pFrame);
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
    LogMessage("%s\n", sText.c_str());
    ShowMessageBox(Localize(GetCurrentLocale(), "Streaming Error"), sText.c_str(), m_pWindow);
}

void CStreamPlayer::OnStreamStart()
{
    m_bNeedRedraw = true;
    m_bMicrophoneEnabled = m_pClient->GetClientConfig().enable_microphone_streaming();
    BOpenMicrophone();
}

void CStreamPlayer::SetStatusText(const char *pszFormat, const char *pszArg)
{
    std::string s = pszArg ? FormatOne(Localize(GetCurrentLocale(), pszFormat), pszArg)
                           : std::string(Localize(GetCurrentLocale(), pszFormat));
    m_sStatusText = Trimmed(s);
}

void CStreamPlayer::SetActivity(EStreamActivity eActivity, uint64 ulGameID, const char *pszGameName)
{
    if (ulGameID != m_ulAppID)
        m_ulAppID = ulGameID;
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
    m_eActivity = eActivity;
    m_bSecureDesktop = (int)eActivity == 4;
}

void CStreamPlayer::OnStreamingClientConfig(const CStreamingClientConfig &config, bool)
{
    if (config.enable_microphone_streaming() != m_bMicrophoneEnabled)
        ToggleMicrophone();
}

void CStreamPlayer::SetTargetFramerate(uint32, uint32, uint32) {}

void CStreamPlayer::SetCaptureSize(int nWidth, int nHeight)
{
    m_nCaptureWidth = nWidth;
    m_nCaptureHeight = nHeight;
}

void CStreamPlayer::SetTitle(const char *pszTitle)
{
    m_sTitle = pszTitle ? pszTitle : "";
    if (!m_bInvitationMode && (int)m_eActivity == 3)
        SetStatusText("Streaming %s", m_sTitle.c_str());
    if (m_pWindow) {
        std::string sTitle = m_sTitle + " [Streaming]";
        SDL_SetWindowTitle(m_pWindow, sTitle.c_str());
    }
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
    if (m_pIconSurface)
        SDL_FreeSurface(m_pIconSurface);
    m_pIconSurface = pSurface;
    if (m_pWindow)
        SDL_SetWindowIcon(m_pWindow, m_pIconSurface);
}

void CStreamPlayer::SetTouchConfigActive(uint32 unAppID, uint64, uint32)
{
    m_pClient->SendGetTouchConfigData(unAppID);
}

void CStreamPlayer::OnFarcastTogetherGroupUpdate(const CFarcastTogetherGroupUpdateMsg &msg)
{
    if (msg.has_game_name())
        m_sStatusText = FormatOne(Localize(GetCurrentLocale(), "Streaming %s"), msg.game_name().c_str());
}
