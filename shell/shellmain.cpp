// main's work: the shell's own options and the loop between shells and streams.
#include "shell/shellmain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QFile>
#include <QtDebug>

#include <SDL.h>
#include <xcb/xcb.h>

#include "kbase/dbg.h"
#include "shell/core/shelloptions.h"
#include "shell/core/streamingargs.h"
#include "shell/shellapplication.h"
#include "streaming/client/player/streamingclientmain.h"
#include "tstdlib/langs.h"

namespace {

// The game id the process announces in KelvoGameId.
char g_szGameIdEnvironment[] = "KelvoGameId=2880350";

void CheckForUpdate(int, char **) {}

QString VersionText()
{
    QString sText = QStringLiteral("1.0");
    QFile file(QStringLiteral(":/version.txt"));
    if (file.open(QIODevice::ReadOnly))
        sText = QString::fromUtf8(file.readAll()).trimmed();
    return sText;
}

// Whether the shell's window system can be reached: Qt would otherwise abort with advice to
// reinstall. A platform the user chose (QT_QPA_PLATFORM) is taken as it is; Qt's default here is
// X11. False after one line on standard error.
bool BShellHasADisplay()
{
    const char *pszPlatform = getenv("QT_QPA_PLATFORM");
    if (pszPlatform && *pszPlatform)
        return true;
    const char *pszDisplay = getenv("DISPLAY");
    if (!pszDisplay || !*pszDisplay) {
        PrintStderr("kelvolink: no display to show the shell on (DISPLAY is not set; QT_QPA_PLATFORM chooses "
                    "another platform)\n");
        return false;
    }
    xcb_connection_t *pConnection = xcb_connect(nullptr, nullptr);
    const bool bConnected = pConnection && xcb_connection_has_error(pConnection) == 0;
    if (pConnection)
        xcb_disconnect(pConnection);
    if (!bConnected)
        PrintStderr("kelvolink: no display to show the shell on (DISPLAY=%s names no X server that answers)\n",
                    pszDisplay);
    return bConnected;
}

// Ends the shell loop with nExit: no shell comes after this to show what the last stream could
// not say, so it goes to standard error.
int EndShellLoop(int nExit)
{
    PrintStderr("%s", FormatUnshownStreamMessagesForTerminal(g_PendingStreamEndMessages).c_str());
    g_PendingStreamEndMessages.clear();
    return nExit;
}

} // namespace

bool RunPendingStreamingCommand(bool &bNotRun, RunStreamingClientFn_t pfnRunStreamingClient, int *pnStreamExit)
{
    bNotRun = true;
    if (g_PendingStreamingArgs.isEmpty())
        return false;
    QStringList args;
    args.swap(g_PendingStreamingArgs);
    if (args.first() != QLatin1String(k_pszStreamingClientCommand)) {
        RemoveHandedOverSessionKey();
        return false;
    }
    bNotRun = false;
    std::vector<char *> vecArgv;
    for (const QString &s : args)
        vecArgv.push_back(strdup(s.toUtf8().constData()));
    vecArgv.push_back(nullptr);
    // The player may switch the process's language for its own overlay (to English while a font
    // downloads, and for good when the download fails); the shells after the stream speak the
    // user's language all the same.
    const LocaleCatalog_t userLocale = GetCurrentLocale();
    const int nStreamExit = pfnRunStreamingClient((int)args.size(), vecArgv.data());
    if (pnStreamExit)
        *pnStreamExit = nStreamExit;
    // What the stream could not show in its own boxes: the next shell shows it.
    g_PendingStreamEndMessages = TakeUnshownStreamMessages();
    GetCurrentLocale() = userLocale;
    // The stream client read the key at its start; the file is not needed any more.
    RemoveHandedOverSessionKey();
    for (char *psz : vecArgv)
        free(psz);
    return true;
}

// The stream client without a shell: what its message boxes could not show goes to standard
// error once it returns (the user has only the terminal then). Its exit code is returned.
static int RunStreamingClientAlone(int argc, char **argv, RunStreamingClientFn_t pfnRunStreamingClient)
{
    const int nExit = pfnRunStreamingClient(argc, argv);
    PrintStderr("%s", FormatUnshownStreamMessagesForTerminal(TakeUnshownStreamMessages()).c_str());
    return nExit;
}

// Arguments that are not the shell's open the shell all the same and go on to the stream client
// with the next hand-over. The user is told what goes on, on standard error and in the log: the
// stream client's options as such, and arguments that are options of neither, which it will
// name and pass over.
static void ReportArgumentsForTheStream(const ShellOptionScan_t &scan)
{
    if (!scan.m_sForStream.empty()) {
        PrintStderr("kelvolink: for the stream client, with the next stream: %s\n", scan.m_sForStream.c_str());
        LogMessage("Command-line arguments for the stream client: %s\n", scan.m_sForStream.c_str());
    }
    if (!scan.m_sUnknown.empty()) {
        PrintStderr("kelvolink: no option of kelvolink or of its stream client: %s (kelvolink --help and kelvolink %s "
                    "--help list them)\n",
                    scan.m_sUnknown.c_str(), k_pszStreamingClientCommand);
        LogWarning("Command-line arguments neither the shell nor the stream client knows: %s\n", scan.m_sUnknown.c_str());
    }
}

// The system's preferred language, when SDL knows one; nothing changes otherwise.
static void SetLocaleFromSystem()
{
    SDL_Locale *pLocales = SDL_GetPreferredLocales();
    if (!pLocales)
        return;
    if (pLocales[0].language && pLocales[0].country) {
        char szLocale[256];
        snprintf(szLocale, sizeof(szLocale), "%s_%s", pLocales[0].language, pLocales[0].country);
        BSetLocale(GetCurrentLocale(), szLocale);
    }
    SDL_free(pLocales);
}

// Shell passes, each followed by the stream it asked for, until a pass asks for none (or, with
// --autoconnect, after the first stream). A shell that cannot start ends its pass. The exit code:
// 0 once a shell closed without leaving a stream (or after the one stream of --autoconnect); 128
// and the signal's number when SIGINT or SIGTERM ended a stream, as they end the program (no
// shell comes after it); 2 after one line on standard error when the display is gone when a shell
// would come back.
static int RunShellsAndStreams(int argc, char **argv, bool bAutoConnect, RunStreamingClientFn_t pfnRunStreamingClient)
{
    for (bool bFirst = true;; bFirst = false) {
        // The first shell's display was checked with the options; the window system may have gone
        // during a stream (Qt would abort on it).
        if (!bFirst && !BShellHasADisplay())
            return EndShellLoop(k_EStreamingClientExitFailed);
        {
            CShellApplication shell;
            shell.m_bAutoConnect = bAutoConnect;
            int nArgc = argc;
            if (shell.BInit(nArgc, argv)) {
                shell.Exec();
                shell.Shutdown();
            }
        }
        bool bNotRun = true;
        int nStreamExit = 0;
        const bool bRan = RunPendingStreamingCommand(bNotRun, pfnRunStreamingClient, &nStreamExit);
        if (bRan && nStreamExit >= k_EStreamingClientExitSignalBase)
            return EndShellLoop(nStreamExit);
        if (!bRan || bAutoConnect)
            return EndShellLoop(0);
    }
}

int ShellMain(int argc, char **argv, RunStreamingClientFn_t pfnRunStreamingClient)
{
    putenv(g_szGameIdEnvironment);
    SDL_SetMainReady();

    // The direct form: the stream client with the rest of the command line, as a stored list runs.
    if (argc >= 2 && strcmp(argv[1], k_pszStreamingClientCommand) == 0)
        return RunStreamingClientAlone(argc - 1, argv + 1, pfnRunStreamingClient);

    SetLocaleFromSystem();

    const ShellOptionScan_t scan = ScanShellOptions(argc, argv, [] {
        qWarning() << "Couldn't save settings to" << "streaming_settings.bin";
    });
    if (scan.m_bBadValue)
        return 1;
    ReportArgumentsForTheStream(scan);
    if (scan.m_pAnswer && scan.m_pAnswer->m_eOption == k_EShellOptionVersion) {
        puts(VersionText().toUtf8().constData());
        return 0;
    }
    if (scan.m_pAnswer) {
        fputs(FormatShellHelp(argv[0]).c_str(), stdout);
        return 0;
    }
    const bool bAutoConnect = scan.m_bAutoConnect;
    if (!BShellHasADisplay())
        return k_EStreamingClientExitFailed;

    const int nExit = RunShellsAndStreams(argc, argv, bAutoConnect, pfnRunStreamingClient);
    if (scan.m_bUpdate && nExit == 0)
        CheckForUpdate(argc, argv);
    return nExit;
}

bool ShowQuestionMessageBox(const QString &sTitle, const QString &sMessage, const QString &sAccept, const QString &sReject)
{
    QByteArray title = sTitle.toUtf8(), message = sMessage.toUtf8(), accept = sAccept.toUtf8(), reject = sReject.toUtf8();
    const SDL_MessageBoxButtonData rgButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, accept.constData()},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, reject.constData()},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.title = title.constData();
    data.message = message.constData();
    data.numbuttons = 2;
    data.buttons = rgButtons;
    int nButton = -1;
    return SDL_ShowMessageBox(&data, &nButton) == 0 && nButton == 0;
}
