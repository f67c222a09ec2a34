// The networking library's public sockets interface: connections, listen sockets, messages,
// poll groups, identity and the callback queue, addressed by 32-bit handles.
#pragma once

#include "kelvonetworkingsockets/kelvonetworkingmessages.h"

struct KelvoNetAuthenticationStatus_t;
struct KelvoNetworkingDetailedStatus_t;
class IKelvoNetworkingConnectionSignaling;
class IKelvoNetworkingSignalingRecvContext;

class IKelvoNetworkingSockets
{
public:
    virtual HKelvoListenSocket CreateListenSocketIP(const KelvoNetworkingIPAddr &localAddress, int nOptions,
                                                    const KelvoNetworkingConfigOption_t *pOptions) = 0;
    virtual HKelvoNetConnection ConnectByIPAddress(const KelvoNetworkingIPAddr &address, int nOptions,
                                                   const KelvoNetworkingConfigOption_t *pOptions) = 0;
    virtual HKelvoListenSocket CreateListenSocketP2P(int nLocalVirtualPort, int nOptions,
                                                     const KelvoNetworkingConfigOption_t *pOptions) = 0;
    virtual HKelvoNetConnection ConnectP2P(const KelvoNetworkingIdentity &identityRemote, int nRemoteVirtualPort,
                                           int nOptions, const KelvoNetworkingConfigOption_t *pOptions) = 0;
    virtual EResult AcceptConnection(HKelvoNetConnection hConn) = 0;
    virtual bool CloseConnection(HKelvoNetConnection hPeer, int nReason, const char *pszDebug, bool bEnableLinger) = 0;
    virtual bool CloseListenSocket(HKelvoListenSocket hSocket) = 0;
    virtual bool SetConnectionUserData(HKelvoNetConnection hPeer, int64 nUserData) = 0;
    virtual int64 GetConnectionUserData(HKelvoNetConnection hPeer) = 0;
    virtual void SetConnectionName(HKelvoNetConnection hPeer, const char *pszName) = 0;
    virtual bool GetConnectionName(HKelvoNetConnection hPeer, char *pszName, int nMaxLen) = 0;
    // Send flags: 1 no Nagle delay, 4 dropped (41) while still connecting, 8 reliable, 16 a
    // message that may leave at once is sent on the calling thread before the call returns.
    virtual EResult SendMessageToConnection(HKelvoNetConnection hConn, const void *pData, uint32 cbData,
                                            int nSendFlags, int64 *pOutMessageNumber) = 0;
    // Without bTakeOwnership the slots of the messages sent are set to null; the rest stay the caller's.
    virtual void SendMessages(int nMessages, KelvoNetworkingMessage_t **pMessages, int64 *pOutMessageNumberOrResult,
                              bool bTakeOwnership) = 0;
    virtual EResult FlushMessagesOnConnection(HKelvoNetConnection hConn) = 0;
    virtual int ReceiveMessagesOnConnection(HKelvoNetConnection hConn, KelvoNetworkingMessage_t **ppOutMessages,
                                            int nMaxMessages) = 0;
    virtual bool GetConnectionInfo(HKelvoNetConnection hConn, KelvoNetConnectionInfo_t *pInfo) = 0;
    virtual EResult GetConnectionRealTimeStatus(HKelvoNetConnection hConn, KelvoNetConnectionRealTimeStatus_t *pStatus,
                                                int nLanes, KelvoNetConnectionRealTimeLaneStatus_t *pLanes) = 0;
    virtual int GetDetailedConnectionStatus(HKelvoNetConnection hConn, char *pszBuf, int cbBuf) = 0;
    virtual bool GetListenSocketAddress(HKelvoListenSocket hSocket, KelvoNetworkingIPAddr *address) = 0;
    virtual bool CreateSocketPair(HKelvoNetConnection *pOutConnection1, HKelvoNetConnection *pOutConnection2,
                                  bool bUseNetworkLoopback, const KelvoNetworkingIdentity *pIdentity1,
                                  const KelvoNetworkingIdentity *pIdentity2) = 0;
    virtual EResult ConfigureConnectionLanes(HKelvoNetConnection hConn, int nNumLanes, const int *pLanePriorities,
                                             const uint16 *pLaneWeights) = 0;
    virtual bool GetIdentity(KelvoNetworkingIdentity *pIdentity) = 0;
    virtual EKelvoNetworkingAvailability InitAuthentication() = 0;
    virtual EKelvoNetworkingAvailability GetAuthenticationStatus(KelvoNetAuthenticationStatus_t *pDetails) = 0;
    virtual HKelvoNetPollGroup CreatePollGroup() = 0;
    virtual bool DestroyPollGroup(HKelvoNetPollGroup hPollGroup) = 0;
    virtual bool SetConnectionPollGroup(HKelvoNetConnection hConn, HKelvoNetPollGroup hPollGroup) = 0;
    virtual int ReceiveMessagesOnPollGroup(HKelvoNetPollGroup hPollGroup, KelvoNetworkingMessage_t **ppOutMessages,
                                           int nMaxMessages) = 0;
    // The relay operations (relay auth tickets and hosted servers).
    virtual bool ReceivedRelayAuthTicket(const void *pvTicket, int cbTicket, void *pOutParsedTicket) = 0;
    virtual int FindRelayAuthTicketForServer(const KelvoNetworkingIdentity &identityGameServer, int nRemoteVirtualPort,
                                             void *pOutParsedTicket) = 0;
    virtual HKelvoNetConnection ConnectToHostedDedicatedServer(const KelvoNetworkingIdentity &identityTarget,
                                                               int nRemoteVirtualPort, int nOptions,
                                                               const KelvoNetworkingConfigOption_t *pOptions) = 0;
    virtual uint16 GetHostedDedicatedServerPort() = 0;
    virtual KelvoNetworkingPOPID GetHostedDedicatedServerPOPID() = 0;
    virtual EResult GetHostedDedicatedServerAddress(void *pRouting) = 0;
    virtual HKelvoListenSocket CreateHostedDedicatedServerListenSocket(int nLocalVirtualPort, int nOptions,
                                                                       const KelvoNetworkingConfigOption_t *pOptions) = 0;
    virtual EResult GetGameCoordinatorServerLogin(void *pLoginInfo, int *pcbSignedBlob, void *pBlob) = 0;
    virtual HKelvoNetConnection ConnectP2PCustomSignaling(IKelvoNetworkingConnectionSignaling *pSignaling,
                                                          const KelvoNetworkingIdentity *pPeerIdentity,
                                                          int nRemoteVirtualPort, int nOptions,
                                                          const KelvoNetworkingConfigOption_t *pOptions) = 0;
    virtual bool ReceivedP2PCustomSignal(const void *pMsg, int cbMsg, IKelvoNetworkingSignalingRecvContext *pContext) = 0;
    virtual bool GetCertificateRequest(int *pcbBlob, void *pBlob, char *errMsg) = 0;
    virtual bool SetCertificate(const void *pCertificate, int cbCertificate, char *errMsg) = 0;
    virtual void ResetIdentity(const KelvoNetworkingIdentity *pIdentity) = 0;
    virtual void RunCallbacks() = 0;
    virtual bool BeginAsyncRequestFakeIP(int nNumPorts) = 0;
    virtual void GetFakeIP(int idxFirstPort, void *pInfo) = 0;
    virtual HKelvoListenSocket CreateListenSocketP2PFakeIP(int idxFakePort, int nOptions,
                                                           const KelvoNetworkingConfigOption_t *pOptions) = 0;
    virtual EResult GetRemoteFakeIPForConnection(HKelvoNetConnection hConn, KelvoNetworkingIPAddr *pOutAddr) = 0;
    virtual void *CreateFakeUDPPort(int idxFakeServerPort) = 0;

protected:
    ~IKelvoNetworkingSockets() = default;
};
