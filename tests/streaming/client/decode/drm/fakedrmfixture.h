// A test fixture on our scripted stand-in for libdrm (fakelibdrm.cpp): it loads the stand-in,
// clears its script, points CDRMDisplay at it and captures SDL's log; DISPLAY, WAYLAND_DISPLAY
// and DEBUG_DRM are unset for the test and put back after it. Tests add devices to m_pState
// before the display is first used.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <drm_fourcc.h>
#include <gtest/gtest.h>

#include "fakedrm.h"
#include "kbase/dbg.h"
#include "streaming/client/decode/drm/drmdisplay.h"

namespace
{
const drmModeModeInfo k_Mode2160p60 = FakeDRMMode(3840, 2160, 594000, 4400, 2250);
const drmModeModeInfo k_Mode1440p60 = FakeDRMMode(2560, 1440, 241500, 2720, 1481);
const drmModeModeInfo k_Mode1080p60 = FakeDRMMode(1920, 1080, 148500, 2200, 1125);
const drmModeModeInfo k_Mode1080p5994 = FakeDRMMode(1920, 1080, 148352, 2200, 1125);
const drmModeModeInfo k_Mode1080p30 = FakeDRMMode(1920, 1080, 74250, 2200, 1125);
const drmModeModeInfo k_Mode720p60 = FakeDRMMode(1280, 720, 74250, 1650, 750);

std::vector<std::string> g_vecLogLines;
void LogHook(void *, int, SDL_LogPriority, const char *pszText) { g_vecLogLines.push_back(pszText); }

int CountLines(const std::vector<std::string> &vec, const std::string &sText)
{
    int n = 0;
    for (const std::string &s : vec)
        if (s.find(sText) != std::string::npos)
            ++n;
    return n;
}

class DRMDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *psz : {"DISPLAY", "WAYLAND_DISPLAY", "DEBUG_DRM"}) {
            const char *pszValue = getenv(psz);
            m_vecSavedEnv.emplace_back(psz, pszValue ? std::string(pszValue) : std::string("\x01"));
            unsetenv(psz);
        }
        m_hFake = SDL_LoadObject(KL_FAKEDRM_PATH);
        ASSERT_NE(m_hFake, nullptr) << SDL_GetError();
        auto pfnState = reinterpret_cast<PFNFakeDRMState>(SDL_LoadFunction(m_hFake, "FakeDRM_State"));
        ASSERT_NE(pfnState, nullptr);
        m_pState = pfnState();
        FakeDRMClearState(*m_pState);
        CDRMDisplay::SetLibraryPathForTesting(KL_FAKEDRM_PATH);
        g_vecLogLines.clear();
        // Some of the display's lines are detail lines (the log file's, not the terminal's).
        EnableDetailLogCategory();
        SDL_LogGetOutputFunction(&m_pfnOldLog, &m_pOldLogData);
        SDL_LogSetOutputFunction(&LogHook, nullptr);
    }

    void TearDown() override
    {
        CDRMDisplay::Destroy();
        CDRMDisplay::SetLibraryPathForTesting(nullptr);
        SDL_LogSetOutputFunction(m_pfnOldLog, m_pOldLogData);
        if (m_pState)
            FakeDRMClearState(*m_pState);
        if (m_hFake)
            SDL_UnloadObject(m_hFake);
        for (auto &[sName, sValue] : m_vecSavedEnv) {
            if (sValue == "\x01")
                unsetenv(sName.c_str());
            else
                setenv(sName.c_str(), sValue.c_str(), 1);
        }
    }

    // One CRTC (id 10, index nCrtcIndex of nCrtcs) showing crtcMode, driven by connector 30
    // through encoder 20, and the four planes 40 (primary), 41, 42 (overlays) and 43 (cursor).
    FakeDRMDevice &AddStandardDevice(const drmModeModeInfo &crtcMode = k_Mode1080p60,
                                     std::vector<drmModeModeInfo> vecModes = {k_Mode1080p60})
    {
        FakeDRMDevice dev;
        FakeDRMCrtc crtc;
        crtc.m_unID = 10;
        crtc.m_unFramebuffer = 9;
        crtc.m_Mode = crtcMode;
        dev.m_vecCrtcs.push_back(crtc);
        dev.m_vecEncoders.push_back({20, 10});
        FakeDRMConnector conn;
        conn.m_unID = 30;
        conn.m_unEncoder = 20;
        conn.m_vecModes = std::move(vecModes);
        dev.m_vecConnectors.push_back(conn);
        dev.m_vecPlanes = {Plane(40, 1, 1, {DRM_FORMAT_XRGB8888}),
                           Plane(41, 1, 0, {DRM_FORMAT_NV12, DRM_FORMAT_YUV420}),
                           Plane(42, 1, 0, {DRM_FORMAT_ARGB8888}), Plane(43, 1, 2, {DRM_FORMAT_ARGB8888})};
        m_pState->m_vecDevices.push_back(dev);
        return m_pState->m_vecDevices.back();
    }

    static FakeDRMPlane Plane(uint32_t unID, uint32_t unCrtcs, uint64_t unType, std::vector<uint32_t> vecFormats)
    {
        FakeDRMPlane plane;
        plane.m_unID = unID;
        plane.m_unPossibleCrtcs = unCrtcs;
        plane.m_unType = unType;
        plane.m_vecFormats = std::move(vecFormats);
        return plane;
    }

    int CountLog(const std::string &s) const { return CountLines(m_pState->m_vecLog, s); }
    const std::vector<FakeDRMCommitItem> &LastCommit() const { return m_pState->m_vecCommits.back(); }
    // The value of one property of one plane in the last commit; -1 when absent.
    int64_t Committed(uint32_t unPlane, const char *pszProperty) const
    {
        for (const FakeDRMCommitItem &item : LastCommit())
            if (item.m_unObject == unPlane && item.m_sProperty == pszProperty)
                return (int64_t)item.m_unValue;
        return -1;
    }

    std::vector<std::pair<std::string, std::string>> m_vecSavedEnv;
    void *m_hFake = nullptr;
    FakeDRMState *m_pState = nullptr;
    SDL_LogOutputFunction m_pfnOldLog = nullptr;
    void *m_pOldLogData = nullptr;
};

} // namespace
