// Any video data payload, through the receive path's decryption stage and packet reassembly
// (sequence checks, parts, Annex-B rewriting) into libavcodec's H.264 decoder, as the connection's
// delivery and the session hand them to the video decoder.
//
// Input: records [length u16 little-endian][frame id u16 little-endian][payload], each payload
// (video header and frame data) given as one video data frame.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kbase/testclock.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/session/streamclient.h"

namespace
{
const uint8 k_rgKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int k_nMaxRecords = 512;

class CFuzzDecoder : public CStreamDecoderH264AVCodec
{
public:
    using CStreamDecoderH264AVCodec::CStreamDecoderH264AVCodec;

protected:
    // Nothing reaches a connection here; the counters stay local.
    void SendKeyframeRequest() override {}
    void SendVideoOverflow(uint16, uint16) override {}
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
    static CStreamClient *s_pClient = [] {
        CStreamClient *p = new CStreamClient;
        p->SetSessionKey(k_rgKey, sizeof(k_rgKey));
        p->GetMutableClientConfig().set_enable_hardware_decoding(false);
        return p;
    }();
    KbaseSetTestClockNanoseconds(1000ull * 1000000000ull);
    CFuzzDecoder dec(s_pClient, nullptr, k_EStreamVideoCodecH264);
    dec.SetThreaded(false);
    dec.SetVideoSize(64, 64);
    dec.Start("");
    size_t i = 0;
    for (int nRecords = 0; nRecords < k_nMaxRecords && i + 4 <= cubData; ++nRecords) {
        size_t cub = (size_t)(pData[i] | (pData[i + 1] << 8));
        uint16 nFrameID = (uint16)(pData[i + 2] | (pData[i + 3] << 8));
        i += 4;
        if (cub > cubData - i)
            cub = cubData - i;
        CStreamFrame frame(4, k_EStreamDataPacket);
        frame.SetDataHeader(nFrameID, 0x10000u * (uint32)nRecords / 60u);
        uint8 *pOut = frame.AppendPayload((int32)cub);
        if (pOut && cub)
            memcpy(pOut, pData + i, cub);
        i += cub;
        s_pClient->GetSessionCrypto().OpenVideoPayload(frame);
        dec.AddPacket(frame);
        while (dec.RunDecodeStep() > 0) {
        }
        KbaseAdvanceTestClockNanoseconds(16ull * 1000000ull);
    }
    dec.Stop();
    KbaseClearTestClock();
    return 0;
}
