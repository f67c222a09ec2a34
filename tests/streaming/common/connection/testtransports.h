// Transports for the connection tests and benchmarks: an in-process link with seeded loss,
// duplication and reordering, and a plain UDP socket on 127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>

#include "streaming/common/streamtransport.h"
#include "streaming/common/streamtransportudp.h"

// A new packet carrying s as its payload behind a blank header (the caller's reference).
inline CStreamPacket *MakeMessage(const std::string &s)
{
    CStreamPacket *p = new CStreamPacket;
    p->EnsureCapacity(13 + (int32)s.size());
    memcpy(p->GetPayload(), s.data(), s.size());
    p->SetDataSize(13 + (int32)s.size());
    return p;
}

inline CIPAndPort LoopbackAddress(uint16 nPort)
{
    CIPAndPort adr;
    adr.SetIPv4(0x7F000001);
    adr.SetPort(nPort);
    return adr;
}

class CTestTransportBase : public IStreamTransport
{
public:
    int AddRef() override { return ++m_nRef; }
    int Release() override
    {
        int n = --m_nRef;
        if (n == 0)
            delete this;
        return n;
    }
    bool BInit() override { return true; }
    EStreamTransportState UpdateConnection() override { return k_EStreamTransportStateConnected; }
    bool BGetOutgoingSignal(CTransportSignalMsg *) override { return false; }
    bool BHandleTransportSignal(const CTransportSignalMsg &) override { return false; }
    bool BNeedsSignaling() override { return false; }
    CUtlString GetDescription() override { return CUtlString(); }
    bool BBindToPort(uint16) override { return true; }

protected:
    std::atomic<int> m_nRef{1};
};

// One end of an in-process link. Datagrams go to the peer's queue after the sender's impairment.
class CLossyTransport : public CTestTransportBase
{
public:
    struct Impairment
    {
        double m_flLoss = 0, m_flDup = 0, m_flReorder = 0;
        // Return false to drop the datagram (bytes with the trailer, wire size).
        std::function<bool(const uint8 *, int)> m_fnFilter;
    };

    CLossyTransport(uint16 nPort, uint32 nSeed) : m_nPort(nPort), m_Rng(nSeed) {}
    static void Pair(CLossyTransport *a, CLossyTransport *b)
    {
        a->m_pPeer = b;
        b->m_pPeer = a;
    }
    uint16 GetBoundPort() override { return m_nPort; }
    bool WaitForPackets(int) override
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        return !m_Queue.empty();
    }
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override
    {
        // Several threads send through one connection: the random stream and counters are shared.
        std::lock_guard<std::mutex> lSend(m_SendMutex);
        if (m_fnOnSendCall)
            m_fnOnSendCall(&pPacket, 1);
        return SendOne(pPacket);
    }
    // One call for the batch, as the kernel's batch send is: m_fnOnSendCall sees it whole.
    EStreamSendResult SendPackets(CStreamPacket *const *ppPackets, int nPackets, int *pnSent) override
    {
        std::lock_guard<std::mutex> lSend(m_SendMutex);
        if (m_fnOnSendCall && nPackets > 0)
            m_fnOnSendCall(ppPackets, nPackets);
        int i = 0;
        EStreamSendResult e = k_EStreamSendResultOK;
        while (i < nPackets && (e = SendOne(ppPackets[i])) == k_EStreamSendResultOK)
            ++i;
        *pnSent = i;
        return e;
    }
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        if (m_Queue.empty())
            return k_EStreamReceiveResultNoPacket;
        *ppPacket = m_Queue.front();
        m_Queue.pop_front();
        return k_EStreamReceiveResultOK;
    }
    // Queues raw bytes as if they came from adrFrom; nBack > 0 puts them that far from the tail.
    void Deliver(const uint8 *p, int cb, const CIPAndPort &adrFrom, int nBack = 0)
    {
        if (cb < 0 || cb > CStreamPacket::k_cbInlineBuffer)
            return;
        CStreamPacket *pPacket = new CStreamPacket;
        if (cb > 0)
            memcpy(pPacket->GetData(), p, cb);
        pPacket->SetDataSize(cb);
        pPacket->SetAddress(adrFrom);
        std::lock_guard<std::mutex> l(m_Mutex);
        if (nBack > (int)m_Queue.size())
            nBack = (int)m_Queue.size();
        m_Queue.insert(m_Queue.end() - nBack, pPacket);
    }
    ~CLossyTransport() override
    {
        if (m_pPeer)
            m_pPeer->m_pPeer = nullptr;
        for (CStreamPacket *p : m_Queue)
            p->Release();
    }

    Impairment m_Impair;
    // A result other than OK refuses the datagram (bytes with the trailer, wire size): nothing
    // is sent and the sender gets that result.
    std::function<EStreamSendResult(const uint8 *, int)> m_fnRefuse;
    // Called once for each send call with the datagrams it hands over (one for SendPacket, the
    // whole batch for SendPackets), before any of them is looked at; under the send lock.
    std::function<void(CStreamPacket *const *, int)> m_fnOnSendCall;
    std::atomic<int> m_nSent{0};

private:
    EStreamSendResult SendOne(CStreamPacket *pPacket)
    {
        int cb = pPacket->GetWireSize();
        if (m_fnRefuse) {
            EStreamSendResult e = m_fnRefuse(pPacket->GetData(), cb);
            if (e != k_EStreamSendResultOK)
                return e;
        }
        ++m_nSent;
        if (m_Impair.m_fnFilter && !m_Impair.m_fnFilter(pPacket->GetData(), cb))
            return k_EStreamSendResultOK;
        std::uniform_real_distribution<double> u(0, 1);
        if (!m_pPeer || u(m_Rng) < m_Impair.m_flLoss)
            return k_EStreamSendResultOK;
        int nCopies = u(m_Rng) < m_Impair.m_flDup ? 2 : 1;
        bool bReorder = u(m_Rng) < m_Impair.m_flReorder;
        for (int i = 0; i < nCopies; ++i)
            m_pPeer->Deliver(pPacket->GetData(), cb, LoopbackAddress(m_nPort), bReorder ? (int)(m_Rng() % 4) + 1 : 0);
        return k_EStreamSendResultOK;
    }
    uint16 m_nPort;
    CLossyTransport *m_pPeer = nullptr;
    std::mt19937 m_Rng;
    std::mutex m_Mutex;
    std::mutex m_SendMutex;
    std::deque<CStreamPacket *> m_Queue;
};

// A UDP socket on 127.0.0.1 (port 0 picks one).
class CLoopbackUDPTransport : public CTestTransportBase
{
public:
    explicit CLoopbackUDPTransport(uint16 nPort = 0)
    {
        m_hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int nBuf = 1 << 21;
        setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, &nBuf, sizeof(nBuf));
        setsockopt(m_hSocket, SOL_SOCKET, SO_SNDBUF, &nBuf, sizeof(nBuf));
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(nPort);
        bind(m_hSocket, (sockaddr *)&sa, sizeof(sa));
    }
    ~CLoopbackUDPTransport() override
    {
        if (m_pSpare)
            m_pSpare->Release();
        for (CStreamPacket *p : m_rgSpares)
            if (p)
                p->Release();
        close(m_hSocket);
    }
    uint16 GetBoundPort() override
    {
        sockaddr_in sa{};
        socklen_t cb = sizeof(sa);
        getsockname(m_hSocket, (sockaddr *)&sa, &cb);
        return ntohs(sa.sin_port);
    }
    // From now on the socket takes datagrams only from 127.0.0.1:nPort; the kernel drops the
    // others. An ephemeral port may be one that an earlier process (or an earlier run in this
    // one) used, and whatever still sends to it would otherwise arrive here: a stray datagram
    // with bit 7 of its first byte set is dropped as a bad CRC, one without it is answered with
    // Disconnected. False when the socket cannot be connected.
    bool BConnectTo(uint16 nPort)
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(nPort);
        return connect(m_hSocket, (sockaddr *)&sa, sizeof(sa)) == 0;
    }
    bool WaitForPackets(int nTimeoutMs) override
    {
        pollfd fd = {m_hSocket, POLLIN, 0};
        return poll(&fd, 1, nTimeoutMs) > 0 && (fd.revents & POLLIN);
    }
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override
    {
        const CIPAndPort &adr = pPacket->GetAddress();
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(adr.GetIPv4());
        sa.sin_port = htons(adr.GetPort());
        ssize_t n = sendto(m_hSocket, pPacket->GetData(), pPacket->GetWireSize(), 0, (sockaddr *)&sa, sizeof(sa));
        if (n == pPacket->GetWireSize())
            return k_EStreamSendResultOK;
        if (n < 0 && (errno == EAGAIN || errno == ENOBUFS))
            return k_EStreamSendResultWouldBlock;
        return n < 0 && errno == EMSGSIZE ? k_EStreamSendResultTooBig : k_EStreamSendResultFailed;
    }
    // The stream transport's batch send, on this socket.
    EStreamSendResult SendPackets(CStreamPacket *const *ppPackets, int nPackets, int *pnSent) override
    {
        return SendStreamDatagrams(m_hSocket, false, ppPackets, nPackets, pnSent);
    }
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override
    {
        if (!m_pSpare)
            m_pSpare = new CStreamPacket;
        sockaddr_storage adr{};
        socklen_t cb = sizeof(adr);
        ssize_t n = recvfrom(m_hSocket, m_pSpare->GetData(), m_pSpare->GetCapacity(), 0, (sockaddr *)&adr, &cb);
        if (!TakeDatagram(nullptr, m_pSpare, (int32)n, adr, cb))
            return k_EStreamReceiveResultNoPacket;
        *ppPacket = m_pSpare;
        m_pSpare = nullptr;
        return k_EStreamReceiveResultOK;
    }
    // The stream transport's batch receive, on this socket (a cut datagram keeps its first
    // capacity bytes, as ReceivePacket's does).
    int ReceivePackets(CStreamPacket **ppPackets, int nMax) override
    {
        return ReceiveStreamDatagrams(m_hSocket, m_rgSpares, ppPackets, nMax, nMax, &TakeDatagram, nullptr);
    }

private:
    static bool TakeDatagram(void *, CStreamPacket *p, int32 nLength, const sockaddr_storage &adr, socklen_t)
    {
        if (nLength <= 0)
            return false;
        p->SetDataSize(nLength < p->GetCapacity() ? nLength : p->GetCapacity());
        const sockaddr_in &sa = (const sockaddr_in &)adr;
        CIPAndPort adrFrom;
        adrFrom.SetIPv4(ntohl(sa.sin_addr.s_addr));
        adrFrom.SetPort(ntohs(sa.sin_port));
        p->SetAddress(adrFrom);
        return true;
    }

    int m_hSocket;
    CStreamPacket *m_pSpare = nullptr;
    CStreamPacket *m_rgSpares[k_nStreamUDPReceiveBatch] = {};
};
