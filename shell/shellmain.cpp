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
#include "shell/core/shellfiles.h"
#include "shell/core/shelloptions.h"
#include "shell/core/streamingargs.h"
#include "shell/shellapplication.h"
#include "streaming/client/player/streamingclientoptions.h"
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

void RewriteSettings(void (*pfnChange)(CStreamingClientConfig &, int, int), int a, int b)
{
    CStreamingClientConfig config;
    (void)LoadStreamingSettingsFile(config);
    pfnChange(config, a, b);
    if (!SaveStreamingSettingsFile(config))
        qWarning() << "Couldn't save settings to" << "streaming_settings.bin";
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

} // namespace

bool RunPendingStreamingCommand(bool &bNotRun, RunStreamingClientFn_t pfnRunStreamingClient)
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
    (void)pfnRunStreamingClient((int)args.size(), vecArgv.data());
    GetCurrentLocale() = userLocale;
    // The stream client read the key at its start; the file is not needed any more.
    RemoveHandedOverSessionKey();
    for (char *psz : vecArgv)
        free(psz);
    return true;
}

// Arguments the shell does not know open the shell all the same (they go on to the stream client
// with the next hand-over); the user is told, on standard error and in the log, so that stream
// options given without the streaming_client command do not vanish without a word.
static void ReportUnknownArguments(const std::string &sUnknown)
{
    if (sUnknown.empty())
        return;
    PrintStderr("kelvolink: not shell options: %s (to run a stream from the command line: kelvolink %s OPTIONS...)\n",
                sUnknown.c_str(), k_pszStreamingClientCommand);
    LogWarning("Command-line arguments the shell does not know: %s\n", sUnknown.c_str());
}

namespace {

// What the shell's own options ask for.
struct ShellArguments_t
{
    bool m_bUpdate = true;
    bool m_bAutoConnect = false;
    // The arguments the shell does not know, as the user is told of them.
    std::string m_sUnknown;
};

// The system's preferred language, when SDL knows one; nothing changes otherwise.
void SetLocaleFromSystem()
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

// An argument the shell does not know joins the list the user is told of. An invitation link is
// the shell's to hand over, so it is not listed; a session key is never repeated.
void NoteUnknownArgument(const char *pszArg, std::string &sUnknown)
{
    if (strstr(pszArg, "://"))
        return;
    std::string sShown = pszArg;
    char *rgpsz[2] = {nullptr, sShown.data()};
    HideSessionKeysInArguments(2, rgpsz);
    sUnknown += (sUnknown.empty() ? "" : " ") + sShown;
}

// --size / --geometry WxH: the stream window's size in the settings file. A size that does not
// parse, or that no window can have, leaves the file alone (after a line on standard error).
void ApplyWindowSize(const char *pszArg, const char *pszValue)
{
    int nWidth = 0, nHeight = 0;
    if (sscanf(pszValue, "%dx%d", &nWidth, &nHeight) == 2 && nWidth > 0 && nHeight > 0 &&
        nWidth <= k_nMaxWindowSide && nHeight <= k_nMaxWindowSide)
        RewriteSettings(
            [](CStreamingClientConfig &config, int w, int h) {
                config.set_window_width(w);
                config.set_window_height(h);
            },
            nWidth, nHeight);
    else
        PrintStderr("kelvolink: ignoring %s '%s': it takes WxH with sides from 1 to %d\n", pszArg, pszValue,
                    k_nMaxWindowSide);
}

// One shell option; pszValue is its value (null for an option that takes none). True when the
// program ends now (--version, --help print what they ask for, after the unknown arguments).
bool BApplyShellOption(const ShellOption_t &option, const char *pszArg, const char *pszValue, const char *pszProgram,
                       ShellArguments_t &args)
{
    switch (option.m_eOption) {
    case k_EShellOptionVersion:
        ReportUnknownArguments(args.m_sUnknown);
        puts(VersionText().toUtf8().constData());
        return true;
    case k_EShellOptionHelp:
        ReportUnknownArguments(args.m_sUnknown);
        fputs(FormatShellHelp(pszProgram).c_str(), stdout);
        return true;
    case k_EShellOptionSkipUpdate:
        args.m_bUpdate = false;
        break;
    case k_EShellOptionLocale:
        if (!BSetLocale(GetCurrentLocale(), pszValue))
            fprintf(stderr, "Warning: Unsupported locale %s\n", pszValue);
        break;
    case k_EShellOptionFullscreen:
    case k_EShellOptionWindowed:
        RewriteSettings([](CStreamingClientConfig &config, int bWindowed, int) { config.set_windowed(bWindowed != 0); },
                        option.m_eOption == k_EShellOptionWindowed, 0);
        break;
    case k_EShellOptionSize:
    case k_EShellOptionGeometry:
        ApplyWindowSize(pszArg, pszValue);
        break;
    case k_EShellOptionAutoconnect:
        args.m_bAutoConnect = true;
        break;
    }
    return false;
}

// The shell's options, in order, into args. True when the program ends now (--version,
// --help). An option that takes a value and has none after it ends the reading; it is passed
// over like an argument the shell does not know, with a line on standard error (a trailing
// "--locale" without a word).
bool BReadShellArguments(int argc, char **argv, ShellArguments_t &args)
{
    for (int i = 1; i < argc; ++i) {
        const char *pszArg = argv[i];
        const ShellOption_t *pOption = FindShellOption(pszArg);
        if (!pOption) {
            NoteUnknownArgument(pszArg, args.m_sUnknown);
            continue;
        }
        if (pOption->m_pszValue && i + 1 >= argc) {
            if (pOption->m_eOption != k_EShellOptionLocale)
                PrintStderr("kelvolink: ignoring %s at the end: it needs a value (%s)\n", pszArg, pOption->m_pszValue);
            break;
        }
        const char *pszValue = pOption->m_pszValue ? argv[++i] : nullptr;
        if (BApplyShellOption(*pOption, pszArg, pszValue, argv[0], args))
            return true;
    }
    return false;
}

// Shells and streams in turn: each shell may leave a stream to run, after which a new shell
// opens; the loop ends when a shell leaves none, or after the one stream of an autoconnect.
void RunShellLoop(int argc, char **argv, bool bAutoConnect, RunStreamingClientFn_t pfnRunStreamingClient)
{
    for (;;) {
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
        const bool bRan = RunPendingStreamingCommand(bNotRun, pfnRunStreamingClient);
        if (!bRan || bAutoConnect)
            break;
    }
}

} // namespace

int ShellMain(int argc, char **argv, RunStreamingClientFn_t pfnRunStreamingClient)
{
    putenv(g_szGameIdEnvironment);
    SDL_SetMainReady();

    // The direct form: the stream client with the rest of the command line, as a stored list runs.
    if (argc >= 2 && strcmp(argv[1], k_pszStreamingClientCommand) == 0)
        return pfnRunStreamingClient(argc - 1, argv + 1);

    SetLocaleFromSystem();
    ShellArguments_t args;
    if (BReadShellArguments(argc, argv, args))
        return 0;
    ReportUnknownArguments(args.m_sUnknown);
    if (!BShellHasADisplay())
        return 2;
    RunShellLoop(argc, argv, args.m_bAutoConnect, pfnRunStreamingClient);
    if (args.m_bUpdate)
        CheckForUpdate(argc, argv);
    return 0;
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
