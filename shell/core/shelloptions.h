// The shell's command-line options, one row each: main's option scan finds an option here, and
// --help and the manual page are made from the rows (the manual page at build time).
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
