// The client of the device's power and CEC system service that the stream player drives. This
// system has no such service: every operation is inert and opens nothing.
#pragma once

#include "kbase/ktypes.h"

class CSystemServiceClient
{
public:
    // Clears the connection and keeps the owner value; never fails (always true).
    bool BInit(uint64 nOwner);
    // Nothing to close.
    void Shutdown();
    // The player calls it every frame; nothing to do.
    void RunFrame();
    // The device state the player copies into its client capabilities: 0 for every device (there
    // is no service to ask).
    int GetDeviceState() const;
    // True while a game streams; nothing is told to anyone.
    void SetStreamingActive(bool bActive);

    // Each builds its command and sends it when the builder gives a message; no command is
    // built in this system, so nothing is sent and the result is false.
    bool BSendSleep() { return BSendCommand("Sleep"); }
    // As BSendSleep: always false here.
    bool BSendWake() { return BSendCommand("Wake"); }
    // As BSendSleep: always false here.
    bool BSendReloadTimeouts() { return BSendCommand("ReloadTimeouts"); }
    // As BSendSleep: always false here.
    bool BSendQuitCEC() { return BSendCommand("QuitCEC"); }
    // As BSendSleep: always false here.
    bool BSendStartCEC() { return BSendCommand("StartCEC"); }

    uint64 GetOwner() const { return m_nOwner; }

private:
    struct Message_t;
    // The command's message for the connection; null for every command here (nothing to build).
    static Message_t *BuildCommand(void *pConnection, const char *pszCommand);
    // Never fails (true): there is nowhere to send to.
    static bool BSendMessage(Message_t *pMessage);
    // Traces "Send NAME" and sends the built message; false when none was built (always here).
    bool BSendCommand(const char *pszCommand);

    void *m_pConnection = nullptr;
    uint64 m_nOwner = 0;
};

// Test seam: every operation of every client reports its name here ("BInit", "Shutdown",
// "RunFrame", "GetDeviceState", "SetStreamingActive(true)" or "(false)", "Send Sleep" and so on
// with the command name), on the calling thread. Null (the default) reports nothing. Set it
// while no client is in use.
typedef void (*SystemServiceTraceFn_t)(const char *pszOperation);
void SetSystemServiceTraceForTesting(SystemServiceTraceFn_t pfnTrace);
