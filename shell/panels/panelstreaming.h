// CPanelStreaming (panel 11): the streaming settings. Page 0 shows the presets as tiles with
// the one matching the saved settings marked, and Customize, Network Test and Undo; page 1
// shows every option as a row (panelstreamingoptions.cpp). Every change is saved to
// streaming_settings.bin at once; Undo restores the settings as they were when the panel was
// entered, a snapshot that survives a visit to the network test.
//
// GUI thread only.
#pragma once

#include "shell/core/streamingpresets.h"
#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"

#include "kelvomessages_farcast.pb.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

class CFocusGrid;
class CSettingsOptionWidget;
class QGridLayout;
class CShellApplication;
class QLineEdit;
class QScrollArea;
class QSlider;

// The settings as they were when the panel was entered, and whether that is set.
extern CStreamingClientConfig g_StreamingSettingsSnapshot;
extern bool g_bStreamingSettingsSnapshotValid;

// The automatic size for a display of dW x dH bounded by nMaxW x nMaxH (0: no bound):
// scaled down to the height bound, then to the width bound, keeping the aspect ratio.
void FitResolution(int nDisplayW, int nDisplayH, int nMaxW, int nMaxH, int *pnW, int *pnH);
// The Resolution Limit options after "0x0", as (value, text): the standard sizes from 8K down
// with the display's own size in its place once (bounded by a native size; 0 x 0 for none).
std::vector<std::pair<QString, QString>> BuildResolutionOptions(int nDisplayW, int nDisplayH, int nNativeW, int nNativeH);
bool BIsHEVCDecodingAvailable();
bool BIsAV1DecodingAvailable();

class CPresetWidget : public CToolButton
{
    Q_OBJECT
public:
    explicit CPresetWidget(int nPreset);
    int Preset() const { return m_nPreset; }
    void SetCurrent(bool bCurrent);
    // Whether the tile shows the current mark (SetCurrent's last word; false until then).
    bool BIsCurrent() const;

signals:
    void clicked(CPresetWidget *pPreset);

public slots:
    void OnClicked();

private:
    int m_nPreset;
    CImageLabel *m_pActiveIcon = nullptr;
};

class CSettingsOptionLabel : public QLabel
{
    Q_OBJECT
public:
    CSettingsOptionLabel(const QString &sText, QWidget *pParent = nullptr);
};

class CPanelStreaming : public CPanelBase
{
    Q_OBJECT
public:
    static constexpr int k_nWindowModeDelayMS = 30;
    static constexpr int k_nMaxBitrateWithoutWarning = 250000;   // kbit/s
    static constexpr int k_nMaxFramerateWithoutWarning = 100000; // hundredths of a frame per second

    explicit CPanelStreaming(CShellApplication *pApp);
    ~CPanelStreaming() override;

    // ---- what tests read ----
    int Page() const { return m_nPage; }
    const CStreamingClientConfig &Config() const { return m_Config; }
    const QList<CPresetWidget *> &PresetWidgets() const { return m_vecPresetWidgets; }
    CPresetWidget *CurrentPreset() const { return m_pCurrentPreset; }
    CPushButton *CustomizeButton() const { return m_pCustomizeButton; }
    CPushButton *UndoButton() const { return m_pUndoButton; }
    CPushButton *NetworkTestButton() const { return m_pNetworkTestButton; }
    CSettingsOptionWidget *MicrophoneOption() const { return m_pMicrophoneOption; }
    QSlider *MicrophoneLevel() const { return m_pMicrophoneLevel; }
    QLineEdit *BitrateEdit() const { return m_pBitrateEdit; }
    QLineEdit *FramerateEdit() const { return m_pFramerateEdit; }
    QLineEdit *ResolutionXEdit() const { return m_pResolutionXEdit; }
    QLineEdit *ResolutionYEdit() const { return m_pResolutionYEdit; }
    CSettingsOptionWidget *ResolutionOption() const { return m_pResolutionOption; }
    // The option widget of a row by its label text; null when the page has no such row.
    CSettingsOptionWidget *Option(const QString &sLabel) const;
    void GetAutomaticResolution(int *pnW, int *pnH) const;
    void FitDisplayResolution(int nMaxW, int nMaxH, int *pnW, int *pnH) const;

    static void SaveUndoSnapshot(const CStreamingClientConfig &config);
    static void ClearUndoSnapshot();

public slots:
    void OnDirectionLeft() override;
    void OnDirectionRight() override;
    void OnActionSelect() override;
    void OnActionCancel() override;
    void OnActionNext() override;
    void OnActionClose() override;
    void OnActionHelp() override;
    void OnSelectionUpdated() override;

    void OnVideoStreamingChanged(const QString &sName, const QString &sValue);
    void OnAudioStreamingChanged(const QString &sName, const QString &sValue);
    void OnAudioBufferSizeChanged(const QString &sName, const QString &sValue);
    void OnLowLatencyAudioChanged(const QString &sName, const QString &sValue);
    void OnLowLatencyVideoChanged(const QString &sName, const QString &sValue);
    void OnMicrophoneStreamingChanged(const QString &sName, const QString &sValue);
    void OnUpdateMicrophoneState();
    void OnInputStreamingChanged(const QString &sName, const QString &sValue);
    void OnControllerOverlayChanged(const QString &sName, const QString &sValue);
    void OnWindowedChanged(const QString &sName, const QString &sValue);
    void OnShowQuickLaunchChanged(const QString &sName, const QString &sValue);
    void OnStreamInterfaceChanged(const QString &sName, const QString &sValue);
    void OnBitrateChanged(const QString &sName, const QString &sValue);
    void OnBitrateChanged();
    void OnFramerateChanged(const QString &sName, const QString &sValue);
    void OnFramerateChanged();
    void OnResolutionChanged(const QString &sName, const QString &sValue);
    void OnResolutionXChanged();
    void OnResolutionYChanged();
    void OnDebugChanged(const QString &sName, const QString &sValue);
    void OnHardwareDecodingChanged(const QString &sName, const QString &sValue);
    void OnHEVCChanged(const QString &sName, const QString &sValue);
    void OnAV1Changed(const QString &sName, const QString &sValue);
    void OnDirect3DVersionChanged(const QString &sName, const QString &sValue);
    void OnUnreliableFECChanged(const QString &sName, const QString &sValue);
    void OnUncompressedAudioChanged(const QString &sName, const QString &sValue);
    void OnP2PScopeChanged(const QString &sName, const QString &sValue);
    void OnCustomize();
    void OnNetworkTest();
    void OnUndo();
    void OnSetupUI();
    void OnPresetClicked(CPresetWidget *pPreset);
    void OnWindowResized();

private:
    void SetupPresetPage();
    void SetupSettingsPage();
    // SetupSettingsPage's groups of rows, added to pGrid and pFocus in order; GUI thread. None
    // can fail; AddStreamRows returns the Video row (never null), which the page selects.
    CSettingsOptionWidget *AddStreamRows(QGridLayout *pGrid, CFocusGrid *pFocus);
    void AddShellRows(QGridLayout *pGrid, CFocusGrid *pFocus);
    void AddLimitRows(QGridLayout *pGrid, CFocusGrid *pFocus);
    void AddAdvancedRows(QGridLayout *pGrid, CFocusGrid *pFocus);
    void UpdatePresetSelection();
    void UpdateUndoButton();
    void UpdateMicrophoneMonitor();
    void UpdateBitrateDisplay();
    void UpdateFramerateDisplay();
    void UpdateResolutionDisplay();
    void UpdateStreamIcons();
    void Save();
    void ForgetPageWidgets();
    // A label and an option widget (showing sValue; an empty label when no option has it) in a
    // new grid row, the option widget also a focus row; never null, cannot fail.
    CSettingsOptionWidget *AddRow(QGridLayout *pGrid, CFocusGrid *pFocus, const QString &sLabel,
                                  const QList<std::pair<QString, QString>> &vecOptions, const QString &sValue,
                                  void (CPanelStreaming::*pfnHandler)(const QString &, const QString &));
    // A centred "numeric" edit named pszName, "Auto" shown while it is empty; never null.
    QLineEdit *MakeNumericEdit(const char *pszName);
    void RefreshErrorStyle(QLineEdit *pEdit, bool bError);

    CShellApplication *m_pShellApp;
    int m_nPage = 0;
    CStreamingClientConfig m_Config;
    QScrollArea *m_pScrollArea = nullptr;
    QList<CPresetWidget *> m_vecPresetWidgets;
    CPresetWidget *m_pCurrentPreset = nullptr;
    CPushButton *m_pCustomizeButton = nullptr;
    CPushButton *m_pUndoButton = nullptr;
    CPushButton *m_pNetworkTestButton = nullptr;
    CImageLabel *m_pVideoEnabledIcon = nullptr, *m_pVideoDisabledIcon = nullptr;
    CImageLabel *m_pAudioEnabledIcon = nullptr, *m_pAudioDisabledIcon = nullptr;
    CSettingsOptionWidget *m_pMicrophoneOption = nullptr;
    CImageLabel *m_pMicrophoneEnabledIcon = nullptr, *m_pMicrophoneDisabledIcon = nullptr;
    QSlider *m_pMicrophoneLevel = nullptr;
    CImageLabel *m_pInputEnabledIcon = nullptr, *m_pInputDisabledIcon = nullptr;
    CSettingsOptionWidget *m_pBitrateOption = nullptr;
    QLineEdit *m_pBitrateEdit = nullptr;
    CSettingsOptionWidget *m_pFramerateOption = nullptr;
    QLineEdit *m_pFramerateEdit = nullptr;
    CSettingsOptionWidget *m_pResolutionOption = nullptr;
    QLineEdit *m_pResolutionXEdit = nullptr, *m_pResolutionYEdit = nullptr;
    bool m_bWindowedAtSetup = false;
};
