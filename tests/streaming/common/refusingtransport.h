// A transport that refuses sends, and a scope that puts one under every stream connection created
// while it lives (the connection layer's transport wrapper), so a test can make a program's own
// send path meet refusals without the program knowing.
#pragma once

#include <mutex>
#include <vector>

#include "streaming/common/streamconnection.h"
#include "streaming/common/streampacket.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/common/streamtransport.h"

// What a refusing transport refuses: the next control messages of one type, one refusal each,
// in order. Whole messages (the connection gets the refusal before the message enters the
// channel, so the message is lost), or their transmissions (the message is in the reliable
// window already and is sent again later).
struct StreamSendRefusals_t
{
    enum ELevel { k_EMessage, k_EDatagram };
    ELevel m_eLevel = k_EMessage;
    int m_nControlType = 0;
    std::vector<EStreamSendResult> m_vecResults;
};

// Forwards everything to the transport it wraps, except the sends its plan refuses.
class CSendRefusingTransport : public IStreamTransport
{
public:
    CSendRefusingTransport(IStreamTransport *pInner, const StreamSendRefusals_t &plan) : m_pInner(pInner), m_Plan(plan)
    {
        m_pInner->AddRef();
    }

    // The refusals given so far, in order.
    std::vector<EStreamSendResult> Refused()
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        return m_vecRefused;
    }

    int AddRef() override
    {
        std::lock_guard<std::mutex> l(m_RefMutex);
        return ++m_nRef;
    }
    int Release() override
    {
        int n;
        {
            std::lock_guard<std::mutex> l(m_RefMutex);
            n = --m_nRef;
        }
        if (n == 0)
            delete this;
        return n;
    }
    bool BInit() override { return m_pInner->BInit(); }
    EStreamTransportState UpdateConnection() override { return m_pInner->UpdateConnection(); }
    bool BGetOutgoingSignal(CTransportSignalMsg *pMsg) override { return m_pInner->BGetOutgoingSignal(pMsg); }
    bool BHandleTransportSignal(const CTransportSignalMsg &msg) override { return m_pInner->BHandleTransportSignal(msg); }
    bool BNeedsSignaling() override { return m_pInner->BNeedsSignaling(); }
    CUtlString GetDescription() override { return m_pInner->GetDescription(); }
    bool WaitForPackets(int nTimeoutMs) override { return m_pInner->WaitForPackets(nTimeoutMs); }
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override { return m_pInner->ReceivePacket(ppPacket); }
    bool BBindToPort(uint16 nPort) override { return m_pInner->BBindToPort(nPort); }
    uint16 GetBoundPort() override { return m_pInner->GetBoundPort(); }

    EStreamSendResult AdmitMessage(const CStreamPacket *pMessage, int nChannel, bool bReliable) override
    {
        EStreamSendResult e;
        if (nChannel == k_EStreamChannelControl && BTakeRefusal(StreamSendRefusals_t::k_EMessage, pMessage, &e))
            return e;
        return m_pInner->AdmitMessage(pMessage, nChannel, bReliable);
    }
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override
    {
        EStreamSendResult e;
        if (pPacket->GetPacketType() == k_EStreamPacketTypeReliableMessage && pPacket->GetChannel() == k_EStreamChannelControl &&
            BTakeRefusal(StreamSendRefusals_t::k_EDatagram, pPacket, &e))
            return e;
        return m_pInner->SendPacket(pPacket);
    }

private:
    ~CSendRefusingTransport() override { m_pInner->Release(); }

    // A control message's type is the first byte behind the packet header.
    bool BTakeRefusal(StreamSendRefusals_t::ELevel eLevel, const CStreamPacket *pPacket, EStreamSendResult *pResult)
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        if (m_Plan.m_eLevel != eLevel || m_Plan.m_vecResults.empty() || pPacket->GetPayloadSize() < 1 ||
            pPacket->GetPayload()[0] != (uint8)m_Plan.m_nControlType)
            return false;
        *pResult = m_Plan.m_vecResults.front();
        m_Plan.m_vecResults.erase(m_Plan.m_vecResults.begin());
        m_vecRefused.push_back(*pResult);
        return true;
    }

    IStreamTransport *m_pInner;
    std::mutex m_RefMutex;
    int m_nRef = 1;
    std::mutex m_Mutex;
    StreamSendRefusals_t m_Plan;
    std::vector<EStreamSendResult> m_vecRefused;
};

// While it lives, every stream connection created (by whichever program) runs over a refusing
// transport with the plan given here.
class CRefuseSendsOfNewConnections
{
public:
    explicit CRefuseSendsOfNewConnections(const StreamSendRefusals_t &plan) : m_Plan(plan)
    {
        SetStreamTransportWrapper(&CRefuseSendsOfNewConnections::Wrap, this);
    }
    ~CRefuseSendsOfNewConnections()
    {
        End();
        for (CSendRefusingTransport *p : m_vecTransports)
            p->Release();
    }
    CRefuseSendsOfNewConnections(const CRefuseSendsOfNewConnections &) = delete;
    CRefuseSendsOfNewConnections &operator=(const CRefuseSendsOfNewConnections &) = delete;

    // Connections created from now on keep their own transport; the refusing ones made so far
    // go on refusing.
    void End() { SetStreamTransportWrapper(nullptr, nullptr); }

    // The refusing transports made so far, oldest first (valid while this lives).
    std::vector<CSendRefusingTransport *> Transports()
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        return m_vecTransports;
    }
    // All refusals given by all of them.
    std::vector<EStreamSendResult> Refused()
    {
        std::vector<EStreamSendResult> v;
        for (CSendRefusingTransport *p : Transports())
            for (EStreamSendResult e : p->Refused())
                v.push_back(e);
        return v;
    }

private:
    static IStreamTransport *Wrap(IStreamTransport *pTransport, void *pContext)
    {
        CRefuseSendsOfNewConnections *pThis = (CRefuseSendsOfNewConnections *)pContext;
        CSendRefusingTransport *p = new CSendRefusingTransport(pTransport, pThis->m_Plan);
        p->AddRef();
        std::lock_guard<std::mutex> l(pThis->m_Mutex);
        pThis->m_vecTransports.push_back(p);
        return p;
    }

    StreamSendRefusals_t m_Plan;
    std::mutex m_Mutex;
    std::vector<CSendRefusingTransport *> m_vecTransports;
};
