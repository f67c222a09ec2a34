// The stream client's log: every SDL log line of the process goes to streaming_client.log in the
// preferences folder (the previous file becomes streaming_client.log.last on the first line of
// the process) and to the running stream's session client, which sends it to the host.
//
// A faulty host must not be able to fill the disk through it: lines of one kind past a budget
// are left out and counted (CLogRepeatLimiter), and a log that reaches
// k_cbStreamClientLogFileLimit becomes streaming_client.log.1 and a new one starts, so the
// folder holds at most the current log, its older part and the previous run's log.
#pragma once

#include <SDL.h>

#include "kbase/ktypes.h"

constexpr int64 k_cbStreamClientLogFileLimit = 8ll << 20;

class CStreamClient;

// Writes one line: "<UTC time> - SDL: <text>\n" for SDL lines, "<UTC time> - <text>" for kbase
// spew text (which carries its own newline). A log already at its size limit is moved aside
// first. Safe on every thread; file errors are silent (the line is lost).
void WriteLogLine(const char *pszText, bool bFromSDL);
// The SDL log output function; userdata is the running stream's CStreamClient (may be null). A
// line the repeat limit leaves out goes nowhere (file, client, previous output function).
void OnSDLLogOutput(void *pUserData, int nCategory, SDL_LogPriority ePriority, const char *pszMessage);
// The kbase spew hook, under the same repeat limit: 0 for spew type 2, otherwise 1 (also for a
// line the limit leaves out). The kbase layer keeps no hook, so nothing calls it there.
int OnSpewOutput(int nType, const char *pszText);
// Hands a line to the client unless this thread is already inside a forward (a line logged by
// the client while it takes a line is written to the file but not forwarded again).
void ForwardLogToStreamClient(CStreamClient *pClient, int nLevel, const char *pszText);

// Installs OnSDLLogOutput with the client as its user data, keeping the current output function
// as the previous one (unless it already is OnSDLLogOutput); RemoveStreamClientLogHooks puts it
// back, after passing on the counts of lines the stream left out. One stream at a time.
void InstallStreamClientLogHooks(CStreamClient *pClient);
void RemoveStreamClientLogHooks();

// Tests: the folder the log is written to (null: the preferences folder), and starting the
// process-wide first-write state (and the repeat limit) over.
void SetStreamClientLogFolderForTesting(const char *pszFolder);
void ResetStreamClientLogForTesting();
