// The program's entry and the shell loop: main alternates a fresh Qt shell and the stream client
// in one process and one thread. The shell leaves an argument list and quits; the loop destroys
// the shell, runs the stream client with the list and builds a new shell afterwards.
#pragma once

#include <QString>

// The stream client's entry (the real one, or a stand-in in tests). argv[0] is
// "streaming_client" and argv[argc] is null.
typedef int (*RunStreamingClientFn_t)(int argc, char **argv);

// The whole program after the process start-up: "kelvolink streaming_client ARGS..." runs the
// stream client with that list directly, writes to standard error what its message boxes could
// not show (streamendreport.h) and returns its exit code; every other command line
// runs the shell's options and the shell loop and returns 0; 2 (after one line on standard error)
// when there is no display for the shell, at the start or when a shell would come back after a
// stream; or the stream client's 128 and the signal's number when SIGINT or SIGTERM ended a
// stream, which ends the program (no shell comes back).
int ShellMain(int argc, char **argv, RunStreamingClientFn_t pfnRunStreamingClient);

// Runs the list the last shell left, once. bNotRun is set on entry and cleared right before the
// stream client runs. False when there was no list or its first element is not
// "streaming_client" (the list is dropped either way). The hand-over's session key file is
// removed after the run or the drop, and the process's language is what it was before the run.
// What the run's message boxes could not show is left in g_PendingStreamEndMessages for the next
// shell (with --autoconnect, where none comes, the shell loop writes it to standard error).
// pnStreamExit, when given, gets the stream client's exit code when it ran (left alone otherwise).
bool RunPendingStreamingCommand(bool &bNotRun, RunStreamingClientFn_t pfnRunStreamingClient,
                                int *pnStreamExit = nullptr);

// A modal two-button SDL message box; true only when it showed and the accept button was chosen.
bool ShowQuestionMessageBox(const QString &sTitle, const QString &sMessage, const QString &sAccept, const QString &sReject);
