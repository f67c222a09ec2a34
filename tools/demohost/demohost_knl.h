// demohost --knl: the host's stream port as a listen socket of the networking library. Every
// connection the library accepts carries stream packets, one unreliable library message each;
// the stream connection layer above sees them as datagrams from the library connection's remote
// address. The same stream side of library connections (CDemoKNLConnections) carries the P2P
// connection that demohost --qrn accepts. Written on the library's public sockets and utils
// interfaces only, so it shares none of the client transport's code.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kbase/ktypes.h"
#include "kelvonetworkingsockets/ikelvonetworkingsockets.h"
#include "kutil/ipaddress.h"
#include "streaming/common/streamtransport.h"

// Connections that proved the stream's key the host keeps at once (its stream slots); a further
// one is closed (the stream layer serves one client at a time anyway).
constexpr int k_nDemoKNLMaxConnections = 8;
// A connection the library accepted holds no slot until its peer proves the stream's key (the
// stream layer's authentication); until then it waits at most this long, and at most
// k_nDemoKNLPendingPerAddress of one address and k_nDemoKNLMaxPending in all wait, the oldest
// giving way to a newcomer, so handshakes alone can neither fill the slots nor keep a client out.
constexpr int64 k_msDemoKNLAuthDeadline = 10000;
constexpr int k_nDemoKNLPendingPerAddress = 3;
constexpr int k_nDemoKNLMaxPending = 16;
// Received packets queued at most between two receive passes; more are dropped.
constexpr size_t k_nDemoKNLMaxQueuedPackets = 4096;
// Close reason of a connection refused because the host has k_nDemoKNLMaxConnections.
constexpr int k_nDemoKNLCloseBusy = 1002;
// Close reason of a connection that did not prove the stream's key in time, or gave way.
constexpr int k_nDemoKNLCloseUnauthenticated = 1003;

// Stream packets over library connections, one unreliable message each: a received message
// becomes a packet from its connection's remote address (as the connection had it when added),
// and a packet goes to the connection whose address it names. Whoever follows the connections
// adds and forgets them here; a forgotten connection is never touched again, so the library may
// end once every connection is forgotten. Every call is safe from any thread.
class CDemoKNLConnections : public IStreamTransport
{
public:
    // The library's sockets object outlives every connection added.
    explicit CDemoKNLConnections(IKelvoNetworkingSockets *pSockets) : m_pSockets(pSockets) {}

    // As IStreamTransport's reference counting. The transport's own work is the library's:
    // BInit never fails, the state is always Connected, there is no signalling (false, nothing
    // taken), the description is fixed and there is no port to bind (false, port 0).
    int AddRef() override;
    int Release() override;
    bool BInit() override { return true; }
    EStreamTransportState UpdateConnection() override { return k_EStreamTransportStateConnected; }
    bool BGetOutgoingSignal(CTransportSignalMsg *) override { return false; }
    bool BHandleTransportSignal(const CTransportSignalMsg &) override { return false; }
    bool BNeedsSignaling() override { return false; }
    CUtlString GetDescription() override { return CUtlString("networking library connections"); }
    bool BBindToPort(uint16) override { return false; }
    uint16 GetBoundPort() override { return 0; }
    // Waits up to nTimeoutMs for a packet that another thread's BReceiveWaiting queued. True when
    // one is queued.
    bool WaitForPackets(int nTimeoutMs) override;
    // The oldest queued packet (the caller owns its reference); NoPacket, *ppPacket null, when
    // none is queued.
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override;
    // To the connection whose remote address the packet names: NotConnected when there is none
    // (it ended, or was never added), WouldBlock while its send queue is full.
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override;

    // Carries hConn's messages from now on, holding a slot. False, with nothing added, when
    // k_nDemoKNLMaxConnections slots are held already.
    bool BAddConnection(HKelvoNetConnection hConn, const KelvoNetworkingIPAddr &addrRemote);
    // Carries hConn's messages from now on (msNow, a steady clock) without a slot, until its peer
    // proves the stream's key (MarkAuthenticated) or k_msDemoKNLAuthDeadline passes. Connections
    // that gave way to it (past k_nDemoKNLPendingPerAddress of its address or k_nDemoKNLMaxPending
    // in all, oldest first) are forgotten and returned: the caller closes them (empty when none
    // gave way).
    std::vector<HKelvoNetConnection> AddPendingConnection(HKelvoNetConnection hConn, const KelvoNetworkingIPAddr &addrRemote,
                                                          int64 msNow);
    // The connection of addrStream proved the stream's key: it takes a slot. With every slot held
    // it is forgotten and closed as busy instead. Called on the stream layer's thread.
    void MarkAuthenticated(const CIPAndPort &addrStream);
    // Pending connections past their deadline at msNow, forgotten: the caller closes them;
    // empty when none expired.
    std::vector<HKelvoNetConnection> ForgetExpiredPending(int64 msNow);
    // Stops carrying hConn (the caller closes it).
    void ForgetConnection(HKelvoNetConnection hConn);
    // Every connection carried, forgotten: the caller closes them; empty when none was.
    std::vector<HKelvoNetConnection> ForgetAllConnections();
    // Moves every waiting message of every connection carried into the receive queue (past
    // k_nDemoKNLMaxQueuedPackets the rest is dropped; the stream protocol recovers what it needs)
    // and wakes a WaitForPackets. True when the queue holds a packet.
    bool BReceiveWaiting();

protected:
    // Releases the packets still queued.
    ~CDemoKNLConnections() override;

private:
    std::atomic<int> m_nRefCount{1};
    IKelvoNetworkingSockets *const m_pSockets;
    // Guards the connections and the queue.
    std::mutex m_Mutex;
    std::condition_variable m_condQueued;
    struct Carried
    {
        CIPAndPort m_addr;
        bool m_bAuthenticated = false;
        int64 m_msAccepted = 0; // while pending
    };
    // Connections holding a slot (their peer proved the key); 0 when none. m_Mutex held.
    int CountAuthenticatedLocked() const;
    std::map<HKelvoNetConnection, Carried> m_mapConnections;
    std::deque<CStreamPacket *> m_queueReceived;
};

// A line of the networking library's log on the host's standard error ("demohost:
// [KelvoNetworkingSockets] LINE"); the library's debug output function.
void LogDemoHostLibraryLine(int nLevel, const char *pszMsg);

// Starts the library's client objects in manual poll mode and opens the listen socket on
// sAddress (IPv4 or IPv6 text) and nPort (0: a free port) with the null cipher offered first and
// no authentication asked of the peer. Returns the transport with one reference, the bound port
// in *pnBoundPort; null with a reason in *pError (and the library's objects gone again). Polled,
// received from and sent on by whichever thread pumps the host's stream sockets.
IStreamTransport *CreateDemoKNLTransport(const std::string &sAddress, uint16 nPort, uint16 *pnBoundPort,
                                         std::string *pError);
