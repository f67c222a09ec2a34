// CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320) and CRC-32C (Castagnoli, reflected
// polynomial 0x82F63B78).
//
// The caller owns the running CRC register: Crc32Init sets it to 0xFFFFFFFF, the updates work on
// it in place and Crc32Finish inverts every bit. The one-call forms do all three steps. Lengths
// are signed 32-bit; a length of 0 or less leaves the register unchanged.
//
// The portable core uses slicing-by-4 tables and 8-byte steps on aligned data. CRC-32C also has
// a path on the SSE4.2 crc32 instruction (three lanes side by side, joined by carry-less
// multiplies where PCLMULQDQ is present) and, for buffers of 128 bytes and more where AVX-512
// (with VBMI) and VPCLMULQDQ are present, carry-less-multiply folding (from 1536 bytes with three
// crc32 lanes beside it). Where AVX2 and VPCLMULQDQ are present without AVX-512, buffers of 256
// bytes and more fold 256 bits at a time with three crc32 lanes beside it. The path is chosen
// once from the CPU; every path gives the same value for every input.
#pragma once

#include "kbase/ktypes.h"

typedef uint32 CRC32_t;

// The read-only table sets: entries 0-1023 are the four 256-entry CRC-32C tables, entries
// 1024-2047 the four CRC-32 tables. Table 0 of a set is the ordinary reflected byte table, and
// table k is T_k[i] = (T_(k-1)[i] >> 8) ^ T_0[T_(k-1)[i] & 0xFF].
extern const uint32 g_CrcTables[2048];
constexpr const uint32 *k_pCrc32cTableSet = &g_CrcTables[0];
constexpr const uint32 *k_pCrc32TableSet = &g_CrcTables[1024];

void Crc32Init(CRC32_t *pCrc);
void Crc32Update(CRC32_t *pCrc, const void *pData, int32 nLength);
void Crc32Finish(CRC32_t *pCrc);
// Never fails; 0 for an empty buffer.
CRC32_t Crc32OfBuffer(const void *pData, int32 nLength);

void Crc32cUpdate(CRC32_t *pCrc, const void *pData, int32 nLength);
// 0 for an empty buffer.
CRC32_t Crc32cOfBuffer(const void *pData, int32 nLength);

// Entry of the CRC-32 byte table (table 0 of the IEEE set); never fails.
uint32 Crc32TableEntry(uint8 nByte);

// The common table-driven core of both CRCs; pTableSet is k_pCrc32cTableSet or k_pCrc32TableSet.
void Crc32UpdateSliced(CRC32_t *pCrc, const void *pData, int32 nLength, const uint32 *pTableSet);

// True when this CPU runs CRC-32C on the crc32 instruction (SSE4.2).
bool BCrc32cHasHardwarePath();
// The instruction path itself; only valid when BCrc32cHasHardwarePath() is true. Crc32cUpdate
// calls it on such CPUs; it is public so that both paths can be compared.
void Crc32cUpdateHardware(CRC32_t *pCrc, const void *pData, int32 nLength);

// The instruction path with its three lanes sized to the buffer (up to 1 KiB each) and joined by
// carry-less multiplies; only valid when BCrc32cHasJoinedLanesPath() is true (SSE4.2 and
// PCLMULQDQ). Crc32cUpdate calls it on such CPUs when neither folding path is there, and below
// the 256-bit folding's threshold. Public so that every path can be compared. The question is
// answered once from the CPU: false where an instruction is missing.
bool BCrc32cHasJoinedLanesPath();
void Crc32cUpdateJoinedLanes(CRC32_t *pCrc, const void *pData, int32 nLength);

// The folding path; only valid when BCrc32cHasWideFoldingPath() is true (SSE4.2, PCLMULQDQ,
// AVX-512 F/BW/VL/VBMI and VPCLMULQDQ). It takes the crc32 instruction path for buffers too
// short to gain (under 128 bytes).
// Public so that every path can be compared. False where an instruction is missing.
bool BCrc32cHasWideFoldingPath();
void Crc32cUpdateWideFolding(CRC32_t *pCrc, const void *pData, int32 nLength);

// The 256-bit folding path with crc32 lanes beside it; only valid when BCrc32cHasFolding256Path()
// is true (SSE4.2, PCLMULQDQ, AVX2 and VPCLMULQDQ). Crc32cUpdate calls it on such CPUs when wide
// folding is not there. It takes the joined lanes for buffers too short to gain (under 256
// bytes). Public so that every path can be compared. False where an instruction is missing.
bool BCrc32cHasFolding256Path();
void Crc32cUpdateFolding256(CRC32_t *pCrc, const void *pData, int32 nLength);
