// Decoded frames and the base of every stream decoder.
//
// The session client creates at most one audio and one video decoder per stream, hands every
// data frame of their channel to AddPacket on the stream sockets thread (under the socket
// manager's lock), and starts, stops and restarts them on the main thread.
#pragma once

#include <atomic>
#include <string>

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"

class CStreamClient;
class CStreamFrame;
class IStreamPlayer;
class IVideoAccel;

class IVideoFrame
{
public:
    IVideoFrame() {}
    virtual ~IVideoFrame() {}
    void SetFormat(EVideoFormat eFormat, int nWidth, int nHeight)
    {
        m_eFormat = eFormat;
        m_nWidth = nWidth;
        m_nHeight = nHeight;
    }
    virtual uint16 GetFrameID() const = 0;
    virtual uint32 GetTimestamp() const = 0;
    virtual int32 GetDataSize() const = 0;
    virtual const uint8 *GetYPlane() const { return nullptr; }
    virtual const uint8 *GetUPlane() const { return nullptr; }
    virtual const uint8 *GetVPlane() const { return nullptr; }
    virtual int GetYPitch() const { return 0; }
    virtual int GetUPitch() const { return 0; }
    virtual int GetVPitch() const { return 0; }
    virtual void Release() { delete this; }

    IVideoAccel *m_pAccel = nullptr;
    EVideoFormat m_eFormat = k_EVideoFormatNone;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

class IAudioFrame
{
public:
    IAudioFrame() {}
    virtual ~IAudioFrame() {}
    void SetFormat(EAudioFormat eFormat, int nFrequency, int nChannels)
    {
        m_eFormat = eFormat;
        m_nFrequency = nFrequency;
        m_nChannels = nChannels;
    }
    virtual uint16 GetFrameID() const = 0;
    virtual uint32 GetTimestamp() const = 0;
    virtual const uint8 *GetData() const = 0;
    virtual int32 GetDataSize() const = 0;
    virtual void Release() { delete this; }

    EAudioFormat m_eFormat = k_EAudioFormatNone;
    int m_nFrequency = 0;
    int m_nChannels = 0;
};

class IStreamDecoder
{
public:
    IStreamDecoder(CStreamClient *pClient, IStreamPlayer *pPlayer) : m_pClient(pClient), m_pPlayer(pPlayer) {}
    virtual ~IStreamDecoder() {}

    virtual const char *GetName() const = 0;
    // Main thread, once per pass of the client's frame.
    virtual void RunFrame() {}
    // Deferred decode work of an unthreaded decoder, on the caller's thread; the result is how
    // long a decode thread may wait for the next packet (-1: until one arrives).
    virtual int RunDecodeStep() { return -1; }
    virtual void SetVideoSize(int nWidth, int nHeight) { (void)nWidth; (void)nHeight; }
    virtual void SetTargetFramerate(uint32 unNumerator, uint32 unDenominator) { (void)unNumerator; (void)unDenominator; }
    virtual void SetTargetBitrate(int32 nKbitPerSecond) { (void)nKbitPerSecond; }
    virtual void Init(const std::string &sCodecData) { (void)sCodecData; }
    // Consumes one data frame.
    virtual void DecodePacket(const CStreamFrame &frame) = 0;
    virtual void Shutdown() {}

    // Before Start only.
    void SetThreaded(bool bThreaded) { m_bThreaded = bThreaded; }
    bool BThreaded() const { return m_bThreaded; }
    // Keeps a copy of the codec data (for restarts) and initialises the decoder.
    bool Start(const std::string &sCodecData)
    {
        if (&sCodecData != &m_sCodecData)
            m_sCodecData = sCodecData;
        m_bDecoding.store(true);
        Init(m_sCodecData);
        return true;
    }
    void Stop()
    {
        if (!m_bDecoding.exchange(false))
            return;
        Shutdown();
    }
    void Restart()
    {
        Stop();
        m_nRestartRequested.store(0);
        Start(m_sCodecData);
    }
    void AddPacket(const CStreamFrame &frame)
    {
        if (m_bDecoding.load())
            DecodePacket(frame);
    }
    bool BDecoding() const { return m_bDecoding.load(); }

    // Set by CStreamClient::RequestVideoDecoderRestart, read by the client's restart check.
    std::atomic<int32> m_nRestartRequested{0};
    // Set with a stop request: the main thread stops the decoder before its restart.
    std::atomic<int32> m_nStopRequested{0};

protected:
    CStreamClient *m_pClient;
    IStreamPlayer *m_pPlayer;
    std::atomic<bool> m_bDecoding{false};
    std::string m_sCodecData;
    bool m_bThreaded = true;
};

// Which video codecs the decoding library can decode: H264, HEVC and AV1 are looked up, every
// other value gives false.
bool BAVCodecSupportsVideoCodec(EStreamVideoCodec eCodec);
// Tests force the answer for one codec (nForce 0 false, 1 true, -1 the library's answer).
void SetAVCodecSupportForTesting(EStreamVideoCodec eCodec, int nForce);
// No platform hardware decoder exists on this platform.
inline bool BStandaloneDecoderSupportsVideoCodec(EStreamVideoCodec) { return false; }

// Makes the decoder for a codec, or null when there is none. bVideo selects the medium; for
// audio nA/nB are frequency and channels, for video width and height. The decoders register a
// factory when they are built into the program; tests register fakes.
typedef IStreamDecoder *(*StreamDecoderFactory_t)(CStreamClient *pClient, IStreamPlayer *pPlayer, bool bVideo,
                                                  int nCodec, int nA, int nB);
void SetStreamDecoderFactory(StreamDecoderFactory_t pfnFactory);
IStreamDecoder *CreateStreamDecoder(CStreamClient *pClient, IStreamPlayer *pPlayer, bool bVideo, int nCodec, int nA,
                                    int nB);
