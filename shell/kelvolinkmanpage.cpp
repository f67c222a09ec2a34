// Writes the manual page kelvolink.1 (roff) to standard output at build time, from the shell's and
// the stream client's option tables, the same rows that --help prints.
#include <cstdio>
#include <string>

#include "shell/core/shelloptions.h"
#include "streaming/client/player/streamingclientoptions.h"

namespace {

// Text as roff reads it literally: backslashes and hyphens escaped, a leading dot or quote
// guarded.
std::string Roff(const char *psz)
{
    std::string s;
    for (; *psz; ++psz) {
        if (*psz == '\\')
            s += "\\e";
        else if (*psz == '-')
            s += "\\-";
        else
            s += *psz;
    }
    if (!s.empty() && (s[0] == '.' || s[0] == '\''))
        s.insert(0, "\\&");
    return s;
}

// One option as a tagged paragraph: the name in bold, its value in italics, then the help line.
void PrintOption(const char *pszName, const char *pszValue, const char *pszHelp)
{
    printf(".TP\n\\fB%s\\fR", Roff(pszName).c_str());
    if (pszValue)
        printf(" \\fI%s\\fR", Roff(pszValue).c_str());
    printf("\n%s.\n", Roff(pszHelp).c_str());
}

// Every row of a table, in its order.
template <typename TOption> void PrintOptions(const CommandLineOption_t<TOption> *(*pfnGetTable)(int *))
{
    int nRows = 0;
    const CommandLineOption_t<TOption> *pRows = pfnGetTable(&nRows);
    for (int i = 0; i < nRows; ++i)
        PrintOption(pRows[i].m_pszName, pRows[i].m_pszValue, pRows[i].m_pszHelp);
}

} // namespace

int main()
{
    printf(".TH KELVOLINK 1 \"\" \"Kelvo Link %s\" \"User Commands\"\n", GetKelvoLinkVersionText());
    // Option names are not split across lines.
    printf(".nh\n.ad l\n");
    printf(".SH NAME\nkelvolink \\- stream games from a computer on the local network or over the Internet\n");
    printf(".SH SYNOPSIS\n.B kelvolink\n[\\fIOPTION\\fR]...\n");
    int nForms = 0;
    const ShellCommandForm_t *pForms = GetShellCommandForms(&nForms);
    for (int i = 0; i < nForms; ++i)
        printf(".br\n%s\n", Roff(pForms[i].m_pszSynopsis).c_str());
    printf(".SH DESCRIPTION\n"
           "Kelvo Link finds computers that stream games on the local network or through the remote-client "
           "service, pairs with one by a 4-digit PIN, and streams its video and audio while it sends the "
           "keyboard, mouse, touch and controller input back.\n"
           ".PP\n"
           "Without arguments it opens its shell, which a game controller, a remote or the keyboard drives. "
           "Arguments the shell does not know go on to the stream client with the next stream.\n");
    for (int i = 0; i < nForms; ++i)
        printf(".TP\n%s\n%s.\n", Roff(pForms[i].m_pszSynopsis).c_str(), Roff(pForms[i].m_pszHelp).c_str());

    printf(".SH OPTIONS\n");
    PrintOptions(GetShellOptions);

    printf(".SH STREAM OPTIONS\n"
           "These follow \\fBkelvolink streaming_client\\fR and go before the session key or the invitation. "
           "The session key is 32 or 64 hex digits; a key given as an argument can be read by other local "
           "users until the program has started, so \\fB\\-\\-key\\-file\\fR is the safer way to give it. "
           "Options it does not know are named and passed over; a value it cannot use ends the run before "
           "anything is sent.\n");
    PrintOptions(GetStreamingClientOptions);

    printf(".SH EXIT STATUS\n"
           "Every form of the program, and its tools (klhosts, knlecho, netimpair), keeps one rule:\n"
           ".TP\n.B 0\nthe run did its job: the shell was closed, a stream ran to its end.\n"
           ".TP\n.B 1\nan argument, a value or a session key that cannot be used (a stream then sent nothing).\n"
           ".TP\n.B 2\na run that could not do its job: no display or window, no connection, the host refused the key, "
           "the connection to the host was lost, no invitation found.\n"
           ".TP\n.B 130\\fR, \\fB143\n"
           "a stream that SIGINT or SIGTERM ended (128 and the signal's number); it ends as quitting it does: the "
           "host is told and the settings are saved. The shell does not come back after such a stream.\n");
    printf(".SH ENVIRONMENT\n"
           ".TP\n.B DISPLAY\\fR, \\fBWAYLAND_DISPLAY\nthe window system to show the shell and the stream on.\n"
           ".TP\n.B QT_QPA_PLATFORM\nthe shell's Qt platform, in place of X11.\n"
           ".TP\n.B SDL_VIDEODRIVER\\fR, \\fBSDL_AUDIODRIVER\nthe stream's video and audio drivers, in place of "
           "the ones SDL chooses.\n");
    printf(".SH FILES\n"
           ".TP\n.I ~/.local/share/Tarvo Corporation/KelvoLink/\n"
           "the preferences folder: stream settings (streaming_settings.bin), pairing keys, known computers and "
           "the stream log (streaming_client.log); readable by its owner only. A file that cannot be read is "
           "moved aside as \\fINAME\\fR.bad before defaults are written.\n"
           ".TP\n.I ~/.config/Tarvo Corporation/KelvoLink.conf\nthe shell's settings.\n");
    return 0;
}
