// The settings-area panels by panel id: the settings menu (7), controllers (8), streaming
// settings (11 and the network test's return), VirtualHere (13) and support (14).
#pragma once

class CShellApplication;
class QWidget;

// The panel for nPanel, or null when it is not one of these (the caller makes another kind).
// GUI thread; the panel has no parent.
QWidget *CreateSettingsAreaPanel(CShellApplication &app, int nPanel);
