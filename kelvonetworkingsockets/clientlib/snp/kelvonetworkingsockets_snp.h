// The message protocol's state inside every connection: the sender (lanes, queues, packets in
// flight, sent reliable ranges and their retry list), the receiver (packet gaps, reliable
// streams, unreliable pieces) and the per-packet contexts passed between transports and the
// protocol. The operations are members of the connection base (kelvonetworkingsockets_snp_*.cpp);
// all of them run with the owning connection's lock held, and nothing here has a lock of its own.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_messagequeue.h"

namespace KelvoNetworkingSocketsLib {

class CConnectionTransport;
struct SNPDecodeState;
struct SNPEncodedSegment;
struct SNPSegmentWriter;

// Handles of the index-linked lists below; this value means "none".
constexpr uint16 k_hSNPInvalid = 0xFFFF;
// Statuses of a sent reliable segment besides a retry-list handle.
constexpr uint16 k_hSNPSegInFlight = 0xFFFF;
constexpr uint16 k_hSNPSegAcked = 0xFFFE;
// Most elements a 16-bit list can hold (0xFFFF is reserved).
constexpr int k_nSNPMaxListElements = 65535;

// Type names the lists report on overflow.
constexpr const char *k_pszSNPSegmentListName =
    "CUtlLinkedList<KelvoNetworkingSocketsLib::SNPSendReliableSegment_t, unsigned short>";
constexpr const char *k_pszSNPRetryListName = "CUtlLinkedList<unsigned short, unsigned short>";

// The message protocol's constants, in microseconds unless named otherwise, in three groups: what
// the wire fixes (both ends must agree, so a change breaks peers), the sizes of this side's own
// tables and buffers, and the tuning of rates and timers (each side's own choice, except where a
// check below ties a timer of one end to a timer of the other).

// ---- Fixed by the wire ----
// The largest encrypted payload one packet carries: with the transports' framing every datagram
// stays within the 1300 bytes a peer accepts.
constexpr int k_cbSNPMaxEncryptedPayloadSend = 1248;
// The most data bytes of one segment a receiver takes (one datagram's worth).
constexpr int k_cbSNPMaxSegmentData = 1300;
// A receiver takes the pieces of an unreliable message only up to this offset + size.
constexpr int k_cbSNPMaxUnreliableOffsetEnd = 26000;
// The ack delay field's unit, and the largest value it carries (0xFFFF means none).
constexpr int64 k_usecSNPAckDelayPrecision = 32;
constexpr int64 k_usecSNPMaxAckDelayEncoded = 0xFFFE * k_usecSNPAckDelayPrecision;
// The most bytes one ack block takes: its header byte and a varint of up to 5 bytes for each
// count's upper 29 bits (the counts are 32-bit).
constexpr int k_cbSNPMaxAckBlock = 1 + 2 * 5;
// The longest reliable message header: lead byte, the message number's gap varint, size varint.
constexpr int k_cbSNPMaxReliableHeader = 1 + 10 + 5;
// What a receiver refuses from its peer: an ack or nack count whose varint (the count >> 3) is
// above this, and a reliable message number this far past the highest one seen.
constexpr int64 k_nSNPMaxAckCountVarint = 100000;
constexpr int64 k_nSNPMaxReliableMsgNumLurch = 10000;

// ---- This side's tables and buffers ----
// A buffer for one packet's payload, plain or encrypted, with room to spare.
constexpr int k_cbSNPEncryptOutputBuffer = 1312;
// The raw UDP sockets' buffers; a think sends at most half a buffer of full packets.
constexpr int k_cbSNPUDPSocketBuffer = 262144;
constexpr int k_nSNPMaxPacketsPerThink = k_cbSNPUDPSocketBuffer / 2048;
// The ack blocks one packet reports at most (the frame's count byte could carry more).
constexpr int k_nSNPMaxAckBlocks = 64;
// The receiver's gap map is thinned from this many entries on, looking at its first gaps only.
constexpr int k_nSNPMaxPacketGaps = 62;
constexpr int k_nSNPGapMergeSearch = 10;
// Pieces of unreliable messages kept waiting for the rest of their message.
constexpr int k_nSNPMaxBufferedUnreliableSegments = 20;
// Holes the reliable receive buffer keeps; past the split limit a hole is not split in two.
constexpr int k_nSNPMaxReliableGaps = 30;
constexpr int k_nSNPMaxReliableGapsSplit = 20;
// The reliable receive buffer moves its unread bytes down only once this many have been read
// and they are at least half of it (delivery is otherwise a read offset step).
constexpr size_t k_cbSNPReliableCompactMin = 65536;

// ---- Tuning: rates and timers ----
// A larger unreliable message is sent reliably instead.
constexpr int k_cbSNPMaxUnreliableMsgSize = 16500;
// The token bucket's fill when idle (one full packet), and the send rate's limits and start.
constexpr float k_flSNPTokenBucketPacket = 1248.0f;
constexpr int k_nSNPMinSendRate = 1024;
constexpr int k_nSNPMaxSendRate = 104857600;
constexpr int k_nSNPInitialSendRate = 65536;
// The receiver acknowledges reliable data within this delay, at once after this many packets.
constexpr int64 k_usecSNPMaxDataAckDelay = 50000;
constexpr int k_nSNPReliablePktsPerPromptAck = 16;
// A new gap may be nacked this long after it was seen.
constexpr int64 k_usecSNPNackFlush = 3000;
// The sender's ack time-out: this without a ping estimate, else three pings plus the slack.
constexpr int64 k_usecSNPAckTimeoutNoPing = 1000000;
constexpr int64 k_usecSNPAckTimeoutSlack = 60000;
// The in-flight expiry window's additions without ping samples, and the oldest sample age counted.
constexpr int64 k_usecSNPExpiryNoPingExtra = 1000000;
constexpr int64 k_usecSNPExpiryMaxSampleAge = 3000000;
// An ack frame with blocks (the peer sees losses) makes all acks due within this, shared by the
// blocks.
constexpr int64 k_usecSNPAckBlocksSpread = 250000;
// A withheld ack is due at the latest this long after its packet without a ping estimate.
constexpr int64 k_usecSNPWithheldAckNoPing = 210000;
// While the receive queue has no room for a complete reliable message, the think looks again
// this often.
constexpr int64 k_usecSNPRefusedDeliveryRetry = 10000;

// Ties between the two ends' timers and sizes (both ends run this code).
// The peer holds the ack of reliable data up to k_usecSNPMaxDataAckDelay; the sender's time-out
// gives three pings plus k_usecSNPAckTimeoutSlack. The slack must cover the hold, or a sender
// times out on an ack that is only delayed and resends what arrived.
static_assert(k_usecSNPMaxDataAckDelay < k_usecSNPAckTimeoutSlack,
              "the ack time-out's slack must exceed the peer's delay of reliable acks");
// An unreliable message the sender keeps unreliable must fit where the receiver takes its pieces.
static_assert(k_cbSNPMaxUnreliableMsgSize <= k_cbSNPMaxUnreliableOffsetEnd,
              "an unreliable message the sender keeps unreliable must fit the receiver's offset limit");

// Whether the sender's self-checks run (SNP_BRunSenderSelfChecks, for one received packet
// number in 256): they walk the whole in-flight map and every queued message, so debug and
// sanitizer builds run them and release builds leave them out.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool k_bSNPSenderSelfChecks = true;
#else
constexpr bool k_bSNPSenderSelfChecks = false;
#endif

// The decoder's runs of small messages use 256-bit moves where the CPU has them (chosen at
// start-up); false makes them use SSE2 moves, true goes back to the start-up choice. For tests
// of both, while no packet is decoded.
void SNP_SetSmallMessageRunsWideForTest(bool bWide);

// An index-linked list over one growable array with a free list, addressed by 16-bit handles.
// Full at m_nMaxElements (at most 65535): Insert then returns k_hSNPInvalid and changes nothing.
template <typename T> class CSNPList
{
public:
    int m_nMaxElements = k_nSNPMaxListElements;

    bool IsEmpty() const { return m_nCount == 0; }
    int Count() const { return m_nCount; }
    // Whether Insert would fail now: the count reached m_nMaxElements.
    bool BFull() const { return m_nCount >= m_nMaxElements; }
    // k_hSNPInvalid when the list is empty.
    uint16 Head() const { return m_hHead; }
    uint16 Tail() const { return m_hTail; }
    // The neighbours of a used element; k_hSNPInvalid past the tail or before the head. h must
    // be a handle the array holds: it is not checked, and a bad one reads past the array (no
    // error is reported).
    uint16 Next(uint16 h) const { return m_vec[h].m_hNext; }
    uint16 Prev(uint16 h) const { return m_vec[h].m_hPrev; } // As Next
    // Whether h names a used element; false for k_hSNPInvalid, a freed handle or one beyond the
    // array.
    bool IsValid(uint16 h) const { return h < m_vec.size() && m_vec[h].m_bUsed; }
    T &operator[](uint16 h) { return m_vec[h].m_val; }
    const T &operator[](uint16 h) const { return m_vec[h].m_val; }

    // A new, value-initialised element before hBefore (at the tail for k_hSNPInvalid); hBefore
    // must otherwise be a used handle (not checked). Fails when the list is full: k_hSNPInvalid,
    // after the assertion report "%s overflow!" with pszName, and the list unchanged.
    uint16 Insert(uint16 hBefore, const char *pszName);
    // Removes a used element (an invalid handle is reported as "Invalid index %u" and ignored).
    void Remove(uint16 h);
    void Purge()
    {
        std::vector<Elem>().swap(m_vec);
        m_hHead = m_hTail = m_hFree = k_hSNPInvalid;
        m_nCount = 0;
    }

private:
    struct Elem
    {
        T m_val;
        uint16 m_hPrev, m_hNext;
        bool m_bUsed;
    };
    std::vector<Elem> m_vec;
    uint16 m_hHead = k_hSNPInvalid, m_hTail = k_hSNPInvalid, m_hFree = k_hSNPInvalid;
    int m_nCount = 0;
};

// Up to N elements inline, more on the heap (only appends and indexing are needed).
template <typename T, int N> class CSNPInlineVec
{
public:
    int size() const { return m_n; }
    bool empty() const { return m_n == 0; }
    T &operator[](int i) { return i < N ? m_inline[i] : m_heap[size_t(i - N)]; }
    const T &operator[](int i) const { return i < N ? m_inline[i] : m_heap[size_t(i - N)]; }
    void push_back(const T &v)
    {
        if (m_n < N)
            m_inline[m_n] = v;
        else
            m_heap.push_back(v);
        ++m_n;
    }

private:
    int m_n = 0;
    T m_inline[N] = {};
    std::vector<T> m_heap;
};

// The reliable segments of one packet in flight: two handles without allocating.
using CSNPHandleVec = CSNPInlineVec<uint16, 2>;

// What a transport passes to SNP_SendPacket and gets back in SendEncryptedDataChunk.
struct SendPacketContext_t
{
    int64 m_usecNow = 0;
    int m_cbMaxEncryptedPayload = 0; // room the transport's own framing leaves
    const char *m_pszReason = "";
};

// Bytes whose growth is left unwritten (std::vector value-initialises, that is zeroes, every byte
// a resize adds): the reliable receive buffer grows by a segment and the segment is copied over
// it at once.
template <typename T> struct CSNPUninitAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = CSNPUninitAllocator<U>;
    };
    CSNPUninitAllocator() = default;
    template <typename U> CSNPUninitAllocator(const CSNPUninitAllocator<U> &) noexcept {}
    template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
using CSNPByteBuffer = std::vector<uint8, CSNPUninitAllocator<uint8>>;

// Decrypted data packets never exceed this.
constexpr int k_cbMaxDecryptedPacket = 1300;

// One received data packet: built by the transport, completed by DecryptDataChunk (number and
// plain text) and passed to SNP_DecodePacket.
struct RecvPacketContext_t
{
    int64 m_usecNow = 0;
    CConnectionTransport *m_pTransport = nullptr;
    int m_idxMultiPath = 0;
    int64 m_nPktNum = 0; // 0: refused as old or repeated
    const void *m_pPlainText = nullptr;
    int m_cbPlainText = 0;
    uint8 m_decrypted[k_cbMaxDecryptedPacket];
};

// One packet sent and neither acknowledged nor expired.
struct SNPInFlightPacket
{
    int64 m_usecWhenSent = 0;
    bool m_bNack = false;
    CConnectionTransport *m_pTransport = nullptr;
    CSNPHandleVec m_vecReliableSegments;
};

// One reliable range of a message that has been sent at least once.
struct SNPSendReliableSegment_t
{
    CKelvoNetworkingMessage *m_pMsg = nullptr;
    int m_nOffset = 0;
    int m_cbSegSize = 0;
    int16 m_nRefCount = 0;
    uint16 m_hStatusOrRetry = k_hSNPSegInFlight;

    // The range's stream positions (End one past its last byte); m_pMsg must be set (not
    // checked), so these cannot fail.
    int64 Begin() const { return m_pMsg->m_snp.m_nReliableStreamPos + m_nOffset; }
    int64 End() const { return Begin() + m_cbSegSize; } // As Begin
};

struct SSNPSenderState
{
    struct Lane
    {
        CKelvoNetworkingMessageQueue m_messagesQueued; // secondary links
        int64 m_nNextReliableStreamPos = 1;
        int64 m_nLastReliableMsgNum = 0;
        int64 m_nLastMsgNum = 0;
        int m_cbCurrentSendMessageSent = 0;
        int m_cbPendingUnreliable = 0;
        int m_cbPendingReliable = 0;
        int m_cbSentUnackedReliable = 0;
    };
    typedef std::map<int64, SNPInFlightPacket> InFlightMap;
    // Nodes of acknowledged and expired packets kept for the next packets sent, so that sending
    // allocates nothing once the map has been as large as it gets.
    static constexpr size_t k_nSpareInFlightNodes = 256;

    SSNPSenderState();
    // Releases every message and frees every record (the sentinel included).
    void Shutdown();
    // Bytes queued and not yet sent, reliable and unreliable, of every lane (0 when nothing
    // waits); never fails.
    int PendingBytesTotal() const { return m_cbPendingReliable + m_cbPendingUnreliable; }
    int NumLanes() const { return int(m_vecLanes.size()); }
    // Drops one packet's reference to a segment; frees it (and, with its last segment, the
    // message) once it is acknowledged and unreferenced.
    void ReleaseSegmentRef(uint16 hSeg);
    // Puts pkt in the in-flight map as packet nPktNum (a spare node when one is kept), at the
    // map's end when its number is the highest. The entry; never fails otherwise: an existing
    // entry with that number is left as it was and returned (pkt, and the spare node it took,
    // are then dropped).
    InFlightMap::iterator InsertInFlight(int64 nPktNum, SNPInFlightPacket &&pkt);
    // Erases an in-flight entry, keeping its node as a spare (freed once k_nSpareInFlightNodes are
    // kept); the entry after it, the map's end for the last. Never fails for an entry of the
    // map; it must not be the end (not checked).
    InFlightMap::iterator EraseInFlight(InFlightMap::iterator it);
    // Moves m_itNextInFlightPacketToTimeout past nacked packets, so that it names the first
    // packet neither nacked nor timed out (or the end). Only ever moves it forward.
    void SkipNackedForTimeout()
    {
        while (m_itNextInFlightPacketToTimeout != m_mapInFlightPacketsByPktNum.end() &&
               m_itNextInFlightPacketToTimeout->second.m_bNack)
            ++m_itNextInFlightPacketToTimeout;
    }
    // The self-checks: false (after an assertion report) on any broken invariant.
    bool CheckInFlightMap() const;
    bool CheckReliableByteCounts() const;

    std::vector<Lane> m_vecLanes;
    CKelvoNetworkingMessageQueue m_messagesQueued;
    // Wholly sent reliable messages with a segment not yet acknowledged, in stream order: the
    // head is where the peer's buffer starts at the latest (the base of the send window).
    CKelvoNetworkingMessageQueue m_messagesUnackedReliable;
    // Wholly acknowledged messages that nacked packets waiting to expire still name. Off the
    // queue above, so that a retry acked at once moves the window without waiting for them.
    CKelvoNetworkingMessageQueue m_messagesAckedHeld;
    int m_cbPendingUnreliable = 0;
    int m_cbPendingReliable = 0;
    int m_cbSentUnackedReliable = 0;
    int64 m_nReliableMessagesSent = 0;
    int64 m_nUnreliableMessagesSent = 0;
    InFlightMap m_mapInFlightPacketsByPktNum;
    InFlightMap::iterator m_itNextInFlightPacketToTimeout;
    std::vector<InFlightMap::node_type> m_vecSpareInFlightNodes;
    CSNPList<SNPSendReliableSegment_t> m_listSentReliableSegments;
    CSNPList<uint16> m_listReadyRetryReliableRange;
    // The retry element queued last (k_hSNPInvalid: none yet). It only tells where to start
    // looking for the next one's place: it may have left the list or been reused since.
    uint16 m_hLastQueuedRetry = k_hSNPInvalid;
    int64 m_nMinPktNumWaitingOnAck = 0;
    // While a think's send batch is open: the packets recorded as sent that the transport still
    // holds (number and what the bucket was charged, in sending order), to be undone if the
    // system refuses them.
    bool m_bSendBatchOpen = false;
    std::vector<std::pair<int64, float>> m_vecBatchedPackets;

    // Pacing: the send rate and the token bucket (bytes that may still go out; negative = debt).
    int m_nSendRateBytesPerSec = k_nSNPInitialSendRate;
    float m_flSendRateBytesPerSec = float(k_nSNPInitialSendRate);
    float m_flTokenBucket = 0.0f;
    int64 m_usecTokenBucketTime = 0;
    // Since when reliable data has waited for an ack that acknowledged anything: set by the first
    // packet with reliable data sent after the last such ack, 0 when none waits. The refill
    // of the bucket slows while it ages (SNP_AckStallRateScale).
    int64 m_usecReliableAckWaitStart = 0;
};

// A gap map key: the gap's first missing packet number, read as that number. Mutable so that
// SSNPReceiverState::RekeyGap gives a gap a new first number in place: the new number lies
// between the neighbours' (it never passes the previous gap's end or the next gap's key), so
// the order the map keeps is unchanged.
struct SNPGapKey
{
    SNPGapKey(int64 n) : m_n(n) {}
    operator int64() const { return m_n; }
    mutable int64 m_n;
};
// Orders gap map keys by their numbers (a number looks a key up as it stands).
struct SNPGapKeyLess
{
    bool operator()(int64 a, int64 b) const { return a < b; }
};

struct SNPPacketGap
{
    int64 m_nEnd;
    int64 m_usecWhenReceivedPktBefore;
    int64 m_usecWhenAckPrior;
    int64 m_usecWhenOKToNack;
    // The gap map's next entry (null for the sentinel), kept by the receiver as entries come
    // and go: the ack collection walks the map through it instead of the tree.
    std::pair<const SNPGapKey, SNPPacketGap> *m_pNext = nullptr;
};

// Slots of the receiver's store of unreliable message pieces (CSNPUnreliablePieces): it drops
// the oldest message's pieces while more than k_nSNPMaxBufferedUnreliableSegments are kept, so at
// most one more is ever held.
constexpr int k_nSNPUnreliablePieceSlots = k_nSNPMaxBufferedUnreliableSegments + 1;
static_assert(k_nSNPUnreliablePieceSlots <= 256, "a piece names its buffer in one byte");

// One kept piece of an unreliable message: its place in the message and where its bytes are.
struct SNPUnreliablePiece
{
    int64 m_nMsgNum;
    int m_nOffset;
    int m_cbSegSize;
    bool m_bLast;     // the message's last piece
    uint8 m_iBuffer;  // its bytes: CSNPUnreliablePieces::Data
};

// The pieces of unreliable messages that arrived before the rest of their message, for one
// receive lane: their places in a small array (the walks over them touch nothing else) and their
// bytes in fixed buffers, made the first time a piece is kept and reused after, so that keeping,
// finding and dropping pieces allocates nothing (a map node per piece did).
class CSNPUnreliablePieces
{
public:
    int Count() const { return m_nUsed; }
    bool IsEmpty() const { return m_nUsed == 0; }

    // The lowest message number among the kept pieces; 0 when none is kept. Never fails.
    int64 OldestMsgNum() const
    {
        int64 nOldest = 0;
        for (int i = 0; i < m_nUsed; ++i)
            if (nOldest == 0 || m_arPieces[i].m_nMsgNum < nOldest)
                nOldest = m_arPieces[i].m_nMsgNum;
        return nOldest;
    }

    // The kept piece of message nMsgNum at nOffset; null when there is none. Valid until the
    // store changes; never fails.
    const SNPUnreliablePiece *Find(int64 nMsgNum, int nOffset) const
    {
        for (int i = 0; i < m_nUsed; ++i)
            if (m_arPieces[i].m_nMsgNum == nMsgNum && m_arPieces[i].m_nOffset == nOffset)
                return &m_arPieces[i];
        return nullptr;
    }

    // The bytes of a kept piece (m_cbSegSize of them). Valid until the piece is dropped.
    const uint8 *Data(const SNPUnreliablePiece &piece) const
    {
        return m_vecBuffers.data() + size_t(piece.m_iBuffer) * k_cbSNPMaxSegmentData;
    }

    // Keeps a copy of a piece (cbSegSize from 0 to k_cbSNPMaxSegmentData bytes at pData) not kept
    // yet. False, with nothing kept, when every slot is taken (the receiver drops the oldest
    // message before it keeps more) or the size is outside that range.
    bool Keep(int64 nMsgNum, int nOffset, const uint8 *pData, int cbSegSize, bool bLast)
    {
        if (m_nUsed >= k_nSNPUnreliablePieceSlots || cbSegSize < 0 || cbSegSize > k_cbSNPMaxSegmentData)
            return false;
        if (m_vecBuffers.empty()) {
            m_vecBuffers.resize(size_t(k_nSNPUnreliablePieceSlots) * k_cbSNPMaxSegmentData);
            for (int i = 0; i < k_nSNPUnreliablePieceSlots; ++i)
                m_arFreeBuffers[i] = uint8(i);
            m_nFreeBuffers = k_nSNPUnreliablePieceSlots;
        }
        SNPUnreliablePiece &piece = m_arPieces[m_nUsed++];
        piece = SNPUnreliablePiece{nMsgNum, nOffset, cbSegSize, bLast, m_arFreeBuffers[--m_nFreeBuffers]};
        if (cbSegSize > 0)
            std::memcpy(m_vecBuffers.data() + size_t(piece.m_iBuffer) * k_cbSNPMaxSegmentData, pData,
                        size_t(cbSegSize));
        return true;
    }

    // Drops every kept piece of message nMsgNum (none kept: nothing happens); the others stay,
    // their order in the store not kept.
    void DropMessage(int64 nMsgNum)
    {
        for (int i = 0; i < m_nUsed;) {
            if (m_arPieces[i].m_nMsgNum != nMsgNum) {
                ++i;
                continue;
            }
            m_arFreeBuffers[m_nFreeBuffers++] = m_arPieces[i].m_iBuffer;
            m_arPieces[i] = m_arPieces[--m_nUsed];
        }
    }

    // The kept pieces of message nMsgNum, by rising offset, into ppOut (room for
    // k_nSNPUnreliablePieceSlots); how many. Valid until the store changes.
    int PiecesOf(int64 nMsgNum, const SNPUnreliablePiece **ppOut) const
    {
        int n = 0;
        for (int j = 0; j < m_nUsed; ++j) {
            const SNPUnreliablePiece &p = m_arPieces[j];
            if (p.m_nMsgNum != nMsgNum)
                continue;
            int i = n++;
            for (; i > 0 && ppOut[i - 1]->m_nOffset > p.m_nOffset; --i)
                ppOut[i] = ppOut[i - 1];
            ppOut[i] = &p;
        }
        return n;
    }

private:
    SNPUnreliablePiece m_arPieces[k_nSNPUnreliablePieceSlots] = {};
    int m_nUsed = 0;
    // The buffers not holding a kept piece's bytes, and the buffers themselves (empty until the
    // first piece is kept, then k_nSNPUnreliablePieceSlots of k_cbSNPMaxSegmentData bytes).
    uint8 m_arFreeBuffers[k_nSNPUnreliablePieceSlots] = {};
    int m_nFreeBuffers = 0;
    std::vector<uint8> m_vecBuffers;
};

struct SSNPReceiverState
{
    struct Lane
    {
        CSNPUnreliablePieces m_unreliablePieces;
        int64 m_nHighestSeenMsgNum = 0;
        int64 m_nReliableStreamPos = 1;
        int64 m_nLastRecvReliableMsgNum = 0;
        // Received reliable bytes; those before m_cbReliableRead were delivered and are kept
        // only until the next compaction. Stream position m_nReliableStreamPos is at
        // m_cbReliableRead.
        CSNPByteBuffer m_bufReliableStream;
        size_t m_cbReliableRead = 0;
        std::map<int64, int64> m_mapReliableStreamGaps;
        // The size of the complete message at the read position that the receive queue refused
        // (0: none refused). Its bytes and those after it were accepted, and may all be
        // acknowledged already, so no segment may come again to deliver them: the think does
        // once the queue has room (SNP_DeliverRefusedMessages).
        int m_cbRefusedMessage = 0;

        // Received reliable bytes not yet delivered (gaps among them included); 0 when every
        // received byte was delivered.
        int64 BufferedBytes() const { return int64(m_bufReliableStream.size() - m_cbReliableRead); }
        // The stream position one past the last buffered byte; m_nReliableStreamPos when none.
        int64 BufferedEnd() const { return m_nReliableStreamPos + BufferedBytes(); }
        // Where stream position nPos lies in the buffer; nPos must be from m_nReliableStreamPos
        // to BufferedEnd() (not checked: any other gives a pointer outside the buffer).
        uint8 *StreamAt(int64 nPos) { return m_bufReliableStream.data() + m_cbReliableRead + (nPos - m_nReliableStreamPos); }
    };
    typedef std::map<SNPGapKey, SNPPacketGap, SNPGapKeyLess> GapMap;

    SSNPReceiverState();
    // A map of the sentinel alone at nMaxRecvPktNum + 1, received at usecTimeLastRecv.
    void InitPacketGapMap(int64 nMaxRecvPktNum, int64 usecTimeLastRecv);
    void Shutdown();
    // Makes every pending ack due no later than usecWhen (> 0).
    void ScheduleAllAcksBy(int64 usecWhen);
    // Makes the ack of the packets received before itGap due no later than usecWhen.
    void QueueFlushAllAcks(GapMap::iterator itGap, int64 usecWhen);
    // The earliest ack deadline. Never fails: INT64_MAX when no ack is pending, and after
    // Shutdown (an assertion report then, as nothing may ask).
    int64 TimeWhenFlushAcks() const;
    // Gives a gap a new first number (between the previous gap's end and the next gap's key) in
    // place: the entry, its links and the pending-ack and pending-nack positions stay as they
    // are. Returns it; cannot fail. A key at or past the gap's end or the next gap's key is an
    // assertion report, and the key is set all the same (the callers' arithmetic keeps it in
    // range).
    GapMap::iterator RekeyGap(GapMap::iterator it, int64 nKey);
    // Threads a gap just put in the map between its neighbours (SNPPacketGap::m_pNext).
    void LinkGap(GapMap::iterator it);
    // Takes a gap about to be erased out of the thread: the entry before it points past it.
    void UnlinkGap(GapMap::iterator it);

    std::vector<Lane> m_vecLanes;
    GapMap m_mapPacketGaps;
    int64 m_nStopWaitingPktNum = 0;
    int64 m_nStopWaitingUpdatedInPktNum = 0;
    GapMap::iterator m_itPendingAck;
    GapMap::iterator m_itPendingNack;
    int64 m_nMessagesRecvReliable = 0;
    int64 m_nMessagesRecvUnreliable = 0;
    // Packets with reliable data received since our last ack frame: from
    // k_nSNPReliablePktsPerPromptAck on, the ack is due at once (the sender keeps no more in
    // flight than our buffer, so a held ack would hold its data back).
    int m_nReliablePktsSinceAck = 0;
};

// One ack block prepared for the next packet: the gap map entry after its run of received
// packets (its key - 1 is the newest packet the block acknowledges, its
// m_usecWhenReceivedPktBefore when that arrived; the block's nack and ack counts are the gap
// before it and the run), and the encoded size of an ack frame carrying this block and every
// older one. Its bytes are in SNPSerializeHelper::m_ackBlockBytes. Valid while the gap map is
// not changed (the packet being built is written before anything else runs).
struct SNPAckBlock
{
    // A plain pointer, not an iterator: the table is left unset when the helper is made.
    const SSNPReceiverState::GapMap::value_type *m_pAfter;
    uint16 m_cbTotalEncodedSize;
};

// The state of one packet being built: its byte limit and end, the in-flight record it will
// become, the ack-block table and the payload itself. Lives on the stack of SNP_SendPacket.
struct SNPSerializeHelper
{
    uint8 *m_pPayloadEnd = nullptr;
    int m_nLogLevelPacketDecode = 0;
    int m_cbMaxPlaintextPayload = 0;
    SNPInFlightPacket m_pkt;
    // Set by the serializer when the packet carries a segment (reliable or unreliable data);
    // a packet without is control only (stop_waiting, acks).
    bool m_bCarriesData = false;
    int m_nBlocksCollected = 0;
    int m_nBlocksRequired = 0;
    SNPAckBlock m_arAckBlocks[k_nSNPMaxAckBlocks];
    // The collected blocks' bytes, ending at the array's end: each block is put in front of the
    // older ones, so the oldest n blocks, newest first as the frame carries them, are always
    // the array's last bytes (m_arAckBlocks[n - 1].m_cbTotalEncodedSize says how many).
    uint8 m_ackBlockBytes[k_nSNPMaxAckBlocks * k_cbSNPMaxAckBlock];
    uint8 m_payload[k_cbSNPEncryptOutputBuffer];
};

template <typename T> uint16 CSNPList<T>::Insert(uint16 hBefore, const char *pszName)
{
    if (m_nCount >= m_nMaxElements || m_nCount >= k_nSNPMaxListElements) {
        AssertMsg(false, "%s overflow!", pszName);
        return k_hSNPInvalid;
    }
    uint16 h = m_hFree;
    if (h != k_hSNPInvalid) {
        m_hFree = m_vec[h].m_hNext;
    } else {
        h = uint16(m_vec.size());
        m_vec.push_back(Elem{T{}, k_hSNPInvalid, k_hSNPInvalid, false});
    }
    Elem &e = m_vec[h];
    e.m_val = T{};
    e.m_bUsed = true;
    e.m_hNext = hBefore;
    e.m_hPrev = hBefore == k_hSNPInvalid ? m_hTail : m_vec[hBefore].m_hPrev;
    if (e.m_hPrev == k_hSNPInvalid)
        m_hHead = h;
    else
        m_vec[e.m_hPrev].m_hNext = h;
    if (hBefore == k_hSNPInvalid)
        m_hTail = h;
    else
        m_vec[hBefore].m_hPrev = h;
    ++m_nCount;
    return h;
}

template <typename T> void CSNPList<T>::Remove(uint16 h)
{
    if (!IsValid(h)) {
        AssertMsg(false, "Invalid index %u", unsigned(h));
        return;
    }
    Elem &e = m_vec[h];
    if (e.m_hPrev == k_hSNPInvalid)
        m_hHead = e.m_hNext;
    else
        m_vec[e.m_hPrev].m_hNext = e.m_hNext;
    if (e.m_hNext == k_hSNPInvalid)
        m_hTail = e.m_hPrev;
    else
        m_vec[e.m_hNext].m_hPrev = e.m_hPrev;
    e.m_bUsed = false;
    e.m_hNext = m_hFree;
    m_hFree = h;
    --m_nCount;
}

} // namespace KelvoNetworkingSocketsLib
