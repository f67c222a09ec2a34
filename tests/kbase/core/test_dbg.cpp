#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kbase/dbg.h"

namespace {

struct CapturedLine {
    int category;
    SDL_LogPriority priority;
    std::string text;
};

std::vector<CapturedLine> g_lines;

void Capture(void *, int category, SDL_LogPriority priority, const char *message)
{
    g_lines.push_back({category, priority, message});
}

TEST(Logging, PrioritiesReachTheSdlOutputFunction)
{
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
    SDL_LogOutputFunction oldFn;
    void *oldData;
    SDL_LogGetOutputFunction(&oldFn, &oldData);
    SDL_LogSetOutputFunction(Capture, nullptr);
    g_lines.clear();
    LogMessage("info %d", 1);
    LogWarning("warn %s", "x");
    LogError("error\n");
    SDL_LogSetOutputFunction(oldFn, oldData);
    ASSERT_EQ(g_lines.size(), 3u);
    EXPECT_EQ(g_lines[0].priority, SDL_LOG_PRIORITY_INFO);
    EXPECT_EQ(g_lines[0].text, "info 1");
    EXPECT_EQ(g_lines[1].priority, SDL_LOG_PRIORITY_WARN);
    EXPECT_EQ(g_lines[2].priority, SDL_LOG_PRIORITY_ERROR);
    for (auto &l : g_lines)
        EXPECT_EQ(l.category, 0);
}

} // namespace
