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

// A new socket over the transport (it takes a reference) and a new connection on it.
CStreamConnection *CreateStreamConnection(IStreamTransport *pTransport);

// While a wrapper is set, CreateStreamConnection gives the new socket the transport the wrapper
// returns for the one it was handed: a transport carrying one reference for the caller (usually
// one that forwards to the given transport), or null to keep the given one. Tests set it to put
// their own transport under a program's connection; the programs never set it. Null: no wrapper.
using PFNStreamTransportWrapper = IStreamTransport *(*)(IStreamTransport *pTransport, void *pContext);
void SetStreamTransportWrapper(PFNStreamTransportWrapper pfnWrapper, void *pContext);

// The next connection id of the process (1..255, never 0).
uint8 GenerateStreamConnectionID();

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
    void SetConnectionHandler(IStreamConnectionHandler *pHandler) { m_pConnectionHandler = pHandler; }
    IStreamConnectionHandler *GetConnectionHandler() const { return m_pConnectionHandler.load(); }
    // The session crypto (not owned) that decrypts received control frames before the handler
    // sees them; null: frames are delivered as they came. Destroy detaches it.
    void SetSessionCrypto(CStreamSessionCrypto *pCrypto) { m_pSessionCrypto = pCrypto; }
    CStreamSessionCrypto *GetSessionCrypto() const { return m_pSessionCrypto.load(); }
    // Answer Connect packets from new peers by creating connections (the host side).
    void SetAcceptingConnections(bool b) { m_bAcceptingConnections = b; }
    void SetFECEnabled(bool b) { m_bFECEnabled = b; }

    bool Connect(const CIPAndPort &adrPeer);
    bool SendConnect();
    void Close();
    void Destroy();
    bool IsClosed() const { return m_pSocket.load() == nullptr; }
    bool Update(uint32 nNow);
    bool HandlePacket(CStreamPacket *pPacket, uint32 nNow);
    EStreamSendResult SendUnconnectedPacket(const CIPAndPort &adr, CStreamPacket *pPacket);
    void Pause();
    void Resume();

    bool BAllowIncomingConnection(const CIPAndPort &adrSender);
    void AcceptIncomingConnection(CStreamSocket *pSocket, CStreamPacket *pConnect, uint32 nNow);
    void DeliverUnconnectedPacket(CStreamPacket *pPacket);

    // Channels (created on first use, without gaps). Null above 31.
    CStreamChannel *GetChannel(int nChannel);
    EStreamSendResult SendReliable(CStreamPacket *pPacket, int nChannel);
    EStreamSendResult SendUnreliable(CStreamPacket *pPacket, int nChannel);
    void SetChannelPriority(int nChannel, int nPriority);
    void SetChannelHoldTime(int nChannel, uint32 nHoldTime);
    CStreamChannel *SetChannelFECPercentage(int nChannel, int nPercent);
    uint32 GetUnreliableQueueDelay(int nChannel);
    void SetSendRate(int32 nBytesPerSecond);

    void OnRTTSample(uint32 nEcho, uint32 nPeerTime, uint32 nNow) { m_LinkStats.OnRTTSample(nEcho, nPeerTime, nNow); }
    CStreamLinkStats &GetLinkStats() { return m_LinkStats; }
    const CStreamLinkStats &GetLinkStats() const { return m_LinkStats; }

    EStreamConnectionState GetState() const { return m_eState.load(); }
    bool BIsConnected() const { return GetState() == k_EStreamConnectionStateConnected; }
    bool BCRCMode() const { return m_bCRCMode.load(); }
    bool BIsPaused() const { return m_bPaused.load(); }
    uint8 GetLocalID() const { return m_nLocalID.load(); }
    uint8 GetRemoteID() const { return m_nRemoteID.load(); }
    CIPAndPort GetRemoteAddress() const;
    CStreamSocket *GetSocket() const { return m_pSocket.load(); }
    uint32 GetLastReceiveTime() const { return m_nLastReceiveTime.load(); }

    // Rebuilds the priority order when it is dirty; writes the channel numbers in order and
    // returns their count.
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
    int RefreshChannelOrder();
    void CountPacket(CStreamPacket *pPacket, uint32 nNow);
    void HandleConnect(CStreamPacket *pPacket, uint32 nNow);
    void HandleConnected(CStreamPacket *pPacket, uint32 nNow);
    void UpdateChannels(uint32 nNow);
    bool BFromPeer(const CStreamPacket *pPacket) const;

    std::atomic<CStreamSocket *> m_pSocket;
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bAcceptingConnections{false};
    std::atomic<bool> m_bCRCMode{false};
    std::atomic<bool> m_bFECEnabled{false};
    std::atomic<uint8> m_nLocalID;
    std::atomic<uint8> m_nRemoteID{0};
    std::atomic<EStreamConnectionState> m_eState{k_EStreamConnectionStateDisconnected};
    mutable CThreadMutex m_AddressMutex;
    CIPAndPort m_adrRemote;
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
