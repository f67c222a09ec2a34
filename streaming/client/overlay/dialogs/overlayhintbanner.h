// COverlayHintBanner: one short line of text that drops in from the top edge of the output,
// rests there, slides back up and removes itself ten seconds (stream time) after it was shown.
// A single element positioned by hand every frame. Main thread only.
#pragma once

#include "kbase/ktypes.h"

class COverlayElement;
class IOverlayRenderer;

class COverlayHintBanner {
public:
    explicit COverlayHintBanner(IOverlayRenderer *pRenderer);
    ~COverlayHintBanner();
    COverlayHintBanner(const COverlayHintBanner &) = delete;
    COverlayHintBanner &operator=(const COverlayHintBanner &) = delete;

    // Shows the text, restarting the ten seconds when already showing.
    void Show(const char *pszText);
    void RunFrame();
    void Render();
    void OnRendererResized();
    void Hide();

    // Whether a banner is shown (false once it expired or was hidden); its element, null then.
    bool BShowing() const { return m_pElement != nullptr; }
    COverlayElement *GetElement() const { return m_pElement; }

    // How long a shown banner lives, in stream time (10 s).
    static constexpr uint32 k_unLifetime = 0xA0000;

private:
    IOverlayRenderer *m_pRenderer;
    COverlayElement *m_pElement = nullptr;
    uint32 m_unShownAt = 0;
};
