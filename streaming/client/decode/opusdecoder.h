// CStreamDecoderOpus: the stream's Opus audio (1 to 8 channels) decoded to interleaved float.
//
// Each data packet holds 10 ms. A packet missing just before the current one is rebuilt from
// the forward error correction data carried by the current one; earlier missing packets are
// concealed, 480 samples per channel each; late or repeated packets are dropped. A gap longer
// than k_nOpusMaxConcealedPackets is not concealed: the decoder starts again from the current
// packet, as on the first one.
#pragma once

#include "streaming/client/session/istreamdecoder.h"

struct OpusMSDecoder;

// Samples per channel of one Opus packet of the stream (10 ms at 48 kHz), assumed for every
// lost packet.
constexpr int k_nOpusPacketSamples = 480;
// Room for the longest Opus packet (120 ms at 48 kHz), per channel.
constexpr int k_nOpusMaxPacketSamples = 5760;
// Longest run of missing packets that is filled in (100 ms); a longer jump of the packet id
// resynchronises instead, so a host's id jump cannot cost a burst of decoding and memory.
constexpr int k_nOpusMaxConcealedPackets = 10;

// Multistream layout of an Opus stream with nChannels channels (1 to 8): the number of coupled
// streams and the channel mapping. False for other channel counts.
bool BGetOpusChannelLayout(int nChannels, int *pnStreams, int *pnCoupled, const unsigned char **ppMapping);

class CStreamDecoderOpus : public IStreamDecoder
{
public:
    CStreamDecoderOpus(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer, int nFrequency, int nChannels);
    ~CStreamDecoderOpus() override;

    const char *GetName() const override { return "CStreamDecoderOpus"; }
    void Init(const std::string &sCodecData) override;
    void DecodePacket(const CStreamFrame &frame) override;
    void Shutdown() override;

    // Whether libopus accepted the stream's format (false: every packet is dropped).
    bool BHasDecoder() const { return m_pDecoder != nullptr; }

private:
    // Decodes into a new frame with id nFrameID and the times of the received frame, and hands it
    // to the player; nothing is delivered on an error.
    void DecodeInto(uint16 nFrameID, const CStreamFrame &received, const uint8 *pubData, int32 cubData,
                    int nMaxSamples, bool bFEC);

    int m_nFrequency;
    int m_nChannels;
    OpusMSDecoder *m_pDecoder = nullptr;
    bool m_bFirstPacket = true;
    uint16 m_nNextPacketID = 0;
};
