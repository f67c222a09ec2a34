// Containers, sliders, the touch joystick and the d-pad.
#include "streaming/client/overlay/overlaycontainers.h"

#include <tinyxml2.h>

#include <cmath>

#include "kbase/dbg.h"

namespace {

float Clamp01(float v)
{
    if (!(v == v))
        return 0.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

bool PointInRect(float px, float py, int x, int y, int w, int h, float flRadius)
{
    return (float)x - flRadius <= px && px < (float)x + (float)w + flRadius && (float)y - flRadius <= py &&
           py < (float)y + (float)h + flRadius;
}

int32 Clamp64(int64 v)
{
    if (v > k_nOverlayMaxPixels)
        return k_nOverlayMaxPixels;
    if (v < -k_nOverlayMaxPixels)
        return -k_nOverlayMaxPixels;
    return (int32)v;
}

// The thumb rectangle of a slider or the joystick, its top left (x, y) held to the overlay's
// pixel range and its side t, into the outputs that are not null.
void StoreThumbRect(int64 x, int64 y, int t, int *px, int *py, int *pw, int *ph)
{
    if (px)
        *px = Clamp64(x);
    if (py)
        *py = Clamp64(y);
    if (pw)
        *pw = t;
    if (ph)
        *ph = t;
}

// Hit test of a slider of either kind: the element itself, or its thumb, which may stand past the
// element's edges. A hidden slider is never hit.
template <class TSlider>
bool BHitSliderOrThumb(TSlider *pSlider, float x, float y, float flRadius)
{
    if (!pSlider->BIsVisible())
        return false;
    if (pSlider->COverlayElement::HitTest(x, y, flRadius))
        return true;
    int tx, ty, tw, th;
    pSlider->GetThumbRect(&tx, &ty, &tw, &th);
    return PointInRect(x * (float)pSlider->m_nOutputWidth, y * (float)pSlider->m_nOutputHeight, tx, ty, tw, th,
                       flRadius);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Container
// ---------------------------------------------------------------------------------------------

COverlayContainerElement::COverlayContainerElement(IOverlayRenderer *pRenderer, COverlayElement *pParent)
    : COverlayElement(pRenderer, pParent)
{
}

int COverlayContainerElement::Type()
{
    static int s_nType = AllocateType();
    return s_nType;
}

bool COverlayContainerElement::BIsA(int nType) const
{
    return nType == Type() || COverlayElement::BIsA(nType);
}

void COverlayContainerElement::LoadFromXML(const tinyxml2::XMLElement *pNode)
{
    COverlayElement::LoadFromXML(pNode);
    if (!pNode)
        return;
    for (const tinyxml2::XMLAttribute *pAttr = pNode->FirstAttribute(); pAttr; pAttr = pAttr->Next()) {
        const char *pszName = pAttr->Name();
        if (MatchAttributeName(pszName, "align")) {
            int eAlign = ParseTextAlignment(pAttr->Value());
            if (eAlign == k_EOverlayTextAlignNone)
                LogMessage("Unknown alignment %s\n", pAttr->Value());
            else
                m_eAlignment = eAlign;
        } else if (MatchAttributeName(pszName, "spacing")) {
            float fl = 0.0f;
            pAttr->QueryFloatValue(&fl);
            m_nSpacing = OverlayDesignUnits(fl);
        } else if (MatchAttributeName(pszName, "anchor_x")) {
            bool b = false;
            pAttr->QueryBoolValue(&b);
            m_bChildAnchorX = b;
        } else if (MatchAttributeName(pszName, "anchor_y")) {
            bool b = false;
            pAttr->QueryBoolValue(&b);
            m_bChildAnchorY = b;
        }
    }
}

void COverlayContainerElement::ApplyDefaultAnchors()
{
    COverlayElement::ApplyDefaultAnchors();
    ArrangeChildren();
}

void COverlayContainerElement::AddChild(COverlayElement *pChild)
{
    COverlayElement::AddChild(pChild);
    if (pChild)
        pChild->AddDependent(this);
}

void COverlayContainerElement::OnChildChanged(COverlayElement *)
{
    ArrangeChildren();
    m_bLayoutDirty = true;
}

void COverlayContainerElement::ArrangeChildren()
{
    if (m_eKind == k_EOverlayContainerFree)
        return;
    COverlayElement *pPrevious = nullptr;
    for (int i = 0; i < m_vecChildren.Count(); ++i) {
        COverlayElement *pChild = m_vecChildren[i];
        if (!pChild->BIsVisible())
            continue;
        pChild->RemoveAnchorsTo(this);
        int eHere, eThere, x = 0, y = 0;
        if (m_eKind == k_EOverlayContainerHorizontal) {
            if (m_eAlignment == k_EOverlayTextAlignTop) {
                eHere = k_EOverlayAnchorNW;
                eThere = pPrevious ? k_EOverlayAnchorNE : k_EOverlayAnchorNW;
                if (!pPrevious) {
                    x = m_nPaddingLeft;
                    y = m_nPaddingTop;
                }
            } else if (m_eAlignment == k_EOverlayTextAlignBottom) {
                eHere = k_EOverlayAnchorSW;
                eThere = pPrevious ? k_EOverlayAnchorSE : k_EOverlayAnchorSW;
                if (!pPrevious) {
                    x = m_nPaddingLeft;
                    y = -m_nPaddingBottom;
                }
            } else {
                eHere = k_EOverlayAnchorW;
                eThere = pPrevious ? k_EOverlayAnchorE : k_EOverlayAnchorW;
                if (!pPrevious)
                    x = m_nPaddingLeft;
            }
            if (pPrevious)
                x = m_nSpacing;
        } else {
            if (m_eAlignment == k_EOverlayTextAlignLeft) {
                eHere = k_EOverlayAnchorNW;
                eThere = pPrevious ? k_EOverlayAnchorSW : k_EOverlayAnchorNW;
                if (!pPrevious) {
                    x = m_nPaddingLeft;
                    y = m_nPaddingTop;
                }
            } else if (m_eAlignment == k_EOverlayTextAlignRight) {
                eHere = k_EOverlayAnchorNE;
                eThere = pPrevious ? k_EOverlayAnchorSE : k_EOverlayAnchorNE;
                if (!pPrevious) {
                    x = -m_nPaddingRight;
                    y = m_nPaddingTop;
                }
            } else {
                eHere = k_EOverlayAnchorN;
                eThere = pPrevious ? k_EOverlayAnchorS : k_EOverlayAnchorN;
                if (!pPrevious)
                    y = m_nPaddingTop;
            }
            if (pPrevious)
                y = m_nSpacing;
        }
        pChild->SetAnchor(eHere, eThere, nullptr, pPrevious ? pPrevious : this, x, y, m_bChildAnchorX, m_bChildAnchorY);
        pPrevious = pChild;
    }
}

// The children's extent along one axis (width or height), padding and the element's own size
// left out: stacked, with the spacing between the children that take room, where the container
// lines them up along that axis; the largest child where it lines them up across it; the span of
// their rectangles in a free container. Hidden children take no room.
int64 COverlayContainerElement::ChildrenExtent(bool bWidth)
{
    const int32 eAlong = bWidth ? k_EOverlayContainerHorizontal : k_EOverlayContainerVertical;
    const int32 eAcross = bWidth ? k_EOverlayContainerVertical : k_EOverlayContainerHorizontal;
    auto Extent = [bWidth](COverlayElement *pChild) {
        return bWidth ? pChild->GetContentWidth(true) : pChild->GetContentHeight(true);
    };
    int64 n = 0;
    if (m_eKind == eAlong) {
        int nCounted = 0;
        for (int i = 0; i < m_vecChildren.Count(); ++i) {
            COverlayElement *pChild = m_vecChildren[i];
            if (!pChild->BIsVisible())
                continue;
            int nChild = Extent(pChild);
            if (nChild == 0)
                continue;
            if (nCounted++ > 0)
                n += bWidth ? ScaleXToPixels(m_nSpacing) : ScaleYToPixels(m_nSpacing);
            n += nChild;
        }
    } else if (m_eKind == eAcross) {
        for (int i = 0; i < m_vecChildren.Count(); ++i)
            if (m_vecChildren[i]->BIsVisible())
                n = std::max<int64>(n, Extent(m_vecChildren[i]));
    } else {
        int64 nMin = INT64_MAX, nMax = INT64_MIN;
        for (int i = 0; i < m_vecChildren.Count(); ++i) {
            COverlayElement *pChild = m_vecChildren[i];
            if (!pChild->BIsVisible())
                continue;
            OverlayRect_t rc = pChild->GetRect(false);
            int64 nStart = bWidth ? rc.x : rc.y;
            nMin = std::min<int64>(nMin, nStart);
            nMax = std::max<int64>(nMax, nStart + (bWidth ? rc.w : rc.h));
        }
        if (nMax > nMin)
            n = nMax - nMin;
    }
    return n;
}

int COverlayContainerElement::GetContentWidth(bool bIncludeContent)
{
    int nBase = COverlayElement::GetContentWidth(bIncludeContent);
    if (nBase != 0 || !bIncludeContent)
        return nBase;
    int64 nPadding = (int64)ScaleXToPixels(m_nPaddingLeft) + ScaleXToPixels(m_nPaddingRight);
    return Clamp64(nPadding + ChildrenExtent(true));
}

int COverlayContainerElement::GetContentHeight(bool bIncludeContent)
{
    int nBase = COverlayElement::GetContentHeight(bIncludeContent);
    if (nBase != 0 || !bIncludeContent)
        return nBase;
    int64 nPadding = (int64)ScaleYToPixels(m_nPaddingTop) + ScaleYToPixels(m_nPaddingBottom);
    return Clamp64(nPadding + ChildrenExtent(false));
}

// ---------------------------------------------------------------------------------------------
// Slider
// ---------------------------------------------------------------------------------------------

COverlaySliderElement::COverlaySliderElement(IOverlayRenderer *pRenderer, COverlayElement *pParent)
    : COverlayElement(pRenderer, pParent)
{
}

int COverlaySliderElement::Type()
{
    static int s_nType = AllocateType();
    return s_nType;
}

bool COverlaySliderElement::BIsA(int nType) const
{
    return nType == Type() || COverlayElement::BIsA(nType);
}

void COverlaySliderElement::LoadFromXML(const tinyxml2::XMLElement *pNode)
{
    COverlayElement::LoadFromXML(pNode);
    if (!pNode)
        return;
    for (const tinyxml2::XMLAttribute *pAttr = pNode->FirstAttribute(); pAttr; pAttr = pAttr->Next()) {
        const char *pszName = pAttr->Name();
        const char *pszValue = pAttr->Value();
        if (MatchAttributeName(pszName, "progress")) {
            float c[4];
            if (pszValue[0] == '#' && ParseOverlayColor(pszValue, c))
                SetProgressColor(c[0], c[1], c[2], c[3]);
            else
                SetStateImageByName(6, pszValue);
        } else if (MatchAttributeName(pszName, "thumb")) {
            SetStateImageByName(7, pszValue);
        } else if (MatchAttributeName(pszName, "thumbsize")) {
            float fl = 0.0f;
            pAttr->QueryFloatValue(&fl);
            SetThumbSize(OverlayDesignUnits(fl));
        } else if (MatchAttributeName(pszName, "orientation")) {
            if (BOverlayNameEquals(pszValue, "horizontal"))
                m_bHorizontal = true;
            else if (BOverlayNameEquals(pszValue, "vertical"))
                m_bHorizontal = false;
            else
                LogMessage("Unknown orientation %s\n", pszValue);
        }
    }
}

void COverlaySliderElement::SetProgressColor(float r, float g, float b, float a)
{
    if (!m_bHasProgressColor || !(m_flProgressColor[0] == r) || !(m_flProgressColor[1] == g) ||
        !(m_flProgressColor[2] == b) || !(m_flProgressColor[3] == a))
        InvalidateDrawing();
    m_flProgressColor[0] = r;
    m_flProgressColor[1] = g;
    m_flProgressColor[2] = b;
    m_flProgressColor[3] = a;
    m_bHasProgressColor = true;
}

void COverlaySliderElement::SetThumbSize(int n)
{
    if (n != m_nThumbSize) {
        m_nThumbSize = n;
        InvalidateLayoutBase();
    }
}

void COverlaySliderElement::GetThumbRect(int *px, int *py, int *pw, int *ph) const
{
    OverlayRect_t rc = GetContentRect();
    int t = ScaleXToPixels(m_nThumbSize);
    int64 x, y;
    if (m_bHorizontal) {
        x = (int64)rc.x + OverlayFloatToInt(roundf((float)rc.w * m_flValue)) - t / 2;
        y = (int64)rc.y + rc.h / 2 - t / 2;
    } else {
        x = (int64)rc.x + rc.w / 2 - t / 2;
        y = (int64)rc.y + OverlayFloatToInt(roundf((1.0f - m_flValue) * (float)rc.h)) - t / 2;
    }
    StoreThumbRect(x, y, t, px, py, pw, ph);
}

bool COverlaySliderElement::HitTest(float x, float y, float flRadius)
{
    return BHitSliderOrThumb(this, x, y, flRadius);
}

void COverlaySliderElement::Activate(float x, float y)
{
    float rx, ry;
    GetRelativePoint(x, y, &rx, &ry);
    SetValue(Clamp01(m_bHorizontal ? rx : 1.0f - ry));
    COverlayElement::Activate(x, y);
}

void COverlaySliderElement::Arrange()
{
    COverlayElement::Arrange();
    OverlayRect_t rc = GetContentRect();
    if (rc.w > 0 && rc.h > 0)
        CreateStateImageTexture(6, rc.w, rc.h);
    int t = ScaleXToPixels(m_nThumbSize);
    CreateStateImageTexture(7, t, t);
}

void COverlaySliderElement::DrawBackground()
{
    COverlayElement::DrawBackground();
    if (!m_pRenderer)
        return;
    if (m_bHasProgressColor || BHasStateImage(6)) {
        OverlayRect_t rc = GetContentRect();
        int fx = rc.x, fy = rc.y, fw, fh;
        if (m_bHorizontal) {
            fw = OverlayFloatToInt(roundf((float)rc.w * m_flValue));
            fh = rc.h;
        } else {
            int g = OverlayFloatToInt(roundf((1.0f - m_flValue) * (float)rc.h));
            fy = Clamp64((int64)rc.y + g);
            fw = rc.w;
            fh = Clamp64((int64)rc.h - g);
        }
        if (fw > 0 && fh > 0) {
            if (m_bHasProgressColor) {
                float c[4];
                for (int i = 0; i < 4; ++i)
                    c[i] = m_flProgressColor[i] * m_flImageColor[i] * m_flColorMod[i];
                m_pRenderer->FillRect(fx, fy, fw, fh, c[0], c[1], c[2], c[3]);
            } else {
                DrawStateImage(6, fx, fy, fw, fh);
            }
        }
    }
    if (BHasStateImage(7)) {
        int tx, ty, tw, th;
        GetThumbRect(&tx, &ty, &tw, &th);
        DrawStateImage(7, tx, ty, tw, th);
    }
}

// ---------------------------------------------------------------------------------------------
// Two-axis slider
// ---------------------------------------------------------------------------------------------

COverlaySlider2DElement::COverlaySlider2DElement(IOverlayRenderer *pRenderer, COverlayElement *pParent)
    : COverlayElement(pRenderer, pParent)
{
}

int COverlaySlider2DElement::Type()
{
    static int s_nType = AllocateType();
    return s_nType;
}

bool COverlaySlider2DElement::BIsA(int nType) const
{
    return nType == Type() || COverlayElement::BIsA(nType);
}

void COverlaySlider2DElement::LoadFromXML(const tinyxml2::XMLElement *pNode)
{
    COverlayElement::LoadFromXML(pNode);
    if (!pNode)
        return;
    for (const tinyxml2::XMLAttribute *pAttr = pNode->FirstAttribute(); pAttr; pAttr = pAttr->Next()) {
        const char *pszName = pAttr->Name();
        if (MatchAttributeName(pszName, "thumb")) {
            SetStateImageByName(6, pAttr->Value());
        } else if (MatchAttributeName(pszName, "thumbsize")) {
            float fl = 0.0f;
            pAttr->QueryFloatValue(&fl);
            SetThumbSize(OverlayDesignUnits(fl));
        }
    }
}

void COverlaySlider2DElement::SetThumbSize(int n)
{
    if (n != m_nThumbSize) {
        m_nThumbSize = n;
        InvalidateLayoutBase();
    }
}

void COverlaySlider2DElement::GetValue(float *px, float *py) const
{
    if (px)
        *px = m_flValueX;
    if (py)
        *py = m_flValueY;
}

void COverlaySlider2DElement::GetThumbRect(int *px, int *py, int *pw, int *ph) const
{
    OverlayRect_t rc = GetRect(true);
    int t = ScaleXToPixels(m_nThumbSize);
    int64 x = (int64)rc.x + OverlayFloatToInt(roundf((float)rc.w * m_flValueX)) - t / 2;
    int64 y = (int64)rc.y + OverlayFloatToInt(roundf((1.0f - m_flValueY) * (float)rc.h)) - t / 2;
    StoreThumbRect(x, y, t, px, py, pw, ph);
}

bool COverlaySlider2DElement::HitTest(float x, float y, float flRadius)
{
    return BHitSliderOrThumb(this, x, y, flRadius);
}

void COverlaySlider2DElement::Activate(float x, float y)
{
    float rx, ry;
    GetRelativePoint(x, y, &rx, &ry);
    SetValue(Clamp01(rx), Clamp01(1.0f - ry));
    COverlayElement::Activate(x, y);
}

void COverlaySlider2DElement::Arrange()
{
    COverlayElement::Arrange();
    int t = ScaleXToPixels(m_nThumbSize);
    CreateStateImageTexture(6, t, t);
}

void COverlaySlider2DElement::DrawBackground()
{
    COverlayElement::DrawBackground();
    if (BHasStateImage(6)) {
        int tx, ty, tw, th;
        GetThumbRect(&tx, &ty, &tw, &th);
        DrawStateImage(6, tx, ty, tw, th);
    }
}

// ---------------------------------------------------------------------------------------------
// Joystick
// ---------------------------------------------------------------------------------------------

COverlayJoystickElement::COverlayJoystickElement(IOverlayRenderer *pRenderer) : COverlayElement(pRenderer, nullptr)
{
}

void COverlayJoystickElement::SetSelected(bool bSelected)
{
    COverlayElement::SetSelected(bSelected);
}

void COverlayJoystickElement::SetThumbSize(int n)
{
    if (n != m_nThumbSize) {
        m_nThumbSize = n;
        InvalidateLayoutBase();
    }
}

void COverlayJoystickElement::GetThumbRect(int *px, int *py, int *pw, int *ph) const
{
    float cx = m_flPositionX * (float)m_nOutputWidth, cy = m_flPositionY * (float)m_nOutputHeight;
    float flRadius = (float)ScaleXToPixels(m_nWidth) * 0.5f;
    float x = m_flActivateX * (float)m_nOutputWidth, y = m_flActivateY * (float)m_nOutputHeight;
    float dx = x - cx, dy = y - cy;
    float flDist = sqrtf(dx * dx + dy * dy);
    if (flDist > flRadius && flDist > 0.0f) {
        x = cx + dx / flDist * flRadius;
        y = cy + dy / flDist * flRadius;
    }
    int t = ScaleXToPixels(m_nThumbSize);
    StoreThumbRect((int64)OverlayFloatToInt(roundf(x - (float)t * 0.5f)) + m_nShakeOffsetX,
                   (int64)OverlayFloatToInt(roundf(y - (float)t * 0.5f)) + m_nShakeOffsetY, t, px, py, pw, ph);
}

void COverlayJoystickElement::Arrange()
{
    COverlayElement::Arrange();
    int t = ScaleXToPixels(m_nThumbSize);
    CreateStateImageTexture(6, t, t);
}

void COverlayJoystickElement::DrawBackground()
{
    COverlayElement::DrawBackground();
    if (BIsSelected() && BHasStateImage(6)) {
        int tx, ty, tw, th;
        GetThumbRect(&tx, &ty, &tw, &th);
        DrawStateImage(6, tx, ty, tw, th);
    }
}

// ---------------------------------------------------------------------------------------------
// D-pad
// ---------------------------------------------------------------------------------------------

COverlayDPADElement::COverlayDPADElement(IOverlayRenderer *pRenderer) : COverlayElement(pRenderer, nullptr)
{
}

void COverlayDPADElement::Arrange()
{
    COverlayElement::Arrange();
    OverlayRect_t rc = GetRect(false);
    for (int i = 6; i <= 13; ++i)
        CreateStateImageTexture(i, rc.w, rc.h);
}

void COverlayDPADElement::DrawBackground()
{
    COverlayElement::DrawBackground();
    OverlayRect_t rc = GetRect(true);
    int nUp = 6, nDown = 8, nLeft = 10, nRight = 12;
    if (BIsSelected()) {
        float cx, cy, px, py;
        GetCenter(&cx, &cy);
        GetPressState(&px, &py);
        float zx = 0.2f * GetWidthFraction(), zy = 0.2f * GetHeightFraction();
        if (py < cy - zy)
            nUp = 7;
        else if (py > cy + zy)
            nDown = 9;
        if (px < cx - zx)
            nLeft = 11;
        else if (px > cx + zx)
            nRight = 13;
    }
    DrawStateImage(nUp, rc.x, rc.y, rc.w, rc.h);
    DrawStateImage(nDown, rc.x, rc.y, rc.w, rc.h);
    DrawStateImage(nLeft, rc.x, rc.y, rc.w, rc.h);
    DrawStateImage(nRight, rc.x, rc.y, rc.w, rc.h);
}
