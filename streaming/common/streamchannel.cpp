// Channels: windows, fragmentation and reassembly, and the reliable class (in-order delivery,
// cumulative acks, selective nacks, timed resends).
#include "streaming/common/streamchannel.h"

#include "kbase/dbg.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamfec.h"
#include "streaming/common/streamsocket.h"

CStreamChannel::CStreamChannel(CStreamConnection *pConnection, CStreamSocket *pSocket, uint8 nChannel, uint32 nNow)
    : m_pSocket(pSocket), m_pConnection(pConnection), m_nChannel(nChannel)
{
    m_ReliableState.m_nNextAckTime = nNow;
    m_UnreliableState.m_nNextAckTime = nNow;
    m_ReliableState.m_Incoming.SetSharedCounter(&pConnection->m_nBufferedIncomingPackets);
    m_UnreliableState.m_Incoming.SetSharedCounter(&pConnection->m_nBufferedIncomingPackets);
}

CStreamChannel::~CStreamChannel()
{
    for (CStreamPacket *p : m_FECSend.m_SendQueue)
        p->Release();
    for (CStreamPacket *p : m_FECRebuilt)
        p->Release();
    ResetFECReceive();
    CStreamFEC::Free(m_FECSend.m_pCoder);
    CStreamFEC::Free(m_FECReceive.m_pCoder);
}

CStreamPacket *CStreamChannel::CreatePacket(uint8 nType)
{
    CStreamPacket *p = new CStreamPacket;
    p->SetAddress(m_pConnection->GetRemoteAddress());
    p->WriteHeader(nType, m_pConnection->GetLocalID(), m_pConnection->GetRemoteID(), m_nChannel);
    return p;
}

void CStreamChannel::PrepareHeader(CStreamPacket *pPacket, uint8 nType)
{
    pPacket->SetAddress(m_pConnection->GetRemoteAddress());
    pPacket->m_nFirstReceiveTime = 0;
    pPacket->WriteHeader(nType, m_pConnection->GetLocalID(), m_pConnection->GetRemoteID(), m_nChannel);
}

uint32 CStreamChannel::GetRTO() const
{
    uint32 rto = m_pConnection->GetLinkStats().GetSmoothedRTT();
    if (rto < 0x41)
        rto = 0x41;
    else if (rto > 0xCCC)
        rto = 0xCCC;
    return rto;
}

uint32 CStreamChannel::RTTMarginStreamTime(float flFactor) const
{
    float flMs = flFactor * (m_pConnection->GetLinkStats().GetRTTMeanMs() + 2.0f);
    return StreamTimeFromMilliseconds(flMs > 0 ? (uint32)flMs : 0);
}

uint32 CStreamChannel::NextAckTime(uint32 nNow) const
{
    uint32 rto = GetRTO();
    return nNow + (rto / 4 > 0x41 ? rto / 4 : 0x41);
}

EStreamSendResult CStreamChannel::CheckRoom(const CStreamPacketWindow &window, int32 cbPayload) const
{
    int32 p = StreamFragmentPayloadLimit();
    int64 nPackets = cbPayload <= p ? 1 : 1 + (int64)(cbPayload - 1) / p;
    if (nPackets > CStreamPacketWindow::kMaxWindowSize)
        return k_EStreamSendResultTooBig;
    // The last id of the message must stay within 0x3FFF of the window start.
    if ((int64)window.GetWindowSize() + nPackets > CStreamPacketWindow::kMaxWindowSize)
        return k_EStreamSendResultWouldBlock;
    return k_EStreamSendResultOK;
}

EStreamSendResult CStreamChannel::QueuePacket(CStreamPacketWindow *pWindow, CStreamPacket *pPacket, uint32 nNow)
{
    pPacket->SetSendTime(nNow);
    pPacket->SetPacketID(pWindow->GetWindowEnd());
    int32 p = StreamFragmentPayloadLimit();
    int32 cbPayload = pPacket->GetPayloadSize();
    if (cbPayload <= p) {
        pWindow->AddPacket(pPacket);
        return k_EStreamSendResultOK;
    }
    int32 nFollowers = (pPacket->GetSize() - 14) / p;
    pPacket->SetFragment((uint16)nFollowers);
    pWindow->AddPacket(pPacket);
    uint8 nType = pPacket->GetPacketType();
    uint8 nFragType = nType == k_EStreamPacketTypeUnreliableMessage ? k_EStreamPacketTypeUnreliableMessageFragment
                      : nType == k_EStreamPacketTypeReliableMessage ? k_EStreamPacketTypeReliableMessageFragment
                                                                     : 0;
    AssertMsg(nFragType != 0, "Unexpected packet type needs fragmentation");
    const uint8 *pSrc = pPacket->GetPayload() + p;
    int32 cbRemaining = cbPayload - p;
    for (int32 i = 0; i < nFollowers; ++i) {
        CStreamPacket *pFrag = new CStreamPacket;
        pFrag->SetAddress(pPacket->GetAddress());
        memcpy(pFrag->GetData(), pPacket->GetData(), k_cbStreamPacketHeader);
        pFrag->SetPacketType(nFragType);
        pFrag->SetFragment((uint16)i);
        int32 cb = cbRemaining < p ? cbRemaining : p;
        memcpy(pFrag->GetPayload(), pSrc, cb);
        pFrag->SetDataSize(k_cbStreamPacketHeader + cb);
        pSrc += cb;
        cbRemaining -= cb;
        pFrag->SetSendTime(nNow);
        pFrag->SetPacketID(pWindow->GetWindowEnd());
        pWindow->AddPacket(pFrag);
        pFrag->Release();
    }
    pPacket->SetDataSize(g_nStreamMTU.load() - 4);
    return k_EStreamSendResultOK;
}

EStreamSendResult CStreamChannel::SendReliable(CStreamPacket *pPacket) { return SendClassMessage(pPacket, true); }

EStreamSendResult CStreamChannel::SendClassMessage(CStreamPacket *pPacket, bool bReliable)
{
    CStreamClassState &st = bReliable ? m_ReliableState : m_UnreliableState;
    int64 cbPayload = pPacket->GetPayloadSize();
    if (cbPayload < 0 || cbPayload > 65535ll * StreamFragmentPayloadLimit())
        return k_EStreamSendResultTooBig;
    st.m_Mutex.Lock();
    // One clock reading serves the enqueue time and expiry; the socket stamps each batch as it goes.
    uint32 nNow = GetStreamTimestamp();
    EStreamSendResult e =
        bReliable ? CheckRoom(st.m_Outgoing, (int32)cbPayload) : MakeUnreliableRoom((int32)cbPayload, nNow);
    if (e == k_EStreamSendResultOK) {
        PrepareHeader(pPacket, bReliable ? k_EStreamPacketTypeReliableMessage : k_EStreamPacketTypeUnreliableMessage);
        QueuePacket(&st.m_Outgoing, pPacket, nNow);
        e = bReliable ? SendPendingReliable(nNow, true) : SendPendingUnreliable(false, nNow);
    }
    st.m_Mutex.Unlock();
    return e;
}

EStreamSendResult CStreamChannel::SendPendingReliable(uint32 nNow, bool bOnlyNew)
{
    CStreamClassState &st = m_ReliableState;
    CStreamPacketWindow &w = st.m_Outgoing;
    uint32 rto = GetRTO();
    uint32 nLimit = rto + rto / 4;
    uint16 nEnd = w.GetWindowEnd();
    uint16 &nUnsent = st.m_nReliableUnsentCursor;
    if ((uint16)(nUnsent - w.GetWindowStart()) > w.GetWindowSize())
        nUnsent = w.GetWindowStart();
    // The packets due go to the socket in batches, in id order; the cursor passes an id once it
    // is sent or needs nothing.
    CStreamPacket *rgBatch[CStreamSocket::k_nMaxSendBatch];
    uint16 rgBatchIDs[CStreamSocket::k_nMaxSendBatch];
    int nBatch = 0;
    for (uint16 id = bOnlyNew ? nUnsent : w.GetWindowStart();; ++id) {
        bool bEnd = id == nEnd;
        if (!bEnd) {
            CStreamPacket *p = w.GetPacket(id);
            bool bDue = p && (p->GetRetransmitCount() == 0 || p->GetSendTime() == 0 ||
                              (int32)(nNow - p->GetSendTime()) > (int32)nLimit);
            if (bDue) {
                rgBatch[nBatch] = p;
                rgBatchIDs[nBatch++] = id;
            } else if (nBatch == 0) {
                nUnsent = (uint16)(id + 1);
            }
            if (nBatch < CStreamSocket::k_nMaxSendBatch)
                continue;
        }
        if (nBatch > 0) {
            int nSent = 0;
            EStreamSendResult e = m_pSocket->SendPackets(m_pConnection, rgBatch, nBatch, &nSent);
            for (int i = 0; i < nSent; ++i)
                rgBatch[i]->IncrementRetransmitCount();
            if (nSent < nBatch) {
                nUnsent = rgBatchIDs[nSent];
                return e == k_EStreamSendResultWouldBlock ? k_EStreamSendResultOK : e;
            }
            nUnsent = bEnd ? nEnd : (uint16)(id + 1);
            nBatch = 0;
        }
        if (bEnd)
            return k_EStreamSendResultOK;
    }
}

void CStreamChannel::ReceiveDataPacket(CStreamClassState *pState, CStreamPacket *pPacket)
{
    pState->m_bPending = true;
    if (pState->m_nLatestPeerSendTime == 0 || StreamTimeBefore(pState->m_nLatestPeerSendTime, pPacket->GetSendTime())) {
        pState->m_nLatestPeerSendTime = pPacket->GetSendTime();
        pState->m_nLatestPeerReceiveTime = pPacket->m_nLastReceiveTime;
    }
    CStreamPacketWindow &in = pState->m_Incoming;
    if (STREAM_OLDER_PACKET_ID(pPacket->GetPacketID(), in.GetWindowStart())) {
        pState->m_bAckNeeded = true;
        return;
    }
    // The peer fills these windows: past the connection's bound, packets are dropped (the
    // reliable sender resends them once there is room again).
    if (m_pConnection->m_nBufferedIncomingPackets.load(std::memory_order_relaxed) >= CStreamConnection::k_nMaxBufferedIncomingPackets)
        return;
    if (in.AddPacket(pPacket)) {
        uint8 d = pPacket->GetRetransmitCount();
        if (d > 1)
            m_pConnection->GetLinkStats().m_PacketCounter.Add(pPacket->m_nLastReceiveTime, d - 1, true);
    }
}

void CStreamChannel::DeliverMessage(CStreamPacket *pMessage)
{
    m_pConnection->DeliverReceivedMessage(pMessage);
    pMessage->Release();
}

void CStreamChannel::SendAck()
{
    CStreamClassState &st = m_ReliableState;
    CStreamPacket *p = CreatePacket(k_EStreamPacketTypeReliableAck);
    p->SetPacketID(st.m_nPendingAckID);
    // The echo leaves out the time the peer's packet waited here, up to the ack's own send time:
    // it is made from the reading the ack is stamped with, taken as it goes.
    const uint32 nSendTime = GetStreamTimestamp();
    StreamWriteU32(p->GetPayload(), st.m_nLatestPeerSendTime + (nSendTime - st.m_nLatestPeerReceiveTime));
    p->SetDataSize(17);
    m_pSocket->SendPacketStamped(m_pConnection, p, nSendTime);
    p->Release();
}

void CStreamChannel::SendNack(CStreamClassState *pState, uint8 nType, uint16 t, uint16 nCumulative)
{
    CStreamPacketWindow &in = pState->m_Incoming;
    CStreamPacket *p = CreatePacket(nType);
    p->SetPacketID(t);
    StreamWriteU32(p->GetPayload(), pState->m_nLatestPeerSendTime);
    StreamWriteU16(p->GetPayload() + 4, nCumulative);
    int32 nBits = (uint16)(in.GetWindowEnd() - t);
    if (nBits > 320)
        nBits = 320;
    uint8 *pBitmap = p->GetData() + 19;
    int32 cbBitmap = (nBits + 7) / 8;
    memset(pBitmap, 0, cbBitmap);
    for (int32 j = 0; j < nBits; ++j)
        if (in.GetPacket((uint16)(t + j)))
            pBitmap[j >> 3] |= (uint8)(1u << (j & 7));
    p->SetDataSize(19 + cbBitmap);
    m_pSocket->SendPacket(m_pConnection, p);
    p->Release();
}

void CStreamChannel::ProcessReliable(uint32 nNow)
{
    CStreamClassState &st = m_ReliableState;
    if (!st.m_bPending)
        return;
    st.m_bPending = false;
    CStreamPacketWindow &in = st.m_Incoming;

    uint32 nRetransmits = 0;
    for (;;) {
        bool bDropped = false;
        CStreamPacket *pMsg = in.PopMessage(&nRetransmits, &bDropped);
        if (pMsg)
            DeliverMessage(pMsg);
        else if (!bDropped)
            break;
        if (m_pConnection->IsClosed())
            return;
    }
    if (nRetransmits)
        m_pConnection->GetLinkStats().m_PacketCounter.Add(nNow, nRetransmits, true);

    uint16 f = (uint16)(in.GetWindowStart() - 1 + in.CountPresentFromStart());
    if (f != st.m_nPendingAckID) {
        Assert(STREAM_OLDER_PACKET_ID(st.m_nPendingAckID, f));
        st.m_nPendingAckID = f;
        st.m_bAckNeeded = true;
    }
    bool bSent = false;
    if (st.m_bAckNeeded) {
        if (StreamTimeBefore(nNow, st.m_nNextAckTime)) {
            st.m_bPending = true;
        } else {
            SendAck();
            st.m_bAckNeeded = false;
            bSent = true;
        }
    }
    if (in.GetPacketCount() > 0) {
        bool bGap = false, bDue = false, bHaveT = false;
        uint16 t = 0;
        for (uint16 id = in.GetWindowStart(); id != in.GetWindowEnd(); ++id) {
            CStreamPacket *p = in.GetPacket(id);
            if (!p) {
                bGap = true;
                continue;
            }
            if (!bGap)
                continue;
            if (!bHaveT) {
                bHaveT = true;
                t = id;
            }
            if ((int32)(nNow - p->m_nLastReceiveTime) > 0x41) {
                bDue = true;
                break;
            }
        }
        if (bDue) {
            if (StreamTimeBefore(nNow, st.m_nNextAckTime)) {
                st.m_bPending = true;
            } else {
                SendNack(&st, k_EStreamPacketTypeReliableNack, t, st.m_nPendingAckID);
                bSent = true;
            }
        } else if (bHaveT) {
            st.m_bPending = true;
        }
    }
    if (bSent)
        st.m_nNextAckTime = NextAckTime(nNow);
}

void CStreamChannel::HandleAck(CStreamPacket *pPacket, uint32 nNow)
{
    // An ack carries its 4-byte echo; one without it is not produced by this protocol.
    if (pPacket->GetSize() < 17)
        return;
    m_pConnection->OnRTTSample(StreamReadU32(pPacket->GetPayload()), pPacket->GetSendTime(), nNow);
    m_ReliableState.m_Mutex.Lock();
    m_ReliableState.m_Outgoing.RemoveThrough(pPacket->GetPacketID());
    m_ReliableState.m_Mutex.Unlock();
}

void CStreamChannel::HandleNack(CStreamClassState *pState, CStreamPacket *pPacket, uint32 nNow)
{
    if (pState->m_nLatestAckTime != 0 && StreamTimeBefore(pPacket->GetSendTime(), pState->m_nLatestAckTime))
        return;
    pState->m_nLatestAckTime = pPacket->GetSendTime();
    bool bUnreliable = pState == &m_UnreliableState;

    pState->m_Mutex.Lock();
    CStreamPacketWindow &out = pState->m_Outgoing;
    uint32 m = RTTMarginStreamTime(0.75f);
    uint32 d = nNow - (m < 0xCCC ? m : 0xCCC);
    uint16 nNackID = pPacket->GetPacketID();
    int32 cbPayload = pPacket->GetPayloadSize();
    if (cbPayload > 0 && cbPayload < 6) {
        pState->m_Mutex.Unlock();
        return;
    }
    auto MarkForResend = [&](CStreamPacket *p) {
        if (p && p->GetRetransmitCount() != 0 && p->GetSendTime() != 0 && !StreamTimeAfter(p->GetSendTime(), d)) {
            p->SetSendTime(0);
            NoteResend(pState, p->GetPacketID());
        }
    };
    if (cbPayload >= 6) {
        uint32 nEcho = StreamReadU32(pPacket->GetPayload());
        if (StreamTimeAfter(nEcho, d))
            d = nEcho;
        out.RemoveThrough(StreamReadU16(pPacket->GetPayload() + 4));
        const uint8 *pBitmap = pPacket->GetData() + 19;
        int32 cbBitmap = pPacket->GetSize() - 19;
        for (int32 i = 0; i < cbBitmap; ++i) {
            uint8 b = pBitmap[i];
            if (!b)
                continue;
            uint16 nBase = (uint16)(nNackID + 8 * i);
            for (int j = 0; j < 8 && (b >> j) != 0; ++j) {
                uint16 id = (uint16)(nBase + j);
                if (b & (1u << j)) {
                    if (bUnreliable && !STREAM_OLDER_PACKET_ID(id, pState->m_nUnreliableSendCursor))
                        continue;
                    out.RemovePacket(id);
                } else {
                    MarkForResend(out.GetPacket(id));
                }
            }
        }
    }
    uint16 nStart = out.GetWindowStart();
    uint16 n = (uint16)(nNackID - nStart);
    if ((int16)n > 0) {
        if (n > out.GetWindowSize())
            n = out.GetWindowSize();
        for (uint16 i = 0; i < n; ++i)
            MarkForResend(out.GetPacket((uint16)(nStart + i)));
    }
    pState->m_Mutex.Unlock();
}

void CStreamChannel::Update(uint32 nNow)
{
    ProcessReliable(nNow);
    if (m_pConnection->IsClosed())
        return;
    ProcessUnreliable(nNow);
    if (m_pConnection->IsClosed())
        return;
    m_ReliableState.m_Mutex.Lock();
    SendPendingReliable(nNow);
    m_ReliableState.m_Mutex.Unlock();
    m_UnreliableState.m_Mutex.Lock();
    SendPendingUnreliable(false, nNow);
    FlushSendQueue();
    m_UnreliableState.m_Mutex.Unlock();
}
