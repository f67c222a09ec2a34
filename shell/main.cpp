// kelvolink: the program a user runs. It sets the process up and runs the shell loop, which
// alternates the Qt shell and the stream client; "kelvolink streaming_client ARGS..." runs one
// stream from that command line directly.
#include "shell/panels/settingspanels.h"
#include "shell/shellmain.h"
#include "shell/shellpanel.h"
#include "streaming/client/player/processstartup.h"
#include "streaming/client/player/streamingclientmain.h"

// The real panels where they exist, placeholders for the rest.
static QWidget *CreateShellPanel(CShellApplication &app, int nPanel)
{
    if (QWidget *pPanel = CreateSettingsAreaPanel(app, nPanel))
        return pPanel;
    return CreatePlaceholderPanel(app, nPanel);
}

int main(int argc, char **argv)
{
    RunProcessStartup(argc, argv);
    SetShellPanelFactory(&CreateShellPanel);
    return ShellMain(argc, argv, &RunStreamingClient);
}
