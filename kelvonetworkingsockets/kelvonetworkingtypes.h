// Value types of the networking library that its callers hold: addresses with a port,
// identities and their text forms, configuration value ids, types, scopes and results, the
// option record of the create operations, and the availability states.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kbase/ktypes.h"

#pragma pack(push, 1)

// 16 address bytes in network order (IPv4 as an IPv4-mapped IPv6 address) and a host-order port.
struct KelvoNetworkingIPAddr
{
    void Clear();
    // Whether all 16 address bytes are zero (a cleared or unparsed address); the port is not
    // looked at.
    bool IsIPv6AllZeros() const;
    void SetIPv6(const uint8 *ipv6, uint16 nPort);
    // nIP in host order.
    void SetIPv4(uint32 nIP, uint16 nPort);
    // Whether the address is IPv4-mapped: ten zero bytes, two 0xFF bytes, then the IPv4 address.
    bool IsIPv4() const;
    // The IPv4 address in host order, 0 when this is not IPv4.
    uint32 GetIPv4() const;
    void SetIPv6LocalHost(uint16 nPort = 0);
    // Whether the address is a loopback one: any 127.x.y.z, or ::1.
    bool IsLocalHost() const;

    // "a.b.c.d" / "a.b.c.d:port", or the IPv6 text bare or as "[text]:port". Cut to cbBuf,
    // always NUL-terminated (nothing is written when cbBuf is 0).
    void ToString(char *buf, size_t cbBuf, bool bWithPort) const;
    // Dotted IPv4 with an optional ":port", or IPv6 text (brackets, "%scope", port forms).
    // Numbers must be plain decimal digits covering their whole field, octets 0-255, ports
    // 0-65535. False: the text is no address; the address is then all zeros.
    bool ParseString(const char *pszStr);

    // Address class flags (k_nAddrClass_*): an IPv4-mapped address with a non-zero IPv4 part is
    // classed as IPv4, anything else as the IPv6 address of its 16 bytes.
    int ClassifyAddress() const;

    bool operator==(const KelvoNetworkingIPAddr &x) const;
    bool operator!=(const KelvoNetworkingIPAddr &x) const { return !(*this == x); }

    enum { k_cchMaxString = 48 };

    union
    {
        uint8 m_ipv6[16];
        struct
        {
            uint64 m_8zeros;
            uint16 m_0000;
            uint16 m_ffff;
            uint8 m_ip[4]; // network order
        } m_ipv4;
    };
    uint16 m_port; // host order
};
static_assert(sizeof(KelvoNetworkingIPAddr) == 18, "KelvoNetworkingIPAddr is 18 bytes");

enum EKelvoNetworkingIdentityType
{
    k_EKelvoNetworkingIdentityType_Invalid = 0,
    k_EKelvoNetworkingIdentityType_IPAddress = 1,
    k_EKelvoNetworkingIdentityType_GenericString = 2,
    k_EKelvoNetworkingIdentityType_GenericBytes = 3,
    k_EKelvoNetworkingIdentityType_UnknownForm = 4,
    k_EKelvoNetworkingIdentityType_KelvoID = 16,
    k_EKelvoNetworkingIdentityType_XboxPairwiseID = 17,
    k_EKelvoNetworkingIdentityType_PSNID = 18,
};

// Who a peer is: a kind, the number of data bytes in use, and 128 data bytes.
struct KelvoNetworkingIdentity
{
    EKelvoNetworkingIdentityType m_eType;
    int m_cbSize;
    union
    {
        uint64 m_kelvoID64;
        uint64 m_PSNID;
        char m_szGenericString[32];
        char m_szXboxPairwiseID[33];
        uint8 m_genericBytes[32];
        char m_szUnknownRawString[128];
        KelvoNetworkingIPAddr m_ip;
        uint32 m_reserved[32];
    };

    enum
    {
        k_cchMaxString = 128,
        k_cchMaxGenericString = 32,
        k_cchMaxXboxPairwiseID = 33,
        k_cbMaxGenericBytes = 32,
    };

    void Clear();
    // Whether no identity is held (a cleared or unparsed one).
    bool IsInvalid() const { return m_eType == k_EKelvoNetworkingIdentityType_Invalid; }
    void SetKelvoID64(uint64 id);
    // The KelvoID; 0 when the identity is of another kind.
    uint64 GetKelvoID64() const;
    void SetIPAddr(const KelvoNetworkingIPAddr &addr);
    // The address; null when the identity is of another kind.
    const KelvoNetworkingIPAddr *GetIPAddr() const;
    void SetLocalHost();
    // Whether the identity is an IP address that is a loopback one.
    bool IsLocalHost() const;
    // False (identity cleared) when the text is longer than 31 characters.
    bool SetGenericString(const char *pszString);
    // False (identity cleared) for 0 bytes or more than 32.
    bool SetGenericBytes(const void *data, size_t cbLen);

    // The text form by kind ("ip:", "str:", "gen:", "kelvoid:", "xboxpwid:", "psn:", the stored
    // text of an unknown form, "invalid", "bad_type:%d"); cut to cbBuf, always NUL-terminated.
    void ToString(char *buf, size_t cbBuf) const;
    // Parses the text form. False: the identity object (cbIdentitySize bytes, at least 32) is
    // zeroed (invalid); with a smaller size nothing is written.
    bool ParseString(size_t cbIdentitySize, const char *pszStr);
    bool ParseString(const char *pszStr) { return ParseString(sizeof(*this), pszStr); }

    bool operator==(const KelvoNetworkingIdentity &x) const;
    bool operator!=(const KelvoNetworkingIdentity &x) const { return !(*this == x); }
};
static_assert(sizeof(KelvoNetworkingIdentity) == 136, "KelvoNetworkingIdentity is 136 bytes");

#pragma pack(pop)

// Whether a 64-bit platform account id is well formed (universe 1-4, account type 1-10 and the
// per-type rules for types 1, 3 and 7).
bool BIsValidKelvoID64(uint64 id);

// Address class flags.
enum
{
    k_nAddrClass_IPv4 = 1,
    k_nAddrClass_IPv6 = 2,
    k_nAddrClass_Public = 4,
    k_nAddrClass_Private = 8,
    k_nAddrClass_Loopback = 16,
};

enum EKelvoNetworkingConfigValue
{
    k_EKelvoNetworkingConfig_Invalid = 0,
    k_EKelvoNetworkingConfig_FakePacketLoss_Send = 2,
    k_EKelvoNetworkingConfig_FakePacketLoss_Recv = 3,
    k_EKelvoNetworkingConfig_FakePacketLag_Send = 4,
    k_EKelvoNetworkingConfig_FakePacketLag_Recv = 5,
    k_EKelvoNetworkingConfig_FakePacketReorder_Send = 6,
    k_EKelvoNetworkingConfig_FakePacketReorder_Recv = 7,
    k_EKelvoNetworkingConfig_FakePacketReorder_Time = 8,
    k_EKelvoNetworkingConfig_SendBufferSize = 9,
    k_EKelvoNetworkingConfig_SendRateMin = 10,
    k_EKelvoNetworkingConfig_SendRateMax = 11,
    k_EKelvoNetworkingConfig_NagleTime = 12,
    k_EKelvoNetworkingConfig_LogLevel_AckRTT = 13,
    k_EKelvoNetworkingConfig_LogLevel_PacketDecode = 14,
    k_EKelvoNetworkingConfig_LogLevel_Message = 15,
    k_EKelvoNetworkingConfig_LogLevel_PacketGaps = 16,
    k_EKelvoNetworkingConfig_LogLevel_P2PRendezvous = 17,
    k_EKelvoNetworkingConfig_LogLevel_QRNRelayPings = 18,
    k_EKelvoNetworkingConfig_QRNClient_ConsecutitivePingTimeoutsFailInitial = 19,
    k_EKelvoNetworkingConfig_QRNClient_ConsecutitivePingTimeoutsFail = 20,
    k_EKelvoNetworkingConfig_QRNClient_MinPingsBeforePingAccurate = 21,
    k_EKelvoNetworkingConfig_QRNClient_SingleSocket = 22,
    k_EKelvoNetworkingConfig_IP_AllowWithoutAuth = 23,
    k_EKelvoNetworkingConfig_TimeoutInitial = 24,
    k_EKelvoNetworkingConfig_TimeoutConnected = 25,
    k_EKelvoNetworkingConfig_FakePacketDup_Send = 26,
    k_EKelvoNetworkingConfig_FakePacketDup_Recv = 27,
    k_EKelvoNetworkingConfig_FakePacketDup_TimeMax = 28,
    k_EKelvoNetworkingConfig_QRNClient_ForceRelayCluster = 29,
    k_EKelvoNetworkingConfig_QRNClient_DevTicket = 30,
    k_EKelvoNetworkingConfig_QRNClient_ForceProxyAddr = 31,
    k_EKelvoNetworkingConfig_MTU_PacketSize = 32,
    k_EKelvoNetworkingConfig_MTU_DataSize = 33,
    k_EKelvoNetworkingConfig_Unencrypted = 34,
    k_EKelvoNetworkingConfig_QRNClient_FakeClusterPing = 36,
    k_EKelvoNetworkingConfig_SymmetricConnect = 37,
    k_EKelvoNetworkingConfig_LocalVirtualPort = 38,
    k_EKelvoNetworkingConfig_ConnectionUserData = 40,
    k_EKelvoNetworkingConfig_PacketTraceMaxBytes = 41,
    k_EKelvoNetworkingConfig_FakeRateLimit_Send_Rate = 42,
    k_EKelvoNetworkingConfig_FakeRateLimit_Send_Burst = 43,
    k_EKelvoNetworkingConfig_FakeRateLimit_Recv_Rate = 44,
    k_EKelvoNetworkingConfig_FakeRateLimit_Recv_Burst = 45,
    k_EKelvoNetworkingConfig_RecvBufferSize = 47,
    k_EKelvoNetworkingConfig_RecvBufferMessages = 48,
    k_EKelvoNetworkingConfig_RecvMaxMessageSize = 49,
    k_EKelvoNetworkingConfig_RecvMaxSegmentsPerPacket = 50,
    k_EKelvoNetworkingConfig_OutOfOrderCorrectionWindowMicroseconds = 51,
    k_EKelvoNetworkingConfig_IPLocalHost_AllowWithoutAuth = 52,
    k_EKelvoNetworkingConfig_FakePacketJitter_Send_Avg = 53,
    k_EKelvoNetworkingConfig_FakePacketJitter_Send_Max = 54,
    k_EKelvoNetworkingConfig_FakePacketJitter_Send_Pct = 55,
    k_EKelvoNetworkingConfig_FakePacketJitter_Recv_Avg = 56,
    k_EKelvoNetworkingConfig_FakePacketJitter_Recv_Max = 57,
    k_EKelvoNetworkingConfig_FakePacketJitter_Recv_Pct = 58,
    k_EKelvoNetworkingConfig_SendTimeSincePreviousPacket = 59,
    k_EKelvoNetworkingConfig_QRNClient_LimitPingProbesToNearestN = 60,
    k_EKelvoNetworkingConfig_P2P_STUN_ServerList = 103,
    k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable = 104,
    k_EKelvoNetworkingConfig_P2P_Transport_ICE_Penalty = 105,
    k_EKelvoNetworkingConfig_P2P_Transport_QRN_Penalty = 106,
    k_EKelvoNetworkingConfig_P2P_TURN_ServerList = 107,
    k_EKelvoNetworkingConfig_P2P_TURN_UserList = 108,
    k_EKelvoNetworkingConfig_P2P_TURN_PassList = 109,
    k_EKelvoNetworkingConfig_P2P_Transport_ICE_Implementation = 110,
    k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged = 201,
    k_EKelvoNetworkingConfig_Callback_AuthStatusChanged = 202,
    k_EKelvoNetworkingConfig_Callback_RelayNetworkStatusChanged = 203,
    k_EKelvoNetworkingConfig_Callback_CreateConnectionSignaling = 206,
    k_EKelvoNetworkingConfig_QRNClient_EnableTOSProbes = 998,
};

enum EKelvoNetworkingConfigDataType
{
    k_EKelvoNetworkingConfigType_Int32 = 1,
    k_EKelvoNetworkingConfigType_Int64 = 2,
    k_EKelvoNetworkingConfigType_Float = 3,
    k_EKelvoNetworkingConfigType_String = 4,
    k_EKelvoNetworkingConfigType_Ptr = 5,
};

enum EKelvoNetworkingConfigScope
{
    k_EKelvoNetworkingConfigScope_Global = 1,
    k_EKelvoNetworkingConfigScope_Interface = 2,
    k_EKelvoNetworkingConfigScope_ListenSocket = 3,
    k_EKelvoNetworkingConfigScope_Connection = 4,
};

enum EKelvoNetworkingConfigResult
{
    k_EKelvoNetworkingConfigResult_BufferTooSmall = -3,
    k_EKelvoNetworkingConfigResult_BadScopeObject = -2,
    k_EKelvoNetworkingConfigResult_BadValue = -1,
    k_EKelvoNetworkingConfigResult_OK = 1,
    k_EKelvoNetworkingConfigResult_OKInherited = 2,
};

// One option of a create operation (16 bytes).
struct KelvoNetworkingConfigOption_t
{
    EKelvoNetworkingConfigValue m_eValue;
    EKelvoNetworkingConfigDataType m_eDataType;
    union
    {
        int32_t m_int32;
        int64_t m_int64;
        float m_float;
        const char *m_string;
        void *m_ptr;
    } m_val;
};
static_assert(sizeof(KelvoNetworkingConfigOption_t) == 16, "option record is 16 bytes");

enum EKelvoNetworkingAvailability
{
    k_EKelvoNetworkingAvailability_DependencyUnavailable = -102,
    k_EKelvoNetworkingAvailability_Failed = -101,
    k_EKelvoNetworkingAvailability_Previously = -100,
    k_EKelvoNetworkingAvailability_Retrying = -10,
    k_EKelvoNetworkingAvailability_NotAttempted = 1,
    k_EKelvoNetworkingAvailability_Waiting = 2,
    k_EKelvoNetworkingAvailability_Attempting = 3,
    k_EKelvoNetworkingAvailability_OK = 100,
};

// The application's debug output: (detail level, message text without a final newline).
typedef void (*FKelvoNetworkingSocketsDebugOutput)(int nType, const char *pszMsg);

typedef int64 KelvoNetworkingMicroseconds;

// Defined with the connection layer and the relay client; the utilities interface names them.
struct KelvoNetworkingMessage_t;
struct KelvoRelayNetworkStatus_t;
struct KelvoNetworkPingLocation_t;
class IKelvoNetworkingICESessionFactory;
typedef uint32 KelvoNetworkingPOPID;
