// COverlayElement: data, flags, state images and labels, hit tests, activation, anchors and the
// layout pass, textures and drawing, and the element's life.
#include "streaming/client/overlay/overlayelement.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <typeinfo>
#include <vector>

#include "kbase/dbg.h"
#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

int s_nNextElementType = 1;
int s_nLiveElements = 0;

const char *IDOrEmpty(const CUtlString &s)
{
    return s.Get();
}

int32 ClampPixels(int64 v)
{
    if (v > k_nOverlayMaxPixels)
        return k_nOverlayMaxPixels;
    if (v < -k_nOverlayMaxPixels)
        return -k_nOverlayMaxPixels;
    return (int32)v;
}

bool BTextEquals(const char *a, const char *b)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    return strcmp(a, b) == 0;
}

const int k_rgShakeTable[12][2] = {{0, 0},  {0, 0}, {-1, 0}, {-1, 0}, {1, 0}, {1, 0},
                                   {-1, 1}, {-1, 1}, {1, -1}, {1, -1}, {0, 0}, {0, 0}};

// One recorded draw call: the operation, its image and its arguments in call order.
enum EOverlayRecordedOp : uint8 {
    k_EOpDrawImage,
    k_EOpDrawImageRegion,
    k_EOpDrawImage9Grid,
    k_EOpDrawLine,
    k_EOpDrawRect,
    k_EOpFillRect,
};

} // namespace

// 48 bytes; a DrawImageRegion takes two, the second holding the destination rectangle.
struct OverlayDrawCall_t {
    IOverlayImage *m_pImage;
    int32 v[4];
    float c[4];
    uint32 m_eOp;
};

struct OverlayDrawRecording_t {
    std::vector<OverlayDrawCall_t> m_vecCalls;      // keeps its capacity from frame to frame
    std::vector<COverlayElement *> m_vecElements;   // every element the frame laid out
    IOverlayRenderer *m_pRenderer = nullptr;  // where the calls went
    uint32 m_nSerial = 0;                     // the root's change count when recorded
    bool m_bValid = false;
};

namespace {

// Passes every call on to the frame's renderer and keeps a copy of each draw call. Anything
// else asked of the renderer while an element draws (images made, the output cleared or
// presented) leaves the frame unfit to replay.
class COverlayDrawRecorder final : public IOverlayRenderer {
public:
    COverlayDrawRecorder(IOverlayRenderer *pTarget, std::vector<OverlayDrawCall_t> *pCalls,
                         std::vector<COverlayElement *> *pElements)
        : m_pTarget(pTarget), m_pCalls(pCalls), m_pElements(pElements)
    {
    }
    void SetRenderer(SDL_Renderer *pRenderer) override
    {
        m_bReplayable = false;
        m_pTarget->SetRenderer(pRenderer);
    }
    int GetWidth() override { return m_pTarget->GetWidth(); }
    int GetHeight() override { return m_pTarget->GetHeight(); }
    void UpdateOutputSize() override
    {
        m_bReplayable = false;
        m_pTarget->UpdateOutputSize();
    }
    IOverlayImage *CreateTextImage(const char *pszText, int nSize, int nWrapWidth, int nStyle, int nAlign) override
    {
        m_bReplayable = false;
        return m_pTarget->CreateTextImage(pszText, nSize, nWrapWidth, nStyle, nAlign);
    }
    IOverlayImage *CreateImageFromRGBA(const uint8 *pPixels, int nWidth, int nHeight) override
    {
        m_bReplayable = false;
        return m_pTarget->CreateImageFromRGBA(pPixels, nWidth, nHeight);
    }
    IOverlayImage *LoadImage(const void *pData, uint64 cubData, int nWidth, int nHeight) override
    {
        m_bReplayable = false;
        return m_pTarget->LoadImage(pData, cubData, nWidth, nHeight);
    }
    void DrawImage(IOverlayImage *p, int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Note(k_EOpDrawImage, p, x, y, w, h, 0, 0, 0, 0, r, g, b, a);
        m_pTarget->DrawImage(p, x, y, w, h, r, g, b, a);
    }
    void DrawImageRegion(IOverlayImage *p, int sx, int sy, int sw, int sh, float r, float g, float b, float a, int dx,
                         int dy, int dw, int dh) override
    {
        Note(k_EOpDrawImageRegion, p, sx, sy, sw, sh, dx, dy, dw, dh, r, g, b, a);
        m_pTarget->DrawImageRegion(p, sx, sy, sw, sh, r, g, b, a, dx, dy, dw, dh);
    }
    void DrawImage9Grid(IOverlayImage *p, int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Note(k_EOpDrawImage9Grid, p, x, y, w, h, 0, 0, 0, 0, r, g, b, a);
        m_pTarget->DrawImage9Grid(p, x, y, w, h, r, g, b, a);
    }
    void DrawLine(int x1, int y1, int x2, int y2, float r, float g, float b, float a) override
    {
        Note(k_EOpDrawLine, nullptr, x1, y1, x2, y2, 0, 0, 0, 0, r, g, b, a);
        m_pTarget->DrawLine(x1, y1, x2, y2, r, g, b, a);
    }
    void DrawRect(int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Note(k_EOpDrawRect, nullptr, x, y, w, h, 0, 0, 0, 0, r, g, b, a);
        m_pTarget->DrawRect(x, y, w, h, r, g, b, a);
    }
    void FillRect(int x, int y, int w, int h, float r, float g, float b, float a) override
    {
        Note(k_EOpFillRect, nullptr, x, y, w, h, 0, 0, 0, 0, r, g, b, a);
        m_pTarget->FillRect(x, y, w, h, r, g, b, a);
    }
    void Clear(float r, float g, float b, float a) override
    {
        m_bReplayable = false;
        m_pTarget->Clear(r, g, b, a);
    }
    void Present() override
    {
        m_bReplayable = false;
        m_pTarget->Present();
    }

    IOverlayRenderer *m_pTarget;
    std::vector<OverlayDrawCall_t> *m_pCalls;
    std::vector<COverlayElement *> *m_pElements;
    bool m_bReplayable = true;

private:
    void Note(uint8 eOp, IOverlayImage *p, int v0, int v1, int v2, int v3, int v4, int v5, int v6, int v7, float r,
              float g, float b, float a)
    {
        m_pCalls->push_back(OverlayDrawCall_t{p, {v0, v1, v2, v3}, {r, g, b, a}, eOp});
        if (eOp == k_EOpDrawImageRegion)
            m_pCalls->push_back(OverlayDrawCall_t{nullptr, {v4, v5, v6, v7}, {0, 0, 0, 0}, eOp});
    }
};

// Set while a frame root draws its tree: children are drawn by their parents, not as roots.
int s_nFrameDepth = 0;
// Set while a frame root records; elements draw into it instead of their renderer.
COverlayDrawRecorder *s_pRecorder = nullptr;

// The classes whose drawing is all in DrawBackground and DrawContent through m_pRenderer, with
// no time-dependent state: these are what a recording may hold. Subclasses are not included
// unless listed, as they may draw in other ways.
bool BClassDrawingRecordable(const std::type_info &type)
{
    return type == typeid(COverlayElement) || type == typeid(COverlayContainerElement) ||
           type == typeid(COverlaySliderElement) || type == typeid(COverlaySlider2DElement) ||
           type == typeid(COverlayJoystickElement) || type == typeid(COverlayDPADElement);
}

// Label slots below 6 name the fill slots 15..19 through this table.
int FillSlotIndex(int nSlot)
{
    static const int k_rgTranslate[6] = {15, 15, 16, 17, 18, 19};
    if (nSlot >= 0 && nSlot < 6)
        nSlot = k_rgTranslate[nSlot];
    if (nSlot >= 15 && nSlot <= 19)
        return nSlot - 15;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Type ids and life
// ---------------------------------------------------------------------------------------------

int COverlayElement::AllocateType()
{
    return s_nNextElementType++;
}

int COverlayElement::Type()
{
    static int s_nType = AllocateType();
    return s_nType;
}

bool COverlayElement::BIsA(int nType) const
{
    return nType == Type();
}

int COverlayElement::GetLiveElementCount()
{
    return s_nLiveElements;
}

COverlayElement::COverlayElement(IOverlayRenderer *pRenderer, COverlayElement *pParent)
    : m_pRenderer(pRenderer), m_pParent(pParent)
{
    if (m_pRenderer) {
        m_nOutputWidth = m_pRenderer->GetWidth();
        m_nOutputHeight = m_pRenderer->GetHeight();
    }
    m_flUIScale = GetOverlayUIScale(m_nOutputWidth, m_nOutputHeight);
    for (bool &b : m_bLabelDirty)
        b = true;
    ++s_nLiveElements;
    InvalidateLayoutBase();
    if (m_pParent)
        m_pParent->AddChild(this);
}

COverlayElement::~COverlayElement()
{
    if (m_pParent)
        m_pParent->InvalidateDrawing();
    delete m_pDrawRecording;
    m_pDrawRecording = nullptr;
    ReleaseTextures();
    for (OverlayStateImage_t &entry : m_rgStateImages)
        entry = OverlayStateImage_t();

    // Everything that placed itself against this element forgets it: one anchor per listing, or,
    // for a listing that came from a confinement, the confinement target.
    while (m_vecDependents.Count() > 0) {
        COverlayElement *pDependent = m_vecDependents.Tail();
        m_vecDependents.FastRemove(m_vecDependents.Count() - 1);
        if (!pDependent || pDependent == this)
            continue;
        if (!pDependent->DropAnchorTo(this) && pDependent->m_pConfineTarget == this) {
            pDependent->m_pConfineTarget = nullptr;
            pDependent->m_bLayoutDirty = true;
        }
    }
    RemoveAnchorsTo(nullptr);
    if (m_pConfineTarget) {
        m_pConfineTarget->RemoveDependent(this);
        m_pConfineTarget = nullptr;
    }

    for (int i = 0; i < m_vecChildren.Count(); ++i)
        delete m_vecChildren[i];
    m_vecChildren.RemoveAll();

    if (--s_nLiveElements == 0)
        ClearOverlayElementRegistry();
}

void COverlayElement::ResetState()
{
    InvalidateDrawing();
    m_bInteractible = false;
    m_bNavigable = true;
    m_bInvertLabelWhenSelected = false;
    m_bWrap = true;
    m_bTextShadow = false;
}

void COverlayElement::AddChild(COverlayElement *pChild)
{
    if (pChild) {
        m_vecChildren.AddToTail(pChild);
        InvalidateDrawing();
    }
}

void COverlayElement::OnChildChanged(COverlayElement *)
{
}

void COverlayElement::OnRendererResized()
{
    if (m_pRenderer) {
        m_nOutputWidth = m_pRenderer->GetWidth();
        m_nOutputHeight = m_pRenderer->GetHeight();
    }
    m_flUIScale = GetOverlayUIScale(m_nOutputWidth, m_nOutputHeight);
    m_bContentRectValid = false;
    m_bLayoutDirty = true;
    InvalidateLayoutBase();
    for (int i = 0; i < m_vecChildren.Count(); ++i)
        m_vecChildren[i]->OnRendererResized();
}

int COverlayElement::GetContentWidth(bool bIncludeContent)
{
    if (m_nWidth > 0)
        return ScaleXToPixels(m_nWidth);
    if (bIncludeContent && m_arrLabels[0].m_pTexture)
        return ClampPixels((int64)ScaleXToPixels(m_nPaddingLeft) + m_arrLabels[0].m_pTexture->GetWidth() +
                           ScaleXToPixels(m_nPaddingRight));
    return 0;
}

int COverlayElement::GetContentHeight(bool bIncludeContent)
{
    if (m_nHeight > 0)
        return ScaleYToPixels(m_nHeight);
    if (bIncludeContent && m_arrLabels[0].m_pTexture)
        return ClampPixels((int64)ScaleYToPixels(m_nPaddingTop) + m_arrLabels[0].m_pTexture->GetHeight() +
                           ScaleYToPixels(m_nPaddingBottom));
    return 0;
}

void COverlayElement::SetSelected(bool bSelected)
{
    if (m_bSelected != bSelected) {
        m_bSelected = bSelected;
        InvalidateDrawing();
    }
}

void COverlayElement::Activate(float x, float y)
{
    if (x != m_flActivateX || y != m_flActivateY)
        InvalidateDrawing();
    m_flActivateX = x;
    m_flActivateY = y;
    if (m_bToggle)
        SetSelected(!m_bSelected);
    else if (!m_bSelected)
        SetSelected(true);
    if (m_fnAction)
        m_fnAction(this);
}

void COverlayElement::Render()
{
    if (!m_bVisible)
        return;
    if (s_nFrameDepth > 0 || !m_pRenderer)
        LayoutAndDraw();
    else
        RenderFrameRoot();
}

bool COverlayElement::BTreeRecordable(IOverlayRenderer *pRenderer)
{
    if (m_nDrawRecordable < 0)
        m_nDrawRecordable = BClassDrawingRecordable(typeid(*this)) ? 1 : 0;
    if (!m_nDrawRecordable || (m_pRenderer && m_pRenderer != pRenderer))
        return false;
    if (!m_bVisible)
        return true; // draws nothing, nor do its children
    for (int i = 0; i < m_vecChildren.Count(); ++i)
        if (!m_vecChildren[i]->BTreeRecordable(pRenderer))
            return false;
    return true;
}

bool COverlayElement::BRecordingCurrent() const
{
    const OverlayDrawRecording_t *pRecording = m_pDrawRecording;
    // The change count goes first: while it matches, no element of the list has been destroyed
    // (that counts as a change of its parent) and none has been added or shown.
    if (!pRecording || !pRecording->m_bValid || pRecording->m_nSerial != m_nDrawSerial ||
        pRecording->m_pRenderer != m_pRenderer)
        return false;
    for (const COverlayElement *p : pRecording->m_vecElements)
        if (p->m_bLayoutDirty | p->m_bTexturesDirty | p->m_bLabelsDirty | p->m_bShaking)
            return false;
    return true;
}

void COverlayElement::RenderFrameRoot()
{
    ++s_nFrameDepth;
    m_bLastFrameReplayed = false;
    OverlayDrawRecording_t *pRecording = m_pDrawRecording;
    if (BRecordingCurrent()) {
        IOverlayRenderer *pRenderer = m_pRenderer;
        const OverlayDrawCall_t *pCall = pRecording->m_vecCalls.data();
        const OverlayDrawCall_t *pEnd = pCall + pRecording->m_vecCalls.size();
        for (; pCall < pEnd; ++pCall) {
            const OverlayDrawCall_t &call = *pCall;
            const int32 *v = call.v;
            const float *c = call.c;
            // The common calls first, as plain branches.
            if (call.m_eOp == k_EOpDrawImage) {
                pRenderer->DrawImage(call.m_pImage, v[0], v[1], v[2], v[3], c[0], c[1], c[2], c[3]);
            } else if (call.m_eOp == k_EOpDrawImage9Grid) {
                pRenderer->DrawImage9Grid(call.m_pImage, v[0], v[1], v[2], v[3], c[0], c[1], c[2], c[3]);
            } else if (call.m_eOp == k_EOpDrawImageRegion) {
                const int32 *d = (++pCall)->v;
                pRenderer->DrawImageRegion(call.m_pImage, v[0], v[1], v[2], v[3], c[0], c[1], c[2], c[3], d[0], d[1], d[2],
                                           d[3]);
            } else if (call.m_eOp == k_EOpFillRect) {
                pRenderer->FillRect(v[0], v[1], v[2], v[3], c[0], c[1], c[2], c[3]);
            } else if (call.m_eOp == k_EOpDrawLine) {
                pRenderer->DrawLine(v[0], v[1], v[2], v[3], c[0], c[1], c[2], c[3]);
            } else {
                pRenderer->DrawRect(v[0], v[1], v[2], v[3], c[0], c[1], c[2], c[3]);
            }
        }
        m_bLastFrameReplayed = true;
    } else if (!BTreeRecordable(m_pRenderer)) {
        if (pRecording)
            pRecording->m_bValid = false;
        LayoutAndDraw();
    } else {
        if (!pRecording)
            pRecording = m_pDrawRecording = new OverlayDrawRecording_t;
        pRecording->m_vecCalls.clear();
        pRecording->m_vecElements.clear();
        pRecording->m_bValid = false;
        COverlayDrawRecorder recorder(m_pRenderer, &pRecording->m_vecCalls, &pRecording->m_vecElements);
        COverlayDrawRecorder *pOuter = s_pRecorder;
        s_pRecorder = &recorder;
        LayoutAndDraw();
        s_pRecorder = pOuter;
        // Work this frame left pending (an anchor target that moved after its dependents were
        // drawn) shows in the next frame's check, which then records again.
        pRecording->m_bValid = recorder.m_bReplayable;
        pRecording->m_nSerial = m_nDrawSerial;
        pRecording->m_pRenderer = m_pRenderer;
    }
    --s_nFrameDepth;
}

void COverlayElement::ReleaseTextures()
{
    InvalidateDrawing();
    for (OverlayStateImage_t &entry : m_rgStateImages) {
        delete entry.m_pTexture;
        entry.m_pTexture = nullptr;
    }
    for (int i = 0; i < k_nOverlayLabels; ++i)
        SetLabelTexture(i, nullptr);
}

void COverlayElement::SetLabelTexture(int nSlot, IOverlayImage *pTexture)
{
    OverlayLabel_t &label = m_arrLabels[nSlot];
    if (label.m_pTexture != pTexture) {
        delete label.m_pTexture;
        InvalidateDrawing();
    }
    label.m_pTexture = pTexture;
    if (pTexture)
        m_nLabelTextureMask |= 1u << nSlot;
    else
        m_nLabelTextureMask &= ~(1u << nSlot);
}

void COverlayElement::MarkChildAnchorsDirty()
{
    for (int i = 0; i < m_vecDependents.Count(); ++i)
        m_vecDependents[i]->m_bLayoutDirty = true;
}

void COverlayElement::RunFrame()
{
}

void COverlayElement::InvalidateLayout()
{
    InvalidateLayoutBase();
}

void COverlayElement::InvalidateLayoutBase()
{
    for (bool &b : m_bLabelDirty)
        b = true;
    m_bLabelsDirty = true;
    m_bTexturesDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Non-virtual setters
// ---------------------------------------------------------------------------------------------

COverlayElement *COverlayElement::FindElementByID(const char *pszID)
{
    if (!pszID || !*pszID)
        return nullptr;
    if (strcmp(m_sID.Get(), pszID) == 0)
        return this;
    for (int i = 0; i < m_vecChildren.Count(); ++i)
        if (COverlayElement *pFound = m_vecChildren[i]->FindElementByID(pszID))
            return pFound;
    return nullptr;
}

void COverlayElement::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible)
        return;
    m_bVisible = bVisible;
    InvalidateDrawing();
    if (m_pParent)
        m_pParent->OnChildChanged(this);
}

void COverlayElement::SetToggle(bool b)
{
    if (m_bToggle != b) {
        m_bToggle = b;
        m_bSelected = false;
        InvalidateDrawing();
    }
}

void COverlayElement::SetPosition(float x, float y)
{
    RemoveAnchorsTo(nullptr);
    m_bLayoutDirty = true;
    m_flPositionX = x;
    m_flPositionY = y;
}

void COverlayElement::SetSize(int nWidth, int nHeight)
{
    if (nWidth != m_nWidth || nHeight != m_nHeight) {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        m_bLayoutDirty = true;
    }
}

void COverlayElement::SetConfine(const char *pszTarget)
{
    if (m_pConfineTarget) {
        m_pConfineTarget->RemoveDependent(this);
        m_pConfineTarget = nullptr;
    }
    m_bConfine = true;
    m_sConfineTarget.Set(pszTarget);
    m_bLayoutDirty = true;
}

void COverlayElement::MarkSubtreeDirty()
{
    m_bLayoutDirty = true;
    m_bContentRectValid = false;
    InvalidateLayoutBase();
    for (int i = 0; i < m_vecChildren.Count(); ++i)
        m_vecChildren[i]->MarkSubtreeDirty();
}

void COverlayElement::SetScale(float sx, float sy)
{
    if (sx == m_flScaleX && sy == m_flScaleY)
        return;
    m_flScaleX = sx;
    m_flScaleY = sy;
    MarkSubtreeDirty();
}

void COverlayElement::GetScale(float *pflX, float *pflY) const
{
    if (pflX)
        *pflX = GetEffectiveScaleX();
    if (pflY)
        *pflY = GetEffectiveScaleY();
}

float COverlayElement::GetEffectiveScaleX() const
{
    float fl = m_flScaleX;
    for (const COverlayElement *p = m_pParent; p; p = p->m_pParent)
        fl *= p->m_flScaleX;
    return fl;
}

float COverlayElement::GetEffectiveScaleY() const
{
    float fl = m_flScaleY;
    for (const COverlayElement *p = m_pParent; p; p = p->m_pParent)
        fl *= p->m_flScaleY;
    return fl;
}

// Stores up to four colour components; true when any of them changed (a NaN always does).
static bool StoreColor(float *pflColor, int nCount, const float *pflNew)
{
    bool bChanged = false;
    for (int i = 0; i < nCount; ++i) {
        if (!(pflColor[i] == pflNew[i]))
            bChanged = true;
        pflColor[i] = pflNew[i];
    }
    return bChanged;
}

void COverlayElement::SetBackgroundColor(float r, float g, float b, float a)
{
    const float rgfl[4] = {r, g, b, a};
    if (StoreColor(m_flBackgroundColor, 4, rgfl) || !m_bHasBackgroundColor)
        InvalidateDrawing();
    m_bHasBackgroundColor = true;
}

void COverlayElement::SetImageColor(float r, float g, float b, float a)
{
    const float rgfl[4] = {r, g, b, a};
    if (StoreColor(m_flImageColor, 4, rgfl))
        InvalidateDrawing();
}

void COverlayElement::SetColorMod(float r, float g, float b)
{
    const float rgfl[3] = {r, g, b};
    if (StoreColor(m_flColorMod, 3, rgfl))
        InvalidateDrawing();
}

void COverlayElement::SetStateImage(int nIndex, const OverlayImageSource_t *pSource)
{
    if (nIndex < 0 || nIndex >= k_nOverlayStateImages)
        return;
    OverlayImageSource_t empty;
    const OverlayImageSource_t &source = pSource ? *pSource : empty;
    OverlayStateImage_t &entry = m_rgStateImages[nIndex];
    if (!entry.m_bPresent) {
        entry = OverlayStateImage_t();
        entry.m_bPresent = true;
        InvalidateDrawing();
    }
    if (source.m_pData == entry.m_Source.m_pData)
        return;
    InvalidateDrawing();
    delete entry.m_pTexture;
    entry.m_pTexture = nullptr;
    entry.m_Source = source;
    m_bTexturesDirty = true;
}

void COverlayElement::SetStateImageData(int nIndex, const void *pData, uint64 cubData, bool bNineGrid)
{
    OverlayImageSource_t source;
    source.m_pData = pData;
    source.m_cubData = cubData;
    source.m_bNineGrid = bNineGrid;
    SetStateImage(nIndex, &source);
}

void COverlayElement::SetStateImageByName(int nIndex, const char *pszName)
{
    const OverlayImageSource_t *pGlyph = FindOverlayGlyph(pszName);
    if (pGlyph)
        SetStateImage(nIndex, pGlyph);
    else
        LogMessage("Couldn't find image %s\n", pszName ? pszName : "");
}

bool COverlayElement::BHasStateImage(int nIndex) const
{
    if (nIndex < 0 || nIndex >= k_nOverlayStateImages)
        return false;
    const OverlayStateImage_t &entry = m_rgStateImages[nIndex];
    return entry.m_bPresent && entry.m_Source.m_pData != nullptr;
}

IOverlayImage *COverlayElement::GetStateImageTexture(int nIndex) const
{
    if (nIndex < 0 || nIndex >= k_nOverlayStateImages)
        return nullptr;
    return m_rgStateImages[nIndex].m_pTexture;
}

void COverlayElement::SetLabelText(int nSlot, const char *pszText)
{
    if (nSlot < 0 || nSlot >= k_nOverlayLabels)
        return;
    OverlayLabel_t &label = m_arrLabels[nSlot];
    if (BTextEquals(label.m_strText.Get(), pszText))
        return;
    if (pszText && *pszText)
        label.m_Image.m_pData = nullptr;
    label.m_strText.Set(pszText);
    m_bLabelDirty[nSlot] = true;
    m_bLabelsDirty = true;
}

const char *COverlayElement::GetLabelText(int nSlot) const
{
    if (nSlot < 0 || nSlot >= k_nOverlayLabels)
        return "";
    return m_arrLabels[nSlot].m_strText.Get();
}

void COverlayElement::SetLabelImage(int nSlot, const OverlayImageSource_t *pSource)
{
    if (nSlot < 0 || nSlot >= k_nOverlayLabels)
        return;
    OverlayImageSource_t empty;
    const OverlayImageSource_t &source = pSource ? *pSource : empty;
    OverlayLabel_t &label = m_arrLabels[nSlot];
    if (source.m_pData == label.m_Image.m_pData)
        return;
    if (source.m_pData)
        label.m_strText.Set("");
    SetLabelTexture(nSlot, nullptr);
    label.m_Image = source;
    m_bLabelDirty[nSlot] = true;
    m_bLabelsDirty = true;
}

void COverlayElement::SetLabelImageData(int nSlot, const void *pData, uint64 cubData, bool bNineGrid)
{
    OverlayImageSource_t source;
    source.m_pData = pData;
    source.m_cubData = cubData;
    source.m_bNineGrid = bNineGrid;
    SetLabelImage(nSlot, &source);
}

void COverlayElement::SetLabelOffset(int nSlot, int x, int y)
{
    if (nSlot < 0 || nSlot >= k_nOverlayLabels)
        return;
    OverlayLabel_t &label = m_arrLabels[nSlot];
    if (label.m_nOffsetX == x && label.m_nOffsetY == y)
        return;
    label.m_nOffsetX = x;
    label.m_nOffsetY = y;
    InvalidateDrawing();
}

void COverlayElement::SetLabelColor(int nSlot, float r, float g, float b)
{
    if (nSlot < 0 || nSlot >= k_nOverlayLabels)
        return;
    const float rgfl[3] = {r, g, b};
    if (StoreColor(m_arrLabels[nSlot].m_flColor, 3, rgfl))
        InvalidateDrawing();
}

void COverlayElement::SetLabelScale(int nSlot, float flScale)
{
    if (nSlot < 0 || nSlot >= k_nOverlayLabels)
        return;
    if (m_arrLabels[nSlot].m_flScale == flScale)
        return;
    m_arrLabels[nSlot].m_flScale = flScale;
    m_bLabelDirty[nSlot] = true;
    m_bLabelsDirty = true;
}

float COverlayElement::GetLabelScale(int nSlot) const
{
    if (nSlot < 0 || nSlot >= k_nOverlayLabels)
        return 1.0f;
    return m_arrLabels[nSlot].m_flScale;
}

void COverlayElement::SetLabelTag(int nSlot, const char *pszTag)
{
    if (nSlot >= 0 && nSlot < k_nOverlayLabels)
        m_arrLabels[nSlot].m_strTag.Set(pszTag);
}

const char *COverlayElement::GetLabelTag(int nSlot) const
{
    if (nSlot < 0 || nSlot >= k_nOverlayLabels)
        return "";
    return m_arrLabels[nSlot].m_strTag.Get();
}

void COverlayElement::SetLabelFill(int nSlot, float flFill)
{
    int i = FillSlotIndex(nSlot);
    if (i >= 0 && !(m_flLabelFill[i] == flFill)) {
        m_flLabelFill[i] = flFill;
        InvalidateDrawing();
    }
}

float COverlayElement::GetLabelFill(int nSlot) const
{
    int i = FillSlotIndex(nSlot);
    return i >= 0 ? m_flLabelFill[i] : 0.0f;
}

void COverlayElement::ClearLabel(int nSlot)
{
    SetLabelText(nSlot, "");
    SetLabelImage(nSlot, nullptr);
    SetLabelFill(nSlot, 0.0f);
}

void COverlayElement::ClearLabels()
{
    for (int i = 0; i < k_nOverlayLabels; ++i)
        ClearLabel(i);
}

IOverlayImage *COverlayElement::GetLabelTexture(int nSlot) const
{
    if (nSlot < 0 || nSlot >= k_nOverlayLabels)
        return nullptr;
    return m_arrLabels[nSlot].m_pTexture;
}

void COverlayElement::SetTextSize(int n)
{
    if (n != m_nTextSize) {
        m_nTextSize = n;
        m_bTexturesDirty = true;
    }
}

void COverlayElement::SetTextAlign(int eAlign)
{
    if (m_eTextAlign != eAlign)
        InvalidateDrawing();
    m_eTextAlign = eAlign;
    m_nWrapAlign = eAlign == k_EOverlayTextAlignCenter ? 1 : (eAlign == k_EOverlayTextAlignRight ? 2 : 0);
}

bool COverlayElement::GetPressState(float *pflX, float *pflY) const
{
    if (pflX)
        *pflX = m_flActivateX;
    if (pflY)
        *pflY = m_flActivateY;
    return m_bSelected;
}

void COverlayElement::ReleasePress()
{
    if (m_bSelected && !m_bToggle)
        SetSelected(false);
}

// ---------------------------------------------------------------------------------------------
// Geometry and hit tests
// ---------------------------------------------------------------------------------------------

OverlayRect_t COverlayElement::GetRect(bool bWithShake) const
{
    OverlayRect_t rc = m_rcRect;
    if (bWithShake) {
        rc.x += m_nShakeOffsetX;
        rc.y += m_nShakeOffsetY;
    }
    return rc;
}

OverlayRect_t COverlayElement::GetContentRect() const
{
    if (!m_bContentRectValid) {
        OverlayRect_t rc = m_rcRect;
        const float sx = GetEffectiveScaleX(), sy = GetEffectiveScaleY();
        int nLeft = ScaleToPixels(m_nPaddingLeft, sx), nRight = ScaleToPixels(m_nPaddingRight, sx);
        int nTop = ScaleToPixels(m_nPaddingTop, sy), nBottom = ScaleToPixels(m_nPaddingBottom, sy);
        m_rcContentCache.x = ClampPixels((int64)rc.x + nLeft);
        m_rcContentCache.w = ClampPixels(std::max<int64>(0, (int64)rc.w - nLeft - nRight));
        m_rcContentCache.y = ClampPixels((int64)rc.y + nTop);
        m_rcContentCache.h = ClampPixels(std::max<int64>(0, (int64)rc.h - nTop - nBottom));
        m_bContentRectValid = true;
    }
    OverlayRect_t rc = m_rcContentCache;
    rc.x += m_nShakeOffsetX;
    rc.y += m_nShakeOffsetY;
    return rc;
}

void COverlayElement::GetCenter(float *pflX, float *pflY) const
{
    float x = m_flPositionX, y = m_flPositionY;
    if (m_vecAnchors.Count() > 0) {
        OverlayRect_t rc = GetRect(true);
        x = m_nOutputWidth > 0 ? (float)(rc.x + rc.w / 2) / (float)m_nOutputWidth : 0.0f;
        y = m_nOutputHeight > 0 ? (float)(rc.y + rc.h / 2) / (float)m_nOutputHeight : 0.0f;
    }
    if (pflX)
        *pflX = x;
    if (pflY)
        *pflY = y;
}

void COverlayElement::GetRelativePoint(float x, float y, float *pflX, float *pflY) const
{
    OverlayRect_t rc = GetContentRect();
    if (pflX)
        *pflX = rc.w > 0 ? (x * (float)m_nOutputWidth - (float)rc.x) / (float)rc.w : -1.0f;
    if (pflY)
        *pflY = rc.h > 0 ? (y * (float)m_nOutputHeight - (float)rc.y) / (float)rc.h : -1.0f;
}

bool COverlayElement::HitTest(float x, float y, float flRadius)
{
    if (!m_bVisible)
        return false;
    float px = x * (float)m_nOutputWidth, py = y * (float)m_nOutputHeight;
    OverlayRect_t rc = GetRect(true);
    if (m_eShape == k_EOverlayShapeSquare) {
        return (float)rc.x - flRadius <= px && px < (float)rc.x + (float)rc.w + flRadius &&
               (float)rc.y - flRadius <= py && py < (float)rc.y + (float)rc.h + flRadius;
    }
    if (m_eShape == k_EOverlayShapeCircle) {
        float R = (float)std::max(rc.w, rc.h) * 0.5f + flRadius;
        float cx = (float)rc.x + (float)rc.w * 0.5f, cy = (float)rc.y + (float)rc.h * 0.5f;
        float dx = px - cx, dy = py - cy;
        return R * R >= dx * dx + dy * dy;
    }
    return false;
}

float COverlayElement::GetArea() const
{
    OverlayRect_t rc = GetRect(true);
    if (m_eShape == k_EOverlayShapeSquare)
        return (float)rc.w * (float)rc.h;
    if (m_eShape == k_EOverlayShapeCircle) {
        float r = (float)std::max(rc.w, rc.h) / 2.0f;
        return (float)M_PI * r * r;
    }
    return 0.0f;
}

static bool RectsIntersect(const OverlayRect_t &a, const OverlayRect_t &b)
{
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0)
        return false;
    return (int64)a.x < (int64)b.x + b.w && (int64)b.x < (int64)a.x + a.w && (int64)a.y < (int64)b.y + b.h &&
           (int64)b.y < (int64)a.y + a.h;
}

bool COverlayElement::CircleIntersectsRect(const OverlayRect_t &rect, float cx, float cy, float flRadius)
{
    float x = std::min(std::max(cx, (float)rect.x), (float)rect.x + (float)rect.w - 1.0f);
    float y = std::min(std::max(cy, (float)rect.y), (float)rect.y + (float)rect.h - 1.0f);
    float dx = cx - x, dy = cy - y;
    return flRadius * flRadius >= dx * dx + dy * dy;
}

bool COverlayElement::IntersectsRect(const OverlayRect_t &rect) const
{
    OverlayRect_t rc = GetRect(true);
    if (m_eShape == k_EOverlayShapeSquare)
        return RectsIntersect(rc, rect);
    if (m_eShape == k_EOverlayShapeCircle)
        return CircleIntersectsRect(rect, (float)rc.x + (float)rc.w * 0.5f, (float)rc.y + (float)rc.h * 0.5f,
                                    (float)std::max(rc.w, rc.h) * 0.5f);
    return false;
}

bool COverlayElement::IntersectsNormalizedRect(float x0, float y0, float x1, float y1) const
{
    int ax = OverlayFloatToInt(roundf(x0 * (float)m_nOutputWidth)), ay = OverlayFloatToInt(roundf(y0 * (float)m_nOutputHeight));
    int bx = OverlayFloatToInt(roundf(x1 * (float)m_nOutputWidth)), by = OverlayFloatToInt(roundf(y1 * (float)m_nOutputHeight));
    OverlayRect_t rc;
    rc.x = std::min(ax, bx);
    rc.y = std::min(ay, by);
    rc.w = std::abs(ax - bx);
    rc.h = std::abs(ay - by);
    return IntersectsRect(rc);
}

bool COverlayElement::Overlaps(const COverlayElement *pOther) const
{
    if (!pOther || !m_bVisible || !pOther->m_bVisible)
        return false;
    OverlayRect_t a = GetRect(true), b = pOther->GetRect(true);
    bool bCircleA = m_eShape == k_EOverlayShapeCircle, bCircleB = pOther->m_eShape == k_EOverlayShapeCircle;
    float ra = (float)std::max(a.w, a.h) * 0.5f, rb = (float)std::max(b.w, b.h) * 0.5f;
    float cax = (float)a.x + (float)a.w * 0.5f, cay = (float)a.y + (float)a.h * 0.5f;
    float cbx = (float)b.x + (float)b.w * 0.5f, cby = (float)b.y + (float)b.h * 0.5f;
    if (!bCircleA && !bCircleB)
        return RectsIntersect(a, b);
    if (!bCircleA && bCircleB)
        return CircleIntersectsRect(a, cbx, cby, rb);
    if (bCircleA && !bCircleB)
        return CircleIntersectsRect(b, cax, cay, ra);
    float dx = cax - cbx, dy = cay - cby;
    return (ra + rb) * (ra + rb) >= dx * dx + dy * dy;
}

int COverlayElement::PixelsToScale(int nPixels, float flScale) const
{
    return OverlayFloatToInt(::PixelsToScale(m_nOutputWidth, m_nOutputHeight, nPixels, flScale));
}

float COverlayElement::GetWidthFraction() const
{
    return WidthToScreenFraction(m_nOutputWidth, m_nOutputHeight, (float)m_nWidth * GetEffectiveScaleX());
}

float COverlayElement::GetHeightFraction() const
{
    return HeightToScreenFraction(m_nOutputWidth, m_nOutputHeight, (float)m_nHeight * GetEffectiveScaleY());
}

// ---------------------------------------------------------------------------------------------
// Anchors
// ---------------------------------------------------------------------------------------------

void COverlayElement::RemoveDependent(COverlayElement *pElement)
{
    int i = m_vecDependents.Find(pElement);
    if (i >= 0) {
        m_vecDependents[i] = m_vecDependents.Tail();
        m_vecDependents.FastRemove(m_vecDependents.Count() - 1);
    }
}

void COverlayElement::SetAnchor(int eHere, int eThere, const char *pszTarget, COverlayElement *pTarget, int x, int y,
                                bool bAnchorX, bool bAnchorY)
{
    if (eHere == k_EOverlayAnchorNone)
        return;
    if (pszTarget && BOverlayNameEquals(pszTarget, "parent")) {
        pTarget = m_pParent;
        pszTarget = nullptr;
    }
    int iFound = -1;
    for (int i = m_vecAnchors.Count() - 1; i >= 0; --i) {
        if (m_vecAnchors[i]->m_eHere == eHere) {
            iFound = i;
            break;
        }
    }
    if (eThere == k_EOverlayAnchorNone) {
        if (iFound < 0)
            return;
        OverlayAnchor_t *pAnchor = m_vecAnchors[iFound];
        if (pAnchor->m_pTarget)
            pAnchor->m_pTarget->RemoveDependent(this);
        delete pAnchor;
        m_vecAnchors[iFound] = m_vecAnchors.Tail();
        m_vecAnchors.FastRemove(m_vecAnchors.Count() - 1);
        m_bLayoutDirty = true;
        return;
    }
    if (iFound < 0) {
        iFound = m_vecAnchors.AddToTail(new OverlayAnchor_t);
    }
    OverlayAnchor_t *pAnchor = m_vecAnchors[iFound];
    if (pAnchor->m_eHere != eHere) {
        pAnchor->m_eHere = eHere;
        m_bLayoutDirty = true;
    }
    if (pAnchor->m_eThere != eThere) {
        pAnchor->m_eThere = eThere;
        m_bLayoutDirty = true;
    }
    if (!BTextEquals(pAnchor->m_strTarget.Get(), pszTarget)) {
        if (pAnchor->m_pTarget)
            pAnchor->m_pTarget->RemoveDependent(this);
        pAnchor->m_pTarget = nullptr;
        pAnchor->m_strTarget.Set(pszTarget);
        m_bLayoutDirty = true;
    }
    if (pAnchor->m_pTarget != pTarget) {
        if (pAnchor->m_pTarget)
            pAnchor->m_pTarget->RemoveDependent(this);
        pAnchor->m_pTarget = pTarget;
        if (pTarget)
            pTarget->AddDependent(this);
        m_bLayoutDirty = true;
    }
    if (pAnchor->m_nX != x) {
        pAnchor->m_nX = x;
        m_bLayoutDirty = true;
    }
    if (pAnchor->m_nY != y) {
        pAnchor->m_nY = y;
        m_bLayoutDirty = true;
    }
    if (pAnchor->m_bAnchorX != bAnchorX) {
        pAnchor->m_bAnchorX = bAnchorX;
        m_bLayoutDirty = true;
    }
    if (pAnchor->m_bAnchorY != bAnchorY) {
        pAnchor->m_bAnchorY = bAnchorY;
        m_bLayoutDirty = true;
    }
}

void COverlayElement::RemoveAnchorsTo(COverlayElement *pTarget)
{
    for (int i = m_vecAnchors.Count() - 1; i >= 0; --i) {
        if (i >= m_vecAnchors.Count())
            continue;
        OverlayAnchor_t *pAnchor = m_vecAnchors[i];
        if (pTarget == nullptr || pAnchor->m_pTarget == pTarget)
            SetAnchor(pAnchor->m_eHere, k_EOverlayAnchorNone, nullptr, nullptr, 0, 0, true, true);
    }
}

bool COverlayElement::DropAnchorTo(COverlayElement *pTarget)
{
    for (int i = m_vecAnchors.Count() - 1; i >= 0; --i) {
        if (m_vecAnchors[i]->m_pTarget == pTarget) {
            delete m_vecAnchors[i];
            m_vecAnchors[i] = m_vecAnchors.Tail();
            m_vecAnchors.FastRemove(m_vecAnchors.Count() - 1);
            m_bLayoutDirty = true;
            return true;
        }
    }
    return false;
}

void COverlayElement::ApplyDefaultAnchors()
{
    if (m_vecAnchors.Count() > 0)
        return;
    int w = m_nWidth, h = m_nHeight;
    auto tie = [this](int p) { SetAnchor(p, p, nullptr, m_pParent, 0, 0, true, true); };
    bool bMin = m_nMinWidth > 0 && m_nMinHeight > 0;
    if (w > 0 && (h > 0 || bMin)) {
        tie(k_EOverlayAnchorCenter);
        return;
    }
    if (w <= 0 && bMin) {
        tie(k_EOverlayAnchorCenter);
        return;
    }
    if (w == 0) {
        tie(k_EOverlayAnchorW);
        tie(k_EOverlayAnchorE);
    }
    if (h == 0) {
        tie(k_EOverlayAnchorN);
        tie(k_EOverlayAnchorS);
    }
}

bool COverlayElement::ResolveAnchorTarget(const char *pszName, COverlayElement *&pTarget, OverlayRect_t *pRect)
{
    OverlayRect_t rcDisplay;
    rcDisplay.w = m_nOutputWidth;
    rcDisplay.h = m_nOutputHeight;
    if (!pTarget) {
        if (pszName && strcmp(pszName, "display") == 0) {
            if (pRect)
                *pRect = rcDisplay;
            return true;
        }
        if (!pszName || !*pszName || strcmp(pszName, "parent") == 0) {
            if (!m_pParent) {
                if (pRect)
                    *pRect = rcDisplay;
                return true;
            }
            pTarget = m_pParent;
            m_pParent->AddDependent(this);
        } else {
            COverlayElement *pFound = nullptr;
            for (COverlayElement *pScope = m_pParent; pScope && !pFound; pScope = pScope->m_pParent)
                pFound = pScope->FindElementByID(pszName);
            if (!pFound) {
                LogMessage("Couldn't resolve anchor %s in %s\n", pszName, IDOrEmpty(m_sID));
                return false;
            }
            pTarget = pFound;
            pFound->AddDependent(this);
        }
    }
    pTarget->UpdateRect();
    if (pRect)
        *pRect = pTarget->m_rcRect;
    return true;
}

static void PointOfRect(const OverlayRect_t &rc, int ePoint, int64 &x, int64 &y)
{
    switch (ePoint) {
    case k_EOverlayAnchorN: x = rc.x + rc.w / 2; y = rc.y; break;
    case k_EOverlayAnchorNE: x = (int64)rc.x + rc.w; y = rc.y; break;
    case k_EOverlayAnchorE: x = (int64)rc.x + rc.w; y = rc.y + rc.h / 2; break;
    case k_EOverlayAnchorSE: x = (int64)rc.x + rc.w; y = (int64)rc.y + rc.h; break;
    case k_EOverlayAnchorS: x = rc.x + rc.w / 2; y = (int64)rc.y + rc.h; break;
    case k_EOverlayAnchorSW: x = rc.x; y = (int64)rc.y + rc.h; break;
    case k_EOverlayAnchorW: x = rc.x; y = rc.y + rc.h / 2; break;
    case k_EOverlayAnchorNW: x = rc.x; y = rc.y; break;
    case k_EOverlayAnchorCenter: x = rc.x + rc.w / 2; y = rc.y + rc.h / 2; break;
    default: x = 0; y = 0; break;
    }
}

void COverlayElement::GetAnchorPoint(OverlayAnchor_t *pAnchor, int *px, int *py)
{
    int64 x = 0, y = 0;
    OverlayRect_t rc;
    if (pAnchor && ResolveAnchorTarget(pAnchor->m_strTarget.Get(), pAnchor->m_pTarget, &rc)) {
        if (pAnchor->m_eThere >= k_EOverlayAnchorN && pAnchor->m_eThere <= k_EOverlayAnchorCenter)
            PointOfRect(rc, pAnchor->m_eThere, x, y);
        else
            LogMessage("Unexpected anchor %d in %s\n", pAnchor->m_eThere, IDOrEmpty(m_sID));
        x += ScaleXToPixels(pAnchor->m_nX);
        y += ScaleYToPixels(pAnchor->m_nY);
    }
    if (px)
        *px = ClampPixels(x);
    if (py)
        *py = ClampPixels(y);
}

namespace {
// The span [*px0, *px1) x [*py0, *py1) an element of size W x H covers with its eHere point at
// (tx, ty). False, nothing set, for an anchor point that is none of the nine.
bool BAnchoredSpan(int eHere, int64 tx, int64 ty, int64 W, int64 H, int64 *px0, int64 *px1, int64 *py0, int64 *py1)
{
    const int64 W2 = W / 2, H2 = H / 2;
    int64 x0, x1, y0, y1;
    switch (eHere) {
    case k_EOverlayAnchorN: x0 = tx - W2; x1 = tx + W2; y0 = ty; y1 = ty + H; break;
    case k_EOverlayAnchorNE: x0 = tx - W; x1 = tx; y0 = ty; y1 = ty + H; break;
    case k_EOverlayAnchorE: x0 = tx - W; x1 = tx; y0 = ty - H2; y1 = ty + H2; break;
    case k_EOverlayAnchorSE: x0 = tx - W; x1 = tx; y0 = ty - H; y1 = ty; break;
    case k_EOverlayAnchorS: x0 = tx - W2; x1 = tx + W2; y0 = ty - H; y1 = ty; break;
    case k_EOverlayAnchorSW: x0 = tx; x1 = tx + W; y0 = ty - H; y1 = ty; break;
    case k_EOverlayAnchorW: x0 = tx; x1 = tx + W; y0 = ty - H2; y1 = ty + H2; break;
    case k_EOverlayAnchorNW: x0 = tx; x1 = tx + W; y0 = ty; y1 = ty + H; break;
    case k_EOverlayAnchorCenter: x0 = tx - W2; x1 = tx + W2; y0 = ty - H2; y1 = ty + H2; break;
    default: return false;
    }
    *px0 = x0, *px1 = x1, *py0 = y0, *py1 = y1;
    return true;
}

// One axis of the confinement: the span [*pPos, *pPos + *pLen) is moved inside
// [nStart, nStart + nExtent), and takes the whole of it when it does not fit.
void ConfineSpan(int64 *pPos, int64 *pLen, int64 nStart, int64 nExtent)
{
    *pPos = std::max<int64>(*pPos, nStart);
    if (*pPos + *pLen > nStart + nExtent) {
        *pPos = nStart + nExtent - *pLen;
        if (*pPos < nStart) {
            *pPos = nStart;
            *pLen = nExtent;
        }
    }
}
} // namespace

void COverlayElement::ApplySizeLimits(int64 *pW, int64 *pH)
{
    if (m_nMinWidth > 0)
        *pW = std::max<int64>(*pW, ScaleXToPixels(m_nMinWidth));
    if (m_nMaxWidth > 0)
        *pW = std::min<int64>(*pW, ScaleXToPixels(m_nMaxWidth));
    if (m_nMinHeight > 0)
        *pH = std::max<int64>(*pH, ScaleYToPixels(m_nMinHeight));
    if (m_nMaxHeight > 0)
        *pH = std::min<int64>(*pH, ScaleYToPixels(m_nMaxHeight));
}

void COverlayElement::PlaceByAnchors(int64 W, int64 H, int64 *px, int64 *py, int64 *pw, int64 *ph)
{
    int64 minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    bool bHaveX = false, bHaveY = false;
    for (int i = 0; i < m_vecAnchors.Count(); ++i) {
        OverlayAnchor_t *pAnchor = m_vecAnchors[i];
        int tx32 = 0, ty32 = 0;
        GetAnchorPoint(pAnchor, &tx32, &ty32);
        if (i >= m_vecAnchors.Count() || m_vecAnchors[i] != pAnchor)
            break; // the anchor list changed while a target was brought up to date
        int64 x0, x1, y0, y1;
        if (!BAnchoredSpan(pAnchor->m_eHere, tx32, ty32, W, H, &x0, &x1, &y0, &y1)) {
            LogMessage("Unexpected anchor %d in %s\n", pAnchor->m_eHere, IDOrEmpty(m_sID));
            continue;
        }
        if (pAnchor->m_bAnchorX) {
            minX = std::min(minX, x0);
            maxX = std::max(maxX, x1);
            bHaveX = true;
        }
        if (pAnchor->m_bAnchorY) {
            minY = std::min(minY, y0);
            maxY = std::max(maxY, y1);
            bHaveY = true;
        }
    }
    // An axis that no anchor constrains keeps the unanchored placement instead of the
    // untouched extremes (whose difference does not fit 32 bits).
    if (bHaveX) {
        *px = minX;
        *pw = maxX - minX;
    } else {
        *px = UnanchoredX(W);
        *pw = W;
    }
    if (bHaveY) {
        *py = minY;
        *ph = maxY - minY;
    } else {
        *py = UnanchoredY(H);
        *ph = H;
    }
}

int64 COverlayElement::UnanchoredX(int64 W) const
{
    return (int64)OverlayFloatToInt(roundf((float)m_nOutputWidth * m_flPositionX - (float)W * 0.5f));
}

int64 COverlayElement::UnanchoredY(int64 H) const
{
    return (int64)OverlayFloatToInt(roundf((float)m_nOutputHeight * m_flPositionY - (float)H * 0.5f));
}

void COverlayElement::ComputeRect(int *px, int *py, int *pw, int *ph, bool bIncludeContent)
{
    int64 W = GetContentWidth(bIncludeContent), H = GetContentHeight(bIncludeContent);
    int64 x, y, w, h;
    if (m_vecAnchors.Count() == 0) {
        // Placement without anchors: the content size centred on the stored normalised position.
        x = UnanchoredX(W);
        y = UnanchoredY(H);
        w = W;
        h = H;
    } else {
        ApplySizeLimits(&W, &H);
        PlaceByAnchors(W, H, &x, &y, &w, &h);
    }
    x = ClampPixels(x);
    y = ClampPixels(y);
    w = ClampPixels(w);
    h = ClampPixels(h);

    OverlayRect_t rcConfine;
    if (m_bConfine && ResolveAnchorTarget(m_sConfineTarget.Get(), m_pConfineTarget, &rcConfine)) {
        ConfineSpan(&x, &w, rcConfine.x, rcConfine.w);
        ConfineSpan(&y, &h, rcConfine.y, rcConfine.h);
    }
    if (px)
        *px = ClampPixels(x);
    if (py)
        *py = ClampPixels(y);
    if (pw)
        *pw = ClampPixels(w);
    if (ph)
        *ph = ClampPixels(h);
}

void COverlayElement::UpdateRect()
{
    if (!m_bLayoutDirty)
        return;
    m_bLayoutDirty = false;
    OverlayRect_t rc;
    ComputeRect(&rc.x, &rc.y, &rc.w, &rc.h, true);
    bool bMoved = rc.x != m_rcRect.x || rc.y != m_rcRect.y;
    bool bResized = rc.w != m_rcRect.w || rc.h != m_rcRect.h;
    if (!bMoved && !bResized)
        return;
    m_rcRect = rc;
    m_bContentRectValid = false;
    InvalidateDrawing();
    MarkChildAnchorsDirty();
    if (bMoved)
        RunFrame();
    if (bResized)
        InvalidateLayout();
}

void COverlayElement::LayoutAndDraw()
{
    // Pending work changes what a recorded frame of any root above holds.
    if (m_bLayoutDirty || m_bTexturesDirty || m_bLabelsDirty || m_bShaking)
        InvalidateDrawing();
    for (int nPass = 1;; ++nPass) {
        UpdateRect();
        if (m_bTexturesDirty)
            Arrange();
        if (m_bLabelsDirty)
            RebuildLabels();
        if (nPass == 4) {
            LogMessage("Element '%s' still had anchors changed after %d iterations\n", IDOrEmpty(m_sID), 4);
            break;
        }
        if (!m_bLayoutDirty)
            break;
    }
    if (m_bShaking)
        StepShake();
    if (COverlayDrawRecorder *pRecorder = s_pRecorder) {
        // Children are checked here too: one added while the frame runs, or a class that draws
        // outside this function, makes the frame unfit to replay.
        pRecorder->m_pElements->push_back(this);
        for (int i = 0; i < m_vecChildren.Count(); ++i) {
            COverlayElement *pChild = m_vecChildren[i];
            if (pChild->m_nDrawRecordable < 0)
                pChild->m_nDrawRecordable = BClassDrawingRecordable(typeid(*pChild)) ? 1 : 0;
            if (!pChild->m_nDrawRecordable)
                pRecorder->m_bReplayable = false;
        }
        if (m_pRenderer) {
            if (m_pRenderer != pRecorder->m_pTarget)
                pRecorder->m_bReplayable = false;
            IOverlayRenderer *pRenderer = m_pRenderer;
            m_pRenderer = pRecorder;
            DrawBackground();
            DrawContent();
            m_pRenderer = pRenderer;
        }
    } else {
        DrawBackground();
        DrawContent();
    }
    for (int i = 0; i < m_vecChildren.Count(); ++i)
        m_vecChildren[i]->Render();
}

// ---------------------------------------------------------------------------------------------
// Textures and drawing
// ---------------------------------------------------------------------------------------------

void COverlayElement::Arrange()
{
    InvalidateDrawing();
    for (OverlayStateImage_t &entry : m_rgStateImages) {
        delete entry.m_pTexture;
        entry.m_pTexture = nullptr;
    }
    OverlayRect_t rc = GetRect(true);
    for (int i = 0; i <= 2; ++i)
        CreateStateImageTexture(i, rc.w, rc.h);
    OverlayRect_t rcContent = GetContentRect();
    if (rcContent.w > 0 && rcContent.h > 0)
        for (int i = 3; i <= 5; ++i)
            CreateStateImageTexture(i, rcContent.w, rcContent.h);
    m_bTexturesDirty = false;
    RebuildLabels();
}

void COverlayElement::CreateStateImageTexture(int nIndex, int nWidth, int nHeight)
{
    if (!BHasStateImage(nIndex) || !m_pRenderer)
        return;
    OverlayStateImage_t &entry = m_rgStateImages[nIndex];
    // Natural sizes are pixels of the reference output, so the desktop reduction is undone.
    const float flDesk = BIsMobileUI() ? 1.0f : 0.75f;
    if (entry.m_Source.m_nWidth > 0)
        nWidth = ScaleToPixels(entry.m_Source.m_nWidth, GetEffectiveScaleX() / flDesk);
    if (entry.m_Source.m_nHeight > 0)
        nHeight = ScaleToPixels(entry.m_Source.m_nHeight, GetEffectiveScaleY() / flDesk);
    delete entry.m_pTexture;
    InvalidateDrawing();
    entry.m_pTexture = m_pRenderer->LoadImage(entry.m_Source.m_pData, entry.m_Source.m_cubData, nWidth, nHeight);
}

OverlayRect_t COverlayElement::GetSquareContentRect() const
{
    OverlayRect_t rc = GetContentRect();
    if (rc.w > rc.h) {
        rc.x += (rc.w - rc.h) >> 1;
        rc.w = rc.h;
    } else if (rc.h > rc.w) {
        rc.y += (rc.h - rc.w) >> 1;
        rc.h = rc.w;
    }
    return rc;
}

int COverlayElement::GetWrapWidth()
{
    if (!m_bWrap)
        return 0;
    int w = 0;
    ComputeRect(nullptr, nullptr, &w, nullptr, false);
    if (w > 0)
        w = ClampPixels((int64)w - ScaleXToPixels(m_nPaddingLeft + m_nPaddingRight));
    return std::max(w, 0);
}

int COverlayElement::GetWrapHeight()
{
    if (!m_bWrap)
        return 0;
    int h = 0;
    ComputeRect(nullptr, nullptr, nullptr, &h, false);
    if (h > 0)
        h = ClampPixels((int64)h - ScaleYToPixels(m_nPaddingTop + m_nPaddingBottom));
    return std::max(h, 0);
}

void COverlayElement::RebuildLabels()
{
    OverlayRect_t rcSquare = GetSquareContentRect();
    const int nSide = rcSquare.w;
    for (int nSlot = 0; nSlot < k_nOverlayLabels; ++nSlot) {
        if (!m_bLabelDirty[nSlot])
            continue;
        OverlayLabel_t &label = m_arrLabels[nSlot];
        SetLabelTexture(nSlot, nullptr);
        IOverlayImage *pTexture = nullptr;
        if (m_pRenderer && !label.m_strText.IsEmpty()) {
            int nWrapWidth = GetWrapWidth();
            int nWrapHeight = GetWrapHeight();
            float flBase = label.m_flScale * (float)ScaleXToPixels(m_nTextSize);
            for (int nTry = 0; nTry < 6; ++nTry) {
                float f = 1.0f - 0.1f * (float)nTry;
                pTexture = m_pRenderer->CreateTextImage(label.m_strText.Get(), OverlayRoundToInt(f * flBase), nWrapWidth,
                                                        m_bBold, m_nWrapAlign);
                if (!pTexture || nWrapHeight <= 0 || pTexture->GetHeight() <= nWrapHeight || nTry == 5)
                    break;
                delete pTexture;
                pTexture = nullptr;
            }
        } else if (m_pRenderer && label.m_Image.m_pData) {
            if (label.m_Image.m_bNineGrid) {
                pTexture = m_pRenderer->LoadImage(label.m_Image.m_pData, label.m_Image.m_cubData, 0, 0);
            } else {
                int w, h;
                if (nSlot == 0) {
                    w = h = OverlayRoundToInt(label.m_flScale * (float)(2 * nSide / 3));
                } else {
                    w = h = OverlayRoundToInt(label.m_flScale * (float)(nSide / 3));
                }
                if ((nSlot >= 11 && nSlot <= 14) || (nSlot >= 16 && nSlot <= 19)) {
                    w = (int)((float)w * 0.4f);
                    h = (int)((float)h * 0.4f);
                }
                pTexture = m_pRenderer->LoadImage(label.m_Image.m_pData, label.m_Image.m_cubData, w, h);
            }
        }
        SetLabelTexture(nSlot, pTexture);
        if (nSlot == 0 && (m_nWidth == 0 || m_nHeight == 0))
            m_bLayoutDirty = true;
        m_bLabelDirty[nSlot] = false;
    }
    m_bLabelsDirty = false;
}

void COverlayElement::DrawStateImage(int nIndex, int x, int y, int w, int h)
{
    if (nIndex < 0 || nIndex >= k_nOverlayStateImages || !m_pRenderer)
        return;
    OverlayStateImage_t &entry = m_rgStateImages[nIndex];
    if (!entry.m_pTexture)
        return;
    float r = m_flImageColor[0] * m_flColorMod[0], g = m_flImageColor[1] * m_flColorMod[1];
    float b = m_flImageColor[2] * m_flColorMod[2], a = m_flImageColor[3] * m_flColorMod[3];
    if (entry.m_Source.m_bNineGrid)
        m_pRenderer->DrawImage9Grid(entry.m_pTexture, x, y, w, h, r, g, b, a);
    else
        m_pRenderer->DrawImage(entry.m_pTexture, x, y, w, h, r, g, b, a);
}

void COverlayElement::DrawBackground()
{
    if (!m_pRenderer)
        return;
    const bool bPressed = BPressedLook();
    OverlayRect_t rc = GetRect(true);
    if (m_bHasBackgroundColor) {
        m_pRenderer->FillRect(rc.x, rc.y, rc.w, rc.h, m_flBackgroundColor[0], m_flBackgroundColor[1],
                              m_flBackgroundColor[2], m_flBackgroundColor[3]);
    } else {
        int i = 0;
        if (bPressed && BHasStateImage(2))
            i = 2;
        else if (m_bFocused && BHasStateImage(1))
            i = 1;
        DrawStateImage(i, rc.x, rc.y, rc.w, rc.h);
    }
    OverlayRect_t rcContent = GetContentRect();
    if (rcContent.w <= 0 || rcContent.h <= 0)
        return;
    int i = 3;
    if (bPressed && BHasStateImage(5))
        i = 5;
    else if (m_bFocused && BHasStateImage(4))
        i = 4;
    DrawStateImage(i, rcContent.x, rcContent.y, rcContent.w, rcContent.h);
}

void COverlayElement::DrawContent()
{
    if (!m_pRenderer)
        return;
    OverlayRect_t rc = GetContentRect();
    if (rc.w == 0 || rc.h == 0)
        return;
    const int x = rc.x, y = rc.y, w = rc.w, h = rc.h;
    const bool bPressed = BPressedLook();
    const float *mod = m_flColorMod;
    const float sx = GetEffectiveScaleX();
    int nShadowOffset = -1; // computed when the first shadow is drawn
    for (uint32 nMask = m_nLabelTextureMask; nMask; nMask &= nMask - 1) {
        const int nSlot = __builtin_ctz(nMask);
        OverlayLabel_t &label = m_arrLabels[nSlot];
        IOverlayImage *pTex = label.m_pTexture;
        if (!pTex)
            continue;
        int cx, cy, cw, ch;
        const int w3 = w / 3, h3 = h / 3;
        switch (nSlot) {
        case 0: cx = x; cy = y; cw = w; ch = h; break;
        case 1: cx = x + w3; cy = y + h3; cw = w3; ch = h3; break;
        case 2: cx = x + w3; cy = y; cw = w3; ch = h3; break;
        case 3: cx = x + w3; cy = y + (2 * h) / 3; cw = w3; ch = h3; break;
        case 4: cx = x + (2 * w) / 3; cy = y + h3; cw = w3; ch = h3; break;
        case 5: cx = x; cy = y + h3; cw = w3; ch = h3; break;
        case 6: cx = x + (2 * w) / 3; cy = y; cw = w3; ch = h3; break;
        case 7: cx = x + (2 * w) / 3; cy = y + (2 * h) / 3; cw = w3; ch = h3; break;
        case 8: cx = x; cy = y; cw = w3; ch = h3; break;
        case 9: cx = x; cy = y + (2 * h) / 3; cw = w3; ch = h3; break;
        case 10: case 11: case 15: case 16: cx = x; cy = y - h / 4; cw = w; ch = h / 4; break;
        case 12: case 17: cx = x; cy = y + h - h / 16; cw = w; ch = h / 4; break;
        case 13: case 18: cx = x + (19 * w) / 32; cy = y + (3 * h) / 8; cw = w; ch = h / 4; break;
        default: cx = x - (19 * w) / 32; cy = y + (3 * h) / 8; cw = w; ch = h / 4; break; // 14, 19
        }
        const int tw = pTex->GetWidth(), th = pTex->GetHeight();
        int px = cx, py = cy;
        if (m_eTextAlign == k_EOverlayTextAlignCenter)
            px = cx + cw / 2 - tw / 2;
        else if (m_eTextAlign == k_EOverlayTextAlignRight)
            px = cx + cw - tw;
        if (m_eTextVerticalAlign == 1)
            py = cy + ch / 2 - th / 2;
        else if (m_eTextVerticalAlign == 5)
            py = cy + ch - th;
        if (label.m_nOffsetX != 0)
            px += ScaleToPixels(label.m_nOffsetX, sx);
        if (label.m_nOffsetY != 0)
            py += ScaleYToPixels(label.m_nOffsetY);
        float r = label.m_flColor[0], g = label.m_flColor[1], b = label.m_flColor[2];

        if (nSlot >= 15) {
            float f = GetLabelFill(nSlot);
            if (f <= 0.0f)
                continue;
            if (nSlot >= 18) {
                int R = OverlayFloatToInt((float)th * f);
                m_pRenderer->DrawImageRegion(pTex, 0, th - R, tw, R, r * mod[0], g * mod[1], b * mod[2], mod[3], px,
                                             py + th - R, tw, R);
            } else {
                int R = OverlayFloatToInt((float)tw * f);
                m_pRenderer->DrawImageRegion(pTex, 0, 0, R, th, r * mod[0], g * mod[1], b * mod[2], mod[3], px, py, R, th);
            }
            continue;
        }

        bool bShadow = false;
        float s = 0.0f;
        const bool bInvertable = nSlot < 10 || nSlot > 14;
        if (bPressed && BHasStateImage(5) && m_bInvertLabelWhenSelected && m_flImageColor[0] == 1.0f &&
            m_flImageColor[1] == 1.0f && m_flImageColor[2] == 1.0f && bInvertable) {
            bool bLight = r >= 0.5f || g >= 0.5f || b >= 0.5f;
            r = g = b = bLight ? 0.0f : 1.0f;
            bShadow = m_bTextShadow;
            s = bLight ? 1.0f : 0.0f;
        } else if (m_bTextShadow) {
            bShadow = true;
            s = (r < 0.5f && g < 0.5f && b < 0.5f) ? 1.0f : 0.0f;
        }
        if (bShadow) {
            if (nShadowOffset < 0)
                nShadowOffset = std::max(2, ScaleToPixels(2, sx));
            const int d = nShadowOffset;
            m_pRenderer->DrawImage(pTex, px + d, py + d, tw, th, s * mod[0], s * mod[1], s * mod[2], mod[3]);
        }
        m_pRenderer->DrawImage(pTex, px, py, tw, th, r * mod[0], g * mod[1], b * mod[2], mod[3]);
    }
}

// ---------------------------------------------------------------------------------------------
// Shake
// ---------------------------------------------------------------------------------------------

void COverlayElement::StartShake()
{
    m_bShaking = true;
    m_nShakeStep = rand() % 12;
}

void COverlayElement::StopShake()
{
    m_bShaking = false;
    m_nShakeOffsetX = 0;
    m_nShakeOffsetY = 0;
    InvalidateDrawing();
}

void COverlayElement::StepShake()
{
    m_nShakeStep = (m_nShakeStep + 1) % 12;
    m_nShakeOffsetX += k_rgShakeTable[m_nShakeStep][0];
    m_nShakeOffsetY += k_rgShakeTable[m_nShakeStep][1];
}
