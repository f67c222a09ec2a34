// The shell's option table and its help text.
#include "shell/core/shelloptions.h"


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
         "\nOptions:\n";
    for (const ShellOption_t &option : k_rgOptions)
        s += FormatOptionHelpLine(option.m_pszName, option.m_pszValue, option.m_pszHelp, k_nHelpColumn);
    return s;
}
