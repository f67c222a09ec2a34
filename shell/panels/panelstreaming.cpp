// The streaming settings panel: construction, the presets page, page changes, navigation, the
// undo snapshot and the microphone monitor. The settings page is in panelstreamingoptions.cpp.
#include "shell/panels/panelstreaming.h"

#include "shell/panels/panelscroll.h"

#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"
#include "shell/shellsystem.h"
#include "shell/soundmanager.h"
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/settingsoptionwidget.h"

#include <QScrollArea>
#include <QSlider>
#include <QTimer>

CStreamingClientConfig g_StreamingSettingsSnapshot;
bool g_bStreamingSettingsSnapshotValid = false;

// ---- CPresetWidget ---------------------------------------------------------------------------

CPresetWidget::CPresetWidget(int nPreset) : m_nPreset(nPreset)
{
    setProperty("type", "ConfigurationPresetWidget");
    switch (nPreset) {
    case k_EStreamingConfigPresetDefault:
        setProperty("preset", "Default");
        setText(tr("Default"));
        break;
    case k_EStreamingConfigPreset1080p:
        setProperty("preset", "1080p");
        setText(tr("Enhanced 1080p"));
        break;
    case k_EStreamingConfigPreset4K:
        setProperty("preset", "4K");
        setText(tr("Enhanced 4K"));
        break;
    default:
        break;
    }
    m_pActiveIcon = new CImageLabel;
    m_pActiveIcon->setProperty("type", "ConfigurationPresetActiveIcon");
    m_pActiveIcon->hide();
    auto *pLayout = new CMarginlessVBoxLayout(this);
    auto *pCorner = new QWidget;
    auto *pCornerLayout = new CMarginlessHBoxLayout(pCorner);
    pCornerLayout->addStretch();
    pCornerLayout->addWidget(m_pActiveIcon);
    pLayout->addWidget(new CWidgetPackTop(pCorner));
    connect(this, &QAbstractButton::clicked, this, &CPresetWidget::OnClicked);
}

void CPresetWidget::SetCurrent(bool bCurrent) { m_pActiveIcon->setVisible(bCurrent); }
bool CPresetWidget::BIsCurrent() const { return !m_pActiveIcon->isHidden(); }
void CPresetWidget::OnClicked() { emit clicked(this); }

CSettingsOptionLabel::CSettingsOptionLabel(const QString &sText, QWidget *pParent) : QLabel(sText, pParent)
{
    setProperty("type", "SettingsOptionLabel");
}

// ---- construction and pages ------------------------------------------------------------------

CPanelStreaming::CPanelStreaming(CShellApplication *pApp) : CPanelBase(pApp), m_pShellApp(pApp)
{
    if (m_pShellApp)
        m_pShellApp->LoadStreamingSettings(m_Config);
    // A snapshot still valid from an earlier visit (the network test and back) is kept.
    if (!g_bStreamingSettingsSnapshotValid)
        SaveUndoSnapshot(m_Config);
    OnSetupUI();
}

CPanelStreaming::~CPanelStreaming()
{
    if (CSoundManager *pSound = CSoundManager::GetInstance())
        pSound->CloseMicrophone();
}

void CPanelStreaming::SaveUndoSnapshot(const CStreamingClientConfig &config)
{
    g_StreamingSettingsSnapshot.CopyFrom(config);
    g_bStreamingSettingsSnapshotValid = true;
}

void CPanelStreaming::ClearUndoSnapshot() { g_bStreamingSettingsSnapshotValid = false; }

void CPanelStreaming::Save()
{
    if (m_pShellApp)
        m_pShellApp->SaveStreamingSettings(m_Config);
}

void CPanelStreaming::ForgetPageWidgets()
{
    m_pScrollArea = nullptr;
    m_vecPresetWidgets.clear();
    m_pCurrentPreset = nullptr;
    m_pCustomizeButton = m_pUndoButton = m_pNetworkTestButton = nullptr;
    m_pVideoEnabledIcon = m_pVideoDisabledIcon = m_pAudioEnabledIcon = m_pAudioDisabledIcon = nullptr;
    m_pMicrophoneOption = nullptr;
    m_pMicrophoneEnabledIcon = m_pMicrophoneDisabledIcon = nullptr;
    m_pMicrophoneLevel = nullptr;
    m_pInputEnabledIcon = m_pInputDisabledIcon = nullptr;
    m_pBitrateOption = m_pFramerateOption = m_pResolutionOption = nullptr;
    m_pBitrateEdit = m_pFramerateEdit = m_pResolutionXEdit = m_pResolutionYEdit = nullptr;
}

void CPanelStreaming::OnSetupUI()
{
    ForgetPageWidgets();
    if (m_nPage == 0)
        SetupPresetPage();
    else
        SetupSettingsPage();
    QTimer::singleShot(0, this, &CPanelStreaming::OnUpdateMicrophoneState);
}

void CPanelStreaming::SetupPresetPage()
{
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Streaming Settings"));
    if (m_pShellApp)
        disconnect(m_pShellApp, &CShellApplication::windowResized, this, &CPanelStreaming::OnWindowResized);

    auto *pContent = new QWidget;
    auto *pLayout = new CMarginlessVBoxLayout(pContent);
    auto *pInner = new QWidget;
    auto *pRow = new CMarginlessHBoxLayout(pInner);

    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    bool b4K = pSystem && pSystem->BIs4KCapable();
    for (int nPreset : {k_EStreamingConfigPresetDefault, k_EStreamingConfigPreset1080p, k_EStreamingConfigPreset4K}) {
        if (nPreset == k_EStreamingConfigPreset4K && !b4K)
            continue;
        auto *pTile = new CPresetWidget(nPreset);
        connect(pTile, &CPresetWidget::clicked, this, &CPanelStreaming::OnPresetClicked);
        m_vecPresetWidgets.append(pTile);
        pRow->addWidget(pTile);
    }
    pRow->addStretch();
    m_pScrollArea = MakeDragScrollArea(pInner);
    pLayout->addWidget(m_pScrollArea);
    pLayout->addStretch();

    auto *pButtons = new QWidget;
    auto *pButtonRow = new CMarginlessHBoxLayout(pButtons);
    m_pCustomizeButton = new CPushButton(tr("Customize"));
    m_pNetworkTestButton = new CPushButton(tr("Network Test"));
    m_pUndoButton = new CPushButton(tr("Undo"));
    m_pCustomizeButton->setObjectName("Customize");
    m_pNetworkTestButton->setObjectName("NetworkTest");
    m_pUndoButton->setObjectName("Undo");
    for (CPushButton *pButton : {m_pCustomizeButton, m_pNetworkTestButton, m_pUndoButton}) {
        pButton->setProperty("type", "PanelBottomButton");
        pButtonRow->addWidget(pButton);
    }
    pButtonRow->addStretch();
    connect(m_pCustomizeButton, &QAbstractButton::clicked, this, &CPanelStreaming::OnCustomize);
    connect(m_pNetworkTestButton, &QAbstractButton::clicked, this, &CPanelStreaming::OnNetworkTest);
    connect(m_pUndoButton, &QAbstractButton::clicked, this, &CPanelStreaming::OnUndo);
    pLayout->addWidget(new CWidgetPackLeft(pButtons));
    m_pNetworkTestButton->setEnabled(GetShellSetting(k_EShellSettingActiveHostClientID).toULongLong() != 0);

    auto *pGrid = new CFocusGrid;
    QList<QWidget *> vecTiles;
    for (CPresetWidget *pTile : m_vecPresetWidgets)
        vecTiles.append(pTile);
    pGrid->AddRow(vecTiles);
    pGrid->AddRow(QList<QWidget *>{m_pCustomizeButton, m_pNetworkTestButton, m_pUndoButton});
    SetContent(pContent, pGrid);
    SetSelection(m_pCustomizeButton);
    UpdatePresetSelection();
}

void CPanelStreaming::UpdatePresetSelection()
{
    int nPreset = GetStreamingConfigPreset(m_Config);
    m_pCurrentPreset = nullptr;
    for (CPresetWidget *pTile : m_vecPresetWidgets) {
        bool bCurrent = nPreset != k_EStreamingConfigPresetNone && pTile->Preset() == nPreset;
        if (bCurrent)
            m_pCurrentPreset = pTile;
        pTile->SetCurrent(bCurrent);
    }
    UpdateUndoButton();
}

void CPanelStreaming::UpdateUndoButton()
{
    if (!m_pUndoButton)
        return;
    if (g_bStreamingSettingsSnapshotValid && !BStreamingSettingsMatch(m_Config, g_StreamingSettingsSnapshot)) {
        m_pUndoButton->show();
        return;
    }
    m_pUndoButton->hide();
    if (Selection() == m_pUndoButton)
        SetSelection(m_pCustomizeButton);
}

void CPanelStreaming::OnPresetClicked(CPresetWidget *pPreset)
{
    if (pPreset == m_pCurrentPreset)
        return;
    ApplyStreamingConfigPreset(EStreamingConfigPreset(pPreset->Preset()), &m_Config);
    Save();
    UpdatePresetSelection();
}

void CPanelStreaming::OnUndo()
{
    m_Config.CopyFrom(g_StreamingSettingsSnapshot);
    Save();
    UpdatePresetSelection();
}

void CPanelStreaming::OnNetworkTest()
{
    if (m_pShellApp)
        m_pShellApp->PushPanel(k_EShellPanelStreamingNetworkTest);
}

void CPanelStreaming::OnCustomize()
{
    m_nPage = 1;
    OnSetupUI();
}

void CPanelStreaming::OnActionNext()
{
    if (m_nPage > 0)
        return;
    m_nPage += 1;
    OnSetupUI();
}

void CPanelStreaming::OnActionClose()
{
    m_nPage = 0;
    OnSetupUI();
}

void CPanelStreaming::OnActionCancel()
{
    if (m_nPage < 1) {
        ClearUndoSnapshot();
        CPanelBase::OnActionCancel();
        return;
    }
    m_nPage -= 1;
    OnSetupUI();
    // The window mode changes only once the user leaves the settings page.
    if (m_Config.windowed() != m_bWindowedAtSetup && m_pShellApp) {
        CShellApplication *pApp = m_pShellApp;
        bool bWindowed = m_Config.windowed();
        QTimer::singleShot(k_nWindowModeDelayMS, Qt::PreciseTimer, [pApp, bWindowed] { pApp->SetWindowed(bWindowed); });
    }
}

// ---- navigation ------------------------------------------------------------------------------

void CPanelStreaming::OnDirectionLeft()
{
    if (auto *pOption = qobject_cast<CSettingsOptionWidget *>(Selection()))
        pOption->OnDirectionLeft();
    else
        CPanelBase::OnDirectionLeft();
}

void CPanelStreaming::OnDirectionRight()
{
    if (auto *pOption = qobject_cast<CSettingsOptionWidget *>(Selection()))
        pOption->OnDirectionRight();
    else
        CPanelBase::OnDirectionRight();
}

void CPanelStreaming::OnActionSelect()
{
    if (auto *pOption = qobject_cast<CSettingsOptionWidget *>(Selection()))
        pOption->OnDirectionRight();
    else
        CPanelBase::OnActionSelect();
}

void CPanelStreaming::OnSelectionUpdated()
{
    if (m_pScrollArea && Selection())
        m_pScrollArea->ensureWidgetVisible(Selection(), k_nEnsureVisibleMargin, k_nEnsureVisibleMargin);
}

void CPanelStreaming::OnActionHelp()
{
    if (m_nPage < 1) {
        HideDialog();
        return;
    }
    ShowDialog(new CPanelDialog(
        this, tr("Tip:"),
        tr("Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.\n\n"
           "Beautiful optimizes for visual quality over responsiveness and is useful for casual games.\n\n"
           "Balanced tries to maintain good visual quality while keeping high framerate and low latency.\n\n"
           "You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo "
           "game overlay."),
        CPanelDialog::k_EButtonsOK, "LargePanelDialog"));
}

// ---- microphone ------------------------------------------------------------------------------

void CPanelStreaming::OnUpdateMicrophoneState() { UpdateMicrophoneMonitor(); }

void CPanelStreaming::UpdateMicrophoneMonitor()
{
    CSoundManager *pSound = CSoundManager::GetInstance();
    if (m_nPage != 1 || !m_Config.enable_microphone_streaming()) {
        if (pSound)
            pSound->CloseMicrophone();
        return;
    }
    if (pSound && pSound->BOpenMicrophone()) {
        if (m_pMicrophoneLevel)
            connect(pSound, &CSoundManager::InputAudioPowerChanged, m_pMicrophoneLevel, &QSlider::setValue, Qt::UniqueConnection);
        return;
    }
    auto *pDialog = new CPanelDialog(this, tr("Microphone unavailable"),
                                     tr("The microphone isn't available, disabling microphone streaming."),
                                     CPanelDialog::k_EButtonsOK, QString());
    pDialog->Show();
    if (m_pMicrophoneOption) {
        m_pMicrophoneOption->setEnabled(false);
        m_pMicrophoneOption->SetValue("0");
    }
    OnMicrophoneStreamingChanged(QString(), "0");
}
