// The logo panel: a centred logo, no header, and a timer that advances the panel stack.
#include "shell/panels/panellogo.h"

#include <QTimer>

#include "shell/shellapplication.h"

CPanelLogo::CPanelLogo(CShellApplication *pApp) : CPanelBase(pApp), m_pShellApp(pApp)
{
    m_sType = QStringLiteral("PanelLogo");
    setProperty("type", m_sType);
    auto *pImage = new CImageLabel();
    pImage->setProperty("type", "PanelLogoImage");
    SetContent(new CWidgetCenter(pImage), nullptr);
    // Both timers have the panel as receiver: a panel destroyed early takes them with it.
    QTimer::singleShot(k_nLogoReadyMs, this, &CPanelLogo::OnLogoReady);
    QTimer::singleShot(k_nLogoMs, this, &CPanelLogo::OnTimerExpired);
}

void CPanelLogo::OnLogoReady() {}

void CPanelLogo::OnTimerExpired() { m_pShellApp->AdvancePanel(); }
