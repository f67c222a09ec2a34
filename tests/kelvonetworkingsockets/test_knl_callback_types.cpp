// Each queued callback reaches the application's function through that function's own type,
// with its record. A build with clang's -fsanitize=function stops at a call through any other
// function type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaynetwork.h"
#include "knl_cryptofixture.h"

using namespace knltest;

namespace {

std::string g_strSeen;

void OnConnectionStatus(KelvoNetConnectionStatusChangedCallback_t *p)
{
    g_strSeen += "conn:" + std::string(p->m_info.m_szConnectionDescription) + ";";
}

void OnAuthStatus(KelvoNetAuthenticationStatus_t *p)
{
    g_strSeen += "auth:" + std::string(p->m_debugMsg) + ";";
}

void OnRelayStatus(KelvoRelayNetworkStatus_t *p)
{
    g_strSeen += "relay:" + std::string(p->m_debugMsg) + ";";
}

using KnlCallbackRegressions = CryptoFixture;

} // namespace

// RunCallbacks called every function through void(*)(void *): the first status callback
// stopped a clang UBSan build.
TEST_F(KnlCallbackRegressions, EachIdCallsItsFunctionThroughItsOwnType)
{
    g_strSeen.clear();
    KelvoNetConnectionStatusChangedCallback_t conn = {};
    std::snprintf(conn.m_info.m_szConnectionDescription, sizeof(conn.m_info.m_szConnectionDescription), "c1");
    KelvoNetAuthenticationStatus_t auth = {};
    std::snprintf(auth.m_debugMsg, sizeof(auth.m_debugMsg), "a1");
    KelvoRelayNetworkStatus_t relay = {};
    std::snprintf(relay.m_debugMsg, sizeof(relay.m_debugMsg), "r1");
    m_pSockets->QueueCallback(k_nCallbackConnectionStatusChanged, &conn, int(sizeof(conn)),
                              reinterpret_cast<void *>(&OnConnectionStatus));
    m_pSockets->QueueCallback(k_nCallbackAuthStatusChanged, &auth, int(sizeof(auth)),
                              reinterpret_cast<void *>(&OnAuthStatus));
    m_pSockets->QueueCallback(k_nCallbackRelayNetworkStatusChanged, &relay, int(sizeof(relay)),
                              reinterpret_cast<void *>(&OnRelayStatus));
    m_pSockets->RunCallbacks();
    EXPECT_EQ(g_strSeen, "conn:c1;auth:a1;relay:r1;");
}
