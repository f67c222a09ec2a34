// kelvolink with a probe for the shell's end-to-end road test and the scripted demo: the real panels, the real stream
// client in the same process, and a log (KL_ROAD_LOG) of what the window shows, one line each,
// so the test knows when to look and what to press:
//   panel N            the panel stack made panel N
//   title TEXT         the current panel's title changed (empty: none)
//   pin DIGITS         a pairing page shows this PIN
//   dialog TITLE       a panel dialog came up
//   host NAME|STATUS|READY   the main panel's host row changed
//   stream ARG|ARG...  the shell handed this list to the stream client
//   streamend RC       the stream client returned RC
// The PIN is what the window shows the user; the log is the test's private file.
// KL_ROAD_UNICAST_ONLY=1 switches discovery broadcasts off, for a road against a host on
// loopback that the client reaches by its known-server record alone.
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "shell/panels/panelfactory.h"
#include "shell/panels/panelmain.h"
#include "shell/shellapplication.h"
#include "shell/shellmain.h"
#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"
#include "streaming/client/player/processstartup.h"
#include "streaming/client/player/streamingclientmain.h"
#include "streaming/client/servers/discoverysocket.h"

namespace {

constexpr int k_nProbeMs = 100;

void Log(const std::string &sLine)
{
    const char *pszPath = getenv("KL_ROAD_LOG");
    if (pszPath)
        std::ofstream(pszPath, std::ios::app) << sLine << std::endl;
}

// Watches one panel and logs what changes on it.
class CPanelProbe : public QObject
{
public:
    explicit CPanelProbe(CPanelBase *pPanel) : QObject(pPanel), m_pPanel(pPanel)
    {
        auto *pTimer = new QTimer(this);
        connect(pTimer, &QTimer::timeout, this, &CPanelProbe::Look);
        pTimer->start(k_nProbeMs);
    }

private:
    void Look()
    {
        if (m_pPanel->property("deleted").toBool())
            return;
        Report("title", m_pPanel->TitleLabel() ? m_pPanel->TitleLabel()->text() : QString(), m_sTitle);
        QString sPIN;
        for (QLabel *pLabel : m_pPanel->findChildren<QLabel *>(QStringLiteral("PairingPIN")))
            if (pLabel->isVisible() && !pLabel->text().isEmpty())
                sPIN = pLabel->text();
        if (!sPIN.isEmpty())
            Report("pin", sPIN, m_sPIN);
        QString sDialog;
        if (CPanelDialog *pDialog = m_pPanel->Dialog()) {
            for (QLabel *pLabel : pDialog->findChildren<QLabel *>())
                if (!pLabel->text().isEmpty()) {
                    sDialog = pLabel->text();
                    break;
                }
        }
        if (!sDialog.isEmpty())
            Report("dialog", sDialog, m_sDialog);
        if (auto *pMain = qobject_cast<CPanelMain *>(m_pPanel); pMain && pMain->HostNameLabel())
            Report("host", pMain->HostNameLabel()->text() + "|" + pMain->HostStatusLabel()->text() + "|" +
                               (pMain->BHostReady() ? "1" : "0"),
                   m_sHost);
    }
    static void Report(const char *pszKind, const QString &sNow, QString &sLast)
    {
        if (sNow == sLast)
            return;
        sLast = sNow;
        Log(std::string(pszKind) + " " + sNow.toStdString());
    }

    CPanelBase *m_pPanel;
    QString m_sTitle = QStringLiteral("\x01"), m_sPIN, m_sDialog, m_sHost;
};

QWidget *ProbedPanel(CShellApplication &app, int nPanel)
{
    Log("panel " + std::to_string(nPanel));
    QWidget *pPanel = CreateShellPanel(app, nPanel);
    if (auto *pBase = qobject_cast<CPanelBase *>(pPanel))
        new CPanelProbe(pBase);
    return pPanel;
}

int ProbedStreamingClient(int argc, char **argv)
{
    std::string sLine = "stream";
    for (int i = 0; i < argc; ++i)
        sLine += std::string(i ? "|" : " ") + argv[i];
    Log(sLine);
    int nResult = RunStreamingClient(argc, argv);
    Log("streamend " + std::to_string(nResult));
    return nResult;
}

} // namespace

int main(int argc, char **argv)
{
    RunProcessStartup(argc, argv);
    const char *pszUnicastOnly = getenv("KL_ROAD_UNICAST_ONLY");
    if (pszUnicastOnly && std::string(pszUnicastOnly) == "1")
        SetDiscoveryBroadcastsEnabled(false);
    SetShellPanelFactory(&ProbedPanel);
    return ShellMain(argc, argv, &ProbedStreamingClient);
}
