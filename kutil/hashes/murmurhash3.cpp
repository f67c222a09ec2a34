#include "kutil/murmurhash3.h"

#include <cstring>

namespace {
inline uint32 Rotl32(uint32 x, int r) { return (x << r) | (x >> (32 - r)); }
inline uint64 Rotl64(uint64 x, int r) { return (x << r) | (x >> (64 - r)); }

inline uint32 Fmix32(uint32 h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6B;
    h ^= h >> 13;
    h *= 0xC2B2AE35;
    h ^= h >> 16;
    return h;
}

inline uint64 Fmix64(uint64 k)
{
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ull;
    k ^= k >> 33;
    return k;
}
} // namespace

uint32 MurmurHash3_32(const void *pData, uint64 nLength, uint32 nSeed, bool bCaseFold)
{
    const uint8 *p = static_cast<const uint8 *>(pData);
    const uint32 nMask = bCaseFold ? 0xDFDFDFDFu : 0xFFFFFFFFu;
    const uint32 c1 = 0xCC9E2D51, c2 = 0x1B873593;
    uint32 h = nSeed;

    uint64 nBlocks = nLength / 4;
    for (uint64 i = 0; i < nBlocks; ++i) {
        uint32 k;
        memcpy(&k, p + 4 * i, 4);
        k &= nMask;
        k *= c1;
        k = Rotl32(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl32(h, 13);
        h = h * 5 + 0xE6546B64;
    }

    const uint8 *tail = p + nBlocks * 4;
    uint32 k = 0;
    switch (nLength & 3) {
    case 3: k ^= uint32(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= uint32(tail[1]) << 8; [[fallthrough]];
    case 1:
        k ^= tail[0];
        k &= nMask;
        k *= c1;
        k = Rotl32(k, 15);
        k *= c2;
        h ^= k;
    }
    h ^= static_cast<uint32>(nLength);
    return Fmix32(h);
}

void MurmurHash3_x64_128(const void *pData, int32 nLength, uint32 nSeed, uint64 pOut[2])
{
    const uint8 *p = static_cast<const uint8 *>(pData);
    const uint64 len = nLength > 0 ? static_cast<uint64>(nLength) : 0;
    const uint64 nBlocks = len / 16;
    uint64 h1 = nSeed, h2 = nSeed;
    const uint64 c1 = 0x87C37B91114253D5ull, c2 = 0x4CF5AD432745937Full;

    for (uint64 i = 0; i < nBlocks; ++i) {
        uint64 k1, k2;
        memcpy(&k1, p + 16 * i, 8);
        memcpy(&k2, p + 16 * i + 8, 8);
        k1 *= c1; k1 = Rotl64(k1, 31); k1 *= c2; h1 ^= k1;
        h1 = Rotl64(h1, 27); h1 += h2; h1 = h1 * 5 + 0x52DCE729;
        k2 *= c2; k2 = Rotl64(k2, 33); k2 *= c1; h2 ^= k2;
        h2 = Rotl64(h2, 31); h2 += h1; h2 = h2 * 5 + 0x38495AB5;
    }

    const uint8 *tail = p + nBlocks * 16;
    uint64 k1 = 0, k2 = 0;
    switch (len & 15) {
    case 15: k2 ^= uint64(tail[14]) << 48; [[fallthrough]];
    case 14: k2 ^= uint64(tail[13]) << 40; [[fallthrough]];
    case 13: k2 ^= uint64(tail[12]) << 32; [[fallthrough]];
    case 12: k2 ^= uint64(tail[11]) << 24; [[fallthrough]];
    case 11: k2 ^= uint64(tail[10]) << 16; [[fallthrough]];
    case 10: k2 ^= uint64(tail[9]) << 8; [[fallthrough]];
    case 9:
        k2 ^= uint64(tail[8]);
        k2 *= c2; k2 = Rotl64(k2, 33); k2 *= c1; h2 ^= k2;
        [[fallthrough]];
    case 8: k1 ^= uint64(tail[7]) << 56; [[fallthrough]];
    case 7: k1 ^= uint64(tail[6]) << 48; [[fallthrough]];
    case 6: k1 ^= uint64(tail[5]) << 40; [[fallthrough]];
    case 5: k1 ^= uint64(tail[4]) << 32; [[fallthrough]];
    case 4: k1 ^= uint64(tail[3]) << 24; [[fallthrough]];
    case 3: k1 ^= uint64(tail[2]) << 16; [[fallthrough]];
    case 2: k1 ^= uint64(tail[1]) << 8; [[fallthrough]];
    case 1:
        k1 ^= uint64(tail[0]);
        k1 *= c1; k1 = Rotl64(k1, 31); k1 *= c2; h1 ^= k1;
    }

    h1 ^= len;
    h2 ^= len;
    h1 += h2;
    h2 += h1;
    h1 = Fmix64(h1);
    h2 = Fmix64(h2);
    h1 += h2;
    h2 += h1;
    pOut[0] = h1;
    pOut[1] = h2;
}

namespace {
constexpr uint8 k_PearsonTable[256] = {
    0x83, 0xB8, 0x92, 0x2A, 0x7C, 0x8E, 0xE2, 0x4C, 0x08, 0x87, 0xD7, 0x74, 0xE4, 0x31, 0x90, 0xE7,
    0xEE, 0x19, 0x9C, 0x7D, 0x80, 0x57, 0xDF, 0x26, 0x62, 0x7A, 0x69, 0x04, 0x23, 0xB4, 0xBC, 0xA0,
    0xB3, 0x3B, 0xDA, 0x00, 0xC0, 0xCF, 0xD1, 0x96, 0xE3, 0x8F, 0x8C, 0xA1, 0x49, 0x54, 0x6F, 0xA2,
    0xEF, 0x4A, 0xD2, 0xC3, 0x0F, 0xE1, 0x68, 0xDD, 0xF5, 0x0C, 0x48, 0x2F, 0x6D, 0xBB, 0x28, 0xB2,
    0xD0, 0x38, 0xBE, 0xC1, 0x7E, 0x5F, 0x21, 0x2D, 0xB1, 0xAA, 0xBA, 0x7B, 0xCA, 0x95, 0x3C, 0xC2,
    0xA8, 0x66, 0x47, 0x94, 0x2E, 0x79, 0x34, 0x77, 0xC4, 0xF7, 0x7F, 0x91, 0x4B, 0x4F, 0x3D, 0xFE,
    0x09, 0x2C, 0x17, 0xD3, 0x12, 0xAF, 0xFB, 0x82, 0xCB, 0x6C, 0x55, 0xA7, 0x1D, 0xFA, 0x8A, 0xB6,
    0x65, 0xD5, 0x9F, 0x5C, 0x24, 0x0A, 0x56, 0x20, 0xB0, 0x50, 0x11, 0x86, 0xB5, 0x72, 0x40, 0xA5,
    0x59, 0x44, 0x06, 0x0E, 0xCD, 0x89, 0x75, 0x07, 0x27, 0x84, 0x1A, 0x13, 0xD6, 0x63, 0xA6, 0xA3,
    0x45, 0xAE, 0x9D, 0x64, 0xC9, 0x76, 0x02, 0x1C, 0xEB, 0xEC, 0x8B, 0xF4, 0x46, 0x14, 0x9B, 0x52,
    0x33, 0x9A, 0x73, 0x5E, 0x5D, 0x53, 0x88, 0x1B, 0xC6, 0x2B, 0x32, 0xF3, 0xB7, 0x99, 0x35, 0xCE,
    0x4D, 0x37, 0x39, 0x03, 0xDC, 0x93, 0xFD, 0x6E, 0x25, 0xF6, 0x61, 0x0D, 0x78, 0x67, 0x5B, 0xA9,
    0x3A, 0x0B, 0x85, 0x16, 0x98, 0xBD, 0xDE, 0x97, 0x8D, 0x58, 0xE0, 0x01, 0x30, 0xBF, 0xF9, 0xAD,
    0x6A, 0x71, 0xFC, 0xAC, 0xE8, 0x42, 0xDB, 0x60, 0xED, 0x15, 0xE9, 0x3E, 0xF2, 0x36, 0xE6, 0x41,
    0x4E, 0xF8, 0x10, 0x29, 0x1F, 0xC8, 0x5A, 0x70, 0xFF, 0xAB, 0xA4, 0x18, 0xC7, 0x51, 0xD4, 0xC5,
    0xB9, 0x43, 0x05, 0xEA, 0x1E, 0x81, 0xD8, 0x3F, 0xCC, 0x9E, 0xD9, 0xE5, 0x6B, 0xF0, 0xF1, 0x22,
};

template <bool bCaseless>
uint16 PearsonHash16(const char *psz)
{
    auto next = [](const char *&p) -> uint8 {
        uint8 c = static_cast<uint8>(*p++);
        if (bCaseless && c >= 'a' && c <= 'z')
            c = static_cast<uint8>(c - 'a' + 'A');
        return c;
    };
    uint8 hi = 0, lo = 0;
    if (!psz)
        return 0;
    while (*psz) {
        hi = k_PearsonTable[hi ^ next(psz)];
        if (!*psz)
            break;
        lo = k_PearsonTable[lo ^ next(psz)];
    }
    return static_cast<uint16>((hi << 8) | lo);
}
} // namespace

uint16 HashString16(const char *pszText) { return PearsonHash16<false>(pszText); }
uint16 HashStringCaseless16(const char *pszText) { return PearsonHash16<true>(pszText); }
