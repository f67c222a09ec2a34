// The networking library's public sockets interface: connections, listen sockets, messages,
// poll groups, identity and the callback queue, addressed by 32-bit handles.
#pragma once

#include "kelvonetworkingsockets/kelvonetworkingmessages.h"

struct KelvoNetAuthenticationStatus_t;
struct KelvoNetworkingDetailedStatus_t;
class IKelvoNetworkingConnectionSignaling;
class IKelvoNetworkingSignalingRecvContext;

// A handle names one live object of this interface; a handle that names none (closed, destroyed,
// never made, or 0) makes every operation fail without touching anything.
class IKelvoNetworkingSockets
{
public:
    // A UDP listen socket bound to localAddress with the options applied. The invalid handle
    // (an error line says why, nothing is left open) when an option is refused or the address
    // cannot be bound.
    virtual HKelvoListenSocket CreateListenSocketIP(const KelvoNetworkingIPAddr &localAddress, int nOptions,
                                                    const KelvoNetworkingConfigOption_t *pOptions) = 0;
    // A UDP connection to address, already sending its connect requests. The invalid handle (an
    // error line says why; the half-made connection is destroyed) when no local identity can
    // be had, no socket to the address can be opened or an option is refused.
    virtual HKelvoNetConnection ConnectByIPAddress(const KelvoNetworkingIPAddr &address, int nOptions,
                                                   const KelvoNetworkingConfigOption_t *pOptions) = 0;
    // A listen socket for P2P connections on a virtual port (0..k_nMaxVirtualPort). The invalid
    // handle, after an error line, for a port out of range, when relay network access cannot be
    // had, or when the port is taken or an option refused.
    virtual HKelvoListenSocket CreateListenSocketP2P(int nLocalVirtualPort, int nOptions,
                                                     const KelvoNetworkingConfigOption_t *pOptions) = 0;
    // A P2P connection to identityRemote through the signaling the application's factory
    // gives; a pipe pair when the identity is one of this process's own and it listens on that
    // port. The invalid handle (a bug or error line says why) for a port out of range, an
    // invalid identity (asserted), a LocalVirtualPort option that is no Int32 or out of range,
    // no factory or no signaling from it, or a connection that cannot be set up.
    virtual HKelvoNetConnection ConnectP2P(const KelvoNetworkingIdentity &identityRemote, int nRemoteVirtualPort,
                                           int nOptions, const KelvoNetworkingConfigOption_t *pOptions) = 0;
    // Accepts an incoming connection. k_EResultOK, or: k_EResultInvalidParam for an unknown
    // handle or a connection we began (an error line); k_EResultHandshakeFailed or the
    // transport's failure, with the connection then closed locally; k_EResultDuplicateRequest
    // for a symmetric connection already accepted; k_EResultInvalidState once the peer closed
    // it or in any other state.
    virtual EResult AcceptConnection(HKelvoNetConnection hConn) = 0;
    // Closes the connection (nReason 0 becomes the generic application reason; one outside the
    // application ranges is replaced and so noted); the handle names nothing afterwards. With
    // bEnableLinger a connected connection first lingers until its reliable data is
    // acknowledged. False: the handle names no connection.
    virtual bool CloseConnection(HKelvoNetConnection hPeer, int nReason, const char *pszDebug, bool bEnableLinger) = 0;
    // Closes the listen socket and destroys every connection that came in through it, accepted
    // or not. False: the handle names no listen socket of this interface (a poll group's
    // handle is asserted).
    virtual bool CloseListenSocket(HKelvoListenSocket hSocket) = 0;
    // Sets the connection's user data, on the messages already queued too. False: the handle
    // names no connection.
    virtual bool SetConnectionUserData(HKelvoNetConnection hPeer, int64 nUserData) = 0;
    // -1 when the handle names no connection (which a connection's own user data may be too).
    virtual int64 GetConnectionUserData(HKelvoNetConnection hPeer) = 0;
    // Nothing happens for a handle that names no connection.
    virtual void SetConnectionName(HKelvoNetConnection hPeer, const char *pszName) = 0;
    // The name into pszName, cut to nMaxLen with its NUL (nothing written without a buffer).
    // False: the handle names no connection; pszName is untouched.
    virtual bool GetConnectionName(HKelvoNetConnection hPeer, char *pszName, int nMaxLen) = 0;
    // Send flags: 1 no Nagle delay, 4 dropped (41) while still connecting, 8 reliable, 16 a
    // message that may leave at once is sent on the calling thread before the call returns.
    // k_EResultOK with the message number in *pOutMessageNumber; otherwise it is -1 and nothing
    // was queued: k_EResultInvalidParam for an unknown handle or a message above the size
    // limit, k_EResultIgnored (41), k_EResultNoConnection once closed, k_EResultInvalidState,
    // 25 (limit exceeded) when the send buffer is full, k_EResultFail when out of memory.
    virtual EResult SendMessageToConnection(HKelvoNetConnection hConn, const void *pData, uint32 cbData,
                                            int nSendFlags, int64 *pOutMessageNumber) = 0;
    // Sends each message on its m_conn, each connection's in the order given. Each result slot
    // gets the message number, or the negated result of its failure (-k_EResultInvalidParam for
    // a null message or an unknown connection); after a failure the later messages of the same
    // connection are not sent (their slot 0). With bTakeOwnership every message is the
    // library's, sent or not; without it the slots of the messages sent are set to null and
    // the rest stay the caller's.
    virtual void SendMessages(int nMessages, KelvoNetworkingMessage_t **pMessages, int64 *pOutMessageNumberOrResult,
                              bool bTakeOwnership) = 0;
    // Sends what the Nagle delay holds back now. k_EResultInvalidParam for an unknown handle,
    // k_EResultNoConnection once the connection is closed, otherwise the send's result.
    virtual EResult FlushMessagesOnConnection(HKelvoNetConnection hConn) = 0;
    // Moves up to nMaxMessages received messages into ppOutMessages (the caller releases them)
    // and returns how many, 0 when none are waiting. -1: the handle names no connection.
    virtual int ReceiveMessagesOnConnection(HKelvoNetConnection hConn, KelvoNetworkingMessage_t **ppOutMessages,
                                            int nMaxMessages) = 0;
    // Fills *pInfo when given. False: the handle names no connection; *pInfo is untouched.
    virtual bool GetConnectionInfo(HKelvoNetConnection hConn, KelvoNetConnectionInfo_t *pInfo) = 0;
    // The connection's live figures and those of its first nLanes lanes. k_EResultNoConnection
    // for an unknown handle; k_EResultInvalidParam for a lane count that does not match the
    // array (nothing written); otherwise k_EResultOK.
    virtual EResult GetConnectionRealTimeStatus(HKelvoNetConnection hConn, KelvoNetConnectionRealTimeStatus_t *pStatus,
                                                int nLanes, KelvoNetConnectionRealTimeLaneStatus_t *pLanes) = 0;
    // The connection's full status as text into pszBuf: 0 when it all fit; otherwise as much as
    // fits is written and the size to ask again with is returned (the text's size with room to
    // grow). -1: the handle names no connection.
    virtual int GetDetailedConnectionStatus(HKelvoNetConnection hConn, char *pszBuf, int cbBuf) = 0;
    // The address and port a UDP listen socket is bound to, into *address when given. False:
    // the handle names no listen socket of this interface, or one without an address of its
    // own (a P2P listen socket); *address is untouched.
    virtual bool GetListenSocketAddress(HKelvoListenSocket hSocket, KelvoNetworkingIPAddr *address) = 0;
    // Two connections to each other, connected at once: in-process pipes, or through the
    // loopback network with bUseNetworkLoopback. The identities default to localhost. False:
    // an out pointer is null or the pair cannot be made; both handles are then invalid.
    virtual bool CreateSocketPair(HKelvoNetConnection *pOutConnection1, HKelvoNetConnection *pOutConnection2,
                                  bool bUseNetworkLoopback, const KelvoNetworkingIdentity *pIdentity1,
                                  const KelvoNetworkingIdentity *pIdentity2) = 0;
    // Sets the connection's lanes. Only one lane is supported: k_EResultInvalidParam for any
    // other count, for a zero weight or once more lanes exist; k_EResultNoConnection for an
    // unknown handle; k_EResultInvalidState once it is no longer live. The lanes stay as they
    // were on failure.
    virtual EResult ConfigureConnectionLanes(HKelvoNetConnection hConn, int nNumLanes, const int *pLanePriorities,
                                             const uint16 *pLaneWeights) = 0;
    // Our identity into *pIdentity when given. False: there is none yet (the value written is
    // then invalid).
    virtual bool GetIdentity(KelvoNetworkingIdentity *pIdentity) = 0;
    // Starts what authentication needs (the configuration fetch) and returns the status now;
    // a failure shows as a failed availability, never as an error here.
    virtual EKelvoNetworkingAvailability InitAuthentication() = 0;
    // The authentication availability, its record into *pDetails when given; never fails.
    virtual EKelvoNetworkingAvailability GetAuthenticationStatus(KelvoNetAuthenticationStatus_t *pDetails) = 0;
    // A new empty poll group. The invalid handle when the table of groups is full (asserted).
    virtual HKelvoNetPollGroup CreatePollGroup() = 0;
    // Destroys the group; its members leave it and keep their messages. False: the handle
    // names no poll group.
    virtual bool DestroyPollGroup(HKelvoNetPollGroup hPollGroup) = 0;
    // Moves the connection into the group (its queued messages with it), or out of any group
    // with the invalid group handle. False: either handle names nothing; nothing changes.
    virtual bool SetConnectionPollGroup(HKelvoNetConnection hConn, HKelvoNetPollGroup hPollGroup) = 0;
    // As ReceiveMessagesOnConnection over the group's members in arrival order. -1: the handle
    // names no poll group.
    virtual int ReceiveMessagesOnPollGroup(HKelvoNetPollGroup hPollGroup, KelvoNetworkingMessage_t **ppOutMessages,
                                           int nMaxMessages) = 0;
    // The relay operations (relay auth tickets and hosted servers). Received: the ticket blob
    // into the cache; false when it does not parse (the cache unchanged). Find: seconds until
    // the best cached ticket for the server and port expires, 0 when there is none (the out
    // value then not written). Hosted servers are not supported: the handles are invalid, the
    // port and POP 0, and the EResults a failure.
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
    // A P2P connection through the application's own signaling object, which the library
    // owns from the call on (released by the library when the connection cannot be set up).
    // The invalid handle (an error line) for a null signaling object or a connection that
    // cannot be set up.
    virtual HKelvoNetConnection ConnectP2PCustomSignaling(IKelvoNetworkingConnectionSignaling *pSignaling,
                                                          const KelvoNetworkingIdentity *pPeerIdentity,
                                                          int nRemoteVirtualPort, int nOptions,
                                                          const KelvoNetworkingConfigOption_t *pOptions) = 0;
    // Hands a signal from the peer to its connection, or makes the incoming connection it
    // asks for. False (a warning line for most): the signal does not parse, names no sender,
    // or names no connection of ours and asks for none, or its connection refused it.
    virtual bool ReceivedP2PCustomSignal(const void *pMsg, int cbMsg, IKelvoNetworkingSignalingRecvContext *pContext) = 0;
    // A certificate request for our key (made now when there is none) into pBlob; *pcbBlob is
    // set to the size it needs (pBlob null asks only that). False: errMsg says why: no size
    // pointer, or the buffer is too small (then *pcbBlob holds the size needed).
    virtual bool GetCertificateRequest(int *pcbBlob, void *pBlob, char *errMsg) = 0;
    // Installs a signed certificate for our key. False: errMsg (1024) says why (it does not
    // parse, names another or an invalid identity, its key is bad or not ours, it does not
    // cover our application); only the private key may have been taken from the blob.
    virtual bool SetCertificate(const void *pCertificate, int cbCertificate, char *errMsg) = 0;
    virtual void ResetIdentity(const KelvoNetworkingIdentity *pIdentity) = 0;
    virtual void RunCallbacks() = 0;
    // Fake addresses are not supported: the request and the listen socket fail (asserted;
    // false, the invalid handle), GetFakeIP writes nothing, the connection's fake address is
    // k_EResultInvalidParam for an unknown handle and k_EResultIPNotFound otherwise, and no
    // fake port is made (null).
    virtual bool BeginAsyncRequestFakeIP(int nNumPorts) = 0;
    virtual void GetFakeIP(int idxFirstPort, void *pInfo) = 0;
    virtual HKelvoListenSocket CreateListenSocketP2PFakeIP(int idxFakePort, int nOptions,
                                                           const KelvoNetworkingConfigOption_t *pOptions) = 0;
    virtual EResult GetRemoteFakeIPForConnection(HKelvoNetConnection hConn, KelvoNetworkingIPAddr *pOutAddr) = 0;
    virtual void *CreateFakeUDPPort(int idxFakeServerPort) = 0;

protected:
    ~IKelvoNetworkingSockets() = default;
};
