// Bounded copy, concatenation and formatting on caller buffers.
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <immintrin.h>
#include <cpuid.h>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

void V_strncpy(char *pDest, const char *pSrc, uint64 maxLen)
{
    Assert(maxLen == 0 || pDest != NULL);
    Assert(pSrc != NULL);
    if (maxLen == 0 || pDest == nullptr)
        return;
    if (pSrc == nullptr) {
        pDest[0] = '\0';
        return;
    }
    uint64 i = 0;
    for (; i < maxLen; ++i) {
        pDest[i] = pSrc[i];
        if (pSrc[i] == '\0')
            return;
    }
    pDest[maxLen - 1] = '\0';
}

void V_strcat(char *dest, const char *src, int32 maxLen)
{
    Assert(dest != NULL);
    Assert(src != NULL);
    if (dest == nullptr || src == nullptr || maxLen <= 0)
        return;
    int len = V_strnlen(dest, maxLen);
    if (len < 0)
        return;  // not terminated within the capacity: caller error, write nothing
    V_strncpy(dest + len, src, (uint64)(maxLen - len));
}

char *V_strncat(char *pDest, const char *pSrc, uint64 destBufferSize, int32 maxCharsToCopy)
{
    Assert(pDest != NULL);
    Assert(pSrc != NULL);
    if (pDest == nullptr || pSrc == nullptr || destBufferSize == 0)
        return pDest;
    int64 srcLen = (int64)strlen(pSrc);
    int64 take = srcLen;
    if (maxCharsToCopy >= 0 && maxCharsToCopy < take)
        take = maxCharsToCopy;
    // Only look for the existing terminator inside the buffer.
    const void *pNul = memchr(pDest, 0, destBufferSize > (uint64)INT64_MAX ? (uint64)INT64_MAX : destBufferSize);
    if (pNul == nullptr)
        return pDest;
    int64 existing = (const char *)pNul - pDest;
    if ((uint64)(existing + take) >= destBufferSize)
        take = (int64)destBufferSize - 1 - existing;
    if (take <= 0)
        return pDest;
    memcpy(pDest + existing, pSrc, (size_t)take);
    pDest[existing + take] = '\0';
    return pDest;
}

char *V_strndup(const char *pSrc, int32 maxLen)
{
    Assert(maxLen == -1 || maxLen >= 0);
    if (pSrc == nullptr)
        pSrc = "";
    size_t n = strlen(pSrc);
    if (maxLen >= 0 && (size_t)maxLen < n)
        n = (size_t)maxLen;
    char *p = new char[n + 1];
    V_strncpy(p, pSrc, n + 1);
    return p;
}

static int FormatBounded(char *pDest, uint64 bufferLen, const char *pFormat, va_list params, bool *pbTruncated)
{
    if (pbTruncated)
        *pbTruncated = false;
    if (pDest == nullptr || pFormat == nullptr || bufferLen == 0) {
        if (pDest && bufferLen > 0)
            pDest[0] = '\0';
        return 0;
    }
    uint64 n = bufferLen > INT_MAX ? (uint64)INT_MAX : bufferLen;
    int r = vsnprintf(pDest, (size_t)n, pFormat, params);
    if (r >= 0 && (uint32)r < n)
        return r;
    if (pbTruncated)
        *pbTruncated = true;
    pDest[n - 1] = '\0';
    // An encoding error (r < 0) ends the text after what came before the failed conversion:
    // count what is there, not the room.
    return r < 0 ? (int)strlen(pDest) : (int)(n - 1);
}

int V_vsnprintf(char *pDest, uint64 bufferLen, const char *pFormat, va_list params)
{
    Assert(bufferLen > 0 && bufferLen <= INT_MAX);
    Assert(pDest != NULL);
    Assert(pFormat != NULL);
    return FormatBounded(pDest, bufferLen, pFormat, params, nullptr);
}

int V_snprintf(char *pDest, uint64 bufferLen, const char *pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    int r = V_vsnprintf(pDest, bufferLen, pFormat, args);
    va_end(args);
    return r;
}

int V_vsnprintfRet(char *pDest, uint64 bufferLen, const char *pFormat, va_list params, bool *pbTruncated)
{
    Assert(bufferLen > 0 && bufferLen <= INT_MAX);
    Assert(bufferLen == 0 || pDest != NULL);
    Assert(pFormat != NULL);
    return FormatBounded(pDest, bufferLen, pFormat, params, pbTruncated);
}

int V_vsnprintfcat(char *pDest, int32 maxLen, const char *pFormat, va_list params)
{
    Assert(maxLen > 0);
    Assert(pDest != NULL);
    if (maxLen <= 0 || pDest == nullptr)
        return -1;
    int len = V_strnlen(pDest, maxLen);
    if (len < 0) {
        Assert(false);
        return -1;
    }
    return V_vsnprintf(pDest + len, (uint64)(maxLen - len), pFormat, params);
}

int V_snprintfcat(char *pDest, int32 maxLen, const char *pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    int r = V_vsnprintfcat(pDest, maxLen, pFormat, args);
    va_end(args);
    return r;
}

char *V_snprintfAtCursor(char *pBuffer, char *pCursor, int32 maxLen, const char *pFormat, ...)
{
    Assert(maxLen > 0);
    Assert(pCursor != NULL);
    if (maxLen <= 0 || pCursor == nullptr || pBuffer == nullptr)
        return pCursor;
    if (pCursor < pBuffer || pCursor - pBuffer >= maxLen)
        return pCursor;
    va_list args;
    va_start(args, pFormat);
    int r = V_vsnprintf(pCursor, (uint64)(pBuffer + maxLen - pCursor), pFormat, args);
    va_end(args);
    return pCursor + r;
}

static void CopyAt(char *pBuffer, const char *pSrc, uint64 capacity, uint64 *pCursor, int64 maxChars, bool bCounted)
{
    if (pCursor == nullptr)
        return;
    if (pSrc == nullptr)
        pSrc = "";
    if (capacity == 0 || pBuffer == nullptr) {
        if (bCounted) {
            uint64 srcLen = strlen(pSrc);
            if (maxChars >= 0 && (uint64)maxChars < srcLen)
                srcLen = (uint64)maxChars;
            *pCursor += srcLen;
        } else {
            Assert(capacity != 0);
            *pCursor = 0;
        }
        return;
    }
    uint64 end = capacity - 1;
    if (maxChars >= 0 && *pCursor + (uint64)maxChars < end)
        end = *pCursor + (uint64)maxChars;
    uint64 cur = *pCursor;
    if (cur >= end) {
        pBuffer[end] = '\0';
        if (bCounted) {
            uint64 srcLen = strlen(pSrc);
            if (maxChars >= 0 && (uint64)maxChars < srcLen)
                srcLen = (uint64)maxChars;
            *pCursor = cur + srcLen;
        } else {
            *pCursor = end;
        }
        return;
    }
    const char *s = pSrc;
    while (cur < end && *s) {
        pBuffer[cur++] = *s++;
    }
    pBuffer[cur] = '\0';
    if (!bCounted) {
        *pCursor = cur;
        return;
    }
    // Counting form: add what did not fit (bounded by maxChars).
    uint64 copied = (uint64)(s - pSrc);
    uint64 srcLen = copied + strlen(s);
    if (maxChars >= 0 && (uint64)maxChars < srcLen)
        srcLen = (uint64)maxChars;
    *pCursor = *pCursor + srcLen;
}

void V_StrCopyAt(char *pBuffer, const char *pSrc, uint64 capacity, uint64 *pCursor, int64 maxChars)
{
    CopyAt(pBuffer, pSrc, capacity, pCursor, maxChars, false);
}

void V_StrCopyAtCounted(char *pBuffer, const char *pSrc, uint64 capacity, uint64 *pCursor, int64 maxChars)
{
    CopyAt(pBuffer, pSrc, capacity, pCursor, maxChars, true);
}

char *V_StrAppendAtPtr(char *pBuffer, char *pDest, const char *pSrc, uint64 capacity)
{
    Assert(pDest >= pBuffer && pDest <= pBuffer + capacity);
    if (pDest < pBuffer || pDest > pBuffer + capacity)
        return pDest;
    uint64 cursor = (uint64)(pDest - pBuffer);
    V_StrCopyAt(pBuffer, pSrc, capacity, &cursor, -1);
    return pBuffer + cursor;
}

void V_wcsncpy(wchar_t *pDest, const wchar_t *pSrc, int32 maxLenInBytes)
{
    Assert(maxLenInBytes >= 0);
    Assert(maxLenInBytes == 0 || pDest != NULL);
    Assert(pSrc != NULL);
    if (pSrc == nullptr)
        pSrc = L"";
    if (maxLenInBytes < 4 || pDest == nullptr)
        return;
    int32 n = maxLenInBytes / 4;
    wcsncpy(pDest, pSrc, (size_t)n);
    pDest[n - 1] = L'\0';
}

void V_wcscat(wchar_t *dest, const wchar_t *src, int32 maxLenInBytes)
{
    Assert(src != NULL);
    Assert(dest != NULL);
    if (dest == nullptr || src == nullptr || maxLenInBytes < 4)
        return;
    int32 cap = maxLenInBytes / 4;
    int32 len = 0;
    while (len < cap && dest[len])
        ++len;
    if (len >= cap)
        return;
    V_wcsncpy(dest + len, src, maxLenInBytes - 4 * len);
}

wchar_t *V_wcsncat(wchar_t *pDest, const wchar_t *pSrc, int64 maxLenInChars, int32 maxCharsToCopy)
{
    if (pDest == nullptr || pSrc == nullptr || maxLenInChars <= 0)
        return pDest;
    int64 take = (int64)wcslen(pSrc);
    if (maxCharsToCopy >= 0 && maxCharsToCopy < take)
        take = maxCharsToCopy;
    int64 existing = 0;
    while (existing < maxLenInChars && pDest[existing])
        ++existing;
    if (existing >= maxLenInChars)
        return pDest;
    if (existing + take >= maxLenInChars)
        take = maxLenInChars - 1 - existing;
    if (take <= 0)
        return pDest;
    wmemcpy(pDest + existing, pSrc, (size_t)take);
    pDest[existing + take] = L'\0';
    return pDest;
}

int V_vsnwprintf(wchar_t *pDest, uint64 maxLenInChars, const wchar_t *pFormat, va_list params)
{
    Assert(maxLenInChars > 0 && maxLenInChars <= INT_MAX);
    if (pDest == nullptr || pFormat == nullptr || maxLenInChars == 0)
        return 0;
    uint64 n = maxLenInChars > INT_MAX ? (uint64)INT_MAX : maxLenInChars;
    int r = vswprintf(pDest, (size_t)n, pFormat, params);
    if (r >= 0 && (uint32)r < n)
        return r;
    // -1 stands for a cut text and for an encoding error alike: count what is there.
    pDest[n - 1] = L'\0';
    return (int)wcslen(pDest);
}

int V_strnlen(const char *psz, int32 maxLen)
{
    if (psz == nullptr || maxLen < 0)
        return -1;
    const void *p = memchr(psz, 0, (size_t)maxLen);
    return p ? (int)((const char *)p - psz) : -1;
}

const char *V_strnchr(const char *psz, char c, int32 maxLen)
{
    if (psz == nullptr)
        return nullptr;
    for (int32 i = 0; i < maxLen && psz[i]; ++i) {
        if (psz[i] == c)
            return psz + i;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Large block copies
// ---------------------------------------------------------------------------------------------
static bool ProbeFastStringMoves()
{
    unsigned a, b, c, d;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return (b & (1u << 9)) != 0;
}

// Probed once at start-up, before any thread exists.
static const bool s_bFastStringMoves = ProbeFastStringMoves();

// The streaming path: 64-byte blocks with non-temporal stores, for when rep movsb is slow.
void V_memcpyLargeStreaming(void *pDest, const void *pSrc, size_t count)
{
    if (count < 800) {
        memcpy(pDest, pSrc, count);
        return;
    }
    uint8 *d = (uint8 *)pDest;
    const uint8 *s = (const uint8 *)pSrc;
    // First 16 bytes plainly, then align the destination to 16.
    memcpy(d, s, 16);
    size_t skip = 16 - ((uintptr_t)d & 15);
    d += skip;
    s += skip;
    size_t remaining = count - skip;
    while (remaining >= 128) {  // keep the last 64 bytes for the plain tail copy
        _mm_prefetch((const char *)s + 640, _MM_HINT_NTA);
        __m128i x0 = _mm_loadu_si128((const __m128i *)(s + 0));
        __m128i x1 = _mm_loadu_si128((const __m128i *)(s + 16));
        __m128i x2 = _mm_loadu_si128((const __m128i *)(s + 32));
        __m128i x3 = _mm_loadu_si128((const __m128i *)(s + 48));
        _mm_stream_si128((__m128i *)(d + 0), x0);
        _mm_stream_si128((__m128i *)(d + 16), x1);
        _mm_stream_si128((__m128i *)(d + 32), x2);
        _mm_stream_si128((__m128i *)(d + 48), x3);
        d += 64;
        s += 64;
        remaining -= 64;
    }
    _mm_sfence();
    memcpy(d, s, remaining);
}

void V_memcpyLarge(void *pDest, const void *pSrc, size_t count)
{
    if (s_bFastStringMoves) {
        void *d = pDest;
        const void *s = pSrc;
        size_t n = count;
        __asm__ __volatile__("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
        return;
    }
    V_memcpyLargeStreaming(pDest, pSrc, count);
}
