// The one-time set-up of OpenSSL under the crypto layer and the hooks it installs.
//
// OpenSSL accepts replacement memory functions only before its first allocation, so the set-up
// must run before anything else touches OpenSSL (libcurl's global set-up included). Process
// start-up calls CCrypto::Init (or OpenSSLWrapper_Init) as its first step; the crypto layer also
// runs it before its own first OpenSSL call.
#pragma once

#include <cstddef>

#include "kbase/ktypes.h"

// Once per process: the set-up below, then the at-exit release of the lock table.
void OpenSSLWrapper_Init();
// The set-up steps, performed only by the caller that raises the reference count to 1.
void OpenSSLWrapper_InitOnce();
// At exit: drops the reference and releases the lock table on the last one.
void OpenSSLWrapper_Shutdown();

// Memory hooks: every block is counted by its usable size, and zeroed before it is freed. Null
// when the heap refuses (a reallocation then leaves the old block as it was); a reallocation to 0
// frees and gives null.
void *OpenSSLWrapper_Malloc(size_t cubSize, const char *pszFile, int nLine);
void *OpenSSLWrapper_Realloc(void *pOld, size_t cubSize, const char *pszFile, int nLine);
void OpenSSLWrapper_Free(void *pBlock, const char *pszFile, int nLine);

// Random method: every byte OpenSSL draws comes from /dev/urandom. Both never fail (always 1): a
// random source that cannot be read ends the process instead.
int OpenSSLWrapper_RandBytes(unsigned char *pubBuffer, int nBytes);
int OpenSSLWrapper_RandStatus();

// Called by the RSA operations on every exit with their name; reports nothing.
void OpenSSLWrapper_ReportErrors(const char *pszOperation);

// Observations of the set-up, for start-up checks and tests; none can fail. Before the set-up
// ran they read 0, false and -1.
int64 OpenSSLWrapper_GetAllocatedBytes();      // bytes OpenSSL currently holds through the hooks
bool OpenSSLWrapper_BMemoryHooksInstalled();   // false when OpenSSL had allocated before the set-up
uint64 OpenSSLWrapper_GetRandBytesCalls();     // calls of the random method so far; never fails
int OpenSSLWrapper_GetExDataIndexContext();    // "COpenSSLContext"; -1 when OpenSSL gave none
int OpenSSLWrapper_GetExDataIndexConnection(); // "COpenSSLConnection"; -1 when OpenSSL gave none
