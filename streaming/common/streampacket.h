// Stream time and the stream packet: the datagram format of the stream protocol.
//
// Every datagram starts with a 13-byte header (little-endian fields):
//   0  type (bits 0-6) and CRC flag (bit 7)     5  fragment field (u16)
//   1  retransmit count                          7  packet id (u16)
//   2  source connection id                      9  send time (u32 stream time)
//   3  destination connection id
//   4  channel (0..31)
// In CRC mode a CRC-32C of every byte before it follows the payload; the packet's size does not
// include those 4 bytes.
#pragma once

#include <atomic>
#include <cstring>

#include "kbase/ktypes.h"
#include "kutil/ipaddress.h"

// ---- Stream time: unsigned 16.16 seconds of the boot-time clock, wrapping ----------------------

// Stream time now, from the boot-time clock (through the test-clock seam); never fails.
uint32 GetStreamTimestamp();
// The same formula for any nanosecond count: (sec << 16) + floor(nsec * 65536 / 1e9), 32 bits.
uint32 GetStreamTimestampFromNanoseconds(uint64 nNanoseconds);

// Whether stream time a lies after b (in the half of the 32-bit circle ahead of b).
inline bool StreamTimeAfter(uint32 a, uint32 b) { return (int32)(a - b) > 0; }
// Whether stream time a lies before b.
inline bool StreamTimeBefore(uint32 a, uint32 b) { return (int32)(a - b) < 0; }
// Conversions between milliseconds and stream time; they cannot fail (a stream time above
// 65535 s wraps, as the clock does).
uint32 StreamTimeFromMilliseconds(uint32 nMilliseconds);
float StreamTimeToMilliseconds(uint32 nStreamTime);

constexpr uint32 k_nStreamTimeSecond = 0x10000;
constexpr uint32 k_nStreamTimeMillisecond = 0x41;

// ---- Packet size limit -------------------------------------------------------------------------

// Largest datagram, CRC trailer included. 1024 until the host's handshake sets it (512..1472).
extern std::atomic<int32> g_nStreamMTU;
constexpr int32 k_nStreamMTUMin = 512;
constexpr int32 k_nStreamMTUMax = 1472;

constexpr int k_cbStreamPacketHeader = 13;
constexpr int k_cbStreamCRCTrailer = 4;
constexpr int STREAM_LAST_VALID_CHANNEL_ID = 31;
constexpr int k_nStreamChannelCount = 32;

enum EStreamPacketType
{
    k_EStreamPacketTypeUnconnected = 0,
    k_EStreamPacketTypeConnect = 1,
    k_EStreamPacketTypeConnected = 2,
    k_EStreamPacketTypeUnreliableMessage = 3,
    k_EStreamPacketTypeUnreliableMessageFragment = 4,
    k_EStreamPacketTypeReliableMessage = 5,
    k_EStreamPacketTypeReliableMessageFragment = 6,
    k_EStreamPacketTypeReliableAck = 7,
    k_EStreamPacketTypeReliableNack = 8,
    k_EStreamPacketTypeDisconnected = 9,
    k_EStreamPacketTypeUnreliableNack = 10,
    k_EStreamPacketTypeUnreliableFEC = 11,
    k_EStreamPacketTypeMax = 12,
};

enum EStreamSendResult
{
    k_EStreamSendResultOK = 0,
    k_EStreamSendResultWouldBlock = 1,
    k_EStreamSendResultTooBig = 2,
    k_EStreamSendResultNotConnected = 3,
    k_EStreamSendResultFailed = 4,
};

// The type's name for logs ("ReliableAck"); "UNKNOWN" for a type at or above
// k_EStreamPacketTypeMax. Never null.
const char *GetStreamPacketTypeName(uint8 nType);

// A received message of another library whose bytes a packet uses in place.
struct StreamExternalMessage_t
{
    uint8 *m_pData;
    int32 m_cbSize;
    void (*m_pfnRelease)(StreamExternalMessage_t *pMessage);
};

// Little-endian helpers for header and payload fields.
inline uint16 StreamReadU16(const uint8 *p) { return (uint16)(p[0] | (p[1] << 8)); }
inline uint32 StreamReadU32(const uint8 *p) { return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24); }
inline void StreamWriteU16(uint8 *p, uint16 v) { p[0] = (uint8)v; p[1] = (uint8)(v >> 8); }
inline void StreamWriteU32(uint8 *p, uint32 v) { p[0] = (uint8)v; p[1] = (uint8)(v >> 8); p[2] = (uint8)(v >> 16); p[3] = (uint8)(v >> 24); }

// What the receive path's decryption stage did to a payload that travels encrypted apart from the
// control messages (the video payloads): the decoder reads this instead of decrypting itself.
enum EStreamReceivedPayload : uint8
{
    // Not a payload the stage opens, or not yet seen by the stage.
    k_EStreamReceivedPayloadAsReceived = 0,
    // Decrypted in place; the packet's size is the plain payload's.
    k_EStreamReceivedPayloadDecrypted = 1,
    // It did not decrypt: its bytes are undefined and the payload counts as lost data.
    k_EStreamReceivedPayloadUndecryptable = 2,
};

// One datagram in memory, reference counted. Packets come from a bounded process-wide free list
// of recycled packet objects (inline buffer included), so a steady stream of datagrams allocates
// nothing once the list is warm.
class CStreamPacket
{
public:
    static constexpr int32 k_cbInlineBuffer = 2272;
    // Most freed packets kept for reuse (about 77 MB at most). Packets enter the process only when
    // the list is empty, so the list never holds more packets than were once alive together: the
    // limit only caps a process that really held that many. Unreliable packets stay in their
    // window for resends for a fifth of a second, so 100k datagrams a second keep 20k and more
    // alive, and that number swings by thousands whenever the sending rate changes or the thread
    // is held up (the expired ones are then freed at once). A list of 4096 overflowed on every
    // such swing and sent the packets back through the allocator, only to make them anew (with
    // page faults) moments later.
    static constexpr int k_nFreeListLimit = 0x8000;

    static void *operator new(size_t cb);
    static void operator delete(void *p, size_t cb);
    // Packets now held by the free list (for tests and benchmarks); 0 when it is empty.
    static int GetFreeListCount();

    CStreamPacket();
    ~CStreamPacket();
    CStreamPacket(const CStreamPacket &) = delete;
    CStreamPacket &operator=(const CStreamPacket &) = delete;

    void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    uint32 GetRefCount() const { return m_nRefCount.load(); }

    // Grows the storage to at least n bytes, keeping the bytes in use. False when n cannot be held.
    bool EnsureCapacity(int32 n);
    void Reset();
    void AttachExternalBuffer(StreamExternalMessage_t *pMessage);
    // Refused (false, size unchanged) when n is below 0 or above the capacity.
    bool SetDataSize(int32 n);

    uint8 *GetData() { return m_pData; }
    const uint8 *GetData() const { return m_pData; }
    int32 GetSize() const { return m_nSize; }
    int32 GetCapacity() const { return m_nCapacity; }
    uint8 *GetPayload() { return m_pData + k_cbStreamPacketHeader; }
    const uint8 *GetPayload() const { return m_pData + k_cbStreamPacketHeader; }
    int32 GetPayloadSize() const { return m_nSize - k_cbStreamPacketHeader; }
    // Whether the bytes are an attached external message's (false: the packet's own storage).
    bool BUsesExternalMessage() const { return m_pExternalMessage != nullptr; }

    const CIPAndPort &GetAddress() const { return m_adrRemote; }
    void SetAddress(const CIPAndPort &adr) { m_adrRemote = adr; }

    // Header fields.
    uint8 GetPacketType() const { return m_pHeader[0] & 0x7F; }
    void SetPacketType(uint8 nType) { m_pHeader[0] = (uint8)((m_pHeader[0] & 0x80) | (nType & 0x7F)); }
    // Whether the header's CRC flag is set (the datagram carries, or will carry, a CRC trailer).
    bool GetCRCFlag() const { return (m_pHeader[0] & 0x80) != 0; }
    void SetCRCFlag(bool b) { m_pHeader[0] = (uint8)(b ? (m_pHeader[0] | 0x80) : (m_pHeader[0] & 0x7F)); }
    // Whether the packet is a follower fragment of a reliable or unreliable message.
    bool IsFragment() const { return (m_pHeader[0] & 0x7D) == 4; }
    uint8 GetRetransmitCount() const { return m_pHeader[1]; }
    void SetRetransmitCount(uint8 n) { m_pHeader[1] = n; }
    void IncrementRetransmitCount() { if (m_pHeader[1] != 255) ++m_pHeader[1]; }
    uint8 GetSourceID() const { return m_pHeader[2]; }
    void SetSourceID(uint8 n) { m_pHeader[2] = n; }
    uint8 GetDestinationID() const { return m_pHeader[3]; }
    void SetDestinationID(uint8 n) { m_pHeader[3] = n; }
    uint8 GetChannel() const { return m_pHeader[4]; }
    void SetChannel(uint8 n) { m_pHeader[4] = n; }
    uint16 GetFragment() const { return StreamReadU16(m_pHeader + 5); }
    void SetFragment(uint16 n) { StreamWriteU16(m_pHeader + 5, n); }
    uint16 GetPacketID() const { return StreamReadU16(m_pHeader + 7); }
    void SetPacketID(uint16 n) { StreamWriteU16(m_pHeader + 7, n); }
    uint32 GetSendTime() const { return StreamReadU32(m_pHeader + 9); }
    void SetSendTime(uint32 n) { StreamWriteU32(m_pHeader + 9, n); }
    void ClearHeader() { memset(m_pHeader, 0, k_cbStreamPacketHeader); }
    // Type, retransmit 0, ids, channel; fragment, id and send time 0.
    void WriteHeader(uint8 nType, uint8 nSource, uint8 nDest, uint8 nChannel)
    {
        ClearHeader();
        m_pHeader[0] = nType;
        m_pHeader[2] = nSource;
        m_pHeader[3] = nDest;
        m_pHeader[4] = nChannel;
    }

    // CRC trailer: appends (capacity permitting) the CRC-32C of the size bytes behind them and
    // sets the flag first. False when there is no room (nothing changed but, perhaps, the
    // storage grown). BReserveCRCTrailer and WriteCRCTrailer are its two halves, for a sender
    // that decides first and writes the bytes the trailer covers in between.
    bool BAppendCRCTrailer();
    // Makes room for the trailer behind the size bytes; false when it cannot (packet unchanged
    // but for perhaps grown storage).
    bool BReserveCRCTrailer() { return EnsureCapacity(m_nSize + k_cbStreamCRCTrailer); }
    // Sets the flag and writes the trailer into the room BReserveCRCTrailer made. Without that
    // room it reports an assertion and leaves the packet as it was.
    void WriteCRCTrailer();
    // Checks and removes the trailer of a received flagged datagram; false when it is bad.
    bool BCheckAndStripCRCTrailer();
    // Bytes a transport puts on the wire: the size, plus the trailer when flagged; never fails.
    int32 GetWireSize() const { return m_nSize + (GetCRCFlag() ? k_cbStreamCRCTrailer : 0); }

    uint32 m_nFirstReceiveTime;
    uint32 m_nLastReceiveTime;
    // Set by the decryption stage only (CStreamSessionCrypto::BOpenReceivedPacket).
    EStreamReceivedPayload m_eReceivedPayload;

private:
    void FreeStorage();

    std::atomic<uint32> m_nRefCount;
    CIPAndPort m_adrRemote;
    uint8 *m_pHeader;
    int32 m_nCapacity;
    int32 m_nSize;
    uint8 *m_pData;
    StreamExternalMessage_t *m_pExternalMessage;
    bool m_bHeap;
    uint8 m_InlineBuffer[k_cbInlineBuffer];
};

// ---- Packet id arithmetic ----------------------------------------------------------------------

// Whether packet id a comes before b on the 16-bit circle.
inline bool STREAM_OLDER_PACKET_ID(uint16 a, uint16 b) { return (int16)(uint16)(a - b) < 0; }
// Whether packet id a comes after b on the 16-bit circle.
inline bool STREAM_NEWER_PACKET_ID(uint16 a, uint16 b) { return (int16)(uint16)(a - b) > 0; }
