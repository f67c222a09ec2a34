// The networking library's one home for unsigned LEB128 varints (seven value bits per byte,
// lowest group first, bit 7 set on every byte but the last) and for widening a number sent as
// its low 16 or 32 bits back to the 64-bit value nearest to the one the receiver expects; and the
// fixed-width little-endian writers the router packets use.
// Everything here is a pure function of its arguments: no state, no allocation, any thread.
#pragma once

#include <cstdint>

namespace KelvoNetworkingSocketsLib {

// Writes n at p, lowest byte first (2 or 4 bytes).
inline void WriteLE16(uint8_t *p, uint16_t n)
{
    p[0] = uint8_t(n);
    p[1] = uint8_t(n >> 8);
}
inline void WriteLE32(uint8_t *p, uint32_t n)
{
    WriteLE16(p, uint16_t(n));
    WriteLE16(p + 2, uint16_t(n >> 16));
}

// Longest varints a reader accepts: 64-bit and 32-bit values.
constexpr int k_cbMaxVarint64 = 10;
constexpr int k_cbMaxVarint32 = 5;

// Bytes that v takes as a varint (1 to 10).
constexpr int VarintSize(uint64_t v)
{
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Writes v at p. Returns one past its last byte, or null when the varint would pass pEnd
// (bytes before pEnd may then have been written and mean nothing).
inline uint8_t *WriteVarint(uint8_t *p, const uint8_t *pEnd, uint64_t v)
{
    while (v >= 0x80) {
        if (p >= pEnd)
            return nullptr;
        *p++ = uint8_t(v | 0x80);
        v >>= 7;
    }
    if (p >= pEnd)
        return nullptr;
    *p++ = uint8_t(v);
    return p;
}

// Reads a varint of at most cbMax bytes that ends before pEnd into *pOut. Returns one past its
// last byte, or null (and *pOut untouched) when no terminating byte lies within both bounds.
// Value bits beyond bit 63 of a 10-byte varint are dropped.
inline const uint8_t *ReadVarint(const uint8_t *p, const uint8_t *pEnd, int cbMax, uint64_t *pOut)
{
    uint64_t v = 0;
    for (int i = 0; i < cbMax; ++i) {
        if (p >= pEnd)
            return nullptr;
        const uint8_t b = *p++;
        const int nShift = 7 * i;
        if (nShift < 64)
            v |= uint64_t(b & 0x7F) << nShift;
        if (!(b & 0x80)) {
            *pOut = v;
            return p;
        }
    }
    return nullptr;
}

// The value nearest to nReference whose low nBits (16 or 32) are nLowBits: the reference plus
// the signed nBits-wide difference of the low bits. Computed in unsigned arithmetic, so no
// input overflows; the caller checks the result's range.
inline int64_t WidenNearest(int64_t nReference, uint64_t nLowBits, int nBits)
{
    const uint64_t mask = (uint64_t(1) << nBits) - 1;
    uint64_t diff = (nLowBits - uint64_t(nReference)) & mask;
    if (diff & (uint64_t(1) << (nBits - 1)))
        diff |= ~mask; // sign-extend
    return int64_t(uint64_t(nReference) + diff);
}

// Little-endian fixed-width reads and writes of the low cb bytes (1 to 8).
inline uint64_t ReadLE(const uint8_t *p, int cb)
{
    uint64_t v = 0;
    for (int i = cb - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
inline uint8_t *WriteLE(uint8_t *p, uint64_t v, int cb)
{
    for (int i = 0; i < cb; ++i) {
        *p++ = uint8_t(v);
        v >>= 8;
    }
    return p;
}

} // namespace KelvoNetworkingSocketsLib
