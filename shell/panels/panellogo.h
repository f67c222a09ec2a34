// CPanelLogo (panel id 1): the logo on black for three seconds at every shell start, then the
// panel stack moves on. GUI thread; the panel stack owns it.
#pragma once

#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"

class CShellApplication;

class CPanelLogo : public CPanelBase
{
    Q_OBJECT
public:
    // How long the logo shows before the panel stack advances.
    static constexpr int k_nLogoMs = 3000;
    static constexpr int k_nLogoReadyMs = 100;

    explicit CPanelLogo(CShellApplication *pApp);
    static bool BShouldShow() { return true; }

public slots:
    void OnLogoReady();
    void OnTimerExpired();

private:
    CShellApplication *m_pShellApp;
};
