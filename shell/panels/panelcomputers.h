// CPanelComputers (panel ids 5 set-up and 9 settings): the hosts the server manager found on the
// LAN, the active one marked; rescan, pairing with an Internet host by a PIN shown here
// ("Other Computer"), and the network test. The list is a snapshot of the host table taken when
// the list page is built.
//
// GUI thread only; the panel stack owns it. It is a delegate of the shell's server manager
// from construction to destruction.
#pragma once

#include <QPointer>

#include <QList>

#include "kbase/ktypes.h"
#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"
#include "streaming/client/servers/servermanager.h"

class CShellApplication;
class QScrollArea;
class QTimer;

// One host of the list; its text is the host name.
class CComputerWidget : public CToolButton
{
    Q_OBJECT
public:
    CComputerWidget(CShellApplication *pApp, uint64 ulClientID);
    void SetActive(bool bActive);
    // Whether the entry shows the active mark (SetActive's last word; false until then).
    bool BIsActive() const;
    uint64 ClientID() const { return m_ulClientID; }
    const QString &Name() const { return m_strName; }

signals:
    void clicked(CComputerWidget *pComputer);

public slots:
    void OnClicked();

private:
    uint64 m_ulClientID;
    QString m_strName;
    CImageLabel *m_pActiveIcon = nullptr;
};

// Entry a comes before b when a's lower-cased name compares below b's; false for equal names
// (a strict order, as std::sort needs). Neither may be null.
bool CompareComputerNames(const CComputerWidget *a, const CComputerWidget *b);

class CPanelComputers : public CPanelBase, public IServerManagerDelegate
{
    Q_OBJECT
public:
    enum EState { k_EStateNone = 0, k_EStateScanning = 1, k_EStateList = 2, k_EStateConnecting = 3, k_EStatePIN = 4 };
    // The scan page shows this long; it is shown when the panel opens within the activation window.
    static constexpr int k_nScanMs = 3000;
    static constexpr int k_nActivationWindowMs = 9999;

    CPanelComputers(CShellApplication *pApp, bool bSetupMode);
    ~CPanelComputers() override;

    int State() const { return m_eState; }
    const QList<CComputerWidget *> &Computers() const { return m_listComputers; }
    CComputerWidget *ActiveComputer() const { return m_pActiveComputer; }
    QTimer *SearchTimer() const { return m_pSearchTimer; }

public slots:
    void OnSearchComplete();
    void OnComputerClicked(CComputerWidget *pComputer);
    void OnRescan();
    void OnNetworkTest();
    void OnOtherComputer();
    // The pairing failure dialog closed: the attempt ends, the list is rebuilt and "Other
    // Computer" is selected again.
    void OnPairingFailureClosed();
    void OnActionCancel() override;
    void OnActionHelp() override;
    void OnSelectionUpdated() override;

public:
    // IServerManagerDelegate
    void OnPairingStarted() override;
    void OnAuthorizationSucceeded(uint64 ulClientID) override;
    void OnRequestFailed(EServerRequestResult eResult) override;

private:
    void ReleaseScrollArea();
    void ShowScanning();
    void ShowComputers();
    void ShowPairingPIN();
    void StartOtherComputerPairing();
    // The list page's bottom buttons packed left: "Skip" in set-up mode, else "Network Test"
    // when there are entries (disabled while no host is active), then "Rescan" and "Other
    // Computer"; each is appended to *pvecRow and *ppRescan gets "Rescan". Never null.
    QWidget *BuildBottomRow(bool bHaveEntries, QList<QWidget *> *pvecRow, QWidget **ppRescan);
    // Leaves for the next panel once a host is chosen or paired.
    void LeaveWithHost();

    CShellApplication *m_pShellApp;
    CServerManager *m_pServerManager;
    bool m_bSetupMode;
    int m_eState = k_EStateNone;
    QTimer *m_pSearchTimer = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QList<CComputerWidget *> m_listComputers;
    CComputerWidget *m_pActiveComputer = nullptr;
    // The list page's "Other Computer" button (null before the first list page, and after its
    // page went).
    QPointer<QWidget> m_pOtherComputerButton;
};

// The connecting row of the scanning, pairing and connect pages: device icon, the connecting
// animation scaled by flScale, computer icon, between stretches. Never null; an animation that
// cannot be loaded leaves its label empty.
QWidget *CreateConnectingRow(float flScale);
// That row alone between two stretches: the content of the scanning and connecting pages; as
// CreateConnectingRow, never null.
QWidget *CreateConnectingContent(float flScale);
// The support page address shown in the empty-list text (a setting; the default names no
// reachable host).
void SetSupportSiteURL(const QString &sURL);
// The URL set, otherwise "https://" and the settings' support host; empty when neither is set
// (the empty-list text then names no site).
QString GetSupportSiteURL();
