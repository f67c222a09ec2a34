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
    bool BHasKey() const { return m_MAC.BHasKey() && m_CBC.BHasKey(); }

    CKeyedHMACMD5 m_MAC;
    CKeyedAESCBC m_CBC;
};

// Equality of two byte ranges in time that does not depend on where they differ.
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

    // Payload, behind the headers.
    int32 GetPayloadOffset() const;
    int32 GetPayloadSize() const;
    uint8 *GetPayload();
    const uint8 *GetPayload() const;
    bool SetPayloadSize(int32 n);
    uint8 *AppendPayload(int32 n);
    bool SerializeMessage(const google::protobuf::MessageLite &msg, bool bSizePrefixed = false);
    bool BParseMessage(google::protobuf::MessageLite &msg, bool bSizePrefixed = false) const;

    EStreamSendResult Send(CStreamConnection *pConnection, bool bReliable);
    EStreamSendResult SendUnconnected(CStreamConnection *pConnection, const CIPAndPort &adr);

    // Whether this received frame is an encrypted control message, so that taking it uses up a
    // receive sequence number: control channel, a type byte, and a type that does not travel in
    // the clear. A control packet without a type byte is no message and uses up nothing.
    bool BIsEncryptedControlMessage() const;

    // Replaces the payload by [IV][ciphertext], in place; false (payload wiped) without a key.
    bool BEncrypt(uint64 nSequence, CStreamFrameKey &key);
    // Checks and decrypts in place; false (with a log line) drops the message.
    bool BDecrypt(uint64 nExpectedSequence, CStreamFrameKey &key);
    // The same with the key's bytes (16 or 32), keyed for this one message.
    bool BEncrypt(uint64 nSequence, const uint8 *pubKey, uint32 cubKey);
    bool BDecrypt(uint64 nExpectedSequence, const uint8 *pubKey, uint32 cubKey);

    CStreamPacket *GetPacket() const { return m_pPacket; }
    bool BHasMessageType() const { return m_bHasMessageType; }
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
