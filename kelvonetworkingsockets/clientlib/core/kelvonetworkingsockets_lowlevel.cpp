// Raw UDP sockets on the epoll set, the low-level support (epoll set, wake pair, log, service
// thread), the service iteration and manual polling.
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "common/crypto/crypto.h"
#include "kbase/randomstream.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_taskqueue.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"
#include "kutil/utlvector.h"

namespace KelvoNetworkingSocketsLib {

const int g_cbUDPSocketBufferSize = 256 * 1024;
std::atomic<int> s_nLowLevelSupportRefCount{0};
void (*g_pfnProcessDeferredDeletes)() = nullptr;

// Whether the application runs the service loop itself.
static std::atomic<bool> s_bManualPollMode{false};
// The service thread; created and joined with the global lock held.
static std::thread *s_pServiceThread = nullptr;
static std::atomic<bool> s_bServiceThreadExists{false};
static void (*s_pfnServiceThreadInitCallback)() = nullptr;
// One manual poll at a time: an iteration keeps the socket pointers of its wait until it has
// read them, and a second one running in its gaps could destroy closed sockets behind it.
static std::atomic<bool> s_bPollInProgress{false};
static std::atomic<int64> s_nServiceIterations{0};
// True on the thread of a service iteration from the end of its wait until the iteration
// ends: whatever that thread schedules is seen when it computes its next wait.
static thread_local bool t_bIterationPastWait = false;

static std::atomic<int> s_epollFd{-1};
static std::atomic<int> s_hSockWakeThreadRead{INVALID_SOCKET};
static std::atomic<int> s_hSockWakeThreadWrite{INVALID_SOCKET};
// Held while the write end is used or closed: a wake from another thread (a web completion)
// must not send on a descriptor that the shutdown has just closed and the process reused.
static std::mutex s_mutexWakeWrite;
static bool s_bExitHandlerRegistered = false;

static std::atomic<bool> s_bRequestTOS{true};
static std::atomic<FSendBatchSystemCall> s_pfnSendBatchForTest{nullptr};
static std::atomic<int64> s_nDroppedOversize{0};
// Datagrams handed to the system by any raw socket, from any thread: the service loop reads it
// to tell whether a round of reading may have sent something to one of its own sockets.
static std::atomic<uint64> s_nDatagramsSent{0};

// Rounds of reading ready sockets per iteration before giving up on draining.
constexpr int k_nMaxDrainRounds = 500;
constexpr int k_nMaxEpollEvents = 32;
// Datagrams read from a socket by one system call.
constexpr int k_nRecvBatch = 16;
// Receive batches taken from one socket per drain round. A socket that keeps filling is read
// again in the next round, so a flood meets the round bound above and the thinkers run after
// it: one iteration reads at most k_nMaxDrainRounds * k_nRecvBatch datagrams of one socket.
constexpr int k_nMaxRecvBatchesPerRound = 1;
// Reports of dropped oversized datagrams come at most this often.
constexpr int64 k_usecOversizeReportInterval = 3 * k_nMillion;

static void FormatErr(char (&errMsg)[1024], const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
static void FormatErr(char (&errMsg)[1024], const char *pszFormat, ...)
{
    va_list ap;
    va_start(ap, pszFormat);
    vsnprintf(errMsg, sizeof(errMsg), pszFormat, ap);
    va_end(ap);
}

// ---------------------------------------------------------------------------------------------
// Raw sockets
// ---------------------------------------------------------------------------------------------

class CRawUDPSocketImpl final : public IRawUDPSocket
{
public:
    CRawUDPSocketImpl(int hSocket, int nAddressFamilies, FRecvPktCallback fn, void *pContext)
        : m_socket(hSocket), m_nAddressFamilies(nAddressFamilies)
    {
        m_callback.m_fnCallback = fn;
        m_callback.m_pContext = pContext;
    }
    ~CRawUDPSocketImpl() override
    {
        if (m_socket != INVALID_SOCKET)
            close(m_socket);
    }

    bool BSendRawPacketGather(int nChunks, const iovec_t *pChunks, const CIPAndPort &adrTo,
                              int nTOS) const override;
    // The system send of one datagram, after the fake conditions. False: refused.
    bool BSendNow(int nChunks, const iovec_t *pChunks, const CIPAndPort &adrTo) const;
    int SendRawPacketBatch(int nDatagrams, const iovec_t *pDatagrams, const CIPAndPort &adrTo) const override;
    void Close() override;
    void SetCallbackRecvPacket(FRecvPktCallback fn, void *pContext) override
    {
        m_callback.m_fnCallback = fn;
        m_callback.m_pContext = pContext;
    }

    // The system address of a destination: the IPv6 form on a socket that serves IPv6.
    socklen_t DestToSockaddr(const CIPAndPort &adrTo, sockaddr_storage *pOut) const
    {
        memset(pOut, 0, sizeof(*pOut));
        if (m_nAddressFamilies & k_nAddressFamily_IPv6) {
            adrTo.ToSockaddrIPv6(pOut, sizeof(*pOut));
            return sizeof(sockaddr_in6);
        }
        return (socklen_t)adrTo.ToSockaddr(pOut, sizeof(*pOut));
    }

    int m_socket;
    int m_nAddressFamilies;
    RecvPktCallback_t m_callback;
    bool m_bReceivesTOS = false;
    // Set once the system refused a segmented send on this socket (a device without checksum
    // offload, an old kernel): batches go datagram by datagram from then on.
    mutable std::atomic<bool> m_bNoSegmentation{false};
};

namespace {
// A batch's run of datagrams of one size goes to the system as one segmented send
// (UDP_SEGMENT): the system cuts it into the very same datagrams, with one pass through its
// stack for the run instead of one per datagram. At most this many datagrams and bytes a run
// (one UDP send carries at most 65,507 bytes).
constexpr int k_nMaxSegmentsPerSend = 64;
constexpr size_t k_cbMaxSegmentedSend = 65000;
// The datagrams from pDatagrams[0] on that have its size, as many as one send takes (1: no run).
int SegmentRunLength(const iovec_t *pDatagrams, int nLeft)
{
    const size_t cbSegment = pDatagrams[0].cbData;
    int n = 1;
    while (n < nLeft && n < k_nMaxSegmentsPerSend && size_t(n + 1) * cbSegment <= k_cbMaxSegmentedSend &&
           pDatagrams[n].cbData == cbSegment && cbSegment > 0)
        ++n;
    return n;
}
} // namespace

// Every open raw socket, in opening order; global lock held.
static CUtlVector<CRawUDPSocketImpl *> s_vecRawSockets;
static bool s_bRawSocketPendingDestruction = false;

void SetRequestTOSForTest(bool bRequest)
{
    s_bRequestTOS.store(bRequest);
}

void SetSendBatchSystemCallForTest(FSendBatchSystemCall pfn)
{
    s_pfnSendBatchForTest.store(pfn);
}

int RawSocketDescriptor(const IRawUDPSocket *pSock)
{
    return static_cast<const CRawUDPSocketImpl *>(pSock)->m_socket;
}

bool BRawSocketOpen(const IRawUDPSocket *pSock)
{
    const CRawUDPSocketImpl *p = static_cast<const CRawUDPSocketImpl *>(pSock);
    return p->m_socket != INVALID_SOCKET && p->m_callback.m_fnCallback != nullptr;
}

void DeliverRawPacket(const RecvPktInfo_t &info)
{
    CRawUDPSocketImpl *p = static_cast<CRawUDPSocketImpl *>(info.m_pSock);
    if (p->m_callback.m_fnCallback)
        p->m_callback(info);
}

int64 GetDroppedOversizeDatagramCount()
{
    return s_nDroppedOversize.load();
}

// Writes the packet trace: a header line, then up to PacketTraceMaxBytes bytes, 16 per line.
static void TracePacket(const char *pszHeaderFormat, const KelvoNetworkingIPAddr &local, const CIPAndPort &remote,
                        int nChunks, const iovec_t *pChunks)
{
    int nMaxBytes = GlobalConfig::PacketTraceMaxBytes.Get();
    if (nMaxBytes < 0 || !BSpewLevelEnabled(k_ESpewLevel_Msg))
        return;
    int cbTotal = 0;
    for (int i = 0; i < nChunks; ++i)
        cbTotal += (int)pChunks[i].cbData;
    char szLocal[KelvoNetworkingIPAddr::k_cchMaxString];
    local.ToString(szLocal, sizeof(szLocal), true);
    char szRemote[64];
    remote.ToString(szRemote, sizeof(szRemote));
    SpewAtLevel(k_ESpewLevel_Msg, pszHeaderFormat, szLocal, szRemote, cbTotal);

    int cbDump = cbTotal < nMaxBytes ? cbTotal : nMaxBytes;
    char szLine[16 * 3 + 1];
    int cchLine = 0;
    int iChunk = 0;
    size_t ofsChunk = 0;
    for (int i = 0; i < cbDump; ++i) {
        while (ofsChunk >= pChunks[iChunk].cbData) {
            ++iChunk;
            ofsChunk = 0;
        }
        uint8 b = static_cast<const uint8 *>(pChunks[iChunk].pData)[ofsChunk++];
        cchLine += snprintf(szLine + cchLine, sizeof(szLine) - cchLine, " %02x", b);
        if (cchLine == 16 * 3 || i + 1 == cbDump) {
            SpewAtLevel(k_ESpewLevel_Msg, "    %s\n", szLine);
            cchLine = 0;
        }
    }
}

bool CRawUDPSocketImpl::BSendRawPacketGather(int nChunks, const iovec_t *pChunks, const CIPAndPort &adrTo,
                                             int nTOS) const
{
    if (!BLowLevelSupportInitted())
        return true;
    if (BFakeConditionsTakeSend(const_cast<CRawUDPSocketImpl *>(this), adrTo, nChunks, pChunks, nTOS))
        return true;
    return BSendNow(nChunks, pChunks, adrTo);
}

bool CRawUDPSocketImpl::BSendNow(int nChunks, const iovec_t *pChunks, const CIPAndPort &adrTo) const
{
    Assert(m_socket != INVALID_SOCKET);
    Assert(nChunks > 0);
    if (m_socket == INVALID_SOCKET || nChunks <= 0)
        return false;

    s_nDatagramsSent.fetch_add(1, std::memory_order_relaxed);
    sockaddr_storage dest;
    socklen_t cbDest = DestToSockaddr(adrTo, &dest);
    TracePacket("[Trace Send] %s -> %s | %d bytes\n", m_boundAddr, adrTo, nChunks, pChunks);

    if (nChunks == 1) {
        ssize_t r = sendto(m_socket, pChunks[0].pData, pChunks[0].cbData, 0, (const sockaddr *)&dest, cbDest);
        return r == (ssize_t)pChunks[0].cbData;
    }
    static_assert(sizeof(iovec_t) == sizeof(iovec), "chunks are passed to sendmsg as they are");
    msghdr msg{};
    msg.msg_name = &dest;
    msg.msg_namelen = cbDest;
    msg.msg_iov = (iovec *)pChunks;
    msg.msg_iovlen = nChunks;
    return sendmsg(m_socket, &msg, 0) >= 0;
}

int CRawUDPSocketImpl::SendRawPacketBatch(int nDatagrams, const iovec_t *pDatagrams, const CIPAndPort &adrTo) const
{
    if (!BLowLevelSupportInitted())
        return nDatagrams;
    Assert(m_socket != INVALID_SOCKET);
    if (nDatagrams <= 0 || m_socket == INVALID_SOCKET)
        return 0;
    if (!BFakeConditionsPassSendBatch(nDatagrams))
        return IRawUDPSocket::SendRawPacketBatch(nDatagrams, pDatagrams, adrTo);
    s_nDatagramsSent.fetch_add(uint64(nDatagrams), std::memory_order_relaxed);
    sockaddr_storage dest;
    const socklen_t cbDest = DestToSockaddr(adrTo, &dest);
    static_assert(sizeof(iovec_t) == sizeof(iovec), "datagrams are passed to sendmmsg as they are");
    constexpr int k_nMsgsPerCall = 64;
    mmsghdr msgs[k_nMsgsPerCall];
    int arDatagramsOfMsg[k_nMsgsPerCall];
    alignas(cmsghdr) uint8 arControl[k_nMsgsPerCall][CMSG_SPACE(sizeof(uint16_t))];
    const FSendBatchSystemCall pfnTest = s_pfnSendBatchForTest.load();
    int nDone = 0;
    while (nDone < nDatagrams) {
        const bool bSegment = !m_bNoSegmentation.load(std::memory_order_relaxed);
        int n = 0, nCovered = 0;
        while (n < k_nMsgsPerCall && nDone + nCovered < nDatagrams) {
            const iovec_t *pFirst = &pDatagrams[nDone + nCovered];
            const int nRun = bSegment ? SegmentRunLength(pFirst, nDatagrams - nDone - nCovered) : 1;
            for (int i = 0; i < nRun; ++i)
                TracePacket("[Trace Send] %s -> %s | %d bytes\n", m_boundAddr, adrTo, 1, &pFirst[i]);
            msghdr &msg = msgs[n].msg_hdr;
            msg = msghdr{};
            msg.msg_name = &dest;
            msg.msg_namelen = cbDest;
            msg.msg_iov = (iovec *)pFirst;
            msg.msg_iovlen = size_t(nRun);
            if (nRun > 1) {
                msg.msg_control = arControl[n];
                msg.msg_controllen = sizeof(arControl[n]);
                cmsghdr *pCmsg = CMSG_FIRSTHDR(&msg);
                pCmsg->cmsg_level = SOL_UDP;
                pCmsg->cmsg_type = UDP_SEGMENT;
                pCmsg->cmsg_len = CMSG_LEN(sizeof(uint16_t));
                const uint16_t cbSegment = uint16_t(pFirst[0].cbData);
                std::memcpy(CMSG_DATA(pCmsg), &cbSegment, sizeof(cbSegment));
            }
            msgs[n].msg_len = 0;
            arDatagramsOfMsg[n] = nRun;
            nCovered += nRun;
            ++n;
        }
        const int nSent = pfnTest ? pfnTest(m_socket, msgs, unsigned(n), 0) : sendmmsg(m_socket, msgs, unsigned(n), 0);
        // The system does not cut sends on this socket: the same datagrams again, one by one.
        if (nSent < 0 && arDatagramsOfMsg[0] > 1 &&
            (errno == EIO || errno == EINVAL || errno == ENOPROTOOPT || errno == EOPNOTSUPP)) {
            m_bNoSegmentation.store(true, std::memory_order_relaxed);
            continue;
        }
        // A short count: the system refused the send after the last one it took (the error is
        // the next call's); its datagrams and the rest count as failed sends.
        if (nSent <= 0)
            return nDone;
        for (int i = 0; i < nSent; ++i)
            nDone += arDatagramsOfMsg[i];
        if (nSent < n)
            return nDone;
    }
    return nDone;
}

bool BSendRawPacketGatherNow(const IRawUDPSocket *pSock, int nChunks, const iovec_t *pChunks, const CIPAndPort &adrTo)
{
    return static_cast<const CRawUDPSocketImpl *>(pSock)->BSendNow(nChunks, pChunks, adrTo);
}

void CRawUDPSocketImpl::Close()
{
    Assert(m_callback.m_fnCallback);
    Assert(m_socket != INVALID_SOCKET);
    m_callback.m_fnCallback = nullptr;
    m_callback.m_pContext = nullptr;
    s_bRawSocketPendingDestruction = true;
    FakeConditionsForgetSocket(this);
    int epfd = s_epollFd.load();
    if (m_socket != INVALID_SOCKET && epfd >= 0 && epoll_ctl(epfd, EPOLL_CTL_DEL, m_socket, nullptr) != 0)
        AssertMsg(false, "epoll_ctl failed with errno=%d", errno);
    // A service loop may still hold this pointer from its last wait: it reaps at the end of
    // its iteration. Without one, nobody can, so reap now.
    if (s_bManualPollMode.load() || s_bServiceThreadExists.load())
        WakeServiceThread();
    else
        ReapClosedRawSockets();
}

void ReapClosedRawSockets()
{
    if (!s_bRawSocketPendingDestruction)
        return;
    s_bRawSocketPendingDestruction = false;
    for (int i = s_vecRawSockets.Count() - 1; i >= 0; --i) {
        CRawUDPSocketImpl *p = s_vecRawSockets[i];
        if (p->m_callback.m_fnCallback)
            continue;
        s_vecRawSockets.Remove(i);
        delete p;
    }
}

// Creates, configures and binds one system socket. *pnIPv6Request (null for IPv4) receives the
// families an IPv6 socket serves. INVALID_SOCKET: failed, errMsg says why, nothing open.
static int OpenSystemSocket(const sockaddr *pAddr, socklen_t cbAddr, char (&errMsg)[1024], int *pnIPv6Request)
{
    int hSocket = socket(pAddr->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (hSocket == INVALID_SOCKET) {
        FormatErr(errMsg, "socket() call failed.  Error code 0x%08x.", errno);
        return INVALID_SOCKET;
    }
    int nOne = 1;
    if (ioctl(hSocket, FIONBIO, &nOne) != 0) {
        FormatErr(errMsg, "Failed to set socket nonblocking mode.  Error code 0x%08x.", errno);
        close(hSocket);
        return INVALID_SOCKET;
    }
    int cbBuf = g_cbUDPSocketBufferSize;
    if (setsockopt(hSocket, SOL_SOCKET, SO_SNDBUF, &cbBuf, sizeof(cbBuf)) != 0) {
        FormatErr(errMsg, "Failed to set socket send buffer size.  Error code 0x%08x.", errno);
        close(hSocket);
        return INVALID_SOCKET;
    }
    if (setsockopt(hSocket, SOL_SOCKET, SO_RCVBUF, &cbBuf, sizeof(cbBuf)) != 0) {
        FormatErr(errMsg, "Failed to set socket recv buffer size.  Error code 0x%08x.", errno);
        close(hSocket);
        return INVALID_SOCKET;
    }
    if (pnIPv6Request) {
        int nRequest = *pnIPv6Request;
        int nV6Only = nRequest == k_nAddressFamily_IPv6 ? 1 : 0;
        if (setsockopt(hSocket, IPPROTO_IPV6, IPV6_V6ONLY, &nV6Only, sizeof(nV6Only)) == 0) {
            *pnIPv6Request = nV6Only ? k_nAddressFamily_IPv6 : k_nAddressFamily_DualStack;
        } else if (nRequest == k_nAddressFamily_IPv6) {
            SpewWarning("Failed to set socket for IPv6 only (IPV6_V6ONLY=1).  Error code 0x%08X.  Continuing anyway.\n",
                        errno);
            *pnIPv6Request = k_nAddressFamily_IPv6;
        } else if (nRequest == k_nAddressFamily_DualStack) {
            FormatErr(errMsg, "Failed to set socket for dual stack (IPV6_V6ONLY=0).  Error code 0x%08X.", errno);
            close(hSocket);
            return INVALID_SOCKET;
        } else {
            SpewWarning("Failed to set socket for dual stack (IPV6_V6ONLY=0).  Error code 0x%08X.  Continuing using "
                        "IPv6 only!\n",
                        errno);
            *pnIPv6Request = k_nAddressFamily_IPv6;
        }
    }
    if (bind(hSocket, pAddr, cbAddr) != 0) {
        FormatErr(errMsg, "Failed to bind socket.  Error code 0x%08X.", errno);
        close(hSocket);
        return INVALID_SOCKET;
    }
    return hSocket;
}

static int OpenIPv4Socket(uint32 nIPHostOrder, uint16 nPort, char (&errMsg)[1024])
{
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(nIPHostOrder);
    sin.sin_port = htons(nPort);
    return OpenSystemSocket((const sockaddr *)&sin, sizeof(sin), errMsg, nullptr);
}

static int OpenIPv6Socket(const uint8 *pIPv6, uint16 nPort, char (&errMsg)[1024], int *pnRequest)
{
    sockaddr_in6 sin6{};
    sin6.sin6_family = AF_INET6;
    memcpy(&sin6.sin6_addr, pIPv6, 16);
    sin6.sin6_port = htons(nPort);
    return OpenSystemSocket((const sockaddr *)&sin6, sizeof(sin6), errMsg, pnRequest);
}

// The socket for the bind address and the requested families, *pnFamilies set to what it serves.
// INVALID_SOCKET, with errMsg set, for a request that does not fit the address or when no socket opens.
static int OpenSocketForBindAddr(const KelvoNetworkingIPAddr &bindAddr, int nRequest, char (&errMsg)[1024], int *pnFamilies)
{
    int hSocket = INVALID_SOCKET;
    int &nFamilies = *pnFamilies;
    nFamilies = 0;
    if (bindAddr.IsIPv4()) {
        if (nRequest != k_nAddressFamily_Auto && nRequest != k_nAddressFamily_IPv4) {
            FormatErr(errMsg, "Invalid address family request when binding to IPv4 address");
            return INVALID_SOCKET;
        }
        hSocket = OpenIPv4Socket(bindAddr.GetIPv4(), bindAddr.m_port, errMsg);
        nFamilies = k_nAddressFamily_IPv4;
    } else if (!bindAddr.IsIPv6AllZeros()) {
        if (nRequest != k_nAddressFamily_Auto && nRequest != k_nAddressFamily_IPv6) {
            FormatErr(errMsg, "Invalid address family request when binding to IPv6 address");
            return INVALID_SOCKET;
        }
        nFamilies = k_nAddressFamily_IPv6;
        hSocket = OpenIPv6Socket(bindAddr.m_ipv6, bindAddr.m_port, errMsg, &nFamilies);
    } else {
        if (nRequest == 0) {
            FormatErr(errMsg, "Invalid address families");
            return INVALID_SOCKET;
        }
        if (nRequest & k_nAddressFamily_IPv6) {
            nFamilies = nRequest;
            hSocket = OpenIPv6Socket(bindAddr.m_ipv6, bindAddr.m_port, errMsg, &nFamilies);
            if (hSocket == INVALID_SOCKET && nRequest == k_nAddressFamily_Auto) {
                hSocket = OpenIPv4Socket(0, bindAddr.m_port, errMsg);
                nFamilies = k_nAddressFamily_IPv4;
            }
        } else {
            Assert(nRequest & k_nAddressFamily_IPv4);
            hSocket = OpenIPv4Socket(0, bindAddr.m_port, errMsg);
            nFamilies = k_nAddressFamily_IPv4;
        }
    }
    return hSocket;
}

// What the socket is really bound to, into *pAddrBound. False, with errMsg set, when getsockname
// fails or returns another family; the socket stays open (the caller closes it).
static bool BReadBoundAddr(int hSocket, char (&errMsg)[1024], KelvoNetworkingIPAddr *pAddrBound)
{
    sockaddr_storage boundAddr{};
    socklen_t cbBound = sizeof(boundAddr);
    if (getsockname(hSocket, (sockaddr *)&boundAddr, &cbBound) != 0) {
        FormatErr(errMsg, "getsockname failed.  Error code 0x%08X.", errno);
        return false;
    }
    if (boundAddr.ss_family == AF_INET) {
        const sockaddr_in *p = (const sockaddr_in *)&boundAddr;
        pAddrBound->SetIPv4(ntohl(p->sin_addr.s_addr), ntohs(p->sin_port));
    } else if (boundAddr.ss_family == AF_INET6) {
        const sockaddr_in6 *p = (const sockaddr_in6 *)&boundAddr;
        pAddrBound->SetIPv6((const uint8 *)&p->sin6_addr, ntohs(p->sin6_port));
    } else {
        Assert(false);
        FormatErr(errMsg, "getsockname returned address with unexpected family %d", boundAddr.ss_family);
        return false;
    }
    return true;
}

IRawUDPSocket *OpenRawUDPSocket(FRecvPktCallback fnCallback, void *pContext, char (&errMsg)[1024],
                                const KelvoNetworkingIPAddr *pBindAddr, int *pnAddressFamilies)
{
    errMsg[0] = '\0';
    if (!BLowLevelSupportInitted()) {
        AssertMsg(false, "Internal order of operations bug.  Can't create socket, because low level systems not "
                         "initialized");
        FormatErr(errMsg, "Internal order of operations bug.  Can't create socket, because low level systems not "
                          "initialized");
        return nullptr;
    }
    int nRequest = pnAddressFamilies ? *pnAddressFamilies : k_nAddressFamily_Auto;
    KelvoNetworkingIPAddr bindAddr;
    bindAddr.Clear();
    if (pBindAddr)
        bindAddr = *pBindAddr;

    int nFamilies = 0;
    int hSocket = OpenSocketForBindAddr(bindAddr, nRequest, errMsg, &nFamilies);
    if (hSocket == INVALID_SOCKET)
        return nullptr;
    errMsg[0] = '\0';

    KelvoNetworkingIPAddr addrBound;
    if (!BReadBoundAddr(hSocket, errMsg, &addrBound)) {
        close(hSocket);
        return nullptr;
    }

    CRawUDPSocketImpl *pSock = new CRawUDPSocketImpl(hSocket, nFamilies, fnCallback, pContext);
    pSock->m_boundAddr = addrBound;

    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = pSock;
    if (epoll_ctl(s_epollFd.load(), EPOLL_CTL_ADD, hSocket, &ev) != 0) {
        FormatErr(errMsg, "epoll_ctl failed, error 0x%x", errno);
        delete pSock; // closes the descriptor
        return nullptr;
    }

    if (s_bRequestTOS.load()) {
        int nOne = 1;
        if (nFamilies & k_nAddressFamily_IPv6) {
            if (setsockopt(hSocket, IPPROTO_IPV6, IPV6_RECVTCLASS, &nOne, sizeof(nOne)) == 0)
                pSock->m_bReceivesTOS = true;
            else
                SpewWarning("sockopt(IPPROTO_IPV6, IPV6_RECVTCLASS, 1) failed (0x%x), will not be able to read TOS "
                            "for IPv6 packets\n",
                            errno);
        }
        if (nFamilies & k_nAddressFamily_IPv4) {
            if (setsockopt(hSocket, IPPROTO_IP, IP_RECVTOS, &nOne, sizeof(nOne)) == 0)
                pSock->m_bReceivesTOS = true;
            else
                SpewWarning("sockopt(IPPROTO_IP, IP_RECVTOS, 1) failed (0x%x), will not be able to read TOS\n", errno);
        }
    }

    s_vecRawSockets.AddToTail(pSock);
    WakeServiceThread();
    if (pnAddressFamilies)
        *pnAddressFamilies = nFamilies;
    return pSock;
}

// Hands one received datagram (cbRecv bytes in pkt, msg its sender and control data) to the
// socket's callback, past the receive-side fake conditions. Global lock held. False: the socket
// was closed from within its callback and must not be read again.
static bool BHandOverDatagram(CRawUDPSocketImpl *pSock, msghdr &msg, uint8 *pkt, int cbRecv)
{
    static std::atomic<bool> s_bReportedNoTOS{false}, s_bReportedShortTOS{false}, s_bReportedShortTClass{false};
    static std::atomic<int64> s_usecLastOversizeReport{0};
    if (msg.msg_flags & MSG_TRUNC) {
        // Longer than any datagram of ours: processing the cut part as whole would be wrong.
        s_nDroppedOversize.fetch_add(1);
        int64 usecNow = GetLocalTimestampUsec();
        int64 usecLast = s_usecLastOversizeReport.load();
        if (usecNow - usecLast >= k_usecOversizeReportInterval &&
            s_usecLastOversizeReport.compare_exchange_strong(usecLast, usecNow))
            SpewWarning("Dropped a datagram longer than %d bytes (%lld so far)\n", k_cbMaxRecvDatagram,
                        (long long)s_nDroppedOversize.load());
        return true;
    }
    RecvPktInfo_t info;
    info.m_usecNow = GetLocalTimestampUsec();
    if (BFakeConditionsDropRecv(cbRecv))
        return true;
    info.m_pPkt = pkt;
    info.m_cbPkt = cbRecv;
    info.m_bQueuedForOutOfOrder = false;
    info.m_tos = 0xFF;
    info.m_pSock = pSock;
    uint16 nPort = 0;
    if (!info.m_adrFrom.BSetFromSockaddr((const sockaddr *)msg.msg_name, msg.msg_namelen, &nPort))
        return true;
    info.m_adrFrom.SetPort(nPort);

    bool bFoundTOS = false;
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TOS) {
            if (c->cmsg_len < CMSG_LEN(1) && !s_bReportedShortTOS.exchange(true))
                AssertMsg(false, "Unexpected IP_TOS cmsg_len %lld", (long long)c->cmsg_len);
            info.m_tos = *CMSG_DATA(c);
            bFoundTOS = true;
        } else if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_TCLASS) {
            if (c->cmsg_len < CMSG_LEN(4) && !s_bReportedShortTClass.exchange(true))
                AssertMsg(false, "Unexpected IPV6_TCLASS cmsg_len %lld", (long long)c->cmsg_len);
            int nTClass;
            memcpy(&nTClass, CMSG_DATA(c), sizeof(nTClass));
            info.m_tos = (uint8)(nTClass & 0xFF);
            bFoundTOS = true;
        }
    }
    if (!bFoundTOS && pSock->m_bReceivesTOS && !s_bReportedNoTOS.exchange(true))
        AssertMsg(false, "No control data returned even though we asked for TOS?");

    if (pSock->m_nAddressFamilies == k_nAddressFamily_DualStack)
        info.m_adrFrom.UnmapIPv4();

    iovec_t chunk{pkt, (size_t)cbRecv};
    TracePacket("[Trace Recv] %s <- %s | %d bytes\n", pSock->m_boundAddr, info.m_adrFrom, 1, &chunk);

    if (BFakeConditionsTakeRecv(info))
        return true;
    if (pSock->m_callback.m_fnCallback)
        pSock->m_callback(info);
    return pSock->m_callback.m_fnCallback != nullptr;
}

// Reads the datagrams waiting on one socket, a batch per system call and at most
// k_nMaxRecvBatchesPerRound batches, and hands each to its callback in arrival order. Global
// lock held. True: the last receive found the socket empty (a batch shorter than asked for, or
// a failed receive); false: reading stopped with datagrams possibly left (the batch bound was
// reached, the socket was closed from its callback, or the low-level support went down).
static bool ReadRawSocket(CRawUDPSocketImpl *pSock)
{
    if (!pSock->m_callback.m_fnCallback)
        return true;
    // The buffers of one batch, on the stack: nothing is allocated per datagram.
    struct Slot
    {
        alignas(16) uint8 pkt[k_cbMaxRecvDatagram];
        alignas(16) uint8 fromBuf[128];
        alignas(16) uint8 ctrlBuf[64];
    };
    Slot slots[k_nRecvBatch];
    iovec iovs[k_nRecvBatch];
    mmsghdr msgs[k_nRecvBatch];

    for (int nBatch = 0; nBatch < k_nMaxRecvBatchesPerRound && BLowLevelSupportInitted(); ++nBatch) {
        for (int i = 0; i < k_nRecvBatch; ++i) {
            iovs[i] = iovec{slots[i].pkt, sizeof(slots[i].pkt)};
            msghdr &msg = msgs[i].msg_hdr;
            msg = msghdr{};
            msg.msg_name = slots[i].fromBuf;
            msg.msg_namelen = sizeof(slots[i].fromBuf);
            msg.msg_iov = &iovs[i];
            msg.msg_iovlen = 1;
            msg.msg_control = slots[i].ctrlBuf;
            msg.msg_controllen = sizeof(slots[i].ctrlBuf);
            msgs[i].msg_len = 0;
        }
        int nRecv = recvmmsg(pSock->m_socket, msgs, k_nRecvBatch, 0, nullptr);
        if (nRecv <= 0)
            return true;
        for (int i = 0; i < nRecv; ++i) {
            if (!BLowLevelSupportInitted())
                return false;
            // Closed from within its callback: the rest of the batch goes with the socket.
            if (!BHandOverDatagram(pSock, msgs[i].msg_hdr, slots[i].pkt, (int)msgs[i].msg_len))
                return false;
        }
        if (nRecv < k_nRecvBatch)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Low-level support
// ---------------------------------------------------------------------------------------------

static void CloseWakePairAndEpoll()
{
    int h = s_hSockWakeThreadRead.exchange(INVALID_SOCKET);
    if (h != INVALID_SOCKET)
        close(h);
    {
        std::lock_guard<std::mutex> lock(s_mutexWakeWrite);
        h = s_hSockWakeThreadWrite.exchange(INVALID_SOCKET);
        if (h != INVALID_SOCKET)
            close(h);
    }
    h = s_epollFd.exchange(-1);
    if (h >= 0)
        close(h);
}

static void SeedWeakRandom()
{
    int nSeed = 0;
    CCrypto::FillRandomBytes(&nSeed, sizeof(nSeed));
    RandomSeed(nSeed);
}

static void StartServiceThread();
static void StopServiceThread();

static void ProcessExitHandler()
{
    KelvoNetworkingGlobalLock::Lock("atexit");
    CloseLogFile();
    while (s_nLowLevelSupportRefCount.load() > 0)
        ReleaseLowLevelSupport();
    KelvoNetworkingGlobalLock::Unlock();
}

bool BInitLowLevelSupport(char (&errMsg)[1024])
{
    errMsg[0] = '\0';
    int64 usecNow = GetLocalTimestampUsec();
    if (s_nLowLevelSupportRefCount.load() == 0) {
        OpenLogFile();
        CCrypto::Init();
        FakeConditionsInit(usecNow);
        SeedWeakRandom();

        Assert(s_hSockWakeThreadRead.load() == INVALID_SOCKET);
        Assert(s_hSockWakeThreadWrite.load() == INVALID_SOCKET);
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, sv) != 0) {
            FormatErr(errMsg, "socketpair() call failed.  Error code 0x%08x.", errno);
            return false;
        }
        s_hSockWakeThreadRead.store(sv[0]);
        s_hSockWakeThreadWrite.store(sv[1]);
        int nOne = 1;
        if (ioctl(sv[0], FIONBIO, &nOne) != 0 || ioctl(sv[1], FIONBIO, &nOne) != 0)
            AssertMsg(false, "Failed to set socket nonblocking mode.  Error code 0x%08x.", errno);

        int epfd = epoll_create1(EPOLL_CLOEXEC);
        if (epfd < 0) {
            FormatErr(errMsg, "epoll_create1() failed, errno=%d", errno);
            // Close what this call created, so the next first initialisation starts clean.
            CloseWakePairAndEpoll();
            return false;
        }
        s_epollFd.store(epfd);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = nullptr;
        if (epoll_ctl(epfd, EPOLL_CTL_ADD, sv[0], &ev) != 0) {
            FormatErr(errMsg, "epoll_ctl failed, error 0x%x", errno);
            CloseWakePairAndEpoll();
            return false;
        }
        SpewMsg("Initialized low level socket/threading support.\n");
    }
    s_nLowLevelSupportRefCount.fetch_add(1);
    if (!s_bManualPollMode.load() && !s_pServiceThread)
        StartServiceThread();
    if (!s_bExitHandlerRegistered) {
        s_bExitHandlerRegistered = true;
        atexit(ProcessExitHandler);
    }
    return true;
}

void ReleaseLowLevelSupport()
{
    int nLastRefCount = s_nLowLevelSupportRefCount.fetch_sub(1);
    if (nLastRefCount <= 0)
        AssertMsg(false, "nLastRefCount > 0");
    if (nLastRefCount > 1)
        return;

    SpewMsg("Shutting down low level socket/threading support.\n");
    if (s_pServiceThread)
        StopServiceThread();
    CloseWakePairAndEpoll();

    g_taskQueueWithGlobalLock.RunTasks();
    if (g_pfnProcessDeferredDeletes)
        g_pfnProcessDeferredDeletes();
    ReapClosedRawSockets();
    if (!s_vecRawSockets.IsEmpty())
        AssertMsg(false, "Trying to close low level socket support, but we still have sockets open!");
    else
        s_vecRawSockets.Purge();
    FakeConditionsShutdown();
    g_taskQueueBackground.DeleteAllTasks();
    CloseLogFile();
}

void WakeServiceThread()
{
    std::lock_guard<std::mutex> lock(s_mutexWakeWrite);
    int h = s_hSockWakeThreadWrite.load(std::memory_order_acquire);
    if (h == INVALID_SOCKET)
        return;
    uint8 b = 0;
    (void)send(h, &b, 1, MSG_DONTWAIT);
}

void WakeServiceThreadForEarlierThink()
{
    if (!t_bIterationPastWait)
        WakeServiceThread();
}

int DrainWakeDatagramsForTest()
{
    int h = s_hSockWakeThreadRead.load();
    int n = 0;
    uint8 buf[8];
    while (h != INVALID_SOCKET && recv(h, buf, sizeof(buf), MSG_DONTWAIT) >= 0)
        ++n;
    return n;
}

bool BServiceThreadRunning()
{
    return s_bServiceThreadExists.load();
}

// ---------------------------------------------------------------------------------------------
// The service iteration
// ---------------------------------------------------------------------------------------------

static bool BMustStop(bool bManual)
{
    return s_nLowLevelSupportRefCount.load(std::memory_order_acquire) <= 0 || s_bManualPollMode.load() != bManual;
}

int ServiceThreadWaitTimeMs(int msMaxWait)
{
    int msWait = msMaxWait < 1000 ? msMaxWait : 1000;
    int64 usecNextThink = GetNextThinkTime();
    if (usecNextThink != k_nThinkTime_Never) {
        int64 usecNow = GetLocalTimestampUsec();
        if (usecNextThink <= usecNow) {
            msWait = 0;
        } else {
            int64 msUntil = (usecNextThink - usecNow + 500) / 1000;
            if (msUntil < 1)
                msUntil = 1;
            if (msUntil < msWait)
                msWait = (int)msUntil;
        }
    }
    return msWait;
}

// Waits for input, re-takes the global lock and reads every ready socket. Entered with the
// global lock held; true: it is held again; false: the loop must end (lock not held).
static bool PollRawSockets(int msTimeout, bool bManual)
{
    KelvoNetworkingGlobalLock::Unlock();
    g_taskQueueBackground.RunTasks();
    FlushLogFile();
    if (BMustStop(bManual))
        return false;

    epoll_event events[k_nMaxEpollEvents];
    int nEvents = epoll_wait(s_epollFd.load(), events, k_nMaxEpollEvents, msTimeout);
    t_bIterationPastWait = true;

    int64 usecStartLock = GetLocalTimestampUsec();
    for (;;) {
        if (BMustStop(bManual))
            return false;
        if (KelvoNetworkingGlobalLock::TryLock("ServiceThread", 20))
            break;
    }
    int64 usecWaited = GetLocalTimestampUsec() - usecStartLock;
    if (usecWaited >= GetLockWaitWarningThreshold() && !BIsDebuggerAttached())
        AssertMsg(false,
                  "KelvonetworkingSockets service thread waited %dms for lock!  This directly adds to network latency!  "
                  "It could be a bug, but it's usually caused by general performance problem such as thread "
                  "starvation or a debug output handler taking too long.",
                  (int)(usecWaited / 1000));

    for (int nRound = 1;; ++nRound) {
        // The wait after the round can only find something new when the round left input
        // behind (a wake datagram, a socket not read to empty, events past the array) or
        // sent datagrams that may have come back to one of our own sockets. Otherwise whatever
        // arrives from now on is read by the next iteration's wait, as it would be when it came
        // a moment after this round's last wait.
        bool bMayHaveInput = nEvents >= k_nMaxEpollEvents;
        const uint64 nSendsBefore = s_nDatagramsSent.load(std::memory_order_relaxed);
        for (int i = 0; i < nEvents; ++i) {
            if (events[i].data.ptr == nullptr) {
                uint8 buf[8];
                int h = s_hSockWakeThreadRead.load();
                if (h != INVALID_SOCKET)
                    (void)recv(h, buf, sizeof(buf), MSG_DONTWAIT);
                bMayHaveInput = true;
            } else if (!ReadRawSocket(static_cast<CRawUDPSocketImpl *>(events[i].data.ptr))) {
                bMayHaveInput = true;
            }
        }
        if (!bMayHaveInput && s_nDatagramsSent.load(std::memory_order_relaxed) == nSendsBefore)
            return true;
        nEvents = epoll_wait(s_epollFd.load(), events, k_nMaxEpollEvents, 0);
        if (nEvents <= 0)
            return true;
        if (nRound >= k_nMaxDrainRounds) {
            AssertMsg(false, "Failed to drain all sockets after iterating %d times?", nRound + 1);
            return true;
        }
    }
}

// One iteration. Entered with the global lock held; true: held again; false: not held.
static bool ServiceThreadIteration(int msMaxWait, bool bManual)
{
    struct PastWaitEnds
    {
        ~PastWaitEnds() { t_bIterationPastWait = false; }
    } pastWaitEnds;
    int msWait = ServiceThreadWaitTimeMs(msMaxWait);
    if (!PollRawSockets(msWait, bManual))
        return false;
    if (BMustStop(bManual)) {
        KelvoNetworkingGlobalLock::Unlock();
        return false;
    }
    ProcessThinkers();
    g_taskQueueWithGlobalLock.RunTasks();
    if (g_pfnProcessDeferredDeletes)
        g_pfnProcessDeferredDeletes();
    ReapClosedRawSockets();
    s_nServiceIterations.fetch_add(1);
    return true;
}

int64 ServiceIterationCountForTest()
{
    return s_nServiceIterations.load();
}

bool BPollInProgressForTest()
{
    return s_bPollInProgress.load();
}

static void ServiceThreadMain()
{
    // A little above normal, so network input is read promptly.
    pthread_t self = pthread_self();
    int nPolicy = 0;
    sched_param param{};
    if (pthread_getschedparam(self, &nPolicy, &param) == 0) {
        int nMin = sched_get_priority_min(nPolicy);
        int nMax = sched_get_priority_max(nPolicy);
        if (param.sched_priority < nMax) {
            int nWant = (nMin + 3 * nMax) / 4;
            param.sched_priority = param.sched_priority + 1 > nWant ? param.sched_priority + 1 : nWant;
            (void)pthread_setschedparam(self, nPolicy, &param);
        }
    }
    if (s_pfnServiceThreadInitCallback)
        s_pfnServiceThreadInitCallback();

    for (;;) {
        if (BMustStop(false))
            return;
        if (KelvoNetworkingGlobalLock::TryLock("ServiceThread", 10))
            break;
    }
    SeedWeakRandom();
    SpewVerbose("Service thread running.\n");
    for (;;) {
        if (!ServiceThreadIteration(5000, false))
            break;
        if (s_bManualPollMode.load()) {
            KelvoNetworkingGlobalLock::Unlock();
            break;
        }
    }
    SpewVerbose("Service thread exiting.\n");
}

// Global lock held.
static void StartServiceThread()
{
    Assert(!s_pServiceThread);
    s_bServiceThreadExists.store(true);
    s_pServiceThread = new std::thread(ServiceThreadMain);
}

// Global lock held. The thread only try-locks the global lock, so joining it here cannot
// deadlock: it sees the changed count or mode between tries and leaves.
static void StopServiceThread()
{
    Assert(s_nLowLevelSupportRefCount.load(std::memory_order_acquire) == 0 || s_bManualPollMode.load());
    if (!s_pServiceThread)
        return;
    WakeServiceThread();
    s_pServiceThread->join();
    delete s_pServiceThread;
    s_pServiceThread = nullptr;
    s_bServiceThreadExists.store(false);
}

void SetServiceThreadInitCallback(void (*pfnCallback)())
{
    if (s_bServiceThreadExists.load())
        AssertMsg(false, "Too late!");
    s_pfnServiceThreadInitCallback = pfnCallback;
}

void KelvoNetworkingSockets_SetManualPollMode(bool bFlag)
{
    if (s_bManualPollMode.load() == bFlag)
        return;
    KelvoNetworkingGlobalLock lock("KelvoNetworkingSockets_SetManualPollMode");
    s_bManualPollMode.store(bFlag);
    if (s_pServiceThread && (s_nLowLevelSupportRefCount.load() <= 0 || bFlag)) {
        SpewMsg("Service thread is running, and manual poll mode actiavted.  Stopping service thread.\n");
        StopServiceThread();
    } else if (!s_pServiceThread && s_nLowLevelSupportRefCount.load() > 0 && !bFlag) {
        SpewMsg("Service thread is not running, and manual poll mode was turned off, starting service thread.\n");
        StartServiceThread();
    }
}

bool KelvoNetworkingSockets_BManualPollMode()
{
    return s_bManualPollMode.load();
}

void KelvoNetworkingSockets_Poll(int msMaxWaitTime)
{
    if (!s_bManualPollMode.load()) {
        AssertMsg(false, "Not in manual poll mode!");
        return;
    }
    Assert(s_nLowLevelSupportRefCount.load(std::memory_order_acquire) > 0);
    if (s_bPollInProgress.exchange(true))
        return;
    while (!KelvoNetworkingGlobalLock::TryLock("KelvoNetworkingSockets_Poll", 1)) {
        if (--msMaxWaitTime <= 0) {
            s_bPollInProgress.store(false);
            return;
        }
    }
    if (ServiceThreadIteration(msMaxWaitTime, true))
        KelvoNetworkingGlobalLock::Unlock();
    s_bPollInProgress.store(false);
}

} // namespace KelvoNetworkingSocketsLib
