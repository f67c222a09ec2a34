// CPanelMain (panel id 3): the shell's home. "Start Playing", the status of the active host,
// controller and network, an optional quick-launch row of recent games, the start-up checks,
// and host discovery started and stopped with the application's state.
//
// GUI thread only; the panel stack owns it. It is a delegate of the shell's server manager
// from construction to destruction.
#pragma once

#include "kbase/ktypes.h"
#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"
#include "streaming/client/servers/servermanager.h"

class CControllerManager;
class CShellApplication;

// One quick-launch button: a recent game's artwork; a click starts play with the game.
class CAppButton : public CToolButton
{
    Q_OBJECT
public:
    CAppButton(uint32 unGameID, const QString &sImagePath);
    uint32 GameID() const { return m_unGameID; }

signals:
    void clicked(uint32 unGameID);

public slots:
    void OnClicked();

private:
    uint32 m_unGameID;
};

// Whether a connected joystick whose USB vendor and product ids are of that controller type
// (LookupControllerType) sits on the Bluetooth bus (byte 0 of its SDL GUID). False when none
// does, also when SDL's joystick subsystem is not running. GUI thread; nothing in the shell
// calls it.
bool BHasBluetoothControllerOfType(int nControllerType);

class CPanelMain : public CPanelBase, public IServerManagerDelegate
{
    Q_OBJECT
public:
    // Scan periods after start-up or activation during which missing things read "Checking...".
    static constexpr int k_nComputerScanMs = 10000;
    static constexpr int k_nControllerScanMs = 8000;
    static constexpr int k_nSystemCheckMs = 3000;
    static constexpr int k_cMaxQuickLaunchApps = 4;

    explicit CPanelMain(CShellApplication *pApp);
    ~CPanelMain() override;

    // Read by tests.
    bool BHostReady() const { return m_bHostReady; }
    bool BControllerReady() const { return m_bControllerReady; }
    QLabel *HostNameLabel() const { return m_pHostNameLabel; }
    QLabel *HostStatusLabel() const { return m_pHostStatusLabel; }
    QWidget *HostReadyIcon() const { return m_pHostReadyIcon; }
    QLabel *ControllerNameLabel() const { return m_pControllerNameLabel; }
    QLabel *ControllerStatusLabel() const { return m_pControllerStatusLabel; }
    QWidget *ControllerIcon() const { return m_pControllerIcon; }
    QLabel *NetworkStatusLabel() const { return m_pNetworkStatusLabel; }
    QWidget *NetworkReadyIcon() const { return m_pNetworkReadyIcon; }
    QWidget *PlayButton() const { return m_pPlayButton; }
    const QList<CAppButton *> &AppButtons() const { return m_vecAppButtons; }
    int ComputerScans() const { return m_nComputerScans; }
    int ControllerScans() const { return m_nControllerScans; }

signals:
    void downloadComplete();
    void downloadFailed();

public slots:
    void OnActionCancel() override;
    void OnCheckSystemState();
    void OnAdvancePanelState();
    void OnApplicationStateChanged(Qt::ApplicationState eState);
    void OnControllerConfigurationChanged();
    void OnScanningComputersComplete();
    void OnScanningControllersComplete();
    void OnStartPlaying();
    void OnStartPlaying(uint32 unGameID);
    void OnSettings();
    void OnSupport();
    void OnReset();

public:
    // IServerManagerDelegate
    void OnRemoteClientServiceConnected() override;
    void OnRemoteClientServiceDisconnected() override {}
    void OnServerUpdated(uint64 ulClientID) override;
    void OnServerRemoved(uint64 ulClientID) override;
    void OnRequestFailed(EServerRequestResult) override {}

private:
    void BuildLayout();
    // The parts of the layout; none can fail or be null. The play button carries the icons of
    // streams that are off (video, audio, input) or on (microphone) as the settings file says
    // (its defaults when the file cannot be read).
    QWidget *BuildPlayButton();
    QWidget *BuildStatusGrid();
    // Of the first k_cMaxQuickLaunchApps recent games, those whose picture exists (a missing
    // picture drops its game; no later one takes its place), as one focus row added to pGrid;
    // no row is added, and the widget holds only a stretch, when none is left.
    QWidget *BuildQuickLaunch(CFocusGrid *pGrid);
    void UpdateHostStatus();
    void UpdateControllerStatus(bool bRescan);
    void UpdateNetworkStatus();
    void UpdateAllStatus();
    // Whether the one-time unsupported-device dialog was shown now (its end resumes the start-up
    // steps); false when it was shown before, the device is supported or there are no device
    // facts.
    bool BShowUnsupportedHardwareWarning();
    // Whether the dialog that this device got a new id (its id file did not read), and so must
    // be paired again, was shown now (its end resumes the start-up steps); false when the id
    // read, or the dialog was shown before in this pass.
    bool BShowDeviceIDRenewal();
    // Milliseconds since start-up or the last activation (a 32-bit difference, so negative when
    // the shell's clock went back); never fails.
    int ElapsedSinceActivation() const;

    CShellApplication *m_pShellApp;
    CServerManager *m_pServerManager = nullptr;
    CControllerManager *m_pControllerManager = nullptr;
    uint64 m_ulActiveHostClientID = 0;
    int m_nStartupStep = 0;
    int m_nComputerScans = 0;
    CImageLabel *m_pComputerIcon = nullptr;
    QLabel *m_pHostNameLabel = nullptr;
    QLabel *m_pHostStatusLabel = nullptr;
    CImageLabel *m_pHostReadyIcon = nullptr;
    bool m_bHostReady = false;
    int m_nControllerScans = 0;
    CImageLabel *m_pControllerIcon = nullptr;
    QLabel *m_pControllerNameLabel = nullptr;
    QLabel *m_pControllerStatusLabel = nullptr;
    CImageLabel *m_pControllerReadyIcon = nullptr;
    bool m_bControllerReady = false;
    CImageLabel *m_pNetworkIcon = nullptr;
    QLabel *m_pNetworkStatusLabel = nullptr;
    CImageLabel *m_pNetworkReadyIcon = nullptr;
    CToolButton *m_pPlayButton = nullptr;
    QList<CAppButton *> m_vecAppButtons;
    bool m_bRegistered = false;
};
