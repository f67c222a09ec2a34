// The direct-UDP stream transport.
#include "streaming/common/streamtransportudp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kbase/dbg.h"

namespace
{
constexpr int k_cbSocketBuffer = 0x40000;
// Receive attempts of one ReceivePacket call that skip dropped datagrams before it reports an
// empty socket, so one call stays bounded.
constexpr int k_nMaxSkippedDatagrams = 256;

struct QoSLevel_t
{
    int m_nTOS;
    int m_nPriority;
};
const QoSLevel_t k_rgQoSLevels[] = {{0x00, -1}, {0x20, 2}, {0xA0, 5}, {0xC0, 6}, {0xE0, 7}};

const char *ErrorText(int nErrno, char *pszBuf, size_t cchBuf)
{
    // The GNU strerror_r returns its text, which need not be the buffer.
    return strerror_r(nErrno, pszBuf, cchBuf);
}

// The packet's destination as the socket's family takes it: its length, or 0 when an IPv4 socket
// cannot reach the address.
socklen_t DestinationSockaddr(const CStreamPacket *pPacket, bool bIPv6, sockaddr_storage *pAdr)
{
    memset(pAdr, 0, sizeof(*pAdr));
    if (bIPv6) {
        pPacket->GetAddress().ToSockaddrIPv6(pAdr, sizeof(sockaddr_in6));
        return sizeof(sockaddr_in6);
    }
    socklen_t cubAdr = (socklen_t)pPacket->GetAddress().ToSockaddr(pAdr, sizeof(*pAdr));
    return cubAdr == sizeof(sockaddr_in) ? cubAdr : 0;
}

EStreamSendResult SendResultFromErrno(int nErrno)
{
    switch (nErrno) {
    case EAGAIN:
        return k_EStreamSendResultWouldBlock;
    case EMSGSIZE:
        return k_EStreamSendResultTooBig;
    case EBADF:
        return k_EStreamSendResultNotConnected;
    default:
        return k_EStreamSendResultFailed;
    }
}
} // namespace

int ReceiveStreamDatagrams(int hSocket, CStreamPacket **rgSpares, CStreamPacket **ppPackets, int nMax, int nMaxDropped,
                           StreamTakeDatagramFn pfnTake, void *pContext)
{
    mmsghdr rgMessages[k_nStreamUDPReceiveBatch];
    iovec rgIov[k_nStreamUDPReceiveBatch];
    sockaddr_storage rgAdrs[k_nStreamUDPReceiveBatch];
    int nOut = 0, nDropped = 0;
    while (nOut < nMax && nDropped < nMaxDropped) {
        int nWant = nMax - nOut < k_nStreamUDPReceiveBatch ? nMax - nOut : k_nStreamUDPReceiveBatch;
        memset(rgMessages, 0, sizeof(rgMessages[0]) * (size_t)nWant);
        for (int i = 0; i < nWant; ++i) {
            if (!rgSpares[i])
                rgSpares[i] = new CStreamPacket;
            rgIov[i] = {rgSpares[i]->GetData(), (size_t)rgSpares[i]->GetCapacity()};
            rgMessages[i].msg_hdr.msg_name = &rgAdrs[i];
            rgMessages[i].msg_hdr.msg_namelen = sizeof(rgAdrs[i]);
            rgMessages[i].msg_hdr.msg_iov = &rgIov[i];
            rgMessages[i].msg_hdr.msg_iovlen = 1;
        }
        // MSG_TRUNC makes each length the datagram's real one, so a cut datagram is recognised.
        int n = recvmmsg(hSocket, rgMessages, (unsigned int)nWant, MSG_TRUNC, nullptr);
        for (int i = 0; i < n; ++i) {
            if (!pfnTake(pContext, rgSpares[i], (int32)rgMessages[i].msg_len, rgAdrs[i], rgMessages[i].msg_hdr.msg_namelen)) {
                ++nDropped;
                continue;
            }
            ppPackets[nOut++] = rgSpares[i];
            rgSpares[i] = nullptr;
        }
        if (n < nWant)
            break;
    }
    return nOut;
}

EStreamSendResult SendStreamDatagrams(int hSocket, bool bIPv6, CStreamPacket *const *ppPackets, int nPackets, int *pnSent,
                                      StreamSendMMsgFn pfnSendMMsg)
{
    mmsghdr rgMessages[k_nStreamUDPSendBatch];
    iovec rgIov[k_nStreamUDPSendBatch];
    sockaddr_storage rgAdr[k_nStreamUDPSendBatch];
    int nSent = 0;
    while (nSent < nPackets) {
        // The next batch, up to a packet that cannot go at all.
        int nBatch = 0;
        EStreamSendResult eUnsendable = k_EStreamSendResultOK;
        while (nBatch < k_nStreamUDPSendBatch && nSent + nBatch < nPackets) {
            CStreamPacket *pPacket = ppPackets[nSent + nBatch];
            socklen_t cubAdr = DestinationSockaddr(pPacket, bIPv6, &rgAdr[nBatch]);
            int32 cubWire = pPacket->GetWireSize();
            if (cubAdr == 0 || cubWire > pPacket->GetCapacity()) {
                eUnsendable = k_EStreamSendResultFailed;
                break;
            }
            rgIov[nBatch] = {pPacket->GetData(), (size_t)cubWire};
            memset(&rgMessages[nBatch], 0, sizeof(rgMessages[nBatch]));
            rgMessages[nBatch].msg_hdr.msg_name = &rgAdr[nBatch];
            rgMessages[nBatch].msg_hdr.msg_namelen = cubAdr;
            rgMessages[nBatch].msg_hdr.msg_iov = &rgIov[nBatch];
            rgMessages[nBatch].msg_hdr.msg_iovlen = 1;
            ++nBatch;
        }
        // The kernel may take the first few and fail on the next; that one is then sent again
        // at the head of the next call, which reports its error.
        for (int nDone = 0; nDone < nBatch;) {
            int n = pfnSendMMsg(hSocket, rgMessages + nDone, (unsigned int)(nBatch - nDone), 0);
            if (n <= 0) {
                *pnSent = nSent + nDone;
                return n < 0 ? SendResultFromErrno(errno) : k_EStreamSendResultFailed;
            }
            // UDP sends a datagram whole or not at all; one reported short is a failure, as for
            // a single send (the kernel has then taken those after it as well).
            for (int i = nDone; i < nDone + n; ++i) {
                if (rgMessages[i].msg_len != rgIov[i].iov_len) {
                    *pnSent = nSent + i;
                    return k_EStreamSendResultFailed;
                }
            }
            nDone += n;
        }
        nSent += nBatch;
        if (eUnsendable != k_EStreamSendResultOK) {
            *pnSent = nSent;
            return eUnsendable;
        }
    }
    *pnSent = nSent;
    return k_EStreamSendResultOK;
}

CStreamTransportUDP::CStreamTransportUDP() {}

CStreamTransportUDP::~CStreamTransportUDP()
{
    if (m_nQoSLevel != 0 && m_hSocket >= 0) {
        int nTOS = 0;
        setsockopt(m_hSocket, IPPROTO_IP, IP_TOS, &nTOS, sizeof(nTOS));
    }
    if (m_hSocket >= 0)
        close(m_hSocket);
    if (m_hEpoll >= 0)
        close(m_hEpoll);
    if (m_hWriteWatch >= 0)
        close(m_hWriteWatch);
    for (CStreamPacket *p : m_rgSparePackets)
        if (p)
            p->Release();
}

int CStreamTransportUDP::AddRef() { return m_nRefCount.fetch_add(1) + 1; }

int CStreamTransportUDP::Release()
{
    int n = m_nRefCount.fetch_sub(1) - 1;
    if (n == 0)
        delete this;
    return n;
}

bool CStreamTransportUDP::BInit()
{
    char szErr[128];
    m_hSocket = socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
    m_bIPv6 = m_hSocket >= 0;
    if (m_hSocket < 0)
        m_hSocket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (m_hSocket < 0) {
        LogError("Couldn't create socket: %s\n", ErrorText(errno, szErr, sizeof(szErr)));
        return false;
    }
    int nZero = 0, nBuf = k_cbSocketBuffer, nPMTU = IP_PMTUDISC_DO;
    if (m_bIPv6)
        setsockopt(m_hSocket, IPPROTO_IPV6, IPV6_V6ONLY, &nZero, sizeof(nZero));
    fcntl(m_hSocket, F_SETFD, fcntl(m_hSocket, F_GETFD) | FD_CLOEXEC);
    setsockopt(m_hSocket, SOL_SOCKET, SO_SNDBUF, &nBuf, sizeof(nBuf));
    setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, &nBuf, sizeof(nBuf));
    setsockopt(m_hSocket, IPPROTO_IP, IP_MTU_DISCOVER, &nPMTU, sizeof(nPMTU));
    if (m_bIPv6) {
        int nPMTU6 = IPV6_PMTUDISC_DO;
        setsockopt(m_hSocket, IPPROTO_IPV6, IPV6_MTU_DISCOVER, &nPMTU6, sizeof(nPMTU6));
    }
    m_hEpoll = epoll_create1(0);
    if (m_hEpoll < 0) {
        LogError("Failed to create epoll set - errno=%d\n", errno);
        return false;
    }
    m_hWriteWatch = fcntl(m_hSocket, F_DUPFD_CLOEXEC, 0);
    if (m_hWriteWatch < 0) {
        LogError("Failed to dup() socket - errno = %d\n", errno);
        return false;
    }
    epoll_event ev;
    memset(&ev, 0, sizeof(ev));
    ev.events = EPOLLIN;
    ev.data.fd = m_hSocket;
    if (epoll_ctl(m_hEpoll, EPOLL_CTL_ADD, m_hSocket, &ev) != 0) {
        LogError("Failed to add socket to epoll set (read) - errno = %d\n", errno);
        return false;
    }
    ev.events = EPOLLOUT | EPOLLET;
    ev.data.fd = m_hWriteWatch;
    if (epoll_ctl(m_hEpoll, EPOLL_CTL_ADD, m_hWriteWatch, &ev) != 0) {
        LogError("Failed to add socket to epoll set (write) - errno = %d\n", errno);
        return false;
    }
    fcntl(m_hSocket, F_SETFL, fcntl(m_hSocket, F_GETFL) | O_NONBLOCK);
    m_eState = k_EStreamTransportStateConnected;
    return true;
}

bool CStreamTransportUDP::WaitForPackets(int nTimeoutMs)
{
    if (m_hEpoll < 0)
        return false;
    epoll_event rgEvents[2];
    int n = epoll_wait(m_hEpoll, rgEvents, 2, nTimeoutMs);
    for (int i = 0; i < n; ++i)
        if (rgEvents[i].events & EPOLLIN)
            return true;
    return false;
}

EStreamSendResult CStreamTransportUDP::SendPacket(CStreamPacket *pPacket)
{
    if (m_hSocket < 0)
        return k_EStreamSendResultNotConnected;
    sockaddr_storage adr;
    socklen_t cubAdr = DestinationSockaddr(pPacket, m_bIPv6, &adr);
    if (cubAdr == 0)
        return k_EStreamSendResultFailed;
    int32 cubWire = pPacket->GetWireSize();
    if (cubWire > pPacket->GetCapacity())
        return k_EStreamSendResultFailed;
    ssize_t nSent = sendto(m_hSocket, pPacket->GetData(), (size_t)cubWire, 0, (const sockaddr *)&adr, cubAdr);
    if (nSent == cubWire)
        return k_EStreamSendResultOK;
    if (nSent >= 0)
        return k_EStreamSendResultFailed;
    return SendResultFromErrno(errno);
}

EStreamSendResult CStreamTransportUDP::SendPackets(CStreamPacket *const *ppPackets, int nPackets, int *pnSent)
{
    if (m_hSocket < 0) {
        *pnSent = 0;
        return nPackets > 0 ? k_EStreamSendResultNotConnected : k_EStreamSendResultOK;
    }
    return SendStreamDatagrams(m_hSocket, m_bIPv6, ppPackets, nPackets, pnSent);
}

EStreamReceiveResult CStreamTransportUDP::ReceivePacket(CStreamPacket **ppPacket)
{
    *ppPacket = nullptr;
    if (m_hSocket < 0)
        return k_EStreamReceiveResultNoPacket;
    for (int nTry = 0; nTry < k_nMaxSkippedDatagrams; ++nTry) {
        if (!m_rgSparePackets[0])
            m_rgSparePackets[0] = new CStreamPacket;
        CStreamPacket *pPacket = m_rgSparePackets[0];
        sockaddr_storage adr;
        socklen_t cubAdr = sizeof(adr);
        // MSG_TRUNC makes the result the datagram's real length, so a cut one is recognised.
        ssize_t n = recvfrom(m_hSocket, pPacket->GetData(), (size_t)pPacket->GetCapacity(), MSG_TRUNC, (sockaddr *)&adr,
                             &cubAdr);
        if (n < 0)
            return k_EStreamReceiveResultNoPacket;
        if (!BTakeDatagram(pPacket, n, adr, cubAdr))
            continue;
        m_rgSparePackets[0] = nullptr;
        *ppPacket = pPacket;
        return k_EStreamReceiveResultOK;
    }
    return k_EStreamReceiveResultNoPacket;
}

int CStreamTransportUDP::ReceivePackets(CStreamPacket **ppPackets, int nMax)
{
    if (m_hSocket < 0)
        return 0;
    return ReceiveStreamDatagrams(m_hSocket, m_rgSparePackets, ppPackets, nMax, k_nMaxSkippedDatagrams, &TakeDatagram, this);
}

bool CStreamTransportUDP::BTakeDatagram(CStreamPacket *pPacket, ssize_t n, const sockaddr_storage &adr, socklen_t cubAdr)
{
    if (n <= 0 || n > pPacket->GetCapacity()) {
        m_nDroppedDatagrams.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    CIPAndPort adrFrom;
    uint16 nPort = 0;
    if (adrFrom.BSetFromSockaddr((const sockaddr *)&adr, cubAdr, &nPort)) {
        adrFrom.SetPort(nPort);
        if (m_bIPv6)
            adrFrom.UnmapIPv4();
        else
            AssertMsg(adrFrom.GetType() == k_EIPTypeV4, "pPacket->GetAddress().GetType() == k_EIPTypeV4");
        pPacket->SetAddress(adrFrom);
    }
    pPacket->SetDataSize((int32)n);
    return true;
}

bool CStreamTransportUDP::BBindToPort(uint16 nPort)
{
    sockaddr_storage adr;
    memset(&adr, 0, sizeof(adr));
    socklen_t cubAdr;
    CIPAndPort adrBind;
    if (m_bIPv6) {
        sockaddr_in6 *p6 = (sockaddr_in6 *)&adr;
        p6->sin6_family = AF_INET6;
        p6->sin6_addr = in6addr_any;
        p6->sin6_port = htons(nPort);
        cubAdr = sizeof(sockaddr_in6);
    } else {
        sockaddr_in *p4 = (sockaddr_in *)&adr;
        p4->sin_family = AF_INET;
        p4->sin_addr.s_addr = htonl(INADDR_ANY);
        p4->sin_port = htons(nPort);
        cubAdr = sizeof(sockaddr_in);
    }
    if (m_hSocket >= 0 && bind(m_hSocket, (const sockaddr *)&adr, cubAdr) == 0)
        return true;
    int nErr = m_hSocket >= 0 ? errno : EBADF;
    uint16 nIgnored;
    adrBind.BSetFromSockaddr((const sockaddr *)&adr, cubAdr, &nIgnored);
    adrBind.SetPort(nPort);
    char szAdr[64], szErr[128];
    adrBind.ToString(szAdr, sizeof(szAdr));
    LogMessage("Bind to %s failed: %s\n", szAdr, ErrorText(nErr, szErr, sizeof(szErr)));
    return false;
}

uint16 CStreamTransportUDP::GetBoundPort()
{
    CIPAndPort adr;
    if (m_hSocket < 0 || !adr.BSetFromSocketName(m_hSocket))
        return 0;
    return adr.GetPort();
}

void CStreamTransportUDP::SetQoS(int nLevel, const CIPAndPort &)
{
    if (nLevel < 0 || nLevel > 4 || nLevel == m_nQoSLevel || m_hSocket < 0)
        return;
    int nTOS = k_rgQoSLevels[nLevel].m_nTOS;
    setsockopt(m_hSocket, IPPROTO_IP, IP_TOS, &nTOS, sizeof(nTOS));
    if (nLevel > 0) {
        int nPriority = k_rgQoSLevels[nLevel].m_nPriority;
        setsockopt(m_hSocket, SOL_SOCKET, SO_PRIORITY, &nPriority, sizeof(nPriority));
    }
    m_nQoSLevel = nLevel;
}
