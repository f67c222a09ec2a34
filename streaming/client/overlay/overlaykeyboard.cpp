// The on-screen keyboard: key table, labels and icons, latching modifiers, Caps Lock, keymap
// labels, key placement and focus movement.
#include "streaming/client/overlay/overlaykeyboard.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

#include "streaming/client/overlay/overlayglyphs.h"
#include "tstdlib/strtools.h"

namespace {

constexpr int k_nScancodeCapsLock = 57;
constexpr int k_nScancodeRightAlt = 230;
constexpr int k_nScancodeLeftShift = 225;
constexpr int k_nScancodeRightShift = 229;

struct KeyLayoutEntry_t {
    int m_nScancode; // 0 starts a new row
    float m_flWidth;
};

// 5 row starts and 70 keys; every row is 16.6 units wide.
const KeyLayoutEntry_t k_rgKeyLayout[] = {
    {0, 0},
    {41, 1}, {53, 1}, {30, 1}, {31, 1}, {32, 1}, {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 1}, {38, 1}, {39, 1},
    {45, 1}, {46, 1}, {42, 1.6f}, {74, 1},
    {0, 0},
    {43, 1.6f}, {20, 1}, {26, 1}, {8, 1}, {21, 1}, {23, 1}, {28, 1}, {24, 1}, {12, 1}, {18, 1}, {19, 1}, {47, 1},
    {48, 1}, {49, 1}, {76, 1}, {77, 1},
    {0, 0},
    {57, 2.2f}, {4, 1}, {22, 1}, {7, 1}, {9, 1}, {10, 1}, {11, 1}, {13, 1}, {14, 1}, {15, 1}, {51, 1}, {52, 1},
    {40, 2.4f}, {75, 1},
    {0, 0},
    {225, 1.6f}, {100, 1}, {29, 1}, {27, 1}, {6, 1}, {25, 1}, {5, 1}, {17, 1}, {16, 1}, {54, 1}, {55, 1}, {56, 1},
    {229, 2.0f}, {82, 1}, {78, 1},
    {0, 0},
    {224, 1}, {226, 1}, {227, 1}, {44, 7.6f}, {101, 1}, {230, 2.0f}, {80, 1}, {81, 1}, {79, 1},
};
static_assert(sizeof(k_rgKeyLayout) / sizeof(k_rgKeyLayout[0]) == 75, "75 layout entries");

constexpr float k_flRowUnits = 16.6f;

float KeyWidthUnits(int nScancode)
{
    for (const KeyLayoutEntry_t &e : k_rgKeyLayout)
        if (e.m_nScancode == nScancode)
            return e.m_flWidth;
    return 1.0f;
}

// ---- key icons (white line art) ----

#define KL_ICON_HEAD "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
#define KL_STROKE " fill='none' stroke='#ffffff' stroke-width='5' stroke-linecap='round' stroke-linejoin='round'"

const char k_szIconReturn[] = KL_ICON_HEAD "<path d='M52 8 V36 H14 M26 24 L14 36 L26 48'" KL_STROKE "/></svg>";
const char k_szIconBackspace[] =
    KL_ICON_HEAD "<path d='M22 12 H58 V52 H22 L4 32 Z M32 22 L48 42 M48 22 L32 42'" KL_STROKE "/></svg>";
const char k_szIconCapsLock[] =
    KL_ICON_HEAD "<path d='M32 6 L8 32 H20 V44 H44 V32 H56 Z M20 54 H44'" KL_STROKE "/></svg>";
const char k_szIconShift[] = KL_ICON_HEAD "<path d='M32 6 L8 32 H20 V56 H44 V32 H56 Z'" KL_STROKE "/></svg>";
const char k_szIconHome[] = KL_ICON_HEAD "<path d='M8 36 L32 14 L56 36 M16 30 V52 H48 V30'" KL_STROKE "/></svg>";
const char k_szIconEnd[] = KL_ICON_HEAD "<path d='M8 32 H48 M36 20 L48 32 L36 44 M56 16 V48'" KL_STROKE "/></svg>";
const char k_szIconPageUp[] =
    KL_ICON_HEAD "<path d='M32 54 V14 M16 30 L32 14 L48 30 M12 6 H52'" KL_STROKE "/></svg>";
const char k_szIconPageDown[] =
    KL_ICON_HEAD "<path d='M32 10 V50 M16 34 L32 50 L48 34 M12 58 H52'" KL_STROKE "/></svg>";
const char k_szIconDelete[] =
    KL_ICON_HEAD "<path d='M6 12 H42 L60 32 L42 52 H6 Z M18 22 L34 42 M34 22 L18 42'" KL_STROKE "/></svg>";
const char k_szIconMenu[] =
    KL_ICON_HEAD "<path d='M12 6 H52 V58 H12 Z M22 20 H42 M22 32 H42 M22 44 H42'" KL_STROKE "/></svg>";
const char k_szIconGUI[] =
    KL_ICON_HEAD "<path d='M8 8 H29 V29 H8 Z M35 8 H56 V29 H35 Z M8 35 H29 V56 H8 Z M35 35 H56 V56 H35 Z'" KL_STROKE
                 "/></svg>";

// One arrow on a 640 x 640 canvas, pointing right, turned for the other three.
std::string ArrowIcon(int nDegrees)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='640' height='640' viewBox='0 0 640 640'>"
           "<g transform='rotate(" +
           std::to_string(nDegrees) +
           " 320 320)'><path d='M80 320 H520 M360 160 L520 320 L360 480' fill='none' stroke='#ffffff' "
           "stroke-width='60' stroke-linecap='round' stroke-linejoin='round'/></g></svg>";
}

const std::string &ArrowIconText(int nDegrees)
{
    static const std::string s_rgArrows[4] = {ArrowIcon(0), ArrowIcon(90), ArrowIcon(180), ArrowIcon(270)};
    return s_rgArrows[(nDegrees / 90) & 3];
}

// The built-in icon of a key, or null for a key with a text label.
const char *KeyIcon(int nScancode, uint64 *pcub)
{
    const char *psz = nullptr;
    switch (nScancode) {
    case 40: psz = k_szIconReturn; break;
    case 42: psz = k_szIconBackspace; break;
    case 57: psz = k_szIconCapsLock; break;
    case 74: psz = k_szIconHome; break;
    case 75: psz = k_szIconPageUp; break;
    case 76: psz = k_szIconDelete; break;
    case 77: psz = k_szIconEnd; break;
    case 78: psz = k_szIconPageDown; break;
    case 101: psz = k_szIconMenu; break;
    case 227: psz = k_szIconGUI; break;
    case 225:
    case 229: psz = k_szIconShift; break;
    case 79: { const std::string &s = ArrowIconText(0); *pcub = s.size(); return s.c_str(); }
    case 81: { const std::string &s = ArrowIconText(90); *pcub = s.size(); return s.c_str(); }
    case 80: { const std::string &s = ArrowIconText(180); *pcub = s.size(); return s.c_str(); }
    case 82: { const std::string &s = ArrowIconText(270); *pcub = s.size(); return s.c_str(); }
    default: return nullptr;
    }
    *pcub = strlen(psz);
    return psz;
}

// The default (slot 0) text of a key without an icon; null when it has none.
const char *DefaultKeyText(int nScancode, char *pszBuf)
{
    if (nScancode >= 4 && nScancode <= 29) {
        pszBuf[0] = (char)('A' + (nScancode - 4));
        pszBuf[1] = 0;
        return pszBuf;
    }
    if (nScancode >= 30 && nScancode <= 38) {
        pszBuf[0] = (char)('1' + (nScancode - 30));
        pszBuf[1] = 0;
        return pszBuf;
    }
    switch (nScancode) {
    case 39: return "0";
    case 45: return "-";
    case 46: return "=";
    case 47: return "[";
    case 48: return "]";
    case 49:
    case 100: return "\\";
    case 50: return "#";
    case 51: return ":";
    case 52: return "'";
    case 53: return "`";
    case 54: return ",";
    case 55: return ".";
    case 56: return "/";
    case 41: return "Esc";
    case 43: return "Tab";
    case 224: return "Ctrl";
    case 226: return "Alt";
    case 230: return "AltGr";
    default: return nullptr;
    }
}

// Label size factors (of a = the key's design height x 60 / 72) for icon keys.
bool IconSizeFactors(int nScancode, float *pflW, float *pflH)
{
    switch (nScancode) {
    case 40: *pflW = 0.81f; *pflH = 1.0f; return true;
    case 42:
    case 76: *pflW = 1.0f; *pflH = 0.7f; return true;
    case 57:
    case 225:
    case 229: *pflW = 0.65f; *pflH = 1.0f; return true;
    case 74:
    case 77: *pflW = 1.0f; *pflH = 0.49f; return true;
    case 75:
    case 78: *pflW = 0.6f; *pflH = 0.6f * 0.95f; return true;
    case 79:
    case 80:
    case 81:
    case 82: *pflW = 0.8f; *pflH = 0.8f; return true;
    case 101:
    case 227: *pflW = 1.0f; *pflH = 1.0f; return true;
    default: return false;
    }
}

} // namespace

void OverlayCodePointToUTF8(int32 nCodePoint, char *pszOut)
{
    pszOut[0] = 0;
    if (nCodePoint <= 0 || nCodePoint > 0x10FFFF || (nCodePoint >= 0xD800 && nCodePoint <= 0xDFFF))
        return;
    pszOut[V_UTF32CharToUTF8(nCodePoint, pszOut)] = 0;
}

// ---------------------------------------------------------------------------------------------
// COverlayKeyButton
// ---------------------------------------------------------------------------------------------

COverlayKeyButton::COverlayKeyButton(IOverlayRenderer *pRenderer, COverlayElement *pParent, int nScancode)
    : COverlayElement(pRenderer, pParent), m_nScancode(nScancode)
{
    SetInteractible(true);
    SetDefaultLabel();
}

COverlayKeyButton::~COverlayKeyButton()
{
    for (COverlayElement *&pLabel : m_rgpLabels) {
        delete pLabel;
        pLabel = nullptr;
    }
}

bool COverlayKeyButton::BIsModifier(int nScancode)
{
    return (nScancode >= 224 && nScancode <= 227) || nScancode == 229 || nScancode == 230;
}

COverlayElement *COverlayKeyButton::CreateLabel(int nSlot)
{
    if (nSlot < 0 || nSlot >= k_nOverlayKeyLabels)
        return nullptr;
    if (!m_rgpLabels[nSlot]) {
        COverlayElement *pLabel = new COverlayElement(m_pRenderer, nullptr);
        pLabel->SetTextSize(16);
        pLabel->SetTextShadow(false);
        pLabel->SetAnchor(k_EOverlayAnchorCenter, k_EOverlayAnchorCenter, nullptr, this, 0, 0, true, true);
        m_rgpLabels[nSlot] = pLabel;
    }
    return m_rgpLabels[nSlot];
}

void COverlayKeyButton::SetDefaultLabel()
{
    uint64 cubIcon = 0;
    if (const char *pszIcon = KeyIcon(m_nScancode, &cubIcon)) {
        CreateLabel(0)->SetImageData(pszIcon, cubIcon, false);
        return;
    }
    char szBuf[4];
    if (const char *pszText = DefaultKeyText(m_nScancode, szBuf))
        CreateLabel(0)->SetText(pszText);
}

void COverlayKeyButton::OnRendererResized()
{
    COverlayElement::OnRendererResized();
    for (COverlayElement *pLabel : m_rgpLabels)
        if (pLabel)
            pLabel->OnRendererResized();
}

void COverlayKeyButton::InvalidateLayout()
{
    COverlayElement::InvalidateLayout();
    UpdateIconSizes();
}

void COverlayKeyButton::UpdateIconSizes()
{
    float flW, flH;
    if (!IconSizeFactors(m_nScancode, &flW, &flH))
        return;
    float a = (float)m_nHeight * 60.0f / 72.0f;
    for (COverlayElement *pLabel : m_rgpLabels)
        if (pLabel)
            pLabel->SetSize(OverlayFloatToInt(flW * a), OverlayFloatToInt(flH * a));
}

// ---------------------------------------------------------------------------------------------
// COverlayKeyboard
// ---------------------------------------------------------------------------------------------

COverlayKeyboard::COverlayKeyboard(IOverlayRenderer *pRenderer, COverlayElement *pParent)
    : COverlayElement(pRenderer, pParent)
{
    CUtlVector<COverlayKeyButton *> *pRow = nullptr;
    for (const KeyLayoutEntry_t &e : k_rgKeyLayout) {
        if (e.m_nScancode == 0) {
            pRow = new CUtlVector<COverlayKeyButton *>();
            m_vecRows.AddToTail(pRow);
            continue;
        }
        COverlayKeyButton *pKey = new COverlayKeyButton(pRenderer, this, e.m_nScancode);
        pRow->AddToTail(pKey);
        m_mapKeys.Insert(e.m_nScancode, pKey);
    }
    SetFocus(1, 1);
    UpdatePreferredX();
}

COverlayKeyboard::~COverlayKeyboard()
{
    // The keys are children and go with the element; only the row lists are ours.
    for (int i = 0; i < m_vecRows.Count(); ++i)
        delete m_vecRows[i];
    m_vecRows.RemoveAll();
}

int COverlayKeyboard::Type()
{
    static int s_nType = AllocateType();
    return s_nType;
}

bool COverlayKeyboard::BIsA(int nType) const
{
    return nType == Type() || COverlayElement::BIsA(nType);
}

void COverlayKeyboard::LoadFromXML(const tinyxml2::XMLElement *pNode)
{
    COverlayElement::LoadFromXML(pNode);
    if (!pNode)
        return;
    for (const tinyxml2::XMLAttribute *pAttr = pNode->FirstAttribute(); pAttr; pAttr = pAttr->Next()) {
        if (BOverlayNameEquals(pAttr->Name(), "key_image"))
            m_sKeyImage.Set(pAttr->Value());
        else if (BOverlayNameEquals(pAttr->Name(), "key_image_selected"))
            m_sKeyImageSelected.Set(pAttr->Value());
        else if (BOverlayNameEquals(pAttr->Name(), "key_image_pressed"))
            m_sKeyImagePressed.Set(pAttr->Value());
    }
}

void COverlayKeyboard::ApplyDefaultAnchors()
{
    COverlayElement::ApplyDefaultAnchors();
    const OverlayImageSource_t *pImage = FindOverlayGlyph(m_sKeyImage.Get());
    const OverlayImageSource_t *pSelected = FindOverlayGlyph(m_sKeyImageSelected.Get());
    const OverlayImageSource_t *pPressed = FindOverlayGlyph(m_sKeyImagePressed.Get());
    for (int r = 0; r < m_vecRows.Count(); ++r) {
        for (int c = 0; c < m_vecRows[r]->Count(); ++c) {
            COverlayKeyButton *pKey = (*m_vecRows[r])[c];
            pKey->SetStateImage(3, pImage);
            pKey->SetStateImage(4, pSelected);
            pKey->SetStateImage(5, pPressed);
        }
    }
}

COverlayKeyButton *COverlayKeyboard::FindKey(int nScancode) const
{
    int i = m_mapKeys.Find(nScancode);
    return i >= 0 ? m_mapKeys.Element(i) : nullptr;
}

COverlayKeyButton *COverlayKeyboard::GetKey(int nColumn, int nRow) const
{
    if (nRow < 0 || nRow >= m_vecRows.Count() || nColumn < 0 || nColumn >= m_vecRows[nRow]->Count())
        return nullptr;
    return (*m_vecRows[nRow])[nColumn];
}

void COverlayKeyboard::OnKeyEvent(int nScancode, bool bDown, bool bDirect, bool bForce)
{
    if (nScancode == k_nScancodeCapsLock) {
        OnCapsLockKey(bDown);
        return;
    }
    COverlayKeyButton *pKey = FindKey(nScancode);
    if (!pKey)
        return;
    const bool bWasActive = pKey->BActive();
    if (bDirect)
        pKey->SetHeldFlag(bDown);
    else
        pKey->SetPressedFlag(bDown);
    const bool bActive = pKey->BActive();
    if (bActive == bWasActive && !bForce)
        return;
    const bool bModifier = COverlayKeyButton::BIsModifier(nScancode);
    if (bActive) {
        if (m_pListener)
            m_pListener->SendKeyEvent(nScancode, true);
        if (pKey->BLatched()) {
            pKey->SetLatch(false, false);
            return;
        }
        if (bModifier && !bDirect)
            pKey->SetLatch(true, false);
        return;
    }
    if (pKey->BLatchPending()) {
        pKey->SetLatch(false, true);
        return;
    }
    if (m_pListener)
        m_pListener->SendKeyEvent(nScancode, false);
    if (pKey->BLatched())
        pKey->SetLatch(false, false);
    if (bModifier)
        return;
    // A non-modifier was typed: modifiers held down meanwhile will not latch, latched ones go up.
    for (int r = 0; r < m_vecRows.Count(); ++r) {
        for (int c = 0; c < m_vecRows[r]->Count(); ++c) {
            COverlayKeyButton *pOther = (*m_vecRows[r])[c];
            if (pOther->BLatchPending())
                pOther->SetLatch(false, false);
            else if (pOther->BLatched())
                OnKeyEvent(pOther->GetScancode(), false, false, true);
        }
    }
}

void COverlayKeyboard::OnCapsLockKey(bool bDown)
{
    if (bDown == m_bCapsLockKeyDown)
        return;
    m_bCapsLockKeyDown = bDown;
    if (m_pListener)
        m_pListener->SendKeyEvent(k_nScancodeCapsLock, bDown);
    if (bDown)
        SetCapsLock(!m_bCapsLockOn);
}

void COverlayKeyboard::SetCapsLock(bool bOn)
{
    m_bCapsLockOn = bOn;
    if (COverlayKeyButton *pKey = FindKey(k_nScancodeCapsLock))
        pKey->SetPressedFlag(bOn);
}

void COverlayKeyboard::SetKeymap(const OverlayKeymapEntry_t *pEntries, int nEntries)
{
    for (int i = 0; pEntries && i < nEntries; ++i) {
        COverlayKeyButton *pKey = FindKey(pEntries[i].m_nScancode);
        if (!pKey)
            continue;
        bool bCreated = false;
        for (int nSlot = 0; nSlot < k_nOverlayKeyLabels; ++nSlot) {
            COverlayElement *pLabel = pKey->GetLabel(nSlot);
            if (!pLabel) {
                pLabel = pKey->CreateLabel(nSlot);
                bCreated = true;
            }
            // An icon on slot 0 stays.
            if (nSlot == 0 && pLabel->BHasStateImage(3))
                continue;
            char szText[8];
            OverlayCodePointToUTF8(pEntries[i].m_rgnCodePoints[nSlot], szText);
            pLabel->SetText(szText);
        }
        if (bCreated)
            pKey->UpdateIconSizes();
    }
}

int COverlayKeyboard::GetLabelState() const
{
    auto looksPressed = [this](int nScancode) {
        COverlayKeyButton *pKey = FindKey(nScancode);
        return pKey && pKey->BLooksPressed();
    };
    int nShift = (looksPressed(k_nScancodeLeftShift) || looksPressed(k_nScancodeRightShift)) ? 1 : 0;
    int nCaps = looksPressed(k_nScancodeCapsLock) ? 1 : 0;
    int nAltGr = looksPressed(k_nScancodeRightAlt) ? 1 : 0;
    return nShift + 2 * nCaps + 4 * nAltGr;
}

void COverlayKeyboard::Render()
{
    if (!m_bVisible)
        return;
    COverlayElement::Render();
    const int nState = GetLabelState();
    for (int r = 0; r < m_vecRows.Count(); ++r) {
        for (int c = 0; c < m_vecRows[r]->Count(); ++c) {
            COverlayKeyButton *pKey = (*m_vecRows[r])[c];
            COverlayElement *pLabel = pKey->GetLabel(nState);
            if (!pLabel)
                pLabel = pKey->GetLabel(0);
            if (pLabel)
                pLabel->Render();
        }
    }
}

void COverlayKeyboard::MarkChildAnchorsDirty()
{
    COverlayElement::MarkChildAnchorsDirty();
    const OverlayRect_t rc = m_rcRect;
    const float W = (float)m_nOutputWidth, H = (float)m_nOutputHeight;
    if (W <= 0.0f || H <= 0.0f)
        return;
    const float flUnit = (float)rc.w / k_flRowUnits;
    const float flRowHeight = (float)rc.h / 5.0f;
    const float flScale = GetEffectiveScaleX();
    const int nKeyUnit = PixelsToScale(OverlayFloatToInt(flUnit), flScale);
    const int nKeyHeight = PixelsToScale(OverlayFloatToInt(flRowHeight), GetEffectiveScaleY());
    for (int r = 0; r < m_vecRows.Count(); ++r) {
        const float flCenterY = (float)rc.y + flRowHeight * ((float)r + 0.5f);
        float flLeft = (float)rc.x;
        for (int c = 0; c < m_vecRows[r]->Count(); ++c) {
            COverlayKeyButton *pKey = (*m_vecRows[r])[c];
            const float q = KeyWidthUnits(pKey->GetScancode());
            const float flCenterX = flLeft + flUnit * q / 2.0f;
            flLeft += flUnit * q;
            pKey->SetPosition(flCenterX / W, flCenterY / H);
            pKey->SetSize(OverlayFloatToInt((float)nKeyUnit * q), nKeyHeight);
            // Rectangles now, so that focus moves can hit-test before the next draw.
            pKey->UpdateRect();
        }
    }
    UpdatePreferredX();
}

void COverlayKeyboard::GetFocus(int *pnColumn, int *pnRow) const
{
    int32 n = m_nFocus.load();
    if (pnColumn)
        *pnColumn = n & 0xFF;
    if (pnRow)
        *pnRow = n >> 8;
}

COverlayKeyButton *COverlayKeyboard::GetFocusedKey() const
{
    int c, r;
    GetFocus(&c, &r);
    return GetKey(c, r);
}

int COverlayKeyboard::GetFocusedScancode() const
{
    COverlayKeyButton *pKey = GetFocusedKey();
    return pKey ? pKey->GetScancode() : 0;
}

void COverlayKeyboard::SetFocus(int nColumn, int nRow)
{
    if (COverlayKeyButton *pOld = GetFocusedKey()) {
        if (pOld->BActive())
            OnKeyEvent(pOld->GetScancode(), false, false, false);
        pOld->SetFocused(false);
    }
    const int nRows = m_vecRows.Count();
    if (nRows == 0)
        return;
    if (nRow < 0)
        nRow += nRows;
    else if (nRow >= nRows)
        nRow -= nRows;
    if (nRow < 0 || nRow >= nRows)
        nRow = 0;
    const int nKeys = m_vecRows[nRow]->Count();
    if (nColumn < 0)
        nColumn += nKeys;
    else if (nColumn >= nKeys)
        nColumn -= nKeys;
    if (nColumn < 0 || nColumn >= nKeys)
        nColumn = 0;
    m_nFocus.exchange((nRow << 8) | (nColumn & 0xFF));
    if (COverlayKeyButton *pNew = GetFocusedKey())
        pNew->SetFocused(true);
}

void COverlayKeyboard::MoveFocusLeft()
{
    int c, r;
    GetFocus(&c, &r);
    SetFocus(c - 1, r);
    UpdatePreferredX();
}

void COverlayKeyboard::MoveFocusRight()
{
    int c, r;
    GetFocus(&c, &r);
    SetFocus(c + 1, r);
    UpdatePreferredX();
}

void COverlayKeyboard::MoveFocusUp()
{
    int c, r;
    GetFocus(&c, &r);
    int nRow = r - 1;
    int nColumn = FindColumnInRow(nRow);
    SetFocus(nColumn, nRow);
}

void COverlayKeyboard::MoveFocusDown()
{
    int c, r;
    GetFocus(&c, &r);
    int nRow = r + 1;
    int nColumn = FindColumnInRow(nRow);
    SetFocus(nColumn, nRow);
}

void COverlayKeyboard::UpdatePreferredX()
{
    if (COverlayKeyButton *pKey = GetFocusedKey())
        m_flPreferredX = pKey->m_flPositionX;
}

int COverlayKeyboard::FindColumnInRow(int nRow)
{
    const int nRows = m_vecRows.Count();
    if (nRow < 0)
        nRow += nRows;
    else if (nRow >= nRows)
        nRow -= nRows;
    int nFocusColumn, nFocusRow;
    GetFocus(&nFocusColumn, &nFocusRow);
    if (nRow >= 0 && nRow < nRows && m_vecRows[nRow]->Count() > 0) {
        const CUtlVector<COverlayKeyButton *> &row = *m_vecRows[nRow];
        float x = m_flPreferredX, y = 0.0f;
        row[0]->GetCenter(nullptr, &y);
        // Bounded walk to the left: at most one step per output-width pixel of 1280.
        for (int nStep = 0; x >= 0.0f && nStep <= 1280 * 2; ++nStep) {
            for (int c = 0; c < row.Count(); ++c)
                if (row[c]->HitTest(x, y, 0.0f))
                    return c;
            x -= 1.0f / 1280.0f;
        }
    }
    int nLast = GetRowKeyCount(nFocusRow) - 1;
    return nFocusColumn < nLast ? nFocusColumn : nLast;
}
