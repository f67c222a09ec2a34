// kelvolink: the program a user runs. It sets the process up and runs the shell loop, which
// alternates the Qt shell and the stream client; "kelvolink streaming_client ARGS..." runs one
// stream from that command line directly.
#include "shell/panels/panelfactory.h"
#include "shell/shellmain.h"
#include "streaming/client/player/processstartup.h"
#include "streaming/client/player/streamingclientmain.h"

int main(int argc, char **argv)
{
    RunProcessStartup(argc, argv);
    InstallShellPanels();
    return ShellMain(argc, argv, &RunStreamingClient);
}
