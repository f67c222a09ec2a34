// A stream frame: one protocol message inside a stream packet.
//
// Layout behind the 13-byte packet header (little-endian):
//   13      message type (when the frame has one)
//   14..25  data header (data messages only): sequence u16, timestamp u32, input mark u16,
//           input receive time u32
//   rest    payload: a serialized message, optionally behind a u32 length; when encrypted,
//           [16-byte IV][AES-CBC ciphertext of (u64 sequence, message)]
// The frame shares its packet by reference count, so copies never copy data.
#pragma once

#include "common/crypto/keyedmaccbc.h"
#include "kbase/ktypes.h"
#include "streaming/common/streampacket.h"

namespace google { namespace protobuf { class MessageLite; } }
class CStreamConnection;

constexpr int k_cbStreamDataHeader = 12;
constexpr int k_cbStreamFrameIV = 16;

// The per-key state of encrypted frames (HMAC-MD5 IV, AES-CBC), keyed once so that a message
// pays only for its own blocks. Encryption and decryption may run on two threads at once; each
// of them serves one thread at a time.
class CStreamFrameKey
{
public:
    // The key must be 16 or 32 bytes; anything else leaves no key (false).
    bool BSetKey(const uint8 *pubKey, uint32 cubKey);
    void Clear();
    // Whether both parts are keyed (false: every message fails to encrypt and decrypt).
    bool BHasKey() const { return m_MAC.BHasKey() && m_CBC.BHasKey(); }

    CKeyedHMACMD5 m_MAC;
    CKeyedAESCBC m_CBC;
};

// Whether two byte ranges are equal, in time that does not depend on where they differ (false: they differ).
bool BStreamConstantTimeEqual(const uint8 *pA, const uint8 *pB, uint32 cub);

class CStreamFrame
{
public:
    CStreamFrame();
    explicit CStreamFrame(CStreamPacket *pPacket);
    CStreamFrame(uint8 nChannel, uint8 nMessageType);
    CStreamFrame(const CStreamFrame &other);
    CStreamFrame &operator=(const CStreamFrame &other);
    virtual ~CStreamFrame();

    // Takes a reference on a received packet and reads channel, type, data header and times.
    void SetPacket(CStreamPacket *pPacket);
    void InitMessage(uint8 nChannel, uint8 nMessageType);
    void SetDataHeader(uint16 nSequence, uint32 nTimestamp);

    // Payload, behind the headers: its offset in the packet, its size (0 without a packet or
    // when the packet is shorter than its headers) and its bytes (null without a packet).
    int32 GetPayloadOffset() const;
    int32 GetPayloadSize() const;
    uint8 *GetPayload();
    const uint8 *GetPayload() const;
    // Sets the payload to n bytes, growing the packet (made on first use). False, size unchanged,
    // for a negative n, a packet of more than 2 GB or when memory runs out.
    bool SetPayloadSize(int32 n);
    // n more payload bytes; null, payload unchanged, when they cannot be added (as SetPayloadSize).
    uint8 *AppendPayload(int32 n);
    // The message as the payload (behind a u32 length with bSizePrefixed). False, payload
    // unchanged, when it is larger than 2 GB or the payload cannot be sized.
    bool SerializeMessage(const google::protobuf::MessageLite &msg, bool bSizePrefixed = false);
    // Parses the payload into msg. False, with a log line, for a size prefix that does not fit
    // or bytes that do not parse; msg is then partly filled and must not be used.
    bool BParseMessage(google::protobuf::MessageLite &msg, bool bSizePrefixed = false) const;

    // Writes the frame header and sends the packet on its channel (the frame keeps its
    // reference). Failed when no packet can be made, NotConnected without a connection, else the
    // connection's result (CStreamConnection::SendReliable / SendUnreliable).
    EStreamSendResult Send(CStreamConnection *pConnection, bool bReliable);
    // As Send, as an unconnected datagram to adr (CStreamConnection::SendUnconnectedPacket).
    EStreamSendResult SendUnconnected(CStreamConnection *pConnection, const CIPAndPort &adr);

    // Whether this received frame is an encrypted control message, so that taking it uses up a
    // receive sequence number: control channel, a type byte, and a type that does not travel in
    // the clear. A control packet without a type byte is no message and uses up nothing: read
    // as type 0 (encrypted) it would spend a number, and from one stray 13-byte packet on every
    // later control message would be decrypted with the wrong number and dropped. A correct host
    // never sends one, so not counting it costs nothing with such a host.
    bool BIsEncryptedControlMessage() const;

    // Replaces the payload by [IV][ciphertext], in place; false (payload wiped) without a key.
    bool BEncrypt(uint64 nSequence, CStreamFrameKey &key);
    // Checks and decrypts in place; false (with a log line) drops the message.
    bool BDecrypt(uint64 nExpectedSequence, CStreamFrameKey &key);
    // The same with the key's bytes (16 or 32), keyed for this one message; false also for a key
    // of another length (payload wiped on encryption, message dropped on decryption).
    bool BEncrypt(uint64 nSequence, const uint8 *pubKey, uint32 cubKey);
    // As BDecrypt above, keyed for this one message.
    bool BDecrypt(uint64 nExpectedSequence, const uint8 *pubKey, uint32 cubKey);

    CStreamPacket *GetPacket() const { return m_pPacket; }
    // Whether the packet holds a type byte (false: a bare 13-byte header).
    bool BHasMessageType() const { return m_bHasMessageType; }
    // Whether the frame carries the 12-byte data header (a data packet on a data channel).
    bool BHasDataHeader() const { return m_bHasDataHeader; }
    uint8 GetChannel() const { return m_nChannel; }
    uint8 GetMessageType() const { return m_nMessageType; }
    uint16 GetSequence() const { return m_nSequence; }
    uint32 GetTimestamp() const { return m_nTimestamp; }
    uint32 GetSendTime() const { return m_nSendTime; }
    void SetSendTime(uint32 n) { m_nSendTime = n; }
    uint32 GetFirstReceiveTime() const { return m_nFirstReceiveTime; }
    uint32 GetLastReceiveTime() const { return m_nLastReceiveTime; }
    void SetLastReceiveTime(uint32 n) { m_nLastReceiveTime = n; }
    uint16 GetInputMark() const { return m_nInputMark; }
    void SetInputMark(uint16 n) { m_nInputMark = n; }
    uint32 GetInputReceiveTime() const { return m_nInputReceiveTime; }
    void SetInputReceiveTime(uint32 n) { m_nInputReceiveTime = n; }
    void SetPayloadPadding(int32 n) { m_nPayloadPadding = n; }

protected:
    void WriteFrameHeader();

    CStreamPacket *m_pPacket;
    bool m_bHasMessageType;
    bool m_bHasDataHeader;
    int32 m_nPayloadPadding;
    uint8 m_nChannel;
    uint8 m_nMessageType;
    uint16 m_nSequence;
    uint32 m_nTimestamp;
    uint32 m_nSendTime;
    uint32 m_nFirstReceiveTime;
    uint32 m_nLastReceiveTime;
    uint16 m_nInputMark;
    uint32 m_nInputReceiveTime;
};
