// Decoded frames, the locked frame queue and the base of every stream decoder.
//
// The session client creates at most one audio and one video decoder per stream, hands every
// data frame of their channel to AddPacket on the stream sockets thread (under the socket
// manager's lock), and starts, stops and restarts them on the main thread. A threaded decoder
// decodes on its own thread, fed through its packet queue.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <utility>

#include "kbase/ktypes.h"
#include "kbase/threadsync.h"
#include "kbase/threadtools.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/session/istreamdecoderreports.h"
#include "streaming/client/session/istreamdecodersession.h"
#include "streaming/common/streamframe.h"

class IStreamPlayer;
class IVideoAccel;

// A queued copy of a received data frame: it shares the packet by reference, the payload is not
// copied. Release deletes the copy and so drops the packet reference.
class CReleasableStreamFrame : public CStreamFrame
{
public:
    explicit CReleasableStreamFrame(const CStreamFrame &frame) : CStreamFrame(frame) {}
    ~CReleasableStreamFrame() override {}
    virtual void Release() { delete this; }
};

// A locked FIFO of item pointers with a wake event. It owns no items: owners drain it first.
// Queued bytes are the sizes handed to Push, kept under the mutex.
template <class T> class CStreamFrameQueue
{
public:
    CStreamFrameQueue() : m_Event(false) {}
    CStreamFrameQueue(const CStreamFrameQueue &) = delete;
    CStreamFrameQueue &operator=(const CStreamFrameQueue &) = delete;

    void Push(T *pItem, int32 nSize)
    {
        m_Mutex.Lock();
        PushLocked(pItem, nSize);
        m_Mutex.Unlock();
        m_Event.Set();
    }
    // With the mutex held (Lock); the caller signals the event after unlocking.
    void PushLocked(T *pItem, int32 nSize)
    {
        m_nQueuedBytes += nSize;
        m_Items.emplace_back(pItem, nSize);
    }
    // The head item, taken out; null when the queue is empty (PopLocked with the mutex held).
    T *Pop()
    {
        m_Mutex.Lock();
        T *p = PopLocked();
        m_Mutex.Unlock();
        return p;
    }
    T *PopLocked()
    {
        if (m_Items.empty())
            return nullptr;
        std::pair<T *, int32> item = m_Items.front();
        m_Items.pop_front();
        m_nQueuedBytes -= item.second;
        return item.first;
    }
    // Frees the ring storage (the queue must be empty).
    void FreeStorageLocked() { std::deque<std::pair<T *, int32>>().swap(m_Items); }
    // With the mutex held: the items and the bytes queued, 0 when empty.
    int CountLocked() const { return (int)m_Items.size(); }
    int32 QueuedBytesLocked() const { return m_nQueuedBytes; }
    // The item i places behind the head (0 <= i < CountLocked()).
    T *ItemLocked(int i) const { return m_Items[(size_t)i].first; }
    // As CountLocked, taking the mutex.
    int Count()
    {
        m_Mutex.Lock();
        int n = (int)m_Items.size();
        m_Mutex.Unlock();
        return n;
    }
    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }
    void Signal() { m_Event.Set(); }
    // Waits for a push: -1 until signalled, 0 no wait, else up to n milliseconds. True when a
    // push signalled it; false when the time ran out (nothing consumed either way).
    bool Wait(int nMilliseconds)
    {
        return m_Event.Wait(nMilliseconds < 0 ? CThreadSyncObject::k_nWaitForever : (uint32)nMilliseconds);
    }

private:
    CThreadEvent m_Event;
    CThreadMutex m_Mutex;
    std::deque<std::pair<T *, int32>> m_Items;
    int32 m_nQueuedBytes = 0;
};

// A decoded picture. Formats: YV12 (three planes in main memory), Accel (a surface drawn by the
// owning accelerator), None (only id and time).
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
    // The data frame's sequence number and stream time, and the bytes of the picture (0 for a
    // frame without pixels, as the plane pointers are null and the pitches 0 then).
    virtual uint16 GetFrameID() const = 0;
    virtual uint32 GetTimestamp() const = 0;
    virtual int32 GetDataSize() const = 0;
    virtual const uint8 *GetYPlane() const { return nullptr; }
    virtual const uint8 *GetUPlane() const { return nullptr; }
    virtual const uint8 *GetVPlane() const { return nullptr; }
    virtual int GetYPitch() const { return 0; }
    virtual int GetUPitch() const { return 0; }
    virtual int GetVPitch() const { return 0; }
    // A frame an accelerator owns goes back to it; any other frame is deleted.
    virtual void Release();
    // Lets go of the picture while the frame keeps its id and time: the player's queue does so
    // to a queued frame that a newer due frame has superseded. Such a frame is never drawn; the
    // render pass only finishes it.
    void Supersede()
    {
        m_bSuperseded = true;
        ReleasePicture();
    }

    IVideoAccel *m_pAccel = nullptr;
    EVideoFormat m_eFormat = k_EVideoFormatNone;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bSuperseded = false;

protected:
    // Frees the pixels (or the surface reference) early; frames that keep none do nothing.
    virtual void ReleasePicture() {}
};

// A video frame without pixels, owned by an accelerator.
class CDummyFrame : public IVideoFrame
{
public:
    explicit CDummyFrame(IVideoAccel *pAccel) { m_pAccel = pAccel; }
    void SetFrameInfo(uint16 nFrameID, uint32 unTimestamp)
    {
        m_nFrameID = nFrameID;
        m_unTimestamp = unTimestamp;
    }
    uint16 GetFrameID() const override { return m_nFrameID; }
    uint32 GetTimestamp() const override { return m_unTimestamp; }
    int32 GetDataSize() const override { return 0; }

private:
    uint16 m_nFrameID = 0;
    uint32 m_unTimestamp = 0;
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
    // The data frame's sequence number and stream time.
    virtual uint16 GetFrameID() const = 0;
    virtual uint32 GetTimestamp() const = 0;
    // When the host sent the packet the frame was decoded from, and when that packet was here
    // whole (stream time on our clock, like the time stamp); 0 when not known.
    virtual uint32 GetSendTime() const { return 0; }
    virtual uint32 GetReceiveTime() const { return 0; }
    // The interleaved samples in m_eFormat; null and 0 when the frame holds none.
    virtual const uint8 *GetData() const = 0;
    virtual int32 GetDataSize() const = 0;
    virtual void Release() { delete this; }

    EAudioFormat m_eFormat = k_EAudioFormatNone;
    int m_nFrequency = 0;
    int m_nChannels = 0;
};

class IStreamDecoder;

// The decode thread of one decoder.
class StreamDecoderThread : public KelvoThreadTools::CThread
{
public:
    explicit StreamDecoderThread(IStreamDecoder *pDecoder) : m_pDecoder(pDecoder) {}
    // Names the thread after the decoder and runs its decode loop; 0 once the loop ends (never
    // fails).
    int Run() override;

private:
    IStreamDecoder *m_pDecoder;
};

// Most packets and bytes a decoder's packet queue holds; beyond that packets are dropped (the
// decoder sees a sequence gap and asks for a keyframe).
constexpr int k_nMaxQueuedDecoderPackets = 4096;
constexpr int32 k_cubMaxQueuedDecoderBytes = 32 * 1024 * 1024;

class IStreamDecoder
{
public:
    // pReports: where the decoder's reports go (null: nowhere); pPlayer: where its frames go. Both
    // stay the caller's and must outlive the decoder.
    IStreamDecoder(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer);
    virtual ~IStreamDecoder();

    // The decoder's name in log lines and as its thread's name; never null.
    virtual const char *GetName() const = 0;
    // Main thread, once per pass of the client's frame.
    virtual void RunFrame() {}
    // Deferred decode work; the result is how long the decode thread may wait for the next
    // packet (-1: until one arrives, 0: no wait).
    virtual int RunDecodeStep() { return -1; }
    virtual void SetVideoSize(int nWidth, int nHeight) { (void)nWidth; (void)nHeight; }
    virtual void SetTargetFramerate(uint32 unNumerator, uint32 unDenominator) { (void)unNumerator; (void)unDenominator; }
    virtual void SetTargetBitrate(int32 nKbitPerSecond) { (void)nKbitPerSecond; }
    virtual void Init(const std::string &sCodecData) { (void)sCodecData; }
    // Consumes one data frame (decode thread, or the caller's thread when not threaded).
    virtual void DecodePacket(const CStreamFrame &frame) = 0;
    // Runs after the decode thread has been joined.
    virtual void Shutdown() {}

    // Before Start only.
    void SetThreaded(bool bThreaded);
    // Whether the decoder decodes on its own thread (false: on the caller's, in AddPacket).
    bool BThreaded() const { return m_bThreaded; }
    // Keeps a copy of the codec data (for restarts), initialises the decoder and starts the
    // decode thread when threaded. False when the thread cannot be started: the decoder then
    // counts as decoding but nothing drains its queue (bounded by k_nMaxQueuedDecoderPackets)
    // until Stop, which still cleans up.
    bool Start(const std::string &sCodecData);
    // Network thread: decodes at once when not threaded, else queues a copy sharing the packet.
    void AddPacket(const CStreamFrame &frame);
    // Ends decoding: joins the decode thread, releases what is still queued, then Shutdown.
    void Stop();
    // Stop, then Start with the kept codec data; a thread that does not start is as in Start
    // (the result is not reported).
    void Restart();
    // Whether the decoder is started and not stopped (false: AddPacket drops what it is given).
    bool BDecoding() const { return m_bDecoding.load(); }
    // Packets waiting for the decode thread; 0 when none wait, and always 0 when not threaded.
    int GetQueuedPacketCount() { return m_PacketQueue.Count(); }

    // The decode loop (body of the decode thread).
    void RunDecodeLoop();

    // Set by the decoder itself or by the session's RequestVideoDecoderRestart (any thread), read
    // by the session's restart check on the main thread.
    std::atomic<int32> m_nRestartRequested{0};
    // Set with a stop request: the main thread stops the decoder before its restart.
    std::atomic<int32> m_nStopRequested{0};

protected:
    // Where frame results, timing events, backlog losses, keyframe requests and the decoder's
    // description go: the session given at construction (null: nowhere).
    IStreamDecoderReports *m_pReports;
    IStreamPlayer *m_pPlayer;
    std::atomic<bool> m_bDecoding{false};
    std::string m_sCodecData;
    bool m_bThreaded = true;
    StreamDecoderThread m_DecodeThread;
    CStreamFrameQueue<CReleasableStreamFrame> m_PacketQueue;
    bool m_bQueueOverflowLogged = false;
};

// Which video codecs the decoding library can decode: H264, HEVC and AV1 are looked up, every
// other value gives false. The decode layer installs its probe (SetVideoCodecProbe); without
// one the library's decoder list is asked directly.
bool BAVCodecSupportsVideoCodec(EStreamVideoCodec eCodec);
typedef bool (*VideoCodecProbe_t)(EStreamVideoCodec eCodec);
void SetVideoCodecProbe(VideoCodecProbe_t pfnProbe);
// Tests force the answer for one codec (nForce 0 false, 1 true, -1 the library's answer).
void SetAVCodecSupportForTesting(EStreamVideoCodec eCodec, int nForce);
// No platform hardware decoder exists on this platform: always false.
inline bool BStandaloneDecoderSupportsVideoCodec(EStreamVideoCodec) { return false; }

// Makes the decoder for a codec, or null when there is none (no factory installed, or none for
// the codec). bVideo selects the medium; for audio nA/nB are frequency and channels, for video
// width and height. pSession is the session that creates the decoder (main thread); the decoder
// keeps the parts of it it uses. The program installs a factory (the player composes the decode
// layer's audio and video factories); tests install fakes.
typedef IStreamDecoder *(*StreamDecoderFactory_t)(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer,
                                                  bool bVideo, int nCodec, int nA, int nB);
void SetStreamDecoderFactory(StreamDecoderFactory_t pfnFactory);
IStreamDecoder *CreateStreamDecoder(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo, int nCodec,
                                    int nA, int nB);
