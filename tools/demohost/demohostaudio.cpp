// The host's sound on its own thread (see demohostaudio.h).
#include "tools/demohost/demohostaudio.h"

#include <chrono>

bool CDemoAudioSender::BStart(bool bRaw, int nChannels, uint32 unStart, NowFn_t fnNow, SendFn_t fnSend, LogFn_t fnLog)
{
    if (m_thread.joinable())
        return false;
    m_pOpus.reset();
    m_pRawTone.reset();
    if (bRaw) {
        m_pRawTone = std::make_unique<CDemoToneSource>(nChannels);
    } else {
        m_pOpus = std::make_unique<CDemoOpusEncoder>();
        if (!m_pOpus->BInit(nChannels)) {
            m_pOpus.reset();
            return false;
        }
    }
    m_unStart = unStart;
    m_fnNow = std::move(fnNow);
    m_fnSend = std::move(fnSend);
    m_fnLog = std::move(fnLog);
    m_nPacketsSent.store(0);
    m_bStop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CDemoAudioSender::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutexStop);
        m_bStop = true;
    }
    m_cvStop.notify_all();
    m_thread.join();
    m_pOpus.reset();
    m_pRawTone.reset();
}

void CDemoAudioSender::Run()
{
    uint64 nSent = 0;
    std::vector<uint8> payload;
    for (;;) {
        uint32 unElapsed = m_fnNow() - m_unStart;
        // Packet n is due once the clock reaches its stamp.
        uint64 nDue = (int32)unElapsed < 0 ? 0 : (uint64)unElapsed * k_nPacketsPerSecond / 0x10000 + 1;
        if (nDue > nSent + k_nMaxBehindPackets) {
            m_fnLog("audio skipped " + std::to_string((uint16)nSent) + " " + std::to_string((uint16)(nDue - 2)));
            nSent = nDue - 1;
            m_nPacketsSent.store(nSent);
        }
        while (nSent < nDue) {
            payload.clear();
            if (m_pOpus)
                m_pOpus->BEncodeNextPacket(&payload);
            else
                m_pRawTone->NextRawPayload(&payload);
            m_fnSend((uint16)nSent, StampOf(nSent), payload);
            m_nPacketsSent.store(++nSent);
        }
        // Until the next packet's stamp (at most 10 ms: the clock may be a test's), or the stop.
        int32 nUntil = (int32)(StampOf(nSent) - m_fnNow());
        int64 nWaitUs = nUntil <= 0 ? 0 : std::min<int64>((int64)nUntil * 1000000 / 0x10000 + 1, 10000);
        std::unique_lock<std::mutex> lock(m_mutexStop);
        if (m_cvStop.wait_for(lock, std::chrono::microseconds(nWaitUs), [this] { return m_bStop; }))
            return;
    }
}
