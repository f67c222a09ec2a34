// The stream client's argument list as the shell builds it for a hand-over: the fixed head, the
// tokens of streaming_args.txt, and the connection's options. Pure functions on UTF-8 strings, so
// the rules are tested without Qt or a window.
#pragma once

#include <string>
#include <vector>

#include "kbase/ktypes.h"

// The first element of every list the shell hands over; the shell loop runs no other list.
constexpr const char *k_pszStreamingClientCommand = "streaming_client";

// Whether ch is white space as the shell's text tokenizer sees it: tab, line feed, vertical tab,
// form feed, carriage return, U+0085 and every Unicode space separator (U+0020, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool BIsArgumentSpace(char32_t ch);

// Splits the text of streaming_args.txt (UTF-8) into tokens after trimming white space at both
// ends: a backslash makes the next character literal (a trailing one is dropped), a double quote
// toggles quoting and is not copied, white space outside quotes ends a token. Empty tokens never
// appear. Invalid UTF-8 bytes become U+FFFD. Never fails.
std::vector<std::string> TokenizeStreamingArgs(const std::string &sText);

// Appends every element of from whose length is not 0, in order.
void AppendNonEmptyArguments(std::vector<std::string> &to, const std::vector<std::string> &from);

// The nine-element head: "streaming_client", --settings, --stats and --qrn_config with their
// files in sPrefFolder (which ends in a separator), and --audio-buffer-size sAudioBufferSize.
// Never fails: always nine elements. An empty folder (no preferences folder) gives empty paths,
// which the stream client reads and writes as no file (never a file in the current folder);
// an empty size is kept as given.
std::vector<std::string> BuildStreamingClientBaseArgs(const std::string &sPrefFolder, const std::string &sAudioBufferSize);

// The file in the preferences folder (mode 0700) through which the shell hands the session key's
// hex text to the stream client (--key-file, the file 0600): a key on the command line can be
// read by every local user. The shell removes it once the stream client returned.
constexpr const char *k_pszSessionKeyFileName = "session_key.txt";

// The connection's part of a hand-over: --transport NAME --kelvoid ID --server ADDRESS, then
// --relay and --cert when given, then --key-file and sKeyFile (the file holding the session key;
// both left out when sKeyFile is empty). False (and *pvecArgs untouched) when sTransportName is
// empty: a transport the stream client cannot name would leave "--transport" followed by
// "--kelvoid", which it refuses.
bool BBuildConnectionArgs(const std::string &sTransportName, uint64 unKelvoID, const std::string &sServer,
                          const std::string &sRelay, const std::string &sCert, const std::string &sKeyFile,
                          std::vector<std::string> *pvecArgs);
