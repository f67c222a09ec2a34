// Test pattern, live video encoding, the tone and its Opus encoding, and video payload splitting.
#include "tools/demohost/demohostmedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}
#include <opus/opus.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/crypto/crypto.h"
#include "kbase/dbg.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/common/videopayloadiv.h"

namespace
{
// Colour bars in Y, U, V: white, yellow, cyan, green, magenta, red, blue, black.
const uint8 k_rgBars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                              {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};

struct VideoEncoderChoice_t
{
    int m_nCodec;
    const char *m_pszEncoder;
};
// Preferred encoder first for each codec (libaom before SVT-AV1: this SVT-AV1 wrapper cannot be
// told to make a keyframe when the client asks for one).
const VideoEncoderChoice_t k_rgVideoEncoders[] = {
    {4, "libx264"}, {5, "libx265"}, {8, "libaom-av1"}, {8, "libsvtav1"},
};

const AVCodec *FindVideoEncoder(int nCodec)
{
    for (const VideoEncoderChoice_t &c : k_rgVideoEncoders) {
        if (c.m_nCodec != nCodec)
            continue;
        if (const AVCodec *pCodec = avcodec_find_encoder_by_name(c.m_pszEncoder))
            return pCodec;
    }
    return nullptr;
}
} // namespace

void DrawTestPattern(int nFrame, int nWidth, int nHeight, uint8 *pY, int nStrideY, uint8 *pU, int nStrideU,
                     uint8 *pV, int nStrideV)
{
    int nBarWidth = std::max(1, nWidth / 8);
    int nShift = (nFrame * 8) % (nBarWidth * 8);
    for (int y = 0; y < nHeight; ++y) {
        uint8 *pRow = pY + (size_t)y * nStrideY;
        for (int x = 0; x < nWidth; ++x)
            pRow[x] = k_rgBars[((x + nShift) / nBarWidth) % 8][0];
    }
    // Chroma covers odd sizes whole: (width + 1) / 2 x (height + 1) / 2.
    for (int y = 0; y < (nHeight + 1) / 2; ++y) {
        uint8 *pRowU = pU + (size_t)y * nStrideU;
        uint8 *pRowV = pV + (size_t)y * nStrideV;
        for (int x = 0; x < (nWidth + 1) / 2; ++x) {
            int iBar = ((2 * x + nShift) / nBarWidth) % 8;
            pRowU[x] = k_rgBars[iBar][1];
            pRowV[x] = k_rgBars[iBar][2];
        }
    }

    // The square moves diagonally and bounces off the edges.
    int nSide = std::max(2, nHeight / 8) & ~1;
    int nRangeX = std::max(1, nWidth - nSide), nRangeY = std::max(1, nHeight - nSide);
    int nPosX = (nFrame * 6) % (2 * nRangeX), nPosY = (nFrame * 4) % (2 * nRangeY);
    if (nPosX >= nRangeX)
        nPosX = 2 * nRangeX - nPosX;
    if (nPosY >= nRangeY)
        nPosY = 2 * nRangeY - nPosY;
    nPosX &= ~1;
    nPosY &= ~1;
    for (int y = nPosY; y < std::min(nHeight, nPosY + nSide); ++y)
        memset(pY + (size_t)y * nStrideY + nPosX, 235, std::min(nSide, nWidth - nPosX));
    for (int y = nPosY / 2; y < std::min(nHeight / 2, (nPosY + nSide) / 2); ++y) {
        memset(pU + (size_t)y * nStrideU + nPosX / 2, 128, std::min(nSide, nWidth - nPosX) / 2);
        memset(pV + (size_t)y * nStrideV + nPosX / 2, 128, std::min(nSide, nWidth - nPosX) / 2);
    }
}

CDemoVideoEncoder::CDemoVideoEncoder() = default;

CDemoVideoEncoder::~CDemoVideoEncoder() { Shutdown(); }

void CDemoVideoEncoder::Shutdown()
{
    avcodec_free_context(&m_pContext);
    av_frame_free(&m_pFrame);
    av_packet_free(&m_pPacket);
}

bool CDemoVideoEncoder::BCanEncode(int nCodec) { return FindVideoEncoder(nCodec) != nullptr; }

bool CDemoVideoEncoder::BInit(int nCodec, int nWidth, int nHeight, int nFrameRate, int nBitRateKbps)
{
    Shutdown();
    m_nFrame = 0;
    m_bKeyframeRequested = false;
    av_log_set_level(AV_LOG_ERROR);

    const AVCodec *pCodec = FindVideoEncoder(nCodec);
    if (!pCodec) {
        LogWarning("No video encoder for codec %d on this machine\n", nCodec);
        return false;
    }
    m_pContext = avcodec_alloc_context3(pCodec);
    m_pFrame = av_frame_alloc();
    m_pPacket = av_packet_alloc();
    if (!m_pContext || !m_pFrame || !m_pPacket) {
        Shutdown();
        return false;
    }

    m_pContext->width = nWidth;
    m_pContext->height = nHeight;
    m_pContext->pix_fmt = AV_PIX_FMT_YUV420P;
    m_pContext->time_base = AVRational{1, nFrameRate};
    m_pContext->framerate = AVRational{nFrameRate, 1};
    m_pContext->bit_rate = (int64_t)nBitRateKbps * 1000;
    m_pContext->rc_max_rate = m_pContext->bit_rate;
    // A buffer of about two frames keeps every picture near the average size, as a stream wants.
    m_pContext->rc_buffer_size = (int)std::min<int64_t>(INT32_MAX, 2 * m_pContext->bit_rate / nFrameRate);
    m_pContext->gop_size = nFrameRate * 5;
    m_pContext->max_b_frames = 0;
    m_pContext->thread_count = 1;

    const char *pszName = pCodec->name;
    if (strcmp(pszName, "libx264") == 0 || strcmp(pszName, "libx265") == 0) {
        av_opt_set(m_pContext->priv_data, "preset", "ultrafast", 0);
        av_opt_set(m_pContext->priv_data, "tune", "zerolatency", 0);
        av_opt_set_int(m_pContext->priv_data, "forced-idr", 1, 0);
        if (strcmp(pszName, "libx265") == 0)
            av_opt_set(m_pContext->priv_data, "x265-params", "log-level=error", 0);
        else
            // Constant bit rate with filler: the simple pattern would otherwise need far less than
            // the rate asked for, and the stream would not load the link as a game does.
            av_opt_set(m_pContext->priv_data, "x264-params", "nal-hrd=cbr", 0);
    } else if (strcmp(pszName, "libsvtav1") == 0) {
        // SVT-AV1 wants a peak rate above the target; it keeps to the target on its own.
        m_pContext->rc_max_rate = 0;
        m_pContext->rc_buffer_size = 0;
        av_opt_set_int(m_pContext->priv_data, "preset", 12, 0);
        av_opt_set(m_pContext->priv_data, "svtav1-params", "pred-struct=1:lookahead=0", 0);
    } else if (strcmp(pszName, "libaom-av1") == 0) {
        av_opt_set_int(m_pContext->priv_data, "cpu-used", 8, 0);
        av_opt_set(m_pContext->priv_data, "usage", "realtime", 0);
        av_opt_set_int(m_pContext->priv_data, "lag-in-frames", 0, 0);
    }

    int nErr = avcodec_open2(m_pContext, pCodec, nullptr);
    if (nErr < 0) {
        LogWarning("Could not open video encoder %s: %d\n", pszName, nErr);
        Shutdown();
        return false;
    }
    m_pFrame->format = AV_PIX_FMT_YUV420P;
    m_pFrame->width = nWidth;
    m_pFrame->height = nHeight;
    if (av_frame_get_buffer(m_pFrame, 0) < 0) {
        Shutdown();
        return false;
    }
    return true;
}

bool CDemoVideoEncoder::BNextFrame(std::vector<uint8> *pOut, bool *pbKeyframe)
{
    pOut->clear();
    *pbKeyframe = false;
    if (!m_pContext)
        return false;
    if (av_frame_make_writable(m_pFrame) < 0)
        return false;
    DrawTestPattern(m_nFrame, m_pContext->width, m_pContext->height, m_pFrame->data[0], m_pFrame->linesize[0],
                    m_pFrame->data[1], m_pFrame->linesize[1], m_pFrame->data[2], m_pFrame->linesize[2]);
    m_pFrame->pts = m_nFrame;
    m_pFrame->pict_type = m_bKeyframeRequested ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    m_bKeyframeRequested = false;
    ++m_nFrame;

    if (avcodec_send_frame(m_pContext, m_pFrame) < 0)
        return false;
    for (;;) {
        int nErr = avcodec_receive_packet(m_pContext, m_pPacket);
        if (nErr == AVERROR(EAGAIN) || nErr == AVERROR_EOF)
            return true;
        if (nErr < 0)
            return false;
        pOut->insert(pOut->end(), m_pPacket->data, m_pPacket->data + m_pPacket->size);
        if (m_pPacket->flags & AV_PKT_FLAG_KEY)
            *pbKeyframe = true;
        av_packet_unref(m_pPacket);
    }
}

CDemoVideoFile::CDemoVideoFile() = default;

CDemoVideoFile::~CDemoVideoFile() { Close(); }

void CDemoVideoFile::Close()
{
    av_bsf_free(&m_pFilter);
    av_packet_free(&m_pPacket);
    if (m_pFormat)
        avformat_close_input(&m_pFormat);
    m_iStream = -1;
}

bool CDemoVideoFile::BOpen(const char *pszPath, std::string *pError)
{
    Close();
    av_log_set_level(AV_LOG_ERROR);
    if (avformat_open_input(&m_pFormat, pszPath, nullptr, nullptr) < 0) {
        *pError = std::string("cannot read the video file ") + pszPath;
        return false;
    }
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0 ||
        (m_iStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)) < 0) {
        *pError = std::string("no video in ") + pszPath;
        Close();
        return false;
    }
    const AVCodecParameters *pParams = m_pFormat->streams[m_iStream]->codecpar;
    const char *pszFilter = nullptr;
    switch (pParams->codec_id) {
    case AV_CODEC_ID_H264: m_nCodec = 4; pszFilter = "h264_mp4toannexb"; break;
    case AV_CODEC_ID_HEVC: m_nCodec = 5; pszFilter = "hevc_mp4toannexb"; break;
    case AV_CODEC_ID_AV1: m_nCodec = 8; break;
    default:
        *pError = std::string("the video of ") + pszPath + " is not H.264, HEVC or AV1";
        Close();
        return false;
    }
    m_nWidth = pParams->width;
    m_nHeight = pParams->height;
    // Containers keep H.264 and HEVC with length prefixes; the client wants start codes. The
    // filter leaves a stream that already has them as it is.
    const AVBitStreamFilter *pFilter = av_bsf_get_by_name(pszFilter ? pszFilter : "null");
    m_pPacket = av_packet_alloc();
    if (!pFilter || !m_pPacket || av_bsf_alloc(pFilter, &m_pFilter) < 0 ||
        avcodec_parameters_copy(m_pFilter->par_in, pParams) < 0 || av_bsf_init(m_pFilter) < 0) {
        *pError = "cannot set up the byte-stream filter";
        Close();
        return false;
    }
    return true;
}

bool CDemoVideoFile::BNextFrame(std::vector<uint8> *pOut, bool *pbKeyframe)
{
    pOut->clear();
    *pbKeyframe = false;
    if (!m_pFormat)
        return false;
    for (int nRewinds = 0; nRewinds < 2;) {
        int nErr = av_bsf_receive_packet(m_pFilter, m_pPacket);
        if (nErr == 0) {
            pOut->assign(m_pPacket->data, m_pPacket->data + m_pPacket->size);
            *pbKeyframe = (m_pPacket->flags & AV_PKT_FLAG_KEY) != 0;
            av_packet_unref(m_pPacket);
            return true;
        }
        if (nErr != AVERROR(EAGAIN))
            return false;
        nErr = av_read_frame(m_pFormat, m_pPacket);
        if (nErr == AVERROR_EOF) {
            // From the start again: the stream goes on for as long as the client watches.
            ++nRewinds;
            if (av_seek_frame(m_pFormat, m_iStream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
                avformat_seek_file(m_pFormat, -1, INT64_MIN, 0, INT64_MAX, AVSEEK_FLAG_BYTE) < 0)
                return false;
            continue;
        }
        if (nErr < 0)
            return false;
        if (m_pPacket->stream_index != m_iStream) {
            av_packet_unref(m_pPacket);
            continue;
        }
        if (av_bsf_send_packet(m_pFilter, m_pPacket) < 0) {
            av_packet_unref(m_pPacket);
            return false;
        }
    }
    return false;
}

void BuildRawVideoPayload(int nFrame, int nWidth, int nHeight, std::vector<uint8> *pOut)
{
    CVideoFormat format;
    format.set_format(k_EVideoFormatYV12);
    format.set_width((uint32)nWidth);
    format.set_height((uint32)nHeight);
    std::string sFormat = format.SerializeAsString();
    size_t cubY = (size_t)nWidth * nHeight, cubChroma = (size_t)((nWidth + 1) / 2) * ((nHeight + 1) / 2);
    pOut->assign(1 + sFormat.size() + cubY + 2 * cubChroma, 0);
    (*pOut)[0] = (uint8)sFormat.size();
    memcpy(pOut->data() + 1, sFormat.data(), sFormat.size());
    uint8 *pY = pOut->data() + 1 + sFormat.size();
    uint8 *pV = pY + cubY;
    uint8 *pU = pV + cubChroma;
    DrawTestPattern(nFrame, nWidth, nHeight, pY, nWidth, pU, (nWidth + 1) / 2, pV, (nWidth + 1) / 2);
}

bool CDemoRawVideoSource::BNextFrame(std::vector<uint8> *pOut, bool *pbKeyframe)
{
    BuildRawVideoPayload(m_nFrame++, m_nWidth, m_nHeight, pOut);
    *pbKeyframe = true;
    return true;
}

void SplitVideoFrame(const uint8 *pubData, size_t cubData, bool bKeyframe, int cubMaxPayload,
                     uint16 *punPacketSequence, std::vector<std::vector<uint8>> *pvecPayloads)
{
    pvecPayloads->clear();
    size_t cubChunk = cubMaxPayload > k_cubVideoPayloadHeader ? (size_t)(cubMaxPayload - k_cubVideoPayloadHeader) : 1;
    size_t iOffset = 0;
    do {
        size_t cub = std::min(cubChunk, cubData - iOffset);
        uint8 nFlags = 0;
        if (iOffset == 0 && bKeyframe)
            nFlags |= k_nVideoPayloadFlagSyncPoint;
        if (iOffset + cub == cubData)
            nFlags |= k_nVideoPayloadFlagFrameEnd | k_nVideoPayloadFlagPartEnd;
        std::vector<uint8> &payload = pvecPayloads->emplace_back(k_cubVideoPayloadHeader + cub);
        uint16 unSeq = (*punPacketSequence)++;
        payload[0] = (uint8)(unSeq & 0xff);
        payload[1] = (uint8)(unSeq >> 8);
        payload[2] = nFlags;
        // Part start and end stay 0: the frame is one part without the part check.
        if (cub)
            memcpy(payload.data() + k_cubVideoPayloadHeader, pubData + iOffset, cub);
        iOffset += cub;
    } while (iOffset < cubData);
}

std::vector<std::vector<uint8>> SplitAnnexBToRawNALs(const uint8 *pubData, size_t cubData)
{
    std::vector<std::vector<uint8>> vecNALs;
    auto FindStart = [&](size_t i) {
        for (; i + 3 <= cubData; ++i)
            if (pubData[i] == 0 && pubData[i + 1] == 0 && pubData[i + 2] == 1)
                return i;
        return cubData;
    };
    size_t iStart = FindStart(0);
    while (iStart < cubData) {
        size_t iBegin = iStart + 3;
        size_t iNext = FindStart(iBegin);
        size_t iEnd = iNext;
        while (iEnd > iBegin && pubData[iEnd - 1] == 0)
            --iEnd;  // the zero of a four-byte start code, trailing zero bytes
        std::vector<uint8> nal;
        nal.reserve(iEnd - iBegin);
        int nZeros = 0;
        for (size_t i = iBegin; i < iEnd; ++i) {
            uint8 b = pubData[i];
            if (nZeros >= 2 && b == 3) {
                nZeros = 0;
                continue;
            }
            nal.push_back(b);
            nZeros = b == 0 ? nZeros + 1 : 0;
        }
        if (!nal.empty())
            vecNALs.push_back(std::move(nal));
        iStart = iNext;
    }
    return vecNALs;
}

void SplitVideoFrameEx(const uint8 *pubData, size_t cubData, bool bKeyframe, int cubMaxPayload,
                       uint16 *punPacketSequence, const DemoVideoSplitOptions_t &options,
                       std::vector<std::vector<uint8>> *pvecPayloads)
{
    pvecPayloads->clear();
    bool bEncrypt = options.m_pvecKey && !options.m_pvecKey->empty();
    int cubRoom = cubMaxPayload - k_cubVideoPayloadHeader - (bEncrypt ? 16 : 0);
    size_t cubChunk = cubRoom > 0 ? (size_t)cubRoom : 1;
    struct Chunk_t
    {
        const uint8 *m_p;
        size_t m_cub;
        uint8 m_nFlags;
    };
    std::vector<Chunk_t> vecChunks;
    std::vector<std::vector<uint8>> vecNALs;
    if (options.m_bRawNAL) {
        vecNALs = SplitAnnexBToRawNALs(pubData, cubData);
        for (const std::vector<uint8> &nal : vecNALs)
            for (size_t i = 0; i < nal.size(); i += cubChunk)
                vecChunks.push_back({nal.data() + i, std::min(cubChunk, nal.size() - i),
                                     (uint8)(k_nVideoPayloadFlagRewriteAnnexB | (i == 0 ? k_nVideoPayloadFlagNALStart : 0))});
    } else {
        for (size_t i = 0; i < cubData; i += cubChunk)
            vecChunks.push_back({pubData + i, std::min(cubChunk, cubData - i), 0});
    }
    if (vecChunks.empty())
        vecChunks.push_back({pubData, 0, 0});
    size_t n = vecChunks.size();
    // Every part of a checked frame covers at least two indexes (an end of 0 turns the check off).
    size_t nParts = std::min<size_t>((size_t)std::max(options.m_nParts, 1), n / 2);
    if (nParts < 2)
        nParts = 1;
    std::vector<std::pair<size_t, size_t>> vecParts;
    for (size_t k = 0; k < nParts; ++k)
        vecParts.emplace_back(k * n / nParts, (k + 1) * n / nParts - 1);
    std::vector<size_t> vecOrder = {0};
    for (size_t k = 1; k < nParts; k += 2) {
        if (k + 1 < nParts)
            vecOrder.push_back(k + 1);
        vecOrder.push_back(k);
    }
    bool bFirst = true;
    for (size_t iPart : vecOrder) {
        auto [iFirst, iLast] = vecParts[iPart];
        for (size_t i = iFirst; i <= iLast; ++i) {
            const Chunk_t &c = vecChunks[i];
            uint8 nFlags = c.m_nFlags;
            if (bFirst && bKeyframe)
                nFlags |= k_nVideoPayloadFlagSyncPoint;
            bFirst = false;
            if (i == iLast)
                nFlags |= k_nVideoPayloadFlagPartEnd;
            if (i == n - 1)
                nFlags |= k_nVideoPayloadFlagFrameEnd;
            if (bEncrypt)
                nFlags |= k_nVideoPayloadFlagEncrypted;
            std::vector<uint8> &payload = pvecPayloads->emplace_back(k_cubVideoPayloadHeader + c.m_cub + 32);
            uint16 unSeq = (*punPacketSequence)++;
            payload[0] = (uint8)(unSeq & 0xff);
            payload[1] = (uint8)(unSeq >> 8);
            payload[2] = nFlags;
            uint16 nStart = nParts > 1 ? (uint16)iFirst : 0, nEnd = nParts > 1 ? (uint16)iLast : 0;
            payload[3] = (uint8)(nStart & 0xff);
            payload[4] = (uint8)(nStart >> 8);
            payload[5] = (uint8)(nEnd & 0xff);
            payload[6] = (uint8)(nEnd >> 8);
            size_t cubOut = c.m_cub;
            if (bEncrypt) {
                uint32 cubCipher = (uint32)(c.m_cub + 32);
                if (!CCrypto::AESCBCEncryptWithIVNoPrefix(c.m_p, (uint32)c.m_cub, k_rgubVideoPayloadIV,
                                                          sizeof(k_rgubVideoPayloadIV),
                                                          payload.data() + k_cubVideoPayloadHeader, &cubCipher,
                                                          options.m_pvecKey->data(), (uint32)options.m_pvecKey->size()))
                    cubCipher = 0;
                cubOut = cubCipher;
            } else if (c.m_cub) {
                memcpy(payload.data() + k_cubVideoPayloadHeader, c.m_p, c.m_cub);
            }
            payload.resize(k_cubVideoPayloadHeader + cubOut);
        }
    }
}

void CDemoToneSource::NextPacketSamples(int16 *pSamples)
{
    for (int i = 0; i < k_nDemoAudioSamplesPerPacket; ++i, ++m_nSample) {
        double flPhase = 2.0 * M_PI * k_nDemoToneHz * (double)(m_nSample % k_nDemoAudioFrequency) / k_nDemoAudioFrequency;
        int16 nValue = (int16)lrint(8192.0 * sin(flPhase));
        for (int c = 0; c < m_nChannels; ++c)
            pSamples[i * m_nChannels + c] = nValue;
    }
}

void CDemoToneSource::NextRawPayload(std::vector<uint8> *pOut)
{
    int16 rgSamples[k_nDemoAudioSamplesPerPacket * 2];
    NextPacketSamples(rgSamples);
    int nSamples = k_nDemoAudioSamplesPerPacket * m_nChannels;
    pOut->resize((size_t)nSamples * 2);
    for (int i = 0; i < nSamples; ++i) {
        (*pOut)[2 * i] = (uint8)((uint16)rgSamples[i] & 0xff);
        (*pOut)[2 * i + 1] = (uint8)((uint16)rgSamples[i] >> 8);
    }
}

CDemoOpusEncoder::CDemoOpusEncoder() = default;

CDemoOpusEncoder::~CDemoOpusEncoder()
{
    if (m_pEncoder)
        opus_encoder_destroy(m_pEncoder);
}

bool CDemoOpusEncoder::BInit(int nChannels, int nBitRate)
{
    if (nChannels < 1 || nChannels > 2)
        return false;
    int nErr = 0;
    // One or two channels are a single Opus stream (coupled for two), which is exactly what the
    // client's multistream decoder reads for those channel counts.
    m_pEncoder = opus_encoder_create(k_nDemoAudioFrequency, nChannels, OPUS_APPLICATION_AUDIO, &nErr);
    if (!m_pEncoder || nErr != OPUS_OK) {
        LogWarning("Could not create the Opus encoder: %d\n", nErr);
        return false;
    }
    opus_encoder_ctl(m_pEncoder, OPUS_SET_BITRATE(nBitRate));
    opus_encoder_ctl(m_pEncoder, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(m_pEncoder, OPUS_SET_PACKET_LOSS_PERC(10));
    m_pTone = std::make_unique<CDemoToneSource>(nChannels);
    return true;
}

bool CDemoOpusEncoder::BEncodeNextPacket(std::vector<uint8> *pOut)
{
    if (!m_pEncoder)
        return false;
    int16 rgSamples[k_nDemoAudioSamplesPerPacket * 2];
    m_pTone->NextPacketSamples(rgSamples);
    pOut->resize(1500);
    int nBytes = opus_encode(m_pEncoder, rgSamples, k_nDemoAudioSamplesPerPacket, pOut->data(), (opus_int32)pOut->size());
    if (nBytes < 0) {
        pOut->clear();
        return false;
    }
    pOut->resize((size_t)nBytes);
    return true;
}

std::vector<uint8> BuildRawAudioCodecData(int nChannels)
{
    CAudioFormat format;
    format.set_format(k_EAudioFormat16BitLittleEndian);
    format.set_frequency(k_nDemoAudioFrequency);
    format.set_channels((uint32)nChannels);
    std::string s = format.SerializeAsString();
    return std::vector<uint8>(s.begin(), s.end());
}
