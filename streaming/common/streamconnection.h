// A stream protocol connection over one transport: the Connect/Connected handshake (which also
// settles CRC mode), state, ids and peer address, 32 channels, the inactivity time-out, link
// statistics, and the owner's callbacks through IStreamConnectionHandler.
#pragma once

#include <atomic>

#include "kbase/ktypes.h"
#include "kbase/threadsync.h"
#include "kutil/ipaddress.h"
#include "streaming/common/streamlinkstats.h"
#include "streaming/common/streampacket.h"

class CStreamChannel;
class CStreamConnection;
class CStreamSocket;
class IStreamTransport;

// Callbacks of a connection; all come on the socket thread with the socket manager's lock held.
// A packet handed to OnUnconnectedPacket or OnPacket belongs to the caller; keep it by AddRef.
class CStreamSessionCrypto;

class IStreamConnectionHandler
{
public:
    virtual ~IStreamConnectionHandler() {}
    // Whether a Connect from this sender may open a connection (host side); true by default.
    // False: the Connect is ignored and nothing is created.
    virtual bool BAllowIncomingConnection(const CIPAndPort &adrSender);
    virtual void OnIncomingConnection(CStreamConnection *pConnection);
    virtual void OnUnconnectedPacket(CStreamConnection *pConnection, CStreamPacket *pPacket);
    virtual void OnConnected(CStreamConnection *pConnection);
    virtual void OnPacket(CStreamConnection *pConnection, CStreamPacket *pPacket) = 0;
    // A received control message that failed to decrypt and was dropped (its sequence number is
    // used up); nothing by default.
    virtual void OnPacketDecryptFailed(CStreamConnection *pConnection, CStreamPacket *pPacket);
    virtual void OnConnectionUpdate(CStreamConnection *pConnection);
    virtual void OnDisconnected(CStreamConnection *pConnection);
};

enum EStreamConnectionState
{
    k_EStreamConnectionStateConnecting = 0,
    k_EStreamConnectionStateConnected = 1,
    k_EStreamConnectionStateDisconnecting = 2,
    k_EStreamConnectionStateDisconnected = 3,
};

// A new socket over the transport (it takes a reference) and a new connection on it; never
// null (the wrapper, when one is set, may put another transport under it).
CStreamConnection *CreateStreamConnection(IStreamTransport *pTransport);

// While a wrapper is set, CreateStreamConnection gives the new socket the transport the wrapper
// returns for the one it was handed: a transport carrying one reference for the caller (usually
// one that forwards to the given transport), or null to keep the given one. Tests set it to put
// their own transport under a program's connection; the programs never set it. Null: no wrapper.
using PFNStreamTransportWrapper = IStreamTransport *(*)(IStreamTransport *pTransport, void *pContext);
void SetStreamTransportWrapper(PFNStreamTransportWrapper pfnWrapper, void *pContext);

// The next connection id of the process (1..255, never 0); never fails.
uint8 GenerateStreamConnectionID();

// A connection's peer address. Every send and every received datagram reads it, from any
// thread; it changes only when a session starts or ends. So it sits behind a sequence count
// over atomic words: a reader never waits for a lock and never sees half of a change (it reads
// again when a change ran meanwhile). Writers are serialised by the caller.
class CStreamPeerAddress
{
public:
    CStreamPeerAddress() { Store(CIPAndPort()); }
    void Store(const CIPAndPort &adr);
    // The stored address, never a torn one; an empty address when none was stored.
    CIPAndPort Load() const;
    // Whether adr is the stored address (address and port).
    bool BEquals(const CIPAndPort &adr) const { return Load().BEqual(adr); }

private:
    static constexpr int k_nWords = (int)((sizeof(CIPAndPort) + 7) / 8);
    // Odd while a change is being written.
    std::atomic<uint32> m_nSequence{0};
    std::atomic<uint64> m_rgWords[k_nWords] = {};
};

class CStreamConnection
{
public:
    // Received packets buffered in the incoming windows of all channels of one connection.
    static constexpr int32 k_nMaxBufferedIncomingPackets = 0x6000;
    // Bytes that the FEC groups being collected on all channels may hold together. A 1080p
    // frame, even an uncompressed one (3 MB), is far below it; a peer sending group headers that
    // claim tens of megabytes is not.
    static constexpr int64 k_cbDefaultFECReceiveBudget = 16ll << 20;
    // Shortest time between two log lines about dropped FEC groups (one second).
    static constexpr uint32 k_nFECDropLogInterval = 0x10000;
    // How long Connect waits for the socket thread to complete an earlier close.
    static constexpr int k_nConnectCloseWaitMs = 5000;

    explicit CStreamConnection(CStreamSocket *pSocket);
    ~CStreamConnection();

    // Owners may set these while the sockets thread already services the connection.
    // The handler gets the connection's events; null while none is set (events then go
    // nowhere).
    void SetConnectionHandler(IStreamConnectionHandler *pHandler) { m_pConnectionHandler = pHandler; }
    IStreamConnectionHandler *GetConnectionHandler() const { return m_pConnectionHandler.load(); }
    // The session crypto (not owned) that decrypts received control frames before the handler
    // sees them; null: frames are delivered as they came. Destroy detaches it.
    void SetSessionCrypto(CStreamSessionCrypto *pCrypto) { m_pSessionCrypto = pCrypto; }
    CStreamSessionCrypto *GetSessionCrypto() const { return m_pSessionCrypto.load(); }
    // Answer Connect packets from new peers by creating connections (the host side).
    void SetAcceptingConnections(bool b) { m_bAcceptingConnections = b; }
    void SetFECEnabled(bool b) { m_bFECEnabled = b; }

    // Starts the handshake with the peer (closing an earlier session first, waiting up to
    // k_nConnectCloseWaitMs for the sockets thread to complete that close). False: the connection
    // is destroyed, the earlier close did not complete in time (the state stays as it was), or the
    // first Connect was not sent (the state is Connecting and the update pass sends it again).
    bool Connect(const CIPAndPort &adrPeer);
    // Sends one Connect datagram. False: destroyed, or the socket refused it; nothing changes.
    bool SendConnect();
    void Close();
    void Destroy();
    // Whether Destroy has run (the owner let go; the socket deletes the object later).
    bool IsClosed() const { return m_pSocket.load() == nullptr; }
    // The connection's part of the update pass (sockets thread): handshake resends, the channels'
    // update and delivery, the inactivity time-out. False once the owner has destroyed it: the
    // socket then deletes it.
    bool Update(uint32 nNow);
    // Stage 3 of the receive path (sockets thread): takes the datagram when it belongs to this
    // connection (ids and address), and hands it to its channel. False: not this connection's, the
    // socket offers it to the next one; a datagram that is this connection's but bad (no CRC in
    // CRC mode, an invalid channel) is dropped with a log line and still returns true.
    bool HandlePacket(CStreamPacket *pPacket, uint32 nNow);
    // Sends an unconnected datagram to adr (the header is written here). NotConnected when the
    // connection is destroyed; otherwise the socket's result (WouldBlock from the pacer, the
    // transport's failure), with the packet left to the caller either way.
    EStreamSendResult SendUnconnectedPacket(const CIPAndPort &adr, CStreamPacket *pPacket);
    void Pause();
    void Resume();

    // The decryption stage and the hand-off to the session: every message that leaves one of the
    // channels comes here (CStreamChannel::DeliverMessage), and so does a message the owner held
    // back and now replays (the session's pending data packets). The attached session crypto opens
    // it (BOpenReceivedPacket); a control message that fails goes to OnPacketDecryptFailed, any
    // other to OnPacket. Sockets thread, or the owner's thread under the socket manager's lock; the
    // caller keeps its reference. Without a handler the message is dropped.
    void DeliverReceivedMessage(CStreamPacket *pMessage);

    // Whether this (accepting) connection lets the sender open a new one: false when it is not
    // accepting, has no handler, or the handler refuses.
    bool BAllowIncomingConnection(const CIPAndPort &adrSender);
    void AcceptIncomingConnection(CStreamSocket *pSocket, CStreamPacket *pConnect, uint32 nNow);
    void DeliverUnconnectedPacket(CStreamPacket *pPacket);

    // Channels (created on first use, without gaps). Null above 31.
    CStreamChannel *GetChannel(int nChannel);
    // Sends a message on a channel (any thread; the caller keeps its reference). NotConnected when
    // not connected or destroyed, Failed for a channel above 31, the transport's refusal from
    // AdmitMessage, or the channel's result (TooBig, WouldBlock: nothing was queued).
    EStreamSendResult SendReliable(CStreamPacket *pPacket, int nChannel);
    // As SendReliable, unreliably (as one FEC group when FEC is enabled).
    EStreamSendResult SendUnreliable(CStreamPacket *pPacket, int nChannel);
    void SetChannelPriority(int nChannel, int nPriority);
    void SetChannelHoldTime(int nChannel, uint32 nHoldTime);
    CStreamChannel *SetChannelFECPercentage(int nChannel, int nPercent);
    uint32 GetUnreliableQueueDelay(int nChannel);
    void SetSendRate(int32 nBytesPerSecond);

    void OnRTTSample(uint32 nEcho, uint32 nPeerTime, uint32 nNow) { m_LinkStats.OnRTTSample(nEcho, nPeerTime, nNow); }
    CStreamLinkStats &GetLinkStats() { return m_LinkStats; }
    const CStreamLinkStats &GetLinkStats() const { return m_LinkStats; }

    // Any thread; k_EStreamConnectionStateDisconnected before Connect and after a close completed.
    EStreamConnectionState GetState() const { return m_eState.load(); }
    // Whether the handshake completed and no close has begun.
    bool BIsConnected() const { return GetState() == k_EStreamConnectionStateConnected; }
    // Whether the handshake settled CRC trailers on every datagram (false: none are sent).
    bool BCRCMode() const { return m_bCRCMode.load(); }
    // Whether Pause is in force (the inactivity limit is then the longer one).
    bool BIsPaused() const { return m_bPaused.load(); }
    // Whether the last session ended because the peer fell silent for the inactivity limit (the
    // peer vanished: killed, unplugged), rather than by a close of either side. Cleared by Connect.
    // Any thread.
    bool BClosedByInactivity() const { return m_bClosedByInactivity.load(); }
    uint8 GetLocalID() const { return m_nLocalID.load(); }
    // The peer's connection id; 0 until the handshake gave one.
    uint8 GetRemoteID() const { return m_nRemoteID.load(); }
    // The peer's address; an empty one while there is no session.
    CIPAndPort GetRemoteAddress() const;
    CStreamSocket *GetSocket() const { return m_pSocket.load(); }
    uint32 GetLastReceiveTime() const { return m_nLastReceiveTime.load(); }

    // Rebuilds the priority order when it is dirty; writes the channel numbers in order (pOut
    // holds 32) and returns their count, 0 when no channel exists.
    int GetChannelOrder(uint8 *pOut);
    int GetFlushRotation() const { return m_nFlushRotation; }

    std::atomic<int32> m_nBufferedIncomingPackets{0};
    // Unreliable messages whose missing blocks were rebuilt from recovery blocks.
    std::atomic<uint32> m_nFECRecoveredGroups{0};
    uint32 GetFECRecoveredGroups() const { return m_nFECRecoveredGroups.load(std::memory_order_relaxed); }

    // FEC receive budget (socket thread; the getters from any thread). Charge adds cb bytes to
    // what the channels' groups hold and returns true, or returns false and adds nothing when
    // that would pass the budget; a negative cb gives bytes back and always succeeds.
    bool BChargeFECGroupBytes(int64 cb);
    int64 GetFECGroupBytes() const { return m_cbFECGroupBytes.load(std::memory_order_relaxed); }
    // Tests set a smaller budget to reach it with few packets; the program keeps the default.
    void SetFECReceiveBudget(int64 cb) { m_cbFECReceiveBudget.store(cb, std::memory_order_relaxed); }
    // Counts a group dropped for the budget and logs it, at most once a k_nFECDropLogInterval
    // (the line says how many were dropped since the last one). Socket thread.
    void NoteFECGroupDropped(int nChannel, uint16 nGroup, int64 cbGroup);
    uint32 GetFECDroppedGroups() const { return m_nFECDroppedGroups.load(std::memory_order_relaxed); }

private:
    // As SendReliable and SendUnreliable: their one body (results as theirs).
    EStreamSendResult SendOnChannel(CStreamPacket *pPacket, int nChannel, bool bReliable);
    // The channels sorted by priority into m_pSortedChannels (re-sorted only when dirty); their
    // count, 0 when none exists.
    int RefreshChannelOrder();
    void CountPacket(CStreamPacket *pPacket, uint32 nNow);
    void HandleConnect(CStreamPacket *pPacket, uint32 nNow);
    void HandleConnected(CStreamPacket *pPacket, uint32 nNow);
    void UpdateChannels(uint32 nNow);
    // Whether the datagram came from the peer's address (false: another sender).
    bool BFromPeer(const CStreamPacket *pPacket) const;

    std::atomic<CStreamSocket *> m_pSocket;
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bClosedByInactivity{false};
    std::atomic<bool> m_bAcceptingConnections{false};
    std::atomic<bool> m_bCRCMode{false};
    std::atomic<bool> m_bFECEnabled{false};
    std::atomic<uint8> m_nLocalID;
    std::atomic<uint8> m_nRemoteID{0};
    std::atomic<EStreamConnectionState> m_eState{k_EStreamConnectionStateDisconnected};
    // Serialises the writers of m_adrRemote (Connect on the owner's thread, the handshake and
    // the end of a close on the sockets thread); readers take no lock.
    CThreadMutex m_AddressMutex;
    CStreamPeerAddress m_adrRemote;
    uint32 m_nLastConnectSendTime = 0;
    std::atomic<uint32> m_nLastUpdateTime;
    std::atomic<uint32> m_nLastReceiveTime;
    CThreadMutex m_Mutex;
    std::atomic<CStreamChannel *> m_pChannels[32];
    std::atomic<IStreamConnectionHandler *> m_pConnectionHandler{nullptr};
    std::atomic<CStreamSessionCrypto *> m_pSessionCrypto{nullptr};
    std::atomic<bool> m_bChannelOrderDirty{false};
    int8 m_nFlushRotation = 0;
    CStreamChannel *m_pSortedChannels[32];
    CStreamLinkStats m_LinkStats;
    std::atomic<int64> m_cbFECReceiveBudget{k_cbDefaultFECReceiveBudget};
    std::atomic<int64> m_cbFECGroupBytes{0};
    std::atomic<uint32> m_nFECDroppedGroups{0};
    // Rate limit of the drop log (socket thread): drops not yet reported, time of the last line.
    uint32 m_nFECDropsUnreported = 0;
    bool m_bFECDropLogged = false;
    uint32 m_nLastFECDropLogTime = 0;
};
