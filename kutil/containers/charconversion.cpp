// Escape tables and the delimited-string operations of the byte buffer.
#include "kutil/utlbuffer.h"

CUtlCharConversion::CUtlCharConversion(char nEscapeChar, const char *pDelimiter, int nCount, const ConversionArray_t *pArray)
{
    m_nEscapeChar = nEscapeChar;
    m_pDelimiter = pDelimiter;
    m_nDelimiterLength = int(strlen(pDelimiter));
    m_nCount = nCount;
    m_nMaxConversionLength = 0;
    memset(m_pList, 0, sizeof(m_pList));
    memset(m_pReplacements, 0, sizeof(m_pReplacements));
    for (int i = 0; i < nCount && i < 256; ++i) {
        m_pList[i] = pArray[i].m_nActualChar;
        ConversionInfo_t &info = m_pReplacements[uint8(m_pList[i])];
        Assert(info.m_pReplacementString == 0);
        info.m_pReplacementString = pArray[i].m_pReplacementString;
        info.m_nLength = int(strlen(info.m_pReplacementString));
        if (info.m_nLength > m_nMaxConversionLength)
            m_nMaxConversionLength = info.m_nLength;
    }
}

char CUtlCharConversion::FindConversion(const char *pString, int *pLength)
{
    for (int i = 0; i < m_nCount; ++i) {
        const ConversionInfo_t &info = m_pReplacements[uint8(m_pList[i])];
        if (info.m_pReplacementString && !strcmp(pString, info.m_pReplacementString)) {
            *pLength = info.m_nLength;
            return m_pList[i];
        }
    }
    *pLength = 0;
    return 0;
}

namespace {

class CUtlCStringConversion : public CUtlCharConversion
{
public:
    CUtlCStringConversion(char nEscapeChar, const char *pDelimiter, int nCount, const ConversionArray_t *pArray)
        : CUtlCharConversion(nEscapeChar, pDelimiter, nCount, pArray)
    {
        memset(m_pConversion, 0, sizeof(m_pConversion));
        for (int i = 0; i < nCount; ++i)
            m_pConversion[uint8(pArray[i].m_pReplacementString[0])] = pArray[i].m_nActualChar;
    }

    char FindConversion(const char *pString, int *pLength) override
    {
        char c = m_pConversion[uint8(pString[0])];
        *pLength = c != 0 ? 1 : 0;
        return c;
    }

private:
    char m_pConversion[256];
};

class CUtlNoEscConversion : public CUtlCharConversion
{
public:
    CUtlNoEscConversion(char nEscapeChar, const char *pDelimiter, int nCount, const ConversionArray_t *pArray)
        : CUtlCharConversion(nEscapeChar, pDelimiter, nCount, pArray)
    {
    }

    char FindConversion(const char *, int *pLength) override
    {
        *pLength = 0;
        return 0;
    }
};

const CUtlCharConversion::ConversionArray_t s_pCStringConversions[] = {
    {'\n', "n"}, {'\t', "t"}, {'\v', "v"}, {'\b', "b"}, {'\r', "r"}, {'\f', "f"},
    {'\a', "a"}, {'\\', "\\"}, {'\?', "\?"}, {'\'', "\'"}, {'\"', "\""},
};

const CUtlCharConversion::ConversionArray_t s_pNoEscConversions[] = {
    {0x7F, ""},
};

} // namespace

CUtlCharConversion *GetCStringConversion()
{
    static CUtlCStringConversion s_Table('\\', "\"", int(ARRAYSIZE(s_pCStringConversions)), s_pCStringConversions);
    return &s_Table;
}

CUtlCharConversion *GetNoEscConversion()
{
    static CUtlNoEscConversion s_Table(0x7F, "\"", int(ARRAYSIZE(s_pNoEscConversions)), s_pNoEscConversions);
    return &s_Table;
}

// Both tables exist before main, as every other start-up object does.
static const bool s_bConversionTablesBuilt = (GetCStringConversion(), GetNoEscConversion(), true);

// ---- delimited strings ----

void CUtlBuffer::PutDelimitedChar(CUtlCharConversion *pConv, char c)
{
    if (!IsText() || !pConv) {
        PutChar(c);
        return;
    }
    int nLen = pConv->GetConversionLength(c);
    if (nLen > 0) {
        PutChar(pConv->GetEscapeChar());
        Put(pConv->GetConversionString(c), nLen);
    } else {
        PutChar(c);
    }
}

void CUtlBuffer::PutDelimitedString(CUtlCharConversion *pConv, const char *pString)
{
    if (!IsText() || !pConv) {
        PutString(pString);
        return;
    }
    if (WasLastCharacterCR())
        PutTabs();
    Put(pConv->GetDelimiter(), pConv->GetDelimiterLength());
    for (const char *p = pString; p && *p; ++p)
        PutDelimitedChar(pConv, *p);
    if (WasLastCharacterCR())
        PutTabs();
    Put(pConv->GetDelimiter(), pConv->GetDelimiterLength());
}

char CUtlBuffer::GetEscapedChar(CUtlCharConversion *pConv)
{
    char c = GetChar();
    if (!pConv || c != pConv->GetEscapeChar())
        return c;
    int nLen = pConv->GetMaxConversionLength();
    if (!ClampPeekGet(0, nLen))
        return 0;
    char temp[257];
    if (nLen > 256)
        nLen = 256;
    memcpy(temp, m_pMemory + m_Get, size_t(nLen));
    temp[nLen] = 0;
    int nSeqLen = 0;
    char ch = pConv->FindConversion(temp, &nSeqLen);
    m_Get += nSeqLen;
    return ch;
}

char CUtlBuffer::GetDelimitedChar(CUtlCharConversion *pConv)
{
    if (!IsText() || !pConv)
        return GetChar();
    return GetEscapedChar(pConv);
}

void CUtlBuffer::GetDelimitedString(CUtlCharConversion *pConv, char *pString, int nMaxChars)
{
    if (!IsText() || !pConv) {
        GetString(pString, nMaxChars);
        return;
    }
    if (!IsValid()) {
        *pString = 0;
        return;
    }
    Assert(pConv && pConv->GetDelimiterLength() > 0);
    const int nDelimLen = pConv->GetDelimiterLength();
    if (nDelimLen <= 0)
        return;
    SkipWhiteSpace();
    if (!PeekStringMatch(0, pConv->GetDelimiter(), nDelimLen))
        return;
    m_Get += nDelimLen;
    int nRead = 0;
    while (IsValid()) {
        if (PeekStringMatch(0, pConv->GetDelimiter(), nDelimLen)) {
            m_Get += nDelimLen;
            break;
        }
        char c = GetEscapedChar(pConv);
        if (!IsValid())
            break;
        if (nMaxChars == 0 || nRead < nMaxChars)
            pString[nRead++] = c;
    }
    if (nMaxChars > 0 && nRead >= nMaxChars)
        nRead = nMaxChars - 1;
    pString[nRead] = 0;
}

int CUtlBuffer::PeekDelimitedStringLength(CUtlCharConversion *pConv, bool bActualSize)
{
    if (!IsText() || !pConv)
        return PeekStringLength();
    const int nDelimLen = pConv->GetDelimiterLength();
    int nOffset = PeekWhiteSpace(0);
    if (nDelimLen <= 0 || !PeekStringMatch(nOffset, pConv->GetDelimiter(), nDelimLen))
        return 0;
    const int nStart = nOffset;
    nOffset += nDelimLen;
    int nChars = 0;
    while (true) {
        if (PeekStringMatch(nOffset, pConv->GetDelimiter(), nDelimLen)) {
            nOffset += nDelimLen;
            break;
        }
        if (!CheckPeekGet(nOffset, 1))
            break;
        char c = char(m_pMemory[m_Get + nOffset]);
        ++nOffset;
        if (c == pConv->GetEscapeChar()) {
            int nLen = pConv->GetMaxConversionLength();
            if (ClampPeekGet(nOffset, nLen)) {
                char temp[257];
                if (nLen > 256)
                    nLen = 256;
                memcpy(temp, m_pMemory + m_Get + nOffset, size_t(nLen));
                temp[nLen] = 0;
                int nSeqLen = 0;
                pConv->FindConversion(temp, &nSeqLen);
                nOffset += nSeqLen;
            }
        }
        ++nChars;
    }
    return bActualSize ? nChars + 1 : nOffset - nStart + 1;
}
