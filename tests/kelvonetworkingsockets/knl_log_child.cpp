// Helper program of the log tests: starts the library's low-level support (which reads the log
// environment variables), logs at every level and reports what it saw on its standard output.
//   knl_log_child levels | appfunc | long | kill
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

using namespace KelvoNetworkingSocketsLib;

static std::string s_sAppLevels;
static void AppOutput(int nLevel, const char *pszMsg)
{
    if (strncmp(pszMsg, "msg level ", 10) == 0)
        s_sAppLevels += std::to_string(nLevel);
}

static void SpewEveryLevel()
{
    for (int n = 1; n <= 8; ++n)
        KNL_SPEW(n, "msg level %d  \n", n);
}

int main(int argc, char **argv)
{
    std::string sMode = argc > 1 ? argv[1] : "levels";
    KelvoNetworkingSockets_SetManualPollMode(true);
    char err[1024];
    KelvoNetworkingGlobalLock::Lock("child");
    if (!BInitLowLevelSupport(err)) {
        printf("init failed: %s\n", err);
        return 1;
    }
    if (sMode == "levels") {
        SpewEveryLevel();
        printf("p2p=%d gaps=%d output=%d\n", GlobalConfig::LogLevel_P2PRendezvous.Get(),
               GlobalConfig::LogLevel_PacketGaps.Get(), g_nSpewOutputLevel.load());
    } else if (sMode == "appfunc") {
        InternalSetDebugOutputFunction(4, AppOutput);
        printf("output=%d\n", g_nSpewOutputLevel.load());
        SpewEveryLevel();
        printf("app=%s\n", s_sAppLevels.c_str());
        s_sAppLevels.clear();
        InternalSetDebugOutputFunction(0, AppOutput);
        printf("output=%d\n", g_nSpewOutputLevel.load());
        SpewEveryLevel();
        printf("app=%s\n", s_sAppLevels.c_str());
    } else if (sMode == "long") {
        std::string s(3000, 'x');
        SpewError("%s", s.c_str());
    } else if (sMode == "kill") {
        SpewError("before the kill");
        fflush(stdout);
        raise(SIGKILL);
    }
    ReleaseLowLevelSupport();
    KelvoNetworkingGlobalLock::Unlock();
    fflush(stdout);
    return 0;
}
