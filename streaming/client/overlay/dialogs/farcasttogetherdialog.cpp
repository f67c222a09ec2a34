#include "streaming/client/overlay/dialogs/farcasttogetherdialog.h"

#include <cstdio>

#include "kelvomessages_farcast.pb.h"
#include "streaming/client/overlay/dialogs/miniprofiles.h"
#include "streaming/client/overlay/overlayelement.h"
#include "tstdlib/langs.h"

namespace {

const char k_szInputDisabledLayout[] = R"(<layout>
  <element background="#00000080"/>
  <element width="490" height="162" width_mobile="786" height_mobile="264" image="dialog_background">
    <elements>
      <element text="FCTInputDisabled_Title" textsize="27" textsize_mobile="36" textstyle="bold">
        <anchor here="NW" x="30" y="30" x_mobile="50" y_mobile="50"/>
      </element>
      <element width="34" height="34" width_mobile="54" height_mobile="54" image="kelvo_logo">
        <anchor here="NE" x="-28" y="30" x_mobile="-42" y_mobile="54"/>
      </element>
      <element id="host_avatar" width="36" height="36" width_mobile="56" height_mobile="56">
        <anchor here="NW" x="30" y="86" x_mobile="50" y_mobile="142"/>
      </element>
      <element text="FCTInputDisabled_Text" textsize="14" textsize_mobile="21" textstyle="bold" textcolor="#b6babd"
               textalign="left" width="382" width_mobile="610">
        <anchor here="W" target="host_avatar" there="E" x="12" x_mobile="20"/>
      </element>
    </elements>
  </element>
</layout>)";

const char k_szFarcastTogetherLayout[] = R"(<layout>
  <template id="button" background="button" background_selected="button_selected" background_pressed="button_pressed"
            interactible="true"/>
  <template id="player" width="70" height="112" width_mobile="80" height_mobile="150">
    <elements>
      <element id="name" textsize="10" textsize_mobile="18" textcolor="#b8bcbf"><anchor here="N"/></element>
      <element id="avatar" width="70" height="70" width_mobile="80" height_mobile="80">
        <anchor here="N" y="16" y_mobile="30"/>
      </element>
      <horizontal height="40" align="center">
        <anchor here="N" target="avatar" there="S" y="4"/>
        <elements>
          <element id="keyboard" width="40" height="40" width_mobile="45" height_mobile="45" image="keyboard"/>
          <element id="mouse" width="15" height="15" width_mobile="18" height_mobile="18" image="mouse"/>
        </elements>
      </horizontal>
      <element id="controller" width="30" height="21" width_mobile="36" height_mobile="27" image="controller">
        <anchor here="N" target="avatar" there="S" y="12"/>
      </element>
    </elements>
  </template>
  <element background="#00000080"/>
  <element width="490" height="404" width_mobile="786" height_mobile="602" image="dialog_background">
    <elements>
      <element text="FCTConnected_Title" textsize="27" textsize_mobile="36" textstyle="bold">
        <anchor here="NW" x="30" y="30" x_mobile="50" y_mobile="50"/>
      </element>
      <element width="34" height="34" width_mobile="54" height_mobile="54" image="kelvo_logo">
        <anchor here="NE" x="-28" y="30" x_mobile="-42" y_mobile="54"/>
      </element>
      <element id="host_avatar" width="36" height="36" width_mobile="56" height_mobile="56">
        <anchor here="NW" x="30" y="86" x_mobile="50" y_mobile="142"/>
      </element>
      <element id="description" textsize="12" textsize_mobile="21.6" textalign="left">
        <anchor here="W" target="host_avatar" there="E" x="12" x_mobile="20"/>
        <anchor here="E" x="-28" x_mobile="-42" anchor_y="false"/>
      </element>
      <element text="FCTConnected_Who" textsize="12" textsize_mobile="20.4">
        <anchor here="NW" x="30" y="154" x_mobile="50" y_mobile="242"/>
      </element>
      <element id="player1" inherit="player"><anchor here="NW" x="30" y="180" x_mobile="50" y_mobile="280"/></element>
      <element id="player2" inherit="player"><anchor here="W" target="player1" there="E" x="18" x_mobile="30"/></element>
      <element id="player3" inherit="player"><anchor here="W" target="player2" there="E" x="18" x_mobile="30"/></element>
      <element id="player4" inherit="player"><anchor here="W" target="player3" there="E" x="18" x_mobile="30"/></element>
      <element id="player5" inherit="player"><anchor here="W" target="player4" there="E" x="18" x_mobile="30"/></element>
      <horizontal id="OK" inherit="button" padding="0 16" action="okay">
        <anchor here="NW" x="30" y="320" x_mobile="50" y_mobile="462"/>
        <elements>
          <element text="FCTConnected_OK" width="106" width_mobile="170" height="54" height_mobile="90" textsize="17"
                   textsize_mobile="26.4"/>
          <element id="A_button" width="24" height="24" width_mobile="40" height_mobile="40" image="a_button"/>
          <element id="A_button_PS4" width="24" height="24" width_mobile="40" height_mobile="40" image="a_button_ps4"/>
        </elements>
      </horizontal>
      <element id="warning_icon" width="24" height="24" width_mobile="36" height_mobile="36" image="warning_icon"
               visible="false">
        <anchor here="W" target="OK" there="E" x="26" x_mobile="36"/>
      </element>
      <element id="warning_missing_input" text="FCTConnected_MissingInput" textsize="12" textsize_mobile="18"
               textalign="left" visible="false">
        <anchor here="W" target="warning_icon" there="E" x="10" x_mobile="15"/>
        <anchor here="E" x="-28" x_mobile="-42" anchor_y="false"/>
      </element>
      <element id="warning_warring_input" text="FCTConnected_WarringInput" textsize="12" textsize_mobile="18"
               textalign="left" visible="false">
        <anchor here="W" target="warning_icon" there="E" x="10" x_mobile="15"/>
        <anchor here="E" x="-28" x_mobile="-42" anchor_y="false"/>
      </element>
    </elements>
  </element>
</layout>)";

void SetVisible(COverlayElement *p, bool bVisible)
{
    if (p)
        p->SetVisible(bVisible);
}

bool BShown(COverlayElement *p)
{
    return p && p->BIsVisible();
}

// The host's account id and its profile serial (0 without a table).
void GetHost(IOverlayDialogHost *pPlayer, uint32 *punHost, int32 *pnSerial)
{
    *punHost = pPlayer->GetHostAccountID();
    CMiniProfileManager *pProfiles = pPlayer->GetMiniProfiles();
    *pnSerial = pProfiles ? (int32)pProfiles->GetAccountChangeSerial(*punHost) : 0;
}

void PutDefaultAvatar(CUtlBuffer &out)
{
    out.Clear();
    uint32 cub = 0;
    const uint8 *p = GetDefaultAvatarJPEG(&cub);
    out.Put(p, (int)cub);
}

void GetAccountAvatarOrDefault(IOverlayDialogHost *pPlayer, uint32 unAccount, CUtlBuffer &out)
{
    if (CMiniProfileManager *pProfiles = pPlayer->GetMiniProfiles())
        pProfiles->GetAccountAvatar(unAccount, out);
    else
        PutDefaultAvatar(out);
}

void SetAvatarImage(COverlayElement *pElement, CUtlBuffer &buf)
{
    pElement->SetImage(nullptr);
    pElement->SetImageData(buf.Base(), (uint64)buf.TellPut(), false);
}

} // namespace

// --- input disabled ---

CInputDisabledDialog::CInputDisabledDialog(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer)
    : COverlayDialog(pPlayer, pRenderer)
{
    LoadLayout(k_szInputDisabledLayout, sizeof(k_szInputDisabledLayout) - 1);
    m_pHostAvatar = FindElement("host_avatar");
    // It takes nothing from the host, controller buttons included.
    m_bConsumesControllerButtons.store(false);
}

void CInputDisabledDialog::UpdateHostAvatar()
{
    uint32 unHost;
    int32 nSerial;
    GetHost(m_pPlayer, &unHost, &nSerial);
    if (nSerial == m_nHostSerial)
        return;
    m_nHostSerial = nSerial;
    if (m_pHostAvatar) {
        GetAccountAvatarOrDefault(m_pPlayer, unHost, m_bufHostAvatar);
        SetAvatarImage(m_pHostAvatar, m_bufHostAvatar);
    }
}

// --- shared session ---

CFarcastTogetherDialog::CFarcastTogetherDialog(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer)
    : COverlayDialog(pPlayer, pRenderer)
{
    LoadLayout(k_szFarcastTogetherLayout, sizeof(k_szFarcastTogetherLayout) - 1);
    m_pHostAvatar = FindElement("host_avatar");
    m_pDescription = FindElement("description");
    m_pAButton = FindElement("A_button");
    m_pAButtonPS4 = FindElement("A_button_PS4");
    m_pWarningIcon = FindElement("warning_icon");
    m_pWarningMissingInput = FindElement("warning_missing_input");
    m_pWarningWarringInput = FindElement("warning_warring_input");
    for (int n = 0; BAddPlayerRow(n); ++n) {
    }
    SetFocus(FindElement("OK"));
}

CFarcastTogetherDialog::~CFarcastTogetherDialog()
{
    for (int i = m_vecRows.Count() - 1; i >= 0; --i)
        delete m_vecRows[i];
    m_vecRows.RemoveAll();
}

bool CFarcastTogetherDialog::BAddPlayerRow(int n)
{
    char szID[32];
    snprintf(szID, sizeof(szID), "player%d", n + 1);
    COverlayElement *pRow = FindElement(szID);
    if (!pRow)
        return false;
    auto *pRecord = new PlayerRow_t;
    pRecord->m_pRow = pRow;
    pRecord->m_pName = pRow->FindElementByID("name");
    pRecord->m_pAvatar = pRow->FindElementByID("avatar");
    pRecord->m_pKeyboard = pRow->FindElementByID("keyboard");
    pRecord->m_pMouse = pRow->FindElementByID("mouse");
    pRecord->m_pController = pRow->FindElementByID("controller");
    m_vecRows.AddToTail(pRecord);
    return true;
}

void CFarcastTogetherDialog::UpdateHost()
{
    uint32 unHost;
    int32 nSerial;
    GetHost(m_pPlayer, &unHost, &nSerial);
    if (nSerial == m_nHostSerial)
        return;
    m_nHostSerial = nSerial;
    if (m_pHostAvatar) {
        GetAccountAvatarOrDefault(m_pPlayer, unHost, m_bufHostAvatar);
        SetAvatarImage(m_pHostAvatar, m_bufHostAvatar);
    }
    if (m_pDescription) {
        CMiniProfileManager *pProfiles = m_pPlayer->GetMiniProfiles();
        const char *pszName = pProfiles ? pProfiles->GetAccountPersonaName(unHost) : "";
        const CFarcastTogetherGroupUpdateMsg *pUpdate = m_pPlayer->GetGroupUpdate();
        const char *pszGame = pUpdate ? pUpdate->game_name().c_str() : "";
        char szText[1024];
        if (pszName && *pszName)
            snprintf(szText, sizeof(szText),
                     Localize(GetCurrentLocale(), "You are now connected to %s's computer, playing %s via Kelvo Farcast."),
                     pszName, pszGame);
        else
            snprintf(szText, sizeof(szText),
                     Localize(GetCurrentLocale(), "You are now connected to a remote computer, playing %s via Kelvo Farcast."),
                     pszGame);
        m_pDescription->SetText(szText);
    }
}

void CFarcastTogetherDialog::RunFrame()
{
    UpdateHost();
    const CFarcastTogetherGroupUpdateMsg *pUpdate = m_pPlayer->GetGroupUpdate();
    int nPlayers = pUpdate ? pUpdate->players_size() : 0;
    int nLocal = pUpdate ? pUpdate->player_index() : -1;
    bool bDirectInput = pUpdate && pUpdate->direct_input();
    int nRows = m_vecRows.Count();
    for (int r = 0; r < nRows; ++r) {
        const CFarcastTogetherGroupUpdateMsg_Player *pPlayer = r < nPlayers ? &pUpdate->players(r) : nullptr;
        bool bLocal = nLocal == r;
        if (r == nRows - 1 && r < nLocal && nLocal < nPlayers) {
            pPlayer = &pUpdate->players(nLocal);
            bLocal = true;
        }
        UpdatePlayerRow(*m_vecRows[r], pPlayer, bLocal, bDirectInput);
    }
    UpdateOKButtonGlyph();
}

void CFarcastTogetherDialog::UpdatePlayerRow(PlayerRow_t &row, const CFarcastTogetherGroupUpdateMsg_Player *pPlayer,
                                             bool bLocal, bool bDirectInput)
{
    row.m_pRow->SetVisible(pPlayer != nullptr);
    if (!pPlayer)
        return;
    CMiniProfileManager *pProfiles = m_pPlayer->GetMiniProfiles();
    int32 nSerial = pProfiles ? (int32)pProfiles->GetPlayerChangeSerial(*pPlayer) : 0;
    if (pPlayer->accountid() != row.m_unAccountID || pPlayer->guestid() != row.m_unGuestID || nSerial != row.m_nSerial) {
        row.m_unAccountID = pPlayer->accountid();
        row.m_unGuestID = pPlayer->guestid();
        row.m_nSerial = nSerial;
        if (row.m_pName) {
            const char *pszName = bLocal ? Localize(GetCurrentLocale(), "You")
                                         : (pProfiles ? pProfiles->GetPlayerPersonaName(*pPlayer) : "");
            row.m_pName->SetText(pszName ? pszName : "");
        }
        if (pProfiles)
            pProfiles->GetPlayerAvatar(*pPlayer, row.m_bufAvatar);
        else
            PutDefaultAvatar(row.m_bufAvatar);
        if (row.m_pAvatar)
            SetAvatarImage(row.m_pAvatar, row.m_bufAvatar);
    }
    if (pPlayer->controller_enabled() && pPlayer->controller_slots_size() > 0) {
        SetVisible(row.m_pController, true);
        SetVisible(row.m_pKeyboard, false);
        SetVisible(row.m_pMouse, false);
    } else {
        SetVisible(row.m_pKeyboard, pPlayer->keyboard_enabled());
        SetVisible(row.m_pMouse, pPlayer->mouse_enabled());
        SetVisible(row.m_pController, false);
    }
    if (!bLocal)
        return;
    bool bKeyboard = BShown(row.m_pKeyboard), bMouse = BShown(row.m_pMouse), bController = BShown(row.m_pController);
    if (bKeyboard && bMouse) {
        SetVisible(m_pWarningWarringInput, !bDirectInput);
        SetVisible(m_pWarningIcon, !bDirectInput);
        SetVisible(m_pWarningMissingInput, false);
    } else if (!bKeyboard && !bMouse && !bController) {
        if (m_pPlayer->BAnyGamepadConnected()) {
            SetVisible(m_pWarningIcon, false);
            SetVisible(m_pWarningMissingInput, false);
        } else {
            bool bShow = !m_pPlayer->BSupportsTouchControls();
            SetVisible(m_pWarningIcon, bShow);
            SetVisible(m_pWarningMissingInput, bShow);
        }
        SetVisible(m_pWarningWarringInput, false);
    } else {
        SetVisible(m_pWarningIcon, false);
        SetVisible(m_pWarningMissingInput, false);
        SetVisible(m_pWarningWarringInput, false);
    }
}

void CFarcastTogetherDialog::UpdateOKButtonGlyph()
{
    bool bConnected = m_pPlayer->BHasConnectedController();
    bool bPlayStation = bConnected && BIsPlayStationGamepadType(m_pPlayer->GetFirstGamepadType());
    SetVisible(m_pAButton, bConnected && !bPlayStation);
    SetVisible(m_pAButtonPS4, bPlayStation);
}
