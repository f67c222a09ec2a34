// For test programs that run the whole player in their own process: the program ends with _exit
// once the tests are done, with the tests' result, and the leak checker stays off. SDL and the
// drivers it loads keep blocks that cannot be attributed once unloaded; the player's own code is
// leak-checked by the unit tests. Include this in one source file of such a program only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace {
bool g_bTestsFailed = false;
class CExitWithoutLeakCheck : public ::testing::Environment
{
public:
    void TearDown() override { g_bTestsFailed = ::testing::UnitTest::GetInstance()->Failed(); }
};
const int g_nExitWithoutLeakCheck = [] {
    ::testing::AddGlobalTestEnvironment(new CExitWithoutLeakCheck);
    return atexit([] { _exit(g_bTestsFailed ? 1 : 0); });
}();
} // namespace

extern "C" const char *__lsan_default_options() { return "detect_leaks=0"; }
