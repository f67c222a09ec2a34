// Payloads and ids from the host through the Opus, raw audio and raw video decoders, checking
// that every frame they deliver stays inside its packet and within its size bounds.
//
// Input: [decoder][channels][rate] then records [id u16 LE][length u16 LE][bytes]. decoder % 3:
// 0 Opus (channels % 10, rate from a table that includes rates libopus refuses), 1 raw audio
// (the first record is the codec data), 2 raw video.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "streaming/client/decode/opusdecoder.h"
#include "streaming/client/decode/rawaudiodecoder.h"
#include "streaming/client/decode/rawvideodecoder.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/client/session/streamdecodedframes.h"
#include "streaming/common/streamframe.h"
#include "tests/streaming/client/decode/nullplayer.h"

namespace
{
void Check(bool b)
{
    if (!b)
        abort();
}

class CFuzzPlayer : public CNullPlayer
{
public:
    explicit CFuzzPlayer(CStreamClient *pClient) : CNullPlayer(pClient) {}
    int m_nMaxAudioBytes = 0;

    void OnAudioFrame(IAudioFrame *p) override
    {
        Check(p->GetDataSize() >= 0 && p->GetDataSize() % 4 == 0 && p->GetDataSize() <= m_nMaxAudioBytes);
        Check(((uintptr_t)p->GetData() & 3) == 0);
        volatile float fl = 0;
        const float *pfl = (const float *)p->GetData();
        for (int i = 0; i < p->GetDataSize() / 4; ++i)
            fl = fl + pfl[i];
        p->Release();
    }
    void OnVideoFrame(IVideoFrame *p) override
    {
        CVideoFrame *pFrame = static_cast<CVideoFrame *>(p);
        const uint8 *pStart = pFrame->GetPacket()->GetData();
        const uint8 *pEnd = pStart + pFrame->GetPacket()->GetSize();
        const uint8 *pU = pFrame->GetUPlane();
        size_t cubU = (size_t)pFrame->GetUPitch() * (size_t)(pFrame->m_nHeight / 2);
        Check(pFrame->GetYPlane() >= pStart && pU + cubU <= pEnd);
        volatile uint8 n = 0;
        if (cubU)
            n = n + pU[cubU - 1];
        n = n + pFrame->GetYPlane()[(size_t)pFrame->m_nWidth * pFrame->m_nHeight - 1];
        p->Release();
    }
};

const int k_rgRates[] = {8000, 12000, 16000, 24000, 48000, 44100, 0, -48000};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cub)
{
    if (cub < 3)
        return 0;
    static CStreamClient *s_pClient = new CStreamClient;
    CFuzzPlayer player(s_pClient);
    int nKind = pData[0] % 3;
    int nChannels = pData[1] % 10;
    int nRate = k_rgRates[pData[2] % (sizeof(k_rgRates) / sizeof(k_rgRates[0]))];
    std::unique_ptr<IStreamDecoder> pDecoder;
    if (nKind == 0) {
        pDecoder = std::make_unique<CStreamDecoderOpus>(s_pClient, &player, nRate, nChannels);
        player.m_nMaxAudioBytes = nChannels * k_nOpusMaxPacketSamples * 4;
    } else if (nKind == 1) {
        pDecoder = std::make_unique<CStreamDecoderRawAudio>(s_pClient, &player);
        player.m_nMaxAudioBytes = 0x10000 * 2;
    } else {
        pDecoder = std::make_unique<CStreamDecoderRawVideo>(s_pClient, &player);
    }
    size_t i = 3;
    bool bStarted = false;
    for (int nRecord = 0; nRecord < 256 && i + 4 <= cub; ++nRecord) {
        uint16 nID = (uint16)(pData[i] | (pData[i + 1] << 8));
        size_t cubRecord = (size_t)(pData[i + 2] | (pData[i + 3] << 8));
        i += 4;
        if (cubRecord > cub - i)
            cubRecord = cub - i;
        const uint8 *pRecord = pData + i;
        i += cubRecord;
        if (!bStarted) {
            bStarted = true;
            pDecoder->Start(nKind == 1 ? std::string((const char *)pRecord, cubRecord) : std::string());
            if (nKind == 1)
                continue;
        }
        CStreamFrame frame(3, k_EStreamDataPacket);
        frame.SetDataHeader(nID, 0x10000u + nID);
        uint8 *p = frame.AppendPayload((int32)cubRecord);
        if (cubRecord)
            memcpy(p, pRecord, cubRecord);
        pDecoder->AddPacket(frame);
    }
    pDecoder->Stop();
    return 0;
}
