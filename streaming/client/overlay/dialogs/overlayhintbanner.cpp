#include "streaming/client/overlay/dialogs/overlayhintbanner.h"

#include <algorithm>
#include <cmath>

#include "streaming/client/overlay/overlayelement.h"
#include "streaming/common/streampacket.h"

COverlayHintBanner::COverlayHintBanner(IOverlayRenderer *pRenderer) : m_pRenderer(pRenderer) {}

COverlayHintBanner::~COverlayHintBanner()
{
    Hide();
}

void COverlayHintBanner::Show(const char *pszText)
{
    if (!m_pElement)
        m_pElement = new COverlayElement(m_pRenderer, nullptr);
    m_pElement->SetTextSize(40);
    m_pElement->SetText(pszText ? pszText : "");
    m_pElement->SetWrap(true);
    m_pElement->SetTextAlign(k_EOverlayTextAlignCenter);
    m_pElement->SetSize(1024, 0);
    m_pElement->SetPosition(0.5f, -0.05f);
    m_unShownAt = GetStreamTimestamp();
}

void COverlayHintBanner::RunFrame()
{
    if (!m_pElement)
        return;
    uint32 unNow = GetStreamTimestamp();
    if ((int32)(m_unShownAt + k_unLifetime - unNow) < 0) {
        Hide();
        return;
    }
    uint32 unElapsed = unNow - m_unShownAt;
    double t = (double)(unElapsed >> 16) + (double)(unElapsed & 0xffff) / 65536.0;
    double s = sin(2.0 * M_PI * t / 10.0);
    float y = (float)(0.3 * std::min(s, 0.5) - 0.05);
    m_pElement->SetPosition(0.5f, y);
}

void COverlayHintBanner::Render()
{
    if (m_pElement)
        m_pElement->Render();
}

void COverlayHintBanner::OnRendererResized()
{
    if (m_pElement)
        m_pElement->OnRendererResized();
}

void COverlayHintBanner::Hide()
{
    delete m_pElement;
    m_pElement = nullptr;
}
