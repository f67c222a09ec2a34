// MD5 (RFC 1321) with an incremental interface. The program's own code, not the crypto layer's.
#pragma once

#include "kbase/ktypes.h"

constexpr int MD5_DIGEST_LENGTH = 16;

struct MD5Context {
    uint32 buf[4];  // chaining words A, B, C, D
    uint32 bits[2]; // message length in bits, low word first
    uint8 in[64];   // partial input block
};

void MD5Init(MD5Context *pContext);
void MD5Update(MD5Context *pContext, const uint8 *pData, uint32 nLength);
// Pads, writes the 16-byte digest and then zeroes the whole context.
void MD5Final(uint8 digest[MD5_DIGEST_LENGTH], MD5Context *pContext);
// The compression function over one 64-byte block.
void MD5Transform(uint32 buf[4], const uint8 *pBlock);

// Lower-case hex of the first nHashLength bytes (at most 31 fit) in one static buffer that every
// caller shares and the next call overwrites; never null. Longer hashes are cut to 31 bytes
// (after a failed assertion), a null or empty one gives "".
char *MD5ToHexText(const uint8 *pHash, int nHashLength);

// The MD5 of the seed's four little-endian bytes; bytes 6-9 of the digest as a little-endian word.
// Never fails.
uint32 MD5RandomFromSeed(uint32 nSeed);
