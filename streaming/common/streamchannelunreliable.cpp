// The unreliable class of a channel: send once with expiry and nack resends, hold-time ordered
// delivery with give-up on old gaps, and FEC groups.
#include <algorithm>
#include <cstring>

#include "kbase/dbg.h"
#include "streaming/common/streamchannel.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamfec.h"
#include "streaming/common/streamsocket.h"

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
    return SendClassMessage(pPacket, false);
}

EStreamSendResult CStreamChannel::MakeUnreliableRoom(int32 cbPayload, uint32 nNow)
{
    EStreamSendResult eRoom = CheckRoom(m_UnreliableState.m_Outgoing, cbPayload);
    if (eRoom != k_EStreamSendResultWouldBlock)
        return eRoom;
    // Expired packets may be holding the room; failing that, sent ones kept only for resends.
    SendPendingUnreliable(false, nNow);
    eRoom = CheckRoom(m_UnreliableState.m_Outgoing, cbPayload);
    if (eRoom != k_EStreamSendResultWouldBlock)
        return eRoom;
    ReleaseOldestSentUnreliable(cbPayload);
    return CheckRoom(m_UnreliableState.m_Outgoing, cbPayload);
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

EStreamSendResult CStreamChannel::SendPendingUnreliable(bool bResend, uint32 nNow)
{
    CStreamClassState &st = m_UnreliableState;
    CStreamPacketWindow &out = st.m_Outgoing;
    uint32 E = 0x3333 + 2 * RTTMarginStreamTime(1.0f);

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
    const uint16 nCursorBefore = nCursor;
    EStreamSendResult eResult = k_EStreamSendResultOK;
    bool bZeroSent = false;
    uint16 nFirstZero = 0;
    // The unsent packets go to the socket in batches, in id order; the cursor ends on the first
    // one not sent, or one past the last.
    CStreamPacket *rgBatch[CStreamSocket::k_nMaxSendBatch];
    uint16 rgBatchIDs[CStreamSocket::k_nMaxSendBatch];
    while (nCursor != out.GetWindowEnd()) {
        int nBatch = 0;
        uint16 id = nCursor;
        for (; id != out.GetWindowEnd() && nBatch < CStreamSocket::k_nMaxSendBatch; ++id) {
            if (CStreamPacket *p = out.GetPacket(id)) {
                rgBatch[nBatch] = p;
                rgBatchIDs[nBatch++] = id;
            }
        }
        int nSent = 0;
        EStreamSendResult e = nBatch ? m_pSocket->SendPackets(m_pConnection, rgBatch, nBatch, &nSent) : k_EStreamSendResultOK;
        for (int i = 0; i < nSent; ++i) {
            rgBatch[i]->IncrementRetransmitCount();
            // Sent at stream time 0 exactly: the resend pass takes it for a nacked packet.
            if (rgBatch[i]->GetSendTime() == 0 && !bZeroSent) {
                bZeroSent = true;
                nFirstZero = rgBatchIDs[i];
            }
        }
        if (nSent < nBatch) {
            nCursor = rgBatchIDs[nSent];
            eResult = e;
            break;
        }
        nCursor = id;
    }
    st.m_nUnreliableSendCursor = nCursor;
    if (bResend && eResult == k_EStreamSendResultOK && st.m_bResendPending) {
        // Only the part of the window from the first marked packet needs the walk.
        uint16 nStart = out.GetWindowStart();
        uint16 id = st.m_nResendFrom;
        if ((uint16)(id - nStart) >= (uint16)(nCursorBefore - nStart))
            id = nStart;
        st.m_bResendPending = false;
        while (id != nCursorBefore) {
            int nBatch = 0;
            for (; id != nCursorBefore && nBatch < CStreamSocket::k_nMaxSendBatch; ++id) {
                CStreamPacket *p = out.GetPacket(id);
                if (p && p->GetSendTime() == 0) {
                    rgBatch[nBatch] = p;
                    rgBatchIDs[nBatch++] = id;
                }
            }
            if (nBatch == 0)
                break;
            int nSent = 0;
            EStreamSendResult e = m_pSocket->SendPackets(m_pConnection, rgBatch, nBatch, &nSent);
            for (int i = 0; i < nSent; ++i) {
                rgBatch[i]->IncrementRetransmitCount();
                if (rgBatch[i]->GetSendTime() == 0)
                    NoteResend(&st, rgBatchIDs[i]);
            }
            if (nSent < nBatch) {
                NoteResend(&st, rgBatchIDs[nSent]);
                eResult = e;
                break;
            }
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
    m_UnreliableState.m_Mutex.Lock();
    SendPendingUnreliable(true, nNow);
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
    if (!BDeliverRebuiltMessages())
        return;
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
        uint32 nLimit = m_nHoldTime.load() + RTTMarginStreamTime(0.5f);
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
    SendNack(&st, k_EStreamPacketTypeUnreliableNack, t, (uint16)(in.GetWindowStart() + nRun - 1));
    st.m_nNextAckTime = NextAckTime(nNow);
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
    CStreamPacket *rgBatch[CStreamSocket::k_nMaxSendBatch];
    while (!q.empty()) {
        int nBatch = 0;
        for (auto it = q.begin(); it != q.end() && nBatch < CStreamSocket::k_nMaxSendBatch; ++it)
            rgBatch[nBatch++] = *it;
        int nSent = 0;
        EStreamSendResult e = m_pSocket->SendPackets(m_pConnection, rgBatch, nBatch, &nSent);
        // Sent, or refused for good (lost): the queue lets go of it.
        int nDone = nSent < nBatch && e != k_EStreamSendResultWouldBlock ? nSent + 1 : nSent;
        for (int i = 0; i < nDone; ++i) {
            q.front()->Release();
            q.pop_front();
        }
        if (e == k_EStreamSendResultWouldBlock)
            break;
    }
}

void CStreamChannel::ResetFECReceive()
{
    CStreamFECReceiveState &r = m_FECReceive;
    if (r.m_cbCharged)
        m_pConnection->BChargeFECGroupBytes(-r.m_cbCharged);
    r.m_cbCharged = 0;
    r.m_bCollecting = false;
    // The storage of a usual group stays for the next one; a channel that saw one larger group
    // does not keep that for good.
    r.m_nArrivedRoom = 0;
    r.m_nIndexRoom = 0;
    if (r.m_Arrived.capacity() > CStreamFECReceiveState::k_cbKeptStore) {
        std::vector<uint8>().swap(r.m_Arrived);
        std::vector<uint16>().swap(r.m_ArrivedIndex);
        std::vector<uint8>().swap(r.m_Seen);
    } else {
        r.m_Arrived.clear();
        r.m_ArrivedIndex.clear();
        r.m_Seen.clear();
    }
    r.m_BlockPointers.clear();
    r.m_BlockMissing.clear();
}

bool CStreamChannel::BGrowFECGroup(int64 cbMore)
{
    if (!m_pConnection->BChargeFECGroupBytes(cbMore))
        return false;
    m_FECReceive.m_cbCharged += cbMore;
    return true;
}

void CStreamChannel::DropFECGroup(uint16 nGroup)
{
    CStreamFECReceiveState &r = m_FECReceive;
    int64 cbGroup = (int64)r.m_nBlockCount * r.m_nBlockSize;
    ResetFECReceive();
    r.m_bDropped = true;
    r.m_nDroppedGroup = nGroup;
    m_pConnection->NoteFECGroupDropped(m_nChannel, nGroup, cbGroup);
}

CStreamPacket *CStreamChannel::AssembleFECGroup(const CIPAndPort &adr)
{
    CStreamFECReceiveState &r = m_FECReceive;
    const int32 B = r.m_nBlockSize, k = r.m_nDataBlocks;
    auto BSeen = [&](int32 i) { return (r.m_Seen[i >> 3] >> (i & 7)) & 1; };
    bool bMissingData = false;
    for (int32 j = 0; j < k && !bMissingData; ++j)
        bMissingData = !BSeen(j);
    // A rebuild needs room for every block of the group (at most 255 of them); otherwise the
    // data blocks are all there and go straight to their places.
    int32 nPlaced = bMissingData ? r.m_nBlockCount : k;
    CStreamPacket *pMessage = new CStreamPacket;
    if (!pMessage->EnsureCapacity((int32)((int64)nPlaced * B + k_cbStreamPacketHeader))) {
        pMessage->Release();
        return nullptr;
    }
    pMessage->SetAddress(adr);
    memcpy(pMessage->GetData(), r.m_rgHeader, k_cbStreamPacketHeader);
    uint8 *pBlocks = pMessage->GetPayload();
    for (size_t a = 0; a < r.m_ArrivedIndex.size(); ++a) {
        int32 i = r.m_ArrivedIndex[a];
        if (i < nPlaced)
            memcpy(pBlocks + (size_t)i * B, r.m_Arrived.data() + a * B, B);
    }
    if (bMissingData) {
        r.m_BlockPointers.resize(nPlaced);
        r.m_BlockMissing.resize(nPlaced);
        for (int32 i = 0; i < nPlaced; ++i) {
            r.m_BlockPointers[i] = pBlocks + (size_t)i * B;
            r.m_BlockMissing[i] = !BSeen(i);
            if (r.m_BlockMissing[i])
                memset(r.m_BlockPointers[i], 0, B);
        }
        CStreamFEC *pFEC = CachedCoder(&r.m_pCoder, k, r.m_nRecoveryBlocks);
        int nResult = pFEC ? pFEC->Decode(r.m_BlockPointers.data(), r.m_BlockMissing.data(), nPlaced, B) : -1;
        if (nResult != 0) {
            // The group waits for more blocks; nothing points into the freed message.
            r.m_BlockPointers.clear();
            r.m_BlockMissing.clear();
            pMessage->Release();
            return nullptr;
        }
        m_pConnection->m_nFECRecoveredGroups.fetch_add(1, std::memory_order_relaxed);
    }
    pMessage->SetDataSize(r.m_nMessageSize + k_cbStreamPacketHeader);
    pMessage->SetFragment((uint16)r.m_nLowestBlock);
    pMessage->m_nFirstReceiveTime = r.m_nFirstReceiveTime;
    pMessage->m_nLastReceiveTime = r.m_nLastReceiveTime;
    return pMessage;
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
    if (r.m_bDropped && r.m_nDroppedGroup == nGroup)
        return;

    if (r.m_bCollecting && r.m_nGroup != nGroup)
        ResetFECReceive();
    if (!r.m_bCollecting) {
        // Refuse groups that cannot be decoded or that describe more than a packet of the
        // current size limit can carry.
        int64 k = ((int64)L + B - 1) / B;
        // A group of more than 255 blocks carries no recovery blocks (nothing to decode); block
        // indices are 16 bits.
        if ((m > 0 && k + m > 255) || k + m > 65535 || 21 + B > g_nStreamMTU.load() - 4 || (int64)L > k * B)
            return;
        r.m_bCollecting = true;
        r.m_bDropped = false;
        r.m_nGroup = nGroup;
        r.m_nMessageSize = L;
        r.m_nBlockSize = B;
        r.m_nDataBlocks = (int32)k;
        r.m_nRecoveryBlocks = m;
        r.m_nBlockCount = (int32)(k + m);
        memcpy(r.m_rgHeader, pPacket->GetData(), k_cbStreamPacketHeader);
        r.m_nLowestBlock = pPacket->GetFragment();
        r.m_nFirstReceiveTime = 0;
        // One bit per block: at most 8 KiB, counted like the blocks.
        size_t cbSeen = ((size_t)r.m_nBlockCount + 7) / 8;
        if (!BGrowFECGroup((int64)cbSeen)) {
            DropFECGroup(nGroup);
            return;
        }
        r.m_Seen.assign(cbSeen, 0);
    }
    int32 i = pPacket->GetFragment();
    if (i >= r.m_nBlockCount)
        return;
    if (i < r.m_nLowestBlock) {
        memcpy(r.m_rgHeader, pPacket->GetData(), k_cbStreamPacketHeader);
        r.m_nLowestBlock = i;
    }
    if (r.m_nFirstReceiveTime == 0)
        r.m_nFirstReceiveTime = pPacket->m_nLastReceiveTime;
    r.m_nLastReceiveTime = pPacket->m_nLastReceiveTime;
    if (cbPayload != r.m_nBlockSize + 8)
        return;
    // A block index that has already arrived is not counted again.
    if ((r.m_Seen[i >> 3] >> (i & 7)) & 1)
        return;

    // The store grows by doubling, within the group's own size and the connection's budget.
    size_t cbBlock = (size_t)r.m_nBlockSize;
    size_t cbNeeded = (r.m_ArrivedIndex.size() + 1) * cbBlock;
    if (cbNeeded > r.m_nArrivedRoom) {
        size_t cbGroup = (size_t)r.m_nBlockCount * cbBlock;
        size_t cbNew = std::min(std::max(cbNeeded, 2 * r.m_nArrivedRoom), cbGroup);
        size_t nIndexNew = cbNew / cbBlock;
        int64 cbMore = (int64)(cbNew - r.m_nArrivedRoom) + (int64)(nIndexNew * sizeof(uint16)) - (int64)(r.m_nIndexRoom * sizeof(uint16));
        if (!BGrowFECGroup(cbMore)) {
            DropFECGroup(nGroup);
            return;
        }
        // Storage kept from an earlier group may already hold the room.
        r.m_Arrived.reserve(cbNew);
        r.m_ArrivedIndex.reserve(nIndexNew);
        r.m_nArrivedRoom = cbNew;
        r.m_nIndexRoom = nIndexNew;
    }
    r.m_Arrived.insert(r.m_Arrived.end(), pHdr + 8, pHdr + 8 + cbBlock);
    r.m_ArrivedIndex.push_back((uint16)i);
    r.m_Seen[i >> 3] |= (uint8)(1u << (i & 7));
    if ((int32)r.m_ArrivedIndex.size() < r.m_nDataBlocks)
        return;

    CStreamPacket *pMessage = AssembleFECGroup(pPacket->GetAddress());
    if (!pMessage)
        return;
    r.m_nLastCompletedGroup = nGroup;
    ResetFECReceive();
    HoldRebuiltMessage(pMessage);
}

void CStreamChannel::HoldRebuiltMessage(CStreamPacket *pMessage)
{
    if (m_FECRebuilt.size() >= k_nMaxRebuiltMessages) {
        pMessage->Release();
        return;
    }
    m_FECRebuilt.push_back(pMessage);
    m_UnreliableState.m_bPending = true;
}

bool CStreamChannel::BDeliverRebuiltMessages()
{
    while (!m_FECRebuilt.empty()) {
        CStreamPacket *pMessage = m_FECRebuilt.front();
        m_FECRebuilt.pop_front();
        DeliverMessage(pMessage);
        if (m_pConnection->IsClosed())
            return false;
    }
    return true;
}
