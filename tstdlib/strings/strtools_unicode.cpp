// Conversions between UTF-8, UTF-16 and UTF-32, validation, counting and stepping.
//
// One validity rule and one replacement ('?') for every converter. Sizes and results are bytes,
// terminator included. A CESU-8 surrogate pair (two 3-byte sequences) is joined by the decoder;
// only V_IsValidUTF8 rejects that form.
#include <climits>
#include <cwchar>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

static constexpr int32 k_cpReplacement = 0x3F;

bool V_IsValidCodePoint(int32 cp)
{
    if (cp < 0 || cp > 0x10FFFF)
        return false;
    if (cp >= 0xD800 && cp <= 0xDFFF)
        return false;
    if ((cp & 0xFFFF) > 0xFFFD)
        return false;
    if (cp >= 0xFDD0 && cp <= 0xFDEF)
        return false;
    return true;
}

int V_UTF8CharLength(int32 cp)
{
    if ((uint32)cp < 0x80)
        return 1;
    if ((uint32)cp < 0x800)
        return 2;
    if ((uint32)cp < 0x10000)
        return 3;
    return 4;
}

int V_UTF16CharLength(int32 cp) { return (uint32)cp < 0x10000 ? 1 : 2; }

int V_UTF32CharToUTF8(int32 cp, char *pOut)
{
    uint32 c = (uint32)cp;
    if (c < 0x80) {
        pOut[0] = (char)c;
        return 1;
    }
    if (c < 0x800) {
        pOut[0] = (char)(0xC0 | (c >> 6));
        pOut[1] = (char)(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        pOut[0] = (char)(0xE0 | (c >> 12));
        pOut[1] = (char)(0x80 | ((c >> 6) & 0x3F));
        pOut[2] = (char)(0x80 | (c & 0x3F));
        return 3;
    }
    pOut[0] = (char)(0xF0 | ((c >> 18) & 7));
    pOut[1] = (char)(0x80 | ((c >> 12) & 0x3F));
    pOut[2] = (char)(0x80 | ((c >> 6) & 0x3F));
    pOut[3] = (char)(0x80 | (c & 0x3F));
    return 4;
}

int V_UTF32CharToUTF16(int32 cp, uint16 *pOut)
{
    uint32 c = (uint32)cp;
    if (c < 0x10000) {
        pOut[0] = (uint16)c;
        return 1;
    }
    pOut[0] = (uint16)(0xD800 | ((c - 0x10000) >> 10));
    pOut[1] = (uint16)(0xDC00 | (c & 0x3FF));
    return 2;
}

static inline bool IsCont(uint8 b) { return (b & 0xC0) == 0x80; }

int V_UTF8CharToUTF32(const char *pIn, int32 *pCp, bool *pbInvalid)
{
    const uint8 *p = (const uint8 *)pIn;
    int32 cp = k_cpReplacement;
    bool invalid = true;
    int consumed = 1;
    uint8 b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        invalid = false;
    } else if (b0 >= 0xC0 && b0 <= 0xF7 && IsCont(p[1])) {
        int32 value;
        int32 minimum;
        bool joined = false;
        if (b0 <= 0xDF) {
            value = ((b0 & 0x1F) << 6) | (p[1] & 0x3F);
            consumed = 2;
            minimum = 0x80;
        } else if (!IsCont(p[2])) {
            consumed = 2;
            goto done;
        } else if (b0 <= 0xEF) {
            value = ((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            consumed = 3;
            minimum = 0x800;
            if (value >= 0xD800 && value <= 0xDBFF && p[3] == 0xED && p[4] >= 0xB0 && p[4] <= 0xBF && IsCont(p[5])) {
                int32 low = ((p[4] & 0x3F) << 6) | (p[5] & 0x3F) | 0xD000;
                value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
                consumed = 6;
                joined = true;
            }
        } else if (!IsCont(p[3])) {
            consumed = 3;
            goto done;
        } else {
            value = ((b0 & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            consumed = 4;
            minimum = 0x10000;
        }
        if (!joined && value < minimum)
            goto done;
        if (!V_IsValidCodePoint(value))
            goto done;
        cp = value;
        invalid = false;
    }
done:
    if (pCp)
        *pCp = cp;
    if (pbInvalid)
        *pbInvalid = invalid;
    return consumed;
}

int V_UTF16CharToUTF32(const uint16 *pIn, int32 *pCp, bool *pbInvalid)
{
    int32 cp = k_cpReplacement;
    bool invalid = true;
    int consumed = 1;
    uint16 u = pIn[0];
    if (V_IsValidCodePoint(u)) {
        cp = u;
        invalid = false;
    } else if (u >= 0xD800 && u <= 0xDBFF && pIn[1] >= 0xDC00 && pIn[1] <= 0xDFFF) {
        int32 value = 0x10000 + ((u - 0xD800) << 10) + (pIn[1] - 0xDC00);
        consumed = 2;
        if (V_IsValidCodePoint(value)) {
            cp = value;
            invalid = false;
        }
    }
    if (pCp)
        *pCp = cp;
    if (pbInvalid)
        *pbInvalid = invalid;
    return consumed;
}

// ---------------------------------------------------------------------------------------------
// The converter loop shared by every string conversion. A source reads one character at a time;
// a sink knows the destination's unit width, encoded lengths and how to write.
// ---------------------------------------------------------------------------------------------
namespace {

struct SrcUTF8
{
    const char *p;
    bool AtEnd() const { return *p == '\0'; }
    int32 Next(bool *pbInvalid)
    {
        int32 cp;
        p += V_UTF8CharToUTF32(p, &cp, pbInvalid);
        return cp;
    }
};

struct SrcUTF16
{
    const uint16 *p;
    bool AtEnd() const { return *p == 0; }
    int32 Next(bool *pbInvalid)
    {
        int32 cp;
        p += V_UTF16CharToUTF32(p, &cp, pbInvalid);
        return cp;
    }
};

struct SrcUTF32
{
    const wchar_t *p;
    bool AtEnd() const { return *p == 0; }
    int32 Next(bool *pbInvalid)
    {
        int32 cp = (int32)*p++;
        *pbInvalid = !V_IsValidCodePoint(cp);
        return *pbInvalid ? k_cpReplacement : cp;
    }
};

struct SrcUTF32Counted
{
    const wchar_t *p;
    int remaining;
    bool AtEnd() const { return remaining <= 0; }
    int32 Next(bool *pbInvalid)
    {
        --remaining;
        int32 cp = (int32)*p++;
        *pbInvalid = !V_IsValidCodePoint(cp);
        return *pbInvalid ? k_cpReplacement : cp;
    }
};

struct SinkUTF8
{
    typedef char Unit;
    static constexpr int k_cbUnit = 1;
    static int Len(int32 cp) { return V_UTF8CharLength(cp); }
    static void Write(Unit *p, int32 cp) { V_UTF32CharToUTF8(cp, p); }
};

struct SinkUTF16
{
    typedef uint16 Unit;
    static constexpr int k_cbUnit = 2;
    static int Len(int32 cp) { return V_UTF16CharLength(cp); }
    static void Write(Unit *p, int32 cp) { V_UTF32CharToUTF16(cp, p); }
};

struct SinkUTF32
{
    typedef wchar_t Unit;
    static constexpr int k_cbUnit = 4;
    static int Len(int32) { return 1; }
    static void Write(Unit *p, int32 cp) { *p = (wchar_t)cp; }
};

inline int ClampResult(int64 n) { return n > INT_MAX ? INT_MAX : (int)n; }

template <class Src, class Sink>
int64 MeasureUnits(Src src, int flags)
{
    int64 total = 0;
    while (!src.AtEnd()) {
        bool invalid = false;
        int32 cp = src.Next(&invalid);
        if (invalid) {
            if (flags & STRINGCONVERT_FLAG_DROP_INVALID)
                continue;
            if (flags & STRINGCONVERT_FLAG_FAIL_ON_INVALID)
                return -1;
        }
        total += Sink::Len(cp);
    }
    return total + 1;
}

template <class Src, class Sink>
int Convert(bool bSrcNull, Src src, typename Sink::Unit *pDest, int destSizeInBytes, int flags)
{
    typedef typename Sink::Unit Unit;
    int64 capacity = destSizeInBytes > 0 ? destSizeInBytes / Sink::k_cbUnit : 0;
    if (bSrcNull) {
        AssertMsg(false, "invalid input pointer");
        if (pDest && capacity > 0)
            pDest[0] = 0;
        return 0;
    }
    if (pDest == nullptr) {
        int64 units = MeasureUnits<Src, Sink>(src, flags);
        return units < 0 ? 0 : ClampResult(units * Sink::k_cbUnit);
    }
    if (capacity == 0)
        return 0;
    int64 written = 0;
    while (!src.AtEnd()) {
        bool invalid = false;
        int32 cp = src.Next(&invalid);
        int n = Sink::Len(cp);
        if (written + n >= capacity) {
            pDest[written] = 0;
            if (!(flags & STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE))
                return ClampResult((written + 1) * Sink::k_cbUnit);
            int64 rest = MeasureUnits<Src, Sink>(src, flags);
            return ClampResult((written + n) * Sink::k_cbUnit + (rest < 0 ? 0 : rest * Sink::k_cbUnit));
        }
        Sink::Write((Unit *)pDest + written, cp);
        if (invalid) {
            if (flags & STRINGCONVERT_FLAG_DROP_INVALID)
                continue;
            if (flags & STRINGCONVERT_FLAG_FAIL_ON_INVALID) {
                pDest[0] = 0;
                return 0;
            }
        }
        written += n;
    }
    pDest[written] = 0;
    return ClampResult((written + 1) * Sink::k_cbUnit);
}

}  // namespace

int V_UTF8ToUTF16(const char *pSrc, uint16 *pDest, int destSizeInBytes, int flags)
{
    return Convert<SrcUTF8, SinkUTF16>(pSrc == nullptr, SrcUTF8{pSrc}, pDest, destSizeInBytes, flags);
}

int V_UTF8ToUTF32(const char *pSrc, wchar_t *pDest, int destSizeInBytes, int flags)
{
    return Convert<SrcUTF8, SinkUTF32>(pSrc == nullptr, SrcUTF8{pSrc}, pDest, destSizeInBytes, flags);
}

int V_UTF16ToUTF8(const uint16 *pSrc, char *pDest, int destSizeInBytes, int flags)
{
    return Convert<SrcUTF16, SinkUTF8>(pSrc == nullptr, SrcUTF16{pSrc}, pDest, destSizeInBytes, flags);
}

int V_UTF16ToUTF32(const uint16 *pSrc, wchar_t *pDest, int destSizeInBytes, int flags)
{
    return Convert<SrcUTF16, SinkUTF32>(pSrc == nullptr, SrcUTF16{pSrc}, pDest, destSizeInBytes, flags);
}

int V_UTF32ToUTF8(const wchar_t *pSrc, char *pDest, int destSizeInBytes, int flags)
{
    return Convert<SrcUTF32, SinkUTF8>(pSrc == nullptr, SrcUTF32{pSrc}, pDest, destSizeInBytes, flags);
}

int V_UTF32ToUTF16(const wchar_t *pSrc, uint16 *pDest, int destSizeInBytes, int flags)
{
    return Convert<SrcUTF32, SinkUTF16>(pSrc == nullptr, SrcUTF32{pSrc}, pDest, destSizeInBytes, flags);
}

int V_UTF32ToUTF8Counted(const wchar_t *pSrc, int srcCount, char *pDest, int destSizeInBytes, int flags)
{
    return Convert<SrcUTF32Counted, SinkUTF8>(pSrc == nullptr, SrcUTF32Counted{pSrc, srcCount}, pDest,
                                              destSizeInBytes, flags);
}

int V_UTF32ToUTF16Counted(const wchar_t *pSrc, int srcCount, uint16 *pDest, int destSizeInBytes, int flags)
{
    return Convert<SrcUTF32Counted, SinkUTF16>(pSrc == nullptr, SrcUTF32Counted{pSrc, srcCount}, pDest,
                                               destSizeInBytes, flags);
}

// Same-encoding repair: each step writes at most as many units as it consumed, so the output may
// overwrite the input it has already read.
int V_UTF8ToUTF8InPlace(char *psz, int flags)
{
    return Convert<SrcUTF8, SinkUTF8>(psz == nullptr, SrcUTF8{psz}, psz, 0x7FFFFFFF, flags);
}

int V_UTF16ToUTF16InPlace(uint16 *psz, int flags)
{
    return Convert<SrcUTF16, SinkUTF16>(psz == nullptr, SrcUTF16{psz}, psz, 0x3FFFFFFF, flags);
}

int V_UTF32ToUTF32InPlace(wchar_t *psz, int flags)
{
    return Convert<SrcUTF32, SinkUTF32>(psz == nullptr, SrcUTF32{psz}, psz, 0x1FFFFFFF, flags);
}

bool V_IsValidUTF8(const char *psz)
{
    if (psz == nullptr)
        return false;
    while (*psz) {
        bool invalid;
        int n = V_UTF8CharToUTF32(psz, nullptr, &invalid);
        if (invalid || n == 6)
            return false;
        psz += n;
    }
    return true;
}

bool V_IsValidUTF16(const uint16 *psz)
{
    if (psz == nullptr)
        return false;
    while (*psz) {
        bool invalid;
        psz += V_UTF16CharToUTF32(psz, nullptr, &invalid);
        if (invalid)
            return false;
    }
    return true;
}

bool V_IsValidUTF32(const wchar_t *psz)
{
    if (psz == nullptr)
        return false;
    for (; *psz; ++psz)
        if (!V_IsValidCodePoint((int32)*psz))
            return false;
    return true;
}

int V_UTF8CharCount(const char *psz)
{
    int n = 0;
    if (psz == nullptr)
        return 0;
    while (*psz) {
        psz += V_UTF8CharToUTF32(psz, nullptr, nullptr);
        ++n;
    }
    return n;
}

int V_UTF16CharCount(const uint16 *psz)
{
    int n = 0;
    if (psz == nullptr)
        return 0;
    while (*psz) {
        psz += V_UTF16CharToUTF32(psz, nullptr, nullptr);
        ++n;
    }
    return n;
}

int V_UTF32CharCount(const wchar_t *psz) { return psz ? (int)wcslen(psz) : 0; }

const char *V_UTF8Advance(const char *psz, int n)
{
    if (psz == nullptr)
        return nullptr;
    for (; n > 0 && *psz; --n)
        psz += V_UTF8CharToUTF32(psz, nullptr, nullptr);
    return psz;
}

const uint16 *V_UTF16Advance(const uint16 *psz, int n)
{
    if (psz == nullptr)
        return nullptr;
    for (; n > 0 && *psz; --n)
        psz += V_UTF16CharToUTF32(psz, nullptr, nullptr);
    return psz;
}

const wchar_t *V_UTF32Advance(const wchar_t *psz, int n)
{
    if (psz == nullptr)
        return nullptr;
    for (; n > 0 && *psz; --n)
        ++psz;
    return psz;
}
