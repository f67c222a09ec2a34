// The direct-UDP stream transport: one non-blocking UDP socket of our own (IPv6 dual-stack, or
// IPv4 when IPv6 is unavailable), watched with epoll. Every packet carries its destination.
#pragma once

#include <sys/socket.h>

#include <atomic>

#include "streaming/common/streamtransport.h"

// Most datagrams one sendmmsg call of a batch send hands the kernel.
constexpr int k_nStreamUDPSendBatch = 64;
// The system call of a batch send, as sendmmsg (a test passes one that takes fewer, or fails).
using StreamSendMMsgFn = int (*)(int hSocket, mmsghdr *pMessages, unsigned int nMessages, int nFlags);

// Sends nPackets datagrams on the non-blocking UDP socket in order, each to its packet's address
// written for a socket of that family (bIPv6: dual stack, IPv4 as mapped addresses), with one
// sendmmsg per k_nStreamUDPSendBatch of them; when the kernel takes only the first few, the rest
// go in the next call. Results as IStreamTransport::SendPackets, one packet's failure as
// CStreamTransportUDP::SendPacket reports it (Failed for an address an IPv4 socket cannot reach
// or a wire size above the capacity, else by errno); nothing after it is sent.
EStreamSendResult SendStreamDatagrams(int hSocket, bool bIPv6, CStreamPacket *const *ppPackets, int nPackets, int *pnSent,
                                      StreamSendMMsgFn pfnSendMMsg = &sendmmsg);

// Most datagrams one receive batch (one recvmmsg) takes.
constexpr int k_nStreamUDPReceiveBatch = 64;

// What a batch receive does with a datagram that arrived in pPacket's buffer, nLength its real
// length (above the capacity: it was cut), adr and cubAdr its sender: true sets the packet up
// and hands it out; false drops the datagram and leaves the packet a spare.
using StreamTakeDatagramFn = bool (*)(void *pContext, CStreamPacket *pPacket, int32 nLength, const sockaddr_storage &adr,
                                      socklen_t cubAdr);

// Receives up to nMax datagrams from the non-blocking UDP socket into ppPackets, in arrival
// order, with one recvmmsg per k_nStreamUDPReceiveBatch. rgSpares (k_nStreamUDPReceiveBatch
// slots; empty ones get new packets) take the datagrams; each one pfnTake accepts leaves its
// slot for ppPackets, with its reference. Ends early when a call brings fewer than it asked for
// (nothing more is waiting, or the call failed) or after nMaxDropped drops. Returns how many
// packets were handed out.
int ReceiveStreamDatagrams(int hSocket, CStreamPacket **rgSpares, CStreamPacket **ppPackets, int nMax, int nMaxDropped,
                           StreamTakeDatagramFn pfnTake, void *pContext);

class CStreamTransportUDP : public IStreamTransport
{
public:
    CStreamTransportUDP();

    // As IStreamTransport's reference counting.
    int AddRef() override;
    int Release() override;
    // Opens the socket and its epoll set. False, with a log line, when the socket, the epoll set or
    // its watches cannot be made: the state stays NotStarted and the destructor closes what was opened.
    bool BInit() override;
    // k_EStreamTransportStateNotStarted before BInit succeeded, Connected after (no handshake on UDP).
    EStreamTransportState UpdateConnection() override { return m_eState; }
    // No signalling over UDP: always false, nothing written or taken.
    bool BGetOutgoingSignal(CTransportSignalMsg *) override { return false; }
    // No signalling over UDP: always false, the signal is not taken.
    bool BHandleTransportSignal(const CTransportSignalMsg &) override { return false; }
    // Whether BInit has not succeeded yet.
    bool BNeedsSignaling() override { return m_eState == k_EStreamTransportStateNotStarted; }
    // Empty: a direct UDP transport has nothing to describe.
    CUtlString GetDescription() override { return CUtlString(); }
    // As IStreamTransport: false on the time-out or before BInit.
    bool WaitForPackets(int nTimeoutMs) override;
    // As IStreamTransport; Failed also for an address of the other family on an IPv4 socket, or a
    // wire size above the packet's capacity.
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override;
    // As IStreamTransport, with SendStreamDatagrams; NotConnected, nothing sent, before BInit.
    EStreamSendResult SendPackets(CStreamPacket *const *ppPackets, int nPackets, int *pnSent) override;
    // Empty and over-long datagrams are dropped (counted) and reading goes on, so they cannot
    // end a receive pass early; one whose sender address cannot be read (no IP family, which an
    // IP socket never gives) is handed out without an address. NoPacket, *ppPacket null, when
    // nothing is waiting or the socket is not open.
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override;
    // As IStreamTransport, with ReceiveStreamDatagrams (at most k_nStreamUDPReceiveBatch per
    // call); datagrams are dropped as ReceivePacket drops them. 0 when the socket is not open.
    int ReceivePackets(CStreamPacket **ppPackets, int nMax) override;
    // As IStreamTransport: false, with "Bind to ... failed" logged, before BInit or when bind fails.
    bool BBindToPort(uint16 nPort) override;
    uint16 GetBoundPort() override;

    // Quality of service levels 0..4 (IP type-of-service byte and, above 0, socket priority).
    void SetQoS(int nLevel, const CIPAndPort &adrRemote);
    int GetQoSLevel() const { return m_nQoSLevel; }
    // Whether the socket is IPv6 dual-stack (false: IPv4 only, IPv6 was unavailable).
    bool BIsIPv6() const { return m_bIPv6; }
    int GetSocket() const { return m_hSocket; }
    // Datagrams received and dropped (empty or too long); 0 when none were.
    uint32 GetDroppedDatagrams() const { return m_nDroppedDatagrams.load(std::memory_order_relaxed); }

protected:
    ~CStreamTransportUDP() override;

private:
    std::atomic<int> m_nRefCount{1};
    EStreamTransportState m_eState = k_EStreamTransportStateNotStarted;
    bool m_bIPv6 = true;
    int m_hSocket = -1;
    int m_hEpoll = -1;
    int m_hWriteWatch = -1;
    // Whether a received datagram of real length n from the sender can be handed out in pPacket:
    // sets its address and size. False (counted as dropped, the packet untouched) for an empty
    // or cut datagram.
    bool BTakeDatagram(CStreamPacket *pPacket, ssize_t n, const sockaddr_storage &adr, socklen_t cubAdr);
    static bool TakeDatagram(void *pThis, CStreamPacket *pPacket, int32 nLength, const sockaddr_storage &adr, socklen_t cubAdr)
    {
        return ((CStreamTransportUDP *)pThis)->BTakeDatagram(pPacket, nLength, adr, cubAdr);
    }

    // Packets the next receive fills; ReceivePacket uses the first.
    CStreamPacket *m_rgSparePackets[k_nStreamUDPReceiveBatch] = {};
    int m_nQoSLevel = 0;
    std::atomic<uint32> m_nDroppedDatagrams{0};
};
