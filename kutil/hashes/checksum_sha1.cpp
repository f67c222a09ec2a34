#include "kutil/checksum_sha1.h"

#include <bit>
#include <cstring>

namespace {

inline uint32 LoadBE32(const uint8 *p)
{
    return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | uint32(p[3]);
}

inline void StoreBE32(uint8 *p, uint32 v)
{
    p[0] = uint8(v >> 24);
    p[1] = uint8(v >> 16);
    p[2] = uint8(v >> 8);
    p[3] = uint8(v);
}
} // namespace

CSha1Hash::CSha1Hash()
{
    memset(m_Digest, 0, sizeof(m_Digest));
    memset(m_Buffer, 0, sizeof(m_Buffer));
    memset(m_WorkBlock, 0, sizeof(m_WorkBlock));
    m_pBlock = m_WorkBlock;
    Reset();
}

void CSha1Hash::Reset()
{
    m_State[0] = 0x67452301;
    m_State[1] = 0xEFCDAB89;
    m_State[2] = 0x98BADCFE;
    m_State[3] = 0x10325476;
    m_State[4] = 0xC3D2E1F0;
    m_Count[0] = 0;
    m_Count[1] = 0;
}

void CSha1Hash::Transform(const uint8 *pBlock)
{
    // The block is copied and byte-swapped into the work block, so the caller's data is never
    // modified.
    uint32 *w = m_pBlock;
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBE32(pBlock + 4 * i);

    uint32 a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3], e = m_State[4];
    for (int i = 0; i < 80; ++i) {
        uint32 wi;
        if (i < 16) {
            wi = w[i];
        } else {
            wi = std::rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
            w[i & 15] = wi;
        }
        uint32 f, k;
        if (i < 20) {
            f = d ^ (b & (c ^ d));
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (d & (b | c));
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32 t = std::rotl(a, 5) + f + e + k + wi;
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = t;
    }
    m_State[0] += a;
    m_State[1] += b;
    m_State[2] += c;
    m_State[3] += d;
    m_State[4] += e;
}

void CSha1Hash::Update(const void *pData, uint32 nLength)
{
    const uint8 *p = static_cast<const uint8 *>(pData);
    uint32 nHave = (m_Count[0] >> 3) & 63;
    uint32 t = m_Count[0];
    m_Count[0] = t + (nLength << 3);
    if (m_Count[0] < t)
        m_Count[1]++;
    m_Count[1] += nLength >> 29;

    if (nHave + nLength < 64) {
        memcpy(m_Buffer + nHave, p, nLength);
        return;
    }
    uint32 i = 0;
    if (nHave) {
        i = 64 - nHave;
        memcpy(m_Buffer + nHave, p, i);
        Transform(m_Buffer);
    }
    for (; i + 63 < nLength; i += 64)
        Transform(p + i);
    memcpy(m_Buffer, p + i, nLength - i);
}

void CSha1Hash::Final()
{
    uint8 lengthBytes[8];
    StoreBE32(lengthBytes, m_Count[1]);
    StoreBE32(lengthBytes + 4, m_Count[0]);

    static const uint8 k_Pad80 = 0x80;
    static const uint8 k_Zero = 0;
    Update(&k_Pad80, 1);
    while ((m_Count[0] & 511) != 448)
        Update(&k_Zero, 1);
    Update(lengthBytes, 8);

    for (int i = 0; i < 5; ++i)
        StoreBE32(m_Digest + 4 * i, m_State[i]);

    // Leave no message state behind: wipe, then compress the wiped buffer once more so the work
    // block holds nothing of the message either.
    memset(m_Buffer, 0, sizeof(m_Buffer));
    memset(m_State, 0, sizeof(m_State));
    memset(m_Count, 0, sizeof(m_Count));
    Transform(m_Buffer);
}

void CSha1Hash::CopyDigest(uint8 *pDest) const
{
    memcpy(pDest, m_Digest, sizeof(m_Digest));
}

bool CSha1Hash::DigestToHexText(char *pText, int nTextSize) const
{
    if (nTextSize <= 2 * k_cubSha1Digest) {
        if (nTextSize > 0 && pText)
            pText[0] = '\0';
        return false;
    }
    static const char k_Hex[] = "0123456789ABCDEF";
    for (int i = 0; i < k_cubSha1Digest; ++i) {
        pText[2 * i] = k_Hex[m_Digest[i] >> 4];
        pText[2 * i + 1] = k_Hex[m_Digest[i] & 15];
    }
    pText[2 * k_cubSha1Digest] = '\0';
    return true;
}
