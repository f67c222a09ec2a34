// The direct-UDP stream transport: one non-blocking UDP socket of our own (IPv6 dual-stack, or
// IPv4 when IPv6 is unavailable), watched with epoll. Every packet carries its destination.
#pragma once

#include <atomic>

#include "streaming/common/streamtransport.h"

class CStreamTransportUDP : public IStreamTransport
{
public:
    CStreamTransportUDP();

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
    CUtlString GetDescription() override { return CUtlString(); }
    // As IStreamTransport: false on the time-out or before BInit.
    bool WaitForPackets(int nTimeoutMs) override;
    // As IStreamTransport; Failed also for an address of the other family on an IPv4 socket, or a
    // wire size above the packet's capacity.
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override;
    // Empty, over-long and unreadable-address datagrams are dropped (counted) and reading goes
    // on, so they cannot end a receive pass early. NoPacket, *ppPacket null, when nothing is
    // waiting or the socket is not open.
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override;
    // As IStreamTransport: false, with "Bind to ... failed" logged, before BInit or when bind fails.
    bool BBindToPort(uint16 nPort) override;
    uint16 GetBoundPort() override;

    // Quality of service levels 0..4 (IP type-of-service byte and, above 0, socket priority).
    void SetQoS(int nLevel, const CIPAndPort &adrRemote);
    int GetQoSLevel() const { return m_nQoSLevel; }
    // Whether the socket is IPv6 dual-stack (false: IPv4 only, IPv6 was unavailable).
    bool BIsIPv6() const { return m_bIPv6; }
    int GetSocket() const { return m_hSocket; }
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
    CStreamPacket *m_pSparePacket = nullptr;
    int m_nQoSLevel = 0;
    std::atomic<uint32> m_nDroppedDatagrams{0};
};
