#include "streaming/common/streamsessioncrypto.h"

#include <cstring>

#include "common/crypto/crypto.h"
#include "common/proto/streammessages.h"
#include "kbase/dbg.h"
#include "streaming/common/streamchannel.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamprotocol.h"
#include "streaming/common/videopayload.h"

namespace
{
void WipeKey(std::vector<uint8> &vec)
{
    if (!vec.empty())
        explicit_bzero(vec.data(), vec.size());
    vec.clear();
}
} // namespace

CStreamSessionCrypto::~CStreamSessionCrypto() { WipeKey(m_vecKey); }

void CStreamSessionCrypto::SetKey(const uint8 *pubKey, uint32 cubKey)
{
    std::lock_guard<std::mutex> lock(m_ReceiveMutex);
    WipeKey(m_vecKey);
    m_FrameKey.Clear();
    if (pubKey && cubKey) {
        m_vecKey.assign(pubKey, pubKey + cubKey);
        // A key of another length than 16 or 32 bytes keys nothing: every message then fails
        // to encrypt (and is not sent) or to decrypt, as before.
        m_FrameKey.BSetKey(pubKey, cubKey);
    }
}

void CStreamSessionCrypto::ResetSequences()
{
    m_nSendSequence = 0;
    m_nReceiveSequence = 0;
}

bool CStreamSessionCrypto::BComputeAuthenticationToken(uint8 *pOut32) const
{
    return ComputeStreamAuthenticationToken(m_vecKey.data(), (uint32)m_vecKey.size(), pOut32);
}

bool CStreamSessionCrypto::BCheckAuthenticationToken(const uint8 *pubToken, uint32 cubToken) const
{
    uint8 rgubExpected[32];
    bool bGood = BComputeAuthenticationToken(rgubExpected) && pubToken && cubToken == sizeof(rgubExpected) && BStreamConstantTimeEqual(pubToken, rgubExpected, cubToken);
    explicit_bzero(rgubExpected, sizeof(rgubExpected));
    return bGood;
}

bool CStreamSessionCrypto::BEncryptedControlType(int nType) { return !BStreamControlMessageIsClear(nType); }

bool CStreamSessionCrypto::BReceivedFrameUsesSequence(const CStreamFrame &frame) { return frame.BIsEncryptedControlMessage(); }

EStreamSendResult CStreamSessionCrypto::SendControlFrame(CStreamConnection *pConnection, CStreamFrame &frame,
                                                          bool *pbEncryptFailed)
{
    if (pbEncryptFailed)
        *pbEncryptFailed = false;
    if (!pConnection)
        return k_EStreamSendResultNotConnected;
    if (!BEncryptedControlType(frame.GetMessageType()))
        return frame.Send(pConnection, true);
    CStreamChannel *pChannel = pConnection->GetChannel(k_EStreamChannelControl);
    if (!pChannel)
        return k_EStreamSendResultNotConnected;
    AUTO_LOCK(pChannel->m_ReliableState.m_Mutex);
    uint64 nSequence = m_nSendSequence.load();
    if (!frame.BEncrypt(nSequence, m_FrameKey)) {
        if (pbEncryptFailed)
            *pbEncryptFailed = true;
        return k_EStreamSendResultFailed;
    }
    // The number is used up exactly when the message entered the channel's window: a message
    // refused before that (full window, connection not connected, too big) is lost and leaves
    // no gap, while one the window holds reaches the peer by retransmission even when the
    // transport refused its first transmission.
    uint16 nWindowEnd = pChannel->m_ReliableState.m_Outgoing.GetWindowEnd();
    EStreamSendResult eResult = frame.Send(pConnection, true);
    if (eResult == k_EStreamSendResultOK || pChannel->m_ReliableState.m_Outgoing.GetWindowEnd() != nWindowEnd)
        m_nSendSequence = nSequence + 1;
    return eResult;
}

bool CStreamSessionCrypto::BOpenReceivedPacket(CStreamPacket *pPacket)
{
    CStreamFrame frame(pPacket);
    if (!BReceivedFrameUsesSequence(frame)) {
        uint8 nVideo = GetVideoPayloadChannel();
        if (nVideo != 0 && frame.GetChannel() == nVideo && frame.BHasDataHeader())
            OpenVideoPayload(frame);
        return true;
    }
    bool bOK;
    {
        std::lock_guard<std::mutex> lock(m_ReceiveMutex);
        bOK = frame.BDecrypt(m_nReceiveSequence.fetch_add(1), m_FrameKey);
    }
    if (bOK)
        return true;
    LogMessage("Failed to decrypt packet %s, discarding\n", GetStreamMessageTypeName(frame.GetChannel(), frame.GetMessageType()));
    return false;
}

void CStreamSessionCrypto::OpenVideoPayload(const CStreamFrame &frame)
{
    CStreamPacket *pPacket = frame.GetPacket();
    if (!pPacket || pPacket->m_eReceivedPayload != k_EStreamReceivedPayloadAsReceived)
        return;
    int32 cubPayload = frame.GetPayloadSize();
    if (cubPayload < k_cubVideoHeader)
        return;
    uint8 *pVideoHeader = pPacket->GetData() + frame.GetPayloadOffset();
    if (!(pVideoHeader[k_nVideoHeaderFlagsOffset] & k_nVideoFlagEncrypted))
        return;
    int32 cubData = cubPayload - k_cubVideoHeader;
    uint32 cubPlain = 0;
    if (cubData <= 0 || !BDecryptVideoPayload(pVideoHeader + k_cubVideoHeader, (uint32)cubData, &cubPlain) ||
        cubPlain > (uint32)cubData) {
        pPacket->m_eReceivedPayload = k_EStreamReceivedPayloadUndecryptable;
        return;
    }
    pPacket->SetDataSize(frame.GetPayloadOffset() + k_cubVideoHeader + (int32)cubPlain);
    pPacket->m_eReceivedPayload = k_EStreamReceivedPayloadDecrypted;
}

bool CStreamSessionCrypto::BDecryptVideoPayload(uint8 *pubData, uint32 cubData, uint32 *pcubPlain)
{
    std::lock_guard<std::mutex> lock(m_ReceiveMutex);
    if (!m_FrameKey.BHasKey())
        return false;
    return m_FrameKey.m_CBC.BDecryptInPlace(k_rgubVideoPayloadIV, pubData, cubData, pcubPlain);
}
