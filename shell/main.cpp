// kelvolink: the program a user runs. It sets the process up and runs the shell loop, which
// alternates the Qt shell and the stream client; "kelvolink streaming_client ARGS..." runs one
// stream from that command line directly.
#include <string>
#include <vector>

#include "shell/panels/panelfactory.h"
#include "shell/shellmain.h"
#include "streaming/client/player/processstartup.h"
#include "streaming/client/player/streamingclientmain.h"
#include "streaming/client/player/streamingclientoptions.h"

int main(int argc, char **argv)
{
    // The program reads its arguments from a copy of its own; in the strings the process was
    // started with, which other local users can read, session keys are blanked at once.
    std::vector<std::string> vecArgs(argv, argv + argc);
    std::vector<char *> vecArgv;
    for (std::string &s : vecArgs)
        vecArgv.push_back(s.data());
    vecArgv.push_back(nullptr);
    HideSessionKeysInArguments(argc, argv);

    RunProcessStartup(argc, vecArgv.data());
    InstallShellPanels();
    return ShellMain(argc, vecArgv.data(), &RunStreamingClient);
}
