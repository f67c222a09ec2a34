// The start-up tip: one feature the user has not been shown yet, chosen at random among those
// that apply, with the history kept in recent_tips.txt.
#include <cstring>
#include <string>

#include <SDL.h>

#include "kbase/files.h"
#include "kbase/randomstream.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"
#include "streaming/client/player/ui/streamplayeroverlays.h"
#include "streaming/client/player/ui/streamplayertoasts.h"
#include "tstdlib/langs.h"
#include "tstdlib/strsplit.h"

namespace
{
constexpr const char *k_pszRecentTipsFile = "recent_tips.txt";
constexpr int k_nFirstTip = 5;
constexpr int k_nLastTip = 28;

struct Tip_t {
    int m_nTip;
    const char *m_pszText;
    const char *m_pszIcon;
};

const Tip_t k_rgTips[] = {
    {5, LocalizableText("You can adjust the volume in the controller overlay."), "tips/volume"},
    {6, LocalizableText("You can toggle the microphone in the controller overlay."), "tips/microphone"},
    {7, LocalizableText("You can activate controller buttons that aren't physically on your controller from the controller overlay."),
     "tips/general"},
    {8, LocalizableText("You can bring up an on-screen keyboard from the controller overlay."), "tips/keyboard"},
    {9, LocalizableText("You can toggle controller mouse mode from the controller overlay."), "tips/mouse_mode"},
    {10, LocalizableText("You can adjust controller mouse mode sensitivity from the controller overlay."), "tips/mouse_sensitivity"},
    {11, LocalizableText("You can throw the mouse cursor on and off-screen from the controller overlay."), "tips/cursor_throw"},
    {12, LocalizableText("You can adjust settings by tapping the [...] icon."), "tips/settings"},
    {13, LocalizableText("You can adjust the volume in the settings menu by sliding the volume slider."), "tips/volume"},
    {14, LocalizableText("You can disable the controls fading in the settings menu by tapping the fade controls icon."),
     "tips/control_visibility"},
    {15, LocalizableText("You can disable the gyroscope in the settings menu by tapping the gyroscope icon."), "tips/gyroscope"},
    {16, LocalizableText("You can disable rumble in the settings menu by tapping the rumble icon."), "tips/rumble"},
    {17, LocalizableText("You can hide touch controls in the settings menu by tapping the shake controls icon."), "tips/control_visibility"},
    {18, LocalizableText("You can move, add, and hide controls in the settings menu by tapping Layout Controls."), "tips/settings"},
    {19, LocalizableText("You can adjust the color and transparency of touch controls in the settings menu."), "tips/colour"},
    {20, LocalizableText("You can add a magnifying glass button in the settings menu and use it to zoom in."), "tips/magnifier"},
    {21, LocalizableText("You can toggle the microphone in the settings menu."), "tips/microphone"},
    {22, LocalizableText("You can toggle the on-screen keyboard with a three finger tap."), "tips/general"},
    {24, LocalizableText("You can change the button that brings up the controller overlay in Streaming Settings before you start "
         "streaming."),
     "tips/streaming_settings"},
    {25, LocalizableText("You can set Kelvo Link to launch into Lounge View or Desktop in Advanced Streaming Settings before you start "
         "streaming."),
     "tips/streaming_settings"},
    {26, LocalizableText("You can enable touch controls for some games in Settings > Farcast > Advanced Client Options before you start "
         "streaming."),
     "tips/streaming_settings"},
    {28, LocalizableText("You can bring up a menu to enable touch control and stop streaming with a four finger tap."), "tips/general"},
};

// The tip panel along the bottom of the display; desktop values first, "_mobile" forms after.
const char k_szTipPanelLayout[] =
    "<layout><element height=\"120\" height_mobile=\"184\" image=\"dialog_background\">"
    "<anchor here=\"SW\"/><anchor here=\"SE\"/><elements>"
    "<element id=\"icon\" width=\"72\" width_mobile=\"92\" height=\"72\" height_mobile=\"92\">"
    "<anchor here=\"W\" x=\"28\" x_mobile=\"32\"/></element>"
    "<vertical align=\"left\" spacing=\"4\" spacing_mobile=\"8\">"
    "<anchor here=\"W\" target=\"icon\" there=\"E\" x=\"18\" x_mobile=\"36\"/><elements>"
    "<element text=\"TIP\" textsize=\"20\" textsize_mobile=\"30\" textstyle=\"bold\"/>"
    "<element id=\"text\" textsize=\"18\" textsize_mobile=\"27\" textalign=\"left\" width=\"680\"/>"
    "</elements></vertical></elements></element></layout>";
} // namespace

COverlayElement *CreateTipPanel(IOverlayRenderer *pRenderer, const char *pszText, const void *pIcon, uint64 cubIcon)
{
    if (!pRenderer)
        return nullptr;
    CUtlVector<COverlayElement *> vecRoots;
    if (!LoadOverlayLayout(pRenderer, nullptr, k_szTipPanelLayout, sizeof(k_szTipPanelLayout) - 1, &vecRoots) ||
        vecRoots.Count() == 0)
        return nullptr;
    COverlayElement *pRoot = vecRoots[0];
    for (int i = 1; i < vecRoots.Count(); ++i)
        delete vecRoots[i];
    if (COverlayElement *pIconElement = pRoot->FindElementByID("icon"))
        pIconElement->SetImageData(pIcon, cubIcon, false);
    if (COverlayElement *pTextElement = pRoot->FindElementByID("text"))
        pTextElement->SetText(pszText);
    return pRoot;
}

bool CStreamPlayerOverlays::BIsRecentTip(int nTip) const
{
    for (int32 n : m_vecRecentTips)
        if (n == nTip)
            return true;
    return false;
}

void CStreamPlayerOverlays::LoadRecentTips()
{
    CUtlBuffer buf;
    if (!BReadFile(GetPrefPath(), k_pszRecentTipsFile, buf))
        return;
    std::string sText((const char *)buf.Base(), (size_t)buf.TellPut());
    CUtlVector<int32> vecTips;
    V_StringToIntArray(sText.c_str(), ',', vecTips);
    m_vecRecentTips.clear();
    for (int i = 0; i < vecTips.Count(); ++i)
        m_vecRecentTips.push_back(vecTips[i]);
}

void CStreamPlayerOverlays::SaveRecentTips()
{
    std::string sText;
    for (size_t i = 0; i < m_vecRecentTips.size(); ++i) {
        if (i)
            sText += ',';
        sText += std::to_string(m_vecRecentTips[i]);
    }
    sText += '\n';
    CUtlBuffer buf;
    buf.Put(sText.data(), (int)sText.size());
    // A failed write is logged by the file layer and otherwise ignored.
    BWriteFile(GetPrefPath(), k_pszRecentTipsFile, buf);
}

void CStreamPlayerOverlays::AddRecentTip(int nTip)
{
    if (BIsRecentTip(nTip))
        return;
    m_vecRecentTips.insert(m_vecRecentTips.begin(), nTip);
    SaveRecentTips();
}

bool CStreamPlayerOverlays::BIsTipEligible(int nTip, int *pnPriority)
{
    *pnPriority = 0;
    if (nTip == 0 || nTip < k_nFirstTip || nTip > k_nLastTip || BIsRecentTip(nTip))
        return false;
    // A controller is there while its overlay button is known; touch controls are never offered.
    const bool bController = m_nControllerOverlayButton >= 0;
    const bool bTouchControls = false;
    switch (nTip) {
    case 5: case 6: case 7: case 8: case 9: case 11:
        return bController;
    case 10:
        return bController && BIsRecentTip(9);
    case 12:
        *pnPriority = 10;
        return bTouchControls;
    case 13: case 14: case 18:
        return bTouchControls && BIsRecentTip(12);
    case 19: case 20:
        return bTouchControls && BIsRecentTip(18);
    case 21:
        return bTouchControls && BIsRecentTip(12) && m_pRoutes->BHasMicrophone();
    case 22: case 28:
        return m_pRoutes->BTouchInputInSettings() && !bTouchControls && !m_pRoutes->BClientIsVRHeadset();
    case 24:
        *pnPriority = 10;
        return bController;
    case 25:
        return !m_pRoutes->BInvitationMode();
    default:
        return false;
    }
}

COverlayElement *CStreamPlayerOverlays::CreateTipElement(int nTip)
{
    for (const Tip_t &tip : k_rgTips) {
        if (tip.m_nTip != nTip)
            continue;
        const void *pIcon = nullptr;
        uint64 cubIcon = 0;
        FindPlayerUIAsset(tip.m_pszIcon, &pIcon, &cubIcon);
        return CreateTipPanel(m_pOverlayRendererTarget, Localize(GetCurrentLocale(), tip.m_pszText), pIcon, cubIcon);
    }
    return nullptr;
}

void CStreamPlayerOverlays::ShowTips()
{
    LoadRecentTips();
    for (int nPass = 1; nPass <= 2; ++nPass) {
        std::vector<int> vecCandidates;
        int nBest = 0;
        for (int nTip = 0; nTip <= k_nLastTip; ++nTip) {
            int nPriority = 0;
            if (!BIsTipEligible(nTip, &nPriority) || nPriority < nBest)
                continue;
            if (nPriority > nBest) {
                vecCandidates.clear();
                nBest = nPriority;
            }
            vecCandidates.push_back(nTip);
        }
        if (!vecCandidates.empty()) {
            int nPick = RandomInt(0, (int)vecCandidates.size() - 1);
            nPick = nPick < 0 ? 0 : (nPick >= (int)vecCandidates.size() ? (int)vecCandidates.size() - 1 : nPick);
            const int nTip = vecCandidates[(size_t)nPick];
            CloseTips();
            m_pTipElement = CreateTipElement(nTip);
            m_nShownTip = nTip;
            if (nTip != 12 || nPass == 2)
                AddRecentTip(nTip);
            UpdateOverlayActive();
            return;
        }
        // Everything that applies has been shown: forget the history (in memory only) once.
        m_vecRecentTips.clear();
    }
}

void CStreamPlayerOverlays::CloseTips()
{
    delete m_pTipElement;
    m_pTipElement = nullptr;
    UpdateOverlayActive();
}
