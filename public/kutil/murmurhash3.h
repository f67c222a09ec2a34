// MurmurHash3, x86 32-bit and x64 128-bit, as published, and the 16-bit Pearson string hashes.
#pragma once

#include "kbase/ktypes.h"

// The seed of the program's hash tables.
constexpr uint32 k_nMurmurHashTableSeed = 1047;

// MurmurHash3_x86_32. With bCaseFold every 4-byte block and the tail are ANDed with 0xDFDFDFDF
// before mixing (bit 5 of every byte cleared), so letters hash alike in either case, as do all
// other byte pairs that differ only in bit 5. The length mixed in is the low 32 bits of nLength.
// Never fails.
uint32 MurmurHash3_32(const void *pData, uint64 nLength, uint32 nSeed, bool bCaseFold);

// MurmurHash3_x64_128: pOut[0] = h1, pOut[1] = h2.
void MurmurHash3_x64_128(const void *pData, int32 nLength, uint32 nSeed, uint64 pOut[2]);

// 16-bit Pearson hash of a NUL-terminated text; the caseless form maps 'a'..'z' to 'A'..'Z'.
// Never fails; 0 for a null or empty text.
uint16 HashString16(const char *pszText);
uint16 HashStringCaseless16(const char *pszText);
