// demohost: a stand-in streaming host on loopback (or inside a test's network namespace).
#include <cstdio>
#include <string>

#include "common/crypto/crypto.h"
#include "tools/demohost/demohostoptions.h"

int main(int argc, char **argv)
{
    CCrypto::Init();

    CDemoHostOptions options;
    bool bHelp = false;
    std::string sError;
    if (!BParseDemoHostOptions(argc, argv, &options, &bHelp, &sError)) {
        fprintf(stderr, "demohost: %s\n", sError.c_str());
        return 2;
    }
    if (bHelp) {
        fputs(GetDemoHostUsage(), stdout);
        return 0;
    }
    fprintf(stderr, "demohost: the stream host is not built yet\n");
    return 1;
}
