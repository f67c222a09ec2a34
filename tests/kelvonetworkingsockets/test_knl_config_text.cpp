// Configuration values, identity and address text, and address classification and lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <set>

#include <arpa/inet.h>
#include <string>
#include <vector>

#include "knl_testsupport.h"

using namespace knltest;

namespace {

class KnlConfig : public ::testing::Test
{
protected:
    CTestNetworkingUtils m_utils;

    template <typename T> EKelvoNetworkingConfigResult Get(EKelvoNetworkingConfigValue e, T *pOut,
                                                           EKelvoNetworkingConfigScope scope = k_EKelvoNetworkingConfigScope_Global,
                                                           intptr_t obj = 0)
    {
        size_t cb = sizeof(T);
        return m_utils.GetConfigValue(e, scope, obj, nullptr, pOut, &cb);
    }
    bool SetInt32(EKelvoNetworkingConfigValue e, int32 n)
    {
        return m_utils.SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, &n);
    }
    void TearDown() override
    {
        // Global values back to their defaults for whatever runs next in this process.
        for (EKelvoNetworkingConfigValue e = m_utils.IterateConfigValues(k_EKelvoNetworkingConfig_Invalid, true);
             e != k_EKelvoNetworkingConfig_Invalid; e = m_utils.IterateConfigValues(e, true))
            m_utils.SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, nullptr);
    }
};

struct ExpectedEntry
{
    int id;
    const char *name;
    EKelvoNetworkingConfigDataType type;
    EKelvoNetworkingConfigScope scope;
    double def, lo, hi; // lo > hi: no range
};

constexpr auto I32 = k_EKelvoNetworkingConfigType_Int32;
constexpr auto I64 = k_EKelvoNetworkingConfigType_Int64;
constexpr auto FLT = k_EKelvoNetworkingConfigType_Float;
constexpr auto STR = k_EKelvoNetworkingConfigType_String;
constexpr auto PTR = k_EKelvoNetworkingConfigType_Ptr;
constexpr auto CONN = k_EKelvoNetworkingConfigScope_Connection;
constexpr auto GLOB = k_EKelvoNetworkingConfigScope_Global;
constexpr double MAXI = 2147483647.0;

// Typed from the value tables: id, name, type, scope, default, minimum, maximum.
const ExpectedEntry k_rgExpected[] = {
    {24, "TimeoutInitial", I32, CONN, 10000, 0, MAXI},
    {25, "TimeoutConnected", I32, CONN, 10000, 0, MAXI},
    {9, "SendBufferSize", I32, CONN, 524288, 4096, 268435456},
    {47, "RecvBufferSize", I32, CONN, 1048576, 4096, 268435456},
    {48, "RecvBufferMessages", I32, CONN, 1000, 2, 268435456},
    {49, "RecvMaxMessageSize", I32, CONN, 524288, 64, 268435456},
    {50, "RecvMaxSegmentsPerPacket", I32, CONN, 1300, 1, 1300},
    {10, "SendRateMin", I32, CONN, 262144, 1024, 268435456},
    {11, "SendRateMax", I32, CONN, 262144, 1024, 268435456},
    {32, "MTU_PacketSize", I32, CONN, 1300, 200, 1300},
    {12, "NagleTime", I32, CONN, 5000, 0, 20000},
    {23, "IP_AllowWithoutAuth", I32, CONN, 0, 0, 2},
    {52, "IPLocalHost_AllowWithoutAuth", I32, CONN, 0, 0, 2},
    {34, "Unencrypted", I32, CONN, 0, 0, 3},
    {37, "SymmetricConnect", I32, CONN, 0, 0, 1},
    {38, "LocalVirtualPort", I32, CONN, -1, -1, MAXI},
    {40, "ConnectionUserData", I64, CONN, -1, 1, 0},
    {59, "SendTimeSincePreviousPacket", I32, CONN, -1, -1, 1},
    {13, "LogLevel_AckRTT", I32, CONN, 4, 2, 8},
    {14, "LogLevel_PacketDecode", I32, CONN, 4, 2, 8},
    {15, "LogLevel_Message", I32, CONN, 4, 2, 8},
    {16, "LogLevel_PacketGaps", I32, CONN, 4, 2, 8},
    {17, "LogLevel_P2PRendezvous", I32, CONN, 4, 2, 8},
    {201, "Callback_ConnectionStatusChanged", PTR, CONN, 0, 1, 0},
    {103, "P2P_STUN_ServerList", STR, CONN, 0, 1, 0},
    {104, "P2P_Transport_ICE_Enable", I32, CONN, -1, -1, MAXI},
    {105, "P2P_Transport_ICE_Penalty", I32, CONN, 0, 0, MAXI},
    {107, "P2P_TURN_ServerList", STR, CONN, 0, 1, 0},
    {108, "P2P_TURN_UserList", STR, CONN, 0, 1, 0},
    {109, "P2P_TURN_PassList", STR, CONN, 0, 1, 0},
    {110, "P2P_Transport_ICE_Implementation", I32, CONN, 0, 0, 2},
    {30, "QRNClient_DevTicket", STR, CONN, 0, 1, 0},
    {106, "P2P_Transport_QRN_Penalty", I32, CONN, 0, 0, MAXI},
    {2, "FakePacketLoss_Send", FLT, GLOB, 0, 0, 100},
    {3, "FakePacketLoss_Recv", FLT, GLOB, 0, 0, 100},
    {4, "FakePacketLag_Send", I32, GLOB, 0, 0, 5000},
    {5, "FakePacketLag_Recv", I32, GLOB, 0, 0, 5000},
    {6, "FakePacketReorder_Send", FLT, GLOB, 0, 0, 100},
    {7, "FakePacketReorder_Recv", FLT, GLOB, 0, 0, 100},
    {8, "FakePacketReorder_Time", I32, GLOB, 15, 0, 5000},
    {26, "FakePacketDup_Send", FLT, GLOB, 0, 0, 100},
    {27, "FakePacketDup_Recv", FLT, GLOB, 0, 0, 100},
    {28, "FakePacketDup_TimeMax", I32, GLOB, 10, 0, 5000},
    {41, "PacketTraceMaxBytes", I32, GLOB, -1, -1, 99999},
    {42, "FakeRateLimit_Send_Rate", I32, GLOB, 0, 0, 1073741824},
    {43, "FakeRateLimit_Send_Burst", I32, GLOB, 16384, 0, 1048576},
    {44, "FakeRateLimit_Recv_Rate", I32, GLOB, 0, 0, 1073741824},
    {45, "FakeRateLimit_Recv_Burst", I32, GLOB, 16384, 0, 1048576},
    {51, "OutOfOrderCorrectionWindowMicroseconds", I32, GLOB, 1000, 0, 50000},
    {53, "FakePacketJitter_Send_Avg", FLT, GLOB, 0, 0, 2000},
    {54, "FakePacketJitter_Send_Max", FLT, GLOB, 100, 0, 5000},
    {55, "FakePacketJitter_Send_Pct", FLT, GLOB, 75, 0, 100},
    {56, "FakePacketJitter_Recv_Avg", FLT, GLOB, 0, 0, 2000},
    {57, "FakePacketJitter_Recv_Max", FLT, GLOB, 100, 0, 5000},
    {58, "FakePacketJitter_Recv_Pct", FLT, GLOB, 75, 0, 100},
    {202, "Callback_AuthStatusChanged", PTR, GLOB, 0, 1, 0},
    {206, "Callback_CreateConnectionSignaling", PTR, GLOB, 0, 1, 0},
    {203, "Callback_RelayNetworkStatusChanged", PTR, GLOB, 0, 1, 0},
    {19, "QRNClient_ConsecutitivePingTimeoutsFailInitial", I32, GLOB, 2, 1, 999},
    {20, "QRNClient_ConsecutitivePingTimeoutsFail", I32, GLOB, 4, 1, 999},
    {60, "QRNClient_LimitPingProbesToNearestN", I32, GLOB, 20, 5, 999},
    {21, "QRNClient_MinPingsBeforePingAccurate", I32, GLOB, 8, 1, 999},
    {22, "QRNClient_SingleSocket", I32, GLOB, -1, -1, 65535},
    {998, "QRNClient_EnableTOSProbes", I32, GLOB, 1, 0, 1},
    {18, "LogLevel_QRNRelayPings", I32, GLOB, 4, 0, 8},
    {29, "QRNClient_ForceRelayCluster", STR, GLOB, 0, 1, 0},
    {31, "QRNClient_ForceProxyAddr", STR, GLOB, 0, 1, 0},
    {36, "QRNClient_FakeClusterPing", STR, GLOB, 0, 1, 0},
};

} // namespace

TEST_F(KnlConfig, TheSixtyEightEntriesMatchTheTable)
{
    ASSERT_EQ(sizeof(k_rgExpected) / sizeof(k_rgExpected[0]), 68u);
    for (const ExpectedEntry &x : k_rgExpected) {
        SCOPED_TRACE(x.name);
        auto e = (EKelvoNetworkingConfigValue)x.id;
        EKelvoNetworkingConfigDataType type;
        EKelvoNetworkingConfigScope scope;
        const char *pszName = m_utils.GetConfigValueInfo(e, &type, &scope);
        ASSERT_NE(pszName, nullptr);
        EXPECT_STREQ(pszName, x.name);
        EXPECT_EQ(type, x.type);
        EXPECT_EQ(scope, x.scope);
        // The default, and the range by setting just outside it.
        if (x.type == I32) {
            int32 n = 0;
            EXPECT_EQ(Get(e, &n), k_EKelvoNetworkingConfigResult_OK);
            EXPECT_EQ(n, (int32)x.def);
            if (x.lo > INT32_MIN) {
                ASSERT_TRUE(SetInt32(e, (int32)x.lo - 1));
                Get(e, &n);
                EXPECT_EQ(n, (int32)x.lo);
            }
            if (x.hi < MAXI) {
                ASSERT_TRUE(SetInt32(e, (int32)x.hi + 1));
                Get(e, &n);
                EXPECT_EQ(n, (int32)x.hi);
            }
        } else if (x.type == FLT) {
            float fl = -1;
            EXPECT_EQ(Get(e, &fl), k_EKelvoNetworkingConfigResult_OK);
            EXPECT_EQ(fl, (float)x.def);
            float flOut = (float)x.hi + 10;
            ASSERT_TRUE(m_utils.SetConfigValue(e, GLOB, 0, FLT, &flOut));
            Get(e, &fl);
            EXPECT_EQ(fl, (float)x.hi);
        } else if (x.type == I64) {
            int64 n = 0;
            EXPECT_EQ(Get(e, &n), k_EKelvoNetworkingConfigResult_OK);
            EXPECT_EQ(n, (int64)x.def);
        } else if (x.type == STR) {
            char sz[8] = "x";
            size_t cb = sizeof(sz);
            EXPECT_EQ(m_utils.GetConfigValue(e, GLOB, 0, nullptr, sz, &cb), k_EKelvoNetworkingConfigResult_OK);
            EXPECT_STREQ(sz, "");
        }
    }
    // Nothing else is registered.
    int nIterated = 0;
    std::set<int> setExpected;
    for (const ExpectedEntry &x : k_rgExpected)
        setExpected.insert(x.id);
    for (int id = 1; id < 1100; ++id) {
        if (!setExpected.count(id)) {
            EXPECT_EQ(m_utils.GetConfigValueInfo((EKelvoNetworkingConfigValue)id, nullptr, nullptr), nullptr) << id;
        }
    }
    (void)nIterated;
}

TEST_F(KnlConfig, ArgumentConversionsTable)
{
    struct Row
    {
        EKelvoNetworkingConfigValue e;
        EKelvoNetworkingConfigDataType argType;
        int32 i32;
        int64 i64;
        float fl;
        const char *psz;
        bool bOK;
        double expect; // value read back (for failures: the value before)
    };
    const auto NAGLE = k_EKelvoNetworkingConfig_NagleTime;             // Int32 0-20000
    const auto LVP = k_EKelvoNetworkingConfig_LocalVirtualPort;         // Int32 -1..
    const auto LOSS = k_EKelvoNetworkingConfig_FakePacketLoss_Send;     // Float 0-100
    const auto UDATA = k_EKelvoNetworkingConfig_ConnectionUserData;     // Int64
    const Row rows[] = {
        {NAGLE, FLT, 0, 0, 2.5f, nullptr, true, 3},
        {UDATA, FLT, 0, 0, -2.5f, nullptr, true, -2},
        {LVP, FLT, 0, 0, -2.5f, nullptr, true, -1},
        {NAGLE, I64, 0, int64(1) << 33, 0, nullptr, false, 5000},
        {NAGLE, I64, 0, 12, 0, nullptr, true, 12},
        {NAGLE, STR, 0, 0, 0, "12", true, 12},
        {LVP, STR, 0, 0, 0, "-1", true, -1},
        {NAGLE, PTR, 0, 0, 0, nullptr, false, 5000},
        {LOSS, STR, 0, 0, 0, "12.5", true, 12.5},
        {LOSS, STR, 0, 0, 0, "1e9", true, 100},
        {LOSS, I32, 7, 0, 0, nullptr, true, 7},
        {UDATA, I32, -3, 0, 0, nullptr, true, -3},
        {UDATA, STR, 0, 0, 0, "-9223372036854775808", true, -9223372036854775807.0 - 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(m_utils.GetConfigValueInfo(r.e, nullptr, nullptr)) + " arg type " +
                     std::to_string(r.argType) + (r.psz ? std::string(" '") + r.psz + "'" : ""));
        m_utils.SetConfigValue(r.e, GLOB, 0, I32, nullptr);
        const void *pArg = r.argType == I32 ? (const void *)&r.i32
                         : r.argType == I64 ? (const void *)&r.i64
                         : r.argType == FLT ? (const void *)&r.fl
                         : r.argType == STR ? (const void *)r.psz
                                            : (const void *)&r.psz;
        EXPECT_EQ(m_utils.SetConfigValue(r.e, GLOB, 0, r.argType, pArg), r.bOK);
        EKelvoNetworkingConfigDataType t;
        m_utils.GetConfigValueInfo(r.e, &t, nullptr);
        if (t == I32) {
            int32 n;
            Get(r.e, &n);
            EXPECT_EQ(n, (int32)r.expect);
        } else if (t == FLT) {
            float f;
            Get(r.e, &f);
            EXPECT_FLOAT_EQ(f, (float)r.expect);
        } else {
            int64 n;
            Get(r.e, &n);
            EXPECT_EQ((double)n, r.expect);
        }
    }
    // String entries take numbers as text.
    int32 n = 42;
    ASSERT_TRUE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_QRNClient_ForceProxyAddr, GLOB, 0, I32, &n));
    char sz[16];
    size_t cb = sizeof(sz);
    m_utils.GetConfigValue(k_EKelvoNetworkingConfig_QRNClient_ForceProxyAddr, GLOB, 0, nullptr, sz, &cb);
    EXPECT_STREQ(sz, "42");
}

TEST_F(KnlConfig, ClampsResetsAndDerivedValues)
{
    int32 n;
    ASSERT_TRUE(SetInt32(k_EKelvoNetworkingConfig_SendRateMin, 100));
    Get(k_EKelvoNetworkingConfig_SendRateMin, &n);
    EXPECT_EQ(n, 1024);
    ASSERT_TRUE(SetInt32(k_EKelvoNetworkingConfig_MTU_PacketSize, 5000));
    Get(k_EKelvoNetworkingConfig_MTU_PacketSize, &n);
    EXPECT_EQ(n, 1300);

    EXPECT_EQ(Get(k_EKelvoNetworkingConfig_MTU_DataSize, &n), k_EKelvoNetworkingConfigResult_OK);
    EXPECT_EQ(n, 1200);
    SetInt32(k_EKelvoNetworkingConfig_MTU_PacketSize, 200);
    Get(k_EKelvoNetworkingConfig_MTU_DataSize, &n);
    EXPECT_EQ(n, 100);
    EXPECT_FALSE(SetInt32(k_EKelvoNetworkingConfig_MTU_DataSize, 500));

    SetInt32(k_EKelvoNetworkingConfig_FakePacketLag_Send, 40);
    ASSERT_TRUE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_FakePacketLag_Send, GLOB, 0, I32, nullptr));
    EXPECT_EQ(Get(k_EKelvoNetworkingConfig_FakePacketLag_Send, &n), k_EKelvoNetworkingConfigResult_OK);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(GlobalConfig::FakePacketLag_Send.IsSet());

    // A small buffer for a string: -3 and the size with its NUL.
    const char *pszText = "relay.example";
    m_utils.SetConfigValue(k_EKelvoNetworkingConfig_QRNClient_ForceRelayCluster, GLOB, 0, STR, pszText);
    char sz[4];
    size_t cb = sizeof(sz);
    EXPECT_EQ(m_utils.GetConfigValue(k_EKelvoNetworkingConfig_QRNClient_ForceRelayCluster, GLOB, 0, nullptr, sz, &cb),
              k_EKelvoNetworkingConfigResult_BufferTooSmall);
    EXPECT_EQ(cb, strlen(pszText) + 1);
}

namespace {
ConnectionConfig *g_pInterfaceBlock = nullptr;
ConnectionConfig *InterfaceBlock(intptr_t obj)
{
    return obj == 1 ? g_pInterfaceBlock : nullptr;
}
} // namespace

TEST_F(KnlConfig, BlocksInheritAndAResetValueReadsInherited)
{
    ConnectionConfig iface, conn;
    InitConfigBlockInheritance(&iface, nullptr);
    InitConfigBlockInheritance(&conn, &iface);
    g_pInterfaceBlock = &iface;
    ConfigScopeLookup lookup;
    lookup.m_pfnInterfaceConfig = InterfaceBlock;
    SetConfigScopeLookup(lookup);

    int32 n = 0;
    EXPECT_EQ(Get(k_EKelvoNetworkingConfig_NagleTime, &n, k_EKelvoNetworkingConfigScope_Interface, 1),
              k_EKelvoNetworkingConfigResult_OKInherited);
    EXPECT_EQ(n, 5000);
    int32 nSet = 7;
    ASSERT_TRUE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_NagleTime, k_EKelvoNetworkingConfigScope_Interface, 1,
                                       I32, &nSet));
    EXPECT_EQ(Get(k_EKelvoNetworkingConfig_NagleTime, &n, k_EKelvoNetworkingConfigScope_Interface, 1),
              k_EKelvoNetworkingConfigResult_OK);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(conn.NagleTime.Get(), 7);
    ASSERT_TRUE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_NagleTime, k_EKelvoNetworkingConfigScope_Interface, 1,
                                       I32, nullptr));
    EXPECT_EQ(Get(k_EKelvoNetworkingConfig_NagleTime, &n, k_EKelvoNetworkingConfigScope_Interface, 1),
              k_EKelvoNetworkingConfigResult_OKInherited);
    EXPECT_EQ(n, 5000);

    // A locked value refuses changes; a global-only value has no place in a block.
    iface.NagleTime.Set(9);
    iface.NagleTime.Lock();
    EXPECT_FALSE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_NagleTime, k_EKelvoNetworkingConfigScope_Interface, 1,
                                        I32, &nSet));
    EXPECT_EQ(Get(k_EKelvoNetworkingConfig_FakePacketLag_Send, &n, k_EKelvoNetworkingConfigScope_Interface, 1),
              k_EKelvoNetworkingConfigResult_BadScopeObject);
    EXPECT_EQ(Get(k_EKelvoNetworkingConfig_NagleTime, &n, k_EKelvoNetworkingConfigScope_Interface, 2),
              k_EKelvoNetworkingConfigResult_BadScopeObject);
    EXPECT_EQ(Get(k_EKelvoNetworkingConfig_NagleTime, &n, k_EKelvoNetworkingConfigScope_ListenSocket, 77),
              k_EKelvoNetworkingConfigResult_BadScopeObject);
    // Connection user data cannot be cleared.
    EXPECT_FALSE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_ConnectionUserData,
                                        k_EKelvoNetworkingConfigScope_Connection, 5, I64, nullptr));
    SetConfigScopeLookup(ConfigScopeLookup());
}

TEST_F(KnlConfig, IterationSkipsHiddenValues)
{
    std::set<int> seen, seenDev;
    int nPrev = 0;
    for (auto e = m_utils.IterateConfigValues(k_EKelvoNetworkingConfig_Invalid, false);
         e != k_EKelvoNetworkingConfig_Invalid; e = m_utils.IterateConfigValues(e, false)) {
        EXPECT_GT((int)e, nPrev);
        nPrev = e;
        seen.insert(e);
    }
    for (auto e = m_utils.IterateConfigValues(k_EKelvoNetworkingConfig_Invalid, true);
         e != k_EKelvoNetworkingConfig_Invalid; e = m_utils.IterateConfigValues(e, true))
        seenDev.insert(e);
    for (int id : {37, 38, 40, 201, 202, 203, 206}) {
        EXPECT_FALSE(seen.count(id)) << id;
        EXPECT_FALSE(seenDev.count(id)) << id;
    }
    for (int id : {23, 34, 36}) {
        EXPECT_FALSE(seen.count(id)) << id;
        EXPECT_TRUE(seenDev.count(id)) << id;
    }
    EXPECT_EQ(seenDev.size(), 68u - 7u);
    EXPECT_EQ(m_utils.IterateConfigValues((EKelvoNetworkingConfigValue)35, true), k_EKelvoNetworkingConfig_Invalid);
}

// ---------------------------------------------------------------------------------------------
// Address and identity text
// ---------------------------------------------------------------------------------------------

TEST(KnlText, AddressTextTable)
{
    struct Row
    {
        const char *pszIn;
        bool bOK;
        const char *pszOut;         // printed without the port
        const char *pszOutWithPort; // printed with it
    };
    const Row rows[] = {
        {"1.2.3.4", true, "1.2.3.4", "1.2.3.4:0"},
        {"1.2.3.4:27015", true, "1.2.3.4", "1.2.3.4:27015"},
        {"[::1]:27015", true, "::1", "[::1]:27015"},
        {"::ffff:1.2.3.4", true, "1.2.3.4", "1.2.3.4:0"},
        {"fe80::1", true, "fe80::1", "[fe80::1]:0"},
        {"1.2.3.256", false, "", ""},
        {"1.2.3", false, "", ""},
        {"[::1]:99999", false, "", ""},
        {"", false, "", ""},
    };
    CTestNetworkingUtils utils;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.pszIn);
        KelvoNetworkingIPAddr addr;
        memset(&addr, 0xAB, sizeof(addr));
        EXPECT_EQ(utils.ParseIPAddr(&addr, r.pszIn), r.bOK);
        if (!r.bOK) {
            KelvoNetworkingIPAddr zero;
            zero.Clear();
            EXPECT_TRUE(addr == zero);
            continue;
        }
        char sz[64];
        utils.IPAddrToString(addr, sz, sizeof(sz), false);
        EXPECT_STREQ(sz, r.pszOut);
        utils.IPAddrToString(addr, sz, sizeof(sz), true);
        EXPECT_STREQ(sz, r.pszOutWithPort);
    }
}

TEST(KnlText, IdentityTextTable)
{
    struct Row
    {
        std::string sIn;
        bool bOK;
        std::string sOut;
        int eType;
    };
    const std::string s31(31, 'a'), s32(32, 'a');
    const Row rows[] = {
        {"ip:10.0.0.1", true, "ip:10.0.0.1", 1},
        {"ip:[::1]:27015", true, "ip:[::1]:27015", 1},
        {"gen:AbCd", true, "gen:abcd", 3},
        {"gen:abc", false, "", 0},
        {"gen:zz", false, "", 0},
        {"gen:", false, "", 0},
        {"str:" + s31, true, "str:" + s31, 2},
        {"str:" + s32, false, "", 0},
        {"foo_1:anything", true, "foo_1:anything", 4},
        {"Foo:x", false, "", 0},
        {std::string(17, 'a') + ":x", false, "", 0},
        {std::string(16, 'a') + ":x", true, std::string(16, 'a') + ":x", 4},
        {"kelvoid:0", false, "", 0},
        {"kelvoid:76561197960287930", true, "kelvoid:76561197960287930", 16},
        {"psn:123", true, "psn:123", 18},
        {"xboxpwid:abc", true, "xboxpwid:abc", 17},
        {"nocolon", false, "", 0},
        {"", false, "", 0},
    };
    CTestNetworkingUtils utils;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.sIn);
        KelvoNetworkingIdentity id;
        memset(&id, 0x5A, sizeof(id));
        EXPECT_EQ(utils.ParseIdentity(&id, r.sIn.c_str()), r.bOK);
        EXPECT_EQ((int)id.m_eType, r.eType);
        if (!r.bOK) {
            EXPECT_EQ(id.m_cbSize, 0);
            continue;
        }
        char sz[KelvoNetworkingIdentity::k_cchMaxString];
        utils.IdentityToString(id, sz, sizeof(sz));
        EXPECT_EQ(std::string(sz), r.sOut);
    }
    KelvoNetworkingIdentity bad;
    bad.Clear();
    bad.m_eType = (EKelvoNetworkingIdentityType)5;
    char sz[32];
    bad.ToString(sz, sizeof(sz));
    EXPECT_STREQ(sz, "bad_type:5");
    // A caller's object below 32 bytes is left alone.
    KelvoNetworkingIdentity small;
    memset(&small, 0x11, sizeof(small));
    EXPECT_FALSE(small.ParseString(31, "str:x"));
    EXPECT_EQ(small.m_cbSize, 0x11111111);
}

TEST(KnlText, SmallHelpers)
{
    EXPECT_EQ(IndentText("a\nb\n"), "\ta\n\tb\n");
    EXPECT_EQ(IndentText("a\r\n\r\nb"), "\ta\r\n\r\n\tb");
    EXPECT_EQ(IndentText(""), "");
    EXPECT_EQ(IndentText(nullptr), "");
    // Published MurmurHash3_x86_32 vectors with seed 0.
    EXPECT_EQ(MurmurHash3_x86_32("", 0), 0u);
    EXPECT_EQ(MurmurHash3_x86_32("\0\0\0\0", 4), 0x2362F9DEu);
    EXPECT_EQ(MurmurHash3_x86_32("Hello, world!", 13), 0xC0363E43u);
    EXPECT_EQ(MurmurHash3_x86_32("The quick brown fox jumps over the lazy dog", 43), 0x2E4FF723u);
    EXPECT_STREQ(GetAvailabilityString(k_EKelvoNetworkingAvailability_Previously), "Lost");
    EXPECT_STREQ(GetAvailabilityString(k_EKelvoNetworkingAvailability_OK), "OK");
    EXPECT_STREQ(GetAvailabilityString((EKelvoNetworkingAvailability)7), "???");

    CTestNetworkingUtils utils;
    EXPECT_TRUE(std::regex_match(utils.GetBuildString(),
                                 std::regex("lib (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] "
                                            "[0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
        << utils.GetBuildString();
    EXPECT_STREQ(utils.GetPlatformString(), "linux");
    EXPECT_EQ(utils.GetFakeIPTypeForIPv4(0x01020304), 1);
    EXPECT_EQ(utils.ResolveFakeAddressIdentity(KelvoNetworkingIPAddr(), nullptr), 80);
}

// ---------------------------------------------------------------------------------------------
// Address classification and lookup
// ---------------------------------------------------------------------------------------------

TEST(KnlAddress, ClassificationTable)
{
    struct Row
    {
        const char *psz;
        int nClass;
    };
    const Row rows[] = {
        {"172.15.1.1", 5},  {"172.32.1.1", 5},  {"172.16.0.1", 9}, {"172.31.255.255", 9}, {"10.1.2.3", 9},
        {"192.168.1.1", 9}, {"169.254.3.4", 9}, {"127.0.0.5", 17}, {"8.8.8.8", 5},         {"fe80::1", 10},
        {"fd00::1", 10},    {"fc00::1", 10},    {"fec0::1", 6},    {"::1", 18},            {"2001:db8::1", 6},
    };
    for (const Row &r : rows) {
        KelvoNetworkingIPAddr addr;
        ASSERT_TRUE(addr.ParseString(r.psz)) << r.psz;
        EXPECT_EQ(addr.ClassifyAddress(), r.nClass) << r.psz;
        CIPAndPort ip;
        ASSERT_TRUE(ip.BSetFromString(r.psz)) << r.psz;
        EXPECT_EQ(BIsLocalOrPrivateAddress(ip), (r.nClass & 4) == 0) << r.psz;
    }
}

TEST(KnlAddress, ResolveHostAndPort)
{
    std::vector<KelvoNetworkingIPAddr> vec;
    ASSERT_TRUE(ResolveHostAndPort("127.0.0.1:27015", vec));
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_EQ(vec[0].GetIPv4(), 0x7f000001u);
    EXPECT_EQ(vec[0].m_port, 27015);

    vec.clear();
    EXPECT_FALSE(ResolveHostAndPort((std::string(300, 'h') + ":80").c_str(), vec));
    EXPECT_TRUE(vec.empty());

    ASSERT_TRUE(ResolveHostAndPort("localhost:80", vec));
    ASSERT_FALSE(vec.empty());
    for (const KelvoNetworkingIPAddr &a : vec) {
        EXPECT_TRUE(a.IsLocalHost());
        EXPECT_EQ(a.m_port, 80);
    }
}

TEST(KnlAddress, NetmaskPrefixLengths)
{
    auto V4 = [](const char *psz) {
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        inet_pton(AF_INET, psz, &sin.sin_addr);
        return GetNetmaskPrefixLength((const sockaddr *)&sin);
    };
    auto V6 = [](const char *psz) {
        sockaddr_in6 sin6{};
        sin6.sin6_family = AF_INET6;
        inet_pton(AF_INET6, psz, &sin6.sin6_addr);
        return GetNetmaskPrefixLength((const sockaddr *)&sin6);
    };
    EXPECT_EQ(V4("255.255.255.0"), 24);
    EXPECT_EQ(V4("255.255.255.255"), 32);
    EXPECT_EQ(V4("0.0.0.0"), 0);
    EXPECT_EQ(V4("255.0.255.0"), 0);
    EXPECT_EQ(V4("255.255.254.0"), 23);
    EXPECT_EQ(V6("ffff:ffff:ffff:ffff::"), 64);
    EXPECT_EQ(V6("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"), 128);
    EXPECT_EQ(V6("ffff::ffff"), 0);
    EXPECT_EQ(GetNetmaskPrefixLength(nullptr), 0);
}

class KnlTextRegressions : public KnlConfig
{
};

// Outside text is read strictly: signs, blanks and trailing junk are refused, numbers are
// range-checked in 64 bits, ports are 0-65535, floats are clamped in double and NaN refused.
TEST_F(KnlTextRegressions, SignsJunkAndOverflowAreRefused)
{
    for (const char *psz : {"1.2.3.4:70000", "+1.2.3.4", "1.2.3.4x", "1.2.3.4:", "1.2.3.4:-1", "1.2.3.4: 80",
                            "01.2.3.4:+80", "1.2.3.4:18446744073709551617"}) {
        KelvoNetworkingIPAddr addr;
        EXPECT_FALSE(addr.ParseString(psz)) << psz;
    }
    for (const char *psz : {"kelvoid:+76561197960287930", "kelvoid:76561197960287930x", "kelvoid: 76561197960287930",
                            "psn:18446744073709551616", "psn:-1", "ip:1.2.3.4x", "gen:+f"}) {
        KelvoNetworkingIdentity id;
        EXPECT_FALSE(id.ParseString(psz)) << psz;
    }
    std::vector<KelvoNetworkingIPAddr> vec;
    for (const char *psz : {"localhost:99999", "localhost:8x", "localhost:-1", "localhost:+80", "localhost:"})
        EXPECT_FALSE(ResolveHostAndPort(psz, vec)) << psz;
    EXPECT_TRUE(vec.empty());

    int32 n;
    for (const char *psz : {"12x", " 12", "+12", "99999999999", "0x10", ""}) {
        EXPECT_FALSE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_NagleTime, GLOB, 0, STR, psz)) << psz;
        Get(k_EKelvoNetworkingConfig_NagleTime, &n);
        EXPECT_EQ(n, 5000) << psz;
    }
    const char *pszOver = "9223372036854775808";
    EXPECT_FALSE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_ConnectionUserData, GLOB, 0, STR, pszOver));
    float flNaN = NAN, flHuge = 1e30f;
    EXPECT_FALSE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_NagleTime, GLOB, 0, FLT, &flNaN));
    EXPECT_FALSE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_FakePacketLoss_Send, GLOB, 0, FLT, &flNaN));
    const char *pszNaN = "nan";
    EXPECT_FALSE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_FakePacketLoss_Send, GLOB, 0, STR, pszNaN));
    // Out-of-range floats clamp (in double, before any integer conversion).
    ASSERT_TRUE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_NagleTime, GLOB, 0, FLT, &flHuge));
    Get(k_EKelvoNetworkingConfig_NagleTime, &n);
    EXPECT_EQ(n, 20000);
    ASSERT_TRUE(m_utils.SetConfigValue(k_EKelvoNetworkingConfig_ConnectionUserData, GLOB, 0, FLT, &flHuge));
    int64 n64;
    Get(k_EKelvoNetworkingConfig_ConnectionUserData, &n64);
    EXPECT_EQ(n64, 9223372036854774784ll);
}
