// A player in a real window under a private X server for the window and presentation tables:
// frame results, frame records and stops are recorded instead of reaching a session.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kbase/testclock.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/common/removedatexit.h"

// A second of the test clock.
constexpr uint64 k_nNsPerSecond = 1000000000ull;

// A YV12 picture of one grey level, owned by nobody but itself.
class CTestVideoFrame : public IVideoFrame
{
public:
    CTestVideoFrame(uint16 nID, uint32 unTimestamp, int nWidth, int nHeight, uint8 nLuma = 128)
        : m_nID(nID), m_unTimestamp(unTimestamp)
    {
        SetFormat(k_EVideoFormatYV12, nWidth, nHeight);
        m_vecPixels.assign((size_t)nWidth * nHeight * 3 / 2, 128);
        std::fill(m_vecPixels.begin(), m_vecPixels.begin() + (size_t)nWidth * nHeight, nLuma);
    }
    uint16 GetFrameID() const override { return m_nID; }
    uint32 GetTimestamp() const override { return m_unTimestamp; }
    int32 GetDataSize() const override { return (int32)m_vecPixels.size(); }
    const uint8 *GetYPlane() const override { return m_vecPixels.data(); }
    const uint8 *GetVPlane() const override { return m_vecPixels.data() + (size_t)m_nWidth * m_nHeight; }
    const uint8 *GetUPlane() const override { return GetVPlane() + (size_t)m_nWidth * m_nHeight / 4; }
    int GetYPitch() const override { return m_nWidth; }
    int GetUPitch() const override { return m_nWidth / 2; }
    int GetVPitch() const override { return m_nWidth / 2; }

private:
    uint16 m_nID;
    uint32 m_unTimestamp;
    std::vector<uint8> m_vecPixels;
};

// The recording presentation host is declared first so that it outlives the player part.
class CVideoTestPlayer : public CStreamPlayerPresentationHost, public CStreamPlayer
{
public:
    CVideoTestPlayer(CStreamClient *pClient, int nUniverse, int nRealm)
        : CStreamPlayerPresentationHost(pClient), CStreamPlayer(pClient, nUniverse, nRealm)
    {
        SetPresentationHost(this);
    }
    using CStreamPlayer::HandleEvent;
    using CStreamPlayer::RenderFrame;
    void DisconnectClient() override { ++m_nDisconnects; }
    void ReportVideoFrameResult(uint16 nFrameID, EStreamFrameResult eResult) override
    {
        m_vecResults.emplace_back(nFrameID, eResult);
    }
    // Every frame has a record, completed as displayed.
    bool BGetVideoFrameEventTimes(uint16 nFrameID, CFrameEventTimes *pTimes) override
    {
        CFrameEventTimes t;
        t.m_nFrameID = nFrameID;
        t.SetEventTime(k_EStreamFrameEventStart, GetStreamTimestamp());
        t.SetEventTime(k_EStreamFrameEventComplete, GetStreamTimestamp() + 0x100);
        t.m_eResult = k_EStreamFrameResultDisplayed;
        *pTimes = t;
        return true;
    }
    void SleepWhileMinimized() override { ++m_nMinimizedSleeps; }

    std::vector<std::pair<uint16, EStreamFrameResult>> m_vecResults;
    int m_nDisconnects = 0;
    int m_nMinimizedSleeps = 0;
};

// Captures log lines (the player logs through SDL's log).
class CLogCapture
{
public:
    CLogCapture()
    {
        SDL_LogGetOutputFunction(&m_pfnOld, &m_pOld);
        SDL_LogSetOutputFunction(&CLogCapture::Output, this);
    }
    ~CLogCapture() { SDL_LogSetOutputFunction(m_pfnOld, m_pOld); }
    std::string Text()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_sText;
    }

private:
    static void SDLCALL Output(void *p, int, SDL_LogPriority, const char *pszMessage)
    {
        CLogCapture *pThis = (CLogCapture *)p;
        std::lock_guard<std::mutex> lock(pThis->m_Mutex);
        pThis->m_sText += pszMessage;
        pThis->m_sText += "\n";
    }
    SDL_LogOutputFunction m_pfnOld = nullptr;
    void *m_pOld = nullptr;
    std::mutex m_Mutex;
    std::string m_sText;
};

// Points SDL at an X server and gives the settings a private folder.
inline void UseDisplayForPlayer(const CXvfbDisplay &xvfb, const std::string &sTag)
{
    std::string sPrefs =
        RemovedAtExit(std::string(testing::TempDir()) + "/player_video_" + sTag + "_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", sPrefs.c_str(), 1);
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
