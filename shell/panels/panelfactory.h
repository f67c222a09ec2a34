// The shell's panel factory: the real panel classes by panel id, with the placeholder panels
// for ids no panel class serves yet.
#pragma once

class CShellApplication;
class QWidget;

// Makes the panel for an id (the ShellPanelFactory_t of the panel stack). GUI thread. Never
// null: an id no panel class serves, unknown ones included, gets a placeholder panel.
QWidget *CreateShellPanel(CShellApplication &app, int nPanel);
// Installs CreateShellPanel as the shell's panel factory (before the first shell is built).
void InstallShellPanels();
