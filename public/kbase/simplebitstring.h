// A bit string written and read in order, up to 64 bits at a time, most significant bit first,
// with a reversible scrambling step and an 8-bit checksum over its bits.
#pragma once

#include <vector>

#include "kbase/ktypes.h"

class CSimpleBitString
{
public:
    // Appends the low nBits (0 ... 64) of uValue, most significant of them first. More than 64
    // appends nothing, after a failed assertion.
    void AppendBits(uint64 uValue, int nBits);
    // The next nBits (0 ... 64) as the low bits of the result. 0 when fewer bits are left or
    // nBits is over 64, after the assertion "Not enough bits in CSimpleBitString", and the cursor
    // does not move; 0 bits read give 0.
    uint64 ReadBits(int nBits);
    int GetNumBits() const { return m_nBits; }
    // 0 when every bit has been read.
    int GetNumBitsLeft() const { return m_nBits - m_nReadPos; }
    void ResetRead() { m_nReadPos = 0; }

    // Scrambles every bit held, in place: each bit is XORed with the scrambled bit before it and
    // with a fixed pseudo-random bit stream, so runs of equal bits and small values do not show
    // through. Unscramble undoes it exactly. The count and the read cursor stay as they are.
    void Scramble();
    void Unscramble();
    // CRC-8/SAE-J1850 (polynomial 0x1D, start 0xFF, final XOR 0xFF) over exactly the bits held,
    // first to last: any change of up to 8 neighbouring bits alters it. Of bytes appended whole
    // it is the catalogue's CRC of those bytes ("123456789" gives 0x4B). Never fails; 0 for an
    // empty string.
    uint8 GetChecksum() const;

private:
    // Unchecked: iBit must lie in the string (otherwise the read is out of bounds).
    bool GetBit(int iBit) const { return (m_vecBytes[size_t(iBit >> 3)] >> (7 - (iBit & 7))) & 1u; }
    void SetBit(int iBit, bool bValue);

    std::vector<uint8> m_vecBytes;
    int m_nBits = 0;
    int m_nReadPos = 0;
};
