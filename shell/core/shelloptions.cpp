// The shell's option table, its help text and main's scan of the options.
#include "shell/core/shelloptions.h"

#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"
#include "shell/core/shellfiles.h"
#include "tstdlib/langs.h"

namespace {

// Help's column where the option texts start.
constexpr size_t k_nHelpColumn = 30;

const ShellOption_t k_rgOptions[] = {
    {k_EShellOptionAutoconnect, "--autoconnect", nullptr,
     "start playing on the active computer once it is ready; end after that stream"},
    {k_EShellOptionFullscreen, "--fullscreen", nullptr, "show the shell and the stream full screen (saved)"},
    {k_EShellOptionWindowed, "--windowed", nullptr, "show the shell and the stream in a window (saved)"},
    {k_EShellOptionSize, "--size", "WxH", "the window's size, for example 1280x720 (saved)"},
    {k_EShellOptionGeometry, "--geometry", "WxH", "the same as --size"},
    {k_EShellOptionLocale, "--locale", "CODE", "the language of the shell, for example de_DE"},
    {k_EShellOptionSkipUpdate, "--skip-update", nullptr, "skip the update check at the end"},
    {k_EShellOptionVersion, "--version", nullptr, "show the version and exit"},
    {k_EShellOptionHelp, "--help", nullptr, "show this help and exit"},
};

const ShellCommandForm_t k_rgForms[] = {
    {"kelvolink [OPTION]... kelvolink://INVITATION", "stream the game of an invitation link, then show the shell"},
    {"kelvolink streaming_client [STREAM OPTION]... [SESSIONKEY | kelvolink://INVITATION]",
     "run one stream without the shell (kelvolink streaming_client --help lists its options)"},
};

// Appends an argument to a space-separated list for a message, a session key in it blanked.
void AppendShownArgument(std::string &sList, const char *pszArg)
{
    std::string sShown = pszArg;
    char *rgpsz[2] = {nullptr, sShown.data()};
    HideSessionKeysInArguments(2, rgpsz);
    sList += (sList.empty() ? "" : " ") + sShown;
}

// Loads streaming_settings.bin, changes it and saves it whole.
void RewriteSettings(void (*pfnChange)(CStreamingClientConfig &, int, int), int a, int b, void (*pfnSaveFailed)())
{
    CStreamingClientConfig config;
    (void)LoadStreamingSettingsFile(config);
    pfnChange(config, a, b);
    if (!SaveStreamingSettingsFile(config) && pfnSaveFailed)
        pfnSaveFailed();
}

} // namespace

const ShellOption_t *GetShellOptions(int *pnCount)
{
    *pnCount = int(sizeof(k_rgOptions) / sizeof(k_rgOptions[0]));
    return k_rgOptions;
}

const ShellOption_t *FindShellOption(const char *pszName) { return FindCommandLineOption(k_rgOptions, pszName); }

const ShellCommandForm_t *GetShellCommandForms(int *pnCount)
{
    *pnCount = int(sizeof(k_rgForms) / sizeof(k_rgForms[0]));
    return k_rgForms;
}

std::string FormatShellHelp(const char *pszProgram)
{
    std::string s = std::string("Usage: ") + pszProgram + " [--autoconnect] [--fullscreen] [--windowed] [--size WxH]\n";
    for (const ShellCommandForm_t &form : k_rgForms)
        s += std::string("  or:  ") + form.m_pszSynopsis + "\n         " + form.m_pszHelp + "\n";
    s += "Without arguments Kelvo Link opens its shell, which a controller, a remote or the keyboard\n"
         "drives. Arguments the shell does not know go on to the stream client with the next stream.\n"
         "Exit status: 0 after the shell closed; 1 an argument or a value that cannot be used; 2 a run that\n"
         "could not show the shell (no display); 130, 143 after a stream that SIGINT or SIGTERM ended (the\n"
         "shell does not come back). kelvolink streaming_client --help gives a stream's.\n"
         "\nOptions:\n";
    for (const ShellOption_t &option : k_rgOptions)
        s += FormatOptionHelpLine(option.m_pszName, option.m_pszValue, option.m_pszHelp, k_nHelpColumn);
    return s;
}

ShellOptionScan_t ScanShellOptions(int argc, char **argv, void (*pfnSaveFailed)())
{
    ShellOptionScan_t scan;
    for (int i = 1; i < argc; ++i) {
        const char *pszArg = argv[i];
        const ShellOption_t *pOption = FindShellOption(pszArg);
        // An option that takes a value and has none after it is passed over like an argument the
        // shell does not know; a trailing "--locale" is passed over without a word.
        if (pOption && pOption->m_pszValue && i + 1 >= argc) {
            if (pOption->m_eOption != k_EShellOptionLocale)
                PrintStderr("kelvolink: ignoring %s at the end: it needs a value (%s)\n", pszArg, pOption->m_pszValue);
            break;
        }
        if (!pOption) {
            // An invitation link is the shell's to hand over. A stream option goes on with its
            // value; the rest is no option of either. A session key is never repeated.
            if (strstr(pszArg, "://"))
                continue;
            const StreamingClientOption_t *pStreamOption = FindStreamingClientOption(pszArg);
            std::string &sList = pStreamOption ? scan.m_sForStream : scan.m_sUnknown;
            AppendShownArgument(sList, pszArg);
            if (pStreamOption && pStreamOption->m_pszValue && i + 1 < argc)
                AppendShownArgument(sList, argv[++i]);
            continue;
        }
        switch (pOption->m_eOption) {
        case k_EShellOptionVersion:
        case k_EShellOptionHelp:
            scan.m_pAnswer = pOption;
            return scan;
        case k_EShellOptionSkipUpdate:
            scan.m_bUpdate = false;
            break;
        case k_EShellOptionLocale: {
            const char *pszValue = argv[++i];
            if (!BSetLocale(GetCurrentLocale(), pszValue))
                fprintf(stderr, "Warning: Unsupported locale %s\n", pszValue);
            break;
        }
        case k_EShellOptionFullscreen:
        case k_EShellOptionWindowed:
            RewriteSettings([](CStreamingClientConfig &config, int bWindowed, int) { config.set_windowed(bWindowed != 0); },
                            pOption->m_eOption == k_EShellOptionWindowed, 0, pfnSaveFailed);
            break;
        case k_EShellOptionSize:
        case k_EShellOptionGeometry: {
            // A size that does not parse, or that no window can have, leaves the file alone.
            int nWidth = 0, nHeight = 0;
            const char *pszValue = argv[++i];
            char chAfter = 0;
            if (sscanf(pszValue, "%dx%d%c", &nWidth, &nHeight, &chAfter) == 2 && nWidth > 0 && nHeight > 0 &&
                nWidth <= k_nMaxWindowSide && nHeight <= k_nMaxWindowSide)
                RewriteSettings(
                    [](CStreamingClientConfig &config, int w, int h) {
                        config.set_window_width(w);
                        config.set_window_height(h);
                    },
                    nWidth, nHeight, pfnSaveFailed);
            else {
                PrintStderr("kelvolink: couldn't use %s '%s': it takes WxH with sides from 1 to %d\n", pszArg, pszValue,
                            k_nMaxWindowSide);
                scan.m_bBadValue = true;
                return scan;
            }
            break;
        }
        case k_EShellOptionAutoconnect:
            scan.m_bAutoConnect = true;
            break;
        }
    }
    return scan;
}
