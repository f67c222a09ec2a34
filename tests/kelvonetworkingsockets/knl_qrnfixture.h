// Shared pieces of the relay client's tests: a fixture that puts every process-wide relay value
// back to its start around each test, a capture of the library's log lines, and a UDP port that
// is free at the moment of asking.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "knl_testsupport.h"

namespace knltest {

using namespace KelvoNetworkingSocketsLib;

// Library log lines at detail level 8 and below, while an object lives.
class CLibraryLog
{
public:
    CLibraryLog()
    {
        {
            // The service thread may still record a line of the test before.
            std::lock_guard<std::mutex> lock(Lock());
            Lines().clear();
        }
        InternalSetDebugOutputFunction(k_ESpewLevel_Everything, &Record);
    }
    ~CLibraryLog() { InternalSetDebugOutputFunction(0, nullptr); }
    CLibraryLog(const CLibraryLog &) = delete;
    CLibraryLog &operator=(const CLibraryLog &) = delete;

    // The lines containing part, with their detail levels.
    std::vector<std::pair<int, std::string>> Matching(const std::string &part) const
    {
        std::lock_guard<std::mutex> lock(Lock());
        std::vector<std::pair<int, std::string>> out;
        for (const auto &l : Lines())
            if (l.second.find(part) != std::string::npos)
                out.push_back(l);
        return out;
    }
    bool BSaw(const std::string &part) const { return !Matching(part).empty(); }

private:
    static std::vector<std::pair<int, std::string>> &Lines()
    {
        static std::vector<std::pair<int, std::string>> s_lines;
        return s_lines;
    }
    static std::mutex &Lock()
    {
        static std::mutex s_lock;
        return s_lock;
    }
    static void Record(int nLevel, const char *pszMsg)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Lines().emplace_back(nLevel, pszMsg ? pszMsg : "");
    }
};

// Every process-wide relay value at its start before and after each test; the global
// QRNClient_SingleSocket back to its default.
class RelayClientTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll()
    {
        KelvoDatagramClient_Kill();
        ResetRelayClientGlobals();
        KelvoNetworkingGlobalLock lock("test");
        GlobalConfig::QRNClient_SingleSocket.ResetToDefault();
        GlobalConfig::Callback_RelayNetworkStatusChanged.ResetToDefault();
    }
};

// A fresh folder in TMPDIR ("<prefix>-XXXXXX") holding key.pem and cert.pem, a self-signed
// certificate for 127.0.0.1 made by openssl; empty when either step failed.
inline std::string MakeLoopbackCertificateFolder(const char *pszPrefix)
{
    const char *pszTmp = getenv("TMPDIR");
    std::string strDir = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/" + pszPrefix + "-XXXXXX";
    if (!mkdtemp(strDir.data()))
        return std::string();
    const std::string strCmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                               "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                               strDir + "/key.pem -out " + strDir + "/cert.pem >/dev/null 2>&1";
    if (system(strCmd.c_str()) != 0)
        return std::string();
    return strDir;
}

// A port of the socket type (SOCK_DGRAM, SOCK_STREAM) on 127.0.0.1 that was free a moment ago:
// nothing listens on it.
inline int FreeLoopbackPort(int nSocketType)
{
    int s = socket(AF_INET, nSocketType, 0);
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
    socklen_t cb = sizeof(sin);
    getsockname(s, reinterpret_cast<sockaddr *>(&sin), &cb);
    close(s);
    return ntohs(sin.sin_port);
}

} // namespace knltest
