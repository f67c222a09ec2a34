// The start-up path as main() runs it: first statement of main, before the test framework.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/crypto/opensslwrapper.h"
#include "kbase/commandline.h"
#include "kbase/threadtools.h"
#include "streaming/client/player/processstartup.h"

namespace {

// The arguments as main() received them (the test framework later removes its own from argv).
std::vector<std::string> g_args;

TEST(Startup, ProcessObjectsAreReady)
{
    // The crypto set-up ran before anything else touched OpenSSL.
    EXPECT_TRUE(OpenSSLWrapper_BMemoryHooksInstalled());
    EXPECT_EQ(KelvoThreadTools::GetCurrentThread(), nullptr);
    EXPECT_TRUE(ThreadInMainThread());

    // The command line holds the process's own arguments.
    KelvoStdLib::CCommandLine *pCommandLine = GetCommandLineObject();
    ASSERT_TRUE(pCommandLine->IsInitialized());
    ASSERT_EQ(pCommandLine->GetParmCount(), int(g_args.size()));
    for (int i = 0; i < int(g_args.size()); ++i)
        EXPECT_EQ(pCommandLine->GetParm(i), g_args[i]);

    // Running the path again registers nothing twice.
    char *rgpszOther[] = {const_cast<char *>("other"), nullptr};
    RunProcessStartup(1, rgpszOther);
    EXPECT_EQ(pCommandLine->GetParmCount(), int(g_args.size()));
    int nMarlin = 0, nKestrel = 0, nNoJoy = 0;
    for (KelvoStdLib::CommandLineHandle_t h = pCommandLine->GetFirstOption(); h != -1; h = pCommandLine->GetNextOption(h)) {
        std::string name = pCommandLine->GetOptionName(h);
        nMarlin += name == "-kelvomarlindisplay";
        nKestrel += name == "-kelvokestreldisplay";
        nNoJoy += name == "-nojoy"; // registered by both HID back ends
    }
    EXPECT_EQ(nMarlin, 1);
    EXPECT_EQ(nKestrel, 1);
    EXPECT_EQ(nNoJoy, 1);
}

} // namespace

int main(int argc, char **argv)
{
    RunProcessStartup(argc, argv);
    g_args.assign(argv, argv + argc);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
