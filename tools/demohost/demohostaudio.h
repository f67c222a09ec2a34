// CDemoAudioSender: the host's sound on a thread of its own, the way a host capturing sound sends
// it: one packet of the tone every 10 ms (Opus or raw), stamped with the moment of the capture
// schedule it belongs to, whatever the host's main loop is doing meanwhile. On the main loop the
// sound waited behind every picture the live encoder made (tens of milliseconds at 720p and up)
// and reached the client in bursts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kbase/ktypes.h"
#include "tools/demohost/demohostmedia.h"

class CDemoAudioSender
{
public:
    // Stream time now (the host's clock).
    using NowFn_t = std::function<uint32()>;
    // Called on the sender's thread: one packet with its data sequence, stamp and payload. It
    // must be safe to call beside the host's main loop (the connection's unreliable send is).
    using SendFn_t = std::function<void(uint16 nSequence, uint32 unStamp, const std::vector<uint8> &payload)>;
    // Called on the sender's thread with an event line for the host's log.
    using LogFn_t = std::function<void(const std::string &sEvent)>;

    // Packets a second, and the stall after which the due packets are skipped instead of sent in
    // a burst (a real gap in the sound, logged as "audio skipped FIRST LAST").
    static constexpr uint32 k_nPacketsPerSecond = 100;
    static constexpr uint64 k_nMaxBehindPackets = 10;

    CDemoAudioSender() = default;
    ~CDemoAudioSender() { Stop(); }
    CDemoAudioSender(const CDemoAudioSender &) = delete;
    CDemoAudioSender &operator=(const CDemoAudioSender &) = delete;

    // Starts sending the tone with nChannels channels, Opus-encoded (bRaw false) or as raw 16-bit
    // samples, packet n stamped unStart + n x 10 ms and sent once the clock reaches that stamp.
    // False, nothing started, when the Opus encoder does not open or a sender already runs.
    bool BStart(bool bRaw, int nChannels, uint32 unStart, NowFn_t fnNow, SendFn_t fnSend, LogFn_t fnLog);
    // Stops the thread and waits for it; nothing is sent afterwards. Does nothing when none runs.
    void Stop();
    bool BRunning() const { return m_thread.joinable(); }
    // Packet sequences used so far (sent or skipped), from 0 at BStart.
    uint64 GetPacketsSent() const { return m_nPacketsSent.load(); }

private:
    void Run();
    // The stamp of packet n.
    uint32 StampOf(uint64 n) const { return m_unStart + (uint32)(n * 0x10000 / k_nPacketsPerSecond); }

    std::unique_ptr<CDemoOpusEncoder> m_pOpus;
    std::unique_ptr<CDemoToneSource> m_pRawTone;
    uint32 m_unStart = 0;
    NowFn_t m_fnNow;
    SendFn_t m_fnSend;
    LogFn_t m_fnLog;
    std::atomic<uint64> m_nPacketsSent{0};
    std::mutex m_mutexStop;
    std::condition_variable m_cvStop;
    bool m_bStop = false;
    std::thread m_thread;
};
