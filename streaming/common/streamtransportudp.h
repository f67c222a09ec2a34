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
    bool BInit() override;
    EStreamTransportState UpdateConnection() override { return m_eState; }
    bool BGetOutgoingSignal(CTransportSignalMsg *) override { return false; }
    bool BHandleTransportSignal(const CTransportSignalMsg &) override { return false; }
    bool BNeedsSignaling() override { return m_eState == k_EStreamTransportStateNotStarted; }
    CUtlString GetDescription() override { return CUtlString(); }
    bool WaitForPackets(int nTimeoutMs) override;
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override;
    // Empty, over-long and unreadable-address datagrams are dropped (counted) and reading goes
    // on, so they cannot end a receive pass early.
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override;
    bool BBindToPort(uint16 nPort) override;
    uint16 GetBoundPort() override;

    // Quality of service levels 0..4 (IP type-of-service byte and, above 0, socket priority).
    void SetQoS(int nLevel, const CIPAndPort &adrRemote);
    int GetQoSLevel() const { return m_nQoSLevel; }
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
