// The low level of the networking library: raw UDP sockets on the service thread's epoll set,
// sockets bound to one remote host and sockets shared by many, the low-level support that owns
// the epoll set, the wake pair and the service thread, manual polling, and the address
// utilities (classification, name lookup, local interfaces).
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <vector>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"
#include "kutil/ipaddress.h"
#include "kutil/utlhashmap.h"

namespace KelvoNetworkingSocketsLib {

// ---------------------------------------------------------------------------------------------
// Raw UDP sockets
// ---------------------------------------------------------------------------------------------

constexpr int k_nAddressFamily_Auto = -1;
constexpr int k_nAddressFamily_IPv4 = 1;
constexpr int k_nAddressFamily_IPv6 = 2;
constexpr int k_nAddressFamily_DualStack = 3;

constexpr int INVALID_SOCKET = -1;
// Bytes of one received datagram; a longer datagram is dropped (counted).
constexpr int k_cbMaxRecvDatagram = 2324;
// Send and receive buffer of every raw socket.
extern const int g_cbUDPSocketBufferSize;

// One piece of a gather send, laid out like the system's iovec.
struct iovec_t
{
    const void *pData;
    size_t cbData;
};

class IRawUDPSocket;

// What a receive callback gets; valid only during the call.
struct RecvPktInfo_t
{
    const void *m_pPkt;
    int m_cbPkt;
    int64 m_usecNow;
    CIPAndPort m_adrFrom;       // an IPv4 sender on a dual-stack socket is plain IPv4
    bool m_bQueuedForOutOfOrder;
    uint8 m_tos;                // 0xFF when unknown
    IRawUDPSocket *m_pSock;
};

// Called with the global lock held, on the thread running the service iteration.
typedef void (*FRecvPktCallback)(const RecvPktInfo_t &info, void *pContext);

struct RecvPktCallback_t
{
    FRecvPktCallback m_fnCallback = nullptr;
    void *m_pContext = nullptr;
    void operator()(const RecvPktInfo_t &info) const { m_fnCallback(info, m_pContext); }
};

class IRawUDPSocket
{
public:
    // Sends one datagram made of the chunks to adrTo (nTOS -1 for none; it is not applied).
    // Any thread that holds the global lock or the lock of the connection that sends. False:
    // the system refused the send (nothing is kept). True without sending while the low-level
    // support is down.
    virtual bool BSendRawPacketGather(int nChunks, const iovec_t *pChunks, const CIPAndPort &adrTo,
                                      int nTOS = -1) const = 0;
    bool BSendRawPacket(const void *pPkt, int cbPkt, const CIPAndPort &adrTo, int nTOS = -1) const
    {
        iovec_t chunk{pPkt, (size_t)cbPkt};
        return BSendRawPacketGather(1, &chunk, adrTo, nTOS);
    }
    // Sends nDatagrams datagrams (one buffer each) to adrTo, in order, in one system call when
    // no fake send condition is on (else one by one through the conditions, as
    // BSendRawPacketGather does). Same threads and locks as BSendRawPacketGather. Returns how
    // many from the first were sent (or taken by the fake conditions): the system refused the
    // next one, and it and the rest were not sent and are not kept. nDatagrams while the
    // low-level support is down. This default sends them one by one.
    virtual int SendRawPacketBatch(int nDatagrams, const iovec_t *pDatagrams, const CIPAndPort &adrTo) const
    {
        for (int i = 0; i < nDatagrams; ++i)
            if (!BSendRawPacketGather(1, &pDatagrams[i], adrTo))
                return i;
        return nDatagrams > 0 ? nDatagrams : 0;
    }
    // Global lock held. No callback runs after this; the object is destroyed at the end of the
    // current service iteration (at once when no service loop exists). Do not use it after.
    virtual void Close() = 0;
    // Global lock held.
    virtual void SetCallbackRecvPacket(FRecvPktCallback fnCallback, void *pContext) = 0;

    KelvoNetworkingIPAddr m_boundAddr;

protected:
    virtual ~IRawUDPSocket() = default;
};

// Opens a non-blocking UDP socket, binds it (pBindAddr: any-address port 0 when null), adds it
// to the epoll set and asks for the TOS of received datagrams. *pnAddressFamilies (-1 when
// null) is the request and receives what the socket serves (1, 2 or 3). Global lock held.
// Null: failed, errMsg (1024 characters) holds the reason, nothing stays open.
IRawUDPSocket *OpenRawUDPSocket(FRecvPktCallback fnCallback, void *pContext, char (&errMsg)[1024],
                                const KelvoNetworkingIPAddr *pBindAddr = nullptr, int *pnAddressFamilies = nullptr);

// Destroys closed raw sockets. Global lock held.
void ReapClosedRawSockets();
// The system descriptor of a raw socket (diagnostics and benchmarks; the socket owns it and
// closes it when it is destroyed). Cannot fail; pSock must be a socket OpenRawUDPSocket made.
int RawSocketDescriptor(const IRawUDPSocket *pSock);
// Datagrams dropped because they were longer than k_cbMaxRecvDatagram, since the process
// started (never reset); cannot fail.
int64 GetDroppedOversizeDatagramCount();
// Test seam: whether new raw sockets ask for the TOS of received datagrams (default true).
void SetRequestTOSForTest(bool bRequest);
// Test seam: the system call a batch send makes (sendmmsg's arguments and result); null puts
// sendmmsg back. Set it while no batch is being sent.
typedef int (*FSendBatchSystemCall)(int fd, struct mmsghdr *pMsgs, unsigned int nMsgs, int nFlags);
void SetSendBatchSystemCallForTest(FSendBatchSystemCall pfn);

// The points where the fake network conditions (kelvonetworkingsockets_fakenet.cpp) step in.
// Send: true means the datagram was dropped or queued for later (the send reports success),
// false "send it now"; any sending thread. DropRecv: true drops a datagram just read (rate limit
// and loss); TakeRecv: true means it was queued for later delivery; both with the global lock.
bool BFakeConditionsTakeSend(IRawUDPSocket *pSock, const CIPAndPort &adrTo, int nChunks, const iovec_t *pChunks,
                             int nTOS);
// Batch send: true when no send condition is on, so a batch may go straight to the system
// (counted as handed over); false: send each datagram through BFakeConditionsTakeSend.
bool BFakeConditionsPassSendBatch(int nDatagrams);
bool BFakeConditionsDropRecv(int cbPkt);
bool BFakeConditionsTakeRecv(const RecvPktInfo_t &info);
// Drops the datagrams of a closing socket that the fake conditions still hold. Global lock held.
void FakeConditionsForgetSocket(IRawUDPSocket *pSock);
// Empties the fake conditions' queues at the last low-level release. Global lock held.
void FakeConditionsShutdown();
// Resets the fake rate-limit state at the first low-level initialisation. Global lock held.
void FakeConditionsInit(int64 usecNow);

// What the fake conditions' packet laggers use of a raw socket when a held datagram is due.
// Whether it still has a descriptor and a callback.
bool BRawSocketOpen(const IRawUDPSocket *pSock);
// Sends one datagram now, past the fake conditions (with the packet trace). False: refused.
bool BSendRawPacketGatherNow(const IRawUDPSocket *pSock, int nChunks, const iovec_t *pChunks, const CIPAndPort &adrTo);
// Hands a datagram to the socket's current receive callback, when it has one. Global lock held.
void DeliverRawPacket(const RecvPktInfo_t &info);

// ---------------------------------------------------------------------------------------------
// Bound and shared sockets
// ---------------------------------------------------------------------------------------------

// A socket that talks to exactly one remote host.
class IBoundUDPSocket
{
public:
    IBoundUDPSocket(IRawUDPSocket *pRawSock, const CIPAndPort &addr) : m_boundAddr(addr), m_pRawSock(pRawSock) {}
    // Global lock held. Deletes this object.
    virtual void Close() = 0;

    // Any thread holding the global lock or the sending connection's lock. False: refused.
    bool BSendRawPacket(const void *pPkt, int cbPkt) const
    {
        return m_pRawSock->BSendRawPacket(pPkt, cbPkt, m_boundAddr);
    }
    // As IRawUDPSocket::BSendRawPacketGather, to the bound host.
    bool BSendRawPacketGather(int nChunks, const iovec_t *pChunks) const
    {
        return m_pRawSock->BSendRawPacketGather(nChunks, pChunks, m_boundAddr);
    }
    // As IRawUDPSocket::SendRawPacketBatch, to the bound host.
    int SendRawPacketBatch(int nDatagrams, const iovec_t *pDatagrams) const
    {
        return m_pRawSock->SendRawPacketBatch(nDatagrams, pDatagrams, m_boundAddr);
    }
    const CIPAndPort &GetRemoteHostAddr() const { return m_boundAddr; }
    IRawUDPSocket *GetRawSock() const { return m_pRawSock; }

    CIPAndPort m_boundAddr;
    IRawUDPSocket *m_pRawSock;

protected:
    virtual ~IBoundUDPSocket() = default;
};

// Opens a raw socket on the any-address (IPv6 only for an IPv6 host, else IPv4) that accepts
// datagrams from addrRemote alone. Global lock held. Null: failed (errMsg says why).
IBoundUDPSocket *OpenUDPSocketBoundToHost(const CIPAndPort &addrRemote, FRecvPktCallback fnCallback,
                                          void *pContext, char (&errMsg)[1024]);
// Two sockets on 127.0.0.1 bound to each other's port. Global lock held. False: failed,
// nothing stays open.
bool CreateBoundSocketPair(FRecvPktCallback fnCallback1, void *pContext1, FRecvPktCallback fnCallback2,
                           void *pContext2, IBoundUDPSocket **ppOutSockets, char (&errMsg)[1024]);

struct CIPAndPortHash
{
    uint32 operator()(const CIPAndPort &a) const { return a.GetHash(); }
};
struct CIPAndPortEqual
{
    bool operator()(const CIPAndPort &a, const CIPAndPort &b) const { return a.BEqual(b); }
};

// One raw socket serving many remote hosts, dispatching received datagrams by sender.
class CSharedSocket
{
public:
    CSharedSocket() = default;
    ~CSharedSocket();
    CSharedSocket(const CSharedSocket &) = delete;
    CSharedSocket &operator=(const CSharedSocket &) = delete;

    // Opens the raw socket on localAddr; datagrams from unknown senders go to the default
    // callback (dropped when it is null). Global lock held. False: errMsg says why.
    bool BInit(const KelvoNetworkingIPAddr &localAddr, FRecvPktCallback fnDefault, void *pDefaultContext,
               char (&errMsg)[1024]);
    // Closes the raw socket and removes every remote host.
    void Kill();
    void SetCallbackRecvPacket(FRecvPktCallback fnCallback, void *pContext);

    class RemoteHost : public IBoundUDPSocket
    {
    public:
        RemoteHost(IRawUDPSocket *pRaw, const CIPAndPort &addr) : IBoundUDPSocket(pRaw, addr) {}
        void Close() override;

        RecvPktCallback_t m_callback;
        CSharedSocket *m_pOwner = nullptr;

    private:
        friend class CSharedSocket;
        ~RemoteHost() override = default;
    };

    // Null (after a report) when that address and port already has a host. Global lock held.
    IBoundUDPSocket *AddRemoteHost(const CIPAndPort &addr, FRecvPktCallback fnCallback, void *pContext);
    IRawUDPSocket *GetRawSock() const { return m_pRawSock; }
    // 0 when no host was added, every one was closed, or after Kill.
    int RemoteHostCount() const { return m_mapRemoteHosts.Count(); }

private:
    static void CallbackRecvPacket(const RecvPktInfo_t &info, void *pContext);
    RecvPktCallback_t m_callbackDefault;
    IRawUDPSocket *m_pRawSock = nullptr;
    CUtlHashMap<CIPAndPort, RemoteHost *, CIPAndPortHash, CIPAndPortEqual> m_mapRemoteHosts;
};

// ---------------------------------------------------------------------------------------------
// Low-level support, service thread and manual polling
// ---------------------------------------------------------------------------------------------

// Takes one reference; the first creates the epoll set and wake pair, opens the log and starts
// the service thread unless manual poll mode is on. Global lock held. False: errMsg says why,
// no reference was taken and nothing the call created stays open.
bool BInitLowLevelSupport(char (&errMsg)[1024]);
// Drops one reference; the last stops the service thread and closes everything. Global lock
// held.
void ReleaseLowLevelSupport();
// One byte on the wake pair so the service loop's wait ends. Any thread, any lock.
void WakeServiceThread();
// Whether the service thread exists (from its start until it was joined); false in manual poll
// mode and while the low-level support is down. Any thread.
bool BServiceThreadRunning();
// Manual poll mode: no service thread; the application runs iterations with
// KelvoNetworkingSockets_Poll. Any thread; takes the global lock.
void KelvoNetworkingSockets_SetManualPollMode(bool bFlag);
// Whether manual poll mode is set (false until it is); any thread, no lock.
bool KelvoNetworkingSockets_BManualPollMode();
// One service iteration of at most msMaxWaitTime ms of waiting. Manual mode only. Returns at
// once when another thread is polling, or when the global lock stays busy for the whole time.
void KelvoNetworkingSockets_Poll(int msMaxWaitTime);
// Called once on the service thread when it starts ("Too late!" when it already runs).
void SetServiceThreadInitCallback(void (*pfnCallback)());

// The wait a service iteration would use now (milliseconds), given its budget: at most
// msMaxWait and 1000, 0 when a thinker is due already, otherwise no longer than until the next
// think (at least 1). Never fails; a negative budget is returned as it is unless a thinker is
// due now (the wait then has no bound but the next datagram or wake).
int ServiceThreadWaitTimeMs(int msMaxWait);
// Test support: drains the wake pair without a service loop and returns how many wake
// datagrams were waiting; iterations completed so far; whether a manual poll is under way.
int DrainWakeDatagramsForTest();
int64 ServiceIterationCountForTest();
bool BPollInProgressForTest();

// ---------------------------------------------------------------------------------------------
// Address utilities
// ---------------------------------------------------------------------------------------------

// k_nAddrClass_* flags: the family and one of loopback, private (10/8, 172.16/12, 192.168/16,
// 169.254/16; fc00::/7, fe80::/10) or public. 0 when the address is neither IPv4 nor IPv6
// (after an assertion report).
int ClassifyIPAddress(const CIPAddress &addr);
// Whether the address is loopback or private as ClassifyIPAddress sees it (false for a public
// one); an address of neither family gets CIPAddress's own private test, with no report.
bool BIsLocalOrPrivateAddress(const CIPAndPort &addr);
// Appends the addresses of "host", "host:port" or address text. False: the name did not
// resolve, the host part is over 255 characters or the port is not 0-65535.
bool ResolveHostAndPort(const char *pszHostAndPort, std::vector<KelvoNetworkingIPAddr> &vecOut);

struct LocalInterfaceAddress_t
{
    KelvoNetworkingIPAddr m_addr;
    int m_nPrefixLength;
};
// Appends the machine's interface addresses (not loopback, link-local or multicast), each with
// its prefix length (0 when the mask is missing or not contiguous). False, after an error line
// ("getifaddrs failed"), when the system cannot list them: nothing is appended.
bool GetLocalInterfaceAddresses(std::vector<LocalInterfaceAddress_t> &vecOut);
// The prefix length of a netmask, 0 when it is not contiguous ones then zeros (or no mask).
int GetNetmaskPrefixLength(const sockaddr *pMask);

} // namespace KelvoNetworkingSocketsLib
