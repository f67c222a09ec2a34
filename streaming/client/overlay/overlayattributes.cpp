// Design units and the UI scale, the attribute name rule, value parsers, and the attribute
// table of COverlayElement::LoadFromXML.
#include <tinyxml2.h>

#include <cmath>
#include <cstdio>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"
#include "streaming/client/overlay/overlaystrings.h"

namespace {

const float k_flDesignFactor = 1.3333334f;
const float k_flDesktopReduction = 0.75f;
const float k_flAspect = 1.7777778f;
// Layout lengths are kept well inside 32 bits so that sums of a few never overflow.
const float k_flMaxDesignUnits = 16777216.0f;

char LowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// A colour's digit: anything but a hex digit counts as 0.
int HexDigit(char c)
{
    int n = V_HexCharToNibble(c);
    return n < 0 ? 0 : n;
}

bool QueryBool(const tinyxml2::XMLAttribute *pAttr)
{
    bool b = false;
    if (pAttr->QueryBoolValue(&b) != tinyxml2::XML_SUCCESS)
        return false;
    return b;
}

float QueryFloat(const tinyxml2::XMLAttribute *pAttr)
{
    float fl = 0.0f;
    if (pAttr->QueryFloatValue(&fl) != tinyxml2::XML_SUCCESS)
        return 0.0f;
    return fl;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------------------------

bool BIsMobileUI()
{
    return false;
}

float GetOverlayUIScale(int nOutputWidth, int nOutputHeight)
{
    float fl;
    if (nOutputHeight <= 256)
        fl = 1.0f;
    else if (nOutputWidth < 1280)
        fl = (float)nOutputWidth / 1280.0f;
    else
        fl = (float)nOutputHeight / 720.0f;
    if (!BIsMobileUI())
        fl *= k_flDesktopReduction;
    return fl;
}

float GetOverlayDesignFactor()
{
    return BIsMobileUI() ? 1.0f : k_flDesignFactor;
}

int32 OverlayDesignUnits(float flValue)
{
    float fl = roundf(flValue * GetOverlayDesignFactor());
    if (!(fl == fl))
        return 0;
    if (fl > k_flMaxDesignUnits)
        fl = k_flMaxDesignUnits;
    if (fl < -k_flMaxDesignUnits)
        fl = -k_flMaxDesignUnits;
    return (int32)fl;
}

int ScaleToPixels(int nOutputWidth, int nOutputHeight, int nValue, float flScale)
{
    return OverlayRoundToInt(GetOverlayUIScale(nOutputWidth, nOutputHeight) * (float)nValue * flScale);
}

float PixelsToScale(int nOutputWidth, int nOutputHeight, int nPixels, float flScale)
{
    return (float)nPixels / GetOverlayUIScale(nOutputWidth, nOutputHeight) / flScale;
}

float WidthToScreenFraction(int nOutputWidth, int nOutputHeight, float flValue)
{
    float flAspect = nOutputHeight != 0 ? (float)nOutputWidth / (float)nOutputHeight : 0.0f;
    float fl = k_flAspect / flAspect * flValue / 1280.0f;
    if (!BIsMobileUI())
        fl *= k_flDesktopReduction;
    return fl;
}

float HeightToScreenFraction(int, int, float flValue)
{
    float fl = flValue / 720.0f;
    if (!BIsMobileUI())
        fl *= k_flDesktopReduction;
    return fl;
}

// ---------------------------------------------------------------------------------------------
// Names and values
// ---------------------------------------------------------------------------------------------

bool BOverlayNameEquals(const char *a, const char *b)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (;; ++a, ++b) {
        if (LowerASCII(*a) != LowerASCII(*b))
            return false;
        if (*a == '\0')
            return true;
    }
}

bool MatchAttributeName(const char *pszAttribute, const char *pszKnown)
{
    if (!pszAttribute || !pszKnown)
        return false;
    size_t i = 0;
    for (; pszKnown[i]; ++i)
        if (LowerASCII(pszAttribute[i]) != LowerASCII(pszKnown[i]))
            return false;
    const char *pszRest = pszAttribute + i;
    if (*pszRest == '\0')
        return true;
    if (*pszRest != '_')
        return false;
    return BOverlayNameEquals(pszRest + 1, BIsMobileUI() ? "mobile" : "desktop");
}

bool ParseOverlayColor(const char *pszText, float (&rgflColor)[4])
{
    if (!pszText || pszText[0] != '#')
        return false;
    const char *p = pszText + 1;
    for (int i = 0; i < 4; ++i) {
        if (p[0] != '\0' && p[1] != '\0') {
            rgflColor[i] = (float)(HexDigit(p[0]) * 16 + HexDigit(p[1])) / 255.0f;
            p += 2;
        } else {
            rgflColor[i] = 1.0f;
        }
    }
    return true;
}

int ParseTextAlignment(const char *pszText)
{
    static const struct {
        const char *m_pszName;
        int m_eAlign;
    } k_rgNames[] = {
        {"center", k_EOverlayTextAlignCenter}, {"left", k_EOverlayTextAlignLeft}, {"right", k_EOverlayTextAlignRight},
        {"top", k_EOverlayTextAlignTop},       {"bottom", k_EOverlayTextAlignBottom},
    };
    for (const auto &row : k_rgNames)
        if (BOverlayNameEquals(pszText, row.m_pszName))
            return row.m_eAlign;
    return k_EOverlayTextAlignNone;
}

int ParseAnchorPoint(const char *pszText)
{
    if (!pszText)
        return k_EOverlayAnchorNone;
    static const char *const k_rgNames[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW", "Center"};
    for (int i = 0; i < 9; ++i)
        if (BOverlayNameEquals(pszText, k_rgNames[i]))
            return i + 1;
    LogMessage("Unknown anchor position: %s\n", pszText);
    return k_EOverlayAnchorNone;
}

// ---------------------------------------------------------------------------------------------
// LoadFromXML
// ---------------------------------------------------------------------------------------------

void COverlayElement::LoadAnchorFromXML(const tinyxml2::XMLElement *pNode)
{
    int eHere = k_EOverlayAnchorNone, eThere = k_EOverlayAnchorNone;
    const char *pszTarget = nullptr;
    bool bHaveTarget = false;
    int x = 0, y = 0;
    bool bAnchorX = true, bAnchorY = true;
    for (const tinyxml2::XMLAttribute *pAttr = pNode->FirstAttribute(); pAttr; pAttr = pAttr->Next()) {
        const char *pszName = pAttr->Name();
        if (MatchAttributeName(pszName, "here"))
            eHere = ParseAnchorPoint(pAttr->Value());
        else if (MatchAttributeName(pszName, "there"))
            eThere = ParseAnchorPoint(pAttr->Value());
        else if (MatchAttributeName(pszName, "target")) {
            pszTarget = pAttr->Value();
            bHaveTarget = true;
        } else if (MatchAttributeName(pszName, "x"))
            x = OverlayDesignUnits(QueryFloat(pAttr));
        else if (MatchAttributeName(pszName, "y"))
            y = OverlayDesignUnits(QueryFloat(pAttr));
        else if (MatchAttributeName(pszName, "anchor_x"))
            bAnchorX = QueryBool(pAttr);
        else if (MatchAttributeName(pszName, "anchor_y"))
            bAnchorY = QueryBool(pAttr);
    }
    if (eHere == k_EOverlayAnchorNone)
        return;
    if (eThere == k_EOverlayAnchorNone)
        eThere = eHere;
    SetAnchor(eHere, eThere, bHaveTarget ? pszTarget : nullptr, bHaveTarget ? nullptr : m_pParent, x, y, bAnchorX,
              bAnchorY);
}

void COverlayElement::ApplyInheritedTemplate(const tinyxml2::XMLElement *pNode)
{
    const char *pszInherit = pNode->Attribute("inherit");
    if (!pszInherit)
        return;
    const tinyxml2::XMLElement *pTemplate = FindOverlayTemplate(pszInherit);
    if (!pTemplate)
        return;
    if (m_nInheritDepth >= k_nOverlayMaxInheritDepth || !BBeginOverlayTemplateUse()) {
        if (!BOverlayInheritLimitLogged())
            LogMessage("Template '%s' inherited more than %d levels deep; not applied\n", pszInherit,
                       k_nOverlayMaxInheritDepth);
        return;
    }
    ++m_nInheritDepth;
    LoadFromXML(pTemplate);
    --m_nInheritDepth;
    EndOverlayTemplateUse();
}

void COverlayElement::SetPaddingFromText(const char *pszValue)
{
    // CSS order: one value for all sides; vertical and horizontal; top, horizontal and bottom;
    // top, right, bottom and left.
    float v[4] = {0, 0, 0, 0};
    int n = sscanf(pszValue, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
    int p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = OverlayDesignUnits(v[i]);
    if (n == 1) {
        SetPaddingTop(p[0]);
        SetPaddingBottom(p[0]);
        SetPaddingLeft(p[0]);
        SetPaddingRight(p[0]);
    } else if (n == 2) {
        SetPaddingTop(p[0]);
        SetPaddingBottom(p[0]);
        SetPaddingLeft(p[1]);
        SetPaddingRight(p[1]);
    } else if (n == 3) {
        SetPaddingTop(p[0]);
        SetPaddingLeft(p[1]);
        SetPaddingRight(p[1]);
        SetPaddingBottom(p[2]);
    } else if (n == 4) {
        SetPaddingTop(p[0]);
        SetPaddingRight(p[1]);
        SetPaddingBottom(p[2]);
        SetPaddingLeft(p[3]);
    } else {
        LogMessage("Unknown padding value '%s'\n", pszValue);
    }
}

bool COverlayElement::BApplyBehaviourAttribute(const tinyxml2::XMLAttribute *pAttr)
{
    const char *pszName = pAttr->Name();
    const char *pszValue = pAttr->Value();
    if (MatchAttributeName(pszName, "id")) {
        if (m_nInheritDepth == 0)
            SetID(pszValue);
    } else if (MatchAttributeName(pszName, "visible")) {
        SetVisible(QueryBool(pAttr));
    } else if (MatchAttributeName(pszName, "confine")) {
        SetConfine(pszValue);
    } else if (MatchAttributeName(pszName, "interactible")) {
        SetInteractible(QueryBool(pAttr));
    } else if (MatchAttributeName(pszName, "navigable")) {
        SetNavigable(QueryBool(pAttr));
    } else if (MatchAttributeName(pszName, "action")) {
        SetAction(pszValue);
    } else {
        return false;
    }
    return true;
}

bool COverlayElement::BApplyLayoutAttribute(const tinyxml2::XMLAttribute *pAttr)
{
    const char *pszName = pAttr->Name();
    const char *pszValue = pAttr->Value();
    if (MatchAttributeName(pszName, "shape")) {
        if (BOverlayNameEquals(pszValue, "square"))
            m_eShape = k_EOverlayShapeSquare;
        else if (BOverlayNameEquals(pszValue, "circle"))
            m_eShape = k_EOverlayShapeCircle;
        else {
            LogMessage("Unknown shape: %s\n", pszValue);
            m_eShape = k_EOverlayShapeSquare;
        }
    } else if (MatchAttributeName(pszName, "scale")) {
        float fl = QueryFloat(pAttr);
        SetScale(fl, fl);
    } else if (MatchAttributeName(pszName, "padding")) {
        SetPaddingFromText(pszValue);
    } else if (MatchAttributeName(pszName, "width")) {
        SetSize(OverlayDesignUnits(QueryFloat(pAttr)), m_nHeight);
    } else if (MatchAttributeName(pszName, "height")) {
        SetSize(m_nWidth, OverlayDesignUnits(QueryFloat(pAttr)));
    } else if (MatchAttributeName(pszName, "minwidth")) {
        m_nMinWidth = OverlayDesignUnits(QueryFloat(pAttr));
    } else if (MatchAttributeName(pszName, "minheight")) {
        m_nMinHeight = OverlayDesignUnits(QueryFloat(pAttr));
    } else if (MatchAttributeName(pszName, "maxwidth")) {
        m_nMaxWidth = OverlayDesignUnits(QueryFloat(pAttr));
    } else if (MatchAttributeName(pszName, "maxheight")) {
        m_nMaxHeight = OverlayDesignUnits(QueryFloat(pAttr));
    } else {
        return false;
    }
    return true;
}

bool COverlayElement::BApplyImageAttribute(const tinyxml2::XMLAttribute *pAttr)
{
    const char *pszName = pAttr->Name();
    const char *pszValue = pAttr->Value();
    if (MatchAttributeName(pszName, "background")) {
        float c[4];
        if (pszValue[0] == '#' && ParseOverlayColor(pszValue, c))
            SetBackgroundColor(c[0], c[1], c[2], c[3]);
        else
            SetStateImageByName(0, pszValue);
    } else if (MatchAttributeName(pszName, "background_selected")) {
        SetStateImageByName(1, pszValue);
    } else if (MatchAttributeName(pszName, "background_pressed")) {
        SetStateImageByName(2, pszValue);
    } else if (MatchAttributeName(pszName, "image")) {
        SetStateImageByName(3, pszValue);
    } else if (MatchAttributeName(pszName, "image_selected")) {
        SetStateImageByName(4, pszValue);
    } else if (MatchAttributeName(pszName, "image_pressed")) {
        SetStateImageByName(5, pszValue);
    } else if (MatchAttributeName(pszName, "image_color")) {
        float c[4];
        if (ParseOverlayColor(pszValue, c))
            SetImageColor(c[0], c[1], c[2], c[3]);
        else
            LogMessage("Couldn't parse color '%s'\n", pszValue);
    } else if (MatchAttributeName(pszName, "label")) {
        if (const OverlayImageSource_t *pGlyph = FindOverlayGlyph(pszValue))
            SetLabelImage(0, pGlyph);
        else
            LogMessage("Couldn't find image %s\n", pszValue);
    } else {
        return false;
    }
    return true;
}

bool COverlayElement::BApplyTextAttribute(const tinyxml2::XMLAttribute *pAttr)
{
    const char *pszName = pAttr->Name();
    const char *pszValue = pAttr->Value();
    if (MatchAttributeName(pszName, "text")) {
        SetText(LocalizeOverlayString(pszValue));
    } else if (MatchAttributeName(pszName, "textsize")) {
        SetTextSize(OverlayDesignUnits(QueryFloat(pAttr)));
    } else if (MatchAttributeName(pszName, "textalign")) {
        int eAlign = ParseTextAlignment(pszValue);
        if (eAlign == k_EOverlayTextAlignNone)
            LogMessage("Unknown text alignment %s\n", pszValue);
        else
            SetTextAlign(eAlign);
    } else if (MatchAttributeName(pszName, "textstyle")) {
        SetBold(BOverlayNameEquals(pszValue, "bold"));
    } else if (MatchAttributeName(pszName, "textcolor")) {
        float c[4];
        if (ParseOverlayColor(pszValue, c))
            SetTextColor(c[0], c[1], c[2]);
        else
            LogMessage("Unknown color: %s\n", pszValue);
    } else if (MatchAttributeName(pszName, "textshadow")) {
        SetTextShadow(QueryBool(pAttr));
    } else {
        return false;
    }
    return true;
}

void COverlayElement::LoadFromXML(const tinyxml2::XMLElement *pNode)
{
    if (!pNode)
        return;
    InvalidateDrawing();

    // 1. Inherited template first, so that the element's own attributes override it.
    ApplyInheritedTemplate(pNode);

    // 2. Attributes in document order. Each known name (or its _desktop or _mobile form) belongs
    // to exactly one group; unknown names are ignored.
    for (const tinyxml2::XMLAttribute *pAttr = pNode->FirstAttribute(); pAttr; pAttr = pAttr->Next()) {
        if (!BApplyBehaviourAttribute(pAttr) && !BApplyLayoutAttribute(pAttr) && !BApplyImageAttribute(pAttr))
            BApplyTextAttribute(pAttr);
    }

    // 3. Child tags: anchors and nested element lists.
    for (const tinyxml2::XMLElement *pChild = pNode->FirstChildElement(); pChild; pChild = pChild->NextSiblingElement()) {
        if (MatchAttributeName(pChild->Name(), "anchor"))
            LoadAnchorFromXML(pChild);
        else if (MatchAttributeName(pChild->Name(), "elements"))
            LoadOverlayTemplatesAndElements(m_pRenderer, this, pChild, nullptr);
    }
}
