// The DRM display on a scripted device: device, connector and plane choice, mode setting, the
// atomic commit, buffers, the overlay surface and the cursor, and the player's cursor calls.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <drm_fourcc.h>
#include <gtest/gtest.h>

#include "fakedrmfixture.h"
#include "streaming/client/decode/drm/drmdisplay.h"

namespace
{
TEST_F(DRMDisplayTest, CrtcWithoutACursorPlaneIsRejectedForTheNextConnector)
{
    // CRTC 10 offers primary, overlay, cursor, overlay: the cursor plane is tried for the
    // Overlay usage and nothing is left for the Cursor one. CRTC 11 has all four.
    FakeDRMDevice dev;
    FakeDRMCrtc crtc;
    crtc.m_Mode = k_Mode1080p60;
    crtc.m_unID = 10;
    dev.m_vecCrtcs.push_back(crtc);
    crtc.m_unID = 11;
    dev.m_vecCrtcs.push_back(crtc);
    dev.m_vecEncoders = {{20, 10}, {21, 11}};
    FakeDRMConnector conn;
    conn.m_vecModes = {k_Mode1080p60};
    conn.m_unID = 30;
    conn.m_unEncoder = 20;
    dev.m_vecConnectors.push_back(conn);
    conn.m_unID = 31;
    conn.m_unEncoder = 21;
    dev.m_vecConnectors.push_back(conn);
    dev.m_vecPlanes = {Plane(40, 1, 1, {DRM_FORMAT_XRGB8888}), Plane(41, 1, 0, {DRM_FORMAT_YUV420}),
                       Plane(42, 1, 2, {DRM_FORMAT_ARGB8888}), Plane(43, 1, 0, {DRM_FORMAT_ARGB8888}),
                       Plane(50, 2, 1, {DRM_FORMAT_XBGR8888, DRM_FORMAT_XRGB8888}),
                       Plane(51, 2, 0, {DRM_FORMAT_YUV420}), Plane(52, 2, 0, {DRM_FORMAT_RGBA8888}),
                       Plane(53, 2, 2, {DRM_FORMAT_ARGB8888})};
    m_pState->m_vecDevices.push_back(dev);
    setenv("DEBUG_DRM", "1", 1);

    ASSERT_TRUE(CDRMDisplay::BIsAvailable(true));
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    const uint32_t rgExpected[4] = {50, 51, 52, 53};
    const uint32_t rgFormats[4] = {DRM_FORMAT_XBGR8888, DRM_FORMAT_YUV420, DRM_FORMAT_RGBA8888, DRM_FORMAT_ARGB8888};
    for (int i = 0; i < k_EDRMPlaneUsageCount; ++i) {
        ASSERT_NE(pDisplay->GetPlane((EDRMPlaneUsage)i), nullptr);
        EXPECT_EQ(pDisplay->GetPlane((EDRMPlaneUsage)i)->m_unPlaneID, rgExpected[i]) << DRMPlaneUsageName((EDRMPlaneUsage)i);
        EXPECT_EQ(pDisplay->GetPlane((EDRMPlaneUsage)i)->m_unFormat, rgFormats[i]);
    }
    EXPECT_EQ(CountLines(g_vecLogLines, "Using plane 43 for Overlay with format AR24"), 1);
    EXPECT_EQ(CountLines(g_vecLogLines, "Checking CRTC 11"), 1);
    EXPECT_EQ(CountLines(g_vecLogLines, "CDRMDisplay is master"), 1);
    EXPECT_EQ(CountLog("SetMaster"), 1);
    EXPECT_EQ(CountLog("ClientCap 2 1"), 1);
    EXPECT_EQ(CountLog("ClientCap 3 1"), 1);

    // The mode is set on the connector and CRTC that were kept.
    EXPECT_TRUE(pDisplay->SetMode(1280, 720, 0.0f));
    EXPECT_EQ(CountLog("SetCrtc crtc 11 fb 100 at 0,0 connector 31 of 1 mode 1920x1080"), 1);
}

struct ModeCase
{
    const char *m_pszName;
    drmModeModeInfo m_CrtcMode;
    std::vector<drmModeModeInfo> m_vecModes;
    int m_nWidth, m_nHeight;
    float m_flRefresh;
    bool m_bResult;
    const char *m_pszSetCrtc; // expected mode set, or null for none
    uint32_t m_unWidth, m_unHeight;
};

TEST_F(DRMDisplayTest, SetModeChoosesTheClosestMode)
{
    const ModeCase rgCases[] = {
        {"already showing 1920x1080 at 60.00 Hz", k_Mode1080p60, {k_Mode2160p60, k_Mode1080p60}, 1920, 1080, 60.0f,
         false, nullptr, 1920, 1080},
        {"59.94 Hz is not 60", k_Mode1080p5994, {k_Mode1080p60}, 1920, 1080, 60.0f, true, "mode 1920x1080 clock 148500",
         1920, 1080},
        {"smaller replaces larger, then closer refresh", k_Mode720p60, {k_Mode2160p60, k_Mode1080p30, k_Mode1080p60},
         1920, 1080, 60.0f, true, "mode 1920x1080 clock 148500", 1920, 1080},
        {"any refresh keeps the first fitting mode", k_Mode2160p60, {k_Mode1080p60, k_Mode1440p60}, 1280, 720, 0.0f,
         true, "mode 1920x1080 clock 148500", 1920, 1080},
        {"larger than every mode", k_Mode1080p60, {k_Mode1080p60, k_Mode2160p60}, 4096, 2160, 60.0f, false, nullptr,
         1920, 1080},
        {"no modes at all", k_Mode1080p60, {}, 1280, 720, 60.0f, false, nullptr, 1920, 1080},
    };
    for (const ModeCase &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        TearDown();
        SetUp();
        AddStandardDevice(c.m_CrtcMode, c.m_vecModes.empty() ? std::vector<drmModeModeInfo>{k_Mode1080p60}
                                                             : c.m_vecModes);
        CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
        ASSERT_TRUE(CDRMDisplay::BIsAvailable(true));
        if (c.m_vecModes.empty())
            m_pState->m_vecDevices[0].m_vecConnectors[0].m_vecModes.clear();
        size_t nCommits = m_pState->m_vecCommits.size();
        EXPECT_EQ(pDisplay->SetMode(c.m_nWidth, c.m_nHeight, c.m_flRefresh), c.m_bResult);
        EXPECT_EQ(CountLog("SetCrtc"), c.m_pszSetCrtc ? 1 : 0);
        if (c.m_pszSetCrtc) {
            EXPECT_EQ(CountLog(c.m_pszSetCrtc), 1);
        }
        EXPECT_EQ(m_pState->m_vecCommits.size(), nCommits + 1);
        EXPECT_EQ(pDisplay->GetWidth(), c.m_unWidth);
        EXPECT_EQ(pDisplay->GetHeight(), c.m_unHeight);
        // The 32 x 32 background covers the whole mode.
        EXPECT_GT(Committed(40, "FB_ID"), 0);
        EXPECT_EQ(Committed(40, "SRC_W"), 32 << 16);
        EXPECT_EQ(Committed(40, "CRTC_W"), (int64_t)c.m_unWidth);
        EXPECT_EQ(Committed(40, "CRTC_H"), (int64_t)c.m_unHeight);
        bool bNoMatch = c.m_nWidth == 4096 || c.m_vecModes.empty();
        char szNoMatch[96];
        snprintf(szNoMatch, sizeof(szNoMatch), "CDRMDisplay: Couldn't find mode matching %dx%d@%.2f", c.m_nWidth,
                 c.m_nHeight, (double)c.m_flRefresh);
        EXPECT_EQ(CountLines(g_vecLogLines, szNoMatch), bNoMatch ? 1 : 0);
    }
}

TEST_F(DRMDisplayTest, FailedModeSetKeepsTheModeAndStillCommits)
{
    AddStandardDevice(k_Mode2160p60, {k_Mode1080p60});
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    for (int nResult : {-1, -22}) {
        m_pState->m_nSetCrtcResult = nResult;
        g_vecLogLines.clear();
        EXPECT_FALSE(pDisplay->SetMode(1920, 1080, 60.0f));
        EXPECT_EQ(pDisplay->GetWidth(), 3840u);
        EXPECT_EQ(CountLines(g_vecLogLines, nResult == -1 ? "CDRMDisplay: Couldn't set current mode: invalid CRTC"
                                                          : "CDRMDisplay: Couldn't set current mode: Invalid argument"),
                  1);
    }
    EXPECT_EQ(m_pState->m_vecCommits.size(), 2u);
}

TEST_F(DRMDisplayTest, UnknownFramebufferFormatIsRefused)
{
    AddStandardDevice();
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    uint32_t unHandle = pDisplay->CreateBufferObject(64, 64, 32);
    ASSERT_NE(unHandle, 0u);
    EXPECT_EQ(pDisplay->CreateFramebuffer(unHandle, 64, 64, DRM_FORMAT_NV12), 0u);
    EXPECT_EQ(CountLines(g_vecLogLines, "Unknown framebuffer format NV12"), 1);
    EXPECT_EQ(CountLog("AddFB2"), 0);
    // YU12 puts its three planes on the one handle.
    uint32_t unFB = pDisplay->CreateFramebuffer(unHandle, 64, 48, DRM_FORMAT_YUV420);
    EXPECT_NE(unFB, 0u);
    EXPECT_EQ(CountLog("YU12 flags 0 [1 64 0] [1 32 3072] [1 32 3840]"), 1);
    pDisplay->DestroyFramebuffer(unFB);
    pDisplay->DestroyBufferObject(unHandle);
    EXPECT_TRUE(m_pState->m_mapDumbs.empty());
    EXPECT_TRUE(m_pState->m_setFramebuffers.empty());
}

TEST_F(DRMDisplayTest, CommitCarriesTheFullStateOfAllFourPlanes)
{
    FakeDRMDevice &dev = AddStandardDevice();
    dev.m_vecCrtcs[0].m_unX = 5; // scan-out offset of the CRTC, added to every plane
    dev.m_vecCrtcs[0].m_unY = 7;
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    ASSERT_TRUE(CDRMDisplay::BIsAvailable(true));
    pDisplay->SetVideoRect(1, 2, 3, 4, 10, 20, 30, 40);
    pDisplay->Present();
    ASSERT_EQ(m_pState->m_vecCommits.size(), 1u);
    const std::vector<FakeDRMCommitItem> &commit = LastCommit();
    ASSERT_EQ(commit.size(), 40u);
    const char *rgszNames[10] = {"FB_ID", "CRTC_ID", "CRTC_X", "CRTC_Y", "CRTC_W",
                                 "CRTC_H", "SRC_X",  "SRC_Y",  "SRC_W",  "SRC_H"};
    for (size_t i = 0; i < commit.size(); ++i) {
        EXPECT_EQ(commit[i].m_unObject, 40u + (uint32_t)(i / 10)) << i;
        EXPECT_EQ(commit[i].m_sProperty, rgszNames[i % 10]) << i;
    }
    const int64_t rgVideo[10] = {0, 0, 15, 27, 30, 40, 1 << 16, 2 << 16, 3 << 16, 4 << 16};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Committed(41, rgszNames[i]), rgVideo[i]) << rgszNames[i];
    EXPECT_EQ(m_pState->m_vecLog.back(), "Commit 40 flags 0");

    pDisplay->SetVideoFramebuffer(77);
    pDisplay->Present();
    EXPECT_EQ(Committed(41, "FB_ID"), 77);
    EXPECT_EQ(Committed(41, "CRTC_ID"), 10);
}

TEST_F(DRMDisplayTest, MissingPlanePropertyIsLoggedOnceAndNeverWritten)
{
    FakeDRMDevice &dev = AddStandardDevice();
    dev.m_vecPlanes[2].m_setMissingProperties.insert("CRTC_ID");
    setenv("DEBUG_DRM", "0x1", 1);
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    ASSERT_TRUE(CDRMDisplay::BIsAvailable(true));
    pDisplay->Present();
    pDisplay->Present();
    EXPECT_EQ(CountLines(g_vecLogLines, "Couldn't find plane property 'CRTC_ID'"), 1);
    EXPECT_EQ(LastCommit().size(), 39u);
    EXPECT_EQ(Committed(42, "CRTC_ID"), -1);
    EXPECT_EQ(Committed(42, "FB_ID"), 0);
}

TEST_F(DRMDisplayTest, DestroyRestoresTheCrtcAndReleasesEverything)
{
    AddStandardDevice(k_Mode1080p60, {k_Mode720p60, k_Mode1080p60});
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    ASSERT_TRUE(pDisplay->SetMode(1280, 720, 60.0f));
    EXPECT_EQ(pDisplay->GetWidth(), 1280u);
    EXPECT_EQ(CountLog("SetCrtc crtc 10 fb 100 at 0,0 connector 30 of 1 mode 1280x720"), 1);
    SDL_Surface *pSurface = pDisplay->CreateSurface(1280, 256);
    ASSERT_NE(pSurface, nullptr);
    pDisplay->DestroySurface();
    CDRMDisplay::Destroy();
    EXPECT_EQ(m_pState->m_vecLog.back().rfind("DestroyDumb", 0), 0u); // the background goes last
    EXPECT_EQ(CountLog("SetCrtc crtc 10 fb 9 at 0,0 connector 30 of 1 mode 1920x1080 clock 148500"), 1);
    EXPECT_TRUE(m_pState->m_mapDumbs.empty());
    EXPECT_TRUE(m_pState->m_setFramebuffers.empty());
    // A new instance starts again.
    EXPECT_TRUE(CDRMDisplay::BIsAvailable(true));
}

TEST_F(DRMDisplayTest, WindowSystemMeansNoMaster)
{
    struct
    {
        const char *m_pszVariable;
        const char *m_pszValue;
        bool m_bMaster;
    } rgCases[] = {{"DISPLAY", ":5", false}, {"WAYLAND_DISPLAY", "wayland-1", false}, {"DISPLAY", "", true},
                   {"WAYLAND_DISPLAY", "", true}};
    for (const auto &c : rgCases) {
        SCOPED_TRACE(std::string(c.m_pszVariable) + "=" + c.m_pszValue);
        TearDown();
        SetUp();
        AddStandardDevice(k_Mode1080p60, {k_Mode720p60, k_Mode1080p60});
        setenv(c.m_pszVariable, c.m_pszValue, 1);
        EXPECT_TRUE(CDRMDisplay::BIsAvailable(false));
        EXPECT_EQ(CDRMDisplay::BIsAvailable(true), c.m_bMaster);
        CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
        EXPECT_EQ(pDisplay->m_bMaster, c.m_bMaster);
        EXPECT_EQ(CountLog("SetMaster"), c.m_bMaster ? 1 : 0);
        EXPECT_EQ(CountLog("ClientCap"), c.m_bMaster ? 2 : 0);
        EXPECT_EQ(pDisplay->GetPlane(k_EDRMPlaneUsageBackground) != nullptr, c.m_bMaster);
        EXPECT_EQ(CountLines(g_vecLogLines, "CDRMDisplay is master"), c.m_bMaster ? 1 : 0);
        // Without master the display size is still known, and nothing touches the display.
        EXPECT_EQ(pDisplay->GetWidth(), 1920u);
        EXPECT_EQ(pDisplay->SetMode(1280, 720, 60.0f), c.m_bMaster);
        pDisplay->Present();
        if (!c.m_bMaster) {
            EXPECT_EQ(CountLog("SetCrtc"), 0);
            EXPECT_TRUE(m_pState->m_vecCommits.empty());
            EXPECT_EQ(pDisplay->CreateSurface(1280, 256), nullptr);
        }
    }
}

TEST_F(DRMDisplayTest, NoLibraryOrNoUsableDeviceLeavesItUnavailable)
{
    struct
    {
        const char *m_pszName;
        int m_nSetup;
    } rgCases[] = {{"library missing", 0}, {"no devices", 1}, {"no primary node", 2}, {"connector unplugged", 3}};
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        TearDown();
        SetUp();
        if (c.m_nSetup == 0)
            CDRMDisplay::SetLibraryPathForTesting("/nonexistent/libdrm.so.2");
        if (c.m_nSetup == 2)
            AddStandardDevice().m_bPrimaryNode = false;
        if (c.m_nSetup == 3)
            AddStandardDevice().m_vecConnectors[0].m_unConnection = 2;
        EXPECT_FALSE(CDRMDisplay::BIsAvailable(false));
        EXPECT_FALSE(CDRMDisplay::GetInstance()->m_bMaster);
        EXPECT_FALSE(CDRMDisplay::GetInstance()->SetMode(1920, 1080, 60.0f));
        EXPECT_EQ(CDRMDisplay::GetInstance()->CreateSurface(1280, 256), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------

TEST_F(DRMDisplayTest, OverlaySurfaceSpansTheBottomOfTheDisplay)
{
    struct
    {
        int m_nW, m_nH;
        int64_t m_nCrtcH, m_nCrtcY;
    } rgCases[] = {{1280, 256, 384, 696}, {1280, 1024, 1536, -456}};
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_nH);
        TearDown();
        SetUp();
        m_pState->m_unPitchAlign = 4096; // the kernel's pitch differs from width x 4
        AddStandardDevice();
        CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
        SDL_Surface *pSurface = pDisplay->CreateSurface(c.m_nW, c.m_nH);
        ASSERT_NE(pSurface, nullptr);
        EXPECT_EQ(pSurface->format->format, (Uint32)SDL_PIXELFORMAT_ARGB8888);
        EXPECT_EQ(pSurface->pitch, 8192);
        pDisplay->Present();
        EXPECT_EQ(Committed(42, "CRTC_X"), 0);
        EXPECT_EQ(Committed(42, "CRTC_W"), 1920);
        EXPECT_EQ(Committed(42, "CRTC_H"), c.m_nCrtcH);
        EXPECT_EQ((int32_t)(uint32_t)Committed(42, "CRTC_Y"), c.m_nCrtcY);
        EXPECT_EQ(Committed(42, "SRC_W"), (int64_t)c.m_nW << 16);
        EXPECT_EQ(Committed(42, "CRTC_ID"), 10);
        int64_t nFB = Committed(42, "FB_ID");
        EXPECT_GT(nFB, 0);
        // The framebuffer is registered with the pitch the surface is drawn with.
        EXPECT_EQ(CountLog("AR24 flags 0 [1 8192 0]"), 1);

        // Pixels drawn into the surface land in the scan-out buffer.
        SDL_Rect rc = {3, 1, 1, 1};
        SDL_FillRect(pSurface, &rc, 0x11223344);
        const FakeDRMDumb &dumb = m_pState->m_mapDumbs.begin()->second;
        int fd = open(m_pState->m_vecDevices[0].m_sPath.c_str(), O_RDONLY);
        uint32_t unPixel = 0;
        EXPECT_EQ(pread(fd, &unPixel, 4, (off_t)(dumb.m_unOffset + 8192 + 12)), 4);
        close(fd);
        EXPECT_EQ(unPixel, 0x11223344u);

        // Removing the surface switches the plane off instead of naming a removed framebuffer.
        pDisplay->DestroySurface();
        pDisplay->Present();
        EXPECT_EQ(Committed(42, "FB_ID"), 0);
        EXPECT_EQ(Committed(42, "CRTC_ID"), 0);
        EXPECT_EQ(m_pState->m_setFramebuffers.count((uint32_t)nFB), 0u);
    }
}

TEST_F(DRMDisplayTest, CursorFollowsTheVideoRectangleLessItsHotSpot)
{
    AddStandardDevice();
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    SDL_Surface *pImage = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    DRMCursor_t *pCursor = pDisplay->CreateCursor(pImage, 16, 16);
    SDL_FreeSurface(pImage);
    ASSERT_NE(pCursor, nullptr);
    EXPECT_EQ(pDisplay->GetCurrentCursor(), nullptr); // creating does not select
    pDisplay->SetVideoRect(0, 0, 1920, 1080, 0, 0, 1920, 1080);
    pDisplay->SetCursor(pCursor);
    pDisplay->SetCursorPosition(0.5f, 0.5f);
    EXPECT_EQ(pDisplay->GetCursorX(), 960);
    EXPECT_EQ(pDisplay->GetCursorY(), 540);
    pDisplay->Present();
    EXPECT_EQ(Committed(43, "FB_ID"), (int64_t)pCursor->m_pBuffer->m_unFramebuffer);
    EXPECT_EQ(Committed(43, "CRTC_X"), 944);
    EXPECT_EQ(Committed(43, "CRTC_Y"), 524);
    EXPECT_EQ(Committed(43, "CRTC_W"), 32);
    EXPECT_EQ(Committed(43, "SRC_H"), 32 << 16);

    // Hidden, moved, shown again: it appears at the new place, just past the video's corner.
    pDisplay->HideCursor();
    pDisplay->Present();
    EXPECT_EQ(Committed(43, "FB_ID"), 0);
    pDisplay->SetCursorPosition(1.0f, 1.0f);
    pDisplay->ShowCursor();
    pDisplay->Present();
    EXPECT_EQ(Committed(43, "FB_ID"), (int64_t)pCursor->m_pBuffer->m_unFramebuffer);
    EXPECT_EQ(Committed(43, "CRTC_X"), 1904);
    EXPECT_EQ(Committed(43, "CRTC_Y"), 1064);

    // Freeing the cursor on screen unselects it and switches its plane off.
    pDisplay->FreeCursor(pCursor);
    EXPECT_EQ(pDisplay->GetCurrentCursor(), nullptr);
    pDisplay->ShowCursor();
    pDisplay->Present();
    EXPECT_EQ(Committed(43, "FB_ID"), 0);
    EXPECT_EQ(Committed(43, "CRTC_ID"), 0);
    CDRMDisplay::Destroy();
    EXPECT_TRUE(m_pState->m_mapDumbs.empty());
    EXPECT_TRUE(m_pState->m_setFramebuffers.empty());
}

TEST_F(DRMDisplayTest, CursorImageIsStoredWithPremultipliedAlpha)
{
    AddStandardDevice();
    CDRMDisplay *pDisplay = CDRMDisplay::GetInstance();
    // An RGBA image: half-transparent orange, opaque dark blue, fully transparent white.
    SDL_Surface *pImage = SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 32, SDL_PIXELFORMAT_RGBA8888);
    uint32_t *pPixels = static_cast<uint32_t *>(pImage->pixels);
    pPixels[0] = 0xFF400080;
    pPixels[1] = 0x102030FF;
    pPixels[2] = 0xFFFFFF00;
    DRMCursor_t *pCursor = pDisplay->CreateCursor(pImage, 0, 0);
    SDL_FreeSurface(pImage);
    ASSERT_NE(pCursor, nullptr);
    const FakeDRMDumb &dumb = m_pState->m_mapDumbs.at(pCursor->m_pBuffer->m_unHandle);
    uint32_t rgStored[3] = {};
    int fd = open(m_pState->m_vecDevices[0].m_sPath.c_str(), O_RDONLY);
    EXPECT_EQ(pread(fd, rgStored, sizeof(rgStored), (off_t)dumb.m_unOffset), (ssize_t)sizeof(rgStored));
    close(fd);
    EXPECT_EQ(rgStored[0], 0x80802000u); // ARGB, colour scaled by alpha
    EXPECT_EQ(rgStored[1], 0xFF102030u);
    EXPECT_EQ(rgStored[2], 0x00000000u);
    EXPECT_EQ(pCursor->m_pBuffer->m_pMapped, MAP_FAILED); // unmapped after the conversion
    pDisplay->FreeCursor(pCursor);
}

TEST_F(DRMDisplayTest, CursorCallsDoNothingWithoutMaster)
{
    SDL_Surface *pImage = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    for (bool bMaster : {false, true}) {
        SCOPED_TRACE(bMaster);
        TearDown();
        SetUp();
        AddStandardDevice();
        if (!bMaster)
            setenv("DISPLAY", ":7", 1);
        EXPECT_TRUE(BDRMDisplaySupported());
        EXPECT_EQ(DRMDisplay_CreateCursor(nullptr, 0, 0), nullptr);
        DRMCursor_t *pCursor = DRMDisplay_CreateCursor(pImage, 1, 2);
        EXPECT_EQ(pCursor != nullptr, bMaster);
        EXPECT_EQ(DRMDisplay_SetCursor(pCursor), bMaster);
        EXPECT_EQ(DRMDisplay_SetCursorPosition(0.25f, 0.25f), bMaster);
        EXPECT_EQ(DRMDisplay_HideCursor(), bMaster);
        EXPECT_EQ(DRMDisplay_ShowCursor(), bMaster);
        DRMDisplay_FreeCursor(pCursor);
        DRMDisplay_Shutdown();
        if (!bMaster) {
            EXPECT_EQ(CountLog("CreateDumb"), 0);
        }
        CDRMDisplay::Destroy();
        EXPECT_TRUE(m_pState->m_mapDumbs.empty());
    }
    SDL_FreeSurface(pImage);
}
}
