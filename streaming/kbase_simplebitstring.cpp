// CSimpleBitString: a bit string of bytes, most significant bit of each byte first.
#include "kbase/simplebitstring.h"

#include "kbase/dbg.h"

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
        uValue = (uValue << 1) | ((m_vecBytes[size_t(m_nReadPos >> 3)] >> (7 - (m_nReadPos & 7))) & 1u);
    return uValue;
}
