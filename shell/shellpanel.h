// The panel ids of the shell's panel stack and the seam through which panels are made. The shell
// knows panels only by id; whoever builds the panel classes installs a factory, and without one
// the shell shows placeholder panels (shell/placeholderpanels.cpp).
#pragma once

class CShellApplication;
class QWidget;

enum EShellPanel
{
    k_EShellPanelNone = 0,
    k_EShellPanelLogo = 1,
    k_EShellPanelWelcome = 2,
    k_EShellPanelMain = 3,
    k_EShellPanelConnect = 4,
    k_EShellPanelComputersSetup = 5,
    k_EShellPanelConnectSetupNetworkTest = 6,
    k_EShellPanelSettings = 7,
    k_EShellPanelControllers = 8,
    k_EShellPanelComputersSettings = 9,
    k_EShellPanelConnectNetworkTest = 10,
    k_EShellPanelStreaming = 11,
    k_EShellPanelStreamingNetworkTest = 12,
    k_EShellPanelVirtualHere = 13,
    k_EShellPanelSupport = 14,
    k_EShellPanelLast = 14,
};

// Makes the panel for an id in 1-14 (its parent is set by the shell when it is shown); null
// leaves the panel slot empty. Runs on the GUI thread; the constructor may itself switch panels
// (the shell then deletes the panel it got back).
typedef QWidget *(*ShellPanelFactory_t)(CShellApplication &app, int nPanel);
// nullptr restores the placeholder panels. Process-wide; set it before the first shell is built.
void SetShellPanelFactory(ShellPanelFactory_t pfnFactory);
ShellPanelFactory_t GetShellPanelFactory();

// Whether the panel stack should visit an id: the welcome panel until "welcomeShown" is set,
// every other id always.
bool BShouldShowWelcomePanel();

// The placeholder panels: a frame of type "Panel" with the logo (id 1, advances 3 s after it is first drawn) or
// the panel's number and a button that advances (id 2 also sets "welcomeShown") or goes back.
// Never null, for any id.
QWidget *CreatePlaceholderPanel(CShellApplication &app, int nPanel);
