// A bit string written and read in order, up to 64 bits at a time, most significant bit first.
#pragma once

#include <vector>

#include "kbase/ktypes.h"

class CSimpleBitString
{
public:
    // Appends the low nBits (0 ... 64) of uValue, most significant of them first.
    void AppendBits(uint64 uValue, int nBits);
    // The next nBits (0 ... 64) as the low bits of the result. Reading past the end raises the
    // assertion "Not enough bits in CSimpleBitString" and gives 0 without moving the cursor.
    uint64 ReadBits(int nBits);
    int GetNumBits() const { return m_nBits; }
    int GetNumBitsLeft() const { return m_nBits - m_nReadPos; }
    void ResetRead() { m_nReadPos = 0; }

private:
    std::vector<uint8> m_vecBytes;
    int m_nBits = 0;
    int m_nReadPos = 0;
};
