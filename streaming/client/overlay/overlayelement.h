// The overlay element: a rectangle on the renderer's output with a background, a foreground
// image, twenty label slots and anchors tying its points to other rectangles. Every dialog, bar,
// tray, toast and tip is a tree of them, loaded from layout documents (overlaylayout.h), laid out
// by anchors and drawn through IOverlayRenderer. Main thread only.
#pragma once

#include <functional>

#include "kbase/ktypes.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"
#include "streaming/client/overlay/ioverlayrenderer.h"
#include "streaming/client/overlay/overlayglyphs.h"

namespace tinyxml2 {
class XMLAttribute;
class XMLElement;
}

class COverlayElement;
struct OverlayDrawRecording_t;

enum EOverlayShape {
    k_EOverlayShapeSquare = 0,
    k_EOverlayShapeCircle = 1,
};

enum EOverlayTextAlign {
    k_EOverlayTextAlignNone = 0,
    k_EOverlayTextAlignCenter = 1,
    k_EOverlayTextAlignLeft = 2,
    k_EOverlayTextAlignRight = 3,
    k_EOverlayTextAlignTop = 4,
    k_EOverlayTextAlignBottom = 5,
};

enum EOverlayAnchorPoint {
    k_EOverlayAnchorNone = 0,
    k_EOverlayAnchorN = 1,
    k_EOverlayAnchorNE = 2,
    k_EOverlayAnchorE = 3,
    k_EOverlayAnchorSE = 4,
    k_EOverlayAnchorS = 5,
    k_EOverlayAnchorSW = 6,
    k_EOverlayAnchorW = 7,
    k_EOverlayAnchorNW = 8,
    k_EOverlayAnchorCenter = 9,
};

// State image indices: 0-2 background (normal, focused, pressed), 3-5 foreground; 6-13 belong to
// the subclasses (slider progress and thumbs, joystick thumb, d-pad arrows).
constexpr int k_nOverlayStateImages = 14;
constexpr int k_nOverlayLabels = 20;
// Inheritance chains (and templates that create elements inheriting again) stop at this depth.
constexpr int k_nOverlayMaxInheritDepth = 16;
// Every rectangle coordinate and pixel length is kept within +-this, so that sums of a few of
// them never overflow 32 bits whatever a layout says.
constexpr int32 k_nOverlayMaxPixels = 1 << 28;

struct OverlayRect_t {
    int32 x = 0, y = 0, w = 0, h = 0;
    bool operator==(const OverlayRect_t &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct OverlayStateImage_t {
    OverlayImageSource_t m_Source;
    IOverlayImage *m_pTexture = nullptr; // owned
    bool m_bPresent = false;             // an entry exists for this index
};

struct OverlayLabel_t {
    int32 m_nOffsetX = 0, m_nOffsetY = 0; // design units
    float m_flScale = 1.0f;
    float m_flColor[3] = {1.0f, 1.0f, 1.0f};
    CUtlString m_strText;
    CUtlString m_strTag;
    OverlayImageSource_t m_Image;
    IOverlayImage *m_pTexture = nullptr; // owned
};

struct OverlayAnchor_t {
    int32 m_eHere = k_EOverlayAnchorNone;
    int32 m_eThere = k_EOverlayAnchorNone;
    CUtlString m_strTarget;
    COverlayElement *m_pTarget = nullptr; // not owned
    int32 m_nX = 0, m_nY = 0;             // design units
    bool m_bAnchorX = true;
    bool m_bAnchorY = true;
};

// --- Units and attribute helpers ---

// Whether the overlay uses its mobile layout values; always false in this desktop program.
bool BIsMobileUI();
// The UI scale of an output: 1 up to 256 lines, else width / 1280 below 1280 columns, else
// height / 720, times the desktop reduction. Never fails; an output 0 wide (and over 256 lines)
// gives 0.
float GetOverlayUIScale(int nOutputWidth, int nOutputHeight);
// The layout factor for lengths read from attributes: 4/3 on desktop, 1 on mobile.
float GetOverlayDesignFactor();
// A layout length in design units: value x the design factor, rounded, kept in range; 0 for
// NaN.
int32 OverlayDesignUnits(float flValue);
// Design units to pixels of an output at the UI scale (rounded, kept within
// +-k_nOverlayMaxPixels), and back; the fractions of the output's width and height a length
// covers. None reports a failure: a zero scale or output height makes PixelsToScale and
// WidthToScreenFraction infinite, which the element's own conversions clamp.
int ScaleToPixels(int nOutputWidth, int nOutputHeight, int nValue, float flScale);
float PixelsToScale(int nOutputWidth, int nOutputHeight, int nPixels, float flScale);
float WidthToScreenFraction(int nOutputWidth, int nOutputHeight, float flValue);
float HeightToScreenFraction(int nOutputWidth, int nOutputHeight, float flValue);
// The integer part of a float, NaN as 0, kept within +-k_nOverlayMaxPixels.
inline int32 OverlayFloatToInt(float flValue)
{
    if (!(flValue == flValue))
        return 0;
    if (flValue >= (float)k_nOverlayMaxPixels)
        return k_nOverlayMaxPixels;
    if (flValue <= -(float)k_nOverlayMaxPixels)
        return -k_nOverlayMaxPixels;
    return (int32)flValue;
}
// (int)roundf(v), halves away from zero, NaN as 0, kept within +-k_nOverlayMaxPixels; exact for
// every float, without a library call (layout runs it for every length of every element).
inline int32 OverlayRoundToInt(float flValue)
{
    int32 n = OverlayFloatToInt(flValue);
    if (n == k_nOverlayMaxPixels || n == -k_nOverlayMaxPixels)
        return n;
    float flFraction = flValue - (float)n; // exact: |flValue| < 2^28
    if (flFraction >= 0.5f)
        ++n;
    else if (flFraction <= -0.5f)
        --n;
    return n;
}

// Whether a layout attribute's name is pszKnown (ASCII case-insensitive), bare or with the
// suffix of this platform ("_desktop"); false for null names and other suffixes.
bool MatchAttributeName(const char *pszAttribute, const char *pszKnown);
// "#RRGGBBAA" into four components of 0..1; a component without two characters left is 1, a
// character that is no hex digit counts as 0 (lenient, as layouts were written). False only
// for null text or text not starting with "#"; rgflColor is then untouched.
bool ParseOverlayColor(const char *pszText, float (&rgflColor)[4]);
// "center", "left", "right", "top", "bottom" (any case); k_EOverlayTextAlignNone for anything
// else, null included.
int ParseTextAlignment(const char *pszText);
// "N" ... "NW", "Center" (any case); k_EOverlayAnchorNone for null, and for anything else after
// an "Unknown anchor position" log line.
int ParseAnchorPoint(const char *pszText);
// ASCII case-insensitive equality of whole strings (null counts as empty).
bool BOverlayNameEquals(const char *a, const char *b);

class COverlayElement {
public:
    typedef std::function<void(COverlayElement *)> ActionFn_t;

    COverlayElement(IOverlayRenderer *pRenderer, COverlayElement *pParent);
    virtual ~COverlayElement();

    // The class's type number, drawn once per class; never fails. BIsA: whether this element is
    // of that class or derives from it.
    static int Type();
    virtual bool BIsA(int nType) const;

    // --- virtual operations, in slot order ---
    virtual void ResetState();
    virtual void LoadFromXML(const tinyxml2::XMLElement *pNode);
    virtual void ApplyDefaultAnchors();
    virtual void AddChild(COverlayElement *pChild);
    virtual void OnChildChanged(COverlayElement *pChild);
    virtual void OnRendererResized();
    // The pixel size the element asks for: its set size, else (with bIncludeContent) its first
    // label's texture and the padding; 0 when it has neither.
    virtual int GetContentWidth(bool bIncludeContent);
    virtual int GetContentHeight(bool bIncludeContent);
    // Whether the point (fractions of the output) lies within flRadius pixels of the element's
    // square or circle; false for a hidden element.
    virtual bool HitTest(float x, float y, float flRadius);
    virtual void SetSelected(bool bSelected);
    virtual void Activate(float x, float y);
    virtual void Render();
    virtual void ReleaseTextures();
    virtual void Arrange();
    virtual void DrawBackground();
    virtual void DrawContent();
    virtual void MarkChildAnchorsDirty();
    virtual void RunFrame();
    virtual void InvalidateLayout();

    // --- identity and tree ---
    void SetID(const char *pszID) { m_sID.Set(pszID); }
    // The id; "" when none was set, never null.
    const char *GetID() const { return m_sID.Get(); }
    // This element or the first descendant (depth first) with that id; null for a null or empty
    // id or when none has it.
    COverlayElement *FindElementByID(const char *pszID);
    COverlayElement *GetParent() const { return m_pParent; }
    IOverlayRenderer *GetRenderer() const { return m_pRenderer; }
    // The children; GetChild's index must be below GetChildCount (not checked).
    int GetChildCount() const { return m_vecChildren.Count(); }
    COverlayElement *GetChild(int i) const { return m_vecChildren[i]; }
    const CUtlVector<COverlayElement *> &GetDependents() const { return m_vecDependents; }

    // --- flags ---
    void SetVisible(bool bVisible);
    bool BIsVisible() const { return m_bVisible; }
    void SetInteractible(bool b) { m_bInteractible = b; }
    bool BIsInteractible() const { return m_bInteractible; }
    void SetNavigable(bool b) { m_bNavigable = b; }
    bool BIsNavigable() const { return m_bNavigable; }
    void SetToggle(bool b);
    bool BIsToggle() const { return m_bToggle; }
    void SetShowPressed(bool b)
    {
        if (m_bShowPressed != b) {
            m_bShowPressed = b;
            InvalidateDrawing();
        }
    }
    void SetFocused(bool b)
    {
        if (m_bFocused != b) {
            m_bFocused = b;
            InvalidateDrawing();
        }
    }
    bool BIsFocused() const { return m_bFocused; }
    bool BIsSelected() const { return m_bSelected; }
    void SetInvertLabelWhenSelected(bool b)
    {
        if (m_bInvertLabelWhenSelected != b) {
            m_bInvertLabelWhenSelected = b;
            InvalidateDrawing();
        }
    }
    int GetShape() const { return m_eShape; }
    void SetShape(int eShape) { m_eShape = eShape; }

    // --- geometry ---
    void SetPosition(float x, float y);
    void SetSize(int nWidth, int nHeight);
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    void SetMinSize(int nWidth, int nHeight) { m_nMinWidth = nWidth; m_nMinHeight = nHeight; m_bLayoutDirty = true; }
    void SetMaxSize(int nWidth, int nHeight) { m_nMaxWidth = nWidth; m_nMaxHeight = nHeight; m_bLayoutDirty = true; }
    void SetPaddingLeft(int n) { m_nPaddingLeft = n; m_bLayoutDirty = true; m_bContentRectValid = false; }
    void SetPaddingRight(int n) { m_nPaddingRight = n; m_bLayoutDirty = true; m_bContentRectValid = false; }
    void SetPaddingTop(int n) { m_nPaddingTop = n; m_bLayoutDirty = true; m_bContentRectValid = false; }
    void SetPaddingBottom(int n) { m_nPaddingBottom = n; m_bLayoutDirty = true; m_bContentRectValid = false; }
    int GetPaddingLeft() const { return m_nPaddingLeft; }
    int GetPaddingRight() const { return m_nPaddingRight; }
    int GetPaddingTop() const { return m_nPaddingTop; }
    int GetPaddingBottom() const { return m_nPaddingBottom; }
    void SetScale(float sx, float sy);
    void GetScale(float *pflX, float *pflY) const;
    // The element's scale times every ancestor's; never fails.
    float GetEffectiveScaleX() const;
    float GetEffectiveScaleY() const;
    void SetConfine(const char *pszTarget);
    bool BLayoutDirty() const { return m_bLayoutDirty; }
    void SetLayoutDirty() { m_bLayoutDirty = true; }
    void MarkSubtreeDirty();

    // The laid-out rectangle (with the shake offset when asked), and the content rectangle
    // inside the padding (never negative in size). Neither fails; an element not laid out yet
    // has an empty rectangle.
    OverlayRect_t GetRect(bool bWithShake) const;
    OverlayRect_t GetContentRect() const;
    void GetCenter(float *pflX, float *pflY) const;
    void GetRelativePoint(float x, float y, float *pflX, float *pflY) const;
    // The area of the square or circle in pixels; 0 for an unknown shape.
    float GetArea() const;
    // Whether the element's shape meets the rectangle (pixels, or fractions of the output whose
    // corners may come in any order); false when either has no area.
    bool IntersectsRect(const OverlayRect_t &rect) const;
    bool IntersectsNormalizedRect(float x0, float y0, float x1, float y1) const;
    // Whether the two elements' shapes meet; false for a null or hidden element.
    bool Overlaps(const COverlayElement *pOther) const;
    // Whether the circle meets the rectangle.
    static bool CircleIntersectsRect(const OverlayRect_t &rect, float cx, float cy, float flRadius);

    // --- units on this element's output ---
    // As the free functions on this element's output and scale, each result kept within
    // +-k_nOverlayMaxPixels (infinite and NaN results become the limit and 0).
    int ScaleToPixels(int nValue, float flScale) const { return OverlayRoundToInt(m_flUIScale * (float)nValue * flScale); }
    int ScaleXToPixels(int nValue) const { return ScaleToPixels(nValue, GetEffectiveScaleX()); }
    int ScaleYToPixels(int nValue) const { return ScaleToPixels(nValue, GetEffectiveScaleY()); }
    int PixelsToScale(int nPixels, float flScale) const;
    int PixelsToScaleX(int nPixels) const { return PixelsToScale(nPixels, GetEffectiveScaleX()); }
    float GetWidthFraction() const;
    float GetHeightFraction() const;
    int GetOutputWidth() const { return m_nOutputWidth; }
    int GetOutputHeight() const { return m_nOutputHeight; }

    // --- colours and images ---
    void SetBackgroundColor(float r, float g, float b, float a);
    void SetImageColor(float r, float g, float b, float a);
    void SetColorMod(float r, float g, float b);
    void SetAlphaMod(float a)
    {
        if (m_flColorMod[3] != a) {
            m_flColorMod[3] = a;
            InvalidateDrawing();
        }
    }
    void SetStateImage(int nIndex, const OverlayImageSource_t *pSource);
    void SetBackgroundImage(const OverlayImageSource_t *p) { SetStateImage(0, p); }
    void SetImage(const OverlayImageSource_t *p) { SetStateImage(3, p); }
    void SetImageSelected(const OverlayImageSource_t *p) { SetStateImage(4, p); }
    void SetImagePressed(const OverlayImageSource_t *p) { SetStateImage(5, p); }
    void SetStateImageData(int nIndex, const void *pData, uint64 cubData, bool bNineGrid);
    void SetImageData(const void *pData, uint64 cubData, bool bNineGrid) { SetStateImageData(3, pData, cubData, bNineGrid); }
    void SetStateImageByName(int nIndex, const char *pszName);
    // Whether state image nIndex has a source; false for an index out of range.
    bool BHasStateImage(int nIndex) const;
    // Its texture once made; null before that and for an index out of range.
    IOverlayImage *GetStateImageTexture(int nIndex) const;

    // --- labels ---
    void SetText(const char *pszText) { SetLabelText(0, pszText); }
    void SetLabelText(int nSlot, const char *pszText);
    // The slot's text; "" for an empty slot or a slot out of range, never null.
    const char *GetLabelText(int nSlot) const;
    void SetLabelImage(int nSlot, const OverlayImageSource_t *pSource);
    void SetLabelImageData(int nSlot, const void *pData, uint64 cubData, bool bNineGrid);
    void SetLabelOffset(int nSlot, int x, int y);
    void SetTextOffset(int x, int y) { SetLabelOffset(0, x, y); }
    void SetLabelColor(int nSlot, float r, float g, float b);
    void SetTextColor(float r, float g, float b) { SetLabelColor(0, r, g, b); }
    void SetLabelScale(int nSlot, float flScale);
    void SetTextScale(float flScale) { SetLabelScale(0, flScale); }
    // 1 for a slot out of range.
    float GetLabelScale(int nSlot) const;
    void SetLabelTag(int nSlot, const char *pszTag);
    // "" for a slot without a tag or out of range, never null.
    const char *GetLabelTag(int nSlot) const;
    // Fill fractions belong to slots 15..19 (slots 0..5 name them too: 0 and 1 slot 15, then
    // 16..19); setting another slot does nothing and reading it gives 0.
    void SetLabelFill(int nSlot, float flFill);
    float GetLabelFill(int nSlot) const;
    void ClearLabel(int nSlot);
    void ClearLabels();
    // The slot's texture once made; null before that, for an empty slot or one out of range.
    IOverlayImage *GetLabelTexture(int nSlot) const;
    void SetTextSize(int n);
    int GetTextSize() const { return m_nTextSize; }
    void SetTextAlign(int eAlign);
    void SetTextVerticalAlign(int eAlign)
    {
        if (m_eTextVerticalAlign != eAlign) {
            m_eTextVerticalAlign = eAlign;
            InvalidateDrawing();
        }
    }
    void SetBold(bool b) { m_bBold = b ? 1 : 0; }
    void SetWrap(bool b) { m_bWrap = b; }
    void SetTextShadow(bool b)
    {
        if (m_bTextShadow != b) {
            m_bTextShadow = b;
            InvalidateDrawing();
        }
    }

    // --- actions ---
    void SetAction(const char *pszAction) { m_sAction.Set(pszAction); }
    const char *GetAction() const { return m_sAction.Get(); }
    void SetActionCallback(ActionFn_t fn) { m_fnAction = std::move(fn); }
    // Whether the element is pressed (selected); the last activation point goes to the out
    // values that are given, pressed or not.
    bool GetPressState(float *pflX, float *pflY) const;
    void ReleasePress();

    // --- shake ---
    void StartShake();
    void StopShake();
    void StepShake();
    bool BIsShaking() const { return m_bShaking; }

    // --- anchors and layout ---
    void SetAnchor(int eHere, int eThere, const char *pszTarget, COverlayElement *pTarget, int x, int y, bool bAnchorX,
                   bool bAnchorY);
    void RemoveAnchorsTo(COverlayElement *pTarget);
    // Deletes the last anchor to pTarget; false, nothing changed, when there is none.
    bool DropAnchorTo(COverlayElement *pTarget);
    void AddDependent(COverlayElement *pElement) { m_vecDependents.AddToTail(pElement); }
    void RemoveDependent(COverlayElement *pElement);
    // The anchors; GetAnchor's index must be below GetAnchorCount (not checked).
    int GetAnchorCount() const { return m_vecAnchors.Count(); }
    const OverlayAnchor_t *GetAnchor(int i) const { return m_vecAnchors[i]; }
    // The rectangle an anchor target names into *pRect: pTarget when already known, else
    // "display" (the output), the parent ("parent", empty or null; the output for a root) or the
    // element of that id in the nearest enclosing scope, which then becomes pTarget and takes
    // this element as a dependent. False, after a "Couldn't resolve anchor" log line, when no
    // element has that id; pTarget and *pRect are then untouched.
    bool ResolveAnchorTarget(const char *pszName, COverlayElement *&pTarget, OverlayRect_t *pRect);
    void GetAnchorPoint(OverlayAnchor_t *pAnchor, int *px, int *py);
    void ComputeRect(int *px, int *py, int *pw, int *ph, bool bIncludeContent);
    // The steps of ComputeRect: the size limits an anchored element keeps to; the place its
    // anchors give it (an axis no anchor constrains keeps the unanchored place); the unanchored
    // place, the size centred on the normalised position.
    void ApplySizeLimits(int64 *pW, int64 *pH);
    void PlaceByAnchors(int64 W, int64 H, int64 *px, int64 *py, int64 *pw, int64 *ph);
    // The unanchored place of a size: centred on the normalised position, kept within
    // +-k_nOverlayMaxPixels; never fails.
    int64 UnanchoredX(int64 W) const;
    int64 UnanchoredY(int64 H) const;
    void UpdateRect();
    void LayoutAndDraw();

    // --- textures and drawing ---
    void CreateStateImageTexture(int nIndex, int nWidth, int nHeight);
    void RebuildLabels();
    // The largest square centred in the content rectangle; never fails.
    OverlayRect_t GetSquareContentRect() const;
    // The size text wraps to: the laid-out size inside the padding; 0 when wrapping is off or
    // nothing is left inside the padding.
    int GetWrapWidth();
    int GetWrapHeight();
    void DrawStateImage(int nIndex, int x, int y, int w, int h);
    // Replaces (and deletes) the texture of a label slot.
    void SetLabelTexture(int nSlot, IOverlayImage *pTexture);

    // Live elements in the process (the registry is released when it returns to 0); 0 when
    // none is alive.
    static int GetLiveElementCount();

    // --- recorded frames ---
    // An element drawn by Render from outside its tree (a frame root) keeps the draw calls of its
    // last frame. While no element of the tree has layout, texture or label work pending and
    // nothing that alters drawing has changed since, the next frame replays those calls instead
    // of running the drawing code. Every change that can alter what an element draws, or which
    // children are drawn, calls InvalidateDrawing (setters do; code that writes the members
    // directly must too). Only the classes of this library whose drawing is all in DrawBackground
    // and DrawContent take part; a tree holding any other class is drawn as it always was.
    void InvalidateDrawing()
    {
        for (COverlayElement *p = this; p; p = p->m_pParent)
            ++p->m_nDrawSerial;
    }
    // True when the last Render of this element as a frame root replayed its recorded calls;
    // false when it drew afresh (or was never a frame root).
    bool BLastFrameReplayed() const { return m_bLastFrameReplayed; }

protected:
    // A new type number for a class (each call the next); never fails.
    static int AllocateType();
    void RenderFrameRoot();
    // Whether the whole visible tree can be drawn from a recording on pRenderer: every class in
    // it draws only through DrawBackground and DrawContent, and no element has another renderer.
    bool BTreeRecordable(IOverlayRenderer *pRenderer);
    // Whether the recording still shows the tree: made on this renderer, no change counted since
    // and no element of it with layout, texture, label or shake work pending.
    bool BRecordingCurrent() const;
    void InvalidateLayoutBase();
    void LoadAnchorFromXML(const tinyxml2::XMLElement *pNode);
    // The steps of LoadFromXML: the inherited template (up to k_nOverlayMaxInheritDepth levels,
    // logged once beyond), then each attribute by its group. Each BApply... is true when the
    // attribute's name is of its group (applied; a bad value is logged and skipped), false,
    // nothing changed, when it is not.
    void ApplyInheritedTemplate(const tinyxml2::XMLElement *pNode);
    bool BApplyBehaviourAttribute(const tinyxml2::XMLAttribute *pAttr);
    bool BApplyLayoutAttribute(const tinyxml2::XMLAttribute *pAttr);
    bool BApplyImageAttribute(const tinyxml2::XMLAttribute *pAttr);
    bool BApplyTextAttribute(const tinyxml2::XMLAttribute *pAttr);
    // Padding as one to four values in design units (CSS order); anything else is logged.
    void SetPaddingFromText(const char *pszValue);
    // Whether the element draws pressed: selected, or shown pressed.
    bool BPressedLook() const { return m_bSelected || m_bShowPressed; }

public:
    IOverlayRenderer *m_pRenderer;
    COverlayElement *m_pParent;
    CUtlString m_sID;
    int32 m_nOutputWidth = 0, m_nOutputHeight = 0;
    int32 m_eShape = k_EOverlayShapeSquare;
    float m_flPositionX = 0.0f, m_flPositionY = 0.0f;
    int32 m_nWidth = 0, m_nHeight = 0;
    int32 m_nMinWidth = 0, m_nMinHeight = 0, m_nMaxWidth = 0, m_nMaxHeight = 0;
    float m_flScaleX = 1.0f, m_flScaleY = 1.0f;
    int32 m_nPaddingLeft = 0, m_nPaddingRight = 0, m_nPaddingTop = 0, m_nPaddingBottom = 0;
    bool m_bVisible = true;
    bool m_bInteractible = true;
    bool m_bNavigable = true;
    bool m_bToggle = false;
    bool m_bShowPressed = false;
    bool m_bFocused = false;
    bool m_bSelected = false;
    bool m_bInvertLabelWhenSelected = true;
    float m_flActivateX = 0.0f, m_flActivateY = 0.0f;
    ActionFn_t m_fnAction;
    CUtlString m_sAction;
    OverlayRect_t m_rcRect;
    bool m_bConfine = false;
    CUtlString m_sConfineTarget;
    COverlayElement *m_pConfineTarget = nullptr;
    CUtlVector<OverlayAnchor_t *> m_vecAnchors;
    CUtlVector<COverlayElement *> m_vecDependents;
    int32 m_nShakeStep = 0;
    int32 m_nShakeOffsetX = 0, m_nShakeOffsetY = 0;
    bool m_bLabelDirty[k_nOverlayLabels];
    // Pending work, side by side: a recorded frame checks these four of every element.
    bool m_bLayoutDirty = false;
    bool m_bShaking = false;
    bool m_bLabelsDirty = true;
    bool m_bTexturesDirty = true;
    OverlayStateImage_t m_rgStateImages[k_nOverlayStateImages];
    bool m_bHasBackgroundColor = false;
    float m_flBackgroundColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_flImageColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32 m_nTextSize = 0;
    int32 m_eTextAlign = k_EOverlayTextAlignCenter;
    int32 m_eTextVerticalAlign = 1;
    int32 m_nWrapAlign = 0;
    int32 m_bBold = 0;
    bool m_bWrap = false;
    bool m_bTextShadow = true;
    OverlayLabel_t m_arrLabels[k_nOverlayLabels];
    float m_flColorMod[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_flLabelFill[5] = {0, 0, 0, 0, 0};
    int32 m_nInheritDepth = 0;
    CUtlVector<COverlayElement *> m_vecChildren;

    // Caches of derived values: the UI scale of the output size, and one bit per label slot
    // that has a texture (drawing visits only those).
    float m_flUIScale = 1.0f;
    uint32 m_nLabelTextureMask = 0;
    // The content rectangle without shake, valid until the rectangle, a padding, a scale of
    // this element or an ancestor, or the output size changes.
    mutable bool m_bContentRectValid = false;
    mutable OverlayRect_t m_rcContentCache;

    // Recorded frames (see InvalidateDrawing): a count of the changes in this element's subtree,
    // whether this class's drawing can be recorded (-1 until first asked), and the recording of a
    // frame root (owned, made on its first frame).
    uint32 m_nDrawSerial = 0;
    int8 m_nDrawRecordable = -1;
    bool m_bLastFrameReplayed = false;
    OverlayDrawRecording_t *m_pDrawRecording = nullptr;
};
