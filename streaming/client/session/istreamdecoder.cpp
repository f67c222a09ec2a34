// The decoder base: start, stop, restart, packet queue and decode thread; the video frame's
// release.
#include "streaming/client/session/istreamdecoder.h"

#include "kbase/dbg.h"
#include "streaming/client/session/ivideoaccel.h"

void IVideoFrame::Release()
{
    // An accelerator hands its frames out again.
    m_bSuperseded = false;
    if (m_pAccel)
        m_pAccel->ReleaseFrame(this);
    else
        delete this;
}

int StreamDecoderThread::Run()
{
    SetName(m_pDecoder->GetName());
    m_pDecoder->RunDecodeLoop();
    return 0;
}

IStreamDecoder::IStreamDecoder(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer)
    : m_pReports(pReports), m_pPlayer(pPlayer), m_DecodeThread(this)
{
}

IStreamDecoder::~IStreamDecoder()
{
    AssertMsg(!m_bDecoding.load(), "!m_bDecoding");
    m_bDecoding.store(false);
    m_PacketQueue.Signal();
    m_DecodeThread.Join(-1);
    m_PacketQueue.Lock();
    while (CReleasableStreamFrame *pFrame = m_PacketQueue.PopLocked())
        pFrame->Release();
    m_PacketQueue.Unlock();
}

void IStreamDecoder::SetThreaded(bool bThreaded)
{
    AssertMsg(!m_bDecoding.load(), "!m_bDecoding");
    if (m_bDecoding.load())
        return;
    m_bThreaded = bThreaded;
}

bool IStreamDecoder::Start(const std::string &sCodecData)
{
    if (&sCodecData != &m_sCodecData)
        m_sCodecData = sCodecData;
    // Set under the queue mutex: AddPacket tests it and pushes under the same mutex.
    m_PacketQueue.Lock();
    m_bDecoding.store(true);
    m_bQueueOverflowLogged = false;
    m_PacketQueue.Unlock();
    Init(m_sCodecData);
    if (!m_bThreaded)
        return true;
    return m_DecodeThread.Start(0);
}

void IStreamDecoder::AddPacket(const CStreamFrame &frame)
{
    if (!m_bThreaded) {
        if (m_bDecoding.load())
            DecodePacket(frame);
        return;
    }
    // The decoding check and the push happen under the queue mutex, so Stop's drain (which
    // clears the flag under it first) never misses a packet or races the ring.
    m_PacketQueue.Lock();
    if (!m_bDecoding.load()) {
        m_PacketQueue.Unlock();
        return;
    }
    int32 cubPayload = frame.GetPayloadSize();
    if (m_PacketQueue.CountLocked() >= k_nMaxQueuedDecoderPackets ||
        (int64)m_PacketQueue.QueuedBytesLocked() + cubPayload > (int64)k_cubMaxQueuedDecoderBytes) {
        bool bLog = !m_bQueueOverflowLogged;
        m_bQueueOverflowLogged = true;
        m_PacketQueue.Unlock();
        if (bLog)
            LogWarning("%s: packet queue full, dropping packets\n", GetName());
        return;
    }
    m_PacketQueue.PushLocked(new CReleasableStreamFrame(frame), cubPayload);
    m_PacketQueue.Unlock();
    m_PacketQueue.Signal();
}

void IStreamDecoder::RunDecodeLoop()
{
    if (!m_bDecoding.load())
        return;
    for (;;) {
        // The queue is drained before the decoding flag is looked at again.
        while (CReleasableStreamFrame *pFrame = m_PacketQueue.Pop()) {
            DecodePacket(*pFrame);
            pFrame->Release();
        }
        int nWait = RunDecodeStep();
        if (!m_bDecoding.load())
            break;
        if (nWait != 0)
            m_PacketQueue.Wait(nWait);
        if (!m_bDecoding.load())
            break;
    }
}

void IStreamDecoder::Stop()
{
    m_PacketQueue.Lock();
    bool bWasDecoding = m_bDecoding.exchange(false);
    m_PacketQueue.Unlock();
    if (!bWasDecoding)
        return;
    if (m_bThreaded) {
        m_PacketQueue.Signal();
        m_DecodeThread.Join(-1);
        m_PacketQueue.Lock();
        while (CReleasableStreamFrame *pFrame = m_PacketQueue.PopLocked())
            pFrame->Release();
        m_PacketQueue.FreeStorageLocked();
        m_PacketQueue.Unlock();
    }
    Shutdown();
}

void IStreamDecoder::Restart()
{
    Stop();
    m_nRestartRequested.exchange(0);
    Start(m_sCodecData);
}
