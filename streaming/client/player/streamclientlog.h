// The stream client's log: every SDL log line of the process goes to streaming_client.log in the
// preferences folder (the previous file becomes streaming_client.log.last on the first line of
// the process) and to the running stream's session client, which sends it to the host.
#pragma once

#include <SDL.h>

class CStreamClient;

// Writes one line: "<UTC time> - SDL: <text>\n" for SDL lines, "<UTC time> - <text>" for kbase
// spew text (which carries its own newline). Safe on every thread; file errors are silent.
void WriteLogLine(const char *pszText, bool bFromSDL);
// The SDL log output function; userdata is the running stream's CStreamClient (may be null).
void OnSDLLogOutput(void *pUserData, int nCategory, SDL_LogPriority ePriority, const char *pszMessage);
// The kbase spew hook.
int OnSpewOutput(int nType, const char *pszText);
// Hands a line to the client unless this thread is already inside a forward (a line logged by
// the client while it takes a line is written to the file but not forwarded again).
void ForwardLogToStreamClient(CStreamClient *pClient, int nLevel, const char *pszText);

// Installs OnSDLLogOutput with the client as its user data, keeping the current output function
// as the previous one (unless it already is OnSDLLogOutput); RemoveStreamClientLogHooks puts it
// back. One stream at a time.
void InstallStreamClientLogHooks(CStreamClient *pClient);
void RemoveStreamClientLogHooks();

// Tests: the folder the log is written to (null: the preferences folder), and starting the
// process-wide first-write state over.
void SetStreamClientLogFolderForTesting(const char *pszFolder);
void ResetStreamClientLogForTesting();
