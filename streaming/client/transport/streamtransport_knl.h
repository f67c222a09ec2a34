// Stream transports over the networking library: every stream packet travels as one unreliable
// library message (its header, CRC trailer and encryption untouched). The base owns the library
// plumbing: the process-wide start of the library client objects, the receive queue filled in
// place from library messages, the mapping of the library connection's state to the transport's
// and the connection description. CStreamTransportUDP_KNL opens one library connection straight
// to the host's address.
//
// Threads: SendPacket, WaitForPackets and ReceivePacket run on the stream sockets thread;
// UpdateConnection, GetDescription, the signalling calls and the last Release on the session's
// thread. The state and the connection handle are atomics shared by both; the receive queue
// belongs to the sockets thread; the description to the session's thread.
#pragma once

#include <atomic>
#include <deque>
#include <string>

#include "kelvonetworkingsockets/ikelvonetworkingsockets.h"
#include "kelvonetworkingsockets/ikelvonetworkingutils.h"
#include "kelvonetworkingsockets/kelvonetworkingmessages.h"
#include "kutil/ipaddress.h"
#include "streaming/common/streamtransport.h"

// The relay network configuration text of the process (qrn_config.txt or --qrn_config): the
// first BInit of a library transport applies it and clears it. Any thread.
void SetStreamTransportNetworkConfigText(const char *pszText);
// The text still to apply; empty when none was set or it was applied.
std::string GetStreamTransportNetworkConfigText();

// The transport value (command lines, streaming requests) of UDP through the library.
constexpr int k_nStreamTransportUDP_KNL = 5;

// Send flags of a stream packet: no Nagle delay, dropped (not queued) while not connected, sent
// at once on the calling thread; unreliable.
constexpr int k_nStreamTransportKNLSendFlags = 21;
// Most messages taken from the library per receive call.
constexpr int k_nStreamTransportKNLReceiveBatch = 128;
// A connected transport queries the library at most this often; it logs its status at most
// every k_usecStreamTransportKNLStatusLog.
constexpr int64 k_usecStreamTransportKNLRefresh = 999999;
constexpr int64 k_usecStreamTransportKNLStatusLog = 5000000;
// Connection settings of every connection a library transport makes.
constexpr int32 k_nStreamTransportKNLSendRate = 104857600;
constexpr int32 k_msStreamTransportKNLTimeoutInitial = 20000;
// The close reasons of the last release and of an unknown library state.
constexpr int k_nStreamTransportKNLCloseDestroyed = 1001;
constexpr int k_nStreamTransportKNLCloseUnexpected = 2001;

// The description of a connected library connection: "Connected " with the path ("localhost",
// "LAN", "QRN-><relay POP>-><remote POP> " or "UDP"), "@address:port" when known, the ping and
// the two directions' rates and qualities ("Ping: ???" while the ping is unknown). Pure; any
// thread; never fails.
std::string BuildStreamTransportKNLDescription(const KelvoNetConnectionInfo_t &info,
                                               const KelvoNetConnectionRealTimeStatus_t &status,
                                               IKelvoNetworkingUtils *pUtils);

class CStreamTransportKelvoNetworkingSocketsBase : public IStreamTransport
{
public:
    // Reference count 1, state not started, no connection. Null texts count as empty.
    CStreamTransportKelvoNetworkingSocketsBase(bool bClient, const char *pszCertificate, const char *pszSTUNServerList);

    // As IStreamTransport's reference counting; the last release closes (1001 "Destroyed")
    // and deletes.
    int AddRef() override;
    int Release() override;
    // Starts the library client objects once per process and applies the process-wide settings,
    // configuration text and certificate. False: logged; the caller releases the transport.
    bool BInit() override;
    // The connection's state or, once connected, its path, ping and rates; empty before the
    // first refresh.
    CUtlString GetDescription() override;
    // One library poll of up to nTimeoutMs, then every waiting message queued in place. True
    // when packets wait; false when none do (or there is no connection).
    bool WaitForPackets(int nTimeoutMs) override;
    // As a stream datagram, unreliable and at once. OK when the library took it; WouldBlock
    // while still connecting or when the library's send queue is full (or it drops it while
    // connecting); Failed once the transport failed; NotConnected once closed, without a
    // connection, or for any other refusal of the library.
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override;
    // NotConnected without a connection (even when packets wait); NoPacket on an empty queue.
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override;
    bool BBindToPort(uint16 nPort) override;
    uint16 GetBoundPort() override { return 0; }
    // Closes the library connection if any; the state becomes closed unless it failed.
    virtual void CloseConnection(int nReason, const char *pszText);

    // Initialised transports alive in the process; 0 when none is.
    static int GetInstanceCount();

    // Test hook (any thread, before BInit): transports initialised from now on take these
    // library objects instead of the process-wide client, which they then neither start nor
    // configure; BInit only applies the certificate. Null sockets: BInit fails as when the
    // library client cannot start. ClearLibraryObjects returns to the process-wide objects.
    static void SetLibraryObjects(IKelvoNetworkingSockets *pSockets, IKelvoNetworkingUtils *pUtils);
    static void ClearLibraryObjects();

    // The state as the last refresh left it, and the library connection (the invalid handle
    // when there is none).
    EStreamTransportState GetState() const { return EStreamTransportState(m_eState.load()); }
    HKelvoNetConnection GetConnection() const { return m_hConnection.load(); }

protected:
    ~CStreamTransportKelvoNetworkingSocketsBase() override;
    // The connection settings of every connection made or accepted.
    void ConfigureConnection(HKelvoNetConnection hConn);
    // Takes a library connection this transport made or accepted: configured, stored, state
    // connecting.
    void AttachConnection(HKelvoNetConnection hConn);
    // Maps the library connection's state to the transport's (at most once a
    // k_usecStreamTransportKNLRefresh while connected); false when it is not usable: no
    // connection (Closed), the peer closed it (Closed) or a problem ended it (Failed), both
    // logged and the connection closed, or it vanished from the library (Failed, asserted).
    bool RefreshConnectionState();

    std::string m_sDescription;
    std::atomic<int> m_nRefCount{ 1 };
    std::atomic<int> m_eState{ k_EStreamTransportStateNotStarted };
    const bool m_bClient;
    std::string m_sCertificate;
    std::string m_sSTUNServerList;
    std::atomic<HKelvoNetConnection> m_hConnection{ 0 };
    IKelvoNetworkingSockets *m_pSockets = nullptr;
    IKelvoNetworkingUtils *m_pUtils = nullptr;
    // Owned references of received packets, oldest first (stream sockets thread only).
    std::deque<CStreamPacket *> m_queueReceived;
    int64 m_usecLastRefresh = 0;
    int64 m_usecLastStatusLog = 0;
    // Set once the first status line is written.
    bool m_bStatusLogged = false;

private:
    // BInit's path for objects set with SetLibraryObjects. False (logged) without objects or
    // when the certificate is refused.
    bool BInitWithLibraryObjects(IKelvoNetworkingSockets *pSockets, IKelvoNetworkingUtils *pUtils);
    // The steps of BInit, each false after a log line: the process-wide library client does not
    // start; the configuration text is refused (it is then kept for the next try); the
    // certificate does not decode or the library refuses it. True at once when there is
    // nothing to do.
    bool BInitLibraryClient();
    bool BApplyNetworkConfigText();
    bool BApplyCertificate();
    bool m_bCounted = false;
};

class CStreamTransportUDP_KNL : public CStreamTransportKelvoNetworkingSocketsBase
{
public:
    // A client of the host's address (null: a listening transport).
    explicit CStreamTransportUDP_KNL(const CIPAndPort *pAddrRemote);

    // The first call of a client opens the connection; every call refreshes the state. Failed
    // (logged) when the connection cannot be opened.
    EStreamTransportState UpdateConnection() override;
    // No signalling over direct UDP: both always false, nothing written or taken.
    bool BGetOutgoingSignal(CTransportSignalMsg *) override { return false; }
    bool BHandleTransportSignal(const CTransportSignalMsg &) override { return false; }
    // Whether the transport is not connected yet.
    bool BNeedsSignaling() override { return m_eState.load() < k_EStreamTransportStateConnected; }
    // As the base; a packet taken carries the host's address, the peer the stream connection
    // expects its packets from.
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override;
    // A listen socket on the any-address with that port. False: nothing was created.
    bool BBindToPort(uint16 nPort) override;
    uint16 GetBoundPort() override { return m_nBoundPort; }
    void CloseConnection(int nReason, const char *pszText) override;

protected:
    ~CStreamTransportUDP_KNL() override;

private:
    HKelvoListenSocket m_hKelvoListenSocket = 0;
    uint16 m_nBoundPort = 0;
    CIPAndPort m_addrRemote;
};
