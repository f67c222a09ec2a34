#include "streaming/client/overlay/dialogs/overlaydialog.h"

#include <cfloat>
#include <cmath>
#include <strings.h>

#include "streaming/client/overlay/ioverlayrenderer.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"
#include "streaming/common/streampacket.h"
#include "kelvomessages_farcast.pb.h"

namespace {

constexpr float k_flQuarterPi = 0.7853981633974483f;
constexpr float k_flThreeQuarterPi = 2.356194490192345f;

int Sign(int n)
{
    return n > 0 ? 1 : (n < 0 ? -1 : 0);
}

COverlayElement *PickInSubtree(COverlayElement *pElement, float fx, float fy)
{
    if (!pElement->BIsVisible())
        return nullptr;
    for (int i = pElement->GetChildCount() - 1; i >= 0; --i) {
        if (COverlayElement *pHit = PickInSubtree(pElement->GetChild(i), fx, fy))
            return pHit;
    }
    if (pElement->BIsInteractible() && pElement->HitTest(fx, fy, 0.0f))
        return pElement;
    return nullptr;
}

} // namespace

uint32 IOverlayDialogHost::GetHostAccountID()
{
    const CFarcastTogetherGroupUpdateMsg *pUpdate = GetGroupUpdate();
    if (!pUpdate || pUpdate->players_size() == 0)
        return 0;
    return pUpdate->players(0).accountid();
}

bool BIsPlayStationGamepadType(int nSDL2Type)
{
    // SDL2 type -> SDL3 type for the types that differ around the PlayStation ones.
    struct Compat_t {
        int m_nSDL2, m_nSDL3;
    };
    static const Compat_t k_rgCompat[] = {
        {3, 4}, // PS3
        {4, 5}, // PS4
        {7, 6}, // PS5
    };
    for (const Compat_t &c : k_rgCompat) {
        if (c.m_nSDL2 == nSDL2Type)
            return c.m_nSDL3 >= 4 && c.m_nSDL3 <= 6;
    }
    return false;
}

COverlayDialog::COverlayDialog(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer)
    : m_pPlayer(pPlayer), m_pRenderer(pRenderer)
{
}

COverlayDialog::~COverlayDialog()
{
    for (int i = 0; i < m_vecRootElements.Count(); ++i)
        delete m_vecRootElements[i];
    m_vecRootElements.RemoveAll();
    m_pFocusedElement = nullptr;
}

// --- pointer and touch ---

bool COverlayDialog::OnFingerDown(float fx, float fy)
{
    int x = (int)roundf((float)m_pRenderer->GetWidth() * fx);
    int y = (int)roundf((float)m_pRenderer->GetHeight() * fy);
    return OnMouseButtonDown(x, y);
}

bool COverlayDialog::OnFingerUp(bool bCancelled, float fx, float fy)
{
    int x = (int)roundf((float)m_pRenderer->GetWidth() * fx);
    int y = (int)roundf((float)m_pRenderer->GetHeight() * fy);
    return OnMouseButtonUp(x, y, bCancelled);
}

bool COverlayDialog::OnFingerMotion(float fx, float fy)
{
    int x = (int)roundf((float)m_pRenderer->GetWidth() * fx);
    int y = (int)roundf((float)m_pRenderer->GetHeight() * fy);
    return OnMouseMotion(x, y);
}

bool COverlayDialog::OnMouseButtonDown(int x, int y)
{
    ++m_nPointerPresses;
    OnMouseMotion(x, y);
    return true;
}

bool COverlayDialog::OnMouseButtonUp(int x, int y, bool bCancelled)
{
    // A release whose press the dialog never saw (the button went down before it opened) acts
    // on nothing and leaves the count at zero, so that later presses still count.
    bool bSeenPress = m_nPointerPresses > 0;
    if (bSeenPress)
        --m_nPointerPresses;
    OnMouseMotion(x, y);
    int w = m_pRenderer->GetWidth(), h = m_pRenderer->GetHeight();
    if (w <= 0 || h <= 0)
        return true;
    COverlayElement *pHit = PickElement((float)x / (float)w, (float)y / (float)h);
    if (pHit && bSeenPress && m_nPointerPresses == 0 && !bCancelled)
        ActivateFocused();
    return true;
}

bool COverlayDialog::OnMouseMotion(int x, int y)
{
    int w = m_pRenderer->GetWidth(), h = m_pRenderer->GetHeight();
    if (w <= 0 || h <= 0)
        return true;
    float fx = (float)x / (float)w, fy = (float)y / (float)h;
    COverlayElement *pHit = PickElement(fx, fy);
    if (!pHit) {
        if (m_pFocusedElement)
            m_pFocusedElement->ReleasePress();
        return true;
    }
    SetFocus(pHit);
    if (m_pFocusedElement == pHit) {
        if (m_nPointerPresses > 0)
            pHit->Activate(fx, fy);
        else
            pHit->ReleasePress();
    } else if (m_pFocusedElement) {
        m_pFocusedElement->ReleasePress();
    }
    return true;
}

bool COverlayDialog::OnMouseWheel(int, int)
{
    return true;
}

COverlayElement *COverlayDialog::PickElement(float fx, float fy)
{
    for (int i = m_vecRootElements.Count() - 1; i >= 0; --i) {
        if (COverlayElement *pHit = PickInSubtree(m_vecRootElements[i], fx, fy))
            return pHit;
    }
    return nullptr;
}

// --- keyboard ---

bool COverlayDialog::OnKeyDown(int nScancode)
{
    switch (nScancode) {
    case k_nDialogScancodeReturn:
        if (m_pFocusedElement) {
            float x = 0, y = 0;
            m_pFocusedElement->GetCenter(&x, &y);
            m_pFocusedElement->Activate(x, y);
        }
        m_bReturnPressed = true;
        break;
    case k_nDialogScancodeRight: m_bKeyRight = true; break;
    case k_nDialogScancodeLeft: m_bKeyLeft = true; break;
    case k_nDialogScancodeDown: m_bKeyDown = true; break;
    case k_nDialogScancodeUp: m_bKeyUp = true; break;
    default: break;
    }
    return true;
}

bool COverlayDialog::OnKeyUp(int nScancode)
{
    switch (nScancode) {
    case k_nDialogScancodeReturn:
        if (m_bReturnPressed) {
            // ActivateFocused may close (delete) the dialog: clear the flag first.
            m_bReturnPressed = false;
            if (m_pFocusedElement)
                m_pFocusedElement->ReleasePress();
            ActivateFocused();
        }
        break;
    case k_nDialogScancodeEscape:
        if (m_bReturnPressed) {
            if (m_pFocusedElement)
                m_pFocusedElement->ReleasePress();
            m_bReturnPressed = false;
        } else {
            OnCancel();
        }
        break;
    case k_nDialogScancodeRight: m_bKeyRight = false; break;
    case k_nDialogScancodeLeft: m_bKeyLeft = false; break;
    case k_nDialogScancodeDown: m_bKeyDown = false; break;
    case k_nDialogScancodeUp: m_bKeyUp = false; break;
    default: break;
    }
    return true;
}

bool COverlayDialog::OnTextInput(const char *)
{
    return true;
}

// --- controller ---

bool COverlayDialog::OnControllerButtonDown(int nButton)
{
    if (nButton >= 0 && nButton < 32)
        m_unPressedButtons |= 1u << nButton;
    return true;
}

bool COverlayDialog::OnControllerButtonUp(int nButton)
{
    if (nButton < 0 || nButton >= 32 || !(m_unPressedButtons & (1u << nButton)))
        return true;
    m_unPressedButtons &= ~(1u << nButton);
    if (nButton == 0)
        OnOkay();
    else if (nButton == 1)
        OnCancel();
    return true;
}

// --- actions ---

void COverlayDialog::ActivateFocused()
{
    if (!m_pFocusedElement)
        return;
    m_pPlayer->PlayClickSound();
    const char *pszName = m_pFocusedElement->GetAction();
    if (!pszName || !*pszName)
        pszName = m_pFocusedElement->GetID();
    if (!pszName || !*pszName)
        return;
    // The name lives in the element, which the action may delete with the dialog.
    CUtlString strName;
    strName.Set(pszName);
    OnAction(strName.Get());
}

bool COverlayDialog::OnAction(const char *pszAction)
{
    if (!pszAction)
        return false;
    if (strcasecmp(pszAction, "okay") == 0)
        return OnOkay();
    if (strcasecmp(pszAction, "cancel") == 0)
        return OnCancel();
    if (strcasecmp(pszAction, "quit") == 0) {
        m_pPlayer->StopStreaming();
        return true;
    }
    return false;
}

bool COverlayDialog::OnOkay()
{
    m_pPlayer->CloseDialog(this);
    return true;
}

bool COverlayDialog::OnCancel()
{
    m_pPlayer->CloseDialog(this);
    return true;
}

// --- drawing ---

void COverlayDialog::OnRendererResized()
{
    for (int i = 0; i < m_vecRootElements.Count(); ++i)
        m_vecRootElements[i]->OnRendererResized();
}

void COverlayDialog::Render()
{
    for (int i = 0; i < m_vecRootElements.Count(); ++i)
        m_vecRootElements[i]->Render();
}

// --- focus and navigation ---

void COverlayDialog::SetFocus(COverlayElement *pElement)
{
    if (pElement == m_pFocusedElement)
        return;
    if (m_pFocusedElement) {
        m_pFocusedElement->ReleasePress();
        m_pFocusedElement->SetFocused(false);
    }
    m_pFocusedElement = pElement;
    if (pElement)
        pElement->SetFocused(true);
}

void COverlayDialog::AddKeyDirections(int *px, int *py) const
{
    if (m_bKeyLeft)
        --*px;
    if (m_bKeyRight)
        ++*px;
    if (m_bKeyUp)
        --*py;
    if (m_bKeyDown)
        ++*py;
}

void COverlayDialog::StartNavigateMove(uint32 unNow)
{
    m_unNextNavigateTime = NonZeroTime(unNow + k_nNavigateInitialDelay);
    MoveFocus();
}

void COverlayDialog::UpdateNavigation(int dx, int dy)
{
    uint32 unNow = GetStreamTimestamp();
    int x = dx, y = dy;
    AddKeyDirections(&x, &y);
    if (x != 0) {
        x = Sign(x);
        if (x != m_nNavigateX) {
            m_nNavigateX = x;
            m_nNavigateY = 0;
            StartNavigateMove(unNow);
            return;
        }
    } else if (y != 0) {
        y = Sign(y);
        if (y != m_nNavigateY) {
            m_nNavigateY = y;
            m_nNavigateX = 0;
            StartNavigateMove(unNow);
            return;
        }
    } else if (m_nNavigateX != 0 || m_nNavigateY != 0) {
        m_nNavigateX = 0;
        m_nNavigateY = 0;
        StartNavigateMove(unNow);
        return;
    }
    if (m_unNextNavigateTime != 0 && (int32)(m_unNextNavigateTime - unNow) <= 0) {
        m_unNextNavigateTime = NonZeroTime(unNow + k_nNavigateRepeatInterval);
        MoveFocus();
    }
}

void COverlayDialog::MoveFocus()
{
    COverlayElement *pNext = nullptr;
    if (m_nNavigateY < 0)
        pNext = FindNeighbor(m_pFocusedElement, k_ENavigateUp);
    else if (m_nNavigateY > 0)
        pNext = FindNeighbor(m_pFocusedElement, k_ENavigateDown);
    if (!pNext) {
        if (m_nNavigateX < 0)
            pNext = FindNeighbor(m_pFocusedElement, k_ENavigateLeft);
        else if (m_nNavigateX > 0)
            pNext = FindNeighbor(m_pFocusedElement, k_ENavigateRight);
    }
    if (pNext)
        SetFocus(pNext);
    else
        m_unNextNavigateTime = 0;
}

void COverlayDialog::CollectNavigableElements(COverlayElement *pElement, CUtlVector<COverlayElement *> *pList)
{
    if (!pElement || !pElement->BIsVisible())
        return;
    if (pElement->BIsInteractible() && pElement->BIsNavigable())
        pList->AddToTail(pElement);
    for (int i = 0; i < pElement->GetChildCount(); ++i)
        CollectNavigableElements(pElement->GetChild(i), pList);
}

COverlayElement *COverlayDialog::FindNeighbor(COverlayElement *pFrom, int eDirection)
{
    if (!pFrom)
        return nullptr;
    CUtlVector<COverlayElement *> vecCandidates;
    for (int i = 0; i < m_vecRootElements.Count(); ++i)
        CollectNavigableElements(m_vecRootElements[i], &vecCandidates);

    OverlayRect_t r0 = pFrom->GetRect(false);
    float cx0 = (float)(r0.x + r0.w / 2), cy0 = (float)(r0.y + r0.h / 2);
    COverlayElement *pBest = nullptr;
    float flBest = FLT_MAX;
    for (int i = 0; i < vecCandidates.Count(); ++i) {
        COverlayElement *pCandidate = vecCandidates[i];
        if (pCandidate == pFrom)
            continue;
        OverlayRect_t r = pCandidate->GetRect(false);
        float cx = (float)(r.x + r.w / 2), cy = (float)(r.y + r.h / 2);
        float dx = cx0 - cx, dy = cy0 - cy;
        float flAngle = atan2f(dy, dx);
        bool bOverlapX = ((float)r0.x <= cx && cx <= (float)(r0.x + r0.w)) || ((float)r.x <= cx0 && cx0 <= (float)(r.x + r.w));
        bool bOverlapY = ((float)r0.y <= cy && cy <= (float)(r0.y + r0.h)) || ((float)r.y <= cy0 && cy0 <= (float)(r.y + r.h));
        bool bQualifies = false;
        switch (eDirection) {
        case k_ENavigateUp:
            bQualifies = (dy > 0 && bOverlapX) ||
                         (k_flQuarterPi < flAngle && flAngle < k_flThreeQuarterPi && r.y + r.h <= r0.y);
            break;
        case k_ENavigateDown:
            bQualifies = (dy < 0 && bOverlapX) ||
                         (-k_flThreeQuarterPi < flAngle && flAngle < -k_flQuarterPi && r.y >= r0.y + r0.h);
            break;
        case k_ENavigateLeft:
            bQualifies = (dx > 0 && bOverlapY) ||
                         (-k_flQuarterPi < flAngle && flAngle < k_flQuarterPi && r.x + r.w <= r0.x);
            break;
        case k_ENavigateRight:
            bQualifies = (dx < 0 && bOverlapY) ||
                         ((flAngle > k_flThreeQuarterPi || flAngle < -k_flThreeQuarterPi) && r.x >= r0.x + r0.w);
            break;
        default:
            break;
        }
        if (!bQualifies)
            continue;
        float flDistance = dx * dx + dy * dy;
        if (flDistance < flBest) {
            flBest = flDistance;
            pBest = pCandidate;
        }
    }
    return pBest;
}

// --- layout ---

void COverlayDialog::LoadLayout(const char *pszText, uint64 cubText)
{
    LoadOverlayLayout(m_pRenderer, nullptr, pszText, cubText, &m_vecRootElements);
}

COverlayElement *COverlayDialog::FindElement(const char *pszID)
{
    for (int i = m_vecRootElements.Count() - 1; i >= 0; --i) {
        if (COverlayElement *pHit = m_vecRootElements[i]->FindElementByID(pszID))
            return pHit;
    }
    return nullptr;
}
