#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "kbase/commandline.h"

using KelvoStdLib::CCommandLine;

namespace {

struct Args {
    explicit Args(std::vector<std::string> v) : m_strings(std::move(v))
    {
        for (auto &s : m_strings)
            m_ptrs.push_back(s.data());
    }
    int argc() { return int(m_ptrs.size()); }
    char **argv() { return m_ptrs.data(); }
    std::vector<std::string> m_strings;
    std::vector<char *> m_ptrs;
};

std::vector<std::string> Parms(const CCommandLine &cl)
{
    std::vector<std::string> out;
    for (int i = 0; i < cl.GetParmCount(); ++i)
        out.push_back(cl.GetParm(i));
    return out;
}

TEST(CommandLine, OptionLookupTable)
{
    struct Case {
        std::vector<std::string> args;
        const char *option;
        const char *expectArg;   // nullptr: not found by CheckOption
        const char *expectValue; // nullptr: no value
        int expectFind;
        int expectInt;
    } cases[] = {
        {{"prog", "-nojoy"}, "-nojoy", "-nojoy", nullptr, 1, -1},
        {{"prog", "-size", "10"}, "-size", "-size", "10", 1, 10},
        {{"prog", "-size", "-5"}, "-size", "-size", nullptr, 1, -1},
        {{"prog", "-size", "+5"}, "-size", "-size", nullptr, 1, -1},
        {{"prog", "-size=7"}, "-size", "-size=7", "7", 1, 7},
        {{"prog", "-sizes", "3"}, "-size", nullptr, nullptr, 0, -1},
        {{"prog", "-SIZE", "4"}, "-size", "-SIZE", "4", 1, 4},
        {{"prog", "--", "-nojoy"}, "-nojoy", nullptr, nullptr, 2, -1},
        {{"prog", "-res=1280"}, "-res=", "-res=1280", "1280", 1, 1280},
        {{"prog"}, "-size", nullptr, nullptr, 0, -1},
    };
    for (Case &c : cases) {
        CCommandLine cl;
        Args a(c.args);
        cl.InitFromArgs(a.argc(), a.argv());
        int h = cl.RegisterOption(c.option, "help");
        ASSERT_GE(h, 0);
        const char *value = "unset";
        const char *arg = cl.CheckOption(h, &value);
        std::string label = c.args.back() + " / " + c.option;
        if (c.expectArg) {
            ASSERT_NE(arg, nullptr) << label;
            EXPECT_STREQ(arg, c.expectArg) << label;
        } else {
            EXPECT_EQ(arg, nullptr) << label;
        }
        if (c.expectValue)
            EXPECT_STREQ(value, c.expectValue) << label;
        else
            EXPECT_EQ(value, nullptr) << label;
        EXPECT_EQ(cl.FindOption(h), c.expectFind) << label;
        EXPECT_EQ(cl.GetOptionInt(h, -1), c.expectInt) << label;
    }
}

TEST(CommandLine, QuotedTextAndEditing)
{
    CCommandLine cl;
    Args a({"prog", "it's", "", "-x"});
    cl.InitFromArgs(a.argc(), a.argv());
    EXPECT_STREQ(cl.GetCommandLineString(), "'prog' 'it'\\''s' '' '-x'");
    EXPECT_STREQ(cl.GetParm(2), "");
    EXPECT_STREQ(cl.GetParm(99), "");

    int hx = cl.RegisterOption("-x", "x");
    cl.RemoveOption(hx);
    EXPECT_EQ(cl.GetParmCount(), 3);
    EXPECT_STREQ(cl.GetCommandLineString(), "'prog' 'it'\\''s' ''");

    int hw = cl.RegisterOption("-width", "w");
    cl.AppendOption(hw, "640");
    int he = cl.RegisterOption("-height=", "h");
    cl.AppendOption(he, "480");
    EXPECT_EQ(Parms(cl).back(), "-height=480");
    EXPECT_EQ(cl.GetOptionInt(hw, 0), 640);
    EXPECT_STREQ(cl.GetCommandLineString(), "'prog' 'it'\\''s' '' '-width=640' '-height=480'");
}

TEST(CommandLine, RegistryHandles)
{
    CCommandLine cl;
    int h1 = cl.RegisterOption("-nojoy", "Disable controller support");
    EXPECT_EQ(cl.RegisterOption("-NOJOY", "again"), h1);
    EXPECT_EQ(cl.RegisterOption(nullptr, "x"), -1);
    EXPECT_EQ(cl.RegisterOption("-y", nullptr), -1);
    int h2 = cl.RegisterOption("-other", "Other");
    std::vector<std::string> names;
    for (int h = cl.GetFirstOption(); h != -1; h = cl.GetNextOption(h))
        names.push_back(cl.GetOptionName(h));
    EXPECT_EQ(names, (std::vector<std::string>{"-nojoy", "-other"}));
    EXPECT_STREQ(cl.GetOptionHelp(h1), "Disable controller support");
    cl.UnregisterOption(h1);
    EXPECT_EQ(cl.GetOptionNameForHandle(h1), nullptr);
    EXPECT_EQ(cl.GetOptionNameForHandle(12345), nullptr);
    EXPECT_STREQ(cl.GetOptionNameForHandle(h2), "-other");
}

class ParameterFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kl-cmd-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf '" + m_dir + "'").c_str()), 0); }
    std::string m_dir;
};

TEST_F(ParameterFiles, TwoLineFileExpandsInPlace)
{
    std::string file = m_dir + "/f";
    std::ofstream(file) << "-a\r\n-b 'c d'\n";
    CCommandLine cl;
    std::string at = "@" + file;
    Args a({"prog", at, "-z"});
    cl.InitFromArgs(a.argc(), a.argv());
    cl.ExpandParameterFiles();
    EXPECT_EQ(Parms(cl), (std::vector<std::string>{"prog", "-a", "-b", "c d", "-z"}));
    EXPECT_STREQ(cl.GetCommandLineString(), "'prog' -a  -b 'c d' '-z'");
    // Expansion runs once.
    cl.ExpandParameterFiles();
    EXPECT_EQ(cl.GetParmCount(), 5);
}

std::vector<std::string> g_log;
void Capture(void *, int, SDL_LogPriority, const char *m) { g_log.push_back(m); }

TEST_F(ParameterFiles, MissingFileIsLoggedAndKept)
{
    SDL_LogOutputFunction oldFn;
    void *oldData;
    SDL_LogGetOutputFunction(&oldFn, &oldData);
    SDL_LogSetOutputFunction(Capture, nullptr);
    g_log.clear();
    CCommandLine cl;
    std::string at = "@" + m_dir + "/missing";
    Args a({"prog", at});
    cl.InitFromArgs(a.argc(), a.argv());
    cl.ExpandParameterFiles();
    SDL_LogSetOutputFunction(oldFn, oldData);
    EXPECT_EQ(Parms(cl), (std::vector<std::string>{"prog", at}));
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], "Parameter file '" + m_dir + "/missing' not found, skipping...");
}

TEST(CommandLine, ProcessStoreAndOptionObjects)
{
    static char arg0[] = "prog", arg1[] = "-kltestopt", arg2[] = "5";
    static char *argv[] = {arg0, arg1, arg2, nullptr};
    SaveCommandLine(3, argv);
    int argc = 0;
    EXPECT_EQ(GetSavedCommandLine(&argc), argv);
    EXPECT_EQ(argc, 3);
    CCommandLineOption opt("-kltestopt", "Test option");
    EXPECT_GE(opt.Handle(), 0);
    EXPECT_EQ(GetCommandLineObject()->GetOptionInt(opt, 0), 5);
    EXPECT_EQ(GetCommandLineObject(), CCommandLine::GetProcessStore());
}

} // namespace
