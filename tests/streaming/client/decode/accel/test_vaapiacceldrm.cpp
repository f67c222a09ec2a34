// The DRM accelerator through its seams: scripted libva exports of memfd-backed frames, a
// scripted device creation and the stand-in libdrm's display as master.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <drm_fourcc.h>
#include <gtest/gtest.h>
#include <va/va_drmcommon.h>

extern "C" {
#include <libavutil/hwcontext_vaapi.h>
}

#include "../drm/fakedrm.h"
#include "streaming/client/decode/accel/vaapiacceldrm.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/decode/avcodecvideofunctions.h"
#include "tests/streaming/client/decode/accel/accellog.h"
#include "tests/streaming/client/decode/fakedecodersession.h"
#include "streaming/client/decode/drm/drmdisplay.h"

namespace
{
// What the scripted vaExportSurfaceHandle hands out.
struct ExportScript
{
    int m_nLayers = 1;
    uint32_t m_unFormat = DRM_FORMAT_NV12;
    uint64_t m_unModifier = 0;
    VAStatus m_eSyncStatus = VA_STATUS_SUCCESS;
    int m_nSyncFailures = 0;
    std::vector<int> m_vecExported; // every descriptor handed out
    std::vector<ino_t> m_vecInodes;  // and the memfd behind it
    std::vector<VASurfaceID> m_vecExportedSurfaces;
} g_Export;

const char *FakeErrorStr(VAStatus) { return "scripted failure"; }

VAStatus FakeSync(VADisplay pDisplay, VASurfaceID)
{
    EXPECT_EQ(pDisplay, (VADisplay)0x5678);
    if (g_Export.m_nSyncFailures > 0) {
        --g_Export.m_nSyncFailures;
        return VA_STATUS_ERROR_TIMEDOUT;
    }
    return VA_STATUS_SUCCESS;
}

// 1920 x 1080 NV12 in one memfd: luma rows of 1920, then half-height chroma.
VAStatus FakeExport(VADisplay, VASurfaceID unSurface, uint32_t unMemType, uint32_t unFlags, void *pDescriptor)
{
    EXPECT_EQ(unMemType, (uint32_t)VA_SURFACE_ATTRIB_MEM_TYPE_DRM_PRIME_2);
    EXPECT_EQ(unFlags, (uint32_t)(VA_EXPORT_SURFACE_READ_ONLY | VA_EXPORT_SURFACE_COMPOSED_LAYERS));
    auto *p = static_cast<VADRMPRIMESurfaceDescriptor *>(pDescriptor);
    int fd = memfd_create("kl-va-frame", MFD_CLOEXEC);
    const uint32_t unSize = 1920 * 1088 * 3 / 2;
    EXPECT_EQ(ftruncate(fd, unSize), 0);
    g_Export.m_vecExported.push_back(fd);
    struct stat st = {};
    fstat(fd, &st);
    g_Export.m_vecInodes.push_back(st.st_ino);
    g_Export.m_vecExportedSurfaces.push_back(unSurface);
    p->fourcc = VA_FOURCC_NV12;
    p->width = 1920;
    p->height = 1088;
    p->num_objects = 1;
    p->objects[0] = {fd, unSize, g_Export.m_unModifier};
    p->num_layers = (uint32_t)g_Export.m_nLayers;
    for (int i = 0; i < g_Export.m_nLayers && i < 4; ++i) {
        p->layers[i].drm_format = g_Export.m_nLayers == 1 ? g_Export.m_unFormat : (i == 0 ? DRM_FORMAT_R8 : DRM_FORMAT_GR88);
        p->layers[i].num_planes = g_Export.m_nLayers == 1 ? 2 : 1;
    }
    p->layers[0].object_index[0] = 0;
    p->layers[0].offset[0] = 0;
    p->layers[0].pitch[0] = 1920;
    p->layers[0].object_index[1] = 0;
    p->layers[0].offset[1] = 1920 * 1088;
    p->layers[0].pitch[1] = 1920;
    return VA_STATUS_SUCCESS;
}

int g_nDeviceResult = 0;
int FakeHwdeviceCreate(AVBufferRef **ppDevice, AVHWDeviceType eType, const char *pszDevice, AVDictionary *pOptions,
                       int)
{
    EXPECT_EQ(eType, AV_HWDEVICE_TYPE_VAAPI);
    EXPECT_EQ(pszDevice, nullptr);
    AVDictionaryEntry *pEntry = av_dict_get(pOptions, "connection_type", nullptr, 0);
    EXPECT_TRUE(pEntry && std::string(pEntry->value) == "drm");
    if (g_nDeviceResult < 0)
        return g_nDeviceResult;
    *ppDevice = av_hwdevice_ctx_alloc(AV_HWDEVICE_TYPE_VAAPI);
    if (!*ppDevice)
        return AVERROR(ENOMEM);
    auto *pDevice = reinterpret_cast<AVHWDeviceContext *>((*ppDevice)->data);
    static_cast<AVVAAPIDeviceContext *>(pDevice->hwctx)->display = (VADisplay)0x5678;
    return 0;
}

// The descriptor of export i is closed (its number may since name a newer memfd).
bool BClosed(size_t i)
{
    struct stat st = {};
    return fstat(g_Export.m_vecExported[i], &st) != 0 || st.st_ino != g_Export.m_vecInodes[i];
}

class VAAPIAccelDRMTest : public ::testing::Test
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
        ASSERT_NE(m_hFake, nullptr);
        m_pState = reinterpret_cast<PFNFakeDRMState>(SDL_LoadFunction(m_hFake, "FakeDRM_State"))();
        FakeDRMClearState(*m_pState);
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
        auto Plane = [](uint32_t id, uint64_t type, uint32_t format) {
            FakeDRMPlane p;
            p.m_unID = id;
            p.m_unType = type;
            p.m_vecFormats = {format};
            return p;
        };
        dev.m_vecPlanes = {Plane(40, 1, DRM_FORMAT_XRGB8888), Plane(41, 0, DRM_FORMAT_YUV420),
                           Plane(42, 0, DRM_FORMAT_ARGB8888), Plane(43, 2, DRM_FORMAT_ARGB8888)};
        m_pState->m_vecDevices.push_back(dev);
        CDRMDisplay::SetLibraryPathForTesting(KL_FAKEDRM_PATH);

        g_Export = ExportScript();
        g_nDeviceResult = 0;
        VAAPIDRMFunctions_t va;
        va.m_pfnErrorStr = &FakeErrorStr;
        va.m_pfnExportSurfaceHandle = &FakeExport;
        va.m_pfnSyncSurface = &FakeSync;
        SetVAAPIDRMFunctionsForTesting(&va);
        g_AVCodecFunctions.BLoad();
        m_Saved = g_AVCodecFunctions;
        g_AVCodecFunctions.m_pfnAvHwdeviceCtxCreate = &FakeHwdeviceCreate;
        m_pContext = avcodec_alloc_context3(nullptr);
        m_Session.m_bHardware = true;
        m_pFrame = std::make_unique<CAVCodecVideoFrame>(std::make_shared<CAVCodecVideoFramePool>());
        m_pFrame->m_pFrame->width = 1920;
        m_pFrame->m_pFrame->height = 1080;
        m_pFrame->m_pFrame->data[3] = (uint8_t *)(uintptr_t)7;
        g_vecLog.clear();
        SDL_LogGetOutputFunction(&m_pfnOldLog, &m_pOldLogData);
        SDL_LogSetOutputFunction(&LogHook, nullptr);
    }

    void TearDown() override
    {
        SDL_LogSetOutputFunction(m_pfnOldLog, m_pOldLogData);
        m_pFrame.reset();
        avcodec_free_context(&m_pContext);
        g_AVCodecFunctions = m_Saved;
        SetVAAPIDRMFunctionsForTesting(nullptr);
        CDRMDisplay::Destroy();
        CDRMDisplay::SetLibraryPathForTesting(nullptr);
        SetEGLLibraryPathForTesting(nullptr);
        FakeDRMClearState(*m_pState);
        SDL_UnloadObject(m_hFake);
        for (auto &[sName, sValue] : m_vecSavedEnv) {
            if (sValue == "\x01")
                unsetenv(sName.c_str());
            else
                setenv(sName.c_str(), sValue.c_str(), 1);
        }
    }

    bool BHardwareOn() { return m_Session.m_bHardware.load(); }
    void Render(CVAAPIAccelDRM &accel) { accel.RenderFrame(m_pFrame.get(), 0, 0, 1920, 1080, 0, 0, 1920, 1080); }
    int LogIndex(const std::string &s) const
    {
        for (size_t i = 0; i < m_pState->m_vecLog.size(); ++i)
            if (m_pState->m_vecLog[i].find(s) != std::string::npos)
                return (int)i;
        return -1;
    }

    std::vector<std::pair<std::string, std::string>> m_vecSavedEnv;
    void *m_hFake = nullptr;
    FakeDRMState *m_pState = nullptr;
    CAVCodecFunctions m_Saved;
    AVCodecContext *m_pContext = nullptr;
    CFakeDecoderSession m_Session;
    std::unique_ptr<CAVCodecVideoFrame> m_pFrame;
    SDL_LogOutputFunction m_pfnOldLog = nullptr;
    void *m_pOldLogData = nullptr;
};

TEST_F(VAAPIAccelDRMTest, NV12FrameBecomesAFramebufferOnTheVideoPlane)
{
    CVAAPIAccelDRM accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
    ASSERT_TRUE(accel.BInit());
    EXPECT_TRUE(accel.BUsesDRMPlanes());
    CUtlString sDescription;
    accel.GetDescription(sDescription);
    EXPECT_STREQ(sDescription.String(), "VAAPI DRM hardware decoding");

    Render(accel);
    ASSERT_EQ(g_Export.m_vecExported.size(), 1u);
    EXPECT_EQ(g_Export.m_vecExportedSurfaces[0], 7u);
    // One imported handle for both planes, the kernel's own offsets, pitches and modifier.
    EXPECT_EQ(LogIndex("AddFB2WithModifiers 100 1920x1080 NV12 flags 2 [1 1920 0 0x0] [1 1920 2088960 0x0]"),
              (int)m_pState->m_vecLog.size() - 2);
    EXPECT_TRUE(m_pState->m_setImportedHandles.empty()); // dropped at once
    EXPECT_FALSE(BClosed(0));    // the frame on screen keeps its dma-buf
    CDRMDisplay::GetInstance()->Present();
    const std::vector<FakeDRMCommitItem> &commit = m_pState->m_vecCommits.back();
    EXPECT_EQ(commit[10].m_unObject, 41u);
    EXPECT_EQ(commit[10].m_sProperty, "FB_ID");
    EXPECT_EQ(commit[10].m_unValue, 100u);
    EXPECT_EQ(commit[14].m_unValue, 1920u); // CRTC_W

    // The next frame: the old framebuffer goes first, and its descriptor is closed.
    m_pFrame->m_pFrame->data[3] = (uint8_t *)(uintptr_t)8;
    Render(accel);
    int nRemoved = LogIndex("RmFB 100");
    int nAdded = LogIndex("AddFB2WithModifiers 101");
    EXPECT_GE(nRemoved, 0);
    EXPECT_GT(nAdded, nRemoved);
    EXPECT_TRUE(BClosed(0));
    EXPECT_TRUE(BHardwareOn());
}

// Once the accelerator goes (hardware decoding off, stream over), the menus are still shown
// through commits; none of them may name the frame's removed framebuffer.
TEST_F(VAAPIAccelDRMTest, CommitsAfterTheAcceleratorGoesNameNoRemovedFramebuffer)
{
    {
        CVAAPIAccelDRM accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
        ASSERT_TRUE(accel.BInit());
        Render(accel);
        ASSERT_EQ(m_pState->m_setFramebuffers.count(100), 1u);
    }
    EXPECT_EQ(m_pState->m_setFramebuffers.count(100), 0u);
    CDRMDisplay::GetInstance()->Present();
    ASSERT_FALSE(m_pState->m_vecCommits.empty());
    for (const FakeDRMCommitItem &item : m_pState->m_vecCommits.back()) {
        if (item.m_sProperty == "FB_ID" && item.m_unValue != 0) {
            EXPECT_EQ(m_pState->m_setFramebuffers.count((uint32_t)item.m_unValue), 1u)
                << "plane " << item.m_unObject << " names framebuffer " << item.m_unValue;
        }
    }
    EXPECT_EQ(CDRMDisplay::GetInstance()->GetPlane(k_EDRMPlaneUsageVideo)->m_unFramebuffer, 0u);
}

TEST_F(VAAPIAccelDRMTest, UnusableExportsTurnHardwareDecodingOff)
{
    struct
    {
        const char *m_pszName;
        int m_nLayers;
        uint32_t m_unFormat;
        std::vector<const char *> m_vecMessages;
    } rgCases[] = {
        {"two layers", 2, DRM_FORMAT_NV12, {"DRMFrameDesc: Expected 1 layer, found 2"}},
        {"an R8 layer", 1, DRM_FORMAT_R8, {"Unknown DRM frame format, 1 layers", "    Layer 0, format R8  "}},
    };
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        g_Export.m_nLayers = c.m_nLayers;
        g_Export.m_unFormat = c.m_unFormat;
        g_Export.m_vecExported.clear();
        g_Export.m_vecInodes.clear();
        g_vecLog.clear();
        m_Session.m_bHardware = true;
        CVAAPIAccelDRM accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
        ASSERT_TRUE(accel.BInit());
        Render(accel);
        for (const char *psz : c.m_vecMessages)
            EXPECT_EQ(CountLines(psz), 1) << psz;
        EXPECT_EQ(CountLines("CVAAPIAccelDRM: Unable to render hardware accelerated frame, disabling "
                             "hardware acceleration."),
                  1);
        EXPECT_FALSE(BHardwareOn());
        ASSERT_EQ(g_Export.m_vecExported.size(), 1u);
        EXPECT_TRUE(BClosed(0)); // a refused export leaks no descriptor
        EXPECT_EQ(m_pState->m_setFramebuffers.size(), 0u);
        av_buffer_unref(&m_pContext->hw_device_ctx);
    }
}

TEST_F(VAAPIAccelDRMTest, FailedSyncSkipsOneFrameOnly)
{
    CVAAPIAccelDRM accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
    ASSERT_TRUE(accel.BInit());
    g_Export.m_nSyncFailures = 1;
    Render(accel);
    EXPECT_EQ(CountLines("CVAAPIAccelDRM: vaSyncSurface() failed: scripted failure"), 1);
    EXPECT_TRUE(g_Export.m_vecExported.empty());
    EXPECT_TRUE(BHardwareOn());
    Render(accel);
    EXPECT_EQ(g_Export.m_vecExported.size(), 1u);
    EXPECT_EQ(m_pState->m_setFramebuffers.size(), 1u);
    // A frame without a surface draws nothing.
    m_pFrame->m_pFrame->data[3] = nullptr;
    Render(accel);
    EXPECT_EQ(g_Export.m_vecExported.size(), 1u);
}

TEST_F(VAAPIAccelDRMTest, InitRefusals)
{
    struct
    {
        const char *m_pszName;
        int m_nDeviceResult;
        const char *m_pszDisplay;
        const char *m_pszMessage;
    } rgCases[] = {
        {"device creation fails", -5, nullptr, "CVAAPIAccelDRM: av_hwdevice_ctx_create() failed: -5"},
        {"window system without libEGL", 0, ":9",
         "CEGLFrames: Couldn't load /nonexistent/libEGL.so.1, falling back to CPU texture upload"},
    };
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        CDRMDisplay::Destroy();
        g_vecLog.clear();
        g_nDeviceResult = c.m_nDeviceResult;
        if (c.m_pszDisplay)
            setenv("DISPLAY", c.m_pszDisplay, 1);
        SetEGLLibraryPathForTesting("/nonexistent/libEGL.so.1");
        CVAAPIAccelDRM accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
        EXPECT_FALSE(accel.BInit());
        EXPECT_EQ(CountLines(c.m_pszMessage), 1);
        av_buffer_unref(&m_pContext->hw_device_ctx);
        unsetenv("DISPLAY");
    }
}

// In a window (EGL mode) a tiled frame needs an external-OES texture; a renderer that cannot make
// one refuses the frame, and the accelerator turns hardware decoding off instead of drawing black
// frames from then on.
void *AccelFakeDisplay() { return (void *)0x77; }
const char *AccelFakeExtensions(void *, int32) { return "EGL_EXT_image_dma_buf_import EGL_EXT_image_dma_buf_import_modifiers"; }
void *AccelFakeImage(void *, void *, uint32, void *, const int32 *) { return (void *)0x1000; }
uint32 AccelFakeDestroy(void *, void *) { return 1; }
void AccelFakeGL1(uint32) {}
void AccelFakeGL2(uint32, uint32) {}
void AccelFakeTarget(uint32, void *) {}
bool AccelFakeNames(SDL_Texture *, uint32 *pNames, int nPlanes)
{
    for (int i = 0; i < nPlanes; ++i)
        pNames[i] = 11 + (uint32)i;
    return true;
}

class VAAPIAccelDRMRegressions : public VAAPIAccelDRMTest
{
};

TEST_F(VAAPIAccelDRMRegressions, ATiledFrameTheRendererCannotTakeTurnsHardwareDecodingOffInAWindow)
{
    CDRMDisplay::Destroy();
    setenv("DISPLAY", ":9", 1);
    EGLImportFunctions_t egl;
    egl.m_pfnGetCurrentDisplay = &AccelFakeDisplay;
    egl.m_pfnQueryString = &AccelFakeExtensions;
    egl.m_pfnCreateImage = &AccelFakeImage;
    egl.m_pfnDestroyImage = &AccelFakeDestroy;
    egl.m_pfnActiveTexture = &AccelFakeGL1;
    egl.m_pfnBindTexture = &AccelFakeGL2;
    egl.m_pfnImageTargetTexture = &AccelFakeTarget;
    egl.m_pfnGetTextureNames = &AccelFakeNames;
    SetEGLImportFunctionsForTesting(&egl);
    // The software renderer makes no external-OES textures.
    SDL_Surface *pTarget = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *pRenderer = SDL_CreateSoftwareRenderer(pTarget);
    ASSERT_NE(pRenderer, nullptr);
    SetEGLFramesRenderer(pRenderer);
    g_Export.m_unModifier = 0x0100000000000002ull;
    {
        CVAAPIAccelDRM accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
        ASSERT_TRUE(accel.BInit());
        ASSERT_TRUE(BHardwareOn());
        Render(accel);
        EXPECT_EQ(CountLines("CEGLFrames: Couldn't create SDL texture"), 1);
        EXPECT_EQ(CountLines("CVAAPIAccelDRM: Unable to render hardware accelerated frame, disabling "
                             "hardware acceleration."),
                  1);
        EXPECT_FALSE(BHardwareOn());
        ASSERT_EQ(g_Export.m_vecExported.size(), 1u);
        EXPECT_TRUE(BClosed(0));
    }
    av_buffer_unref(&m_pContext->hw_device_ctx);
    SetEGLFramesRenderer(nullptr);
    SetEGLImportFunctionsForTesting(nullptr);
    SDL_DestroyRenderer(pRenderer);
    SDL_FreeSurface(pTarget);
    unsetenv("DISPLAY");
}
}
