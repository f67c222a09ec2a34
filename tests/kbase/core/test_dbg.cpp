#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "kbase/dbg.h"
#include "streaming/sdl_compat.h"

namespace {

struct CapturedLine {
    int category;
    int priority; // SDL3 numbering
    std::string text;
};

std::vector<CapturedLine> g_lines;

void Capture(void *, int category, SDL_LogPriority priority, const char *message)
{
    g_lines.push_back({category, KlSdlLogPriorityFromSdl2(priority), message});
}

struct CapturedAssert {
    std::string message;
    std::string file;
    int line;
};
std::vector<CapturedAssert> g_asserts;

bool RecordAssert(const char *pszMessage, const char *pszFile, int nLine)
{
    g_asserts.push_back({pszMessage, pszFile, nLine});
    return true;
}

class AssertCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_asserts.clear();
        SetAssertHookForTesting(RecordAssert);
    }
    void TearDown() override { SetAssertHookForTesting(nullptr); }
};

TEST(Logging, PrioritiesReachTheSdlOutputFunction)
{
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
    SDL_LogOutputFunction oldFn;
    void *oldData;
    SDL_LogGetOutputFunction(&oldFn, &oldData);
    SDL_LogSetOutputFunction(Capture, nullptr);
    g_lines.clear();
    LogMessage("info %d", 1);
    LogMessageInternal("Thread failed to initialize\n");
    LogWarning("warn %s", "x");
    LogError("error\n");
    SDL_LogSetOutputFunction(oldFn, oldData);

    struct {
        int priority;
        const char *text; // SDL drops one trailing newline before the output function
    } const expected[] = {{4, "info 1"}, {4, "Thread failed to initialize"}, {5, "warn x"}, {6, "error"}};
    ASSERT_EQ(g_lines.size(), ARRAYSIZE(expected));
    for (size_t i = 0; i < ARRAYSIZE(expected); ++i) {
        EXPECT_EQ(g_lines[i].category, 0) << i;
        EXPECT_EQ(g_lines[i].priority, expected[i].priority) << i;
        EXPECT_EQ(g_lines[i].text, expected[i].text) << i;
    }
}

// Mend: the first log of a process sets SDL's log up, and that frees the calling thread's SDL
// error text; a message whose argument is SDL_GetError read it after it was freed (the address
// sanitizer saw it with the first failure a process logged). ctest runs each test in a process
// of its own, so this is that first log there.
TEST(LoggingRegressions, FirstLogOfTheProcessKeepsAnSDLErrorArgument)
{
    SDL_LogOutputFunction oldFn;
    void *oldData;
    SDL_LogGetOutputFunction(&oldFn, &oldData);
    SDL_LogSetOutputFunction(Capture, nullptr);
    g_lines.clear();
    SDL_SetError("a device that went away, %d", 7);
    LogMessage("Couldn't open: %s\n", SDL_GetError());
    LogMessage("then %s", "more");
    SDL_LogSetOutputFunction(oldFn, oldData);
    std::vector<CapturedLine> ours; // SDL's own error category may log the error at high verbosity
    for (const CapturedLine &line : g_lines)
        if (line.category == SDL_LOG_CATEGORY_APPLICATION)
            ours.push_back(line);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0].text, "Couldn't open: a device that went away, 7");
    EXPECT_EQ(ours[0].priority, 4);
    EXPECT_EQ(ours[1].text, "then more");
}

TEST(SdlCompat, LogPriorityNumbersRoundTrip)
{
    // SDL3 numbers against SDL2's enumeration, both ways.
    struct {
        int sdl3;
        SDL_LogPriority sdl2;
    } const table[] = {
        {2, SDL_LOG_PRIORITY_VERBOSE}, {3, SDL_LOG_PRIORITY_DEBUG}, {4, SDL_LOG_PRIORITY_INFO},
        {5, SDL_LOG_PRIORITY_WARN},    {6, SDL_LOG_PRIORITY_ERROR}, {7, SDL_LOG_PRIORITY_CRITICAL},
    };
    for (const auto &row : table) {
        EXPECT_EQ(KlSdlLogPriorityToSdl2(row.sdl3), row.sdl2) << row.sdl3;
        EXPECT_EQ(KlSdlLogPriorityFromSdl2(row.sdl2), row.sdl3) << row.sdl3;
    }
    EXPECT_EQ(KlSdlLogPriorityToSdl2(1), SDL_LOG_PRIORITY_VERBOSE); // trace has no SDL2 level
    EXPECT_EQ(KlSdlLogPriorityToSdl2(99), SDL_LOG_PRIORITY_INFO);
}

int g_nAfterAssert = 0;
void FailingSites()
{
    Assert(1 == 2);
    ++g_nAfterAssert;
    AssertMsg(false, "value %d", 7);
    ++g_nAfterAssert;
}

TEST(Assertions, FailedAssertionIsSilentAndContinues)
{
    // Nothing may reach stderr or the SDL log; control returns after each site.
    SDL_LogOutputFunction oldFn;
    void *oldData;
    SDL_LogGetOutputFunction(&oldFn, &oldData);
    SDL_LogSetOutputFunction(Capture, nullptr);
    g_lines.clear();
    fflush(stderr);
    int nSavedStderr = dup(2);
    FILE *pCapture = tmpfile();
    ASSERT_NE(pCapture, nullptr);
    dup2(fileno(pCapture), 2);

    g_nAfterAssert = 0;
    FailingSites();
    EXPECT_TRUE(AssertFailed("f.cpp", 1, "x"));
    EXPECT_TRUE(AssertFailedFormat("f.cpp", 1, "%s", "x"));

    fflush(stderr);
    dup2(nSavedStderr, 2);
    close(nSavedStderr);
    long nStderrBytes = ftell(pCapture);
    fclose(pCapture);
    SDL_LogSetOutputFunction(oldFn, oldData);

    EXPECT_EQ(g_nAfterAssert, 2);
    EXPECT_EQ(nStderrBytes, 0);
    EXPECT_TRUE(g_lines.empty());
    EXPECT_FALSE(BIsDebuggerAttached());
}

TEST_F(AssertCapture, SitesPassFileLineAndText)
{
    Assert(1 + 1 == 3);
    AssertMsg(false, "Illegal termination of worker thread '%s'", "Worker");
    ASSERT_EQ(g_asserts.size(), 2u);
    EXPECT_EQ(g_asserts[0].message, "1 + 1 == 3");
    EXPECT_NE(g_asserts[0].file.find("test_dbg.cpp"), std::string::npos);
    EXPECT_GT(g_asserts[0].line, 0);
    EXPECT_EQ(g_asserts[1].message, "Assertion Failed: Illegal termination of worker thread 'Worker'");
}

TEST_F(AssertCapture, FormattedMessagePrefixAndCut)
{
    const std::string longText(2000, 'a');
    struct {
        int line;
        const char *prefix;
    } const table[] = {{-1, "Fatal Assertion Failed: "}, {0, "Assertion Failed: "}, {12, "Assertion Failed: "}};
    for (const auto &row : table) {
        g_asserts.clear();
        EXPECT_TRUE(AssertFailedFormat("f.cpp", row.line, "%s", longText.c_str()));
        EXPECT_TRUE(AssertFailedFormat2("f.cpp", row.line, "short %d", 5));
        ASSERT_EQ(g_asserts.size(), 2u);
        EXPECT_EQ(g_asserts[0].message.size(), 511u) << row.line;
        EXPECT_EQ(g_asserts[0].message, row.prefix + longText.substr(0, 511 - strlen(row.prefix)));
        EXPECT_EQ(g_asserts[1].message, std::string(row.prefix) + "short 5");
        EXPECT_EQ(g_asserts[1].line, row.line);
    }
}

TEST_F(AssertCapture, AssertOnceReportsOnlyTheFirstFailure)
{
    for (int i = 0; i < 3; ++i)
        AssertOnce(i < 0);
    EXPECT_EQ(g_asserts.size(), 1u);
}

} // namespace
