// The demo host's media: a moving test pattern encoded live, a tone as raw PCM or Opus, and the
// split of an encoded picture into video data payloads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kbase/ktypes.h"

struct AVBSFContext;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct OpusEncoder;

// Video data payload header: packet sequence (2), flags (1), part start (2), part end (2), all
// little-endian, then the frame data.
constexpr int k_cubVideoPayloadHeader = 7;
enum EVideoPayloadFlags : uint8
{
    k_nVideoPayloadFlagNALStart = 0x01,
    k_nVideoPayloadFlagRewriteAnnexB = 0x02,
    k_nVideoPayloadFlagPartEnd = 0x04,
    k_nVideoPayloadFlagFrameEnd = 0x08,
    k_nVideoPayloadFlagSyncPoint = 0x10,
    k_nVideoPayloadFlagEncrypted = 0x20,
    k_nVideoPayloadFlagFormat = 0x40,
};

// Audio of the stream: 48 kHz, 10 ms (480 samples per channel) in each data packet.
constexpr int k_nDemoAudioFrequency = 48000;
constexpr int k_nDemoAudioSamplesPerPacket = 480;
constexpr int k_nDemoToneHz = 440;

// Fills a YUV 4:2:0 picture (planes Y, U, V with the given strides) with the test pattern of
// frame nFrame: colour bars that scroll sideways and a white square that bounces, so every frame
// differs from the one before.
void DrawTestPattern(int nFrame, int nWidth, int nHeight, uint8 *pY, int nStrideY, uint8 *pU, int nStrideU,
                     uint8 *pV, int nStrideV);

// Where the host's pictures come from: each call gives one whole encoded picture in the codec's
// byte-stream form (Annex B for H.264 and HEVC, OBUs for AV1).
class IDemoVideoSource
{
public:
    virtual ~IDemoVideoSource() {}
    // False on an error; true with an empty output when the source held a frame back.
    virtual bool BNextFrame(std::vector<uint8> *pOut, bool *pbKeyframe) = 0;
    // Asks for the next picture to be a keyframe (a file source cannot, and waits for its next).
    virtual void RequestKeyframe() {}
};

// Live encoder of the test pattern (H.264 through libx264 in zero-latency mode; HEVC through
// libx265 and AV1 through SVT-AV1 or libaom when asked). The output of each call is one whole
// encoded picture in the codec's byte-stream form (Annex B for H.264 and HEVC).
class CDemoVideoEncoder : public IDemoVideoSource
{
public:
    CDemoVideoEncoder();
    ~CDemoVideoEncoder();
    CDemoVideoEncoder(const CDemoVideoEncoder &) = delete;
    CDemoVideoEncoder &operator=(const CDemoVideoEncoder &) = delete;

    // nCodec is an EStreamVideoCodec value. False (with a log line) when the codec is not one of
    // the three or this machine's libavcodec has no encoder for it.
    bool BInit(int nCodec, int nWidth, int nHeight, int nFrameRate, int nBitRateKbps);
    static bool BCanEncode(int nCodec);

    // The next picture is encoded as a keyframe.
    void RequestKeyframe() override { m_bKeyframeRequested = true; }

    // Encodes the next frame of the pattern (zero-latency encoders hold none back). False, the
    // output empty, before a successful BInit or when the encoder fails.
    bool BNextFrame(std::vector<uint8> *pOut, bool *pbKeyframe) override;

    int GetFrameCount() const { return m_nFrame; }

private:
    void Shutdown();

    AVCodecContext *m_pContext = nullptr;
    AVFrame *m_pFrame = nullptr;
    AVPacket *m_pPacket = nullptr;
    int m_nFrame = 0;
    bool m_bKeyframeRequested = false;
};

// The test pattern uncompressed: each call gives one whole raw video payload, a length byte,
// a CVideoFormat (YV12, width, height) of that length, then the Y, V and U planes of the frame.
class CDemoRawVideoSource : public IDemoVideoSource
{
public:
    CDemoRawVideoSource(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight) {}
    // Never fails: every frame is a keyframe of its own.
    bool BNextFrame(std::vector<uint8> *pOut, bool *pbKeyframe) override;

private:
    int m_nWidth, m_nHeight;
    int m_nFrame = 0;
};

// The raw payload of frame nFrame of the test pattern at that size.
void BuildRawVideoPayload(int nFrame, int nWidth, int nHeight, std::vector<uint8> *pOut);

// Pictures of an encoded video file (any container libavformat reads, or a raw H.264/HEVC
// stream), in byte-stream form, from the start again after the last.
class CDemoVideoFile : public IDemoVideoSource
{
public:
    CDemoVideoFile();
    ~CDemoVideoFile() override;
    CDemoVideoFile(const CDemoVideoFile &) = delete;
    CDemoVideoFile &operator=(const CDemoVideoFile &) = delete;

    // False with a reason when the file cannot be read or its video is not H.264, HEVC or AV1.
    bool BOpen(const char *pszPath, std::string *pError);
    int GetCodec() const { return m_nCodec; }  // EStreamVideoCodec value
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The next picture, from the start again after the last. False, the output empty, before a
    // successful BOpen or when reading, rewinding or filtering fails.
    bool BNextFrame(std::vector<uint8> *pOut, bool *pbKeyframe) override;

private:
    void Close();
    AVFormatContext *m_pFormat = nullptr;
    AVBSFContext *m_pFilter = nullptr;
    AVPacket *m_pPacket = nullptr;
    int m_iStream = -1;
    int m_nCodec = 0, m_nWidth = 0, m_nHeight = 0;
};

// Splits one encoded picture into video data payloads of at most cubMaxPayload bytes each
// (header included). Every payload takes the next packet sequence (wrapping at 65536); the first
// of a keyframe carries the synchronisation flag, the last carries the frame-end flag. The frame
// is sent as one part (part start and end 0: no part check).
void SplitVideoFrame(const uint8 *pubData, size_t cubData, bool bKeyframe, int cubMaxPayload,
                     uint16 *punPacketSequence, std::vector<std::vector<uint8>> *pvecPayloads);

// How the host shapes video payloads beyond the plain split.
struct DemoVideoSplitOptions_t
{
    // Raw NAL units: start codes and emulation-prevention bytes removed; every packet carries
    // flag 0x02 and the first packet of each NAL unit flag 0x01.
    bool m_bRawNAL = false;
    // Parts per frame: each covers a range of packet indexes of the frame; the first part goes
    // first, the later ones in swapped pairs (2, 1, 4, 3, ...), with sequences in sending order.
    int m_nParts = 1;
    // When set (16 or 32 bytes), each packet's frame data is AES-CBC encrypted under it with the
    // fixed video IV (flag 0x20).
    const std::vector<uint8> *m_pvecKey = nullptr;
};
void SplitVideoFrameEx(const uint8 *pubData, size_t cubData, bool bKeyframe, int cubMaxPayload,
                       uint16 *punPacketSequence, const DemoVideoSplitOptions_t &options,
                       std::vector<std::vector<uint8>> *pvecPayloads);
// The NAL units of an Annex-B stream without their start codes, emulation prevention removed;
// empty when the data holds no start code.
std::vector<std::vector<uint8>> SplitAnnexBToRawNALs(const uint8 *pubData, size_t cubData);

// The tone: a sine of k_nDemoToneHz at a quarter of full scale on every channel.
class CDemoToneSource
{
public:
    explicit CDemoToneSource(int nChannels) : m_nChannels(nChannels) {}
    int GetChannels() const { return m_nChannels; }
    // Next 10 ms, interleaved signed 16-bit samples (480 per channel).
    void NextPacketSamples(int16 *pSamples);
    // Next 10 ms as a raw audio payload: the samples little-endian.
    void NextRawPayload(std::vector<uint8> *pOut);

private:
    int m_nChannels;
    uint64 m_nSample = 0;
};

// Opus encoder of the tone: 10 ms packets at 48 kHz with in-band forward error correction, so the
// client can rebuild a lost packet from the one after it.
class CDemoOpusEncoder
{
public:
    CDemoOpusEncoder();
    ~CDemoOpusEncoder();
    CDemoOpusEncoder(const CDemoOpusEncoder &) = delete;
    CDemoOpusEncoder &operator=(const CDemoOpusEncoder &) = delete;

    // False for a channel count other than 1 or 2, or when libopus refuses (a warning line).
    bool BInit(int nChannels, int nBitRate = 96000);
    // Encodes the next 10 ms of the tone into one Opus packet. False, the output empty, before
    // a successful BInit or when the encoder fails.
    bool BEncodeNextPacket(std::vector<uint8> *pOut);

private:
    OpusEncoder *m_pEncoder = nullptr;
    std::unique_ptr<CDemoToneSource> m_pTone;
};

// Codec data of raw audio in the audio start message: a serialized CAudioFormat (16-bit, 48 kHz);
// never fails.
std::vector<uint8> BuildRawAudioCodecData(int nChannels);
