// Stream frames and per-message encryption.
#include "streaming/common/streamframe.h"

#include <cstring>
#include <memory>
#include <vector>

#include <google/protobuf/message_lite.h>

#include "common/crypto/crypto.h"
#include "common/proto/streammessages.h"
#include "kbase/dbg.h"
#include "streaming/common/streamconnection.h"

namespace
{
constexpr int k_nFirstDataChannel = 3;
constexpr uint8 k_nDataPacketType = 1;
constexpr int32 k_cbSequence = 8;
} // namespace

bool BStreamConstantTimeEqual(const uint8 *pA, const uint8 *pB, uint32 cub)
{
    uint8 nDiff = 0;
    for (uint32 i = 0; i < cub; ++i)
        nDiff |= (uint8)(pA[i] ^ pB[i]);
    // Read through a volatile so the loop is not turned into an early-exit comparison.
    volatile uint8 nResult = nDiff;
    return nResult == 0;
}

CStreamFrame::CStreamFrame()
    : m_pPacket(nullptr), m_bHasMessageType(false), m_bHasDataHeader(false), m_nPayloadPadding(0), m_nChannel(0),
      m_nMessageType(0), m_nSequence(0), m_nTimestamp(0), m_nSendTime(0), m_nFirstReceiveTime(0),
      m_nLastReceiveTime(0), m_nInputMark(0), m_nInputReceiveTime(0)
{
}

CStreamFrame::CStreamFrame(CStreamPacket *pPacket) : CStreamFrame() { SetPacket(pPacket); }

CStreamFrame::CStreamFrame(uint8 nChannel, uint8 nMessageType) : CStreamFrame() { InitMessage(nChannel, nMessageType); }

CStreamFrame::CStreamFrame(const CStreamFrame &other) : CStreamFrame() { *this = other; }

CStreamFrame &CStreamFrame::operator=(const CStreamFrame &other)
{
    if (this == &other)
        return *this;
    if (other.m_pPacket)
        other.m_pPacket->AddRef();
    if (m_pPacket)
        m_pPacket->Release();
    m_pPacket = other.m_pPacket;
    m_bHasMessageType = other.m_bHasMessageType;
    m_bHasDataHeader = other.m_bHasDataHeader;
    m_nPayloadPadding = other.m_nPayloadPadding;
    m_nChannel = other.m_nChannel;
    m_nMessageType = other.m_nMessageType;
    m_nSequence = other.m_nSequence;
    m_nTimestamp = other.m_nTimestamp;
    m_nSendTime = other.m_nSendTime;
    m_nFirstReceiveTime = other.m_nFirstReceiveTime;
    m_nLastReceiveTime = other.m_nLastReceiveTime;
    m_nInputMark = other.m_nInputMark;
    m_nInputReceiveTime = other.m_nInputReceiveTime;
    return *this;
}

CStreamFrame::~CStreamFrame()
{
    if (m_pPacket)
        m_pPacket->Release();
}

void CStreamFrame::SetPacket(CStreamPacket *pPacket)
{
    if (m_pPacket)
        m_pPacket->Release();
    m_pPacket = nullptr;
    if (!pPacket)
        return;
    *this = CStreamFrame();
    pPacket->AddRef();
    m_pPacket = pPacket;
    const uint8 *p = pPacket->GetData();
    int32 nSize = pPacket->GetSize();
    m_nChannel = pPacket->GetChannel();
    if (nSize > k_cbStreamPacketHeader) {
        m_bHasMessageType = true;
        m_nMessageType = p[13];
        if (m_nChannel >= k_nFirstDataChannel && nSize > k_cbStreamPacketHeader + 1 + k_cbStreamDataHeader - 1 &&
            m_nMessageType == k_nDataPacketType) {
            m_bHasDataHeader = true;
            m_nSequence = StreamReadU16(p + 14);
            m_nTimestamp = StreamReadU32(p + 16);
            m_nInputMark = StreamReadU16(p + 20);
            m_nInputReceiveTime = StreamReadU32(p + 22);
        }
    }
    m_nSendTime = pPacket->GetSendTime();
    m_nFirstReceiveTime = pPacket->m_nFirstReceiveTime;
    m_nLastReceiveTime = pPacket->m_nLastReceiveTime;
}

void CStreamFrame::InitMessage(uint8 nChannel, uint8 nMessageType)
{
    AssertMsg(!m_pPacket, "!m_pPacket");
    m_nChannel = nChannel;
    m_nMessageType = nMessageType;
    m_bHasMessageType = true;
}

void CStreamFrame::SetDataHeader(uint16 nSequence, uint32 nTimestamp)
{
    AssertMsg(!m_pPacket, "!m_pPacket");
    m_bHasDataHeader = true;
    m_nSequence = nSequence;
    m_nTimestamp = nTimestamp;
    m_nInputMark = 0;
    m_nInputReceiveTime = 0;
}

int32 CStreamFrame::GetPayloadOffset() const
{
    return k_cbStreamPacketHeader + (m_bHasMessageType ? 1 : 0) + (m_bHasDataHeader ? k_cbStreamDataHeader : 0) +
           m_nPayloadPadding;
}

int32 CStreamFrame::GetPayloadSize() const
{
    if (!m_pPacket)
        return 0;
    int32 n = m_pPacket->GetSize() - GetPayloadOffset();
    return n > 0 ? n : 0;
}

uint8 *CStreamFrame::GetPayload() { return m_pPacket ? m_pPacket->GetData() + GetPayloadOffset() : nullptr; }

const uint8 *CStreamFrame::GetPayload() const { return m_pPacket ? m_pPacket->GetData() + GetPayloadOffset() : nullptr; }

bool CStreamFrame::SetPayloadSize(int32 n)
{
    if (n < 0)
        return false;
    if (!m_pPacket)
        m_pPacket = new CStreamPacket;
    int64 nTotal = (int64)GetPayloadOffset() + n;
    if (nTotal > 0x7FFFFFF0 || !m_pPacket->EnsureCapacity((int32)nTotal))
        return false;
    return m_pPacket->SetDataSize((int32)nTotal);
}

uint8 *CStreamFrame::AppendPayload(int32 n)
{
    int32 nOld = GetPayloadSize();
    if (n < 0 || (int64)nOld + n > 0x7FFFFFF0 || !SetPayloadSize(nOld + n))
        return nullptr;
    return GetPayload() + nOld;
}

bool CStreamFrame::SerializeMessage(const google::protobuf::MessageLite &msg, bool bSizePrefixed)
{
    size_t cubMsg = msg.ByteSizeLong();
    int32 cubPrefix = bSizePrefixed ? 4 : 0;
    if (cubMsg > 0x7FFF0000u || !SetPayloadSize((int32)cubMsg + cubPrefix))
        return false;
    uint8 *pStart = GetPayload() + cubPrefix;
    uint8 *pEnd = msg.SerializeWithCachedSizesToArray(pStart);
    int32 cubWritten = (int32)(pEnd - pStart);
    if (cubWritten < (int32)cubMsg)
        SetPayloadSize(cubWritten + cubPrefix);
    if (bSizePrefixed)
        StreamWriteU32(GetPayload(), (uint32)cubWritten);
    return true;
}

bool CStreamFrame::BParseMessage(google::protobuf::MessageLite &msg, bool bSizePrefixed) const
{
    const uint8 *p = GetPayload();
    int32 cub = GetPayloadSize();
    if (bSizePrefixed) {
        if (cub < 4 || (int32)StreamReadU32(p) < 0 || (int64)StreamReadU32(p) > (int64)cub - 4) {
            LogError("Invalid message size in %s\n", GetStreamMessageTypeName(m_nChannel, m_nMessageType));
            return false;
        }
        cub = (int32)StreamReadU32(p);
        p += 4;
    }
    if (!msg.ParseFromArray(p, cub)) {
        LogError("Failed to parse %s\n", GetStreamMessageTypeName(m_nChannel, m_nMessageType));
        return false;
    }
    return true;
}

void CStreamFrame::WriteFrameHeader()
{
    uint8 *p = m_pPacket->GetData() + k_cbStreamPacketHeader;
    if (m_pPacket->GetSize() < GetPayloadOffset())
        return;
    if (m_bHasMessageType)
        *p++ = m_nMessageType;
    if (m_bHasDataHeader) {
        StreamWriteU16(p, m_nSequence);
        StreamWriteU32(p + 2, m_nTimestamp);
        StreamWriteU16(p + 6, m_nInputMark);
        StreamWriteU32(p + 8, m_nInputReceiveTime);
    }
}

EStreamSendResult CStreamFrame::Send(CStreamConnection *pConnection, bool bReliable)
{
    AssertMsg(m_pPacket, "m_pPacket");
    if (!m_pPacket && !SetPayloadSize(0))
        return k_EStreamSendResultFailed;
    if (!pConnection)
        return k_EStreamSendResultNotConnected;
    WriteFrameHeader();
    return bReliable ? pConnection->SendReliable(m_pPacket, m_nChannel) : pConnection->SendUnreliable(m_pPacket, m_nChannel);
}

EStreamSendResult CStreamFrame::SendUnconnected(CStreamConnection *pConnection, const CIPAndPort &adr)
{
    AssertMsg(m_pPacket, "m_pPacket");
    if (!m_pPacket && !SetPayloadSize(0))
        return k_EStreamSendResultFailed;
    if (!pConnection)
        return k_EStreamSendResultNotConnected;
    WriteFrameHeader();
    m_pPacket->SetChannel(m_nChannel);
    return pConnection->SendUnconnectedPacket(adr, m_pPacket);
}

bool CStreamFrame::BIsEncryptedControlMessage() const
{
    return m_nChannel == k_EStreamChannelControl && m_bHasMessageType && !BStreamControlMessageIsClear(m_nMessageType);
}

bool CStreamFrameKey::BSetKey(const uint8 *pubKey, uint32 cubKey)
{
    Clear();
    if (!pubKey || (cubKey != 16 && cubKey != 32) || !m_MAC.BSetKey(pubKey, cubKey) || !m_CBC.BSetKey(pubKey, cubKey)) {
        Clear();
        return false;
    }
    return true;
}

void CStreamFrameKey::Clear()
{
    m_MAC.Clear();
    m_CBC.Clear();
}

bool CStreamFrame::BEncrypt(uint64 nSequence, const uint8 *pubKey, uint32 cubKey)
{
    CStreamFrameKey key;
    return key.BSetKey(pubKey, cubKey) && BEncrypt(nSequence, key);
}

bool CStreamFrame::BDecrypt(uint64 nExpectedSequence, const uint8 *pubKey, uint32 cubKey)
{
    CStreamFrameKey key;
    key.BSetKey(pubKey, cubKey);
    return BDecrypt(nExpectedSequence, key);
}

bool CStreamFrame::BEncrypt(uint64 nSequence, CStreamFrameKey &key)
{
    if (!key.BHasKey())
        return false;
    // [IV 16][CBC of (sequence 8, message, padding)], built in place: the message moves up
    // behind the IV and the sequence, the MAC of (sequence, message) becomes the IV, and the
    // blocks are encrypted where they lie.
    const int32 cubPayload = GetPayloadSize();
    const uint32 cubPlain = (uint32)cubPayload + k_cbSequence;
    const uint32 cubCipher = CKeyedAESCBC::GetPaddedSize(cubPlain);
    if (cubPayload < 0 || cubPlain > 0x7FFFFF00u || !SetPayloadSize(k_cbStreamFrameIV + (int32)cubCipher))
        return false;
    uint8 *pOut = GetPayload();
    uint8 *pPlain = pOut + k_cbStreamFrameIV;
    if (cubPayload > 0)
        memmove(pPlain + k_cbSequence, pOut, (size_t)cubPayload);
    for (int i = 0; i < k_cbSequence; ++i)
        pPlain[i] = (uint8)(nSequence >> (8 * i));
    bool bOK = key.m_MAC.BCompute(pPlain, cubPlain, pOut) && key.m_CBC.BEncryptInPlace(pOut, pPlain, cubPlain);
    if (!bOK) {
        // Never leave the message readable in a frame that might still be sent.
        memset(pOut, 0, k_cbStreamFrameIV + cubCipher);
        SetPayloadSize(0);
    }
    return bOK;
}

bool CStreamFrame::BDecrypt(uint64 nExpectedSequence, CStreamFrameKey &key)
{
    unsigned long long nExpected = nExpectedSequence;
    int32 cubPayload = GetPayloadSize();
    if (!m_pPacket || cubPayload < k_cbStreamFrameIV) {
        LogMessage("Received packet with expected sequence %llu (encoded size = %u), dropped, too short.\n", nExpected,
                   (unsigned)cubPayload);
        return false;
    }
    uint8 *pPayload = GetPayload();
    uint8 rgubIV[k_cbStreamFrameIV];
    memcpy(rgubIV, pPayload, k_cbStreamFrameIV);
    uint8 *pPlain = pPayload + k_cbStreamFrameIV;
    uint32 cubDecrypted = (uint32)(cubPayload - k_cbStreamFrameIV);
    if (cubDecrypted == 0 || !key.m_CBC.BDecryptInPlace(rgubIV, pPlain, cubDecrypted, &cubDecrypted)) {
        LogMessage("Received packet with expected sequence %llu, dropped, failed decryption.\n", nExpected);
        return false;
    }
    uint8 rgubMAC[k_cbStreamFrameIV];
    if (!key.m_MAC.BCompute(pPlain, cubDecrypted, rgubMAC)) {
        LogMessage("Received packet with expected sequence %llu, dropped, failed HMAC calculation.\n", nExpected);
        return false;
    }
    if (!BStreamConstantTimeEqual(rgubMAC, rgubIV, k_cbStreamFrameIV)) {
        LogMessage("Received packet with expected sequence %llu, dropped, failed HMAC comparison.\n", nExpected);
        return false;
    }
    if (cubDecrypted < (uint32)k_cbSequence) {
        LogMessage("Received packet with expected sequence %llu, dropped, too short.\n", nExpected);
        return false;
    }
    unsigned long long nActual = 0;
    for (int i = 0; i < k_cbSequence; ++i)
        nActual |= (unsigned long long)pPlain[i] << (8 * i);
    if (nActual != nExpected) {
        LogMessage("Received packet with expected sequence %llu, dropped, actual sequence %llu\n", nExpected, nActual);
        return false;
    }
    uint32 cubMessage = cubDecrypted - k_cbSequence;
    memmove(pPayload, pPlain + k_cbSequence, cubMessage);
    return SetPayloadSize((int32)cubMessage);
}
