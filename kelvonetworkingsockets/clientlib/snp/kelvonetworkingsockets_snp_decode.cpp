// The message protocol's payload decoder: one pass over a decrypted data packet's frames
// (unreliable and reliable segments, stop_waiting, lane select, acks), each checked against the
// payload's end and handed to the receiver or the sender's in-flight bookkeeping. A malformed
// frame closes the connection with reason 5002. Runs with the connection's lock held.
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"

namespace KelvoNetworkingSocketsLib {

namespace {
constexpr int64 k_nFarMsgNum16 = 0x3FFF;
constexpr int64 k_nFarMsgNum32 = 0x3FFFFFFF;
constexpr int k_nMaxExplicitSizeForm = 4;
constexpr int k_nRestOfPayloadSizeForm = 7;
constexpr int64 k_nMinPingMS = -1;
constexpr int64 k_nMaxPingMS = 2000;
constexpr int64 k_nWithheldAckMaxPing = 100;
constexpr int64 k_usecWithheldAckPerPingMS = 2000;
constexpr int64 k_nWithheldAckPingSlackMS = 5;

int64 AbsDiff(int64 a, int64 b) { return a > b ? int64(uint64(a) - uint64(b)) : int64(uint64(b) - uint64(a)); }
} // namespace

// The walk over one payload: position, end, and the decoder's per-section state.
struct SNPDecodeState
{
    const uint8 *p;
    const uint8 *pEnd;
    int64 nPktNum;
    int64 usecNow;
    int idxLane = 0;
    int64 nMsgNum = 0;       // C: current unreliable message number, 0 = none yet
    int64 nStreamPos = 0;    // R: end of the previous reliable segment, 0 = none yet
    int nSegmentBudget = 0;
    bool bWithholdAck = false;
    bool bTooManySegments = false;
    bool bLogSegments = false; // the packet-decode log level asks for a line per segment
    int64 Left() const { return pEnd - p; }
};

void CKelvoNetworkConnectionBase::SNP_DecodeProblem(const char *pszFmt, ...)
{
    char szText[k_cchKelvoNetworkingMaxConnectionCloseReason * 2];
    va_list ap;
    va_start(ap, pszFmt);
    std::vsnprintf(szText, sizeof(szText), pszFmt, ap);
    va_end(ap);
    ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError, "%s", szText);
}

bool CKelvoNetworkConnectionBase::SNP_BStateIsActive() const
{
    return GetWireState() == k_EKelvoNetworkingConnectionState_Connecting ||
           GetWireState() == k_EKelvoNetworkingConnectionState_FindingRoute ||
           GetWireState() == k_EKelvoNetworkingConnectionState_Connected;
}

// Reads the size form of a segment. False after a 5002 problem; *pcb the data size.
static bool DecodeSegmentSize(CKelvoNetworkConnectionBase &conn, SNPDecodeState &d, uint8 lead, const char *pszKind,
                              const char *pszLowerBitsName, int *pcb)
{
    const int nForm = lead & 7;
    if (nForm <= k_nMaxExplicitSizeForm) {
        if (d.Left() < 1) {
            conn.SNP_DecodeProblem("SNP decode overrun, %d bytes for %s", 1, pszLowerBitsName);
            return false;
        }
        *pcb = (nForm << 8) | *d.p++;
        if (d.Left() < *pcb) {
            conn.SNP_DecodeProblem("SNP decode overrun %d bytes for %s segment data.", *pcb, pszKind);
            return false;
        }
        return true;
    }
    if (nForm == k_nRestOfPayloadSizeForm) {
        *pcb = int(d.Left());
        return true;
    }
    conn.SNP_DecodeProblem("Invalid SNP frame lead byte 0x%02x. (size bits)", lead);
    return false;
}

// The budget step, then the size and data of a segment. 1: *ppData and *pcb hold the data;
// 0: the budget is spent (decoding stops); -1: a 5002 problem was reported.
static int TakeSegmentData(CKelvoNetworkConnectionBase &conn, SNPDecodeState &d, uint8 lead, const char *pszKind,
                           const char *pszLowerBitsName, const uint8 **ppData, int *pcb)
{
    if (d.nSegmentBudget < 1) {
        d.bTooManySegments = true;
        return 0;
    }
    --d.nSegmentBudget;
    if (!DecodeSegmentSize(conn, d, lead, pszKind, pszLowerBitsName, pcb))
        return -1;
    *ppData = d.p;
    d.p += *pcb;
    return 1;
}

bool CKelvoNetworkConnectionBase::SNP_DecodeUnreliableSegment(SNPDecodeState &d, uint8 lead)
{
    SSNPReceiverState::Lane &lane = m_receiverState.m_vecLanes[size_t(d.idxLane)];
    if (d.nMsgNum == 0) {
        const int cb = (lead & 0x10) ? 4 : 2;
        if (d.Left() < cb) {
            SNP_DecodeProblem("SNP decode overrun, %d bytes for %s", cb, "unreliable msgnum");
            return false;
        }
        const uint64 nBits = ReadLE(d.p, cb);
        d.p += cb;
        const int64 nHighest = lane.m_nHighestSeenMsgNum;
        d.nMsgNum = WidenNearest(nHighest, nBits, cb * 8);
        if (d.nMsgNum <= 0) {
            SNP_DecodeProblem("SNP decode unreliable msgnum underflow.  %llx mod %llx, highest seen %llx",
                              (unsigned long long)nBits, (unsigned long long)(uint64(1) << (cb * 8)),
                              (unsigned long long)nHighest);
            return false;
        }
        if (AbsDiff(d.nMsgNum, nHighest) > (cb == 2 ? k_nFarMsgNum16 : k_nFarMsgNum32) &&
            BRateLimitedWarningAllowed(d.usecNow))
            SpewWarning("Sender sent abs unreliable message number using %llx mod %llx, highest seen %llx\n",
                        (unsigned long long)nBits, (unsigned long long)(uint64(1) << (cb * 8)),
                        (unsigned long long)nHighest);
    } else if (lead & 0x10) {
        uint64 nDelta = 0;
        d.p = ReadVarint(d.p, d.pEnd, k_cbMaxVarint64, &nDelta);
        // A delta that would carry the number past 63 bits counts as a varint without end.
        if (!d.p || nDelta > uint64(INT64_MAX - d.nMsgNum)) {
            SNP_DecodeProblem("SNP data chunk decode overflow, varint for %s", "unreliable msgnum offset");
            return false;
        }
        d.nMsgNum += int64(nDelta);
    } else {
        ++d.nMsgNum;
    }
    lane.m_nHighestSeenMsgNum = std::max(lane.m_nHighestSeenMsgNum, d.nMsgNum);

    uint64 nOffset = 0;
    if (lead & 0x08) {
        d.p = ReadVarint(d.p, d.pEnd, k_cbMaxVarint32, &nOffset);
        // Five bytes hold 35 bits: an offset of 2^32 or more is the same fault as no end.
        if (!d.p || nOffset > UINT32_MAX) {
            SNP_DecodeProblem("SNP data chunk decode overflow, varint for %s", "unreliable data offset");
            return false;
        }
    }
    int cbSeg = 0;
    const uint8 *pData = nullptr;
    const int nTake = TakeSegmentData(*this, d, lead, "unreliable", "unreliable size lower bits", &pData, &cbSeg);
    if (nTake <= 0)
        return nTake == 0;
    if (nOffset + uint64(cbSeg) > uint64(k_cbSNPMaxUnreliableOffsetEnd) ||
        ((lead & 7) == k_nRestOfPayloadSizeForm && cbSeg > k_cbSNPMaxSegmentData)) {
        if (BRateLimitedWarningAllowed(d.usecNow))
            SpewWarning("[%s] Ignoring unreliable segment with invalid offset %u size %d\n", m_szDescription,
                        unsigned(nOffset), cbSeg);
        return true;
    }
    if (nOffset == 0 && (lead & 0x20) && !d.bLogSegments && GetState() == k_EKelvoNetworkingConnectionState_Connected)
        return SNP_AcceptWholeUnreliable(d, pData, cbSeg);
    if (!SNP_AcceptUnreliableSegment(d.nMsgNum, int(nOffset), pData, cbSeg, (lead & 0x20) != 0, d.idxLane, d.usecNow)) {
        if (!SNP_BStateIsActive())
            return false;
        d.bWithholdAck = true;
    }
    return true;
}

bool CKelvoNetworkConnectionBase::SNP_AcceptWholeUnreliable(SNPDecodeState &d, const uint8 *pData, int cbSeg)
{
    ++m_receiverState.m_nMessagesRecvUnreliable;
    bool bAccepted;
    if (!ReceiveUnreliableIntoBatch(pData, cbSeg, uint16(d.idxLane), d.nMsgNum, d.usecNow, &bAccepted))
        bAccepted = ReceivedMessageData(pData, cbSeg, uint16(d.idxLane), d.nMsgNum, 0, d.usecNow);
    if (!bAccepted) {
        if (!SNP_BStateIsActive())
            return false;
        d.bWithholdAck = true;
    }
    return true;
}

namespace {

// One pass of a run of small messages: up to nMax whole unreliable ones of 1 to cbMax bytes
// (cbMax <= k_cbSmallMessagePayload) numbered one after another, each a lead of 0x20 exactly (no
// size bits), a size byte that is its whole size and its data within the payload; the payload's
// last segment may also be one in size form 7 (lead 0x27, its data the rest). Each is made from
// the packet's image in a block at hand and chained behind pPrev (none when null); the pass
// stops early at the first segment that is not one of them.
struct SmallMessagePass
{
    const uint8 *pLead; // in: the first lead; out: the lead after the last message taken
    const uint8 *pEnd;
    uint32 cbMax;
    int nMax;
    int64 nMsgNum;            // in: the number before the first; out: the last one taken
    void *const *ppAtHandTop; // the top of the batch reserve's blocks at hand, in and out
    const ReceivedMessageImage *pImage;
    CKelvoNetworkingMessage **ppOut; // the messages taken, in order
    CKelvoNetworkingMessage *pPrev;
    int64 cbData; // out: the payload bytes of the messages taken
};

static_assert(k_cbSmallMessagePayload >= 32, "a small message's block has room for a 32-byte move");

// The pass itself, compiled twice (for 256-bit vectors and for SSE2); how many it took.
__attribute__((always_inline)) inline int TakeSmallMessages(SmallMessagePass &pass)
{
    const uint8 *const pEnd = pass.pEnd;
    const uint32 cbMax = pass.cbMax;
    const uint8 *pLead = pass.pLead;
    int64 nMsgNum = pass.nMsgNum;
    void *const *ppAtHandTop = pass.ppAtHandTop;
    const ReceivedMessageImage *const pImage = pass.pImage;
    CKelvoNetworkingMessage **ppOut = pass.ppOut;
    CKelvoNetworkingMessage **const ppOutEnd = ppOut + pass.nMax;
    CKelvoNetworkingMessage *pPrev = pass.pPrev;
    // The links whose next is the message taken next: the one before's, or (none before) a
    // scratch set, so that chaining needs no test.
    MessageLinks linksScratch;
    MessageLinks *pPrevLinks = pPrev ? &pPrev->m_links : &linksScratch;
    // The bounds as addresses (a segment's end is compared before it is known to be within
    // the payload).
    const uintptr_t uLastLead = uintptr_t(pEnd) - 2, uEnd = uintptr_t(pEnd);
    // Makes the message of cb bytes at pData; false when no block could be had.
    auto Take = [&](uint32 cb, const uint8 *pData) __attribute__((always_inline)) {
        void *pBlock = CSmallMessageBlockReserve::TakeAtHand(ppAtHandTop, cb);
        if (!k_bReuseMessageBlocks && !pBlock)
            return false; // the general step makes this one (or withholds the ack)
        CKelvoNetworkingMessage *pMsg = CKelvoNetworkingMessage::InitReceivedFromImage(pBlock, pImage, cb, ++nMsgNum);
        // Chained as ReceivedMessageBatch::Chain does.
        pMsg->m_links.m_pPrev = pPrev;
        pPrevLinks->m_pNext = pMsg;
        *ppOut++ = pMsg;
        char *pPayload = static_cast<char *>(pBlock) + k_cbMessageBlockPrefix + k_cbMessageObject;
        // A payload of up to 32 bytes with 32 to read in the packet is one 32-byte move: the
        // block has room for k_cbSmallMessagePayload (not so in AddressSanitizer builds, whose
        // blocks have the payload's exact size).
        if (k_bReuseMessageBlocks && cb <= 32 && uEnd - uintptr_t(pData) >= 32)
            CopyMove32(pPayload, pData);
        else
            CopyMessageBytes(pPayload, pData, cb);
        pPrev = pMsg;
        pPrevLinks = &pMsg->m_links;
        return true;
    };
    while (ppOut < ppOutEnd && uintptr_t(pLead) <= uLastLead) {
        const uint32 cb = pLead[1];
        if (pLead[0] != 0x20 || cb - 1 >= cbMax || uintptr_t(pLead) + 2 + cb > uEnd || !Take(cb, pLead + 2))
            break;
        pLead += 2 + cb;
    }
    int64 cbData = (pLead - pass.pLead) - 2 * (ppOut - pass.ppOut); // a lead and a size byte each
    if (ppOut < ppOutEnd && uintptr_t(pLead) <= uLastLead && pLead[0] == 0x27) {
        const uint32 cb = uint32(pEnd - pLead - 1);
        if (cb - 1 < cbMax && Take(cb, pLead + 1)) {
            pLead = pEnd;
            cbData += cb;
        }
    }
    pass.pLead = pLead;
    pass.nMsgNum = nMsgNum;
    pass.ppAtHandTop = ppAtHandTop;
    pass.pPrev = pPrev;
    pass.cbData = cbData;
    return int(ppOut - pass.ppOut);
}

__attribute__((target("avx2"))) int TakeSmallMessagesAVX2(SmallMessagePass &pass) { return TakeSmallMessages(pass); }
int TakeSmallMessagesSSE2(SmallMessagePass &pass) { return TakeSmallMessages(pass); }

bool BCpuHasAVX2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

// Chosen once at start-up; tests may lower it.
bool g_bSmallMessagesAVX2 = BCpuHasAVX2();

} // namespace

void SNP_SetSmallMessageRunsWideForTest(bool bWide) { g_bSmallMessagesAVX2 = bWide && BCpuHasAVX2(); }

bool CKelvoNetworkConnectionBase::SNP_DecodeSmallMessageRun(SNPDecodeState &d)
{
    ReceivedMessageBatch *pBatch = m_pRecvBatch;
    if (!pBatch || pBatch->m_bLogMessages || d.bLogSegments || GetState() != k_EKelvoNetworkingConnectionState_Connected)
        return false;
    ReceivedMessageBatch &batch = *pBatch;
    // One of no bytes (no payload in its object) is left to the general step.
    const uint32 cbMax = uint32(std::clamp<int>(batch.m_cbMaxMessage, 0, int(k_cbSmallMessagePayload)));
    CKelvoNetworkingMessage::ReceivedStamp stamp;
    stamp.m_pSender = &m_identityRemote;
    stamp.m_conn = batch.m_hConn;
    stamp.m_nConnectionUserData = batch.m_nUserData;
    stamp.m_usecWhenReceived = d.usecNow;
    stamp.m_idxLane = uint16(d.idxLane);
    stamp.m_pQueue = batch.m_pQueue;
    ReceivedMessageImage image;
    CKelvoNetworkingMessage::MakeReceivedImage(&image, stamp);
    SmallMessagePass pass;
    pass.pLead = d.p - 1;
    pass.pEnd = d.pEnd;
    pass.cbMax = cbMax;
    pass.nMsgNum = d.nMsgNum;
    pass.pImage = &image;
    int nBudget = d.nSegmentBudget;
    int nTaken = 0;
    for (;;) {
        if (batch.m_nMsgs == ReceivedMessageBatch::k_nMaxMessages)
            FlushReceivedBatch();
        // A pass is bounded up front by the budget, the batch's room and the blocks at hand, so
        // that a message's own checks are its lead, its size and the payload's end.
        const int nMsgs = batch.m_nMsgs;
        // No message is under 3 bytes (a lead, a size byte and data) but the last (2 bytes).
        const int64 nFit = (pass.pEnd - pass.pLead + 1) / 3;
        const int nWant = int(std::min<int64>({nBudget, ReceivedMessageBatch::k_nMaxMessages - nMsgs, nFit}));
        pass.nMax = std::min(nWant, batch.m_reserve.OpenAtHand(&pass.ppAtHandTop, nWant));
        pass.ppOut = batch.m_arMsgs + nMsgs;
        CKelvoNetworkingMessage *const pBefore = nMsgs > 0 ? batch.m_arMsgs[nMsgs - 1] : nullptr;
        pass.pPrev = pBefore;
        const int n = g_bSmallMessagesAVX2 ? TakeSmallMessagesAVX2(pass) : TakeSmallMessagesSSE2(pass);
        batch.m_reserve.ReturnAtHand(pass.ppAtHandTop);
        if (n > 0) {
            // The numbers of a run rise: only its first can be below the message before it.
            if (pBefore && pBefore->m_nMessageNumber > batch.m_arMsgs[nMsgs]->m_nMessageNumber)
                batch.m_bInOrder = false;
            batch.m_nMsgs = nMsgs + n;
            batch.m_cbMsgs += pass.cbData;
            nBudget -= n;
            nTaken += n;
        }
        if (n < pass.nMax || pass.nMax == 0 || nBudget == 0)
            break;
    }
    if (nTaken == 0)
        return false;
    SSNPReceiverState::Lane &lane = m_receiverState.m_vecLanes[size_t(d.idxLane)];
    lane.m_nHighestSeenMsgNum = std::max(lane.m_nHighestSeenMsgNum, pass.nMsgNum);
    m_receiverState.m_nMessagesRecvUnreliable += nTaken;
    d.nMsgNum = pass.nMsgNum;
    d.nSegmentBudget = nBudget;
    d.p = pass.pLead;
    return true;
}

bool CKelvoNetworkConnectionBase::SNP_DecodeReliableSegment(SNPDecodeState &d, uint8 lead)
{
    const int nPosForm = (lead >> 3) & 3;
    if (d.nStreamPos == 0) {
        static constexpr int k_arFirstPosBytes[3] = {3, 4, 6};
        if (nPosForm == 3) {
            SNP_DecodeProblem("Reserved reliable stream pos size");
            return false;
        }
        const int cb = k_arFirstPosBytes[nPosForm];
        if (d.Left() < cb) {
            SNP_DecodeProblem("SNP decode overrun, %d bytes for %s", cb, "first reliable streampos");
            return false;
        }
        const uint64 nBits = ReadLE(d.p, cb);
        d.p += cb;
        const uint64 nMask = (uint64(1) << (cb * 8)) - 1;
        const int64 nExpect = m_receiverState.m_vecLanes[size_t(d.idxLane)].BufferedEnd();
        int64 nPos = int64((uint64(nExpect) & ~nMask) + nBits);
        if (nPos + int64(nMask >> 1) < nExpect)
            nPos += int64(nMask + 1);
        if (nPos < 1) {
            SNP_DecodeProblem("SNP decode first reliable stream pos underflow.  %llx mod %llx, expected next %llx",
                              (unsigned long long)nBits, (unsigned long long)(nMask + 1),
                              (unsigned long long)nExpect);
            return false;
        }
        if (AbsDiff(nPos, nExpect) > int64(nMask >> 2) && BRateLimitedWarningAllowed(d.usecNow))
            SpewWarning("Sender sent reliable stream pos using %llx mod %llx, expected next %llx\n",
                        (unsigned long long)nBits, (unsigned long long)(nMask + 1), (unsigned long long)nExpect);
        d.nStreamPos = nPos;
    } else {
        static constexpr int k_arDeltaBytes[4] = {0, 1, 2, 4};
        const int cb = k_arDeltaBytes[nPosForm];
        if (d.Left() < cb) {
            SNP_DecodeProblem("SNP decode overrun, %d bytes for %s", cb, "reliable streampos offset");
            return false;
        }
        d.nStreamPos += int64(ReadLE(d.p, cb));
        d.p += cb;
    }
    int cbSeg = 0;
    const uint8 *pData = nullptr;
    const int nTake = TakeSegmentData(*this, d, lead, "reliable", "reliable size lower bits", &pData, &cbSeg);
    if (nTake <= 0)
        return nTake == 0;
    if (!SNP_AcceptReliableSegment(d.nPktNum, d.nStreamPos, pData, cbSeg, d.idxLane, d.usecNow)) {
        if (!SNP_BStateIsActive())
            return false;
        d.bWithholdAck = true;
    }
    d.nStreamPos += cbSeg;
    if (d.nMsgNum > 0)
        ++d.nMsgNum;
    return true;
}

bool CKelvoNetworkConnectionBase::SNP_DecodeStopWaiting(SNPDecodeState &d, uint8 lead)
{
    static constexpr int k_arOffsetBytes[4] = {1, 2, 3, 8};
    const int cb = k_arOffsetBytes[lead & 3];
    if (d.Left() < cb) {
        SNP_DecodeProblem("SNP decode overrun, %d bytes for %s", cb, "stop_waiting offset");
        return false;
    }
    const uint64 nOffset = ReadLE(d.p, cb);
    d.p += cb;
    const uint64 nStop = uint64(d.nPktNum) - nOffset - 1;
    if (nStop >= uint64(d.nPktNum)) {
        SNP_DecodeProblem("stop_waiting pktNum %llu offset %llu", (unsigned long long)d.nPktNum,
                          (unsigned long long)(nOffset + 1));
        return false;
    }
    return SNP_ReceivedStopWaiting(std::min(int64(nStop), SNP_StatsMaxRecvPktNum()), d.nPktNum);
}

bool CKelvoNetworkConnectionBase::SNP_DecodeLaneSelect(SNPDecodeState &d, uint8 lead)
{
    uint64 nLane = uint64((lead & 7) + 1);
    if ((lead & 7) == 7) {
        d.p = ReadVarint(d.p, d.pEnd, k_cbMaxVarint32, &nLane);
        if (!d.p) {
            SNP_DecodeProblem("SNP data chunk decode overflow, varint for %s", "lane");
            return false;
        }
    }
    if (nLane > 1) {
        SNP_DecodeProblem("Sender tried to send on invalid lane %d; max is %d", int(std::min<uint64>(nLane, INT32_MAX)),
                          1);
        return false;
    }
    if (m_receiverState.m_vecLanes.size() <= nLane)
        m_receiverState.m_vecLanes.resize(size_t(nLane + 1));
    d.idxLane = int(nLane);
    d.nMsgNum = 0;
    d.nStreamPos = 0;
    return true;
}

// One ack or nack count: low three bits from the block header, the rest from a varint.
static bool DecodeAckCount(CKelvoNetworkConnectionBase &conn, SNPDecodeState &d, uint8 hdr, bool bAck, uint64 *pCount)
{
    *pCount = bAck ? (hdr >> 4) & 7 : hdr & 7;
    if (!(hdr & (bAck ? 0x80 : 0x08)))
        return true;
    uint64 nUpper = 0;
    d.p = ReadVarint(d.p, d.pEnd, k_cbMaxVarint64, &nUpper);
    if (!d.p) {
        conn.SNP_DecodeProblem("SNP data chunk decode overflow, varint for %s",
                               bAck ? "ack count upper bits" : "nack count upper bits");
        return false;
    }
    if (nUpper > uint64(k_nSNPMaxAckCountVarint)) {
        conn.SNP_DecodeProblem(bAck ? "Ack count of %llu<<3 is crazy" : "Nack count of %llu<<3 is crazy",
                               (unsigned long long)nUpper);
        return false;
    }
    *pCount += nUpper << 3;
    return true;
}

// Packets an ack block header byte covers (ack count plus nack count, both in its low bits),
// or, for a header whose counts continue in varints, 2^62: more than any end a walk starts
// from (an acked number is below our next packet number, which counts up from the start of
// the connection), so subtracting it goes below every floor.
constexpr int64 k_nAckBlockSpanVarint = int64(1) << 62;
constexpr auto k_arAckBlockSpan = [] {
    std::array<int64, 256> ar{};
    for (int hdr = 0; hdr < 256; ++hdr)
        ar[size_t(hdr)] = (hdr & 0x88) ? k_nAckBlockSpanVarint : ((hdr >> 4) & 7) + (hdr & 7);
    return ar;
}();

// The blocks of a long ack table mostly name packets no longer in flight and not the one the
// end-to-end statistics time: for such a block the walk only moves its end down. Takes, from
// p, up to nMax blocks that hold both counts in their header byte and lie wholly above nFloor
// (see AckBlockSkipFloor), moving p and nEnd past them; returns how many. The first block that
// does not qualify is left for the general step, which does what the skipped ones would have
// done: nothing but check them.
static int SkipAckBlocksWithoutEffect(const uint8 *&p, const uint8 *pEnd, int nMax, int64 nFloor, int64 &nEnd)
{
    // Each block taken is its header byte alone, so the walk ends nMax bytes on at the latest.
    const uint8 *q = p;
    const uint8 *const qEnd = pEnd - q > nMax ? q + nMax : pEnd;
    int64 n = nEnd;
    // Four blocks at a time while none of them has a varint (their spans are then at most 14
    // each) and the walk stays above the floor past all four: it only goes down, so the end of
    // the fourth tells for each of them.
    while (qEnd - q >= 4) {
        uint32 nHdrs;
        std::memcpy(&nHdrs, q, sizeof(nHdrs));
        if (nHdrs & 0x88888888u)
            break;
        const int64 n4 = n - (k_arAckBlockSpan[q[0]] + k_arAckBlockSpan[q[1]] + k_arAckBlockSpan[q[2]] +
                              k_arAckBlockSpan[q[3]]);
        if (n4 <= nFloor)
            break;
        q += 4;
        n = n4;
    }
    while (q < qEnd) {
        const int64 nNackBegin = n - k_arAckBlockSpan[*q];
        if (nNackBegin <= nFloor)
            break;
        ++q;
        n = nNackBegin;
    }
    const int nSkipped = int(q - p);
    p = q;
    nEnd = n;
    return nSkipped;
}

// The lowest number a block skipped by SkipAckBlocksWithoutEffect must stay above: the newest
// in-flight packet below the walk's end nEnd (nInFlight, the sentinel INT64_MIN when none), the
// packet the end-to-end statistics time (nStatsPkt, 0 for none) when it is below the end (it
// may be acked), and -1 (a range reaching below 0 is malformed, reported by the general step).
static int64 AckBlockSkipFloor(int64 nInFlight, int64 nStatsPkt, int64 nEnd)
{
    int64 nFloor = std::max<int64>(nInFlight, -1);
    if (nStatsPkt != 0 && nStatsPkt < nEnd)
        nFloor = std::max(nFloor, nStatsPkt);
    return nFloor;
}

void CKelvoNetworkConnectionBase::SNP_DecodeAckPing(const RecvPacketContext_t &ctx, int64 nLatest,
                                                    const SNPInFlightPacket &pkt, int64 nInFlightPktNum, uint16 nDelay)
{
    if (nDelay == 0xFFFF || nInFlightPktNum != nLatest || pkt.m_pTransport != ctx.m_pTransport)
        return;
    const int64 usecElapsed = ctx.m_usecNow - pkt.m_usecWhenSent;
    Assert(usecElapsed >= 0);
    const int64 usecDelay = int64(nDelay) * k_usecSNPAckDelayPrecision;
    const int64 msPing = (usecElapsed - usecDelay) / 1000;
    const int nLogLevel = m_connectionConfig.LogLevel_AckRTT.Get();
    if (msPing >= k_nMinPingMS && msPing <= k_nMaxPingMS) {
        SNP_StatsPing(int(std::max<int64>(msPing, 0)), ctx);
        if (nLogLevel > k_ESpewLevel_Msg)
            SpewVerbose("[%s] decode pkt %lld latest recv %lld delay %.1fms elapsed %.1fms ping %dms\n",
                        m_szDescription, (long long)ctx.m_nPktNum, (long long)nLatest, double(usecDelay) / 1000.0,
                        double(usecElapsed) / 1000.0, int(std::max<int64>(msPing, 0)));
    } else if (nLogLevel > k_ESpewLevel_Warning) {
        SpewMsg("[%s] decode pkt %lld latest recv %lld delay %lluusec INVALID ping %lldusec\n", m_szDescription,
                (long long)ctx.m_nPktNum, (long long)nLatest, (unsigned long long)usecDelay,
                (long long)(usecElapsed - usecDelay));
    }
}

bool CKelvoNetworkConnectionBase::SNP_DecodeAckLatest(SNPDecodeState &d, uint8 lead, int64 *pnLatest)
{
    const int cb = (lead & 0x08) ? 2 : 4;
    if (d.Left() < cb) {
        SNP_DecodeProblem("SNP decode overrun, %d bytes for %s", cb, "ack latest pktnum");
        return false;
    }
    // Each width read as a constant one (a short load, not a byte loop).
    const uint64 nBits = cb == 2 ? ReadLE(d.p, 2) : ReadLE(d.p, 4);
    d.p += cb;
    const int64 nNextSend = SNP_StatsNextSendPktNum();
    const unsigned long long nModulus = uint64(1) << (cb * 8);
    int64 nLatest = WidenNearest(nNextSend, nBits, cb * 8);
    // The peer acks only what we sent: a nearest value at or past the next number is the one a
    // modulus below, as when the peer's newest acked packet lags more than half the modulus
    // (the ack frame of a receiver with many gaps names its oldest ones).
    if (nLatest >= nNextSend && nLatest - int64(nModulus) >= 0)
        nLatest -= int64(nModulus);
    if (nLatest < 0) {
        SNP_DecodeProblem("SNP decode ack latest pktnum underflow.  %llx mod %llx, next send %llx",
                          (unsigned long long)nBits, nModulus, (unsigned long long)nNextSend);
        return false;
    }
    if (AbsDiff(nLatest, nNextSend) > (cb == 2 ? k_nFarMsgNum16 : k_nFarMsgNum32) &&
        BRateLimitedWarningAllowed(d.usecNow))
        SpewWarning("Sender sent abs latest recv pkt number using %llx mod %llx, next send %llx\n",
                    (unsigned long long)nBits, nModulus, (unsigned long long)nNextSend);
    if (nLatest >= nNextSend) {
        if (BRateLimitedWarningAllowed(d.usecNow))
            SpewWarning("SNP decode ack latest pktnum %lld (%llx mod %llx), but next outoing packet is %lld (%llx)\n",
                        (long long)nLatest, (unsigned long long)nBits, nModulus, (long long)nNextSend,
                        (unsigned long long)nNextSend);
        return false;
    }
    *pnLatest = nLatest;
    return true;
}

bool CKelvoNetworkConnectionBase::SNP_DecodeAck(SNPDecodeState &d, uint8 lead, const RecvPacketContext_t &ctx)
{
    if constexpr (k_bSNPSenderSelfChecks)
        SNP_BRunSenderSelfChecks(d.nPktNum);
    int64 nLatest;
    if (!SNP_DecodeAckLatest(d, lead, &nLatest))
        return false;
    // Data held back by a closed window or a stalled rate goes as soon as this ack frees it.
    const bool bSendHeld = SNP_BReliableWindowClosed() || SNP_AckStallRateScale(d.usecNow) < 1.0f;
    auto it = std::prev(m_senderState.m_mapInFlightPacketsByPktNum.upper_bound(nLatest));
    int nBlocks;
    if (!SNP_DecodeAckDelayAndBlockCount(d, lead, ctx, nLatest, it, &nBlocks))
        return false;
    int64 nEnd = nLatest + 1;
    if (!SNP_DecodeAckBlocks(d, nBlocks, it, &nEnd))
        return false;
    SNP_AckBelowBlocks(d, it, nLatest, nEnd);
    if (bSendHeld && !SNP_BReliableWindowClosed() && GetState() == k_EKelvoNetworkingConnectionState_Connected &&
        !m_senderState.m_messagesQueued.IsEmpty())
        SetNextThinkTimeASAP();
    return true;
}

bool CKelvoNetworkConnectionBase::SNP_DecodeAckDelayAndBlockCount(SNPDecodeState &d, uint8 lead,
                                                                  const RecvPacketContext_t &ctx, int64 nLatest,
                                                                  SSNPSenderState::InFlightMap::iterator it,
                                                                  int *pnBlocks)
{
    if (m_connectionConfig.LogLevel_PacketDecode.Get() > k_ESpewLevel_Verbose)
        SpewDebug("[%s]   decode pkt %lld latest recv %lld, inflight=%lld\n", m_szDescription, (long long)d.nPktNum,
                  (long long)nLatest, (long long)it->first);
    if (d.Left() < 2) {
        SNP_DecodeProblem("SNP decode overrun, %d bytes for %s", 2, "ack delay");
        return false;
    }
    const uint16 nDelay = uint16(ReadLE(d.p, 2));
    d.p += 2;
    SNP_DecodeAckPing(ctx, nLatest, it->second, it->first, nDelay);

    int nBlocks = lead & 7;
    if (nBlocks == 7) {
        if (d.Left() < 1) {
            SNP_DecodeProblem("SNP decode overrun, %d bytes for %s", 1, "ack num blocks");
            return false;
        }
        nBlocks = *d.p++;
    }
    if (nBlocks > 0) {
        m_receiverState.ScheduleAllAcksBy(d.usecNow + k_usecSNPAckBlocksSpread / nBlocks);
        SNP_UpdateThinkTimeForAcks();
    }
    *pnBlocks = nBlocks;
    return true;
}

// Inlined into the walk over the blocks (its one caller), which keeps p and nEnd in registers.
__attribute__((always_inline)) inline bool
CKelvoNetworkConnectionBase::SNP_DecodeAckBlock(SNPDecodeState &d, const uint8 *&p, bool bLog,
                                                SSNPSenderState::InFlightMap::iterator &it, int64 &nEnd)
{
    if (p >= d.pEnd) {
        SNP_DecodeProblem("SNP decode overrun, %d bytes for %s", 1, "ack block header");
        return false;
    }
    const uint8 hdr = *p++;
    uint64 nAck = (hdr >> 4) & 7, nNack = hdr & 7;
    // Most blocks hold both counts in their header byte; only the others read varints.
    if (hdr & 0x88) {
        d.p = p;
        if (!DecodeAckCount(*this, d, hdr, true, &nAck) || !DecodeAckCount(*this, d, hdr, false, &nNack))
            return false;
        p = d.p;
    }
    const int64 nAckBegin = nEnd - int64(nAck);
    const int64 nNackBegin = nAckBegin - int64(nNack);
    // Both counts are at most 8 * k_nSNPMaxAckCountVarint + 7: no sum wraps, and one test
    // finds either underflow.
    if (nNackBegin < 0) {
        if (nAckBegin < 0)
            SNP_DecodeProblem("Ack range underflow, end=%lld, num=%lld", (long long)nEnd, (long long)nAck);
        else
            SNP_DecodeProblem("Nack range underflow, end=%lld, num=%lld", (long long)nAckBegin, (long long)nNack);
        return false;
    }
    if (bLog)
        SpewDebug("[%s]   decode pkt %lld nack [%lld,%lld) ack [%lld,%lld)\n", m_szDescription, (long long)d.nPktNum,
                  (long long)nNackBegin, (long long)nAckBegin, (long long)nAckBegin, (long long)nEnd);
    // Most blocks of a long table name packets that are no longer in flight: below the
    // block's end, the next in-flight packet (or the sentinel) tells at once.
    while (it->first >= nEnd)
        --it;
    if (it->first >= nNackBegin) {
        SNP_AckRangeAndStats(it, nAckBegin, nEnd, d.usecNow);
        SNP_NackInFlightRange(it, nNackBegin, nAckBegin);
    } else {
        SNP_AckStatsInRange(nAckBegin, nEnd, d.usecNow);
    }
    nEnd = nNackBegin;
    return true;
}

bool CKelvoNetworkConnectionBase::SNP_DecodeAckBlocks(SNPDecodeState &d, int nBlocks,
                                                      SSNPSenderState::InFlightMap::iterator &it, int64 *pnEnd)
{
    // The walk over the blocks keeps its position and the log choice in locals (d is written
    // back after the last block; nothing the blocks call reads it).
    const bool bLog = m_connectionConfig.LogLevel_PacketDecode.Get() > k_ESpewLevel_Verbose;
    const uint8 *p = d.p;
    const uint8 *const pEnd = d.pEnd;
    int64 nEnd = *pnEnd;
    for (int i = 0; i < nBlocks; ++i) {
        if (!bLog) {
            const int64 nFloor = AckBlockSkipFloor(it->first, m_statsEndToEnd.m_pktNumInFlight, nEnd);
            i += SkipAckBlocksWithoutEffect(p, pEnd, nBlocks - i, nFloor, nEnd);
            if (i == nBlocks)
                break;
        }
        if (!SNP_DecodeAckBlock(d, p, bLog, it, nEnd))
            return false;
    }
    d.p = p;
    *pnEnd = nEnd;
    return true;
}

void CKelvoNetworkConnectionBase::SNP_AckBelowBlocks(const SNPDecodeState &d,
                                                     SSNPSenderState::InFlightMap::iterator &it, int64 nLatest,
                                                     int64 nEnd)
{
    const int nLogLevel = m_connectionConfig.LogLevel_PacketDecode.Get();
    int64 &nMinWaiting = m_senderState.m_nMinPktNumWaitingOnAck;
    if (nMinWaiting < nEnd) {
        if (nLogLevel > k_ESpewLevel_Verbose)
            SpewDebug("[%s]   decode pkt %lld ack last block ack begin %lld\n", m_szDescription, (long long)d.nPktNum,
                      (long long)nMinWaiting);
        SNP_AckRangeAndStats(it, nMinWaiting, nEnd, d.usecNow);
    }
    if (nLatest > nMinWaiting) {
        if (nLogLevel > k_ESpewLevel_Msg)
            SpewVerbose("[%s]   updating min_waiting_on_ack %lld -> %lld\n", m_szDescription, (long long)nMinWaiting,
                        (long long)nLatest);
        nMinWaiting = nLatest;
    }
}

void CKelvoNetworkConnectionBase::SNP_AckRangeAndStats(SSNPSenderState::InFlightMap::iterator &it, int64 nBegin,
                                                       int64 nEnd, int64 usecNow)
{
    SNP_AckInFlightRange(it, nBegin, nEnd, usecNow);
    SNP_AckStatsInRange(nBegin, nEnd, usecNow);
}

void CKelvoNetworkConnectionBase::SNP_HastenWithheldAcks(int64 usecNow)
{
    const int nPing = SNP_StatsSmoothedPing();
    const int64 usecDelay = uint32(nPing) <= uint32(k_nWithheldAckMaxPing)
                                ? (int64(nPing) + k_nWithheldAckPingSlackMS) * k_usecWithheldAckPerPingMS
                                : k_usecSNPWithheldAckNoPing;
    m_receiverState.ScheduleAllAcksBy(usecNow + usecDelay);
    SNP_UpdateThinkTimeForAcks();
}

bool CKelvoNetworkConnectionBase::SNP_DecodeFrames(SNPDecodeState &d, const RecvPacketContext_t &ctx)
{
    while (d.p < d.pEnd && !d.bTooManySegments) {
        const uint8 lead = *d.p++;
        bool bOK;
        // The common small message: a whole unreliable one numbered right after the one before
        // it, its size in the lead and one byte (lead 0x20-0x24, the segment within the
        // payload, the budget not spent, a connected connection with no segment log line due).
        // What SNP_DecodeUnreliableSegment does for it, inline; any other case goes there.
        if ((lead & 0xF8) == 0x20 && (lead & 7) <= k_nMaxExplicitSizeForm && d.nMsgNum != 0 && d.nSegmentBudget > 0 &&
            d.p < d.pEnd && !d.bLogSegments && GetState() == k_EKelvoNetworkingConnectionState_Connected) {
            // Small ones, and the run of them that usually follows, in one loop.
            if (SNP_DecodeSmallMessageRun(d))
                continue;
            const int cbSeg = ((lead & 7) << 8) | d.p[0];
            if (cbSeg < d.Left()) {
                SSNPReceiverState::Lane &lane = m_receiverState.m_vecLanes[size_t(d.idxLane)];
                ++d.nMsgNum;
                lane.m_nHighestSeenMsgNum = std::max(lane.m_nHighestSeenMsgNum, d.nMsgNum);
                --d.nSegmentBudget;
                const uint8 *pData = d.p + 1;
                d.p = pData + cbSeg;
                if (!SNP_AcceptWholeUnreliable(d, pData, cbSeg))
                    return false;
                continue;
            }
        }
        if (lead <= 0x3F)
            bOK = SNP_DecodeUnreliableSegment(d, lead);
        else if (lead <= 0x5F)
            bOK = SNP_DecodeReliableSegment(d, lead);
        else if (lead >= 0x80 && lead <= 0x83)
            bOK = SNP_DecodeStopWaiting(d, lead);
        else if (lead >= 0x88 && lead <= 0x8F)
            bOK = SNP_DecodeLaneSelect(d, lead);
        else if (lead >= 0x90 && lead <= 0x9F)
            bOK = SNP_DecodeAck(d, lead, ctx);
        else {
            SNP_DecodeProblem("Invalid SNP frame lead byte 0x%02x", lead);
            bOK = false;
        }
        if (!bOK)
            return false;
    }
    return true;
}

bool CKelvoNetworkConnectionBase::SNP_DecodePacket(int64 usecTimeSincePrevPacket, RecvPacketContext_t &ctx)
{
    AssertMsg(SNP_BStateIsActive(), "BStateIsActive()");
    if (m_receiverState.m_vecLanes.empty() || m_receiverState.m_mapPacketGaps.empty() ||
        m_senderState.m_mapInFlightPacketsByPktNum.empty())
        return false; // shut down: nothing may be decoded into freed state
    const int nLogLevel = m_connectionConfig.LogLevel_PacketDecode.Get();
    if (nLogLevel > k_ESpewLevel_Msg)
        SpewVerbose("[%s] decode pkt %lld\n", m_szDescription, (long long)ctx.m_nPktNum);
    SNPDecodeState d;
    d.p = static_cast<const uint8 *>(ctx.m_pPlainText);
    d.pEnd = d.p + std::max(ctx.m_cbPlainText, 0);
    d.nPktNum = ctx.m_nPktNum;
    d.usecNow = ctx.m_usecNow;
    d.nSegmentBudget = m_connectionConfig.RecvMaxSegmentsPerPacket.Get();
    d.bLogSegments = nLogLevel > k_ESpewLevel_Verbose;
    // The packet's unreliable messages reach the receive queue together, under one lock, before
    // the packet's acks are recorded; after a malformed frame too, the messages before it are
    // queued, as they were one at a time.
    AssertMsg(!m_pRecvBatch, "packet decoded inside another");
    ReceivedMessageBatch batch;
    batch.m_cbMaxMessage = m_connectionConfig.RecvMaxMessageSize.Get();
    batch.m_bLogMessages = m_connectionConfig.LogLevel_Message.Get() > k_ESpewLevel_Msg;
    AssertMsg(m_connectionConfig.ConnectionUserData.IsSet(), "m_connectionConfig.ConnectionUserData.IsSet()");
    batch.m_hConn = m_hConnectionSelf;
    batch.m_nUserData = m_connectionConfig.ConnectionUserData.Get();
    batch.m_pQueue = &m_queueRecvMessages;
    m_pRecvBatch = &batch;
    const bool bFramesOK = SNP_DecodeFrames(d, ctx);
    FlushReceivedBatch();
    m_pRecvBatch = nullptr;
    if (!bFramesOK)
        return false;
    if (batch.m_bRefused)
        d.bWithholdAck = true;
    if (d.bTooManySegments) {
        if (BRateLimitedWarningAllowed(d.usecNow))
            SpewWarning("[%s] too many segments, aborting packert decode\n", m_szDescription);
        d.bWithholdAck = true;
    }
    SNP_StatsRecordRecvPktNum(d.nPktNum, d.usecNow, usecTimeSincePrevPacket, ctx.m_idxMultiPath);
    if (d.bWithholdAck) {
        SNP_HastenWithheldAcks(d.usecNow);
        return true;
    }
    SNP_RecordReceivedPktNum(d.nPktNum, d.usecNow, d.nStreamPos > 0);
    return true;
}

} // namespace KelvoNetworkingSocketsLib
