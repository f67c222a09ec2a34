// Makes the settings-area panels by id (see settingspanels.h).
#include "shell/panels/settingspanels.h"

#include "shell/panels/panelcontrollers.h"
#include "shell/shellapplication.h"

QWidget *CreateSettingsAreaPanel(CShellApplication &app, int nPanel)
{
    switch (nPanel) {
    case k_EShellPanelControllers:
        return new CPanelControllers(&app);
    default:
        return nullptr;
    }
}
