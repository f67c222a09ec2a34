// Byte buffer: characters, strings, lines, tokens, formatted text and typed values.
//
// Text reads never look past the end of the data (TellMaxPut), even where the data carries no
// terminator (read-only buffers over outside data): numbers are parsed from a bounded,
// terminated copy.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "kutil/utlbuffer.h"
#include "tstdlib/strtools.h"

static inline bool IsSpaceC(uint8 c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

static inline uint8 FoldAscii(uint8 c)
{
    return (c >= 'A' && c <= 'Z') ? uint8(c + 32) : c;
}

// Case-insensitive (ASCII) search for pToken in [p, p + n); the search ends at a NUL byte.
// Returns the offset of the match or -1.
static int FindTokenCaseless(const uint8 *p, int n, const char *pToken, int nTokenLen)
{
    if (nTokenLen <= 0)
        return -1;
    for (int i = 0; i + nTokenLen <= n; ++i) {
        if (p[i] == 0)
            return -1;
        int k = 0;
        while (k < nTokenLen && FoldAscii(p[i + k]) == FoldAscii(uint8(pToken[k])))
            ++k;
        if (k == nTokenLen)
            return i;
    }
    return -1;
}

// ---- writing text ----

void CUtlBuffer::PutTabs()
{
    FoldMaxPut();
    if (!IsText() || (m_Flags & AUTO_TABS_DISABLED))
        return;
    for (int i = 0; i < m_nTab; ++i) {
        if (CheckPut(1)) {
            m_pMemory[m_Put++] = '\t';
            AddNullTermination();
        }
    }
}

bool CUtlBuffer::WasLastCharacterCR()
{
    // True when the data so far ends in a line feed (a new line starts here).
    return m_Put > 0 && m_Put <= m_nAllocationCount && m_pMemory[m_Put - 1] == '\n';
}

void CUtlBuffer::PutChar(char c)
{
    FoldMaxPut();
    if (IsText() && WasLastCharacterCR())
        PutTabs();
    if (CheckPut(1)) {
        m_pMemory[m_Put++] = uint8(c);
        AddNullTermination();
    }
}

void CUtlBuffer::PutString(const char *pString)
{
    if (!IsText()) {
        if (pString)
            Put(pString, int(strlen(pString)) + 1);
        else
            PutChar(0);
        return;
    }
    if (!pString)
        return;
    if (WasLastCharacterCR())
        PutTabs();
    const char *p = pString;
    while (*p) {
        const char *pEnd = strchr(p, '\n');
        if (!pEnd) {
            Put(p, int(strlen(p)));
            break;
        }
        Put(p, int(pEnd - p + 1));
        p = pEnd + 1;
        if (*p)
            PutTabs();
    }
}

void CUtlBuffer::PutText(const char *pString)
{
    if (pString)
        Put(pString, int(strlen(pString)));
}

void CUtlBuffer::VaPrintf(const char *pFmt, va_list list)
{
    char temp[2048];
    V_vsnprintf(temp, sizeof(temp), pFmt, list);
    PutString(temp);
}

void CUtlBuffer::Printf(const char *pFmt, ...)
{
    va_list args;
    va_start(args, pFmt);
    VaPrintf(pFmt, args);
    va_end(args);
}

void CUtlBuffer::VaPrintfRaw(const char *pFmt, va_list list)
{
    char temp[2048];
    V_vsnprintf(temp, sizeof(temp), pFmt, list);
    PutText(temp);
}

void CUtlBuffer::PrintfRaw(const char *pFmt, ...)
{
    va_list args;
    va_start(args, pFmt);
    VaPrintfRaw(pFmt, args);
    va_end(args);
}

// ---- reading characters and strings ----

char CUtlBuffer::GetChar()
{
    if (!CheckGet(1))
        return 0;
    return char(m_pMemory[m_Get++]);
}

int CUtlBuffer::PeekStringLength()
{
    if (!IsValid() || !CheckPeekGet(0, 1))
        return 0;
    int nOffset = 0;
    if (IsText())
        nOffset = PeekWhiteSpace(0);
    const uint8 *p = m_pMemory + m_Get;
    const int nAvail = TellMaxPut() - m_Get;
    int i = nOffset;
    if (IsText()) {
        while (i < nAvail && p[i] != 0 && !IsSpaceC(p[i]))
            ++i;
        return i - nOffset + 1;
    }
    while (i < nAvail && p[i] != 0)
        ++i;
    return i - nOffset + 1;
}

bool CUtlBuffer::GetString(char *pString, int nMaxChars)
{
    if (!IsValid()) {
        if (nMaxChars > 0)
            *pString = 0;
        return false;
    }
    if (nMaxChars <= 0)
        return false;
    if (IsText())
        EatWhiteSpace();
    int nLen = PeekStringLength();
    if (nLen == 0) {
        *pString = 0;
        m_Error |= GET_OVERFLOW;
        return false;
    }
    if (nLen <= nMaxChars) {
        Get(pString, nLen - 1);
        pString[nLen - 1] = 0;
        if (!IsText() && CheckPeekGet(0, 1)) {
            int64 c = uint8(GetChar());
            AssertMsg(c == 0, "Expected %lld but got %lld!", 0LL, (long long)c);
        }
        return true;
    }
    // Too long for the destination: keep what fits and skip the rest of the string (and its
    // terminator in binary mode), so the next read starts after it.
    Get(pString, nMaxChars - 1);
    pString[nMaxChars - 1] = 0;
    SeekGet(SEEK_CURRENT, nLen - nMaxChars);
    if (!IsText() && CheckPeekGet(0, 1) && m_pMemory[m_Get] == 0)
        ++m_Get;
    return false;
}

const char *CUtlBuffer::GetStringFast()
{
    if (IsText()) {
        Assert(!"CUtlBuffer::GetStringFast: binary buffers only");
        return nullptr;
    }
    if (!IsValid())
        return nullptr;
    if (!CheckPeekGet(0, 1)) {
        m_Error |= GET_OVERFLOW;
        return nullptr;
    }
    const uint8 *p = m_pMemory + m_Get;
    const void *pNul = memchr(p, 0, size_t(TellMaxPut() - m_Get));
    if (!pNul)
        return nullptr;
    m_Get += int(static_cast<const uint8 *>(pNul) - p) + 1;
    return reinterpret_cast<const char *>(p);
}

bool CUtlBuffer::GetLine(char *pLine, int nMaxChars)
{
    if (nMaxChars > 0)
        *pLine = 0;
    if (!IsValid() || !IsText() || nMaxChars <= 0)
        return false;
    EatWhiteSpace();
    int n = nMaxChars - 1;
    if (!ClampPeekGet(0, n))
        return false;
    const uint8 *p = m_pMemory + m_Get;
    int nConsumed = 0, nStored = 0;
    while (nConsumed < n) {
        uint8 c = p[nConsumed++];
        if (c == '\n' || c == 0)
            break;
        if (c == '\r')
            continue;
        pLine[nStored++] = char(c);
    }
    pLine[nStored] = 0;
    m_Get += nConsumed;
    return true;
}

// ---- white space and tokens ----

void CUtlBuffer::EatWhiteSpace()
{
    if (!IsText() || !IsValid())
        return;
    while (CheckGet(1)) {
        if (!IsSpaceC(m_pMemory[m_Get]))
            break;
        ++m_Get;
    }
}

void CUtlBuffer::SkipWhiteSpace()
{
    if (!IsText() || !IsValid())
        return;
    while (CheckPeekGet(0, 1) && IsSpaceC(m_pMemory[m_Get]))
        ++m_Get;
}

int CUtlBuffer::PeekWhiteSpace(int nOffset)
{
    if (!IsText() || !IsValid())
        return nOffset;
    while (CheckPeekGet(nOffset, 1) && IsSpaceC(m_pMemory[m_Get + nOffset]))
        ++nOffset;
    return nOffset;
}

bool CUtlBuffer::PeekStringMatch(int nOffset, const char *pString, int nLen)
{
    if (!CheckPeekGet(nOffset, nLen))
        return false;
    return V_strncmp(reinterpret_cast<const char *>(m_pMemory + m_Get + nOffset), pString, uint64(nLen)) == 0;
}

bool CUtlBuffer::SkipLineComment()
{
    if (!IsText() || !IsValid())
        return false;
    if (!PeekStringMatch(0, "//", 2))
        return false;
    m_Get += 2;
    while (CheckPeekGet(0, 1)) {
        if (m_pMemory[m_Get++] == '\n')
            break;
    }
    return true;
}

bool CUtlBuffer::SkipToToken(const char *pToken)
{
    Assert(pToken);
    if (!pToken || !IsValid() || m_Get < 0 || m_Get >= TellMaxPut())
        return false;
    int nLen = int(strlen(pToken));
    int i = FindTokenCaseless(m_pMemory + m_Get, TellMaxPut() - m_Get, pToken, nLen);
    if (i < 0)
        return false;
    m_Get += i + nLen;
    return true;
}

bool CUtlBuffer::ParseToken(const char *pStartingDelim, const char *pEndingDelim, char *pString, int nMaxLen)
{
    Assert(pEndingDelim && pEndingDelim[0]);
    if (nMaxLen > 0)
        *pString = 0;
    if (!pEndingDelim || !pEndingDelim[0] || nMaxLen <= 0)
        return false;
    const int nStart = m_Get;
    auto fail = [&]() {
        m_Get = nStart;
        m_Error &= ~GET_OVERFLOW;
        *pString = 0;
        return false;
    };
    const uint8 nErrorBefore = m_Error;
    EatWhiteSpace();
    if (pStartingDelim) {
        for (const char *d = pStartingDelim; *d; ++d) {
            if (IsSpaceC(uint8(*d))) {
                EatWhiteSpace();
                continue;
            }
            if (!CheckPeekGet(0, 1) || tolower(m_pMemory[m_Get]) != tolower(uint8(*d)))
                return fail();
            ++m_Get;
        }
    }
    EatWhiteSpace();
    // White space up to the end of the data is not an error of the token search.
    m_Error = uint8((m_Error & ~GET_OVERFLOW) | (nErrorBefore & GET_OVERFLOW));
    const int nTokenStart = m_Get;
    if (!SkipToToken(pEndingDelim))
        return fail();
    const int nDelimLen = int(strlen(pEndingDelim));
    const int nAfterDelim = m_Get;
    int nTokenLen = m_Get - nTokenStart - nDelimLen;
    int nCopy = nTokenLen < nMaxLen ? nTokenLen : nMaxLen - 1;
    if (nCopy <= 0) {
        *pString = 0;
        return false;
    }
    m_Get = nTokenStart;
    if (!Get(pString, nCopy))
        return fail();
    pString[nCopy] = 0;
    while (nCopy > 0 && IsSpaceC(uint8(pString[nCopy - 1])))
        pString[--nCopy] = 0;
    m_Get = nAfterDelim;
    return nCopy > 0;
}

// ---- formatted scanning ----

enum
{
    SCAN_INT32,
    SCAN_UINT32,
    SCAN_HEX32,
    SCAN_INT64,
    SCAN_UINT64,
    SCAN_FLOAT,
    SCAN_DOUBLE
};

// Parses one number at the get cursor. Stores 0 and returns false when no byte is left or
// no character could be used.
bool CUtlBuffer::ScanNumber(int nKind, void *pOut)
{
    auto store = [&](int64 i, uint64 u, double d) {
        switch (nKind) {
        case SCAN_INT32: *static_cast<int32 *>(pOut) = int32(i); break;
        case SCAN_UINT32:
        case SCAN_HEX32: *static_cast<uint32 *>(pOut) = uint32(u); break;
        case SCAN_INT64: *static_cast<int64 *>(pOut) = i; break;
        case SCAN_UINT64: *static_cast<uint64 *>(pOut) = u; break;
        case SCAN_FLOAT: *static_cast<float *>(pOut) = float(d); break;
        case SCAN_DOUBLE: *static_cast<double *>(pOut) = d; break;
        }
    };
    if (!CheckPeekGet(0, 1)) {
        store(0, 0, 0.0);
        return false;
    }
    // A terminated copy of the next bytes: the data itself may have no terminator.
    char temp[512];
    int nAvail = TellMaxPut() - m_Get;
    int nCopy = nAvail < int(sizeof(temp)) - 1 ? nAvail : int(sizeof(temp)) - 1;
    memcpy(temp, m_pMemory + m_Get, size_t(nCopy));
    temp[nCopy] = 0;
    char *pEnd = temp;
    int64 i = 0;
    uint64 u = 0;
    double d = 0.0;
    switch (nKind) {
    case SCAN_INT32: i = strtol(temp, &pEnd, 10); break;
    case SCAN_UINT32: u = strtoul(temp, &pEnd, 10); break;
    case SCAN_HEX32: u = strtoul(temp, &pEnd, 16); break;
    case SCAN_INT64: i = strtoll(temp, &pEnd, 10); break;
    case SCAN_UINT64: u = strtoull(temp, &pEnd, 10); break;
    default: d = strtod(temp, &pEnd); break;
    }
    if (pEnd == temp) {
        store(0, 0, 0.0);
        return false;
    }
    m_Get += int(pEnd - temp);
    store(i, u, d);
    return true;
}

int CUtlBuffer::VaScanf(const char *pFmt, va_list list)
{
    if (!IsText() || !IsValid() || !pFmt)
        return 0;
    int nCount = 0;
    for (const char *p = pFmt; *p; ++p) {
        if (m_Get >= TellMaxPut()) {
            m_Error |= GET_OVERFLOW;
            break;
        }
        char c = *p;
        if (c == ' ') {
            EatWhiteSpace();
            continue;
        }
        if (c != '%') {
            if (!CheckPeekGet(0, 1) || m_pMemory[m_Get] != uint8(c))
                break;
            ++m_Get;
            continue;
        }
        ++p;
        int nKind = -1;
        switch (*p) {
        case 'c': {
            char *pc = va_arg(list, char *);
            if (!CheckPeekGet(0, 1)) {
                *pc = 0;
                return nCount;
            }
            *pc = GetChar();
            ++nCount;
            continue;
        }
        case 's': {
            char *ps = va_arg(list, char *);
            int nMax = va_arg(list, int);
            GetString(ps, nMax);
            ++nCount;
            continue;
        }
        case 'd':
        case 'i': nKind = SCAN_INT32; break;
        case 'x': nKind = SCAN_HEX32; break;
        case 'u': nKind = SCAN_UINT32; break;
        case 'f': nKind = SCAN_FLOAT; break;
        case 0: return nCount;
        default: Assert(0); return nCount;
        }
        void *pOut = va_arg(list, void *);
        if (!ScanNumber(nKind, pOut))
            return nCount;
        ++nCount;
    }
    return nCount;
}

int CUtlBuffer::Scanf(const char *pFmt, ...)
{
    va_list args;
    va_start(args, pFmt);
    int n = VaScanf(pFmt, args);
    va_end(args);
    return n;
}

// ---- typed values ----

template <typename T> void CUtlBuffer::PutBinary(T v)
{
    FoldMaxPut();
    if (!CheckPut(int(sizeof(T))))
        return;
    uint8 bytes[sizeof(T)];
    memcpy(bytes, &v, sizeof(T));
    if (IsByteSwapped()) {
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    memcpy(m_pMemory + m_Put, bytes, sizeof(T));
    m_Put += int(sizeof(T));
    AddNullTermination();
}

template <typename T> T CUtlBuffer::GetBinary()
{
    T v{};
    if (!CheckGet(int(sizeof(T))))
        return v;
    uint8 bytes[sizeof(T)];
    memcpy(bytes, m_pMemory + m_Get, sizeof(T));
    if (IsByteSwapped()) {
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    memcpy(&v, bytes, sizeof(T));
    m_Get += int(sizeof(T));
    return v;
}

void CUtlBuffer::PutTypeText(const char *pFmt, ...)
{
    char temp[28];
    va_list args;
    va_start(args, pFmt);
    V_vsnprintf(temp, sizeof(temp), pFmt, args);
    va_end(args);
    PutString(temp);
}

template <typename T> static inline bool IsSingleDigit(T v)
{
    if constexpr (std::is_signed_v<T>)
        return v >= 0 && v <= 9;
    else
        return v <= 9;
}

#define PUT_TYPED(value, fmt, textarg)                                  \
    do {                                                                \
        if (!IsText()) {                                                \
            PutBinary(value);                                           \
        } else if (IsSingleDigit(value)) {                                 \
            PutChar(char('0' + int(value)));                            \
        } else {                                                        \
            PutTypeText(fmt, textarg);                                  \
        }                                                               \
    } while (0)

void CUtlBuffer::PutUint8Slow(uint8 v) { PUT_TYPED(v, "%d", int(v)); }
void CUtlBuffer::PutInt16Slow(int16 v) { PUT_TYPED(v, "%d", int(v)); }
void CUtlBuffer::PutUint16Slow(uint16 v) { PUT_TYPED(v, "%d", int(v)); }
void CUtlBuffer::PutIntSlow(int v) { PUT_TYPED(v, "%d", v); }
void CUtlBuffer::PutUint32Slow(uint32 v) { PUT_TYPED(v, "%u", v); }
void CUtlBuffer::PutInt64Slow(int64 v) { PUT_TYPED(v, "%lld", (long long)v); }
void CUtlBuffer::PutUint64Slow(uint64 v) { PUT_TYPED(v, "%llu", (unsigned long long)v); }

void CUtlBuffer::PutFloatSlow(float v)
{
    if (!IsText())
        PutBinary(v);
    else if ((v == 0.0f && !std::signbit(v)) || v == 1.0f)
        PutChar(v == 0.0f ? '0' : '1');
    else
        PutTypeText("%.18g", double(v));
}

void CUtlBuffer::PutDoubleSlow(double v)
{
    if (!IsText())
        PutBinary(v);
    else if ((v == 0.0 && !std::signbit(v)) || v == 1.0)
        PutChar(v == 0.0 ? '0' : '1');
    else
        PutTypeText("%.18g", v);
}

#define GET_TEXT_OR_BINARY(T, kind, ScanT)             \
    do {                                               \
        if (!IsText())                                 \
            return GetBinary<T>();                     \
        ScanT v = 0;                                   \
        if (IsValid() && m_Get >= TellMaxPut())        \
            m_Error |= GET_OVERFLOW;                   \
        else if (IsValid())                            \
            ScanNumber(kind, &v);                      \
        return T(v);                                   \
    } while (0)

uint8 CUtlBuffer::GetUint8Slow() { GET_TEXT_OR_BINARY(uint8, SCAN_UINT32, uint32); }
int16 CUtlBuffer::GetInt16Slow() { GET_TEXT_OR_BINARY(int16, SCAN_INT32, int32); }
uint16 CUtlBuffer::GetUint16Slow() { GET_TEXT_OR_BINARY(uint16, SCAN_UINT32, uint32); }
int CUtlBuffer::GetIntSlow() { GET_TEXT_OR_BINARY(int32, SCAN_INT32, int32); }
uint32 CUtlBuffer::GetUint32Slow() { GET_TEXT_OR_BINARY(uint32, SCAN_UINT32, uint32); }
int CUtlBuffer::GetIntHex() { GET_TEXT_OR_BINARY(int32, SCAN_HEX32, uint32); }
int64 CUtlBuffer::GetInt64Slow() { GET_TEXT_OR_BINARY(int64, SCAN_INT64, int64); }
uint64 CUtlBuffer::GetUint64Slow() { GET_TEXT_OR_BINARY(uint64, SCAN_UINT64, uint64); }
float CUtlBuffer::GetFloatSlow() { GET_TEXT_OR_BINARY(float, SCAN_FLOAT, float); }
double CUtlBuffer::GetDoubleSlow() { GET_TEXT_OR_BINARY(double, SCAN_DOUBLE, double); }

// ---- line ends ----

bool CUtlBuffer::ConvertCRLF(CUtlBuffer &outBuf)
{
    if (!IsText() || !outBuf.IsText())
        return false;
    if (ContainsCRLF() == outBuf.ContainsCRLF())
        return false;
    outBuf.Purge();
    const int nMaxPut = TellMaxPut();
    outBuf.EnsureCapacity(nMaxPut);

    const uint8 *pData = m_pMemory;
    const int nData = nMaxPut > 0 ? nMaxPut : 0;
    int nGet = m_Get, nPut = m_Put;
    int nGetDelta = 0, nPutDelta = 0;
    int nPos = 0;
    if (ContainsCRLF()) {
        while (nPos < nData) {
            int nPair = -1;
            for (int i = nPos; i + 1 < nData; ++i) {
                if (pData[i] == '\r' && pData[i + 1] == '\n') {
                    nPair = i;
                    break;
                }
            }
            if (nPair < 0)
                break;
            outBuf.Put(pData + nPos, nPair - nPos);
            outBuf.Put("\n", 1);
            if (nPair + 1 <= nGet)
                --nGetDelta;
            if (nPair + 1 <= nPut)
                --nPutDelta;
            nPos = nPair + 2;
        }
    } else {
        while (nPos < nData) {
            const void *pLF = memchr(pData + nPos, '\n', size_t(nData - nPos));
            if (!pLF)
                break;
            int nLF = int(static_cast<const uint8 *>(pLF) - pData);
            outBuf.Put(pData + nPos, nLF - nPos);
            outBuf.Put("\r\n", 2);
            if (nLF < nGet)
                ++nGetDelta;
            if (nLF < nPut)
                ++nPutDelta;
            nPos = nLF + 1;
        }
    }
    if (nPos < nData)
        outBuf.Put(pData + nPos, nData - nPos);

    outBuf.SeekGet(SEEK_HEAD, nGet + nGetDelta);
    Assert(nPut + nPutDelta <= outBuf.TellMaxPut());
    outBuf.SeekPut(SEEK_HEAD, nPut + nPutDelta);
    return true;
}
