// Small helpers of the tests that run real processes: a file's whole text, how often a text
// occurs in another, and a poll on real time with a bound.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

// Empty when the file cannot be read.
inline std::string ReadFile(const std::string &strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int CountText(const std::string &strHaystack, const std::string &strNeedle)
{
    int n = 0;
    for (size_t i = strHaystack.find(strNeedle); i != std::string::npos; i = strHaystack.find(strNeedle, i + 1))
        ++n;
    return n;
}

// Polls fnDone every 5 ms until it holds (true) or nMilliseconds of real time passed (false).
inline bool BWaitReal(const std::function<bool()> &fnDone, int nMilliseconds)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    while (!fnDone()) {
        if (std::chrono::steady_clock::now() > tEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
