// kelvolink: the program a user runs. It sets the process up, then runs one stream from its own
// command line (or a kelvolink:// invitation) and returns that run's exit code.
#include "streaming/client/player/processstartup.h"
#include "streaming/client/player/streamingclientmain.h"

int main(int argc, char **argv)
{
    RunProcessStartup(argc, argv);
    return RunStreamingClient(argc, argv);
}
