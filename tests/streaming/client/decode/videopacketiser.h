// Our own packetiser of video data packets for the reassembly tests, and a decoder that records
// what the reassembly hands on and tells the session.
#pragma once

#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "streaming/client/decode/videodecoderh264.h"
#include "streaming/common/streamframe.h"

struct VideoPacket_t
{
    uint16 m_nSeq;
    uint16 m_nFrameID;
    uint8 m_nFlags;
    uint16 m_nPartStart = 0;
    uint16 m_nPartEnd = 0;
    std::vector<uint8> m_vecData = {};
    uint32 m_unTimestamp = 0;
};

inline CStreamFrame MakeVideoFrame(const VideoPacket_t &p)
{
    CStreamFrame f(4, k_EStreamDataPacket);
    f.SetDataHeader(p.m_nFrameID, p.m_unTimestamp);
    uint8 *pOut = f.AppendPayload(k_cubVideoHeader + (int32)p.m_vecData.size());
    pOut[0] = (uint8)p.m_nSeq;
    pOut[1] = (uint8)(p.m_nSeq >> 8);
    pOut[2] = p.m_nFlags;
    pOut[3] = (uint8)p.m_nPartStart;
    pOut[4] = (uint8)(p.m_nPartStart >> 8);
    pOut[5] = (uint8)p.m_nPartEnd;
    pOut[6] = (uint8)(p.m_nPartEnd >> 8);
    if (!p.m_vecData.empty())
        memcpy(pOut + k_cubVideoHeader, p.m_vecData.data(), p.m_vecData.size());
    return f;
}

// AES-CBC of the data under the key with the video IV, as the host sends it.
inline std::vector<uint8> EncryptVideoData(const std::vector<uint8> &vecPlain, const std::string &sKey)
{
    std::vector<uint8> vec(vecPlain.size() + 32);
    uint32 cub = (uint32)vec.size();
    CCrypto::AESCBCEncryptWithIVNoPrefix(vecPlain.data(), (uint32)vecPlain.size(), k_rgubVideoPayloadIV, 16, vec.data(),
                                         &cub, (const uint8 *)sKey.data(), (uint32)sKey.size());
    vec.resize(cub);
    return vec;
}

class CRecordingVideoDecoder : public CStreamDecoderH264
{
public:
    using CStreamDecoderH264::CStreamDecoderH264;
    const char *GetName() const override { return "CRecordingVideoDecoder"; }
    void DecodeFrame(uint16 nFrameID, uint32 unTimestamp, IStreamDataBuffers *pBuffers) override
    {
        // Read piece by piece first, then as one buffer: both views must agree.
        std::vector<uint8> vecRead((size_t)pBuffers->GetTotalSize());
        pBuffers->ResetRead();
        int nRead = pBuffers->Read(vecRead.data(), (int)vecRead.size());
        vecRead.resize((size_t)nRead);
        const uint8 *p = pBuffers->MakeContiguous();
        int n = 0;
        pBuffers->GetBuffer(0, &n);
        std::vector<uint8> vec(p, p + n);
        if (m_nPiecesRead >= 0 && vecRead != vec)
            m_nPiecesRead = -1;
        m_vecFrames.push_back({nFrameID, unTimestamp, vec});
    }
    void Feed(const VideoPacket_t &p)
    {
        CStreamFrame f = MakeVideoFrame(p);
        AddPacket(f);
    }
    void Drain()
    {
        while (RunDecodeStep() > 0) {
        }
    }

    struct Frame_t
    {
        uint16 m_nFrameID;
        uint32 m_unTimestamp;
        std::vector<uint8> m_vecData;
    };
    std::vector<Frame_t> m_vecFrames;
    std::vector<std::pair<uint16, EStreamFrameResult>> m_vecMarked;
    std::vector<std::pair<uint16, uint16>> m_vecOverflows;
    int m_nKeyframeRequests = 0;
    int m_nRestarts = 0;
    int m_nPiecesRead = 0;

protected:
    void MarkFrameComplete(uint16 nFrameID, EStreamFrameResult eResult) override { m_vecMarked.emplace_back(nFrameID, eResult); }
    void SendKeyframeRequest() override { ++m_nKeyframeRequests; }
    void SendVideoOverflow(uint16 a, uint16 b) override { m_vecOverflows.emplace_back(a, b); }
    void SetFrameEvent(uint16, EStreamFrameEvent) override {}
    void RequestRestart() override
    {
        ++m_nRestarts;
        CStreamDecoderH264::RequestRestart();
    }
};
