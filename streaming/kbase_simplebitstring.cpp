// CSimpleBitString: a bit string of bytes, most significant bit of each byte first.
#include "kbase/simplebitstring.h"

#include "kbase/dbg.h"

namespace {

// The scrambling stream: a 16-bit Galois LFSR (taps 16, 14, 13, 11; period 65535) from a fixed
// seed, one output bit a step.
constexpr uint16 k_unScrambleSeed = 0xACE1;
constexpr uint16 k_unScrambleTaps = 0xB400;

class CScrambleStream
{
public:
    bool NextBit()
    {
        const bool bOut = m_unState & 1u;
        m_unState = uint16(m_unState >> 1);
        if (bOut)
            m_unState ^= k_unScrambleTaps;
        return bOut;
    }

private:
    uint16 m_unState = k_unScrambleSeed;
};

constexpr uint8 k_unChecksumPolynomial = 0x1D;
constexpr uint8 k_unChecksumStart = 0xFF;
constexpr uint8 k_unChecksumFinalXor = 0xFF;

} // namespace

void CSimpleBitString::AppendBits(uint64 uValue, int nBits)
{
    if (nBits <= 0)
        return;
    if (nBits > 64) {
        AssertMsg(false, "nBits <= 64");
        return;
    }
    for (int i = nBits - 1; i >= 0; --i) {
        if ((m_nBits & 7) == 0)
            m_vecBytes.push_back(0);
        if ((uValue >> i) & 1)
            m_vecBytes.back() |= uint8(0x80u >> (m_nBits & 7));
        ++m_nBits;
    }
}

uint64 CSimpleBitString::ReadBits(int nBits)
{
    if (nBits <= 0)
        return 0;
    if (nBits > 64 || nBits > m_nBits - m_nReadPos) {
        AssertMsg(false, "Not enough bits in CSimpleBitString");
        return 0;
    }
    uint64 uValue = 0;
    for (int i = 0; i < nBits; ++i, ++m_nReadPos)
        uValue = (uValue << 1) | uint64(GetBit(m_nReadPos));
    return uValue;
}

void CSimpleBitString::SetBit(int iBit, bool bValue)
{
    const uint8 unMask = uint8(0x80u >> (iBit & 7));
    uint8 &unByte = m_vecBytes[size_t(iBit >> 3)];
    unByte = bValue ? uint8(unByte | unMask) : uint8(unByte & ~unMask);
}

void CSimpleBitString::Scramble()
{
    CScrambleStream stream;
    bool bPrevious = false;
    for (int i = 0; i < m_nBits; ++i) {
        const bool bScrambled = GetBit(i) ^ bPrevious ^ stream.NextBit();
        SetBit(i, bScrambled);
        bPrevious = bScrambled;
    }
}

void CSimpleBitString::Unscramble()
{
    CScrambleStream stream;
    bool bPrevious = false;
    for (int i = 0; i < m_nBits; ++i) {
        const bool bScrambled = GetBit(i);
        SetBit(i, bScrambled ^ bPrevious ^ stream.NextBit());
        bPrevious = bScrambled;
    }
}

uint8 CSimpleBitString::GetChecksum() const
{
    uint8 unCRC = k_unChecksumStart;
    for (int i = 0; i < m_nBits; ++i) {
        const bool bFeedback = ((unCRC >> 7) & 1u) ^ GetBit(i);
        unCRC = uint8(unCRC << 1);
        if (bFeedback)
            unCRC ^= k_unChecksumPolynomial;
    }
    return uint8(unCRC ^ k_unChecksumFinalXor);
}
