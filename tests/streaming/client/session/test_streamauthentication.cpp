// The session's authentication: one request builder and one reading of the host's answer serve
// the stream client and the network test, and the two reach the same verdict on an older host,
// one of the same version and a newer one. What each then does differs: the client shows the
// player's error, the network test fails its run.
#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "networktesthost.h"
#include "sessionfixture.h"
#include "streaming/client/session/streamauthentication.h"
#include "streaming/common/streamprotocol.h"
#include "streaming/common/streamsessioncrypto.h"

namespace
{
struct AuthenticationCase_t
{
    const char *pszName;
    // result (field 1) and version (field 2) as raw varints: version 2 is not in this program's
    // enumeration, so the parser keeps it among the unknown fields.
    std::string sResponse;
    EStreamAuthenticationVerdict eVerdict;
    const char *pszWarning; // null: none
};

const AuthenticationCase_t k_rgCases[] = {
    {"older host, no version", {'\x08', '\x00'}, k_EStreamAuthenticationHostOutOfDate, "Expected version 1, got version 0"},
    {"older host, version 0", {'\x08', '\x00', '\x10', '\x00'}, k_EStreamAuthenticationHostOutOfDate,
     "Expected version 1, got version 0"},
    {"same version, accepted", {'\x08', '\x00', '\x10', '\x01'}, k_EStreamAuthenticationAccepted, nullptr},
    {"same version, refused", {'\x08', '\x01', '\x10', '\x01'}, k_EStreamAuthenticationRefused, "Authentication failed."},
    {"newer host", {'\x08', '\x00', '\x10', '\x02'}, k_EStreamAuthenticationClientOutOfDate,
     "Expected version 1, got version 2"},
};

// The stream client's verdict, read from what it did: negotiation goes on, or the player's error.
EStreamAuthenticationVerdict ClientVerdict(const CStreamClient &client, const CRecordingPlayer &player)
{
    if (client.GetSessionState() == k_ESessionStateNegotiating)
        return k_EStreamAuthenticationAccepted;
    const std::string &sLast = player.m_vecCalls.empty() ? std::string() : player.m_vecCalls.back();
    if (sLast == "ShowError 7")
        return k_EStreamAuthenticationRefused;
    if (sLast == "ShowError 6")
        return k_EStreamAuthenticationHostOutOfDate;
    if (sLast == "ShowError 5")
        return k_EStreamAuthenticationClientOutOfDate;
    ADD_FAILURE() << "no verdict: state " << client.GetSessionState() << ", last player call " << sLast;
    return k_EStreamAuthenticationAccepted;
}
} // namespace

TEST(StreamAuthentication, ResponseVerdictsAndTheirWarnings)
{
    for (const AuthenticationCase_t &c : k_rgCases) {
        SCOPED_TRACE(c.pszName);
        CAuthenticationResponseMsg msg;
        ASSERT_TRUE(msg.ParseFromString(c.sResponse));
        CLogCapture log;
        EXPECT_EQ(ReadStreamAuthenticationResponse(msg), c.eVerdict);
        if (c.pszWarning)
            EXPECT_TRUE(log.BContains(c.pszWarning)) << ::testing::PrintToString(log.Lines());
        else
            EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
    }
}

// The request: the current version and the token of the session key, the account id only when
// given; without a key nothing is built.
TEST(StreamAuthentication, RequestCarriesVersionTokenAndTheAccountIdWhenGiven)
{
    const std::string sKey(32, '\x33');
    CStreamSessionCrypto crypto;
    crypto.SetKey((const uint8 *)sKey.data(), (uint32)sKey.size());
    uint8 rgubExpected[32];
    ASSERT_TRUE(CCrypto::HMACSHA256((const uint8 *)k_szStreamAuthenticationLabel, k_cchStreamAuthenticationLabel,
                                    (const uint8 *)sKey.data(), (uint32)sKey.size(), rgubExpected));
    const uint64 unAccount = 0x1100000DEADBEEFull;
    for (const uint64 *pun : {&unAccount, (const uint64 *)nullptr}) {
        CAuthenticationRequestMsg msg;
        ASSERT_TRUE(BBuildStreamAuthenticationRequest(crypto, pun, &msg));
        EXPECT_EQ(msg.version(), k_EStreamVersionCurrent);
        EXPECT_EQ(msg.token(), std::string((const char *)rgubExpected, 32));
        EXPECT_EQ(msg.has_kelvoid(), pun != nullptr);
        if (pun)
            EXPECT_EQ(msg.kelvoid(), unAccount);
    }
    CStreamSessionCrypto noKey;
    CLogCapture log;
    CAuthenticationRequestMsg msg;
    EXPECT_FALSE(BBuildStreamAuthenticationRequest(noKey, &unAccount, &msg));
    EXPECT_TRUE(log.BContains("Authentication failed: no session key."));
}

// The stream client over its in-process link: each response gives the verdict of the table.
TEST_F(SessionTest, StreamClientReachesTheSharedVerdicts)
{
    for (const AuthenticationCase_t &c : k_rgCases) {
        SCOPED_TRACE(c.pszName);
        Connect();
        Authenticate();
        m_Log.Clear();
        m_Host.SendBytes(k_EStreamControlAuthenticationResponse, c.sResponse);
        ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() != k_ESessionStateAuthenticating; }));
        EXPECT_EQ(ClientVerdict(m_Client, *m_pPlayer), c.eVerdict);
        EXPECT_EQ(m_Client.GetSessionState(),
                  c.eVerdict == k_EStreamAuthenticationAccepted ? k_ESessionStateNegotiating : k_ESessionStateIdle);
        if (c.pszWarning)
            EXPECT_TRUE(m_Log.BContains(c.pszWarning));
        TearDown();
        SetUp();
    }
}

// The network test against its host on loopback: the same table; acceptance starts the test
// frames, every other verdict fails the run with the same warning.
TEST(StreamAuthentication, NetworkTestReachesTheSharedVerdicts)
{
    for (const AuthenticationCase_t &c : k_rgCases) {
        SCOPED_TRACE(c.pszName);
        CLogCapture log;
        CNetworkTestHost host(CNetworkTestHost::k_EAnswer);
        host.m_sAuthenticationResponse = c.sResponse;
        CNetworkTest test;
        test.SetSessionKey((const uint8 *)k_sTestKey.data(), (uint32)k_sTestKey.size());
        ASSERT_TRUE(test.Start(1, 1, 0, LoopbackAddress(host.m_nPort), "", "", false));
        ASSERT_TRUE(WaitFor([&] { return host.m_bStarted.load() || test.GetStatus() != k_ENetworkTestStatusRunning; }));
        EXPECT_FALSE(host.m_bHasAccountID);
        if (c.eVerdict == k_EStreamAuthenticationAccepted) {
            EXPECT_TRUE(host.m_bStarted.load());
            EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusRunning);
        } else {
            EXPECT_FALSE(host.m_bStarted.load());
            EXPECT_EQ(test.GetStatus(), k_ENetworkTestStatusFailed);
            EXPECT_TRUE(log.BContains(c.pszWarning)) << ::testing::PrintToString(log.Lines());
        }
    }
}
