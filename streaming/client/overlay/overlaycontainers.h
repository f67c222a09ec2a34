// Element classes that extend COverlayElement: containers that line their children up, one- and
// two-axis sliders, and the touch joystick and d-pad (made from code only).
#pragma once

#include "streaming/client/overlay/overlayelement.h"

enum EOverlayContainerKind {
    k_EOverlayContainerFree = 0,
    k_EOverlayContainerHorizontal = 1,
    k_EOverlayContainerVertical = 2,
};

class COverlayContainerElement : public COverlayElement {
public:
    COverlayContainerElement(IOverlayRenderer *pRenderer, COverlayElement *pParent);
    // As COverlayElement's type numbers: this class's, and whether the element is of it or a
    // base.
    static int Type();
    bool BIsA(int nType) const override;
    void LoadFromXML(const tinyxml2::XMLElement *pNode) override;
    void ApplyDefaultAnchors() override;
    void AddChild(COverlayElement *pChild) override;
    void OnChildChanged(COverlayElement *pChild) override;
    // As COverlayElement's; a container without a size of its own asks for its padding and
    // its visible children lined up (0 when it has none).
    int GetContentWidth(bool bIncludeContent) override;
    int GetContentHeight(bool bIncludeContent) override;

    void SetHorizontal() { m_eKind = k_EOverlayContainerHorizontal; }
    void SetVertical() { m_eKind = k_EOverlayContainerVertical; }
    int GetKind() const { return m_eKind; }
    void SetAlignment(int eAlign) { m_eAlignment = eAlign; }
    void SetSpacing(int nSpacing) { m_nSpacing = nSpacing; }
    void SetChildAnchorFlags(bool bAnchorX, bool bAnchorY) { m_bChildAnchorX = bAnchorX; m_bChildAnchorY = bAnchorY; }
    void ArrangeChildren();

    int32 m_eKind = k_EOverlayContainerFree;
    int32 m_eAlignment = k_EOverlayTextAlignCenter;
    int32 m_nSpacing = 0;
    bool m_bChildAnchorX = true;
    bool m_bChildAnchorY = true;

private:
    // The visible children's extent along one axis: summed with the spacing along the
    // container's direction, the largest across it, the span of their rectangles in a free
    // container; 0 without visible children that have a size.
    int64 ChildrenExtent(bool bWidth);
};

class COverlaySliderElement : public COverlayElement {
public:
    COverlaySliderElement(IOverlayRenderer *pRenderer, COverlayElement *pParent);
    // As COverlayElement's type numbers: this class's, and whether the element is of it or a
    // base.
    static int Type();
    bool BIsA(int nType) const override;
    void LoadFromXML(const tinyxml2::XMLElement *pNode) override;
    // As COverlayElement's, the thumb counting as part of the slider; false when hidden.
    bool HitTest(float x, float y, float flRadius) override;
    void Activate(float x, float y) override;
    void Arrange() override;
    void DrawBackground() override;

    void SetProgressColor(float r, float g, float b, float a);
    void SetThumbSize(int n);
    void SetHorizontalOrientation(bool b)
    {
        if (m_bHorizontal != b) {
            m_bHorizontal = b;
            InvalidateDrawing();
        }
    }
    float GetValue() const { return m_flValue; }
    void SetValue(float v)
    {
        if (m_flValue != v) {
            m_flValue = v;
            InvalidateDrawing();
        }
    }
    void GetThumbRect(int *px, int *py, int *pw, int *ph) const;

    bool m_bHasProgressColor = false;
    float m_flProgressColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32 m_nThumbSize = 0;
    bool m_bHorizontal = true;
    float m_flValue = 0.0f;
};

class COverlaySlider2DElement : public COverlayElement {
public:
    COverlaySlider2DElement(IOverlayRenderer *pRenderer, COverlayElement *pParent);
    // As COverlayElement's type numbers: this class's, and whether the element is of it or a
    // base.
    static int Type();
    bool BIsA(int nType) const override;
    void LoadFromXML(const tinyxml2::XMLElement *pNode) override;
    // As COverlayElement's, the thumb counting as part of the slider; false when hidden.
    bool HitTest(float x, float y, float flRadius) override;
    void Activate(float x, float y) override;
    void Arrange() override;
    void DrawBackground() override;

    void SetThumbSize(int n);
    void SetValue(float x, float y)
    {
        if (m_flValueX != x || m_flValueY != y) {
            m_flValueX = x;
            m_flValueY = y;
            InvalidateDrawing();
        }
    }
    void GetValue(float *px, float *py) const;
    void GetThumbRect(int *px, int *py, int *pw, int *ph) const;

    int32 m_nThumbSize = 0;
    float m_flValueX = 0.0f;
    float m_flValueY = 0.0f;
};

class COverlayJoystickElement : public COverlayElement {
public:
    explicit COverlayJoystickElement(IOverlayRenderer *pRenderer);
    void SetSelected(bool bSelected) override;
    void Arrange() override;
    void DrawBackground() override;

    void SetThumbSize(int n);
    void GetThumbRect(int *px, int *py, int *pw, int *ph) const;

    int32 m_nThumbSize = 0;
};

class COverlayDPADElement : public COverlayElement {
public:
    explicit COverlayDPADElement(IOverlayRenderer *pRenderer);
    void Arrange() override;
    void DrawBackground() override;
};
