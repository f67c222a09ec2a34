// A session client as the stream-client entry sets it up (settings and statistics files in a
// preferences folder, direct UDP, threads on or off), connected to a demo host process, with
// the log captured and decoders that count what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/proto/streamfiles.h"
#include "kbase/files.h"
#include "kbase/testclock.h"
#include "tests/streaming/client/session/sessiontestutil.h"
#include "tests/tools/demohost/demohostprocess.h"

// Counts the packets of each medium. Video frames are marked displayed from the main thread (as
// the player does) once the next frame has begun, so the client has frames to report. Like a
// real video decoder it reports its description from its own thread with its first packet, and
// it can be told to ask for a restart (stopping at once) at one packet.
class CCountingDecoder : public IStreamDecoder
{
public:
    CCountingDecoder(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo, int nCodec)
        : IStreamDecoder(pSession, pPlayer), m_pSession(pSession), m_bVideo(bVideo)
    {
        s_rgnCodec[bVideo].store(nCodec);
        ++s_nLive;
    }
    ~CCountingDecoder() override { --s_nLive; }
    const char *GetName() const override { return "CCountingDecoder"; }
    void Init(const std::string &) override { ++s_rgnInits[m_bVideo]; }

    void DecodePacket(const CStreamFrame &frame) override
    {
        uint64 nPacket = ++s_rgnPackets[m_bVideo];
        if (!m_bVideo)
            return;
        if (nPacket == 1)
            m_pSession->OnDecoderInfo("counting video decoder", 2);
        if (nPacket == s_nRestartAtPacket.load())
            m_pSession->RequestVideoDecoderRestart(true);
        uint16 nFrameID = frame.GetSequence();
        if (m_bHaveFrame && nFrameID != m_nCurrentFrame) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_vecFinished.push_back(m_nCurrentFrame);
        }
        m_bHaveFrame = true;
        m_nCurrentFrame = nFrameID;
    }
    void RunFrame() override
    {
        std::vector<uint16> vec;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            vec.swap(m_vecFinished);
        }
        for (uint16 nFrameID : vec) {
            m_pSession->OnDecoderFrameEvent(k_EStreamingVideoData, nFrameID, k_EStreamFrameEventUploadBegin);
            m_pSession->OnDecoderFrameComplete(k_EStreamingVideoData, nFrameID, k_EStreamFrameResultDisplayed);
        }
    }

    static IStreamDecoder *Factory(IStreamDecoderSession *c, IStreamPlayer *p, bool bVideo, int nCodec, int, int)
    {
        return new CCountingDecoder(c, p, bVideo, nCodec);
    }
    static void Reset()
    {
        for (int i = 0; i < 2; ++i) {
            s_rgnCodec[i].store(0);
            s_rgnPackets[i].store(0);
            s_rgnInits[i].store(0);
        }
        s_nRestartAtPacket.store(0);
    }

    static inline std::atomic<int> s_rgnCodec[2];
    static inline std::atomic<uint64> s_rgnPackets[2];
    static inline std::atomic<int> s_rgnInits[2];
    static inline std::atomic<uint64> s_nRestartAtPacket{0};
    static inline std::atomic<int> s_nLive{0};

private:
    IStreamDecoderSession *m_pSession;
    bool m_bVideo;
    bool m_bHaveFrame = false;
    uint16 m_nCurrentFrame = 0;
    std::mutex m_Mutex;
    std::vector<uint16> m_vecFinished;
};

class DemoHostSessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int s_nInstance = 0;
        m_sPrefs = std::string(testing::TempDir()) + "/session_demohost_prefs_" + std::to_string(getpid()) + "_" +
                   std::to_string(++s_nInstance) + "/";
        ASSERT_EQ(mkdir(m_sPrefs.c_str(), 0700), 0) << m_sPrefs;
        SetPrefPathOverrideForTesting(m_sPrefs.c_str());
        SetStreamDecoderFactory(&CCountingDecoder::Factory);
        CCountingDecoder::Reset();
        g_nStreamMTU.store(1024);
    }
    void TearDown() override
    {
        KbaseClearTestClock();
        // A failed session is easier to read with the client's own account of it.
        if (HasFailure())
            for (const std::string &sLine : m_Log.Lines())
                fprintf(stderr, "client log: %s\n", sLine.c_str());
        if (m_pClient)
            m_pClient->Shutdown();
        for (int i = 0; i < 20; ++i)
            RunStreamSocketManagerFrame();
        m_pPlayer.reset();
        m_pClient.reset();
        SetStreamSocketManagerThreaded(false);
        SetStreamDecoderFactory(nullptr);
        for (EStreamVideoCodec e : {k_EStreamVideoCodecH264, k_EStreamVideoCodecHEVC, k_EStreamVideoCodecAV1})
            SetAVCodecSupportForTesting(e, -1);
        unlink(SettingsPath().c_str());
        unlink(StatsPath().c_str());
        rmdir(m_sPrefs.c_str());
        SetPrefPathOverrideForTesting(nullptr);
    }

    std::string SettingsPath() const { return m_sPrefs + k_szStreamingSettingsFile; }
    std::string StatsPath() const { return m_sPrefs + k_szStreamingStatsFile; }

    // The entry's set-up of the client: files in the preferences folder, the key, the player,
    // threads.
    void MakeClient(bool bThreads, const std::string &sKey = k_sDemoSessionKey)
    {
        m_bThreads = bThreads;
        m_pClient = std::make_unique<CStreamClient>();
        m_pClient->SetSettingsPath((std::string(GetPrefPath()) + k_szStreamingSettingsFile).c_str());
        m_pClient->SetStatsPath((std::string(GetPrefPath()) + k_szStreamingStatsFile).c_str());
        m_pClient->SetSessionKey((const uint8 *)sKey.data(), (uint32)sKey.size());
        m_pPlayer = std::make_unique<CRecordingPlayer>(m_pClient.get());
        m_pClient->SetUseThreads(bThreads);
    }
    bool Connect(const CDemoHostProcess &host)
    {
        if (host.GetPort() == 0)
            return false;
        CIPAddress adr;
        adr.BSetFromString("127.0.0.1");
        return m_pClient->Connect(k_nStreamTransportUDP, 1, 0, 0, CIPAndPort(adr, host.GetPort()), "", "", false);
    }
    // The entry's loop: the client's frame until the condition holds or the time is up. Without
    // threads each frame waits up to 2 ms on the transport; with them the loop sleeps 1 ms.
    template <typename Pred> bool Pump(Pred pred, double flSeconds = 120.0)
    {
        auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(flSeconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > tEnd)
                return false;
            m_pClient->RunFrame();
            if (m_bThreads)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs the client for a moment of real time, so that whatever was on its way has arrived
    // (with the sockets thread running, frames alone take no time).
    void Settle(double flSeconds = 0.3)
    {
        auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(flSeconds);
        Pump([&] { return std::chrono::steady_clock::now() > tEnd; }, flSeconds + 5.0);
    }
    // Moves the client's clock past the link's inactivity limit and keeps it moving, 100 ms a
    // frame, until the condition holds: a straggler that arrives after the jump only delays it.
    template <typename Pred> bool PumpPastInactivity(Pred pred)
    {
        KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds() + 16ull * 1000000000ull);
        return Pump([&] {
            KbaseAdvanceTestClockNanoseconds(100ull * 1000000ull);
            return pred();
        });
    }
    bool BState(ESessionState e) const { return m_pClient->GetSessionState() == e; }
    // Session state lines as the client logged them, without the prefix.
    std::vector<std::string> StateLines()
    {
        std::vector<std::string> vec;
        for (const std::string &s : m_Log.Matching("Session state "))
            vec.push_back(s.substr(14));
        return vec;
    }
    bool BPlayerCalled(const std::string &sCall) const
    {
        for (const std::string &s : m_pPlayer->m_vecCalls)
            if (s == sCall)
                return true;
        return false;
    }
    static std::string ReadFileBytes(const std::string &sPath)
    {
        std::ifstream f(sPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

    CLogCapture m_Log;
    std::string m_sPrefs;
    bool m_bThreads = false;
    std::unique_ptr<CStreamClient> m_pClient;
    std::unique_ptr<CRecordingPlayer> m_pPlayer;
};
