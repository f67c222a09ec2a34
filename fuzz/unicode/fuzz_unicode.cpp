// Drives the Unicode converters with random bytes, flags and destination sizes. Checks that
// nothing is written past the given size, that the output is terminated inside it, that
// measuring (no destination) agrees with converting, and that UTF-8 output is valid UTF-8.
//
// Input: [converter] [flags] [size lo] [size hi] payload...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tstdlib/strtools.h"

namespace {

constexpr size_t k_cbGuard = 32;
constexpr uint8_t k_ubGuard = 0x5A;

[[noreturn]] void Fail(const char *what)
{
    fprintf(stderr, "fuzz_unicode: %s\n", what);
    abort();
}

struct Converter
{
    int srcUnit, dstUnit;
    bool counted;
    int (*fn)(const void *src, int count, void *dst, int size, int flags);
};

#define CONV(src, dst, name) {sizeof(src), sizeof(dst), false, [](const void *s, int, void *d, int n, int f) { return name((const src *)s, (dst *)d, n, f); }}
const Converter k_rgConverters[] = {
    CONV(char, uint16, V_UTF8ToUTF16),     CONV(char, wchar_t, V_UTF8ToUTF32),
    CONV(uint16, char, V_UTF16ToUTF8),     CONV(uint16, wchar_t, V_UTF16ToUTF32),
    CONV(wchar_t, char, V_UTF32ToUTF8),    CONV(wchar_t, uint16, V_UTF32ToUTF16),
    {4, 1, true, [](const void *s, int c, void *d, int n, int f) { return V_UTF32ToUTF8Counted((const wchar_t *)s, c, (char *)d, n, f); }},
    {4, 2, true, [](const void *s, int c, void *d, int n, int f) { return V_UTF32ToUTF16Counted((const wchar_t *)s, c, (uint16 *)d, n, f); }},
};
#undef CONV

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const Converter &conv = k_rgConverters[data[0] % (sizeof(k_rgConverters) / sizeof(k_rgConverters[0]))];
    int flags = data[1] & 15;
    int destSize = (int)((data[2] | (data[3] << 8)) % 700);
    data += 4;
    size -= 4;

    // Source: the payload as units of the source width, then terminating zero units.
    size_t units = size / (size_t)conv.srcUnit;
    std::vector<uint8_t> src((units + 2) * (size_t)conv.srcUnit, 0);
    memcpy(src.data(), data, units * (size_t)conv.srcUnit);
    int count = (int)units;
    if (!conv.counted) {
        // Nothing after the first zero unit is read: keep that true for the checks below.
        for (size_t u = 0; u < units; ++u) {
            uint32_t v = 0;
            memcpy(&v, src.data() + u * (size_t)conv.srcUnit, (size_t)conv.srcUnit);
            if (v == 0) {
                count = (int)u;
                break;
            }
        }
    }

    int measured = conv.fn(src.data(), count, nullptr, 0, flags);

    std::vector<uint8_t> dst((size_t)destSize + 2 * k_cbGuard, k_ubGuard);
    uint8_t *d = dst.data() + k_cbGuard;
    int r = conv.fn(src.data(), count, d, destSize, flags);
    for (size_t i = 0; i < k_cbGuard; ++i)
        if (dst[i] != k_ubGuard || dst[k_cbGuard + (size_t)destSize + i] != k_ubGuard)
            Fail("wrote outside the destination");
    int unit = conv.dstUnit;
    if (destSize < unit) {
        if (r != 0)
            Fail("a destination without room for a terminator must give 0");
        for (int i = 0; i < destSize; ++i)
            if (d[i] != k_ubGuard)
                Fail("a destination without room for a terminator was written");
        return 0;
    }
    if (r < 0 || r % unit != 0)
        Fail("result is not a whole number of units");
    bool needed = (flags & STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE) != 0;
    bool fail = (flags & (STRINGCONVERT_FLAG_DROP_INVALID | STRINGCONVERT_FLAG_FAIL_ON_INVALID)) ==
                STRINGCONVERT_FLAG_FAIL_ON_INVALID;
    if (!needed && r > destSize)
        Fail("result larger than the destination");
    if (!needed && r > 0 && r <= destSize) {
        // The terminator stands at the end of what the result says was used.
        uint32_t last = 0;
        memcpy(&last, d + r - unit, (size_t)unit);
        if (last != 0 && !conv.counted)
            Fail("output not terminated at the reported size");
    }
    if (!fail && measured <= 0)
        Fail("measuring gave nothing");
    if (measured > 0) {
        // A dropped character is still checked for room before it is dropped, so with DROP a
        // conversion may stop one unit early (its output is the same) and its needed size may
        // count that unit.
        bool drop = (flags & STRINGCONVERT_FLAG_DROP_INVALID) != 0;
        if (measured <= destSize && r != measured && !(drop && (needed ? r - measured == unit : r <= measured)))
            Fail("converting into enough room disagrees with measuring");
        if (measured > destSize && needed) {
            int slack = r - measured;
            if (slack != 0 && !(drop && slack == unit))
                Fail("needed size disagrees with measuring");
        }
        if (measured > destSize && !needed && r > destSize)
            Fail("cut result larger than the destination");
    }
    if (unit == 1 && r > 0 && r <= destSize && !conv.counted) {
        std::vector<char> text((const char *)d, (const char *)d + r);
        if (!V_IsValidUTF8(text.data()))
            Fail("UTF-8 output is not valid UTF-8");
    }
    return 0;
}
