// The panel ids of the panel stack mapped to the panel classes.
#include "shell/panels/panelfactory.h"
#include "shell/panels/settingspanels.h"

#include "shell/panels/panelcomputers.h"
#include "shell/panels/panelconnect.h"
#include "shell/panels/panellogo.h"
#include "shell/panels/panelmain.h"
#include "shell/panels/panelwelcome.h"
#include "shell/shellapplication.h"

QWidget *CreateShellPanel(CShellApplication &app, int nPanel)
{
    switch (nPanel) {
    case k_EShellPanelLogo:
        return new CPanelLogo(&app);
    case k_EShellPanelWelcome:
        return new CPanelWelcome(&app);
    case k_EShellPanelMain:
        return new CPanelMain(&app);
    case k_EShellPanelConnect:
        return new CPanelConnect(&app, CPanelConnect::k_EConnectModeConnect);
    case k_EShellPanelComputersSetup:
        return new CPanelComputers(&app, true);
    case k_EShellPanelConnectSetupNetworkTest:
        return new CPanelConnect(&app, CPanelConnect::k_EConnectModeSetupNetworkTest);
    case k_EShellPanelComputersSettings:
        return new CPanelComputers(&app, false);
    case k_EShellPanelConnectNetworkTest:
    case k_EShellPanelStreamingNetworkTest:
        return new CPanelConnect(&app, CPanelConnect::k_EConnectModeNetworkTest);
    default:
        if (QWidget *pPanel = CreateSettingsAreaPanel(app, nPanel))
            return pPanel;
        return CreatePlaceholderPanel(app, nPanel);
    }
}

void InstallShellPanels() { SetShellPanelFactory(&CreateShellPanel); }
