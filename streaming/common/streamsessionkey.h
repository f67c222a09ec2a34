// Session keys given as hex text in a file or on standard input, so that the key is not on a
// command line, where every local user can read it (/proc/PID/cmdline).
#pragma once

#include <string>
#include <vector>

#include "kbase/ktypes.h"

// Largest key file read: a key is at most a few dozen hex digits and a line break.
constexpr int k_cubMaxSessionKeyFile = 1024;

// Reads the hex text of a session key from the file at pszPath, or from standard input when
// pszPath is "-" (read to its end), without the white space around it. A file must be a regular
// file that no one but its owner can read (mode 0600 or stricter); a symbolic link is refused.
// False with a reason in *pError (which never holds key material): it cannot be read, it is too
// large, or its mode lets others read it; *psHex is then empty. The caller should clear *psHex
// once it is done with it.
bool BReadSessionKeyText(const char *pszPath, std::string *psHex, std::string *pError);

// Decodes a session key of the stream client: exactly 32 or 64 hex digits (16 or 32 bytes).
// False with a reason in *pError, *pKey emptied.
bool BParseStreamSessionKeyHex(const std::string &sHex, std::vector<uint8> *pKey, std::string *pError);
