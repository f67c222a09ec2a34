// Growable byte buffer with independent get and put cursors, in binary or text mode, over
// owned memory or caller memory. It never throws and never aborts on bad data: a read past the
// data or a write that finds no room sets a sticky error bit (BUFFER_PUT_OVERFLOW,
// BUFFER_GET_OVERFLOW) and the operation reports false or 0; every later operation of that
// direction then fails too, until Clear, a good SeekGet or a new buffer. A text number that is
// not a number reads as 0 without an error bit (the cursor stays). Growing owned memory cannot
// fail: an exhausted heap ends the process with a log line (see utlmemory.h).
//
// Text mode writes typed values as decimal text and reads them back by scanning; a text buffer
// over owned memory keeps a NUL behind its data, so Base() reads as a C string.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <type_traits>

#include "kutil/utlmemory.h"

class CUtlBuffer;

// An escape notation for delimited strings: escape character, delimiter, and the characters
// that are written as the escape character followed by a replacement text.
class CUtlCharConversion
{
public:
    struct ConversionArray_t
    {
        char m_nActualChar;
        const char *m_pReplacementString;
    };

    CUtlCharConversion(char nEscapeChar, const char *pDelimiter, int nCount, const ConversionArray_t *pArray);

    char GetEscapeChar() const { return m_nEscapeChar; }
    const char *GetDelimiter() const { return m_pDelimiter; }
    int GetDelimiterLength() const { return m_nDelimiterLength; }
    int GetMaxConversionLength() const { return m_nMaxConversionLength; }
    // The replacement text written after the escape character for c; null when c is written as
    // it is.
    const char *GetConversionString(char c) const { return m_pReplacements[uint8(c)].m_pReplacementString; }
    // The length of that replacement; 0 when c is written as it is.
    int GetConversionLength(char c) const { return m_pReplacements[uint8(c)].m_nLength; }

    // Given the text after an escape character: the character it stands for and the length of
    // the sequence in *pLength; 0 with length 0 when nothing matches.
    virtual char FindConversion(const char *pString, int *pLength);

protected:
    struct ConversionInfo_t
    {
        int m_nLength;
        const char *m_pReplacementString;
    };

    char m_nEscapeChar;
    const char *m_pDelimiter;
    int m_nDelimiterLength;
    int m_nCount;
    int m_nMaxConversionLength;
    char m_pList[256];
    ConversionInfo_t m_pReplacements[256];
};

// Backslash escapes of C string literals in double quotes. A process-wide table, never null.
CUtlCharConversion *GetCStringConversion();
// Double quotes, nothing escaped. A process-wide table, never null.
CUtlCharConversion *GetNoEscConversion();

class CUtlBuffer
{
public:
    enum SeekType_t
    {
        SEEK_HEAD = 0,
        SEEK_CURRENT,
        SEEK_TAIL
    };

    enum BufferFlags_t
    {
        TEXT_BUFFER = 0x1,
        EXTERNAL_GROWABLE = 0x2,
        CONTAINS_CRLF = 0x4,
        READ_ONLY = 0x8,
        AUTO_TABS_DISABLED = 0x10,
        HOST_ORDER = 0x20,
        BIG_ENDIAN_ORDER = 0x40,
    };

    enum ErrorFlags_t
    {
        PUT_OVERFLOW = 0x1,
        GET_OVERFLOW = 0x2,
    };

    typedef bool (CUtlBuffer::*UtlBufferOverflowFunc_t)(int nSize);

    // Owned memory of nInitSize bytes (a negative size counts as 0, after a failed assertion).
    CUtlBuffer(int nGrowSize = 0, int nInitSize = 0, int nFlags = 0);
    // Over caller memory, never grown unless EXTERNAL_GROWABLE (then copied into owned memory
    // first); with READ_ONLY all nSize bytes are the data.
    CUtlBuffer(const void *pBuffer, int nSize, int nFlags = 0);
    CUtlBuffer(const CUtlBuffer &) = delete;
    CUtlBuffer &operator=(const CUtlBuffer &) = delete;
    CUtlBuffer(CUtlBuffer &&other) noexcept : CUtlBuffer() { Swap(other); }
    CUtlBuffer &operator=(CUtlBuffer &&other) noexcept { return MoveAssign(other); }
    ~CUtlBuffer();

    void SetExternalBuffer(void *pMemory, int nSize, int nInitialPut, int nFlags = 0);
    void SetReadOnlyData(const void *pMemory, int nSize);
    void SetBufferType(bool bIsText, bool bContainsCRLF);
    void SetOverflowFuncs(UtlBufferOverflowFunc_t getFunc, UtlBufferOverflowFunc_t putFunc);

    // Accessors.
    void *Base() { return m_pMemory; }
    const void *Base() const { return m_pMemory; }
    // The block as text (terminated behind the data in a text buffer of owned memory); null
    // when nothing is allocated.
    char *String() { return reinterpret_cast<char *>(m_pMemory); }
    int TellGet() const { return m_Get; }
    int TellPut() const { return m_Put; }
    // The end of the data. The inline typed writes move only the put cursor, so the stored
    // high-water mark may lag behind it (see m_nMaxPut); every reader of the data end comes
    // through here. Never fails.
    int TellMaxPut() const { return m_Put > m_nMaxPut ? m_Put : m_nMaxPut; }
    // Bytes between the get cursor and the end of the data; 0 when all were read (negative
    // after a SeekGet beyond the data, which failed).
    int GetBytesRemaining() const { return TellMaxPut() - m_Get; }
    int Size() const { return m_nAllocationCount; }
    int GetFlags() const { return m_Flags; }
    int GetErrorFlags() const { return m_Error; }
    bool IsText() const { return (m_Flags & TEXT_BUFFER) != 0; } // false for a binary buffer
    bool IsReadOnly() const { return (m_Flags & READ_ONLY) != 0; } // true when writes are refused
    bool IsExternallyAllocated() const { return m_nGrowSize < 0; } // true for caller memory
    bool ContainsCRLF() const { return IsText() && (m_Flags & CONTAINS_CRLF); } // false for binary buffers
    // False once an error bit is set (see the file's notes).
    bool IsValid() const { return m_Error == 0; }
    // Whether a write may grow the block: owned memory, or caller memory marked EXTERNAL_GROWABLE.
    bool IsGrowable() const { return m_nGrowSize >= 0 || (m_Flags & EXTERNAL_GROWABLE); }
    // Where the next write lands, unchecked (no failure reported; null-based when nothing is
    // allocated).
    const void *PeekPut(int nOffset = 0) const { return m_pMemory + m_Put + nOffset; }
    // The next nBytes in place, the get cursor moved past them; null when fewer are left (the
    // GET_OVERFLOW bit is then set).
    void *AccessForDirectRead(int nBytes);

    // Cursors and error byte to 0, then the null-termination step from an empty state. A
    // binary buffer needs nothing more than m_nMaxPut = 0 from that step, so only text buffers
    // take it out of line.
    void Clear()
    {
        m_Get = 0;
        m_Put = 0;
        m_Error = 0;
        if (m_Flags & TEXT_BUFFER) {
            m_nMaxPut = -1;
            AddNullTermination();
        } else {
            m_nMaxPut = 0;
        }
    }
    void Purge();

    // Writing.
    // Whether nSize more bytes fit at the put cursor, growing the block through the put
    // overflow handler when they do not. False, with PUT_OVERFLOW set, when the handler refuses
    // (caller memory that cannot grow, a total past INT_MAX) or the put cursor is negative;
    // false without setting it for a negative size (after a failed assertion), a read-only
    // buffer or one that has PUT_OVERFLOW already.
    bool CheckPut(int nSize);
    // Writes nothing when CheckPut refuses (see there); sizes below 1 write nothing.
    void Put(const void *pMem, int nSize);
    void PutZeros(int nSize);
    // Records the put cursor as the data end and, in a text buffer, writes a NUL behind new data
    // when there is room; a missing terminator is never an error.
    void AddNullTermination();
    // A position outside 0 ... INT_MAX is refused: the cursor stays and PUT_OVERFLOW is set, so
    // every later write fails. A seek behind the data is allowed (the bytes between are
    // unwritten).
    void SeekPut(SeekType_t type, int offset);
    // Room for num bytes (and a terminator in text mode); caller memory that cannot grow is left
    // as it is (after a failed assertion), growable caller memory is copied into owned memory.
    void EnsureCapacity(int num);

    // Reading.
    // Whether nSize bytes are left to read. False, with GET_OVERFLOW set, when the data ends
    // sooner (or the get overflow handler refuses bytes beyond the block); false without setting
    // it for a negative size or when GET_OVERFLOW is set already.
    bool CheckGet(int nSize);
    // As CheckGet for nSize bytes at nOffset past the get cursor, but never leaves GET_OVERFLOW
    // set: false when they are not all there (or nOffset is negative).
    bool CheckPeekGet(int nOffset, int nSize);
    // Cuts nSize to the bytes left at nOffset past the get cursor; false (nSize 0) when none are.
    bool ClampPeekGet(int nOffset, int &nSize);
    // The bytes at nOffset past the get cursor, the cursor not moved; null when fewer than nSize
    // are there (no error bit set).
    const void *PeekGet(int nSize = 1, int nOffset = 0);
    // Copies nSize bytes and moves past them; false, with pMem untouched, when CheckGet refuses.
    bool Get(void *pMem, int nSize);
    // Copies as many of nSize bytes as are left; 0 when none are (no error bit set).
    int GetUpTo(void *pMem, int nSize);
    // False, with GET_OVERFLOW set, for a position outside 0 ... TellMaxPut (the cursor is put
    // there all the same, so every read fails until a good seek); a good seek clears the bit.
    bool SeekGet(SeekType_t type, int offset);

    // Whole-buffer operations; none can fail.
    void Swap(CUtlBuffer &other);
    // Takes other's state (other becomes a fresh empty buffer); returns *this, never fails.
    CUtlBuffer &MoveAssign(CUtlBuffer &other);
    // Takes other's data (copied when other is read-only), keeping this buffer's flags; other is
    // left a fresh empty buffer.
    void TakeContents(CUtlBuffer &other);
    // Takes memory's whole block as the data; memory is left empty.
    void TakeMemory(CUtlMemory<uint8> &memory);
    // Hands the block to memory (the put cursor in *pnPut) and becomes empty; memory's old block
    // is freed (unless it was caller memory).
    void ReleaseMemory(CUtlMemory<uint8> &memory, int *pnPut);
    // Hands the block to the caller (UtlMemFree frees owned memory) and becomes empty; null when
    // nothing was allocated.
    void *Detach();
    // Moves the unread data to the front once more than half of it was read; nothing on a
    // read-only buffer or one with an error bit.
    void Compact();

    // Characters and strings. The writes put nothing where CheckPut refuses (see there).
    void PutChar(char c);
    // Binary: the text and its NUL (a null text writes one NUL). Text: the text, indented after
    // each line feed; a null text writes nothing.
    void PutString(const char *pString);
    // The text as it is, without NUL or indentation; null writes nothing.
    void PutText(const char *pString);
    // Formatted output cut to 2047 characters, written as PutString (PrintfRaw: as PutText).
    void Printf(const char *pFmt, ...) KBASE_PRINTF_FORMAT(2, 3);
    void VaPrintf(const char *pFmt, va_list list);
    void PrintfRaw(const char *pFmt, ...) KBASE_PRINTF_FORMAT(2, 3);
    void VaPrintfRaw(const char *pFmt, va_list list);
    // The next byte; 0 when none is left (GET_OVERFLOW set).
    char GetChar();
    // The next string (text: a word after white space; binary: up to its NUL) into pString,
    // nMaxChars counting the terminator. False, with an empty string, when nothing is left or an
    // error bit is set (GET_OVERFLOW set when nothing was left); false also when it was cut to
    // fit (the rest of it is skipped). False without writing for nMaxChars below 1.
    bool GetString(char *pString, int nMaxChars);
    template <int N> bool GetString(char (&pString)[N]) { return GetString(pString, N); } // as GetString: false when cut
    // Binary buffers: the NUL-terminated string at the get cursor, in place, the cursor moved
    // past its NUL. Null on a text buffer (after a failed assertion), when nothing is left
    // (GET_OVERFLOW set), on an error bit, or when the data holds no NUL (cursor unmoved).
    const char *GetStringFast();
    // Text buffers: the next line after white space, without its line feed and CR bytes; a line
    // longer than nMaxChars - 1 is split (the rest is the next line). False, with an empty
    // line, on a binary buffer, an error bit or at the end of the data; false without writing
    // for nMaxChars below 1.
    bool GetLine(char *pLine, int nMaxChars);
    // The size GetString needs for the next string, terminator included; 0 when nothing is left
    // or an error bit is set.
    int PeekStringLength();

    // White space, peeks and tokens (text mode).
    // Moves past white space; reaching the end of the data that way sets GET_OVERFLOW
    // (SkipWhiteSpace does not). Nothing on a binary buffer or one with an error bit.
    void EatWhiteSpace();
    void SkipWhiteSpace();
    // The offset of the first byte after the white space at nOffset; nOffset itself on a binary
    // buffer or one with an error bit.
    int PeekWhiteSpace(int nOffset);
    // Whether the nLen bytes at nOffset equal pString (up to its NUL); false when fewer are left.
    bool PeekStringMatch(int nOffset, const char *pString, int nLen);
    // Skips a "//" comment through its line feed; false, nothing skipped, when the next bytes
    // are no comment, on a binary buffer or one with an error bit.
    bool SkipLineComment();
    // Moves past the next occurrence of pToken (ASCII case ignored, the search ends at a NUL);
    // false, the cursor unmoved, when there is none, for a null token (a failed assertion) or
    // on an error bit.
    bool SkipToToken(const char *pToken);
    // Reads the text between pStartingDelim (null: none; its spaces match any white space) and
    // pEndingDelim into pString (at most nMaxLen - 1 bytes, trailing white space trimmed) and
    // moves past the ending delimiter. False with an empty pString when a delimiter is missing
    // (the cursor back where it was), pEndingDelim is null or empty (a failed assertion),
    // nMaxLen is below 1, or the token is empty.
    bool ParseToken(const char *pStartingDelim, const char *pEndingDelim, char *pString, int nMaxLen);

    // Formatted scanning of a text buffer. "%s" must be followed by its destination's size as
    // an int argument (after the pointer), so a token never overruns it. Returns how many items
    // were stored: scanning stops at the first literal that does not match, at a number that is
    // not one (0 is stored), or at the end of the data (GET_OVERFLOW set). 0 on a binary buffer,
    // an error bit or a null format. Conversions other than c s d i x u f fail an assertion and
    // end the scan.
    int Scanf(const char *pFmt, ...);
    int VaScanf(const char *pFmt, va_list list);

    // Typed values. Binary values in host order take an inline path; everything else (text,
    // byte-swapped, read-only, errors, growth) goes through the full operation. A write puts
    // nothing where CheckPut refuses; a read gives 0 when the value is not all there (binary:
    // GET_OVERFLOW set; text: set only at the end of the data, while a text that is not a number
    // gives 0 with the cursor and the error bits left as they were).
#define KUTIL_UTLBUF_TYPED(Name, T)                                                         \
    void Put##Name(T v)                                                                     \
    {                                                                                       \
        if (!BFastPut(v)) {                                                                 \
            Put##Name##Slow(v);                                                             \
            HoldPutCursors();                                                               \
        }                                                                                   \
    }                                                                                       \
    T Get##Name()                                                                           \
    {                                                                                       \
        T v;                                                                                \
        if (BFastGet(v))                                                                    \
            return v;                                                                       \
        v = Get##Name##Slow();                                                              \
        HoldGetCursor();                                                                    \
        return v;                                                                           \
    }
    KUTIL_UTLBUF_TYPED(Uint8, uint8)
    KUTIL_UTLBUF_TYPED(Int16, int16)
    KUTIL_UTLBUF_TYPED(Uint16, uint16)
    KUTIL_UTLBUF_TYPED(Int, int)
    KUTIL_UTLBUF_TYPED(Uint32, uint32)
    KUTIL_UTLBUF_TYPED(Int64, int64)
    KUTIL_UTLBUF_TYPED(Uint64, uint64)
    KUTIL_UTLBUF_TYPED(Float, float)
    KUTIL_UTLBUF_TYPED(Double, double)
#undef KUTIL_UTLBUF_TYPED
    void PutShort(int16 v) { PutInt16(v); }
    int16 GetShort() { return GetInt16(); } // as GetInt16: 0 when no value is there
    // A hexadecimal number in text mode (binary: as GetInt); 0 when no number is there, as for
    // the typed reads.
    int GetIntHex();

    // Copies the data into outBuf with CRLF line ends turned into LF or back, as the two
    // buffers' CONTAINS_CRLF flags say, cursors moved to match. False, outBuf untouched, unless
    // both are text buffers with different flags.
    bool ConvertCRLF(CUtlBuffer &outBuf);

    // Indentation depth of text output.
    void PushTab() { ++m_nTab; }
    void PopTab()
    {
        if (m_nTab > 0)
            --m_nTab;
    }
    void SetTabDepth(int n) { m_nTab = uint16(n < 0 ? 0 : n); }
    int GetTabDepth() const { return m_nTab; }

    // Delimited strings with an escape table (plain string operations in binary mode or
    // without a table).
    void PutDelimitedChar(CUtlCharConversion *pConv, char c);
    void PutDelimitedString(CUtlCharConversion *pConv, const char *pString);
    // As GetEscapedChar in text mode with a table, else GetChar: 0 when nothing is left.
    char GetDelimitedChar(CUtlCharConversion *pConv);
    // The next byte, or the character an escape sequence stands for; 0 when nothing is left
    // (GET_OVERFLOW set), when the escape character ends the data, or when its sequence is
    // unknown (the escape character is consumed).
    char GetEscapedChar(CUtlCharConversion *pConv);
    // nMaxChars counts the terminator; 0 means no limit (only for destinations known to be large
    // enough). When the next text (after white space, which is skipped) is no delimited string,
    // pString is left as it was; on an error bit it is made empty. A string the data ends inside
    // keeps what was read (GET_OVERFLOW set); longer strings are cut to fit.
    void GetDelimitedString(CUtlCharConversion *pConv, char *pString, int nMaxChars);
    // The size GetDelimitedString needs (bActualSize) or the bytes the string takes in the data,
    // terminator counted either way; 0 when the next text is no delimited string.
    int PeekDelimitedStringLength(CUtlCharConversion *pConv, bool bActualSize = true);

    // The default overflow handlers: the get handler refuses every read beyond the block
    // (false); the put handler grows owned or growable caller memory by the kutil rule and is
    // false only for caller memory that cannot grow or a total past INT_MAX.
    bool DefaultGetOverflow(int nSize);
    bool DefaultPutOverflow(int nSize);

private:
    // The inline paths of the typed values. They handle binary values in host order that fit
    // in the block, on a buffer without the error bit of their direction; everything else
    // (text, byte swapping, read-only, errors, growth, the end of the data) takes the full
    // operation out of line, which behaves exactly the same for the values the inline path
    // accepts.
    //
    // The error byte and the flags byte are adjacent, so one 16-bit load reads both: error bit
    // n is bit n of the word, flag bit n is bit 8 + n (the word is read in host order, which
    // the layout check below pins to little-endian).
    static constexpr uint32 k_nPutSlowBits = PUT_OVERFLOW | uint32(TEXT_BUFFER | READ_ONLY | BIG_ENDIAN_ORDER) << 8;
    static constexpr uint32 k_nGetSlowBits = GET_OVERFLOW | uint32(TEXT_BUFFER | BIG_ENDIAN_ORDER) << 8;
    // Never fails.
    uint32 ErrorAndFlags() const
    {
        static_assert(offsetof(CUtlBuffer, m_Flags) == offsetof(CUtlBuffer, m_Error) + 1);
        uint16 nWord;
        __builtin_memcpy(&nWord, reinterpret_cast<const uint8 *>(this) + offsetof(CUtlBuffer, m_Error), sizeof(nWord));
        return nWord;
    }
    // Records a put cursor that the inline writes moved past the stored high-water mark. Every
    // operation that moves the put cursor by other means, or replaces the stored mark, does
    // this first, so that no part of the data is forgotten.
    void FoldMaxPut() { m_nMaxPut = TellMaxPut(); }
    // After an out-of-line operation the cursors are read back into registers, so the next
    // inline call finds them there whichever path the previous one took (otherwise the
    // compiler reloads them from memory on every call of a run, just after they were stored).
    void HoldPutCursors() const { asm("" : : "r"(m_Put)); }
    void HoldGetCursor() const { asm("" : : "r"(m_Get), "r"(m_nMaxPut), "r"(m_nAllocationCount), "r"(m_pMemory)); }
    // A cursor is read as unsigned: a negative one is then above any block size, so one
    // comparison checks both the sign and the room. Every member the path needs is read before
    // the bytes are stored (a byte store may alias any of them), and the cursor is stored last,
    // so in a run of calls the compiler keeps it in a register. Only the put cursor moves: the
    // high-water mark is max(m_nMaxPut, m_Put) (TellMaxPut), so it need not be stored here.
    // False when the inline path does not apply (the full operation then runs); never fails
    // otherwise.
    template <typename T> __attribute__((always_inline)) bool BFastPut(T v)
    {
        const uint32 nState = ErrorAndFlags();
        const uint32 nPut = uint32(m_Put);
        uint8 *const pMem = m_pMemory;
        const uint64 nNewPut = uint64(nPut) + sizeof(T);
        // The room is tested before the state: the compiler then loads the block size, the
        // state word and the block pointer together at the top of each call, instead of
        // testing the state straight from memory first (measurably faster in a run of puts).
        if (__builtin_expect(nNewPut > uint64(uint32(m_nAllocationCount)) || (nState & k_nPutSlowBits) != 0, 0))
            return false;
        __builtin_memcpy(pMem + nPut, &v, sizeof(T));
        m_Put = int(nNewPut);
        return true;
    }
    // As BFastPut: false, v untouched, when the full operation must run.
    template <typename T> __attribute__((always_inline)) bool BFastGet(T &v)
    {
        const uint32 nState = ErrorAndFlags();
        const uint32 nGet = uint32(m_Get);
        // Read on every path, ahead of the check, so that in a run of reads the compiler sees
        // the same value every time and keeps it in a register.
        const uint8 *const pMem = m_pMemory;
        const int64 nEnd = int64(nGet) + int64(sizeof(T));
        // The bytes must lie within the data and within the block. The stored high-water mark
        // is never above the data end, so ending at or before it is within the data; when it
        // is also within the block (anything else is rare: a put cursor placed behind the
        // block), that one limit, the same for a whole run of reads, serves both. Reads past
        // it, and reads after inline writes that have not recorded the mark yet, take the full
        // operation, which records it, so the reads after it come back here.
        const int nLimit = m_nMaxPut;
        if (__builtin_expect((nState & k_nGetSlowBits) != 0 || nLimit > m_nAllocationCount || nEnd > nLimit, 0))
            return false;
        __builtin_memcpy(&v, pMem + nGet, sizeof(T));
        m_Get = int(nEnd);
        return true;
    }
#define KUTIL_UTLBUF_SLOW(Name, T)                        \
    __attribute__((cold)) void Put##Name##Slow(T v); \
    __attribute__((cold)) T Get##Name##Slow();
    KUTIL_UTLBUF_SLOW(Uint8, uint8)
    KUTIL_UTLBUF_SLOW(Int16, int16)
    KUTIL_UTLBUF_SLOW(Uint16, uint16)
    KUTIL_UTLBUF_SLOW(Int, int)
    KUTIL_UTLBUF_SLOW(Uint32, uint32)
    KUTIL_UTLBUF_SLOW(Int64, int64)
    KUTIL_UTLBUF_SLOW(Uint64, uint64)
    KUTIL_UTLBUF_SLOW(Float, float)
    KUTIL_UTLBUF_SLOW(Double, double)
#undef KUTIL_UTLBUF_SLOW

    // The installed overflow handlers; false when they refuse (see the defaults).
    bool OnGetOverflow(int nSize) { return (this->*m_GetOverflowFunc)(nSize); }
    bool OnPutOverflow(int nSize) { return (this->*m_PutOverflowFunc)(nSize); } // as OnGetOverflow: false when refused
    void PutTabs();
    // Whether the data so far ends in a line feed (a new line starts at the put cursor); false
    // for an empty buffer.
    bool WasLastCharacterCR();
    // Whether values are stored big-endian on this little-endian machine; false in host order.
    bool IsByteSwapped() const { return (m_Flags & (HOST_ORDER | BIG_ENDIAN_ORDER)) == BIG_ENDIAN_ORDER; }
    template <typename T> void PutBinary(T v);
    // 0 (value-initialised) when the value is not all there (GET_OVERFLOW set).
    template <typename T> T GetBinary();
    void PutTypeText(const char *pFmt, ...) KBASE_PRINTF_FORMAT(2, 3);
    // Parses one number at the get cursor into *pOut. False, with 0 stored and the cursor
    // unmoved, when nothing is left or no character could be used (no error bit set).
    bool ScanNumber(int nKind, void *pOut);
    void FreeOwned();

    uint8 *m_pMemory;
    int m_nAllocationCount;
    int m_nGrowSize;
    int m_Get;
    int m_Put;
    // High-water mark of the put cursor as last recorded. The inline typed writes (binary
    // buffers only) advance m_Put without updating it, so the end of the data is
    // max(m_nMaxPut, m_Put): read it through TellMaxPut(). A text buffer always has it
    // recorded (SetBufferType folds), so AddNullTermination, which compares the cursor with
    // the stored mark to decide whether a terminator is due, sees the same state as if every
    // write had recorded it.
    int m_nMaxPut;
    uint16 m_nTab;
    uint8 m_Error;
    uint8 m_Flags;
    UtlBufferOverflowFunc_t m_GetOverflowFunc;
    UtlBufferOverflowFunc_t m_PutOverflowFunc;
};

template <> struct CUtlRelocatable<CUtlBuffer> : std::true_type {};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && std::is_standard_layout_v<CUtlBuffer>,
              "CUtlBuffer::ErrorAndFlags reads the error byte and the flags byte as one little-endian word");

// Flag and error names used by callers.
#define BUFFER_TEXT CUtlBuffer::TEXT_BUFFER
#define BUFFER_EXTERNAL_GROWABLE CUtlBuffer::EXTERNAL_GROWABLE
#define BUFFER_CONTAINS_CRLF CUtlBuffer::CONTAINS_CRLF
#define BUFFER_READ_ONLY CUtlBuffer::READ_ONLY
#define BUFFER_NO_AUTO_TABS CUtlBuffer::AUTO_TABS_DISABLED
#define BUFFER_HOST_ORDER CUtlBuffer::HOST_ORDER
#define BUFFER_BIG_ENDIAN CUtlBuffer::BIG_ENDIAN_ORDER
#define BUFFER_PUT_OVERFLOW CUtlBuffer::PUT_OVERFLOW
#define BUFFER_GET_OVERFLOW CUtlBuffer::GET_OVERFLOW
#define BUFFER_SEEK_HEAD CUtlBuffer::SEEK_HEAD
#define BUFFER_SEEK_CURRENT CUtlBuffer::SEEK_CURRENT
#define BUFFER_SEEK_TAIL CUtlBuffer::SEEK_TAIL
