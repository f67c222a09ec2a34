// Cryptographic random bytes from the kernel.
#pragma once

#include <cstddef>

// Fills the whole buffer with bytes read from /dev/urandom. The device is opened once per process
// (read-only, close-on-exec); interrupted and short reads are retried until every byte has
// arrived. When the device cannot be opened or read, the failure is reported as a fatal assertion
// and the process aborts: the buffer is never handed back partly filled.
void ReadURandomBytes(void *pBuffer, size_t cubBuffer);
