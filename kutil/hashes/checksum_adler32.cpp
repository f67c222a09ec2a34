#include "kutil/checksum_adler32.h"

namespace {
constexpr uint32 k_nAdlerModulus = 65521;
// The largest run of bytes whose sums cannot overflow 32 bits before they are reduced.
constexpr int32 k_nAdlerRun = 5552;

// Remainder lifted into 0..65520 (C++ remainders round toward zero).
inline int32 ModAdler(int32 v)
{
    int32 r = v % static_cast<int32>(k_nAdlerModulus);
    return r < 0 ? r + static_cast<int32>(k_nAdlerModulus) : r;
}
} // namespace

uint32 Adler32Compute(uint32 *pState, const void *pData, int32 nLength)
{
    uint32 s1 = 0, s2 = 0;
    const uint8 *p = static_cast<const uint8 *>(pData);
    while (nLength > 0) {
        int32 nRun = nLength < k_nAdlerRun ? nLength : k_nAdlerRun;
        nLength -= nRun;
        while (nRun--) {
            s1 += *p++;
            s2 += s1;
        }
        s1 %= k_nAdlerModulus;
        s2 %= k_nAdlerModulus;
    }
    uint32 state = (s2 << 16) | s1;
    if (pState)
        *pState = state;
    return state;
}

uint32 Adler32Roll(uint32 *pState, int32 nWindowLength, const uint8 *pOut, const uint8 *pIn)
{
    int32 s1 = static_cast<int32>(*pState & 0xFFFF);
    int32 s2 = static_cast<int32>(*pState >> 16);
    int32 out = *pOut;
    // The products stay inside 32 bits: the window is at most 2^31 bytes and out at most 255, so
    // reduce the window length first.
    int32 n = ModAdler(nWindowLength);
    if (pIn) {
        s1 = ModAdler(s1 - out + *pIn);
        s2 = ModAdler(s2 - ModAdler(n * out) + s1);
    } else {
        s1 = ModAdler(s1 - out);
        s2 = ModAdler(s2 - ModAdler((n + 1) * out));
    }
    *pState = (static_cast<uint32>(s2) << 16) | static_cast<uint32>(s1);
    return *pState;
}
