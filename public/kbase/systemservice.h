// The client of the device's power and CEC system service that the stream player drives. This
// system has no such service: every operation is inert and opens nothing.
#pragma once

#include "kbase/ktypes.h"

class CSystemServiceClient
{
public:
    // Clears the connection and keeps the owner value; always true.
    bool BInit(uint64 nOwner);
    void Shutdown() {}
    void RunFrame() {}
    // The device state the player copies into its client configuration: always 0.
    int GetDeviceState() const { return 0; }
    void SetStreamingActive(bool) {}

    // Each builds its command and sends it when the builder gives a message; no command is
    // built in this system, so nothing is sent and the result is false.
    bool BSendSleep() { return BSendCommand("Sleep"); }
    bool BSendWake() { return BSendCommand("Wake"); }
    bool BSendReloadTimeouts() { return BSendCommand("ReloadTimeouts"); }
    bool BSendQuitCEC() { return BSendCommand("QuitCEC"); }
    bool BSendStartCEC() { return BSendCommand("StartCEC"); }

    uint64 GetOwner() const { return m_nOwner; }

private:
    struct Message_t;
    static Message_t *BuildCommand(void *pConnection, const char *pszCommand);
    static bool BSendMessage(Message_t *pMessage);
    bool BSendCommand(const char *pszCommand);

    void *m_pConnection = nullptr;
    uint64 m_nOwner = 0;
};
