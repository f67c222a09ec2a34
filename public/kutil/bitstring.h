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
    uint32 *GetInts() { return m_numInts == 1 ? &m_iBitStringStorage : m_pInt; }
    const uint32 *GetInts() const { return m_numInts == 1 ? &m_iBitStringStorage : m_pInt; }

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

    void Resize(int resizeNumBits);
    void AllocInts(int numInts);
    void ReallocInts(int numInts);
    void Free();
    void ValidateOperandSize(const CBitString &operand) const;

    static void DebugPrint(const uint32 *pInts, int nInts);
    static void SaveWords(const uint32 *pInts, int nInts, CUtlBuffer &buf);
    static void LoadWords(uint32 *pInts, int nInts, CUtlBuffer &buf);

private:
    int m_numBits;
    int m_numInts;
    uint32 m_iBitStringStorage;
    uint32 *m_pInt;
};
