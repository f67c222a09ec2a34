#include "tstdlib/casemap.h"

#include <cwctype>

#include "kbase/dbg.h"
#include "tstdlib/casemap_tables.h"
#include "tstdlib/strtools.h"

namespace {

// The delta of the range holding cp, or 0 when none maps it.
int32 RangeDelta(const CaseRange_t *pRanges, int nRanges, int32 cp)
{
    if (nRanges <= 0 || cp < (int32)pRanges[0].m_nFirst ||
        cp >= (int32)(pRanges[nRanges - 1].m_nFirst + pRanges[nRanges - 1].m_nLength))
        return 0;
    int lo = 0, hi = nRanges - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if ((int32)pRanges[mid].m_nFirst <= cp)
            lo = mid;
        else
            hi = mid - 1;
    }
    const CaseRange_t &r = pRanges[lo];
    uint32 off = (uint32)(cp - (int32)r.m_nFirst);
    if (cp < (int32)r.m_nFirst || off >= r.m_nLength)
        return 0;
    if (r.m_bAlternating && (off & 1))
        return 0;
    return r.m_nDelta;
}

template <typename Entry>
const Entry *FindFull(const Entry *pTable, int n, int32 cp)
{
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (pTable[mid].m_nCodePoint == cp)
            return &pTable[mid];
        if (pTable[mid].m_nCodePoint < cp)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

} // namespace

int32 V_UnicodeCharToUpper(int32 cp)
{
    if (cp <= 0xFE)
        return ((cp >= 0x61 && cp <= 0x7A) || (cp >= 0xE0 && cp <= 0xF6) || (cp >= 0xF8 && cp <= 0xFE)) ? cp - 0x20 : cp;
    if (cp > 0xFF40) {
        if ((cp >= 0xFF41 && cp <= 0xFF5A) || (cp >= 0x118C0 && cp <= 0x118DF))
            return cp - 0x20;
        if (cp >= 0x10428 && cp <= 0x1044F)
            return cp - 0x28;
        if (cp >= 0x10CC0 && cp <= 0x10CF2)
            return cp - 0x40;
        return cp;
    }
    return cp + RangeDelta(g_CaseRangesUpper, g_nCaseRangesUpper, cp);
}

int32 V_UnicodeCharToLower(int32 cp)
{
    if (cp <= 0xFF)
        return ((cp >= 0x41 && cp <= 0x5A) || (cp >= 0xC0 && cp <= 0xD6) || (cp >= 0xD8 && cp <= 0xDE)) ? cp + 0x20 : cp;
    if (cp > 0xFF20) {
        if ((cp >= 0xFF21 && cp <= 0xFF3A) || (cp >= 0x118A0 && cp <= 0x118BF))
            return cp + 0x20;
        if (cp >= 0x10400 && cp <= 0x10427)
            return cp + 0x28;
        if (cp >= 0x10C80 && cp <= 0x10CB2)
            return cp + 0x40;
        return cp;
    }
    return cp + RangeDelta(g_CaseRangesLower, g_nCaseRangesLower, cp);
}

namespace {
// The full mapping: the simple one when it changes the code point, else the table entry above
// the table's first code point, else the code point itself.
template <typename Entry>
int MapFull(int32 cp, int32 simple, int32 nTableAbove, const Entry *pTable, int nTable, CaseExpansion *pExpansion)
{
    pExpansion->items[0] = simple;
    pExpansion->items[1] = pExpansion->items[2] = 0;
    pExpansion->count = 1;
    if (simple != cp || cp <= nTableAbove)
        return 1;
    if (const Entry *e = FindFull(pTable, nTable, cp)) {
        int n = 0;
        for (uint16 item : e->m_Items)
            if (item)
                pExpansion->items[n++] = item;
        pExpansion->count = (uint8)n;
        return n;
    }
    return 1;
}
} // namespace

int V_UnicodeCharToUpperFull(int32 cp, CaseExpansion *pExpansion)
{
    return MapFull(cp, V_UnicodeCharToUpper(cp), 0xB4, g_CaseFullUpper, g_nCaseFullUpper, pExpansion);
}

int V_UnicodeCharToLowerFull(int32 cp, CaseExpansion *pExpansion)
{
    return MapFull(cp, V_UnicodeCharToLower(cp), 0x12F, g_CaseFullLower, g_nCaseFullLower, pExpansion);
}

bool V_IsSupportedLetter(int32 cp)
{
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    static const int32 k_Ranges[][2] = {
        { 0x41, 0x5A }, { 0x61, 0x7A }, { 0xAA, 0xAA }, { 0xB5, 0xB5 }, { 0xBA, 0xBA }, { 0xC0, 0xD6 },
        { 0xD8, 0xF6 }, { 0xF8, 0xFF }, { 0x100, 0x2C1 }, { 0x370, 0x374 }, { 0x376, 0x377 }, { 0x37A, 0x37D },
        { 0x37F, 0x37F }, { 0x386, 0x386 }, { 0x388, 0x38A }, { 0x38C, 0x38C }, { 0x38E, 0x3A1 }, { 0x3A3, 0x3F5 },
        { 0x3F7, 0x3FF }, { 0x400, 0x481 }, { 0x48A, 0x52F }, { 0xE01, 0xE3A }, { 0xE40, 0xE59 }, { 0x1E00, 0x1F15 },
        { 0x1F18, 0x1F1D }, { 0x1F20, 0x1F45 }, { 0x1F48, 0x1F4D }, { 0x1F50, 0x1F57 }, { 0x1F59, 0x1F59 },
        { 0x1F5B, 0x1F5B }, { 0x1F5D, 0x1F5D }, { 0x1F5F, 0x1F7D }, { 0x1F80, 0x1FB4 }, { 0x1FB6, 0x1FBC },
        { 0x1FBE, 0x1FBE }, { 0x1FC2, 0x1FC4 }, { 0x1FC6, 0x1FCC }, { 0x1FD0, 0x1FD3 }, { 0x1FD6, 0x1FDB },
        { 0x1FE0, 0x1FEC }, { 0x1FF2, 0x1FF4 }, { 0x1FF6, 0x1FFC }, { 0x3041, 0x3096 }, { 0x309D, 0x309F },
        { 0x30A1, 0x30FA }, { 0x30FC, 0x30FF }, { 0x3400, 0x4DBF }, { 0x4E00, 0x9FFC }, { 0xAC00, 0xD7A3 },
        { 0xFF10, 0xFF19 }, { 0xFF21, 0xFF3A }, { 0xFF41, 0xFF5A }, { 0xFF66, 0xFFBE }, { 0xFFC2, 0xFFC7 },
        { 0xFFCA, 0xFFCF }, { 0xFFD2, 0xFFD7 }, { 0xFFDA, 0xFFDC },
    };
    static_assert(sizeof(k_Ranges) / sizeof(k_Ranges[0]) == 57);
    for (const auto &r : k_Ranges)
        if (r[1] >= cp)
            return cp >= r[0];
    return false;
}

// ---------------------------------------------------------------------------------------------
// String converters

namespace {

struct UTF8Enc {
    typedef char Unit;
    static int Decode(const Unit *p, int32 *pCp, bool *pbInvalid) { return V_UTF8CharToUTF32(p, pCp, pbInvalid); }
    static int Encode(int32 cp, Unit *out) { return V_UTF32CharToUTF8(cp, out); }
};
struct UTF16Enc {
    typedef uint16 Unit;
    static int Decode(const Unit *p, int32 *pCp, bool *pbInvalid) { return V_UTF16CharToUTF32(p, pCp, pbInvalid); }
    static int Encode(int32 cp, Unit *out) { return V_UTF32CharToUTF16(cp, out); }
};
struct UTF32Enc {
    typedef wchar_t Unit;
    static int Decode(const Unit *p, int32 *pCp, bool *pbInvalid)
    {
        *pCp = (int32)*p;
        *pbInvalid = !V_IsValidCodePoint(*pCp);
        return 1;
    }
    static int Encode(int32 cp, Unit *out)
    {
        *out = (wchar_t)cp;
        return 1;
    }
};

enum class ECaseOp { SimpleUpper, SimpleLower, FullUpper, FullLower };

// The final-sigma choice for a capital sigma whose following characters start at p.
template <typename Enc>
int32 FinalSigma(const typename Enc::Unit *p, const CaseExpansion &state)
{
    bool bAfterLetter = state.count > 1 || (state.count == 1 && state.items[0] <= 0xFFFE && iswalpha((wint_t)state.items[0]));
    if (!bAfterLetter)
        return 0x3C3;
    for (int passed = 0; passed < 5 && *p; ++passed) {
        int32 cp;
        bool bInvalid = false;
        int n = Enc::Decode(p, &cp, &bInvalid);
        if (bInvalid || n <= 0)
            return 0x3C3;
        if (cp <= 0xFFFE && iswalnum((wint_t)cp))
            return 0x3C3;
        if (cp <= 0xFFFE && iswspace((wint_t)cp))
            return 0x3C2;
        p += n;
    }
    return 0x3C2;
}

template <typename Enc>
int ConvertCase(const typename Enc::Unit *pSrc, typename Enc::Unit *pDest, int destSizeInBytes, int flags,
                CaseExpansion *pState, ECaseOp op)
{
    typedef typename Enc::Unit Unit;
    if (!pSrc) {
        AssertMsg(false, "invalid input pointer");
        return 0;
    }
    CaseExpansion local{};
    CaseExpansion &st = pState ? *pState : local;
    const bool bMeasureOnly = pDest == nullptr;
    const int64 nCapacity = bMeasureOnly ? 0 : destSizeInBytes / (int)sizeof(Unit);
    if (!bMeasureOnly && nCapacity < 1)
        return 0;
    const bool bNeeded = bMeasureOnly || (flags & STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE);
    int64 nOut = 0;     // units written
    int64 nNeeded = 0;  // units the whole text needs
    bool bCut = false;
    const Unit *p = pSrc;
    for (;;) {
        int32 cp;
        if (st.next < st.count && st.items[st.next] != 0) {
            cp = st.items[st.next++];
            if (st.next >= st.count)
                p += st.pending_length;
        } else {
            if (!*p)
                break;
            bool bInvalid = false;
            int n = Enc::Decode(p, &cp, &bInvalid);
            if (n <= 0)
                n = 1;
            if (bInvalid) {
                p += n;
                if (flags & STRINGCONVERT_FLAG_FAIL_ON_INVALID) {
                    // As the Unicode converters: nothing of a failed text stays behind.
                    if (!bMeasureOnly)
                        pDest[0] = 0;
                    return 0;
                }
                if (flags & STRINGCONVERT_FLAG_DROP_INVALID)
                    continue;
                cp = '?';
                if (op == ECaseOp::FullUpper || op == ECaseOp::FullLower) {
                    // The replacement is what the final-sigma rule sees as the previous character.
                    st.items[0] = '?';
                    st.count = 1;
                    st.next = 1;
                    st.pending_length = 0;
                }
            } else if (op == ECaseOp::SimpleUpper) {
                cp = V_UnicodeCharToUpper(cp);
                p += n;
            } else if (op == ECaseOp::SimpleLower) {
                cp = V_UnicodeCharToLower(cp);
                p += n;
            } else if (op == ECaseOp::FullLower && cp == 0x3A3) {
                p += n;
                cp = FinalSigma<Enc>(p, st);
            } else {
                int count = op == ECaseOp::FullUpper ? V_UnicodeCharToUpperFull(cp, &st) : V_UnicodeCharToLowerFull(cp, &st);
                st.next = 1;
                cp = st.items[0];
                if (count == 1) {
                    p += n;
                    st.pending_length = 0;
                } else {
                    st.pending_length = (uint8)n;
                }
            }
        }
        Unit enc[4];
        int nUnits = Enc::Encode(cp, enc);
        nNeeded += nUnits;
        if (!bMeasureOnly && !bCut) {
            if (nOut + nUnits + 1 <= nCapacity) {
                for (int k = 0; k < nUnits; ++k)
                    pDest[nOut++] = enc[k];
            } else {
                bCut = true;
                if (!bNeeded)
                    break;
            }
        }
    }
    if (!bMeasureOnly)
        pDest[nOut] = 0;
    int64 nResult = bNeeded ? nNeeded + 1 : nOut + 1;
    return (int)(nResult * (int64)sizeof(Unit));
}

} // namespace

#define KL_DEFINE_CASE_CONVERTERS(Prefix, Enc)                                                                  \
    int Prefix##ToUpper(const Enc::Unit *s, Enc::Unit *d, int n, int f) { return ConvertCase<Enc>(s, d, n, f, nullptr, ECaseOp::SimpleUpper); } \
    int Prefix##ToLower(const Enc::Unit *s, Enc::Unit *d, int n, int f) { return ConvertCase<Enc>(s, d, n, f, nullptr, ECaseOp::SimpleLower); } \
    int Prefix##ToUpperFull(const Enc::Unit *s, Enc::Unit *d, int n, int f, CaseExpansion *e) { return ConvertCase<Enc>(s, d, n, f, e, ECaseOp::FullUpper); } \
    int Prefix##ToLowerFull(const Enc::Unit *s, Enc::Unit *d, int n, int f, CaseExpansion *e) { return ConvertCase<Enc>(s, d, n, f, e, ECaseOp::FullLower); }

KL_DEFINE_CASE_CONVERTERS(V_UTF8, UTF8Enc)
KL_DEFINE_CASE_CONVERTERS(V_UTF16, UTF16Enc)
KL_DEFINE_CASE_CONVERTERS(V_UTF32, UTF32Enc)
#undef KL_DEFINE_CASE_CONVERTERS

namespace {
template <typename Enc>
int ChangeCase(const typename Enc::Unit *in, typename Enc::Unit *out, int destSizeInBytes, int nStringCaseFlags, int flags)
{
    if (in == out)
        Assert(in != out);
    if (nStringCaseFlags & STRINGCASE_FLAG_TURKISH)
        Assert(!(nStringCaseFlags & STRINGCASE_FLAG_TURKISH));
    CaseExpansion state{};
    switch (nStringCaseFlags & 11) {
    case 0: return ConvertCase<Enc>(in, out, destSizeInBytes, flags, nullptr, ECaseOp::SimpleLower);
    case 1: return ConvertCase<Enc>(in, out, destSizeInBytes, flags, nullptr, ECaseOp::SimpleUpper);
    case 8: return ConvertCase<Enc>(in, out, destSizeInBytes, flags, &state, ECaseOp::FullLower);
    case 9: return ConvertCase<Enc>(in, out, destSizeInBytes, flags, &state, ECaseOp::FullUpper);
    default: Assert(false); return ConvertCase<Enc>(in, out, destSizeInBytes, flags, nullptr, ECaseOp::SimpleUpper);
    }
}
} // namespace

int V_UTF8ChangeCase(const char *pSrc, char *pDest, int destSizeInBytes, int nStringCaseFlags, int flags)
{
    return ChangeCase<UTF8Enc>(pSrc, pDest, destSizeInBytes, nStringCaseFlags, flags);
}

int V_UTF16ChangeCase(const uint16 *pSrc, uint16 *pDest, int destSizeInUnits, int nStringCaseFlags, int flags)
{
    int64 nBytes = int64(destSizeInUnits) * 2;
    return ChangeCase<UTF16Enc>(pSrc, pDest, nBytes > 0x7FFFFFFF ? 0x7FFFFFFE : (int)nBytes, nStringCaseFlags, flags) / 2;
}

int V_UTF32ChangeCase(const wchar_t *pSrc, wchar_t *pDest, int destSizeInUnits, int nStringCaseFlags, int flags)
{
    int64 nBytes = int64(destSizeInUnits) * 4;
    return ChangeCase<UTF32Enc>(pSrc, pDest, nBytes > 0x7FFFFFFC ? 0x7FFFFFFC : (int)nBytes, nStringCaseFlags, flags) / 4;
}
