// CShellApplication: one pass of the shell. It owns the Qt application object, the device facts,
// the server manager and its pump, the root window with its single panel slot and the
// relay-configuration download; it runs the panel stack, keeps the window geometry in
// streaming_settings.bin, builds the style sheet and hands a stream over to the shell loop.
// Everything runs on the GUI thread unless a function says otherwise.
#pragma once

#include <QFrame>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "kbase/ktypes.h"
#include "shell/core/shellfiles.h"
#include "shell/shellpanel.h"
#include "shell/widgets/panelhost.h"
#include "streaming/client/player/streamendreport.h"

class CLocalizedApplication;
class CServerManager;
class CShellApplication;
class CShellSystem;
class IWebRequest;
class QVBoxLayout;
class QTimer;

// The list the shell leaves for the shell loop (first element "streaming_client"); main thread only.
extern QStringList g_PendingStreamingArgs;
// Removes the session key file a hand-over wrote (k_pszSessionKeyFileName in the preferences
// folder); nothing when there is none. GUI/main thread, once the stream client returned or its
// list was dropped.
void RemoveHandedOverSessionKey();
// Set whenever a list is stored; BInit clears it.
extern bool g_bStreamingRequested;
// What the last stream could not show in its own message boxes (streamendreport.h): shown by the
// next shell in a dialog on its first panel after the logo, then emptied. Main thread only.
extern std::vector<UnshownStreamMessage_t> g_PendingStreamEndMessages;

// The relay network configuration text: filled from qrn_config.txt or the download, read by the
// stream transports. The download completes on the web worker thread, so every access locks.
// The text; empty when neither the cache file nor a download gave one.
QString GetNetworkConfigText();
// Whether a download completed in this process (a cache file read does not count); while it is
// false, each shell pass starts the download again.
bool BNetworkConfigFetched();
// Forgets the text and the fetched flag (tests).
void ResetNetworkConfigForTesting();

// Settings of the shell's outside services (process-wide; the defaults name no reachable host).
// The relay-configuration URL; empty builds it from the web-API host and the application id.
void SetNetworkConfigURL(const QString &sURL);
void SetShellApplicationID(uint32 unAppID);
void SetShellOrganizationDomain(const QString &sDomain);
// The URL set, or else the one the networking library builds from its web-API host and the
// application id (cut, unreported, at 255 bytes); never fails.
QString GetNetworkConfigURL();

// The clock of the geometry settle time and activation time (ms since the epoch); null for the
// real one. GUI thread.
void SetShellClockForTesting(qint64 (*pfnNowMs)());
// That clock's now; the panels measure the time since activation with it. Cannot fail.
qint64 GetShellNowMs();

class CRootWindow : public QFrame
{
public:
    explicit CRootWindow(CShellApplication *pShellApp) : m_pShellApp(pShellApp) {}

protected:
    void moveEvent(QMoveEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;

private:
    CShellApplication *m_pShellApp;
};

class CApplicationStateWatcher : public QObject
{
    Q_OBJECT
public:
    CApplicationStateWatcher(CShellApplication *pShellApp, QObject *pParent) : QObject(pParent), m_pShellApp(pShellApp) {}
public slots:
    void OnApplicationStateChanged(Qt::ApplicationState eState);

private:
    CShellApplication *m_pShellApp;
};

// Hands a URL opened while the shell runs (a FileOpen event) to the stream client.
class CShellURLHandler : public QObject
{
public:
    CShellURLHandler(CShellApplication *pShellApp, QObject *pParent) : QObject(pParent), m_pShellApp(pShellApp) {}

protected:
    // Never consumes an event: false for a FileOpen (its URL, when not empty, handed over, which
    // quits the event loop), Qt's default answer (false) for every other event.
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    CShellApplication *m_pShellApp;
};

// Pumps the server manager every 100 ms on the GUI thread.
class CServerManagerNetworkWatcher : public QObject
{
    Q_OBJECT
public:
    explicit CServerManagerNetworkWatcher(CServerManager *pServerManager);
public slots:
    void OnUpdate();

private:
    CServerManager *m_pServerManager;
    QTimer *m_pTimer;
};

class CShellApplication : public QObject, public IShellPanelHost
{
    Q_OBJECT
public:
    CShellApplication();
    ~CShellApplication() override;

    // Start-up. False when a stream was requested during start-up (a URL argument or a file-open
    // event): no window was made and the caller skips the event loop. True: the root window
    // shows the first panel. Needs no QApplication to exist; makes one.
    bool BInit(int &argc, char **argv);
    // Runs the event loop until the shell quits it: 0 when it quit normally, otherwise the code
    // passed to exit().
    int Exec();
    // Tears the pass down (window, sound, download, application, server manager, facts); safe
    // to call twice.
    void Shutdown();

    // ---- Panel stack ----
    void SetPanel(int nPanel, bool bForce);
    void PushPanel(int nPanel);
    void AdvancePanel();
    void PopToPanel(int nPanel);
    void Back() override;
    // Whether AdvancePanel stops at the panel: false only for the welcome panel once the setting
    // "welcomeShown" is set; true for every other id, unknown ones included.
    bool BIsPanelNeeded(int nPanel);
    int GetCurrentPanelID() const { return m_nCurrentPanel; }
    QWidget *GetCurrentPanel() const { return m_pCurrentPanel; }
    const QList<int> &GetHistory() const { return m_history; }

    void OnApplicationStateChanged(Qt::ApplicationState eState);

    // ---- Window geometry ----
    void SetWindowed(bool bWindowed);
    void OnRootWindowMoved();
    void OnRootWindowResized();
    // Null before BInit made the window, when BInit handed a stream over instead, and after
    // Shutdown.
    QWidget *GetRootWindow() const;

    // ---- Style sheet and pixmaps ----
    void UpdateScale();
    // As BEvaluateStyleSheetCondition of stylesheetrules.h, for this window, scale and device
    // (its warnings go to the Qt log).
    bool BEvaluateStyleSheetCondition(const QString &sLine, int nLine);
    // As ScaleStyleSheetUnits of stylesheetrules.h, at this window's scale.
    QString ScaleStyleSheetUnits(const QString &sText);
    // n percent of the window's width or height, rounded down; 0 when the window has no size yet.
    int GetWindowWidthPercent(int n) const;
    int GetWindowHeightPercent(int n) const;
    // One of the shell's built-in pictures at the current scale, cached for the pass. An unknown
    // name logs "Couldn't find asset named" and gives QPixmap(sName), which is null unless a
    // picture file has that path; a resource that does not render gives a null pixmap.
    QPixmap GetPixmap(const QString &sName);
    // Rebuilds the style sheet at the current size and scale and gives it to the application.
    void ReloadStyleSheet();
    // How many times the sheet was built and set in this pass (tests and the benchmark).
    int GetStyleSheetLoadCount() const { return m_nStyleSheetLoads; }

    // ---- Hand-over ----
    void BuildStreamingClientBaseArgs(QStringList &args);
    void LaunchStreamingClient(const QStringList &extraArgs);
    // Why StartStreaming handed nothing over.
    enum EStreamHandOverFailure
    {
        k_EStreamHandOverNoFailure = 0,
        k_EStreamHandOverTransportUnnamed = 1, // a transport the stream client has no name for
        k_EStreamHandOverKeyFileUnwritten = 2, // the session key file could not be written
    };
    // Called by the connect panel when the host granted a stream. The session key's hex text goes
    // into the preferences folder's key file (0600), named by --key-file, never onto the list. A
    // transport the stream client cannot name, or a key file that cannot be written, is not
    // handed over: it is logged, *peFailure (when given) says which, and false is returned (the
    // caller shows the connect failure).
    bool StartStreaming(int eTransport, uint64 unKelvoID, const QString &sServer, const QString &sRelay,
                        const QString &sCert, const QString &sSessionKey, EStreamHandOverFailure *peFailure = nullptr);
    // Shows the messages the last stream could not show (g_PendingStreamEndMessages) in a dialog
    // over pPanel, once; nothing when there are none or pPanel is not a panel.
    void ShowPendingStreamEndMessages(QWidget *pPanel);
    void LaunchStreamingClientWithArgument(const char *pszArg);

    // ---- Settings and files ----
    void LoadStreamingSettings(CStreamingClientConfig &config);
    void SaveStreamingSettings(const CStreamingClientConfig &config);
    // As BLoadNetworkTestStatsFile: false when streaming_stats.bin could not be read.
    bool BLoadNetworkTestStats(NetworkTestResult_t *pResult);
    void SaveNetworkTestStats(const NetworkTestResult_t &result);
    void ClearNetworkTestStats();
    void ApplyNativeDecoderLimits(CStreamingClientConfig &config);
    // As the BApplyNativeDecoderLimit of shellfiles.h, with the device's native size (0x0 on a
    // desktop, so an existing entry of another size is set to 0x0 and a missing one is not
    // added); true when config changed, nothing saved.
    bool BApplyNativeDecoderLimit(CStreamingClientConfig &config, EStreamVideoCodec eCodec);
    void AddCustomHost(const QString &sAddress);
    const QStringList &GetCustomHosts() const { return m_customHosts; }
    void ResetStreamingSettings(CStreamingClientConfig &config);
    // Whether this pass's relay-configuration download is still running; false when none was
    // started (the text was fetched before) or it ended, done or failed.
    bool BIsNetworkConfigRequestPending();

    // ---- Accessors for panels ----
    CServerManager *GetServerManager() const { return m_pServerManager; }
    CShellSystem *GetShellSystem() const { return m_pShellSystem; }
    float GetScale() const { return m_flScale; }
    int GetWindowWidth() const { return m_nWindowWidth; }
    int GetWindowHeight() const { return m_nWindowHeight; }
    bool BIsSmallLayout() const { return m_bSmallLayout; }
    int GetScreenWidth() const { return m_nScreenWidth; }
    int GetScreenHeight() const { return m_nScreenHeight; }
    qint64 GetActivatedTime() const { return m_nActivatedTime; }

    bool m_bAutoConnect = false;

signals:
    void windowResized();

private:
    // BInit's steps, GUI thread. The server manager with this device's facts, the remembered
    // active host's id translated, and its network watcher; cannot fail.
    void CreateServerManager();
    // Hands a URL argument of the first pass to the stream client (before any panel shows).
    // True when a hand-over was requested: BInit then ends without a window.
    bool BHandOverStartupURL();
    // The shown root window in the stored mode, with the empty panel layout; cannot fail.
    void CreateRootWindow(bool bWindowed);
    void StartNetworkConfigDownload();
    void CompleteWindowDefaults();

    CShellSystem *m_pShellSystem = nullptr;
    CServerManager *m_pServerManager = nullptr;
    CServerManagerNetworkWatcher *m_pNetworkWatcher = nullptr;
    CLocalizedApplication *m_pApplication = nullptr;
    float m_flStyleSheetScale = 0.0f;
    float m_flScale = 1.0f;
    int m_nScreenWidth = 0, m_nScreenHeight = 0;
    int m_nWindowWidth = 0, m_nWindowHeight = 0;
    bool m_bSmallLayout = false;
    qint64 m_nActivatedTime = 0;
    qint64 m_nGeometrySettleTime = 0;
    int m_nCurrentPanel = 0;
    QList<int> m_history;
    CRootWindow *m_pRootWindow = nullptr;
    QVBoxLayout *m_pPanelLayout = nullptr;
    QWidget *m_pCurrentPanel = nullptr;
    QStringList m_customHosts;
    QMap<QString, QPixmap> m_pixmapCache;
    IWebRequest *m_pNetworkConfigRequest = nullptr;
    bool m_bCurlReferenced = false;
    int m_nStyleSheetLoads = 0;
};

// The style sheet resource built for the shell's current size, scale and device; empty when the
// resource cannot be opened (after the Qt warning "Couldn't open style sheet" and the path).
QString PreprocessStyleSheet(CShellApplication &app, const char *pszPath);
// Registers the UI fonts of a locale (and the English default) with Qt. A locale whose family is
// a download (CJK, Thai) draws with the machine's fonts: when no installed font covers its
// script, one warning names the locale, the font and the Debian package that carries it (once a
// process; the shell's texts then draw as empty boxes). Never fails otherwise.
void LoadApplicationFonts(const QString &sLocaleCode);
