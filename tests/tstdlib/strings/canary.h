// A destination buffer with guard bytes on both sides, to prove that nothing is written outside
// the capacity handed to a bounded function.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

template <class T = char>
class CCanaryBuffer
{
public:
    static constexpr unsigned char k_ubGuard = 0xA5;
    static constexpr size_t k_nGuard = 16;
    explicit CCanaryBuffer(size_t nUnits) : m_nUnits(nUnits), m_bytes(nUnits * sizeof(T) + 2 * k_nGuard, k_ubGuard) {}
    T *Data() { return reinterpret_cast<T *>(m_bytes.data() + k_nGuard); }
    size_t Bytes() const { return m_nUnits * sizeof(T); }
    // Fill the usable area with a pattern (to see what was left untouched).
    void Fill(unsigned char b) { memset(m_bytes.data() + k_nGuard, b, Bytes()); }
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < k_nGuard; ++i)
            if (m_bytes[i] != k_ubGuard || m_bytes[k_nGuard + Bytes() + i] != k_ubGuard)
                return false;
        return true;
    }
    bool Untouched() const
    {
        for (size_t i = 0; i < Bytes(); ++i)
            if (m_bytes[k_nGuard + i] != k_ubGuard)
                return false;
        return true;
    }

private:
    size_t m_nUnits;
    std::vector<unsigned char> m_bytes;
};
