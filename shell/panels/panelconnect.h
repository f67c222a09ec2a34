// CPanelConnect (panel ids 4, 6, 10, 12): takes the active host from chosen to streaming. It
// wakes a host that is not on the network, shows the LAN pairing PIN, asks for a streaming PIN
// when the host wants one, shows the host's start-up progress, runs the network test when one
// is due (its graph and results live in panelconnectnetworktest.cpp), reports every failure in
// words and hands the granted stream to the shell.
//
// GUI thread, polled by a 100 ms timer and called by the server manager's delegate calls; only
// the network test's sample callback runs on the test's worker thread, and it touches nothing
// but the sample list under m_mutexSamples.
#pragma once

#include <QList>
#include <QMutex>

#include <memory>

#include "kbase/ktypes.h"
#include "shell/panels/panelrules.h"
#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"
#include "streaming/client/servers/servermanager.h"
#include "streaming/client/session/networktest.h"

class CNetworkTestGraph;
class CShellApplication;
class QGraphicsScene;
class QGraphicsView;
class QLineEdit;
class QProgressBar;
class QTimer;

class CPanelConnect : public CPanelBase, public IServerManagerDelegate
{
    Q_OBJECT
public:
    enum EConnectMode {
        k_EConnectModeConnect = 0,
        k_EConnectModeNetworkTest = 1,
        k_EConnectModeSetupNetworkTest = 2,
        k_EConnectModeNetworkTestThenConnect = 3,
    };
    enum EConnectState {
        k_EConnectStateNone = 0,
        k_EConnectStateIdle = 1,
        k_EConnectStateWaking = 2,
        k_EConnectStatePairing = 3,
        k_EConnectStateRequesting = 4,
        k_EConnectStateNetworkTest = 5,
        k_EConnectStatePINEntry = 6,
    };
    enum EConnectPage {
        k_EConnectPageNone = 0,
        k_EConnectPageConnecting = 1,
        k_EConnectPageProgress = 2,
        k_EConnectPagePairing = 3,
        k_EConnectPageNetworkTest = 4,
    };
    static constexpr int k_nUpdateMs = 100;
    // A host that does not show up within this long of waking is given up.
    static constexpr qint64 k_nWakeTimeoutMs = 300000;
    // The scene width of a bit-rate search (frames).
    static constexpr int k_nSearchSceneFrames = 100000;
    static constexpr int k_nSceneHeight = 200;

    CPanelConnect(CShellApplication *pApp, int eMode);
    ~CPanelConnect() override;

    // The waking clock (monotonic ms); null restores the real one. GUI thread, tests only.
    static void SetClockForTesting(qint64 (*pfnNowMs)());

    // Read by tests.
    int Mode() const { return m_eMode; }
    int State() const { return m_eState; }
    // The streaming PIN that goes with the next request (empty until one is entered).
    const QString &StreamingPIN() const { return m_strStreamingPIN; }
    int Page() const { return m_ePage; }
    bool BNetworkTestPending() const { return m_bNetworkTestPending; }
    QProgressBar *ProgressBar() const { return m_pProgressBar; }
    // The network test page's graph scene; null before that page was first shown.
    QGraphicsScene *GraphScene() const;
    QGraphicsView *GraphView() const { return m_pGraphView; }
    int NetworkTestKind() const { return m_eNetworkTestKind; }
    int Offer() const { return m_eOffer; }
    CNetworkTest &NetworkTest() { return m_NetworkTest; }
    // The items in the graph's scene; 0 when the network test page was never shown.
    size_t GraphItemCount() const;

    // The network test (panelconnectnetworktest.cpp).
    void BeginNetworkTest();
    void ShowNetworkTestPage();
    void UpdateNetworkTest();
    // Called on the test's worker thread for every frame (lost: network time unused).
    static void NetworkTestSampleCallback(void *pContext, uint32 unFrame, bool bLost, float flNetworkTimeMS);
    // Any thread: appends a sample (ms, or -1 lost) under the samples mutex.
    void AddNetworkTestSample(float flSample);
    // GUI thread: draws the samples handed over so far.
    void DrawPendingSamples();
    void ShowNetworkTestResults();
    void ShowNetworkTestFailed();

public slots:
    void OnUpdate();
    void OnNetworkTestComplete(int nResult);
    void OnPINEntered();
    void OnActionCancel() override;

public:
    // IServerManagerDelegate
    void OnRequestFailed(EServerRequestResult eResult) override;
    void OnStreamingProgress(float flProgress) override;

private:
    void BeginWaking();
    void UpdateWaking();
    void BeginStreamingRequest();
    void FillRequestParameters();
    void BeginPairing();
    void ShowPINEntry();
    void LaunchStreaming();
    // The "Can't connect to %1" dialog with sText; closing it stops the request and goes back.
    void ShowFailureDialog(const QString &sText);
    void ShowConnectingPage();
    void ShowProgressPage();
    void ShowPairingPage();
    void SaveTestStats();
    // Whether the server manager's table still has the host this panel connects to; false once
    // the host went from the table (or for a client id of 0).
    bool BHostKnown() const;

    CShellApplication *m_pShellApp;
    CServerManager *m_pServerManager;
    int m_eMode;
    bool m_bNetworkTestPending = false;
    int m_eState = k_EConnectStateNone;
    int m_ePage = k_EConnectPageNone;
    QLineEdit *m_pPINEdit = nullptr;
    uint64 m_ulHostClientID = 0;
    QString m_strHostName;
    QString m_strStreamingPIN;
    qint64 m_nWakingStartMs = 0;
    QTimer *m_pUpdateTimer = nullptr;

    int m_eNetworkTestKind = k_ENetworkTestKindNone;
    // Declared before the test so they outlive it: its destructor joins the worker, which may
    // still append a sample until then.
    QMutex m_mutexSamples;
    QList<float> m_vecSamples; // guarded by m_mutexSamples
    CNetworkTest m_NetworkTest;
    int m_eOffer = k_ENetworkTestOfferNone;
    QProgressBar *m_pProgressBar = nullptr;
    // The graph of the page shown; a page built again gets a fresh one.
    std::unique_ptr<CNetworkTestGraph> m_pGraph;
    QGraphicsView *m_pGraphView = nullptr;
};
