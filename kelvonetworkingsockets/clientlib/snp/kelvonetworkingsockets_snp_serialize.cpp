// The message protocol's packet assembly: fills one data packet's plaintext payload with the
// stop_waiting mark, an ack frame and as much queued data as fits (reliable retries first),
// sharing the byte budget between acks and data and cutting messages into segments. Runs
// inside SNP_SendPacket with the connection's lock held; nothing is allocated.
#include <algorithm>
#include <cstring>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"

namespace KelvoNetworkingSocketsLib {

namespace {
constexpr int k_cbMaxHdr = 13;
constexpr int k_cbAckFrameNoBlocks = 5;
constexpr int k_nMinAckBlocksReserved = 3;
constexpr int k_cbMinCutSegment = 16;
constexpr int k_nBlocksWithoutCountByte = 6;
constexpr uint8 k_leadAck16 = 0x98;
constexpr uint8 k_leadAckWidthBit = 0x08; // clear: the latest number takes 32 bits
// A latest number this far below the newest packet received goes in 32 bits: the sender
// widens 16 bits to the value nearest its next packet number, and that next number may lie
// well beyond the newest we received.
constexpr int64 k_nAckLatestWideLag = 0x4000;
constexpr uint8 k_leadLastSegment = 0x20;
constexpr uint8 k_sizeFormRest = 7;

} // namespace

// One segment being prepared: its header is encoded once, the size byte added when the segment
// is written.
struct SNPEncodedSegment
{
    CKelvoNetworkingMessage *m_pMsg = nullptr;
    int m_cbSegSize = 0;
    int m_nOffset = 0;
    uint8 m_cbHdr = 0;
    uint8 m_hdr[k_cbMaxHdr] = {};
    uint16 m_hSentReliableSegment = k_hSNPInvalid;
    bool m_bReliable = false;
};

// The segments of the packet being built, written into the payload as they are collected,
// behind the room reserved for the ack frame, and the byte budget left for them. A segment
// known to be the last (nothing can follow it) is written in size form 7 at once; otherwise
// each carries its size byte, and the last one loses it when the packet is finished.
struct SNPSegmentWriter
{
    int m_cbRemainingForSegments = 0;
    int m_cbReservedForAcks = 0; // the room held for the ack frame in front of the segments
    uint8 *m_pEnd = nullptr;
    uint8 *m_pLastLead = nullptr; // the lead byte of the last segment written
    bool m_bLastHasSizeByte = false;

    // Puts the last segment in size form 7; the end of the segments.
    uint8 *Finish()
    {
        if (m_pLastLead && m_bLastHasSizeByte) {
            // Its size byte sits right before its data: the data moves down by one.
            *m_pLastLead |= k_sizeFormRest;
            uint8 *pSizeByte = m_pLastLead + m_cbLastHdr;
            std::memmove(pSizeByte, pSizeByte + 1, size_t(m_pEnd - pSizeByte - 1));
            --m_pEnd;
            m_bLastHasSizeByte = false;
        }
        return m_pEnd;
    }
    int m_cbLastHdr = 0; // lead and header bytes of the last segment

    // Whole unreliable messages written and out of their queues, released together.
    void AddSent(CKelvoNetworkingMessage *pMsg)
    {
        if (m_nSent == k_nMaxSent)
            ReleaseSent();
        m_arSent[m_nSent++] = pMsg;
    }
    void ReleaseSent()
    {
        CKelvoNetworkingMessage::ReleaseMany(m_arSent, m_nSent);
        m_nSent = 0;
    }
    ~SNPSegmentWriter() { ReleaseSent(); }
    static constexpr int k_nMaxSent = 64;
    CKelvoNetworkingMessage *m_arSent[k_nMaxSent];
    int m_nSent = 0;
};

namespace {

uint16 EncodeAckDelay(int64 usecElapsed)
{
    AssertMsg(usecElapsed >= 0, "usecElapsedSinceLast >= 0");
    if (usecElapsed < 0)
        return 0;
    if (usecElapsed > k_usecSNPMaxAckDelayEncoded)
        return 0xFFFF;
    return uint16(usecElapsed >> 5);
}

void EncodeUnreliableSegmentHeader(SNPEncodedSegment &seg, CKelvoNetworkingMessage *pMsg, int cbSent,
                                   int64 nLastMsgNumForUnreliable)
{
    uint8 *p = seg.m_hdr + 1;
    const uint8 *pEnd = seg.m_hdr + k_cbMaxHdr - 1; // the size byte comes last
    uint8 lead = 0;
    if (nLastMsgNumForUnreliable == 0) {
        lead |= 0x10;
        p = WriteLE(p, uint64(pMsg->m_nMessageNumber), 4);
    } else {
        const int64 nDelta = pMsg->m_nMessageNumber - nLastMsgNumForUnreliable;
        AssertMsg(nDelta > 0, "pMsg->m_nMessageNumber > nLastMsgNumForUnreliable");
        if (nDelta != 1) {
            lead |= 0x10;
            p = WriteVarint(p, pEnd, uint64(nDelta));
        }
    }
    if (p && cbSent > 0) {
        lead |= 0x08;
        p = WriteVarint(p, pEnd, uint64(cbSent));
    }
    AssertMsg(p, "pHdr");
    seg.m_hdr[0] = lead;
    seg.m_cbHdr = uint8(p ? p - seg.m_hdr : 1);
    seg.m_pMsg = pMsg;
    seg.m_nOffset = cbSent;
    seg.m_cbSegSize = pMsg->m_cbSize - cbSent;
    seg.m_bReliable = false;
}

void EncodeReliableSegmentHeader(SNPEncodedSegment &seg, CKelvoNetworkingMessage *pMsg, int64 nBegin, int64 nEnd,
                                 int64 nLastReliableStreamPosEnd)
{
    uint8 *p = seg.m_hdr + 1;
    uint8 lead;
    if (nLastReliableStreamPosEnd == 0) {
        lead = 0x50;
        p = WriteLE(p, uint64(nBegin), 6);
    } else {
        const int64 nDelta = nBegin - nLastReliableStreamPosEnd;
        AssertMsg(nDelta >= 0, "nBegin >= nLastReliableStreamPosEnd");
        if (nDelta <= 0) {
            lead = 0x40;
        } else if (nDelta <= 0xFF) {
            lead = 0x48;
            p = WriteLE(p, uint64(nDelta), 1);
        } else if (nDelta <= 0xFFFF) {
            lead = 0x50;
            p = WriteLE(p, uint64(nDelta), 2);
        } else {
            lead = 0x58;
            p = WriteLE(p, uint64(nDelta), 4);
        }
    }
    AssertMsg(nBegin >= pMsg->m_snp.m_nReliableStreamPos, "nBegin >= pMsg->SNPSend_ReliableStreamPos()");
    AssertMsg(nEnd <= pMsg->m_snp.m_nReliableStreamPos + pMsg->m_cbSize,
              "nEnd <= pMsg->SNPSend_ReliableStreamPos() + pMsg->m_cbSize");
    AssertMsg(nEnd > nBegin, "cbSegData > 0");
    seg.m_hdr[0] = lead;
    seg.m_cbHdr = uint8(p - seg.m_hdr);
    seg.m_pMsg = pMsg;
    seg.m_nOffset = int(nBegin - pMsg->m_snp.m_nReliableStreamPos);
    seg.m_cbSegSize = int(nEnd - nBegin);
    seg.m_bReliable = true;
}

// Copies [nOffset, nOffset + cb) of a reliable message's stream image: header, then payload.
uint8 *CopyReliableImage(uint8 *p, const CKelvoNetworkingMessage *pMsg, int nOffset, int cb)
{
    const int cbHdr = pMsg->m_snp.m_cbReliableHeader;
    if (nOffset < cbHdr) {
        const int cbFromHdr = std::min(cb, cbHdr - nOffset);
        std::memcpy(p, pMsg->m_snp.m_reliableHeader + nOffset, size_t(cbFromHdr));
        p += cbFromHdr;
        cb -= cbFromHdr;
        nOffset += cbFromHdr;
    }
    if (cb > 0) {
        std::memcpy(p, static_cast<const uint8 *>(pMsg->m_pPayload) + (nOffset - cbHdr), size_t(cb));
        p += cb;
    }
    return p;
}
} // namespace

uint8 *CKelvoNetworkConnectionBase::SNP_WriteStopWaitingFrame(SNPSerializeHelper &helper, uint8 *p)
{
    const int64 nPktNum = SNP_StatsNextSendPktNum();
    const int64 nMinWaiting = m_senderState.m_nMinPktNumWaitingOnAck;
    AssertMsg(nPktNum - nMinWaiting > 0, "Told peer to stop acking up to %lld, but latest packet we have sent is %lld",
              (long long)nMinWaiting, (long long)nPktNum);
    if (helper.m_nLogLevelPacketDecode > k_ESpewLevel_Msg)
        SpewVerbose("[%s]   encode pkt %lld stop_waiting offset %lld = %lld", m_szDescription, (long long)nPktNum,
                    (long long)(nPktNum - nMinWaiting), (long long)nMinWaiting);
    const uint64 nOffset = uint64(std::max<int64>(nPktNum - nMinWaiting - 1, 0));
    int cb = 8;
    uint8 lead = 0x83;
    if (nOffset <= 0xFF) {
        cb = 1;
        lead = 0x80;
    } else if (nOffset <= 0xFFFF) {
        cb = 2;
        lead = 0x81;
    } else if (nOffset <= 0xFFFFFF) {
        cb = 3;
        lead = 0x82;
    }
    if (helper.m_pPayloadEnd - p < 1 + cb)
        return p;
    *p++ = lead;
    return WriteLE(p, nOffset, cb);
}

// One block's bytes as the frame carries them: a header byte with the low three bits of both
// counts (and a flag for each count above 7), then the upper bits of each such count as a
// varint. Written at p, which has room for cb = AckBlockSize(nAck, nNack) bytes.
static void EncodeAckBlock(uint8 *p, int cb, uint32 nAck, uint32 nNack)
{
    const uint8 *const pEnd = p + cb;
    *p++ = uint8(((nAck & 7) << 4) | (nAck > 7 ? 0x80 : 0) | (nNack & 7) | (nNack > 7 ? 0x08 : 0));
    if (nAck > 7)
        p = WriteVarint(p, pEnd, nAck >> 3);
    if (nNack > 7)
        WriteVarint(p, pEnd, nNack >> 3);
}

// The bytes of a block with these counts (1 for the common block, both counts at most 7).
static int AckBlockSize(uint32 nAck, uint32 nNack)
{
    return 1 + (nAck > 7 ? VarintSize(nAck >> 3) : 0) + (nNack > 7 ? VarintSize(nNack >> 3) : 0);
}

void CKelvoNetworkConnectionBase::SNP_CollectAckBlocks(SNPSerializeHelper &helper, int64 usecNow)
{
    helper.m_nBlocksCollected = helper.m_nBlocksRequired = 0;
    SSNPReceiverState &r = m_receiverState;
    if (r.m_mapPacketGaps.size() <= 1)
        return;
    const SSNPSenderState &s = m_senderState;
    const float flMTU = float(m_cbPacketSizeLimit);
    const int64 usecFullPacket =
        s.m_flTokenBucket >= flMTU
            ? usecNow
            : usecNow + int64((flMTU - s.m_flTokenBucket) / std::max(s.m_flSendRateBytesPerSec, 1.0f) * 1e6f);
    // With an ack due (TimeWhenFlushAcks, read here from the map known not to be empty), the
    // gaps up to the pending-ack position are required; INT64_MIN (below every packet number)
    // when none is.
    const int64 nDueStart =
        r.m_itPendingAck->second.m_usecWhenAckPrior <= usecNow ? int64(r.m_itPendingAck->first) : INT64_MIN;
    // Counted in locals, the pending-nack position too: the block stores would otherwise reload
    // them from the helper and the receiver each block.
    SNPAckBlock *const arBlocks = helper.m_arAckBlocks;
    SNPAckBlock *pBlock = arBlocks, *pRequiredEnd = arBlocks;
    uint8 *pBytes = helper.m_ackBlockBytes + sizeof(helper.m_ackBlockBytes);
    // The walk follows the gaps' own links (no tree steps); the pending-nack position is
    // compared by address and put back as an iterator at the end.
    using Gap = SSNPReceiverState::GapMap::value_type;
    const Gap *pPendingNack = &*r.m_itPendingNack;
    bool bNackMoved = false;
    // One block per gap before the sentinel, at most k_nSNPMaxAckBlocks: the walk ends with
    // the table, so every gap it visits has a next entry.
    SNPAckBlock *const pBlocksEnd = arBlocks + std::min(r.m_mapPacketGaps.size() - 1, size_t(k_nSNPMaxAckBlocks));
    // A frame's size is its fixed part, the count byte from the 7th block on, and the blocks'
    // bytes, counted as the blocks are: the first six blocks are collected in one pass, the
    // rest in a second that starts with the count byte.
    const Gap *pGap = &*r.m_mapPacketGaps.begin(), *pNext = pGap;
    int cbFrame = k_cbAckFrameNoBlocks;
    bool bNackNotDue = false; // collection stopped at a gap whose nack is not due yet
    for (int nPass = 0; nPass < 2 && !bNackNotDue; ++nPass) {
        SNPAckBlock *const pPassEnd =
            nPass == 0 ? std::min(pBlocksEnd, arBlocks + k_nBlocksWithoutCountByte) : pBlocksEnd;
        cbFrame += nPass;
        for (; pBlock != pPassEnd; pGap = pNext) {
            pNext = pGap->second.m_pNext;
            const int64 nNextBegin = pNext->first;
            // The common case first: the block's ack is due, so it is required (these blocks are
            // the table's first ones, counted after the walk), and a pending nack here is due
            // with it.
            if (nNextBegin <= nDueStart) {
                if (pGap == pPendingNack) {
                    pPendingNack = pNext;
                    bNackMoved = true;
                }
            } else if (pGap == pPendingNack) {
                if (pNext->second.m_usecWhenAckPrior > usecFullPacket && pGap->second.m_usecWhenOKToNack > usecNow) {
                    bNackNotDue = true;
                    break;
                }
                pPendingNack = pNext;
                bNackMoved = true;
                pRequiredEnd = pBlock + 1;
            } else if (pNext->second.m_usecWhenAckPrior <= usecFullPacket) {
                pRequiredEnd = pBlock + 1;
            }
            const int64 nGapEnd = pGap->second.m_nEnd;
            const uint32 nAck = uint32(nNextBegin - nGapEnd);
            const uint32 nNack = uint32(nGapEnd - pGap->first);
            // Each block goes in front of the older ones: the oldest n blocks, newest first, are
            // the last bytes of the array whatever n the frame ends up with.
            if ((nAck | nNack) <= 7) {
                *--pBytes = uint8((nAck << 4) | nNack);
                ++cbFrame;
            } else {
                const int cb = AckBlockSize(nAck, nNack);
                pBytes -= cb;
                EncodeAckBlock(pBytes, cb, nAck, nNack);
                cbFrame += cb;
            }
            pBlock->m_pAfter = pNext;
            pBlock->m_cbTotalEncodedSize = uint16(cbFrame);
            ++pBlock;
        }
    }
    // The position moved only along the walk: one search finds its iterator.
    if (bNackMoved)
        r.m_itPendingNack = r.m_mapPacketGaps.find(pPendingNack->first);
    // The blocks whose ack is due are those up to the gap at nDueStart (the keys rise along the
    // table): all of them when the newest collected is one.
    if (pBlock != arBlocks) {
        SNPAckBlock *const pDueEnd =
            pBlock[-1].m_pAfter->first <= nDueStart
                ? pBlock
                : std::partition_point(arBlocks, pBlock, [nDueStart](const SNPAckBlock &b) {
                      return b.m_pAfter->first <= nDueStart;
                  });
        pRequiredEnd = std::max(pRequiredEnd, pDueEnd);
    }
    helper.m_nBlocksCollected = int(pBlock - arBlocks);
    helper.m_nBlocksRequired = int(pRequiredEnd - arBlocks);
}

// The receiver's pending-ack and pending-nack positions after a frame that reported up to
// nAckEnd - 1 with blocks.
static void MovePendingPastAckFrame(SSNPReceiverState &r, int64 nAckEnd)
{
    const auto itSentinel = std::prev(r.m_mapPacketGaps.end());
    if (nAckEnd == itSentinel->first) {
        for (auto it = r.m_itPendingAck; it != r.m_mapPacketGaps.end(); ++it)
            it->second.m_usecWhenAckPrior = INT64_MAX;
        r.m_itPendingAck = r.m_itPendingNack = itSentinel;
        return;
    }
    auto it = r.m_itPendingAck;
    for (; it != itSentinel && it->first <= nAckEnd; ++it)
        it->second.m_usecWhenAckPrior = INT64_MAX;
    r.m_itPendingAck = it->second.m_usecWhenAckPrior == INT64_MAX ? itSentinel : it;
    while (r.m_itPendingNack != itSentinel && r.m_itPendingNack->first < nAckEnd)
        ++r.m_itPendingNack;
}

// Writes an ack frame's lead (leadBits besides the width bit) and its latest number: 32 bits
// when it lags the newest packet received by k_nAckLatestWideLag or more and bRoomForWide, else
// 16. Returns the end of what it wrote.
static uint8 *WriteAckLead(uint8 *p, uint8 leadBits, int64 nLatest, int64 nNewestReceived, bool bRoomForWide)
{
    const bool bWide = bRoomForWide && nNewestReceived - nLatest >= k_nAckLatestWideLag;
    *p++ = bWide ? uint8((k_leadAck16 | leadBits) & ~k_leadAckWidthBit) : uint8(k_leadAck16 | leadBits);
    return WriteLE(p, uint64(nLatest), bWide ? 4 : 2);
}

uint8 *CKelvoNetworkConnectionBase::SNP_WriteAckFrame(SNPSerializeHelper &helper, uint8 *p, const uint8 *pAckEnd,
                                                      int64 usecNow)
{
    if (pAckEnd - p < k_cbAckFrameNoBlocks)
        return p;
    SSNPReceiverState &r = m_receiverState;
    r.m_nReliablePktsSinceAck = 0;
    const auto itSentinel = std::prev(r.m_mapPacketGaps.end());
    const bool bLog = helper.m_nLogLevelPacketDecode > k_ESpewLevel_Verbose;
    if (r.m_mapPacketGaps.size() == 1) {
        const int64 nLatest = itSentinel->first - 1;
        *p++ = k_leadAck16;
        p = WriteLE(p, uint64(nLatest), 2);
        p = WriteLE(p, EncodeAckDelay(usecNow - itSentinel->second.m_usecWhenReceivedPktBefore), 2);
        if (bLog)
            SpewDebug("[%s]   encode pkt %lld last recv %lld (no loss)\n", m_szDescription,
                      (long long)SNP_StatsNextSendPktNum(), (long long)nLatest);
        itSentinel->second.m_usecWhenAckPrior = INT64_MAX;
        r.m_itPendingAck = itSentinel;
        return p;
    }
    int nBlocks = helper.m_nBlocksCollected;
    while (nBlocks > 0 && helper.m_arAckBlocks[nBlocks - 1].m_cbTotalEncodedSize > pAckEnd - p)
        --nBlocks;
    if (nBlocks == 0) {
        const auto itFirst = r.m_mapPacketGaps.begin();
        const int64 nLatest = itFirst->first - 1;
        p = WriteAckLead(p, 0, nLatest, itSentinel->first - 1, pAckEnd - p >= k_cbAckFrameNoBlocks + 2);
        p = WriteLE(p, EncodeAckDelay(usecNow - itFirst->second.m_usecWhenReceivedPktBefore), 2);
        if (bLog)
            SpewDebug("[%s]   encode pkt %lld last recv %lld (no blocks, actual last to ack=%lld)\n", m_szDescription,
                      (long long)SNP_StatsNextSendPktNum(), (long long)nLatest, (long long)(itSentinel->first - 1));
        if (itFirst == r.m_itPendingAck) {
            itFirst->second.m_usecWhenAckPrior = INT64_MAX;
            auto itNext = std::next(itFirst);
            r.m_itPendingAck = itNext->second.m_usecWhenAckPrior == INT64_MAX ? itSentinel : itNext;
        }
        return p;
    }
    uint8 *const pStart = p;
    const SNPAckBlock &newest = helper.m_arAckBlocks[nBlocks - 1];
    // The newest packet acknowledged, low 32 bits as the blocks name it.
    const uint32 nNewestLatest = uint32(newest.m_pAfter->first - 1);
    p = WriteAckLead(p, uint8(nBlocks <= k_nBlocksWithoutCountByte ? nBlocks : 7), newest.m_pAfter->first - 1,
                     itSentinel->first - 1, pAckEnd - p >= newest.m_cbTotalEncodedSize + 2);
    const int cbWide = int(p - pStart) - 3; // 2 more bytes when the latest number took 32 bits
    p = WriteLE(p, EncodeAckDelay(usecNow - newest.m_pAfter->second.m_usecWhenReceivedPktBefore), 2);
    if (nBlocks > k_nBlocksWithoutCountByte)
        *p++ = uint8(nBlocks);
    if (bLog)
        SpewDebug("[%s]   encode pkt %lld last recv %lld (%d blocks, actual last to ack=%lld)\n", m_szDescription,
                  (long long)SNP_StatsNextSendPktNum(), (long long)nNewestLatest, nBlocks,
                  (long long)(itSentinel->first - 1));
    // The blocks were encoded as they were collected, newest first at the end of the array:
    // the oldest nBlocks are its last bytes, and they fit (their frame size was checked above).
    const size_t cbBlocks = size_t(newest.m_cbTotalEncodedSize + cbWide - (p - pStart));
    std::memcpy(p, helper.m_ackBlockBytes + sizeof(helper.m_ackBlockBytes) - cbBlocks, cbBlocks);
    p += cbBlocks;
    for (int i = nBlocks - 1; bLog && i >= 0; --i) {
        // A block's gap is the entry after the block before it (the first gap for the oldest).
        const auto &after = *helper.m_arAckBlocks[i].m_pAfter;
        const auto &gap = i > 0 ? *helper.m_arAckBlocks[i - 1].m_pAfter : *r.m_mapPacketGaps.begin();
        const uint32 nAck = uint32(after.first - gap.second.m_nEnd);
        const uint32 nNack = uint32(gap.second.m_nEnd - gap.first);
        const int64 nAckEnd = int64(uint32(after.first - 1)) + 1;
        SpewDebug("[%s]   encode pkt %lld nack [%lld,%lld) ack [%lld,%lld) \n", m_szDescription,
                  (long long)SNP_StatsNextSendPktNum(), (long long)(nAckEnd - nAck - nNack),
                  (long long)(nAckEnd - nAck), (long long)(nAckEnd - nAck), (long long)nAckEnd);
    }
    AssertMsg(p == pStart + newest.m_cbTotalEncodedSize + cbWide, "pOut == pExpectedOutEnd");
    // The frame acknowledges up to the newest block's gap map entry, whose key is the full number.
    MovePendingPastAckFrame(r, newest.m_pAfter->first);
    return p;
}

// Writes the run of whole unreliable messages at the head of the lane's queue (the first is
// also the sender queue's head, whole, and fits), each numbered right after the one before it
// and fitting in what is left, while both queues hold them in the same order; takes the run out
// of both queues in one step and releases it. The first is numbered right after the packet's
// previous message, or (bNumbered: none before it in the packet) carries its number in the
// header the general steps give it. Returns the number of the run's last message.
static int64 WriteWholeUnreliableRun(SNPSegmentWriter &w, SSNPSenderState &s, SSNPSenderState::Lane &lane,
                                     bool bNumbered)
{
    CKelvoNetworkingMessage *const pFirst = lane.m_messagesQueued.m_pFirst;
    CKelvoNetworkingMessage *pMsg = pFirst, *pLast;
    uint8 *const pStart = w.m_pEnd;
    uint8 *p = pStart, *pLead = p;
    int cbRoom = w.m_cbRemainingForSegments;
    // The number the next message must have, kept in a local (the payload copies could alias
    // the messages' own); the run's count and bytes follow from its numbers and its end.
    int64 nNext = pFirst->m_nMessageNumber;
    // Whether pMsg goes on the run behind pLast.
    auto BFollows = [&] {
        return pMsg && cbRoom > 4 && pMsg == pLast->m_links.m_pNext && pMsg->m_nMessageNumber == nNext &&
               !(pMsg->m_nFlags & k_nKelvoNetworkingSend_Reliable) && 1 + pMsg->m_cbSize <= cbRoom;
    };
    bool bMore = true;
    // The header bytes of the first message beyond its lead (its number when it carries one).
    int cbFirstExtra = 0;
    if (bNumbered) {
        SNPEncodedSegment seg;
        EncodeUnreliableSegmentHeader(seg, pMsg, 0, 0);
        const int cbMsg = pMsg->m_cbSize;
        seg.m_hdr[0] |= uint8(k_leadLastSegment | (cbMsg >> 8));
        std::memcpy(p, seg.m_hdr, seg.m_cbHdr);
        cbFirstExtra = seg.m_cbHdr - 1;
        p += seg.m_cbHdr;
        *p++ = uint8(cbMsg);
        CopyMessageBytes(p, pMsg->m_pPayload, size_t(cbMsg));
        p += cbMsg;
        cbRoom -= seg.m_cbHdr + 1 + cbMsg;
        ++nNext;
        pLast = pMsg;
        pMsg = pMsg->m_linksSecondaryQueue.m_pNext;
        bMore = BFollows();
    }
    while (bMore) {
        const int cbMsg = pMsg->m_cbSize;
        pLead = p;
        // The lead (with the size's upper bits) and the size byte: the size's bytes swapped.
        WriteLE16(p, uint16(k_leadLastSegment | uint16(uint16(cbMsg) << 8 | uint16(cbMsg) >> 8)));
        CopyMessageBytes(p + 2, pMsg->m_pPayload, size_t(cbMsg));
        p += 2 + cbMsg;
        cbRoom -= cbMsg + 2;
        ++nNext;
        pLast = pMsg;
        pMsg = pMsg->m_linksSecondaryQueue.m_pNext;
        bMore = BFollows();
    }
    const int nRun = int(nNext - pFirst->m_nMessageNumber);
    // A lead and a size byte each, and the first's number when it carries it.
    const int cbRun = int(p - pStart) - 2 * nRun - cbFirstExtra;
    w.m_pLastLead = pLead;
    w.m_cbLastHdr = pLead == pStart ? 1 + cbFirstExtra : 1;
    w.m_bLastHasSizeByte = true;
    w.m_pEnd = p;
    w.m_cbRemainingForSegments = cbRoom;
    s.m_cbPendingUnreliable -= cbRun;
    lane.m_cbPendingUnreliable -= cbRun;

    // The run is the head of both queues: they now start after its last message.
    CKelvoNetworkingMessage *pAfter = pLast->m_linksSecondaryQueue.m_pNext;
    AssertMsg(pAfter == pLast->m_links.m_pNext, "the run ends at the same place in both queues");
    for (CKelvoNetworkingMessageQueue *q : {&lane.m_messagesQueued, &s.m_messagesQueued}) {
        q->m_pFirst = pAfter;
        if (!pAfter)
            q->m_pLast = nullptr;
        q->m_nMessageCount -= nRun;
        q->m_nMessageSize -= cbRun;
    }
    if (pAfter) {
        pAfter->m_links.m_pPrev = nullptr;
        pAfter->m_linksSecondaryQueue.m_pPrev = nullptr;
    }
    CKelvoNetworkingMessage::ReleaseTakenChain(pFirst, nRun, &CKelvoNetworkingMessage::m_linksSecondaryQueue);
    return nNext - 1;
}

// Collects retries and new data, writing each segment as it is taken; changes the queues at once.
void CKelvoNetworkConnectionBase::SNP_CollectSegments(SNPSerializeHelper &helper, SNPSegmentWriter &w, bool bGeneral)
{
    SSNPSenderState &s = m_senderState;
    int64 nLastReliableEnd = 0, nLastMsgNumForUnreliable = 0;
    if (bGeneral) {
        for (uint16 h = s.m_listReadyRetryReliableRange.Head(); h != k_hSNPInvalid && w.m_cbRemainingForSegments > 2;) {
            const uint16 hSeg = s.m_listReadyRetryReliableRange[h];
            const uint16 hNext = s.m_listReadyRetryReliableRange.Next(h); // writing removes h
            const SNPSendReliableSegment_t &sent = s.m_listSentReliableSegments[hSeg];
            SNPEncodedSegment seg;
            EncodeReliableSegmentHeader(seg, sent.m_pMsg, sent.Begin(), sent.End(), nLastReliableEnd);
            seg.m_hSentReliableSegment = hSeg;
            if (seg.m_cbHdr + seg.m_cbSegSize > w.m_cbRemainingForSegments) {
                // A retry is never split, and no new data goes before it. The first segment of a
                // packet of full size should always fit, unless a large ack frame took the room.
                if (!w.m_pLastLead && helper.m_cbMaxPlaintextPayload >= m_cbMaxPlaintextPayload &&
                    !(w.m_cbReservedForAcks > 15 && helper.m_nBlocksRequired > 8))
                    AssertMsg(false, "We cannot fit reliable segment, need %d bytes, only %d remaining",
                              seg.m_cbHdr + seg.m_cbSegSize, w.m_cbRemainingForSegments);
                return;
            }
            w.m_cbRemainingForSegments -= seg.m_cbHdr + seg.m_cbSegSize + 1;
            nLastReliableEnd = sent.End();
            SNP_WriteSegment(helper, w, seg, false);
            h = hNext;
        }
    }
    SSNPSenderState::Lane &lane = s.m_vecLanes[0];
    const bool bLogSegments = helper.m_nLogLevelPacketDecode > k_ESpewLevel_Verbose;
    while (w.m_cbRemainingForSegments > 4) {
        CKelvoNetworkingMessage *pMsg = lane.m_messagesQueued.m_pFirst;
        if (!pMsg) {
            AssertMsg(!s.m_messagesQueued.m_pFirst, "!m_senderState.m_messagesQueued.m_pFirst");
            return;
        }
        // Whole unreliable messages numbered one after another, after the first in this packet,
        // are a lead byte (last piece, size bits), the size byte and the data each: the run of
        // them at the head of the queues is written here, as the general steps below would
        // write it, without them. The packet's first unreliable message, whole, carries its
        // number and starts the run when another can follow it; otherwise the general steps
        // write it in size form 7 at once, so that a large one's data does not move when the
        // packet is finished. The first's header is its lead, its number's 4 bytes and its size.
        if (!(pMsg->m_nFlags & k_nKelvoNetworkingSend_Reliable) && !bLogSegments && s.m_messagesQueued.m_pFirst == pMsg &&
            (nLastMsgNumForUnreliable != 0
                 ? pMsg->m_nMessageNumber == nLastMsgNumForUnreliable + 1 && 1 + pMsg->m_cbSize <= w.m_cbRemainingForSegments
                 : lane.m_cbCurrentSendMessageSent == 0 && pMsg->m_linksSecondaryQueue.m_pNext &&
                       1 + 4 + 1 + pMsg->m_cbSize < w.m_cbRemainingForSegments - 4)) {
            AssertMsg(lane.m_cbCurrentSendMessageSent == 0, "a message after the first is whole");
            nLastMsgNumForUnreliable = WriteWholeUnreliableRun(w, s, lane, nLastMsgNumForUnreliable == 0);
            continue;
        }
        SNPEncodedSegment seg;
        bool bPartial = false;
        if (pMsg->m_nFlags & k_nKelvoNetworkingSend_Reliable) {
            // A full segment pool takes no new reliable data until acks free entries.
            if (s.m_listSentReliableSegments.BFull())
                return;
            const int cbRest = pMsg->m_cbSize - lane.m_cbCurrentSendMessageSent;
            AssertMsg(cbRest > 0, "cbDesiredSegSize > 0");
            const int64 nBegin = pMsg->m_snp.m_nReliableStreamPos + lane.m_cbCurrentSendMessageSent;
            // No more than the peer can buffer: what it would refuse would only come back.
            const int64 cbRoom = SNP_ReliableWindowRoom(nBegin);
            if (cbRoom <= 0)
                return;
            const int cbSeg = int(std::min<int64>(std::min(cbRest, m_cbMaxReliableSegment), cbRoom));
            if (nLastMsgNumForUnreliable > 0)
                ++nLastMsgNumForUnreliable;
            EncodeReliableSegmentHeader(seg, pMsg, nBegin, nBegin + cbSeg, nLastReliableEnd);
            nLastReliableEnd = nBegin + cbSeg;
            bPartial = cbSeg < cbRest;
        } else {
            EncodeUnreliableSegmentHeader(seg, pMsg, lane.m_cbCurrentSendMessageSent, nLastMsgNumForUnreliable);
            nLastMsgNumForUnreliable = pMsg->m_nMessageNumber;
        }
        if (!bPartial && seg.m_cbHdr + seg.m_cbSegSize <= w.m_cbRemainingForSegments) {
            lane.m_cbCurrentSendMessageSent = 0;
            pMsg->Unlink();
            w.m_cbRemainingForSegments -= seg.m_cbHdr + seg.m_cbSegSize + 1;
            // Nothing can follow it: the queue is empty after it or the budget is spent.
            const bool bLast = !lane.m_messagesQueued.m_pFirst || w.m_cbRemainingForSegments <= 4;
            if (seg.m_bReliable) {
                AssertMsg(pMsg->m_snp.m_nSentReliableSegRefCount > 0, "m_nSentReliableSegRefCount > 0");
                --pMsg->m_snp.m_nSentReliableSegRefCount;
                pMsg->LinkToQueueTail(&CKelvoNetworkingMessage::m_links, &s.m_messagesUnackedReliable);
                SNP_WriteSegment(helper, w, seg, bLast);
            } else {
                seg.m_hdr[0] |= k_leadLastSegment;
                SNP_WriteSegment(helper, w, seg, bLast);
                w.AddSent(pMsg); // its bytes are in the packet and it left the queues
            }
            continue;
        }
        if (seg.m_cbHdr + std::min(seg.m_cbSegSize, k_cbMinCutSegment) <= w.m_cbRemainingForSegments) {
            seg.m_cbSegSize = std::min(seg.m_cbSegSize, w.m_cbRemainingForSegments - seg.m_cbHdr);
            lane.m_cbCurrentSendMessageSent += seg.m_cbSegSize;
            w.m_cbRemainingForSegments -= seg.m_cbHdr + seg.m_cbSegSize;
            SNP_WriteSegment(helper, w, seg, true); // a cut piece ends the packet
        }
        return;
    }
}

// Writes one segment (size form 7 when bLast, else with its size byte) and does its send
// bookkeeping.
void CKelvoNetworkConnectionBase::SNP_WriteSegment(SNPSerializeHelper &helper, SNPSegmentWriter &w, SNPEncodedSegment &seg,
                                                   bool bLast)
{
    SSNPSenderState &s = m_senderState;
    uint8 *p = w.m_pEnd;
    w.m_pLastLead = p;
    w.m_cbLastHdr = seg.m_cbHdr;
    w.m_bLastHasSizeByte = !bLast;
    if (bLast) {
        *p++ = uint8(seg.m_hdr[0] | k_sizeFormRest);
    } else {
        AssertMsg((seg.m_cbSegSize >> 8) <= 4, "nUpper3Bits <= 4");
        *p++ = uint8(seg.m_hdr[0] | (seg.m_cbSegSize >> 8));
    }
    // Mostly no byte or two after the lead: a loop, not a call.
    for (int i = 1; i < seg.m_cbHdr; ++i)
        *p++ = seg.m_hdr[i];
    if (!bLast)
        *p++ = uint8(seg.m_cbSegSize);
    CKelvoNetworkingMessage *pMsg = seg.m_pMsg;
    SSNPSenderState::Lane &lane = s.m_vecLanes[pMsg->m_idxLane];
    if (!seg.m_bReliable) {
        if (seg.m_cbSegSize > 0)
            std::memcpy(p, static_cast<const uint8 *>(pMsg->m_pPayload) + seg.m_nOffset, size_t(seg.m_cbSegSize));
        w.m_pEnd = p + seg.m_cbSegSize;
        s.m_cbPendingUnreliable -= seg.m_cbSegSize;
        lane.m_cbPendingUnreliable -= seg.m_cbSegSize;
        if (helper.m_nLogLevelPacketDecode > k_ESpewLevel_Verbose)
            SpewDebug("[%s]   encode pkt %lld unreliable msg %lld offset %d+%d=%d\n", m_szDescription,
                      (long long)SNP_StatsNextSendPktNum(), (long long)pMsg->m_nMessageNumber, seg.m_nOffset,
                      seg.m_cbSegSize, seg.m_nOffset + seg.m_cbSegSize);
        return;
    }
    w.m_pEnd = CopyReliableImage(p, pMsg, seg.m_nOffset, seg.m_cbSegSize);
    uint16 hSeg = seg.m_hSentReliableSegment;
    if (hSeg == k_hSNPInvalid) {
        hSeg = s.m_listSentReliableSegments.Insert(k_hSNPInvalid, k_pszSNPSegmentListName);
        if (hSeg == k_hSNPInvalid)
            return; // cannot happen: collection stops while the pool is full
        SNPSendReliableSegment_t &sent = s.m_listSentReliableSegments[hSeg];
        sent.m_pMsg = pMsg;
        sent.m_nOffset = seg.m_nOffset;
        sent.m_cbSegSize = seg.m_cbSegSize;
        sent.m_nRefCount = 1;
        sent.m_hStatusOrRetry = k_hSNPSegInFlight;
        ++pMsg->m_snp.m_nSentReliableSegRefCount;
        ++pMsg->m_snp.m_nSegsNotAcked;
    } else {
        SNPSendReliableSegment_t &sent = s.m_listSentReliableSegments[hSeg];
        s.m_listReadyRetryReliableRange.Remove(sent.m_hStatusOrRetry);
        ++sent.m_nRefCount;
        sent.m_hStatusOrRetry = k_hSNPSegInFlight;
    }
    s.m_cbPendingReliable -= seg.m_cbSegSize;
    lane.m_cbPendingReliable -= seg.m_cbSegSize;
    s.m_cbSentUnackedReliable += seg.m_cbSegSize;
    lane.m_cbSentUnackedReliable += seg.m_cbSegSize;
    helper.m_pkt.m_vecReliableSegments.push_back(hSeg);
    if (helper.m_nLogLevelPacketDecode > k_ESpewLevel_Verbose) {
        const int64 nBegin = pMsg->m_snp.m_nReliableStreamPos + seg.m_nOffset;
        SpewDebug("[%s]   encode pkt %lld reliable msg %lld offset %d+%d=%d range [%lld,%lld)\n", m_szDescription,
                  (long long)SNP_StatsNextSendPktNum(), (long long)pMsg->m_nMessageNumber, seg.m_nOffset,
                  seg.m_cbSegSize, seg.m_nOffset + seg.m_cbSegSize, (long long)nBegin,
                  (long long)(nBegin + seg.m_cbSegSize));
    }
}

int CKelvoNetworkConnectionBase::SNP_SerializePacket(SNPSerializeHelper &helper)
{
    const int64 usecNow = helper.m_pkt.m_usecWhenSent;
    uint8 *const pStart = helper.m_payload;
    helper.m_pPayloadEnd = pStart + std::clamp(helper.m_cbMaxPlaintextPayload, 0, k_cbSNPMaxEncryptedPayloadSend);
    uint8 *p = SNP_WriteStopWaitingFrame(helper, pStart);
    SNP_CollectAckBlocks(helper, usecNow);

    const int cbLeft = int(helper.m_pPayloadEnd - p);
    int cbReserveForAcks = 0;
    if (SNP_StatsMaxRecvPktNum() > 0 && cbLeft >= k_cbAckFrameNoBlocks) {
        cbReserveForAcks = k_cbAckFrameNoBlocks;
        const int nMax =
            std::min(helper.m_nBlocksCollected, std::max(helper.m_nBlocksRequired, k_nMinAckBlocksReserved));
        for (int j = nMax; j >= 1; --j) {
            if (helper.m_arAckBlocks[j - 1].m_cbTotalEncodedSize <= cbLeft) {
                cbReserveForAcks = helper.m_arAckBlocks[j - 1].m_cbTotalEncodedSize;
                break;
            }
        }
    }
    const SSNPSenderState &s = m_senderState;
    const bool bData = s.m_flTokenBucket >= 0.0f && GetWireState() == k_EKelvoNetworkingConnectionState_Connected &&
                       helper.m_pkt.m_pTransport == m_pTransport;
    if (!bData) {
        if (cbReserveForAcks > 0) {
            p = SNP_WriteAckFrame(helper, p, helper.m_pPayloadEnd, usecNow);
        }
        return int(p - pStart);
    }

    // The segments go in behind the room reserved for the ack frame; the frame is written
    // beside them afterwards (it may use the room they left) and put in front of them.
    SNPSegmentWriter w;
    w.m_pEnd = p + cbReserveForAcks;
    w.m_cbReservedForAcks = cbReserveForAcks;
    w.m_cbRemainingForSegments = cbLeft - cbReserveForAcks;
    SNP_CollectSegments(helper, w, s.m_cbPendingReliable != 0);
    uint8 *pSegments = p + cbReserveForAcks;
    uint8 *pSegmentsEnd = w.Finish();
    helper.m_bCarriesData = pSegmentsEnd != pSegments;

    if (cbReserveForAcks > 0) {
        uint8 ack[k_cbSNPEncryptOutputBuffer];
        const uint8 *pAckEnd = ack + cbReserveForAcks + std::max(w.m_cbRemainingForSegments, 0);
        AssertMsg(p + (pAckEnd - ack) <= helper.m_pPayloadEnd, "pAckEnd <= helper.m_pPayloadEnd");
        const int cbAck = int(SNP_WriteAckFrame(helper, ack, pAckEnd, usecNow) - ack);
        if (cbAck > cbReserveForAcks)
            w.m_cbRemainingForSegments -= cbAck - cbReserveForAcks;
        AssertMsg(w.m_cbRemainingForSegments >= -1, "segmentCollector.m_cbRemainingForSegments >= -1");
        AssertMsg(cbAck >= cbReserveForAcks, "cbAckBytesWritten == cbReserveForAcks");
        if (cbAck != cbReserveForAcks) {
            std::memmove(p + cbAck, pSegments, size_t(pSegmentsEnd - pSegments));
            pSegmentsEnd += cbAck - cbReserveForAcks;
        }
        std::memcpy(p, ack, size_t(cbAck));
    }
    p = pSegmentsEnd;
    AssertMsg(p <= helper.m_pPayloadEnd, "pPayloadPtr <= helper.m_pPayloadEnd");
    const int cbWritten = int(p - pStart);
    if (cbWritten > helper.m_cbMaxPlaintextPayload) {
        AssertMsg(false, "Payload exceeded max size of %d\n", helper.m_cbMaxPlaintextPayload);
        return 0;
    }
    return cbWritten;
}

} // namespace KelvoNetworkingSocketsLib
