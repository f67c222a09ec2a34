// The toast objects, and which toast each kind is.
#include "streaming/client/player/ui/streamplayertoasts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"
#include "kbase/devicetype.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"
#include "streaming/common/streampacket.h"
#include "tstdlib/langs.h"

namespace
{
// The three overlay-toast documents share the root element; desktop values first, the
// "_mobile" forms for a mobile user interface.
#define KL_TOAST_ROOT_OPEN                                                                                             \
    "<layout><element width=\"300\" width_mobile=\"480\" height=\"75\" height_mobile=\"120\" "                         \
    "image=\"toast_background\"><anchor here=\"S\" y=\"-170\" anchor_x=\"false\"/><elements>"                          \
    "<element id=\"logo\" width=\"28\" width_mobile=\"45\" height=\"28\" height_mobile=\"45\" image=\"kelvo_logo\">"   \
    "<anchor here=\"W\" x=\"18\" x_mobile=\"30\"/></element>"                                                          \
    "<element id=\"text\" textsize=\"12\" textsize_mobile=\"20\" textalign=\"left\">"                                  \
    "<anchor here=\"W\" target=\"logo\" there=\"E\" x=\"14\" x_mobile=\"22\"/>"                                        \
    "<anchor here=\"E\" target=\"icon\" there=\"W\" x=\"-14\" x_mobile=\"-22\"/></element>"
#define KL_TOAST_ROOT_CLOSE "</elements></element></layout>"

const char k_szControllerToastLayout[] =
    KL_TOAST_ROOT_OPEN
    "<element id=\"icon\" width=\"68\" height=\"45\" mobile_width=\"108\" mobile_height=\"70\" visible=\"false\">"
    "<anchor here=\"E\" x=\"-26\" x_mobile=\"-54\"/></element>"
    "<element id=\"progress\" width=\"32\" height=\"32\" mobile_width=\"50\" mobile_height=\"50\" visible=\"false\">"
    "<anchor here=\"center\" target=\"icon\"/></element>"
    "<element id=\"tryit_area\"><anchor here=\"NE\" target=\"icon\" there=\"SE\"/><anchor here=\"SW\"/></element>"
    "<element id=\"tryit\" text=\"try_it_now\" textsize=\"12\" textsize_mobile=\"20\" confine=\"tryit_area\" "
    "visible=\"false\"><anchor here=\"N\" target=\"icon\" there=\"S\" y_mobile=\"2\"/></element>" KL_TOAST_ROOT_CLOSE;

const char k_szMenubarToastLayout[] =
    KL_TOAST_ROOT_OPEN
    "<element id=\"icon\" width=\"45\" height=\"45\" mobile_width=\"70\" mobile_height=\"70\" visible=\"false\">"
    "<anchor here=\"E\" x=\"-26\" x_mobile=\"-54\"/></element>"
    "<element id=\"progress\" width=\"32\" height=\"32\" mobile_width=\"50\" mobile_height=\"50\" visible=\"false\">"
    "<anchor here=\"center\" target=\"icon\"/></element>"
    "<element id=\"tryit_area\"><anchor here=\"N\" target=\"icon\" there=\"S\" y_mobile=\"2\" anchor_x=\"false\"/>"
    "<anchor here=\"SW\" x=\"4\"/><anchor here=\"SE\" x=\"-4\"/></element>"
    "<element id=\"tryit\" text=\"try_it_now\" textsize=\"12\" textsize_mobile=\"20\" confine=\"tryit_area\" "
    "visible=\"false\"><anchor here=\"N\" target=\"icon\" there=\"S\"/></element>" KL_TOAST_ROOT_CLOSE;

const char k_szAutoMuteToastLayout[] =
    KL_TOAST_ROOT_OPEN
    "<element id=\"icon\" width=\"28\" height=\"28\" mobile_width=\"45\" mobile_height=\"45\" visible=\"false\">"
    "<anchor here=\"E\" x=\"-26\" x_mobile=\"-54\"/></element>" KL_TOAST_ROOT_CLOSE;

// The ring: an arc of radius 0.5 about (0.5, 0.5) from the top centre, clockwise.
const char k_szProgressRingTemplate[] =
    "<svg width=\"1.30\" height=\"1.30\" viewBox=\"-0.15 -0.15 1.30 1.30\" xmlns=\"http://www.w3.org/2000/svg\">"
    "<path stroke=\"white\" fill=\"none\" stroke-width=\"0.15\" d=\"M 0.5 0.0\n"
    "          a 0.5 0.5 0 %d 1 %f %f\n"
    "        \"/></svg>";

bool BIcon(const char *pszName, const void **ppData, uint64 *pcubData)
{
    *ppData = nullptr;
    *pcubData = 0;
    return FindPlayerUIAsset(pszName, ppData, pcubData);
}

std::string FormatWithArg(const char *pszFormat, const char *pszArg)
{
    char szText[1024];
    // The translated format holds one %s; the argument is data.
    int n = snprintf(szText, sizeof(szText), pszFormat, pszArg ? pszArg : "");
    return n < 0 ? std::string() : std::string(szText);
}
} // namespace

void CToastProgressRing::SetProgress(float flFraction)
{
    if (!(flFraction > 0.0f) || flFraction >= 1.0f || !m_pElement)
        return;
    const float flAngle = (float)((double)flFraction * M_PI * 2.0 + 4.71238898038469);
    const float s = sinf(flAngle), c = cosf(flAngle);
    char szSVG[512];
    int n = snprintf(szSVG, sizeof(szSVG), k_szProgressRingTemplate, flFraction > 0.5f ? 1 : 0, 0.5 * (double)c,
                     0.5 * (double)s + 0.5);
    if (n <= 0 || n >= (int)sizeof(szSVG))
        return;
    m_bufSVG.Clear();
    m_bufSVG.Put(szSVG, n);
    // An empty image first, so the element rebuilds from the new bytes.
    m_pElement->SetImageData(nullptr, 0, false);
    m_pElement->SetImageData(m_bufSVG.Base(), (uint64)m_bufSVG.TellPut(), false);
}

CStreamPlayerToast::CStreamPlayerToast(IOverlayRenderer *pRenderer, const char *pszLayout,
                                       uint64 cubLayout)
{
    CUtlVector<COverlayElement *> vecRoots;
    if (pRenderer && LoadOverlayLayout(pRenderer, nullptr, pszLayout, cubLayout, &vecRoots) && vecRoots.Count() > 0) {
        m_pElement = vecRoots[0];
        // Only the first root is the toast; any other is not wanted.
        for (int i = 1; i < vecRoots.Count(); ++i)
            delete vecRoots[i];
    }
}

CStreamPlayerToast::~CStreamPlayerToast()
{
    delete m_pElement;
}

void CStreamPlayerToast::OnRendererResized()
{
    if (m_pElement)
        m_pElement->OnRendererResized();
}

void CStreamPlayerToast::Render()
{
    UpdatePosition();
    if (m_pElement)
        m_pElement->Render();
}

void CStreamPlayerToast::UpdatePosition()
{
    if (!m_pElement)
        return;
    int x = 0;
    if (m_flSlideFraction < 1.0f)
        x = -(int)roundf((float)m_pElement->GetWidth() * (1.0f - m_flSlideFraction));
    m_pElement->SetAnchor(k_EOverlayAnchorW, k_EOverlayAnchorW, nullptr, nullptr, x, 0, true, false);
}

CStreamPlayerOverlayToast::CStreamPlayerOverlayToast(IOverlayRenderer *pRenderer,
                                                     const char *pszLayout, uint64 cubLayout, const char *pszMessage,
                                                     const void *pIcon, uint64 cubIcon, bool bPersistent)
    : CStreamPlayerToast(pRenderer, pszLayout, cubLayout), m_bPersistent(bPersistent)
{
    if (!m_pElement)
        return;
    COverlayElement *pText = m_pElement->FindElementByID("text");
    COverlayElement *pIconElement = m_pElement->FindElementByID("icon");
    COverlayElement *pProgress = m_pElement->FindElementByID("progress");
    COverlayElement *pTryIt = m_pElement->FindElementByID("tryit");
    if (pText)
        pText->SetText(pszMessage ? pszMessage : "");
    if (bPersistent) {
        if (pIconElement)
            pIconElement->SetVisible(false);
        if (pProgress) {
            pProgress->SetVisible(true);
            m_ProgressRing.SetElement(pProgress);
        }
    } else {
        if (pIconElement) {
            pIconElement->SetImageData(pIcon, cubIcon, false);
            pIconElement->SetVisible(true);
        }
        if (pProgress)
            pProgress->SetVisible(false);
    }
    // "Try it now" is never shown.
    if (pTryIt)
        pTryIt->SetVisible(false);
}

void CStreamPlayerOverlayToast::UpdatePosition()
{
    if (m_bPersistent)
        m_ProgressRing.SetProgress(m_flProgress);
    CStreamPlayerToast::UpdatePosition();
}

CStreamPlayerControllerToast::CStreamPlayerControllerToast(IOverlayRenderer *pRenderer,
                                                           const char *pszMessage, const void *pIcon, uint64 cubIcon,
                                                           bool bPersistent)
    : CStreamPlayerOverlayToast(pRenderer, k_szControllerToastLayout, sizeof(k_szControllerToastLayout) - 1,
                                pszMessage, pIcon, cubIcon, bPersistent)
{
}

namespace
{
struct MenubarIcon_t {
    const void *m_pData = nullptr;
    uint64 m_cubData = 0;
    MenubarIcon_t() { BIcon("toasts/keyboard", &m_pData, &m_cubData); }
};
} // namespace

CStreamPlayerMenubarToast::CStreamPlayerMenubarToast(IOverlayRenderer *pRenderer,
                                                     const char *pszMessage, bool bPersistent)
    : CStreamPlayerOverlayToast(pRenderer, k_szMenubarToastLayout, sizeof(k_szMenubarToastLayout) - 1, pszMessage,
                                MenubarIcon_t().m_pData, MenubarIcon_t().m_cubData, bPersistent)
{
}

CStreamPlayerOverlayToast *CreateAutoMuteToast(IOverlayRenderer *pRenderer, const char *pszMessage)
{
    const void *pIcon = nullptr;
    uint64 cubIcon = 0;
    BIcon("toasts/auto_mute", &pIcon, &cubIcon);
    return new CStreamPlayerOverlayToast(pRenderer, k_szAutoMuteToastLayout, sizeof(k_szAutoMuteToastLayout) - 1,
                                         pszMessage, pIcon, cubIcon, false);
}

bool GetControllerToastText(int nOverlayButton, bool bHandheld, const char **ppszMessage, const char **ppszIcon)
{
    switch (nOverlayButton) {
    case 3: // north
        *ppszMessage = LocalizableText("Hold Y to control remote session");
        *ppszIcon = bHandheld ? "toasts/controller_y_handheld" : "toasts/controller_y";
        return true;
    case 4: // back
        *ppszMessage = bHandheld ? LocalizableText("Hold VIEW to control remote session") : LocalizableText("Hold BACK to control remote session");
        *ppszIcon = bHandheld ? "toasts/controller_view" : "toasts/controller_back";
        return true;
    case 5: // guide
        *ppszMessage = bHandheld ? LocalizableText("Hold KELVO to control remote session") : LocalizableText("Hold GUIDE to control remote session");
        *ppszIcon = bHandheld ? "toasts/controller_platform" : "toasts/controller_guide";
        return true;
    case 6: // start
        *ppszMessage = bHandheld ? LocalizableText("Hold MENU to control remote session") : LocalizableText("Hold START to control remote session");
        *ppszIcon = bHandheld ? "toasts/controller_menu" : "toasts/controller_start";
        return true;
    default:
        return false;
    }
}

bool BIsControllerToastKind(int eKind)
{
    return eKind == k_EStreamPlayerToastControllerHint || eKind == k_EStreamPlayerToastControllerHold;
}

bool BIsMenubarToastKind(int eKind)
{
    return eKind == k_EStreamPlayerToastMenubarHint || eKind == k_EStreamPlayerToastMenubarHold;
}

CStreamPlayerToast *CreateStreamPlayerToast(int eKind, IOverlayRenderer *pRenderer, int nControllerOverlayButton,
                                            const char *pszMenubarHotkeyName)
{
    const LocaleCatalog_t &locale = GetCurrentLocale();
    switch (eKind) {
    case k_EStreamPlayerToastControllerHint:
    case k_EStreamPlayerToastControllerHold: {
        const char *pszMessage = nullptr, *pszIcon = nullptr;
        if (!GetControllerToastText(nControllerOverlayButton, GetGamingDeviceType() == k_EGamingDeviceTypeKelvoMarlin,
                                    &pszMessage, &pszIcon))
            return nullptr;
        const void *pIcon = nullptr;
        uint64 cubIcon = 0;
        BIcon(pszIcon, &pIcon, &cubIcon);
        return new CStreamPlayerControllerToast(pRenderer, Localize(locale, pszMessage), pIcon, cubIcon,
                                                eKind == k_EStreamPlayerToastControllerHold);
    }
    case k_EStreamPlayerToastMenubarHint:
    case k_EStreamPlayerToastMenubarHold: {
        std::string sMessage =
            FormatWithArg(Localize(locale, "Hold %s key to control remote session"), pszMenubarHotkeyName);
        return new CStreamPlayerMenubarToast(pRenderer, sMessage.c_str(),
                                             eKind == k_EStreamPlayerToastMenubarHold);
    }
    case k_EStreamPlayerToastAutoMute:
        return CreateAutoMuteToast(pRenderer, Localize(locale, "Auto-muting audio from Kelvo Osprey"));
    default:
        AssertMsg(false, "Unknown toast type");
        return nullptr;
    }
}
