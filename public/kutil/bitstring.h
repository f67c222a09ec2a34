// Resizable string of bits in 32-bit words; up to 32 bits live inside the object.
#pragma once

#include "kutil/utlmemory.h"

class CUtlBuffer;

class CBitString
{
public:
    CBitString() : m_numBits(0), m_numInts(0), m_iBitStringStorage(0), m_pInt(nullptr) {}
    explicit CBitString(int numBits) : CBitString() { Resize(numBits); }
    CBitString(const CBitString &) = delete;
    CBitString &operator=(const CBitString &) = delete;
    ~CBitString() { Free(); }

    int Size() const { return m_numBits; }
    int GetNumInts() const { return m_numInts; }
    // The words (the inline one for up to 32 bits); null for an empty string.
    uint32 *GetInts() { return m_numInts == 1 ? &m_iBitStringStorage : m_pInt; }
    const uint32 *GetInts() const { return m_numInts == 1 ? &m_iBitStringStorage : m_pInt; } // as the other: null when empty

    // A bit number outside the string fails an assertion and reads as false (SetBit and
    // ClearBit then change nothing).
    bool IsBitSet(int bitNum) const
    {
        Assert(bitNum >= 0 && bitNum < this->Size());
        if (!(bitNum >= 0 && bitNum < this->Size()))
            return false;
        return (GetInts()[bitNum >> 5] >> (bitNum & 31)) & 1u;
    }
    void SetBit(int bitNum)
    {
        Assert(bitNum >= 0 && bitNum < this->Size());
        if (!(bitNum >= 0 && bitNum < this->Size()))
            return;
        GetInts()[bitNum >> 5] |= 1u << (bitNum & 31);
    }
    void ClearBit(int bitNum)
    {
        Assert(bitNum >= 0 && bitNum < this->Size());
        if (!(bitNum >= 0 && bitNum < this->Size()))
            return;
        GetInts()[bitNum >> 5] &= ~(1u << (bitNum & 31));
    }

    // New bits are clear; a negative size counts as 0 (after a failed assertion). Growth cannot
    // fail: an exhausted heap ends the process with a log line.
    void Resize(int resizeNumBits);
    void AllocInts(int numInts);
    void ReallocInts(int numInts);
    void Free();
    // A failed assertion when the sizes differ; nothing else.
    void ValidateOperandSize(const CBitString &operand) const;

    // The words' bits as 0 and 1 in the log, lowest bit first.
    static void DebugPrint(const uint32 *pInts, int nInts);
    // Each word as CUtlBuffer::PutInt and GetInt write and read it: a buffer out of room or data
    // takes what it can (error bits set), and missing words load as 0.
    static void SaveWords(const uint32 *pInts, int nInts, CUtlBuffer &buf);
    static void LoadWords(uint32 *pInts, int nInts, CUtlBuffer &buf);

private:
    int m_numBits;
    int m_numInts;
    uint32 m_iBitStringStorage;
    uint32 *m_pInt;
};
