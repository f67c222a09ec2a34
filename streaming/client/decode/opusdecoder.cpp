// CStreamDecoderOpus: Opus packets to float frames, with loss recovery and late-packet drop.
#include "streaming/client/decode/opusdecoder.h"

#include <opus/opus_multistream.h>

#include "kbase/dbg.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamdecodedframes.h"
#include "streaming/common/streamframe.h"

namespace
{
struct OpusLayout_t
{
    int m_nCoupled;
    unsigned char m_rgMapping[8];
};

// By channel count 1 to 8; streams = channels - coupled.
const OpusLayout_t k_rgOpusLayouts[8] = {
    {0, {0}},
    {1, {0, 1}},
    {1, {0, 1, 2}},
    {2, {0, 1, 2, 3}},
    {2, {0, 1, 3, 4, 2}},
    {2, {0, 1, 4, 5, 2, 3}},
    {2, {0, 1, 5, 6, 2, 4, 3}},
    {3, {0, 1, 6, 7, 4, 5, 2, 3}},
};
}

bool BGetOpusChannelLayout(int nChannels, int *pnStreams, int *pnCoupled, const unsigned char **ppMapping)
{
    if (nChannels < 1 || nChannels > 8)
        return false;
    const OpusLayout_t &layout = k_rgOpusLayouts[nChannels - 1];
    *pnStreams = nChannels - layout.m_nCoupled;
    *pnCoupled = layout.m_nCoupled;
    *ppMapping = layout.m_rgMapping;
    return true;
}

CStreamDecoderOpus::CStreamDecoderOpus(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer, int nFrequency,
                                       int nChannels)
    : IStreamDecoder(pReports, pPlayer), m_nFrequency(nFrequency), m_nChannels(nChannels)
{
}

CStreamDecoderOpus::~CStreamDecoderOpus() { Shutdown(); }

void CStreamDecoderOpus::Init(const std::string &sCodecData)
{
    (void)sCodecData;
    Shutdown();
    int nStreams = 0, nCoupled = 0;
    const unsigned char *pMapping = nullptr;
    if (!BGetOpusChannelLayout(m_nChannels, &nStreams, &nCoupled, &pMapping))
        return;
    int nError = OPUS_OK;
    m_pDecoder = opus_multistream_decoder_create(m_nFrequency, m_nChannels, nStreams, nCoupled, pMapping, &nError);
    if (!m_pDecoder || nError != OPUS_OK) {
        LogWarning("Couldn't create Opus decoder for %d Hz, %d channels: %d\n", m_nFrequency, m_nChannels, nError);
        if (m_pDecoder)
            opus_multistream_decoder_destroy(m_pDecoder);
        m_pDecoder = nullptr;
    }
    m_bFirstPacket = true;
    m_nNextPacketID = 0;
    m_pPlayer->SetAudioFormat(k_EAudioFormatFloat, m_nFrequency, m_nChannels);
}

void CStreamDecoderOpus::DecodeInto(uint16 nFrameID, const CStreamFrame &received, const uint8 *pubData, int32 cubData,
                                    int nMaxSamples, bool bFEC)
{
    CAudioFrame *pFrame = m_pPlayer->CreateAudioFrame(nFrameID, received);
    float *pflSamples = (float *)pFrame->ReservePayload(m_nChannels * nMaxSamples * (int32)sizeof(float));
    int nDecoded = OPUS_ALLOC_FAIL;
    if (pflSamples)
        nDecoded = opus_multistream_decode_float(m_pDecoder, pubData, cubData, pflSamples, nMaxSamples, bFEC ? 1 : 0);
    if (nDecoded < 0) {
        // A packet that does not decode gives no sound rather than a frame of garbage.
        pFrame->Release();
        return;
    }
    pFrame->SetPayloadSize(nDecoded * m_nChannels * (int32)sizeof(float));
    m_pPlayer->OnAudioFrame(pFrame);
}

void CStreamDecoderOpus::DecodePacket(const CStreamFrame &frame)
{
    if (!m_pDecoder)
        return;
    uint16 nID = frame.GetSequence();
    const uint8 *pubData = frame.GetPayload();
    int32 cubData = frame.GetPayloadSize();
    if (m_bFirstPacket) {
        m_bFirstPacket = false;
    } else {
        if ((int16)(uint16)(m_nNextPacketID - nID) > 0)
            return;  // late or repeated
        uint16 nMissing = (uint16)(nID - m_nNextPacketID);
        if (nMissing <= k_nOpusMaxConcealedPackets) {
            for (; m_nNextPacketID != nID; ++m_nNextPacketID) {
                bool bFEC = (uint16)(m_nNextPacketID + 1) == nID;
                if (bFEC)
                    DecodeInto(m_nNextPacketID, frame, pubData, cubData, k_nOpusPacketSamples, true);
                else
                    DecodeInto(m_nNextPacketID, frame, nullptr, 0, k_nOpusPacketSamples, false);
            }
        }
    }
    m_nNextPacketID = (uint16)(nID + 1);
    DecodeInto(nID, frame, pubData, cubData, k_nOpusMaxPacketSamples, false);
}

void CStreamDecoderOpus::Shutdown()
{
    if (m_pDecoder)
        opus_multistream_decoder_destroy(m_pDecoder);
    m_pDecoder = nullptr;
}
