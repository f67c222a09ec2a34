// Both users of the tools' one stream run, demostreamclient (its own process) and klhosts'
// stream (in this process), against the demo host on loopback: with the host's key each streams
// and prints its own figures with its own decoders; with a wrong key each says, under its own
// name, that the stream did not start, and fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kutil/ipaddress.h"
#include "tests/common/childprocess.h"
#include "tests/tools/demohost/demohostprocess.h"
#include "tools/klhosts/klhostsstream.h"

namespace {

// How long a stream with the right key runs: long enough for a sanitized host and client on a
// busy machine to reach the streaming state and print it.
constexpr double k_flStreamSeconds = 5;
constexpr double k_flRefusedSeconds = 2;

std::string ReadText(const std::string &sPath)
{
    std::ifstream f(sPath);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Generous: a sanitized client on a busy machine starts slowly; the run itself is bounded by
// its --seconds.
constexpr int k_nProcessBoundMs = 120000;

// demostreamclient with the key (hex) in a private file; its exit status (-1 when it did not
// end within the bound), its output (both streams) in *psOutput.
int RunDemoStreamClient(const std::string &sKeyHex, uint16 nPort, double flSeconds, const std::string &sBase,
                        std::string *psOutput)
{
    const std::string sKeyFile = sBase + ".key";
    const int fdKey = open(sKeyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fdKey < 0 || write(fdKey, sKeyHex.data(), sKeyHex.size()) != ssize_t(sKeyHex.size()))
        return -1;
    close(fdKey);
    CChildProcess client({std::string(KL_BINARY_DIR) + "/tools/demohost/demostreamclient", "--address", "127.0.0.1",
                          "--port", std::to_string(nPort), "--key-file", sKeyFile, "--seconds",
                          std::to_string(flSeconds)},
                         sBase + ".out");
    int nExit = -1;
    for (int i = 0; i < k_nProcessBoundMs / 10 && !client.BExited(&nExit); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    *psOutput = client.Output();
    unlink(sKeyFile.c_str());
    unlink(client.OutputPath().c_str());
    return nExit;
}

// klhosts' stream in this process, standard output and error caught in a file meanwhile.
int RunKlhostsStreamHere(const std::string &sKeyHex, uint16 nPort, double flSeconds, const std::string &sBase,
                         std::string *psOutput)
{
    std::vector<uint8> vecKey;
    for (size_t i = 0; i + 1 < sKeyHex.size(); i += 2)
        vecKey.push_back(uint8(std::stoi(sKeyHex.substr(i, 2), nullptr, 16)));
    CIPAddress adr;
    adr.BSetFromString("127.0.0.1");
    const std::string sOutput = sBase + ".out";
    const int fdOut = open(sOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fdOut < 0)
        return -1;
    fflush(stdout);
    fflush(stderr);
    const int fdStdout = dup(1), fdStderr = dup(2);
    dup2(fdOut, 1);
    dup2(fdOut, 2);
    const int nResult = RunKlhostsStream(vecKey, CIPAndPort(adr, nPort), flSeconds, nullptr);
    fflush(stdout);
    fflush(stderr);
    dup2(fdStdout, 1);
    dup2(fdStderr, 2);
    close(fdStdout);
    close(fdStderr);
    close(fdOut);
    *psOutput = ReadText(sOutput);
    unlink(sOutput.c_str());
    return nResult;
}

struct Tool_t
{
    const char *m_pszName;
    std::function<int(const std::string &, uint16, double, const std::string &, std::string *)> m_fnRun;
    // A figures line of a running stream, with the count of video it saw as its first group.
    const char *m_pszStreamingLine;
};

const Tool_t k_rgTools[] = {
    {"demostreamclient", &RunDemoStreamClient, R"(state Streaming +frames received +(\d+))"},
    {"klhosts", &RunKlhostsStreamHere, R"(klhosts: state Streaming, video packets received (\d+))"},
};

} // namespace

TEST(ToolStreamClient, BothToolsStreamWithTheHostsKeyAndReportAWrongOne)
{
    CDemoHostProcess host({});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    const std::string sBase = std::string(testing::TempDir()) + "/toolstream_" + std::to_string(getpid());
    const std::string sWrongKey(64, '7');
    for (const Tool_t &tool : k_rgTools) {
        SCOPED_TRACE(tool.m_pszName);
        std::string sOutput;
        EXPECT_EQ(tool.m_fnRun(k_szDemoSessionKeyHex, host.GetPort(), k_flStreamSeconds, sBase, &sOutput), 0) << sOutput;
        const std::regex streaming(tool.m_pszStreamingLine);
        std::string sLast;
        for (std::sregex_iterator it(sOutput.begin(), sOutput.end(), streaming), end; it != end; ++it)
            sLast = (*it)[1];
        ASSERT_FALSE(sLast.empty()) << sOutput;
        EXPECT_GT(std::stoull(sLast), 0u) << "the tool's own decoders counted no video\n" << sOutput;
        EXPECT_EQ(sOutput.find("did not start"), std::string::npos) << sOutput;

        EXPECT_EQ(tool.m_fnRun(sWrongKey, host.GetPort(), k_flRefusedSeconds, sBase, &sOutput), 1) << sOutput;
        EXPECT_NE(sOutput.find(std::string(tool.m_pszName) + ": the stream did not start (error 7)"), std::string::npos)
            << sOutput;
        EXPECT_FALSE(std::regex_search(sOutput, streaming)) << sOutput;
    }
}
