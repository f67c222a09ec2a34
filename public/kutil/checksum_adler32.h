// An Adler-style checksum with a rolling update.
//
// The state holds the second sum s2 in the high 16 bits and the first sum s1 in the low 16 bits,
// both modulo 65521. Unlike RFC 1950 Adler-32 both sums start at 0 (RFC 1950 starts s1 at 1), so
// the values differ from RFC 1950 for the same data.
#pragma once

#include "kbase/ktypes.h"

// Checksum of the whole range, stored in *pState and returned; never fails, and a length of 0 or
// less gives 0.
uint32 Adler32Compute(uint32 *pState, const void *pData, int32 nLength);

// Moves the window by one byte: pOut is the byte that leaves, pIn the byte that enters (or null
// when none enters). nWindowLength is the window's length after the step. Stores and returns the
// checksum of the new window.
uint32 Adler32Roll(uint32 *pState, int32 nWindowLength, const uint8 *pOut, const uint8 *pIn);
