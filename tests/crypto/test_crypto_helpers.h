// Hex helpers and an assertion recorder shared by the crypto tests.
#pragma once

#include <string>
#include <vector>

#include "kbase/ktypes.h"

inline std::vector<uint8> Hex(const std::string &str)
{
    std::vector<uint8> v;
    for (size_t i = 0; i + 1 < str.size(); i += 2)
        v.push_back(static_cast<uint8>(std::stoi(str.substr(i, 2), nullptr, 16)));
    return v;
}

inline std::string ToHex(const uint8 *p, size_t cub)
{
    static const char k_rgch[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < cub; ++i) {
        s += k_rgch[p[i] >> 4];
        s += k_rgch[p[i] & 15];
    }
    return s;
}

inline std::vector<uint8> Bytes(const std::string &str)
{
    return std::vector<uint8>(str.begin(), str.end());
}

// Records the messages of failed assertions while it lives.
class CAssertRecorder
{
public:
    CAssertRecorder();
    ~CAssertRecorder();
    bool Saw(const std::string &strText) const;
    size_t Count() const;
    void Clear();
};
