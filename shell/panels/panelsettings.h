// CPanelSettings (panel 7): the settings menu, one large tile per settings area (computers,
// controllers, VirtualHere where it is available, streaming). The tile used last is remembered
// across visits, so coming back from an area selects the tile the user came from.
//
// GUI thread only.
#pragma once

#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"

#include <QString>

class CShellApplication;

// Object name of the tile opened last; cleared when the user leaves the menu with back.
extern QString g_strLastSettingsPage;

class CPanelSettings : public CPanelBase
{
    Q_OBJECT
public:
    explicit CPanelSettings(CShellApplication *pApp);

public slots:
    void OnActionCancel() override;
    void OnComputerSettings();
    void OnControllerSettings();
    void OnStreamingSettings();
    void OnVirtualHereSettings();

private:
    void SetupUI();
    void OpenArea(const char *pszTile, int nPanel);

    CShellApplication *m_pShellApp;
};
