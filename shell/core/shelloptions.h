// The shell's command-line options, one row each: main's option scan finds an option here, and
// --help and the manual page are made from the rows (the manual page at build time). The scan
// itself is here too, without Qt, so that it runs without a shell around it.
#pragma once

#include <string>

#include "streaming/client/player/streamingclientoptions.h"

enum EShellOption
{
    k_EShellOptionAutoconnect,
    k_EShellOptionFullscreen,
    k_EShellOptionWindowed,
    k_EShellOptionSize,
    k_EShellOptionGeometry,
    k_EShellOptionLocale,
    k_EShellOptionSkipUpdate,
    k_EShellOptionVersion,
    k_EShellOptionHelp,
};

using ShellOption_t = CommandLineOption_t<EShellOption>;

// Every option, in the order help lists them; *pnCount gets their number. A fixed table: never
// fails.
const ShellOption_t *GetShellOptions(int *pnCount);
// The row of an option by its exact name; null for a name that is no shell option.
const ShellOption_t *FindShellOption(const char *pszName);

// The forms of the command line other than the options, each with one line of help: the
// invitation link and the stream-client command.
struct ShellCommandForm_t
{
    const char *m_pszSynopsis;
    const char *m_pszHelp;
};
// The forms in the order help lists them; *pnCount gets their number. A fixed table: never fails.
const ShellCommandForm_t *GetShellCommandForms(int *pnCount);

// The whole text of "kelvolink --help". pszProgram is the program's path as it was started: the
// first line is "Usage: PROGRAM [--autoconnect] [--fullscreen] [--windowed] [--size WxH]".
// Never fails; pszProgram must not be null.
std::string FormatShellHelp(const char *pszProgram);

// What main's option scan found in argv[1] to argv[argc - 1].
struct ShellOptionScan_t
{
    // --version or --help, which end the scan: main answers it and nothing else runs. Null
    // when neither came before the scan's end.
    const ShellOption_t *m_pAnswer = nullptr;
    bool m_bAutoConnect = false;
    // False after --skip-update.
    bool m_bUpdate = true;
    // The arguments that are options of the stream client, with their values, space-separated
    // and in order, session keys blanked: they go on to it with the next stream.
    std::string m_sForStream;
    // The arguments that are options of neither, in the same form; invitation links (anything
    // with "://") are in neither list, they are the shell's.
    std::string m_sUnknown;
    // A value the shell cannot use (a --size that is no size): the scan ended there, after its
    // line on standard error, and the program exits 1.
    bool m_bBadValue = false;
};

// Scans the options in order, doing what each says as it comes: --fullscreen, --windowed and a
// usable --size rewrite streaming_settings.bin in the preferences folder (pfnSaveFailed, when
// given, is called for a rewrite that could not be saved; see SaveStreamingSettingsFile), --locale
// sets the shell's language (an unknown one: a warning on standard error). A size that is not
// WxH with sides from 1 to k_nMaxWindowSide gets one line on standard error and ends the scan
// with m_bBadValue; an option missing its value at the end (except --locale) gets one line and
// ends the scan too. The strings of argv are not changed.
ShellOptionScan_t ScanShellOptions(int argc, char **argv, void (*pfnSaveFailed)());
