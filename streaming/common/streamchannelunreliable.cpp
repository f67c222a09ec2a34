// The unreliable class of a channel: send once with expiry and nack resends, hold-time ordered
// delivery with give-up on old gaps, and FEC groups.
#include "kbase/dbg.h"
#include "streaming/common/streamchannel.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamfec.h"
#include "streaming/common/streamsocket.h"

static uint32 MsToStreamTime(float flMs) { return StreamTimeFromMilliseconds(flMs > 0 ? (uint32)flMs : 0); }

// The coder held in *ppCoder when it has k data and m recovery blocks; otherwise a new one for
// that shape replaces it. Null when the shape has no coder.
static CStreamFEC *CachedCoder(CStreamFEC **ppCoder, int32 k, int32 m)
{
    CStreamFEC *p = *ppCoder;
    if (p && p->GetDataBlocks() == k && p->GetRecoveryBlocks() == m)
        return p;
    CStreamFEC::Free(p);
    *ppCoder = CStreamFEC::Create(k, m);
    return *ppCoder;
}

EStreamSendResult CStreamChannel::SendUnreliableMessage(CStreamPacket *pPacket)
{
    CStreamClassState &st = m_UnreliableState;
    int64 cbPayload = pPacket->GetPayloadSize();
    if (cbPayload < 0 || cbPayload > 65535ll * StreamFragmentPayloadLimit())
        return k_EStreamSendResultTooBig;
    st.m_Mutex.Lock();
    EStreamSendResult eRoom = CheckRoom(st.m_Outgoing, (int32)cbPayload);
    if (eRoom == k_EStreamSendResultWouldBlock) {
        // Expired packets may be holding the room; failing that, sent ones kept only for resends.
        SendPendingUnreliable(false);
        eRoom = CheckRoom(st.m_Outgoing, (int32)cbPayload);
        if (eRoom == k_EStreamSendResultWouldBlock) {
            ReleaseOldestSentUnreliable((int32)cbPayload);
            eRoom = CheckRoom(st.m_Outgoing, (int32)cbPayload);
        }
    }
    if (eRoom != k_EStreamSendResultOK) {
        st.m_Mutex.Unlock();
        return eRoom;
    }
    PrepareHeader(pPacket, k_EStreamPacketTypeUnreliableMessage);
    QueuePacket(&st.m_Outgoing, pPacket, GetStreamTimestamp());
    EStreamSendResult e = SendPendingUnreliable(false);
    st.m_Mutex.Unlock();
    return e;
}

void CStreamChannel::ReleaseOldestSentUnreliable(int32 cbPayload)
{
    CStreamClassState &st = m_UnreliableState;
    CStreamPacketWindow &out = st.m_Outgoing;
    const uint16 nCursor = st.m_nUnreliableSendCursor;
    // A cursor outside the window has nothing sent behind it to give up.
    if ((uint16)(nCursor - out.GetWindowStart()) > out.GetWindowSize())
        return;
    while (out.GetWindowStart() != nCursor && CheckRoom(out, cbPayload) == k_EStreamSendResultWouldBlock)
        out.DropFront();
}

EStreamSendResult CStreamChannel::SendPendingUnreliable(bool bResend)
{
    CStreamClassState &st = m_UnreliableState;
    CStreamPacketWindow &out = st.m_Outgoing;
    uint32 nNow = GetStreamTimestamp();
    uint32 E = 0x3333 + 2 * MsToStreamTime(m_pConnection->GetLinkStats().GetRTTMeanMs() + 2.0f);

    // Expiry. A slot that a nack already emptied has nothing left to keep.
    while (out.GetWindowStart() != out.GetWindowEnd()) {
        uint16 nStart = out.GetWindowStart();
        if (out.GetPacket(nStart) && !StreamTimeBefore(out.GetWindowTimestampByID(nStart) + E, nNow))
            break;
        out.DropFront();
    }
    uint16 nCursor = st.m_nUnreliableSendCursor;
    if ((uint16)(out.GetWindowEnd() - out.GetWindowStart()) < (uint16)(nCursor - out.GetWindowStart()))
        nCursor = out.GetWindowStart();
    uint16 nCursorBefore = nCursor;
    EStreamSendResult eResult = k_EStreamSendResultOK;
    bool bZeroSent = false;
    uint16 nFirstZero = 0;
    for (; nCursor != out.GetWindowEnd(); ++nCursor) {
        CStreamPacket *p = out.GetPacket(nCursor);
        if (!p)
            continue;
        EStreamSendResult e = m_pSocket->SendPacket(m_pConnection, p);
        if (e != k_EStreamSendResultOK) {
            eResult = e;
            break;
        }
        p->IncrementRetransmitCount();
        // Sent at stream time 0 exactly: the resend pass takes it for a nacked packet.
        if (p->GetSendTime() == 0 && !bZeroSent) {
            bZeroSent = true;
            nFirstZero = nCursor;
        }
    }
    st.m_nUnreliableSendCursor = nCursor;
    if (bResend && eResult == k_EStreamSendResultOK && st.m_bResendPending) {
        // Only the part of the window from the first marked packet needs the walk.
        uint16 nStart = out.GetWindowStart();
        uint16 id = st.m_nResendFrom;
        if ((uint16)(id - nStart) >= (uint16)(nCursorBefore - nStart))
            id = nStart;
        st.m_bResendPending = false;
        for (; id != nCursorBefore; ++id) {
            CStreamPacket *p = out.GetPacket(id);
            if (!p || p->GetSendTime() != 0)
                continue;
            EStreamSendResult e = m_pSocket->SendPacket(m_pConnection, p);
            if (e != k_EStreamSendResultOK) {
                NoteResend(&st, id);
                eResult = e;
                break;
            }
            p->IncrementRetransmitCount();
            if (p->GetSendTime() == 0)
                NoteResend(&st, id);
        }
    }
    if (bZeroSent)
        NoteResend(&st, nFirstZero);
    return eResult == k_EStreamSendResultWouldBlock ? k_EStreamSendResultOK : eResult;
}

void CStreamChannel::NoteResend(CStreamClassState *pState, uint16 nID)
{
    if (!pState->m_bResendPending || STREAM_OLDER_PACKET_ID(nID, pState->m_nResendFrom))
        pState->m_nResendFrom = nID;
    pState->m_bResendPending = true;
}

void CStreamChannel::FlushUnreliable(uint32 nNow)
{
    (void)nNow;
    m_UnreliableState.m_Mutex.Lock();
    SendPendingUnreliable(true);
    m_UnreliableState.m_Mutex.Unlock();
}

uint32 CStreamChannel::GetUnreliableQueueDelay()
{
    CStreamClassState &st = m_UnreliableState;
    st.m_Mutex.Lock();
    uint32 nDelay = 0;
    CStreamPacket *p = st.m_Outgoing.GetPacket(st.m_nUnreliableSendCursor);
    if (p)
        nDelay = GetStreamTimestamp() - st.m_Outgoing.GetWindowTimestampByID(st.m_nUnreliableSendCursor);
    st.m_Mutex.Unlock();
    return nDelay;
}

void CStreamChannel::ProcessUnreliable(uint32 nNow)
{
    CStreamClassState &st = m_UnreliableState;
    if (!st.m_bPending)
        return;
    st.m_bPending = false;
    CStreamPacketWindow &in = st.m_Incoming;
    if (in.GetPacketCount() == 0)
        return;

    for (;;) {
        for (;;) {
            bool bDropped = false;
            CStreamPacket *pMsg = in.PopMessage(nullptr, &bDropped);
            if (pMsg)
                DeliverMessage(pMsg);
            else if (!bDropped)
                break;
            if (m_pConnection->IsClosed())
                return;
        }
        // Followers whose first packet is gone.
        bool bDroppedFollowers = false;
        while (in.GetWindowSize() > 0) {
            CStreamPacket *p = in.GetPacket(in.GetWindowStart());
            if (!p || !p->IsFragment())
                break;
            in.DropFront();
            bDroppedFollowers = true;
        }
        if (bDroppedFollowers)
            continue;
        if (in.GetWindowSize() == 0)
            return;

        // Give up on gaps older than the hold time plus half a round trip.
        uint32 e = in.GetWindowTimestampByID((uint16)(in.GetWindowEnd() - 1));
        uint32 nLimit = m_nHoldTime.load() + MsToStreamTime(0.5f * (m_pConnection->GetLinkStats().GetRTTMeanMs() + 2.0f));
        Assert(in.GetWindowTimestampByID(in.GetWindowStart()) != 0);
        uint32 nWalked = 0, nMissing = 0;
        for (uint16 id = in.GetWindowStart(); id != in.GetWindowEnd(); ++id) {
            if (!StreamTimeBefore(in.GetWindowTimestampByID(id) + nLimit, e))
                break;
            ++nWalked;
            if (!in.GetPacket(id))
                ++nMissing;
        }
        if (nMissing)
            m_pConnection->GetLinkStats().m_PacketCounter.Add(nNow, nMissing, true);
        if (nWalked) {
            for (uint32 i = 0; i < nWalked; ++i)
                in.DropFront();
            continue;
        }
        break;
    }

    // Nack the gaps that are left.
    int32 nRun = in.CountPresentFromStart();
    if (nRun == in.GetWindowSize())
        return;
    if (StreamTimeBefore(nNow, st.m_nNextAckTime)) {
        st.m_bPending = true;
        return;
    }
    uint16 t = (uint16)(in.GetWindowStart() + nRun);
    while (t != in.GetWindowEnd() && !in.GetPacket(t))
        ++t;
    CStreamPacket *pT = in.GetPacket(t);
    if (pT && pT->GetRetransmitCount() == 1 && (int32)(nNow - pT->m_nLastReceiveTime) < 0x41) {
        st.m_bPending = true;
        return;
    }
    SendNack(&st, k_EStreamPacketTypeUnreliableNack, t, (uint16)(in.GetWindowStart() + nRun - 1), nNow);
    uint32 rto = GetRTO();
    st.m_nNextAckTime = nNow + (rto / 4 > 0x41 ? rto / 4 : 0x41);
}

// ---- FEC groups ----------------------------------------------------------------------------------

int CStreamChannel::EncodeFECGroup(CStreamPacket *pPacket, int nPercentage)
{
    uint16 nGroup = ++m_FECSend.m_nGroupCounter;
    pPacket->SetPacketID(nGroup);
    int32 L = pPacket->GetSize() - k_cbStreamPacketHeader;
    int32 nCap = (g_nStreamMTU.load() - 25) & ~15;
    int32 B = (pPacket->GetSize() + 10) & ~15;
    if (B > nCap)
        B = nCap;
    int32 k = (L + B - 1) / B;
    if (k > 65535)
        return -1; // block indices are 16 bits
    // The erasure coder takes at most 255 blocks: a larger message goes without recovery blocks.
    int32 m = (nPercentage * k + 99) / 100;
    if (k + m > 255)
        m = 0;
    std::vector<uint8 *> &blocks = m_FECSend.m_Blocks;
    blocks.resize(k + m);
    size_t nFirst = m_FECSend.m_SendQueue.size();
    for (int32 i = 0; i < k + m; ++i) {
        CStreamPacket *p = new CStreamPacket;
        p->SetAddress(pPacket->GetAddress());
        memcpy(p->GetData(), pPacket->GetData(), k_cbStreamPacketHeader);
        p->SetFragment((uint16)i);
        uint8 *pHdr = p->GetPayload();
        StreamWriteU32(pHdr, (uint32)L);
        StreamWriteU16(pHdr + 4, (uint16)B);
        StreamWriteU16(pHdr + 6, (uint16)m);
        uint8 *pBlock = pHdr + 8;
        memset(pBlock, 0, B);
        if (i < k) {
            int32 nOff = i * B;
            int32 cb = L - nOff < B ? L - nOff : B;
            memcpy(pBlock, pPacket->GetPayload() + nOff, cb);
        }
        p->SetDataSize(21 + B);
        blocks[i] = pBlock;
        m_FECSend.m_SendQueue.push_back(p);
    }
    (void)nFirst;
    if (m > 0) {
        if (CStreamFEC *pFEC = CachedCoder(&m_FECSend.m_pCoder, k, m))
            pFEC->Encode(blocks.data(), k + m, B);
    }
    return k + m;
}

EStreamSendResult CStreamChannel::SendUnreliableFEC(CStreamPacket *pPacket)
{
    CStreamClassState &st = m_UnreliableState;
    if (pPacket->GetSize() < k_cbStreamPacketHeader)
        return k_EStreamSendResultTooBig;
    st.m_Mutex.Lock();
    PrepareHeader(pPacket, k_EStreamPacketTypeUnreliableFEC);
    int n = EncodeFECGroup(pPacket, m_nFECPercentage.load());
    if (n >= 0)
        FlushSendQueue();
    st.m_Mutex.Unlock();
    return n < 0 ? k_EStreamSendResultTooBig : k_EStreamSendResultOK;
}

void CStreamChannel::FlushSendQueue()
{
    auto &q = m_FECSend.m_SendQueue;
    while (!q.empty()) {
        CStreamPacket *p = q.front();
        EStreamSendResult e = m_pSocket->SendPacket(m_pConnection, p);
        if (e == k_EStreamSendResultWouldBlock)
            break;
        q.pop_front();
        p->Release();
    }
}

void CStreamChannel::ResetFECReceive()
{
    CStreamFECReceiveState &r = m_FECReceive;
    if (r.m_pGroupPacket)
        r.m_pGroupPacket->Release();
    r.m_pGroupPacket = nullptr;
    r.m_BlockPointers.clear();
    r.m_BlockMissing.clear();
    r.m_nBlocksReceived = 0;
}

void CStreamChannel::ReceiveFEC(CStreamPacket *pPacket)
{
    CStreamFECReceiveState &r = m_FECReceive;
    uint16 nGroup = pPacket->GetPacketID();
    int32 cbPayload = pPacket->GetPayloadSize();
    if (!STREAM_NEWER_PACKET_ID(nGroup, r.m_nLastCompletedGroup) || cbPayload <= 8)
        return;
    const uint8 *pHdr = pPacket->GetPayload();
    int32 L = (int32)StreamReadU32(pHdr);
    int32 B = StreamReadU16(pHdr + 4);
    int32 m = StreamReadU16(pHdr + 6);
    if (L < 0 || B == 0)
        return;

    if (r.m_pGroupPacket && r.m_pGroupPacket->GetPacketID() != nGroup)
        ResetFECReceive();
    if (!r.m_pGroupPacket) {
        // The peer sizes this buffer: refuse groups that cannot be decoded or that describe more
        // than a packet of the current size limit can carry.
        int64 k = ((int64)L + B - 1) / B;
        // A group of more than 255 blocks carries no recovery blocks (nothing to decode); block
        // indices are 16 bits.
        if ((m > 0 && k + m > 255) || k + m > 65535 || 21 + B > g_nStreamMTU.load() - 4 || (int64)L > k * B)
            return;
        CStreamPacket *pGroup = new CStreamPacket;
        pGroup->SetAddress(pPacket->GetAddress());
        memcpy(pGroup->GetData(), pPacket->GetData(), k_cbStreamPacketHeader);
        int32 cbGroup = (int32)((k + m) * B + k_cbStreamPacketHeader);
        if (!pGroup->EnsureCapacity(cbGroup)) {
            pGroup->Release();
            return;
        }
        memset(pGroup->GetPayload(), 0, (size_t)(k + m) * B);
        pGroup->SetDataSize(L + k_cbStreamPacketHeader);
        r.m_pGroupPacket = pGroup;
        r.m_nMessageSize = L;
        r.m_nBlockSize = B;
        r.m_nDataBlocks = (int32)k;
        r.m_nRecoveryBlocks = m;
        r.m_nBlockCount = (int32)(k + m);
        r.m_nBlocksReceived = 0;
        r.m_BlockPointers.resize(k + m);
        r.m_BlockMissing.assign(k + m, 1);
        for (int32 i = 0; i < k + m; ++i)
            r.m_BlockPointers[i] = pGroup->GetPayload() + (size_t)i * B;
    }
    CStreamPacket *pGroup = r.m_pGroupPacket;
    int32 i = pPacket->GetFragment();
    if (i >= r.m_nBlockCount)
        return;
    if (i < pGroup->GetFragment())
        memcpy(pGroup->GetData(), pPacket->GetData(), k_cbStreamPacketHeader);
    if (pGroup->m_nFirstReceiveTime == 0)
        pGroup->m_nFirstReceiveTime = pPacket->m_nLastReceiveTime;
    pGroup->m_nLastReceiveTime = pPacket->m_nLastReceiveTime;
    if (cbPayload != r.m_nBlockSize + 8)
        return;
    if (r.m_BlockMissing[i]) {
        memcpy(r.m_BlockPointers[i], pHdr + 8, r.m_nBlockSize);
        r.m_BlockMissing[i] = 0;
        ++r.m_nBlocksReceived;
    }
    if (r.m_nBlocksReceived < r.m_nDataBlocks)
        return;
    bool bMissingData = false;
    for (int32 j = 0; j < r.m_nDataBlocks; ++j)
        if (r.m_BlockMissing[j]) {
            bMissingData = true;
            memset(r.m_BlockPointers[j], 0, r.m_nBlockSize);
        }
    if (bMissingData) {
        CStreamFEC *pFEC = CachedCoder(&r.m_pCoder, r.m_nDataBlocks, r.m_nRecoveryBlocks);
        int nResult = pFEC ? pFEC->Decode(r.m_BlockPointers.data(), r.m_BlockMissing.data(), r.m_nBlockCount, r.m_nBlockSize) : -1;
        if (nResult != 0)
            return;
        m_pConnection->m_nFECRecoveredGroups.fetch_add(1, std::memory_order_relaxed);
    }
    r.m_nLastCompletedGroup = nGroup;
    pGroup->AddRef();
    ResetFECReceive();
    DeliverMessage(pGroup);
}
