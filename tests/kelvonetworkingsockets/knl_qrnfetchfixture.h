// The relay network configuration fetch against tools/qrnconfig: a fixture that starts the
// stand-in (python3 http.server + ssl, a certificate made by openssl) with a script of one
// action per attempt, points both realms' web-API hosts at it and runs fetch attempts through
// the library's poll, reading back the requests it logged.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "knl_qrnfixture.h"
#include "tests/common/childprocess.h"

namespace knltest {

using namespace KelvoNetworkingSocketsLib;

constexpr int k_msFetchTimeout = 60000;
const char k_szGoodConfig[] = R"({"revision":7,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20","pops":{"abc":{"relays":[{"ipv4":"127.0.0.1","port_range":[27015,27016]}]}}})";

inline std::string ReadAll(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class QRNFetchTest : public RelayClientTest
{
public:
    static void SetUpTestSuite()
    {
        s_strDir = knltest::MakeLoopbackCertificateFolder("kl-qrnfetch");
        ASSERT_FALSE(s_strDir.empty());
        std::ofstream(s_strDir + "/good.json") << k_szGoodConfig;
        SetWebRequestExtraCAFile((s_strDir + "/cert.pem").c_str());
    }
    static void TearDownTestSuite()
    {
        SetWebRequestExtraCAFile(nullptr);
        if (system(("rm -rf " + s_strDir).c_str()) != 0)
            ADD_FAILURE() << "could not remove " << s_strDir;
    }

protected:
    void SetUp() override
    {
        RelayClientTest::SetUp();
        knltest::InstallTestClockAtNow();
        KelvoNetworkingSockets_SetManualPollMode(true);
        m_pLowLevel = new knltest::CLowLevelRef;
        ASSERT_TRUE(m_pLowLevel->BOK()) << m_pLowLevel->Error();
        CCURLRequestManager::GlobalAddRef();
        m_pUtils = new CKelvoNetworkingUtilsStreamingClient;
        SetUniverseAndRealm(false, 1);
    }
    void TearDown() override
    {
        delete m_pServer;
        m_pServer = nullptr;
        {
            KelvoNetworkingGlobalLock lock("test");
            if (s_pConfigFetchInProgress) {
                s_pConfigFetchInProgress->Cancel();
                delete s_pConfigFetchInProgress;
                s_pConfigFetchInProgress = nullptr;
            }
        }
        delete m_pUtils;
        CCURLRequestManager::GlobalRelease();
        delete m_pLowLevel;
        KelvoNetworkingSockets_SetManualPollMode(false);
        SetWebAPIHost(k_EWebAPIHostPublic, "");
        SetWebAPIHost(k_EWebAPIHostChina, "");
        unlink((s_strDir + "/script.txt").c_str());
        unlink((s_strDir + "/requests.log").c_str());
        unlink((s_strDir + "/server.out").c_str());
        RelayClientTest::TearDown();
    }

    // Starts the stand-in with one script line per attempt; both realms' hosts point at it.
    void StartServer(const std::vector<std::string> &vecScript)
    {
        std::ofstream script(s_strDir + "/script.txt");
        for (const std::string &s : vecScript)
            script << (s.rfind("200", 0) == 0 || s.rfind("302", 0) == 0 ? s + " " + s_strDir + "/good.json" : s) << "\n";
        script.close();
        m_pServer = new CChildProcess({ "/usr/bin/python3", std::string(KL_SOURCE_DIR) + "/tools/qrnconfig/qrnconfig.py",
                                        s_strDir + "/cert.pem", s_strDir + "/key.pem", s_strDir + "/script.txt",
                                        s_strDir + "/requests.log" },
                                      s_strDir + "/server.out");
        ASSERT_TRUE(m_pServer->BStarted());
        int nPort = 0;
        for (int ms = 0; ms < k_msFetchTimeout && sscanf(m_pServer->Output().c_str(), "%d", &nPort) != 1; ms += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GT(nPort, 0) << m_pServer->Output();
        m_strServerHost = "127.0.0.1:" + std::to_string(nPort);
        SetWebAPIHost(k_EWebAPIHostPublic, m_strServerHost.c_str());
        SetWebAPIHost(k_EWebAPIHostChina, m_strServerHost.c_str());
    }

    // Polls the library until no fetch is in flight.
    bool BWaitFetchIdle()
    {
        for (int ms = 0; ms < k_msFetchTimeout; ms += 10) {
            {
                KelvoNetworkingGlobalLock lock("test");
                if (!s_pConfigFetchInProgress)
                    return true;
            }
            KelvoNetworkingSockets_Poll(10);
        }
        return false;
    }

    void Fetch(bool bForce)
    {
        {
            KelvoNetworkingGlobalLock lock("test");
            m_pUtils->BeginFetchNetworkConfig(false, bForce);
        }
        EXPECT_TRUE(BWaitFetchIdle());
    }

    // The configuration request lines the stand-in logged, in order (not the redirect's target).
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> vec;
        std::istringstream in(ReadAll(s_strDir + "/requests.log"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("REQUEST GET /IKelvoApps/", 0) == 0)
                vec.push_back(line.substr(8));
        return vec;
    }
    std::string RequestLog() const { return ReadAll(s_strDir + "/requests.log"); }

    static inline std::string s_strDir;
    knltest::CLowLevelRef *m_pLowLevel = nullptr;
    CKelvoNetworkingUtilsStreamingClient *m_pUtils = nullptr;
    CChildProcess *m_pServer = nullptr;
    // The stand-in's "127.0.0.1:PORT" once StartServer ran.
    std::string m_strServerHost;
};

} // namespace knltest
