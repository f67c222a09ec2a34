// The hand-over: the shell writes down the stream client's whole command line, leaves it for the
// shell loop, hides its window and quits its event loop.
#include <QCoreApplication>
#include <QFile>
#include <QFileOpenEvent>
#include <QUrl>
#include <QtDebug>

#include <cstring>

#include "kbase/files.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "kutil/utlbuffer.h"
#include "shell/core/shelloptions.h"
#include "shell/core/streamingargs.h"
#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"
#include "shell/shellsystem.h"
#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"
#include "streaming/client/servers/servermanager.h"

namespace {

QStringList ToQStringList(const std::vector<std::string> &vec)
{
    QStringList list;
    for (const std::string &s : vec)
        list.append(QString::fromStdString(s));
    return list;
}

void AppendNonEmpty(QStringList &to, const QStringList &from)
{
    for (const QString &s : from)
        if (!s.isEmpty())
            to.append(s);
}

// The enumeration's value name, "" for a value without one.
std::string StreamTransportName(int eTransport)
{
    const google::protobuf::EnumValueDescriptor *pValue = EStreamTransport_descriptor()->FindValueByNumber(eTransport);
    return pValue ? pValue->name() : std::string();
}

} // namespace

void CShellApplication::BuildStreamingClientBaseArgs(QStringList &args)
{
    QString sBufferSize = GetShellSetting(k_EShellSettingAudioBufferSize).toString();
    args.append(ToQStringList(::BuildStreamingClientBaseArgs(GetPrefPath(), sBufferSize.toStdString())));
}

void CShellApplication::LaunchStreamingClient(const QStringList &extraArgs)
{
    {
        CStreamingClientConfig config;
        LoadStreamingSettings(config);
        ApplyNativeDecoderLimits(config);
    }
    QStringList args;
    BuildStreamingClientBaseArgs(args);
    if (m_pServerManager && m_pServerManager->m_ulGameID != 0) {
        args.append("--gameid");
        args.append(QString::number(m_pServerManager->m_ulGameID));
    }
    if (m_pShellSystem)
        (void)m_pShellSystem->BPrepareNetworkForStreaming();

    QFile file(QString::fromStdString(PrefFilePath("streaming_args.txt")));
    if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly)) {
        std::string sText = file.readAll().toStdString();
        AppendNonEmpty(args, ToQStringList(TokenizeStreamingArgs(sText)));
    }
    QStringList shellArgs = QCoreApplication::arguments();
    if (!shellArgs.isEmpty())
        shellArgs.removeFirst();
    // A shell option that takes a value and ends the shell's command line without one (a
    // trailing --locale) stays behind: in the stream client's list it would take the next
    // element, the connection's --transport, as its value.
    if (!shellArgs.isEmpty()) {
        const ShellOption_t *pLast = FindShellOption(shellArgs.last().toUtf8().constData());
        if (pLast && pLast->m_pszValue)
            shellArgs.removeLast();
    }
    AppendNonEmpty(args, shellArgs);
    AppendNonEmpty(args, extraArgs);

    g_bStreamingRequested = true;
    g_PendingStreamingArgs = args;
    if (m_pRootWindow)
        m_pRootWindow->hide();
    QCoreApplication::quit();
}

bool CShellApplication::StartStreaming(int eTransport, uint64 unKelvoID, const QString &sServer, const QString &sRelay,
                                       const QString &sCert, const QString &sSessionKey, EStreamHandOverFailure *peFailure)
{
    EStreamHandOverFailure eIgnored;
    EStreamHandOverFailure &eFailure = peFailure ? *peFailure : eIgnored;
    eFailure = k_EStreamHandOverNoFailure;
    const std::string sTransport = StreamTransportName(eTransport);
    if (sTransport.empty()) {
        qWarning() << "Couldn't start streaming: the stream client has no name for transport" << eTransport;
        eFailure = k_EStreamHandOverTransportUnnamed;
        return false;
    }
    std::string sKeyFile;
    if (!sSessionKey.isEmpty()) {
        sKeyFile = PrefFilePath(k_pszSessionKeyFileName);
        QByteArray hex = sSessionKey.toLatin1() + '\n';
        CUtlBuffer buf;
        buf.Put(hex.constData(), (int)hex.size());
        const bool bWritten = BWriteFilePrivate(GetPrefPath(), k_pszSessionKeyFileName, buf);
        explicit_bzero(hex.data(), (size_t)hex.size());
        explicit_bzero(buf.Base(), (size_t)buf.TellPut());
        if (!bWritten) {
            qWarning() << "Couldn't start streaming: the session key file could not be written";
            RemoveHandedOverSessionKey();
            eFailure = k_EStreamHandOverKeyFileUnwritten;
            return false;
        }
    }
    std::vector<std::string> vecArgs;
    (void)BBuildConnectionArgs(sTransport, unKelvoID, sServer.toStdString(), sRelay.toStdString(), sCert.toStdString(),
                               sKeyFile, &vecArgs);
    LaunchStreamingClient(ToQStringList(vecArgs));
    return true;
}

void CShellApplication::ShowPendingStreamEndMessages(QWidget *pPanel)
{
    auto *pBase = qobject_cast<CPanelBase *>(pPanel);
    if (!pBase || g_PendingStreamEndMessages.empty())
        return;
    QStringList vecTexts;
    for (const UnshownStreamMessage_t &message : g_PendingStreamEndMessages)
        vecTexts << QString::fromStdString(message.m_sText);
    const QString sTitle = QString::fromStdString(g_PendingStreamEndMessages.front().m_sTitle);
    g_PendingStreamEndMessages.clear();
    pBase->ShowDialog(new CPanelDialog(pBase, sTitle, vecTexts.join('\n'), CPanelDialog::k_EButtonsOK));
}

void RemoveHandedOverSessionKey()
{
    const std::string sPath = PrefFilePath(k_pszSessionKeyFileName);
    if (BPathExists(sPath.c_str()))
        (void)BDeleteFile(sPath.c_str());
}

void CShellApplication::LaunchStreamingClientWithArgument(const char *pszArg)
{
    QStringList args;
    BuildStreamingClientBaseArgs(args);
    args.append(QString::fromUtf8(pszArg ? pszArg : ""));
    g_PendingStreamingArgs = args;
    g_bStreamingRequested = true;
    QCoreApplication::quit();
}

bool CShellURLHandler::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::FileOpen) {
        QUrl url = static_cast<QFileOpenEvent *>(pEvent)->url();
        if (!url.isEmpty())
            m_pShellApp->LaunchStreamingClient(QStringList{url.toString()});
        return false;
    }
    return QObject::eventFilter(pWatched, pEvent);
}
