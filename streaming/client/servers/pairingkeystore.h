// The pairing key files: one 32-byte key per host and host account, kept as 64 lower-case hex
// digits and a newline in <prefs>/<client id hex>/<account id hex>/secret_key.txt (a legacy key
// sits directly in the client id's folder and is only read). The key is a secret held in clear
// on disk, so the file is written mode 0600 under a temporary name and renamed into place, in
// folders made mode 0700.
#pragma once

#include <string>
#include <vector>

#include "kbase/ktypes.h"

constexpr uint32 k_cubPairingKey = 32;

// Zeroes key material in a way the compiler keeps.
void WipePairingSecret(void *p, size_t cub);

// Names relative to the preferences folder (never fail: any ids give a name).
std::string PairingKeyFileName(uint64 ulClientID, uint64 ulKelvoID);
std::string LegacyPairingKeyFileName(uint64 ulClientID);

// The file's text for a key: two lower-case hex digits a byte and "\n" (never fails; an empty
// key gives "\n" alone).
std::string PairingKeyText(const std::vector<uint8> &key);
// Decodes the first 64 characters (either case; what follows is ignored). False when there are
// fewer, one is not a hex digit, or the first byte is 0 (such a key counts as missing).
bool BParsePairingKeyText(const char *pchText, size_t cchText, std::vector<uint8> *pKey);

// Reads a key file of at most a few KiB; false when it is missing or does not hold a key.
bool BReadPairingKeyFile(const std::string &sPath, std::vector<uint8> *pKey);

// Writes sData to sFolder + sRelativeName: every folder of the relative name is made mode 0700
// (and set to 0700 when it already exists), the data goes to a temporary file of mode 0600 in
// the same folder, which is then renamed over the target. The relative name's parts must be
// plain names (no "..", no empty part). False, with the target untouched, on any failure.
bool BWritePrivateFileAtomic(const std::string &sFolder, const std::string &sRelativeName, const std::string &sData);
