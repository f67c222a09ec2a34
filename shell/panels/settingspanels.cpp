// Makes the settings-area panels by id (see settingspanels.h).
#include "shell/panels/settingspanels.h"

#include "shell/panels/panelcontrollers.h"
#include "shell/panels/panelsettings.h"
#include "shell/panels/panelstreaming.h"
#include "shell/panels/panelsupport.h"
#include "shell/panels/panelvirtualhere.h"
#include "shell/shellapplication.h"

QWidget *CreateSettingsAreaPanel(CShellApplication &app, int nPanel)
{
    switch (nPanel) {
    case k_EShellPanelSettings:
        return new CPanelSettings(&app);
    case k_EShellPanelControllers:
        return new CPanelControllers(&app);
    case k_EShellPanelStreaming:
        return new CPanelStreaming(&app);
    case k_EShellPanelVirtualHere:
        return new CPanelVirtualHere(&app);
    case k_EShellPanelSupport:
        return new CPanelSupport(&app);
    default:
        return nullptr;
    }
}
