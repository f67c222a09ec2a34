// CMicrophoneAudioEncoder: raw or Opus microphone packets through the session's microphone channel.
#include "streaming/client/decode/micencoder.h"

#include <cstring>
#include <string>

#include <opus/opus.h>

#include "kbase/dbg.h"

CMicrophoneAudioEncoder::CMicrophoneAudioEncoder(IStreamMicrophoneSender *pSender) : m_pSender(pSender) {}

CMicrophoneAudioEncoder::~CMicrophoneAudioEncoder()
{
    Close();
    m_PendingInput.Purge();
    m_Packet.Purge();
}

bool CMicrophoneAudioEncoder::Open(EStreamAudioCodec eCodec, int nFrequency, int nChannels)
{
    Close();
    m_eCodec = eCodec;
    m_nFrequency = nFrequency;
    m_nChannels = nChannels;
    if (eCodec == k_EStreamAudioCodecRaw) {
        CAudioFormat format;
        format.set_format(k_EAudioFormat16BitLittleEndian);
        format.set_frequency((uint32)nFrequency);
        format.set_channels((uint32)nChannels);
        std::string sCodecData = format.SerializeAsString();
        m_bOpen = true;
        m_pSender->SendStartMicrophoneData(eCodec, (uint32)nFrequency, (uint32)nChannels, &sCodecData);
        return true;
    }
    if (eCodec == k_EStreamAudioCodecOpus) {
        int nError = OPUS_OK;
        m_pEncoder = opus_encoder_create(nFrequency, nChannels, OPUS_APPLICATION_VOIP, &nError);
        if (!m_pEncoder || nError != OPUS_OK) {
            LogWarning("Couldn't create Opus encoder: %d\n", nError);
            if (m_pEncoder)
                opus_encoder_destroy(m_pEncoder);
            m_pEncoder = nullptr;
            return false;
        }
        opus_encoder_ctl(m_pEncoder, OPUS_SET_INBAND_FEC(1));
        opus_encoder_ctl(m_pEncoder, OPUS_SET_PACKET_LOSS_PERC(k_nMicrophoneOpusExpectedLossPercent));
        m_bOpen = true;
        std::string sEmpty;
        m_pSender->SendStartMicrophoneData(eCodec, (uint32)nFrequency, (uint32)nChannels, &sEmpty);
        return true;
    }
    LogWarning("Codec %d unsupported in audio encoder\n", (int)eCodec);
    return false;
}

bool CMicrophoneAudioEncoder::EncodeSamples(const void *pSamples, int cubSamples)
{
    if (cubSamples < 0 || (cubSamples > 0 && !pSamples))
        return false;
    if (m_eCodec == k_EStreamAudioCodecRaw) {
        m_pSender->SendMicrophoneData((const uint8 *)pSamples, (uint32)cubSamples);
        return true;
    }
    if (m_eCodec != k_EStreamAudioCodecOpus) {
        LogWarning("Codec %d unsupported in audio encoder\n", (int)m_eCodec);
        return false;
    }
    // Opus without an encoder: its Open failed.
    if (!m_pEncoder)
        return false;
    if (cubSamples)
        m_PendingInput.Put(pSamples, cubSamples);
    const int cubPacketInput = m_nChannels * k_nMicrophoneOpusPacketSamples * 2;
    m_Packet.EnsureCapacity(cubPacketInput);
    const uint8 *pubPending = (const uint8 *)m_PendingInput.Base();
    int cubPending = m_PendingInput.TellPut();
    int iOffset = 0;
    while (cubPending - iOffset >= cubPacketInput) {
        // The pending input is heap memory and each packet's input starts at an even offset, so
        // the samples are 16-bit aligned in place.
        const opus_int16 *pInput = (const opus_int16 *)(pubPending + iOffset);
        int nEncodedBytes = opus_encode(m_pEncoder, pInput, k_nMicrophoneOpusPacketSamples,
                                        (unsigned char *)m_Packet.Base(), cubPacketInput);
        AssertMsg(nEncodedBytes > 0, "nEncodedBytes > 0");
        if (nEncodedBytes > 0)
            m_pSender->SendMicrophoneData((const uint8 *)m_Packet.Base(), (uint32)nEncodedBytes);
        iOffset += cubPacketInput;
    }
    if (iOffset > 0) {
        int cubLeft = cubPending - iOffset;
        if (cubLeft > 0)
            memmove(m_PendingInput.Base(), pubPending + iOffset, (size_t)cubLeft);
        m_PendingInput.SeekPut(CUtlBuffer::SEEK_HEAD, cubLeft);
    }
    return true;
}

void CMicrophoneAudioEncoder::Close()
{
    m_pSender->SendStopMicrophoneData();
    if (m_pEncoder)
        opus_encoder_destroy(m_pEncoder);
    m_pEncoder = nullptr;
    m_bOpen = false;
}
