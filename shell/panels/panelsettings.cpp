// The settings menu (see panelsettings.h).
#include "shell/panels/panelsettings.h"

#include "shell/panels/virtualheredevices.h"
#include "shell/shellapplication.h"
#include "shell/widgets/focusgrid.h"

QString g_strLastSettingsPage;

namespace {

struct SettingsTile_t {
    const char *m_pszObjectName;
    const char *m_pszText;
    const char *m_pszSetting;
    void (CPanelSettings::*m_pfnSlot)();
    bool m_bVirtualHere;
};

const SettingsTile_t k_rgTiles[] = {
    {"ComputerSettings", QT_TRANSLATE_NOOP("CPanelSettings", "Computer"), "computers", &CPanelSettings::OnComputerSettings, false},
    {"ControllerSettings", QT_TRANSLATE_NOOP("CPanelSettings", "Controller"), "controllers", &CPanelSettings::OnControllerSettings, false},
    {"VirtualHereSettings", QT_TRANSLATE_NOOP("CPanelSettings", "VirtualHere"), "virtualhere", &CPanelSettings::OnVirtualHereSettings, true},
    {"StreamingSettings", QT_TRANSLATE_NOOP("CPanelSettings", "Streaming"), "streaming", &CPanelSettings::OnStreamingSettings, false},
};

} // namespace

CPanelSettings::CPanelSettings(CShellApplication *pApp) : CPanelBase(pApp), m_pShellApp(pApp) { SetupUI(); }

void CPanelSettings::SetupUI()
{
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Settings"));
    auto *pContent = new QWidget;
    auto *pLayout = new CMarginlessVBoxLayout(pContent);
    auto *pTop = new QWidget;
    pTop->setProperty("type", "PanelSettingsTop");
    pLayout->addWidget(pTop);

    // A manager made only to ask whether VirtualHere can be offered.
    bool bVirtualHere = MakeVirtualHereDevices()->BIsAvailable();
    QList<QWidget *> vecTiles;
    for (const SettingsTile_t &tile : k_rgTiles) {
        if (tile.m_bVirtualHere && !bVirtualHere)
            continue;
        auto *pTile = new CToolButton;
        pTile->setObjectName(tile.m_pszObjectName);
        pTile->setProperty("type", "PanelSettingsButton");
        pTile->setProperty("setting", tile.m_pszSetting);
        pTile->setText(tr(tile.m_pszText));
        // The style sheet gives each tile its icon; the name goes under it. Every tile takes the
        // row's height: their paddings differ (so that the names share one line), and a tile is
        // as tall as its padding makes it.
        pTile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        pTile->setSizePolicy(pTile->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        connect(pTile, &QAbstractButton::clicked, this, tile.m_pfnSlot);
        vecTiles.append(pTile);
    }
    for (QWidget *pTile : vecTiles)
        pTile->setProperty("buttons", QString::number(vecTiles.size()));
    pLayout->addWidget(new CWidgetPackCenterHorizontally(vecTiles));
    pLayout->addStretch();

    auto *pGrid = new CFocusGrid;
    pGrid->AddRow(vecTiles);
    SetContent(pContent, pGrid);
    if (!g_strLastSettingsPage.isEmpty())
        SetSelectionByName(g_strLastSettingsPage);
    else
        SetSelection(vecTiles.first());
}

void CPanelSettings::OpenArea(const char *pszTile, int nPanel)
{
    g_strLastSettingsPage = QString::fromLatin1(pszTile);
    if (m_pShellApp)
        m_pShellApp->PushPanel(nPanel);
}

void CPanelSettings::OnComputerSettings() { OpenArea("ComputerSettings", k_EShellPanelComputersSettings); }
void CPanelSettings::OnControllerSettings() { OpenArea("ControllerSettings", k_EShellPanelControllers); }
void CPanelSettings::OnStreamingSettings() { OpenArea("StreamingSettings", k_EShellPanelStreaming); }
void CPanelSettings::OnVirtualHereSettings() { OpenArea("VirtualHereSettings", k_EShellPanelVirtualHere); }

void CPanelSettings::OnActionCancel()
{
    g_strLastSettingsPage.clear();
    CPanelBase::OnActionCancel();
}
