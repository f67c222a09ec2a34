// The core's side of the overlays: the overlay pass of every drawn frame (dialogs, the controller
// overlay, then the overlays part's toasts), the start-up UI built at the end of Init (the part's
// images, the font download, the first tip), the facts the hint toasts follow, and what the
// overlays part asks of the core (ui/streamplayeroverlays.h).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <SDL.h>

#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kbase/dbg.h"
#include "kbase/files.h"
#include "streaming/client/overlay/dialogs/overlayhintbanner.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlayimages.h"
#include "streaming/client/overlay/overlayrenderer.h"
#include "streaming/client/overlay/overlayrenderertarget.h"
#include "streaming/client/overlay/uifont.h"
#include "streaming/client/player/hid/hidforwarding.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/player/ui/streamplayertoasts.h"
#include "streaming/client/servers/appimages.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/sdl_compat.h"
#include "tstdlib/langs.h"

namespace
{
// The client capabilities' form factor of a VR headset.
constexpr int32 k_nFormFactorVRHeadset = 5;

// The status of the last HTTP status line among the response headers; 0 when there is none.
int HTTPStatus(IWebRequest *pRequest)
{
    int nStatus = 0;
    const CUtlVector<char *> &vecHeaders = pRequest->GetResponseHeaders();
    for (int i = 0; i < vecHeaders.Count(); ++i) {
        const char *psz = vecHeaders[i];
        if (psz && strncmp(psz, "HTTP/", 5) == 0) {
            const char *pszSpace = strchr(psz, ' ');
            if (pszSpace)
                nStatus = atoi(pszSpace + 1);
        }
    }
    return nStatus;
}
} // namespace

bool CStreamPlayer::BAcceptFontDownload(int eState, int nHTTPStatus, const void *pData, uint64 cubData,
                                        const char *pszPath)
{
    if (eState != k_EWebRequestDone || nHTTPStatus != 200 || !pData || cubData == 0 || !pszPath || !*pszPath)
        return false;
    // Written under a temporary name, and only when the bytes open as a font; then renamed, so
    // the family's file is never a partial or foreign body.
    std::string sTemp = std::string(pszPath) + ".download";
    CUIFont temp;
    temp.m_strLocalPath = sTemp.c_str();
    if (!BSaveDownloadedFontFile(temp, pData, cubData)) {
        remove(sTemp.c_str());
        return false;
    }
    if (rename(sTemp.c_str(), pszPath) != 0) {
        LogMessage("Couldn't move the downloaded font to %s\n", pszPath);
        remove(sTemp.c_str());
        return false;
    }
    return true;
}

bool CStreamPlayer::BStartFontDownload(const char *pszURL, const char *pszPath)
{
    std::string sPath = pszPath ? pszPath : "";
    return m_pWebRequests->BStart(pszURL, [this, sPath](IWebRequest *pRequest) {
        CUtlBuffer &body = pRequest->GetResponseBody();
        if (BAcceptFontDownload(pRequest->GetState(), HTTPStatus(pRequest), body.Base(), (uint64)body.TellPut(),
                                sPath.c_str()))
            m_bFontAvailable = true;
        m_bFontDownloadRunning = false;
    });
}

void CStreamPlayer::DrawOverlays()
{
    // Open dialogs and the controller overlay draw first, the toasts over them.
    DrawDialogs();
    RenderControllerOverlay();
    m_Overlays.DrawToastsAndPresent();
}

void CStreamPlayer::InitStartup()
{
    m_Presentation.BeginStartupScreen();
    // The start-up images, the collage at two thirds of the output.
    m_Overlays.LoadStartupImages(m_pAppImages.get(), m_Transform.GetOutputWidth() * 2 / 3, m_Transform.GetOutputHeight() * 2 / 3);
    UpdateOverlaySuppression();

    // A language whose font is a download: the start-up screen draws in English meanwhile.
    CUIFont font;
    GetFontForLocale(font, nullptr);
    if (!font.BFontFileAvailable() && font.GetDownloadURL() && font.GetFontFilePath()) {
        LogMessage("Downloading font...\n");
        std::string sLocale = GetSupportedLocaleCode(nullptr);
        BSetLocale(GetCurrentLocale(), "en_US");
        ResetInternalFontCache();
        m_bFontAvailable = false;
        m_bFontDownloadRunning = true;
        if (!BStartFontDownload(font.GetDownloadURL(), font.GetFontFilePath()))
            m_bFontDownloadRunning = false;
        while (m_bFontDownloadRunning.load()) {
            SDL_PumpEvents();
            if (m_Window.GetRenderer())
                RenderFrame();
            SDL_Delay(100);
        }
        if (m_bFontAvailable.load()) {
            BSetLocale(GetCurrentLocale(), sLocale.c_str());
            ResetInternalFontCache();
            LogMessage("Font download complete.\n");
        } else if (BUseSystemFontForLocale(font, sLocale.c_str())) {
            // The machine has a font for the language (the one the shell draws it with).
            BSetLocale(GetCurrentLocale(), sLocale.c_str());
            ResetInternalFontCache();
            LogMessage("Couldn't download font, using this machine's font for %s\n", sLocale.c_str());
        } else {
            LogMessage("Couldn't download font, falling back to en_US\n");
        }
    }

    ShowTips();
    // A tip keeps the start-up screen up long enough to be read (see RenderFrame).
    m_Presentation.SetStartupKeptForTip(m_Overlays.GetTipElement() != nullptr);
}

void CStreamPlayer::UpdateHintToasts()
{
    CStreamPlayerOverlays::HintFacts_t facts;
    if (CHIDForwarding *pForwarding = GetHIDForwarding()) {
        facts.m_bForwarding = true;
        facts.m_nActiveOverlayButton = pForwarding->GetActiveOverlayButton();
    }
    facts.m_bControllerOverlayOpened = m_Config.controller_overlay_opened();
    facts.m_bKeyboardUsedInWindow = m_Input.BKeyboardUsed() && m_Window.GetWindow() && m_Window.GetRenderer();
    facts.m_bMenubarOverlayOpened = m_Config.menubar_overlay_opened();
    facts.m_bAutoMuted = BAutoMuted();
    m_Overlays.UpdateHintToasts(facts);
}

bool CStreamPlayer::BIsControllerToast(int eKind)
{
    return BIsControllerToastKind(eKind);
}

bool CStreamPlayer::BIsMenubarToast(int eKind)
{
    return BIsMenubarToastKind(eKind);
}

bool CStreamPlayer::BTouchInputInSettings() const
{
    return m_Config.has_touch_input();
}

void CStreamPlayer::UpdateTouchHint()
{
    if (m_Config.wants_touch_input() || !BSupportsTouchControls() || BStartupScreenActive())
        return;
    if (COverlayHintBanner *pBanner = GetHintBanner())
        pBanner->Show(Localize(GetCurrentLocale(), "Tap 4 fingers to bring up streaming menu"));
}

bool CStreamPlayer::BClientIsVRHeadset() const
{
    return m_pClient && m_pClient->GetClientCaps().form_factor() == k_nFormFactorVRHeadset;
}

// The dialogs choose their button pictures by the first controller's type.
bool BAnyGamepadConnected()
{
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
        if (SDL_IsGameController(i))
            return true;
    return false;
}

int CStreamPlayer::GetFirstGamepadType()
{
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
        if (SDL_IsGameController(i))
            return KlSdlGamepadTypeFromSdl2((int)SDL_GameControllerTypeForIndex(i));
    return 0;
}
