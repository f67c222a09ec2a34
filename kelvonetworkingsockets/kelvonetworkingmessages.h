// Public records of the networking library's connections: the message object the application
// reads and fills, the handle types, connection states, result codes, send flags, and the
// connection-information, status-changed and real-time status records.
#pragma once

#include <cstddef>

#include "kelvonetworkingsockets/kelvonetworkingtypes.h"

typedef uint32 HKelvoNetConnection;
typedef uint32 HKelvoListenSocket;
typedef uint32 HKelvoNetPollGroup;
constexpr HKelvoNetConnection k_HKelvoNetConnection_Invalid = 0;
constexpr HKelvoListenSocket k_HKelvoListenSocket_Invalid = 0;
constexpr HKelvoNetPollGroup k_HKelvoNetPollGroup_Invalid = 0;

// Result codes of the library's operations.
enum EResult
{
    k_EResultNone = 0,
    k_EResultOK = 1,
    k_EResultFail = 2,
    k_EResultNoConnection = 3,
    k_EResultInvalidParam = 8,
    k_EResultInvalidState = 11,
    k_EResultDuplicateRequest = 29,
    k_EResultIPNotFound = 31,
    k_EResultHandshakeFailed = 36,
    k_EResultIgnored = 41,
};

enum EKelvoNetworkingConnectionState
{
    k_EKelvoNetworkingConnectionState_None = 0,
    k_EKelvoNetworkingConnectionState_Connecting = 1,
    k_EKelvoNetworkingConnectionState_FindingRoute = 2,
    k_EKelvoNetworkingConnectionState_Connected = 3,
    k_EKelvoNetworkingConnectionState_ClosedByPeer = 4,
    k_EKelvoNetworkingConnectionState_ProblemDetectedLocally = 5,
    k_EKelvoNetworkingConnectionState_FinWait = -1,
    k_EKelvoNetworkingConnectionState_Linger = -2,
    k_EKelvoNetworkingConnectionState_Dead = -3,
};

// Close reason codes the library itself records.
enum
{
    k_EKelvoNetConnectionEnd_App_Min = 1000,
    k_EKelvoNetConnectionEnd_App_Generic = 1000,
    k_EKelvoNetConnectionEnd_App_Max = 1999,
    k_EKelvoNetConnectionEnd_AppException_Min = 2000,
    k_EKelvoNetConnectionEnd_AppException_Max = 2999,
    k_EKelvoNetConnectionEnd_Local_Min = 3000,
    k_EKelvoNetConnectionEnd_Remote_BadCrypt = 4002,
    k_EKelvoNetConnectionEnd_Remote_BadCert = 4003,
    k_EKelvoNetConnectionEnd_Remote_BadProtocolVersion = 4006,
    k_EKelvoNetConnectionEnd_Misc_Generic = 5001,
    k_EKelvoNetConnectionEnd_Misc_InternalError = 5002,
    k_EKelvoNetConnectionEnd_Misc_Timeout = 5003,
    k_EKelvoNetConnectionEnd_Misc_P2P_Rendezvous = 5008,
};

constexpr int k_nKelvoNetworkingSend_Unreliable = 0;
constexpr int k_nKelvoNetworkingSend_NoNagle = 1;
constexpr int k_nKelvoNetworkingSend_NoDelay = 4;
constexpr int k_nKelvoNetworkingSend_Immediate = 4;
constexpr int k_nKelvoNetworkingSend_Reliable = 8;

constexpr int k_cchKelvoNetworkingMaxConnectionCloseReason = 128;
constexpr int k_cchKelvoNetworkingMaxConnectionDescription = 128;
constexpr int k_cchKelvoNetworkingMaxConnectionAppName = 32;

// Connection-information flags.
constexpr int k_nKelvoNetworkConnectionInfoFlags_Unauthenticated = 1;
constexpr int k_nKelvoNetworkConnectionInfoFlags_Unencrypted = 2;
constexpr int k_nKelvoNetworkConnectionInfoFlags_LoopbackBuffers = 4;
constexpr int k_nKelvoNetworkConnectionInfoFlags_Fast = 8;
constexpr int k_nKelvoNetworkConnectionInfoFlags_Relayed = 16;

// A message handed between the application and the library. The fields up to m_idxLane are
// the application's; the library's object extends it with queue links.
struct KelvoNetworkingMessage_t
{
    void *m_pPayload;
    int m_cbSize;
    HKelvoNetConnection m_conn;
    KelvoNetworkingIdentity m_identitySender;
    int64 m_nConnectionUserData;
    KelvoNetworkingMicroseconds m_usecWhenReceived;
    int64 m_nMessageNumber;
    void (*m_pfnFreePayload)(KelvoNetworkingMessage_t *pMsg);
    void (*m_pfnRelease)(KelvoNetworkingMessage_t *pMsg);
    int m_nChannel;
    int m_nFlags;
    int64 m_nUserData;
    uint16 m_idxLane;
    uint16 _pad1__;

    // The only way anybody frees a message.
    void Release() { m_pfnRelease(this); }
};
static_assert(offsetof(KelvoNetworkingMessage_t, m_pPayload) == 0);
static_assert(offsetof(KelvoNetworkingMessage_t, m_cbSize) == 8);
static_assert(offsetof(KelvoNetworkingMessage_t, m_conn) == 12);
static_assert(offsetof(KelvoNetworkingMessage_t, m_identitySender) == 16);
static_assert(offsetof(KelvoNetworkingMessage_t, m_nConnectionUserData) == 152);
static_assert(offsetof(KelvoNetworkingMessage_t, m_usecWhenReceived) == 160);
static_assert(offsetof(KelvoNetworkingMessage_t, m_nMessageNumber) == 168);
static_assert(offsetof(KelvoNetworkingMessage_t, m_pfnFreePayload) == 176);
static_assert(offsetof(KelvoNetworkingMessage_t, m_pfnRelease) == 184);
static_assert(offsetof(KelvoNetworkingMessage_t, m_nChannel) == 192);
static_assert(offsetof(KelvoNetworkingMessage_t, m_nFlags) == 196);
static_assert(offsetof(KelvoNetworkingMessage_t, m_nUserData) == 200);
static_assert(offsetof(KelvoNetworkingMessage_t, m_idxLane) == 208);

#pragma pack(push, 4)
// What the application learns about a connection.
struct KelvoNetConnectionInfo_t
{
    KelvoNetworkingIdentity m_identityRemote;
    int64 m_nUserData;
    HKelvoListenSocket m_hListenSocket;
    KelvoNetworkingIPAddr m_addrRemote;
    uint16 m__pad1;
    KelvoNetworkingPOPID m_idPOPRemote;
    KelvoNetworkingPOPID m_idPOPRelay;
    int m_eState;
    int m_eEndReason;
    char m_szEndDebug[k_cchKelvoNetworkingMaxConnectionCloseReason];
    char m_szConnectionDescription[k_cchKelvoNetworkingMaxConnectionDescription];
    int m_nFlags;
    uint32 reserved[63];
};

// Posted (id 1221) on every change of the state the application sees.
struct KelvoNetConnectionStatusChangedCallback_t
{
    enum { k_iCallback = 1221 };
    HKelvoNetConnection m_hConn;
    KelvoNetConnectionInfo_t m_info;
    int m_eOldState;
};

// The authentication status (id 1222 when it changes): availability and a debug text.
struct KelvoNetAuthenticationStatus_t
{
    enum { k_iCallback = 1222 };
    EKelvoNetworkingAvailability m_eAvail;
    char m_debugMsg[256];
};
#pragma pack(pop)
static_assert(sizeof(KelvoNetConnectionInfo_t) == 696, "connection info is 696 bytes");
static_assert(sizeof(KelvoNetConnectionStatusChangedCallback_t) == 704, "status-changed record is 704 bytes");

typedef void (*FnKelvoNetConnectionStatusChanged)(KelvoNetConnectionStatusChangedCallback_t *);

struct KelvoNetConnectionRealTimeStatus_t
{
    int m_eState;
    int m_nPing;
    float m_flConnectionQualityLocal;
    float m_flConnectionQualityRemote;
    float m_flOutPacketsPerSec;
    float m_flOutBytesPerSec;
    float m_flInPacketsPerSec;
    float m_flInBytesPerSec;
    int m_nSendRateBytesPerSecond;
    int m_cbPendingUnreliable;
    int m_cbPendingReliable;
    int m_cbSentUnackedReliable;
    KelvoNetworkingMicroseconds m_usecQueueTime;
    int m_usecMaxJitter;
    uint32 reserved[15];
};

struct KelvoNetConnectionRealTimeLaneStatus_t
{
    int m_cbPendingUnreliable;
    int m_cbPendingReliable;
    int m_cbSentUnackedReliable;
    int _reservePad1;
    KelvoNetworkingMicroseconds m_usecQueueTime;
    uint32 reserved[10];
};
