// What a test needs of the machine it runs on (root with network namespaces, coturn, python's
// cryptography package, ...) and the one decision of what a test does where a need is missing: it
// skips itself, naming the need, unless the run says the machine has it. KL_TEST_MACHINE_HAS
// lists the needs (names separated by spaces) a machine promises; CI sets it (.ci/run), and a
// missing promised need fails the test there, so the end-to-end network tests cannot vanish
// from CI as skips while CI stays green.
//
// A skip says "needs NAME (why), which this machine lacks"; a test left out for the build it is
// in (a sanitizer, NDEBUG) says "not in this build: why". scripts/test.sh lists every skip at the
// end of a run and, where KL_TEST_MACHINE_HAS is set, fails on a skip in neither form.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

namespace testneeds {

// The environment variable that lists the needs the machine promises.
inline constexpr char k_szMachineHasVariable[] = "KL_TEST_MACHINE_HAS";

// Whether KL_TEST_MACHINE_HAS names pszNeed (a whole word of it).
inline bool BMachinePromises(const char *pszNeed)
{
    const char *pszList = getenv(k_szMachineHasVariable);
    if (!pszList)
        return false;
    std::istringstream ss(pszList);
    for (std::string sWord; ss >> sWord;)
        if (sWord == pszNeed)
            return true;
    return false;
}

// True when the command, run through the shell with its output thrown away, exits 0.
inline bool BCommandSucceeds(const std::string &sCommand)
{
    return system((sCommand + " >/dev/null 2>&1").c_str()) == 0;
}

// "netns": root, `unshare --net` and iproute2's `ip`, so that the test can make network
// namespaces, veth pairs and bridges. Asked once a process.
inline bool BMachineMakesNetworkNamespaces()
{
    static const bool s_bMet = geteuid() == 0 && BCommandSucceeds("unshare --net true") && BCommandSucceeds("ip -V");
    return s_bMet;
}

// "ipcns": `unshare --ipc` works (a private System V IPC namespace).
inline bool BMachineMakesIpcNamespaces()
{
    static const bool s_bMet = BCommandSucceeds("unshare --ipc true");
    return s_bMet;
}

// "iptables": the iptables command is there.
inline bool BMachineHasIptables()
{
    static const bool s_bMet = BCommandSucceeds("command -v iptables");
    return s_bMet;
}

// "coturn": coturn's turnserver at the path the tests start it by.
inline bool BMachineHasCoturn() { return access("/usr/bin/turnserver", X_OK) == 0; }

// "python3-cryptography": python3 imports the cryptography package.
inline bool BMachineHasPythonCryptography()
{
    static const bool s_bMet = BCommandSucceeds("python3 -c 'import cryptography'");
    return s_bMet;
}

// "dev-full": the device that fails every write with ENOSPC.
inline bool BMachineHasDevFull()
{
    struct stat st;
    return stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}

// The failure's text where a promised need is missing.
inline std::string MissingPromisedNeed(const char *pszNeed, const char *pszWhy)
{
    return std::string("needs ") + pszNeed + " (" + pszWhy + "), which " + k_szMachineHasVariable + "=\"" +
           getenv(k_szMachineHasVariable) + "\" says this machine has, and it is missing";
}

} // namespace testneeds

// Skips the test (returns from the calling function, as GTEST_SKIP does) when bMet is false,
// naming the need pszNeed and why the test needs it; where KL_TEST_MACHINE_HAS promises the need,
// fails it instead (GTEST_FAIL, which returns too). Use it in the test body, SetUp or
// SetUpTestSuite, never in a helper function: the return must leave the test.
#define KL_SKIP_UNLESS_MACHINE_HAS(pszNeed, bMet, pszWhy)                                         \
    do {                                                                                          \
        if (!(bMet)) {                                                                            \
            if (::testneeds::BMachinePromises(pszNeed))                                           \
                GTEST_FAIL() << ::testneeds::MissingPromisedNeed(pszNeed, pszWhy);                \
            GTEST_SKIP() << "needs " << (pszNeed) << " (" << (pszWhy) << "), which this machine lacks"; \
        }                                                                                         \
    } while (0)

// Skips the test in a build that cannot run it (a sanitizer in the way, checks compiled out);
// the other builds run it.
#define KL_SKIP_IN_THIS_BUILD(pszWhy) GTEST_SKIP() << "not in this build: " << (pszWhy)
