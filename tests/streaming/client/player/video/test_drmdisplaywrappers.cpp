// The player's DRM display wrappers reach the display only as DRM master.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <SDL.h>
#include <drm_fourcc.h>
#include <gtest/gtest.h>

#include "../../decode/drm/fakedrm.h"
#include "streaming/client/decode/drm/drmdisplay.h"
#include "streaming/client/player/video/drmdisplaywrappers.h"

TEST(DRMDisplayWrappers, DoNothingUnlessMaster)
{
    void *hFake = SDL_LoadObject(KL_FAKEDRM_PATH);
    ASSERT_NE(hFake, nullptr);
    FakeDRMState *pState = reinterpret_cast<PFNFakeDRMState>(SDL_LoadFunction(hFake, "FakeDRM_State"))();
    const char *pszDisplay = getenv("DISPLAY");
    std::string sDisplay = pszDisplay ? pszDisplay : "";
    unsetenv("WAYLAND_DISPLAY");
    CDRMDisplay::SetLibraryPathForTesting(KL_FAKEDRM_PATH);
    for (bool bMaster : {false, true}) {
        SCOPED_TRACE(bMaster);
        FakeDRMClearState(*pState);
        FakeDRMDevice dev;
        FakeDRMCrtc crtc;
        crtc.m_unID = 10;
        crtc.m_Mode = FakeDRMMode(1920, 1080, 148500, 2200, 1125);
        dev.m_vecCrtcs.push_back(crtc);
        dev.m_vecEncoders.push_back({20, 10});
        FakeDRMConnector conn;
        conn.m_unID = 30;
        conn.m_unEncoder = 20;
        conn.m_vecModes.push_back(crtc.m_Mode);
        dev.m_vecConnectors.push_back(conn);
        const uint64_t rgTypes[4] = {1, 0, 0, 2};
        const uint32_t rgFormats[4] = {DRM_FORMAT_XRGB8888, DRM_FORMAT_YUV420, DRM_FORMAT_ARGB8888,
                                       DRM_FORMAT_ARGB8888};
        for (int i = 0; i < 4; ++i) {
            FakeDRMPlane plane;
            plane.m_unID = 40 + (uint32_t)i;
            plane.m_unType = rgTypes[i];
            plane.m_vecFormats = {rgFormats[i]};
            dev.m_vecPlanes.push_back(plane);
        }
        pState->m_vecDevices.push_back(dev);
        if (bMaster)
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", ":3", 1);

        EXPECT_EQ(DRMDisplay_BIsAvailable(), bMaster);
        SDL_Surface *pSurface = DRMDisplay_CreateSurface(1280, 256);
        EXPECT_EQ(pSurface != nullptr, bMaster);
        DRMDisplay_Present();
        EXPECT_EQ(pState->m_vecCommits.size(), bMaster ? 1u : 0u);
        DRMDisplay_DestroySurface();
        CDRMDisplay::Destroy();
        EXPECT_TRUE(pState->m_mapDumbs.empty());
        FakeDRMClearState(*pState);
    }
    CDRMDisplay::SetLibraryPathForTesting(nullptr);
    if (pszDisplay)
        setenv("DISPLAY", sDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
    SDL_UnloadObject(hFake);
}
