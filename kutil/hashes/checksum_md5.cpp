#include "kutil/checksum_md5.h"

#include <bit>
#include <cstring>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

namespace {


inline uint32 LoadLE32(const uint8 *p)
{
    uint32 v;
    memcpy(&v, p, 4);
    return v;
}

inline void StoreLE32(uint8 *p, uint32 v) { memcpy(p, &v, 4); }

constexpr uint32 k_MD5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int k_MD5Shifts[4][4] = { { 7, 12, 17, 22 }, { 5, 9, 14, 20 }, { 4, 11, 16, 23 }, { 6, 10, 15, 21 } };

} // namespace

void MD5Transform(uint32 buf[4], const uint8 *pBlock)
{
    uint32 x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE32(pBlock + 4 * i);
    uint32 a = buf[0], b = buf[1], c = buf[2], d = buf[3];
    for (int i = 0; i < 64; ++i) {
        uint32 f;
        int g;
        switch (i / 16) {
        case 0: f = d ^ (b & (c ^ d)); g = i; break;
        case 1: f = c ^ (d & (b ^ c)); g = (5 * i + 1) & 15; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) & 15; break;
        default: f = c ^ (b | ~d); g = (7 * i) & 15; break;
        }
        uint32 t = d;
        d = c;
        c = b;
        b = b + std::rotl(a + f + k_MD5Sines[i] + x[g], k_MD5Shifts[i / 16][i & 3]);
        a = t;
    }
    buf[0] += a;
    buf[1] += b;
    buf[2] += c;
    buf[3] += d;
}

void MD5Init(MD5Context *ctx)
{
    ctx->buf[0] = 0x67452301;
    ctx->buf[1] = 0xefcdab89;
    ctx->buf[2] = 0x98badcfe;
    ctx->buf[3] = 0x10325476;
    ctx->bits[0] = 0;
    ctx->bits[1] = 0;
}

void MD5Update(MD5Context *ctx, const uint8 *pData, uint32 nLength)
{
    uint32 t = ctx->bits[0];
    ctx->bits[0] = t + (nLength << 3);
    if (ctx->bits[0] < t)
        ctx->bits[1]++;
    ctx->bits[1] += nLength >> 29;

    uint32 nHave = (t >> 3) & 0x3f;
    if (nHave) {
        uint32 nNeed = 64 - nHave;
        if (nLength < nNeed) {
            memcpy(ctx->in + nHave, pData, nLength);
            return;
        }
        memcpy(ctx->in + nHave, pData, nNeed);
        MD5Transform(ctx->buf, ctx->in);
        pData += nNeed;
        nLength -= nNeed;
    }
    while (nLength >= 64) {
        MD5Transform(ctx->buf, pData);
        pData += 64;
        nLength -= 64;
    }
    if (nLength)
        memcpy(ctx->in, pData, nLength);
}

void MD5Final(uint8 digest[MD5_DIGEST_LENGTH], MD5Context *ctx)
{
    uint32 nHave = (ctx->bits[0] >> 3) & 0x3f;
    uint8 *p = ctx->in + nHave;
    *p++ = 0x80;
    uint32 nFree = 64 - 1 - nHave;
    if (nFree < 8) {
        memset(p, 0, nFree);
        MD5Transform(ctx->buf, ctx->in);
        memset(ctx->in, 0, 56);
    } else {
        memset(p, 0, nFree - 8);
    }
    StoreLE32(ctx->in + 56, ctx->bits[0]);
    StoreLE32(ctx->in + 60, ctx->bits[1]);
    MD5Transform(ctx->buf, ctx->in);
    for (int i = 0; i < 4; ++i)
        StoreLE32(digest + 4 * i, ctx->buf[i]);
    memset(ctx, 0, sizeof(*ctx));
}

char *MD5ToHexText(const uint8 *pHash, int nHashLength)
{
    static char s_szText[64];
    if (nHashLength > 32)
        AssertFailed("../../src/kutil/checksum_md5", __LINE__, "hashlen <= 32");
    V_binarytohex(pHash, nHashLength, s_szText, sizeof(s_szText));
    return s_szText;
}

uint32 MD5RandomFromSeed(uint32 nSeed)
{
    uint8 seedBytes[4];
    StoreLE32(seedBytes, nSeed);
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, seedBytes, sizeof(seedBytes));
    uint8 digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &ctx);
    return LoadLE32(digest + 6);
}
