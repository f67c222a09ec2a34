// The demo host's LAN pairing answers as a device on a lossy link meets them: the device repeats
// its authorization request every 3 s until an answer arrives, so an answer lost on the way is
// sent again, and once the device has confirmed it, a repeat is the device waiting for the PIN
// to be typed again (no second key exchange with the same PIN).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelvomessages_remoteclient_discovery.pb.h"
#include "tools/demohost/demopairing.h"

namespace {

constexpr uint64 k_ulDevice = 0x1122334455667788ull;

class DemoPairingRepeats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char szDir[] = "/tmp/kl-demopairing-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        m_sDir = szDir;
        CDemoPairingOptions options;
        options.m_bEnabled = true;
        options.m_sStoreFolder = m_sDir + "/keys";
        options.m_sPINFile = m_sDir + "/pin";
        std::string sError;
        ASSERT_TRUE(m_host.BInit(options, 76561197960265729ull, 27031, nullptr, &sError)) << sError;
        m_host.SetLog([this](const std::string &sLine) { m_vecLog.push_back(sLine); });
        // Any 32 bytes are an X25519 public key; this one is the device's masked key.
        m_request.set_auth_key(std::string(32, '\x5a'));
        m_request.set_device_name("test device");
        m_request.set_device_token(std::string(16, '\x01'));
        m_request.set_encrypted_request(std::string(16, '\x02'));
    }
    void TearDown() override
    {
        if (!m_sDir.empty())
            std::filesystem::remove_all(m_sDir);
    }
    void TypePIN(const char *pszPIN) { std::ofstream(m_sDir + "/pin") << pszPIN << "\n"; }
    // The answers the host sends to one request frame.
    std::vector<std::string> Ask(int nType, const std::string &sBody)
    {
        std::vector<std::string> vecAnswers;
        EXPECT_TRUE(m_host.BHandleFrame(k_ulDevice, nType, sBody, [&](int nReplyType, const std::string &sReply) {
            EXPECT_EQ(nReplyType, k_ERemoteDeviceAuthorizationResponse);
            vecAnswers.push_back(sReply);
        }));
        return vecAnswers;
    }
    std::vector<std::string> AskAuthorization() { return Ask(k_ERemoteDeviceAuthorizationRequest, m_request.SerializeAsString()); }
    void Confirm(ERemoteDeviceAuthorizationResult eResult)
    {
        CMsgRemoteDeviceAuthorizationConfirmed msg;
        msg.set_result(eResult);
        EXPECT_TRUE(Ask(k_ERemoteDeviceAuthorizationConfirmed, msg.SerializeAsString()).empty());
    }
    static CMsgRemoteDeviceAuthorizationResponse Parse(const std::string &sAnswer)
    {
        CMsgRemoteDeviceAuthorizationResponse msg;
        EXPECT_TRUE(msg.ParseFromString(sAnswer));
        return msg;
    }

    std::string m_sDir;
    CDemoPairingHost m_host;
    CMsgRemoteDeviceAuthorizationRequest m_request;
    std::vector<std::string> m_vecLog;
};

} // namespace

TEST_F(DemoPairingRepeats, ALostAnswerIsSentAgainUntilTheDeviceConfirmsIt)
{
    // No PIN typed yet: in progress, as often as asked.
    for (int i = 0; i < 2; ++i) {
        const std::vector<std::string> vecWaiting = AskAuthorization();
        ASSERT_EQ(vecWaiting.size(), 1u);
        EXPECT_EQ(Parse(vecWaiting[0]).result(), k_ERemoteDeviceAuthorizationInProgress);
    }
    TypePIN("4821");
    const std::vector<std::string> vecFirst = AskAuthorization();
    ASSERT_EQ(vecFirst.size(), 1u);
    const CMsgRemoteDeviceAuthorizationResponse first = Parse(vecFirst[0]);
    EXPECT_EQ(first.result(), k_ERemoteDeviceAuthorizationSuccess);
    EXPECT_EQ(first.auth_key().size(), 32u);
    // The answer was lost: the repeated request gets the same answer, not a second exchange.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(AskAuthorization(), vecFirst);
    // The device found the PIN wrong: repeats with that PIN get no answer...
    Confirm(k_ERemoteDeviceAuthorizationDenied);
    EXPECT_TRUE(AskAuthorization().empty());
    // ...until another PIN is typed, which makes a new exchange.
    TypePIN("4827");
    const std::vector<std::string> vecSecond = AskAuthorization();
    ASSERT_EQ(vecSecond.size(), 1u);
    const CMsgRemoteDeviceAuthorizationResponse second = Parse(vecSecond[0]);
    EXPECT_EQ(second.result(), k_ERemoteDeviceAuthorizationSuccess);
    EXPECT_NE(second.auth_key(), first.auth_key());
    Confirm(k_ERemoteDeviceAuthorizationSuccess);
    EXPECT_NE(std::find(m_vecLog.begin(), m_vecLog.end(), "pairing\tpaired\tsaved"), m_vecLog.end());
    // The log says what happened, never the PIN.
    for (const std::string &sLine : m_vecLog)
        EXPECT_EQ(sLine.find("482"), std::string::npos) << sLine;
}
