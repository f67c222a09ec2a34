#include "streaming/client/overlay/dialogs/capturefaileddialog.h"

#include <cstring>

#include "streaming/client/overlay/overlayelement.h"
#include "tstdlib/langs.h"

namespace {

const char k_szCaptureFailedLayout[] =
    "<layout>\r\n"
    "  <template id=\"button\" background=\"button\" background_selected=\"button_selected\"\r\n"
    "            background_pressed=\"button_pressed\" interactible=\"true\"/>\r\n"
    "  <element background=\"#00000080\"/>\r\n"
    "  <element width=\"490\" height=\"256\" width_mobile=\"786\" height_mobile=\"425\" image=\"dialog_background\">\r\n"
    "    <elements>\r\n"
    "      <element id=\"title\" text=\"CaptureFailed_Title\" textsize=\"27\" textsize_mobile=\"36\" textstyle=\"bold\">\r\n"
    "        <anchor here=\"NW\" x=\"30\" y=\"30\" x_mobile=\"50\" y_mobile=\"50\"/>\r\n"
    "      </element>\r\n"
    "      <element id=\"reason\" textsize=\"14\" textsize_mobile=\"21\" textstyle=\"bold\" textcolor=\"#b6babd\"\r\n"
    "               textalign=\"left\" width=\"430\" width_mobile=\"715\">\r\n"
    "        <anchor here=\"NW\" target=\"title\" there=\"SW\" y=\"15\" y_mobile=\"25\"/>\r\n"
    "      </element>\r\n"
    "      <horizontal id=\"OK\" inherit=\"button\" padding=\"0 16\" action=\"quit\">\r\n"
    "        <anchor here=\"S\" y=\"-30\" y_mobile=\"-50\"/>\r\n"
    "        <elements>\r\n"
    "          <element text=\"CaptureFailed_Quit\" width=\"106\" width_mobile=\"170\" height=\"54\" height_mobile=\"90\"\r\n"
    "                   textsize=\"17\" textsize_mobile=\"26.4\"/>\r\n"
    "          <element id=\"A_button\" width=\"24\" height=\"24\" width_mobile=\"40\" height_mobile=\"40\" image=\"a_button\"/>\r\n"
    "          <element id=\"A_button_PS4\" width=\"24\" height=\"24\" width_mobile=\"40\" height_mobile=\"40\"\r\n"
    "                   image=\"a_button_ps4\"/>\r\n"
    "        </elements>\r\n"
    "      </horizontal>\r\n"
    "    </elements>\r\n"
    "  </element>\r\n"
    "</layout>\r\n";

} // namespace

const char *CCaptureFailedDialog::GetReasonText(int eReason)
{
    switch (eReason) {
    case 2:
        return LocalizableText("Restart Kelvo on the remote computer with the -pipewire command line option to enable "
                               "video capture under Wayland.");
    case 3:
        return LocalizableText("Restart Kelvo on the remote computer with the -pipewire command line option and grant "
                               "desktop capture permissions when prompted.");
    case 4:
        return LocalizableText("Kelvo needs permission to capture the screen in System Preferences -> Privacy and "
                               "Security -> Screen & System Audio Recording.");
    default:
        return LocalizableText("Check Kelvo logs\\streaming_log.txt on the host for more information.");
    }
}

CCaptureFailedDialog::CCaptureFailedDialog(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer, int eReason)
    : COverlayDialog(pPlayer, pRenderer)
{
    LoadLayout(k_szCaptureFailedLayout, sizeof(k_szCaptureFailedLayout) - 1);
    if (COverlayElement *pReason = FindElement("reason"))
        pReason->SetText(Localize(GetCurrentLocale(), GetReasonText(eReason)));
    m_pAButton = FindElement("A_button");
    m_pAButtonPS4 = FindElement("A_button_PS4");
    SetFocus(FindElement("OK"));
}

void CCaptureFailedDialog::RunFrame()
{
    bool bConnected = m_pPlayer->BHasConnectedController();
    bool bPlayStation = bConnected && BIsPlayStationGamepadType(m_pPlayer->GetFirstGamepadType());
    if (m_pAButton)
        m_pAButton->SetVisible(bConnected && !bPlayStation);
    if (m_pAButtonPS4)
        m_pAButtonPS4->SetVisible(bPlayStation);
}
