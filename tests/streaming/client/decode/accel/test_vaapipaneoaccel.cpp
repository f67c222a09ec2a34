// The compositor accelerator against our test compositor (libwayland-server, on its own thread),
// a real X server (Xvfb) for its window, and scripted libavutil device, frames and mapping.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <drm_fourcc.h>
#include <gtest/gtest.h>
#include <va/va.h>
#include <va/va_drmcommon.h>
#include <xcb/xcb.h>

extern "C" {
#include <libavutil/hwcontext_drm.h>
#include <libavutil/hwcontext_vaapi.h>
}

#include "tests/streaming/client/decode/accel/accellog.h"
#include "streaming/client/decode/accel/vaapipaneoaccel.h"
#include "streaming/client/decode/accel/videoaccels.h"
#include "streaming/client/decode/accel/waylandinterface.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/decode/avcodecvideofunctions.h"
#include "tests/streaming/client/decode/fakedecodersession.h"
#include "testcompositor.h"
#include "tests/common/xvfbdisplay.h"

namespace
{

const uint64_t k_unTiled = I915_FORMAT_MOD_Y_TILED; // high word non-zero: both halves travel
const uint64_t k_unLinear = DRM_FORMAT_MOD_LINEAR;

enum EMapLayout { k_EMapNV12, k_EMapR8GR88, k_EMapThreeLayers, k_EMapR8R8, k_EMapFormatZero };

// What the scripted libavutil calls do and saw.
struct AVScript
{
    int m_nDeviceResult = 0;
    int m_nFramesParamsResult = 0;
    int m_nFramesInitResult = 0;
    int m_nFrameAllocFailures = 0;
    int m_nMapResult = 0;
    EMapLayout m_eLayout = k_EMapR8GR88;
    uint64_t m_unModifier = k_unTiled;
    // what av_hwframe_ctx_init was given
    int m_nAttributes = -1;
    VASurfaceAttrib m_Attribute = {};
    std::vector<uint64_t> m_vecModifiers;
    // every mapping made
    int m_cMaps = 0;
    int m_cMapsFreed = 0;
    bool m_bMappedWithFramesContext = false;
    std::vector<ino_t> m_vecInodes; // per object of the last mapping
} g_AV;

int FakeHwdeviceCreate(AVBufferRef **ppDevice, AVHWDeviceType eType, const char *pszDevice, AVDictionary *pOptions,
                       int)
{
    EXPECT_EQ(eType, AV_HWDEVICE_TYPE_VAAPI);
    EXPECT_EQ(pszDevice, nullptr);
    AVDictionaryEntry *pEntry = av_dict_get(pOptions, "connection_type", nullptr, 0);
    EXPECT_TRUE(pEntry && std::string(pEntry->value) == "drm");
    if (g_AV.m_nDeviceResult < 0)
        return g_AV.m_nDeviceResult;
    *ppDevice = av_hwdevice_ctx_alloc(AV_HWDEVICE_TYPE_VAAPI);
    auto *pDevice = reinterpret_cast<AVHWDeviceContext *>((*ppDevice)->data);
    static_cast<AVVAAPIDeviceContext *>(pDevice->hwctx)->display = (VADisplay)0x5678;
    return 0;
}

int FakeGetHwFramesParameters(AVCodecContext *pContext, AVBufferRef *pDevice, AVPixelFormat eFormat,
                              AVBufferRef **ppFrames)
{
    EXPECT_EQ(eFormat, AV_PIX_FMT_VAAPI);
    EXPECT_EQ(pDevice, pContext->hw_device_ctx);
    if (g_AV.m_nFramesParamsResult < 0)
        return g_AV.m_nFramesParamsResult;
    *ppFrames = av_hwframe_ctx_alloc(pDevice);
    auto *pFrames = reinterpret_cast<AVHWFramesContext *>((*ppFrames)->data);
    pFrames->format = AV_PIX_FMT_VAAPI;
    pFrames->sw_format = AV_PIX_FMT_NV12;
    pFrames->width = pContext->coded_width;
    pFrames->height = pContext->coded_height;
    return 0;
}

int FakeHwframeCtxInit(AVBufferRef *pRef)
{
    auto *pFrames = reinterpret_cast<AVHWFramesContext *>(pRef->data);
    auto *pVA = static_cast<AVVAAPIFramesContext *>(pFrames->hwctx);
    g_AV.m_nAttributes = pVA->nb_attributes;
    g_AV.m_vecModifiers.clear();
    if (pVA->nb_attributes == 1 && pVA->attributes) {
        g_AV.m_Attribute = pVA->attributes[0];
        auto *pList = static_cast<const VADRMFormatModifierList *>(g_AV.m_Attribute.value.value.p);
        if (g_AV.m_Attribute.value.type == VAGenericValueTypePointer && pList)
            g_AV.m_vecModifiers.assign(pList->modifiers, pList->modifiers + pList->num_modifiers);
    }
    return g_AV.m_nFramesInitResult;
}

AVFrame *FakeFrameAlloc()
{
    if (g_AV.m_nFrameAllocFailures > 0) {
        --g_AV.m_nFrameAllocFailures;
        return nullptr;
    }
    return av_frame_alloc();
}

void FreeMapping(void *, uint8_t *pData)
{
    auto *pDesc = reinterpret_cast<AVDRMFrameDescriptor *>(pData);
    for (int i = 0; i < pDesc->nb_objects; ++i)
        close(pDesc->objects[i].fd);
    delete pDesc;
    ++g_AV.m_cMapsFreed;
}

// 1920 x 1088 NV12 with rows of 2048 bytes, in memfds as the script lays them out.
int FakeHwframeMap(AVFrame *pDst, const AVFrame *pSrc, int nFlags)
{
    EXPECT_EQ(nFlags, 0);
    EXPECT_EQ(pDst->format, AV_PIX_FMT_DRM_PRIME);
    g_AV.m_bMappedWithFramesContext = pDst->hw_frames_ctx && pSrc->hw_frames_ctx &&
                                      pDst->hw_frames_ctx->data == pSrc->hw_frames_ctx->data;
    if (g_AV.m_nMapResult != 0)
        return g_AV.m_nMapResult;
    const uint32_t unLuma = 2048 * 1088, unSize = unLuma * 3 / 2;
    auto *pDesc = new AVDRMFrameDescriptor();
    int nObjects = g_AV.m_eLayout == k_EMapR8GR88 ? 2 : 1;
    g_AV.m_vecInodes.clear();
    for (int i = 0; i < nObjects; ++i) {
        int fd = memfd_create("kl-paneo-frame", MFD_CLOEXEC);
        EXPECT_EQ(ftruncate(fd, unSize), 0);
        struct stat st = {};
        fstat(fd, &st);
        g_AV.m_vecInodes.push_back(st.st_ino);
        pDesc->objects[i] = {fd, unSize, g_AV.m_unModifier};
    }
    pDesc->nb_objects = nObjects;
    auto Layer = [](uint32_t unFormat, std::vector<AVDRMPlaneDescriptor> vecPlanes) {
        AVDRMLayerDescriptor layer = {};
        layer.format = unFormat;
        layer.nb_planes = (int)vecPlanes.size();
        for (size_t i = 0; i < vecPlanes.size(); ++i)
            layer.planes[i] = vecPlanes[i];
        return layer;
    };
    switch (g_AV.m_eLayout) {
    case k_EMapNV12:
        pDesc->nb_layers = 1;
        pDesc->layers[0] = Layer(DRM_FORMAT_NV12, {{0, 0, 2048}, {0, unLuma, 2048}});
        break;
    case k_EMapR8GR88:
        pDesc->nb_layers = 2;
        pDesc->layers[0] = Layer(DRM_FORMAT_R8, {{0, 0, 2048}});
        pDesc->layers[1] = Layer(DRM_FORMAT_GR88, {{1, unLuma, 2048}});
        break;
    case k_EMapThreeLayers:
        pDesc->nb_layers = 3;
        pDesc->layers[0] = Layer(DRM_FORMAT_R8, {{0, 0, 2048}});
        pDesc->layers[1] = Layer(DRM_FORMAT_R8, {{0, unLuma, 1024}});
        pDesc->layers[2] = Layer(DRM_FORMAT_R8, {{0, unLuma + 1024 * 544, 1024}});
        break;
    case k_EMapR8R8:
        pDesc->nb_layers = 2;
        pDesc->layers[0] = Layer(DRM_FORMAT_R8, {{0, 0, 2048}});
        pDesc->layers[1] = Layer(DRM_FORMAT_R8, {{0, unLuma, 2048}});
        break;
    case k_EMapFormatZero:
        pDesc->nb_layers = 1;
        pDesc->layers[0] = Layer(0, {{0, 0, 2048}});
        break;
    }
    pDst->buf[0] = av_buffer_create(reinterpret_cast<uint8_t *>(pDesc), sizeof(*pDesc), &FreeMapping, nullptr, 0);
    pDst->data[0] = reinterpret_cast<uint8_t *>(pDesc);
    pDst->width = pSrc->width;
    pDst->height = pSrc->height;
    ++g_AV.m_cMaps;
    return 0;
}

std::string RunCommand(const std::string &sCommand)
{
    std::string sOut;
    if (FILE *p = popen(sCommand.c_str(), "r")) {
        char sz[256];
        while (fgets(sz, sizeof(sz), p))
            sOut += sz;
        pclose(p);
    }
    return sOut;
}

class VAAPIPaneoAccelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pXvfb = new CXvfbDisplay();
        char szDir[] = "/tmp/kl-paneo-XXXXXX";
        s_sRuntimeDir = mkdtemp(szDir) ? szDir : "";
    }
    static void TearDownTestSuite()
    {
        delete s_pXvfb;
        s_pXvfb = nullptr;
        if (!s_sRuntimeDir.empty())
            rmdir(s_sRuntimeDir.c_str());
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_pXvfb && s_pXvfb->BValid());
        ASSERT_FALSE(s_sRuntimeDir.empty());
        for (const char *psz : {"DISPLAY", "XDG_RUNTIME_DIR", "PANEO_WAYLAND_DISPLAY", "PANEO_DISPLAY_DISABLED"}) {
            const char *pszValue = getenv(psz);
            m_vecSavedEnv.emplace_back(psz, pszValue ? std::string(pszValue) : std::string("\x01"));
        }
        setenv("DISPLAY", s_pXvfb->Display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", s_sRuntimeDir.c_str(), 1);
        unsetenv("PANEO_DISPLAY_DISABLED");
        m_sSocket = "kl-paneo-" + std::to_string(getpid()) + "-" + std::to_string(s_nSocket++);
        setenv("PANEO_WAYLAND_DISPLAY", m_sSocket.c_str(), 1);
        TestCompositorScript script;
        script.m_vecModifiers = {{DRM_FORMAT_NV12, DRM_FORMAT_MOD_INVALID},
                                 {DRM_FORMAT_NV12, k_unTiled},
                                 {DRM_FORMAT_XRGB8888, 5},
                                 {DRM_FORMAT_NV12, k_unLinear}};
        m_Script = script;
        StartCompositor(script);

        g_AV = AVScript();
        g_AVCodecFunctions.BLoad();
        m_Saved = g_AVCodecFunctions;
        g_AVCodecFunctions.m_pfnAvHwdeviceCtxCreate = &FakeHwdeviceCreate;
        g_AVCodecFunctions.m_pfnAvcodecGetHwFramesParameters = &FakeGetHwFramesParameters;
        g_AVCodecFunctions.m_pfnAvHwframeCtxInit = &FakeHwframeCtxInit;
        g_AVCodecFunctions.m_pfnAvHwframeMap = &FakeHwframeMap;
        g_AVCodecFunctions.m_pfnAvFrameAlloc = &FakeFrameAlloc;
        m_pContext = avcodec_alloc_context3(nullptr);
        m_pContext->coded_width = 1920;
        m_pContext->coded_height = 1088;
        m_Session.m_bHardware = true;
        m_pFrame = std::make_unique<CAVCodecVideoFrame>(std::make_shared<CAVCodecVideoFramePool>());
        m_pFrame->m_pFrame->format = AV_PIX_FMT_VAAPI;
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
        m_pCompositor.reset();
        for (auto &[sName, sValue] : m_vecSavedEnv) {
            if (sValue == "\x01")
                unsetenv(sName.c_str());
            else
                setenv(sName.c_str(), sValue.c_str(), 1);
        }
    }

    void StartCompositor(const TestCompositorScript &script)
    {
        m_pCompositor.reset();
        m_pCompositor = std::make_unique<CTestCompositor>();
        ASSERT_TRUE(m_pCompositor->BStart(m_sSocket, script));
    }

    // BInit, then the source frame refers to the frames context it made.
    void InitInUse(CVAAPIPaneoAccel &accel)
    {
        ASSERT_TRUE(accel.BInit());
        ASSERT_NE(m_pContext->hw_frames_ctx, nullptr);
        av_buffer_unref(&m_pFrame->m_pFrame->hw_frames_ctx);
        m_pFrame->m_pFrame->hw_frames_ctx = av_buffer_ref(m_pContext->hw_frames_ctx);
    }
    void Render(CVAAPIPaneoAccel &accel) { accel.RenderFrame(m_pFrame.get(), 1, 2, 3, 4, 5, 6, 7, 8); }
    bool BWaitForCommits(size_t c)
    {
        return m_pCompositor->BWaitFor(
            [c](const TestCompositorRecord &r) { return r.m_vecCommittedBuffers.size() >= c; });
    }
    bool BHardwareOn() { return m_Session.m_bHardware.load(); }

    static CXvfbDisplay *s_pXvfb;
    static std::string s_sRuntimeDir;
    static int s_nSocket;
    std::vector<std::pair<std::string, std::string>> m_vecSavedEnv;
    std::string m_sSocket;
    TestCompositorScript m_Script; // the default one
    std::unique_ptr<CTestCompositor> m_pCompositor;
    CAVCodecFunctions m_Saved;
    AVCodecContext *m_pContext = nullptr;
    CFakeDecoderSession m_Session;
    std::unique_ptr<CAVCodecVideoFrame> m_pFrame;
    SDL_LogOutputFunction m_pfnOldLog = nullptr;
    void *m_pOldLogData = nullptr;
};
CXvfbDisplay *VAAPIPaneoAccelTest::s_pXvfb = nullptr;
std::string VAAPIPaneoAccelTest::s_sRuntimeDir;
int VAAPIPaneoAccelTest::s_nSocket = 0;

TEST_F(VAAPIPaneoAccelTest, InitBindsTheGlobalsAndShowsAVideoWindowAtTheCodedSize)
{
    setenv("PANEO_DISPLAY_DISABLED", "", 1); // empty counts as not set
    CVAAPIPaneoAccel accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
    ASSERT_TRUE(accel.BInit());
    EXPECT_TRUE(g_vecLog.empty()) << g_vecLog[0];
    EXPECT_TRUE(accel.BPresentsDirectly());
    CUtlString sDescription;
    accel.GetDescription(sDescription);
    EXPECT_STREQ(sDescription.String(), "VAAPI tiled hardware decoding");

    // The compositor's NV12 modifiers, less the invalid one and other formats', reach the frames.
    EXPECT_EQ(g_AV.m_nAttributes, 1);
    EXPECT_EQ(g_AV.m_Attribute.type, VASurfaceAttribDRMFormatModifiers);
    EXPECT_EQ(g_AV.m_Attribute.flags, (uint32_t)VA_SURFACE_ATTRIB_SETTABLE);
    EXPECT_EQ(g_AV.m_Attribute.value.type, VAGenericValueTypePointer);
    EXPECT_EQ(g_AV.m_vecModifiers, (std::vector<uint64_t>{k_unTiled, k_unLinear}));

    TestCompositorRecord r;
    ASSERT_TRUE(m_pCompositor->BWaitFor([](const TestCompositorRecord &rec) { return rec.m_cCommits >= 1; }));
    r = m_pCompositor->Snapshot();
    using Bind = std::pair<std::string, uint32_t>;
    EXPECT_EQ(r.m_vecBinds, (std::vector<Bind>{{"wl_compositor", 1}, {"paneo_xwayland", 1},
                                               {"zwp_linux_dmabuf_v1", 3}}));
    EXPECT_EQ(r.m_cSurfaces, 1);
    EXPECT_EQ(r.m_unOverrideSurfaceID, r.m_unSurfaceID);
    ASSERT_NE(r.m_unOverrideWindow, 0u);
    EXPECT_TRUE(r.m_vecBuffers.empty());

    // The window the surface stands in for: 1920 x 1088, mapped, marked for the compositor.
    char szWindow[32];
    snprintf(szWindow, sizeof(szWindow), "0x%x", r.m_unOverrideWindow);
    std::string sCommand = "xprop -display " + s_pXvfb->Display() + " -id " + szWindow +
                           " KELVO_STREAMING_CLIENT_VIDEO 2>&1";
    std::string sProperty;
    for (int i = 0; i < 600 && sProperty.find("= 1") == std::string::npos; ++i) {
        if (i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sProperty = RunCommand(sCommand);
    }
    EXPECT_EQ(sProperty, "KELVO_STREAMING_CLIENT_VIDEO(CARDINAL) = 1\n");
    xcb_connection_t *pX = xcb_connect(s_pXvfb->Display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(pX));
    xcb_get_geometry_reply_t *pGeometry =
        xcb_get_geometry_reply(pX, xcb_get_geometry(pX, r.m_unOverrideWindow), nullptr);
    ASSERT_NE(pGeometry, nullptr);
    EXPECT_EQ(pGeometry->width, 1920);
    EXPECT_EQ(pGeometry->height, 1088);
    free(pGeometry);
    xcb_get_window_attributes_reply_t *pAttributes =
        xcb_get_window_attributes_reply(pX, xcb_get_window_attributes(pX, r.m_unOverrideWindow), nullptr);
    ASSERT_NE(pAttributes, nullptr);
    EXPECT_EQ(pAttributes->map_state, XCB_MAP_STATE_VIEWABLE);
    free(pAttributes);

    // Shutdown lets go of everything, and a second call does nothing.
    accel.Shutdown();
    accel.Shutdown();
    EXPECT_EQ(GetWaylandClientUseCountForTesting(), 0);
    ASSERT_TRUE(m_pCompositor->BWaitFor([](const TestCompositorRecord &rec) { return rec.m_cClientsAlive == 0; }));
    xcb_get_geometry_reply_t *pGone = nullptr;
    for (int i = 0; i < 600; ++i) {
        pGone = xcb_get_geometry_reply(pX, xcb_get_geometry(pX, r.m_unOverrideWindow), nullptr);
        if (!pGone)
            break;
        free(pGone);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(pGone, nullptr) << "the window outlived its connection";
    xcb_disconnect(pX);
}

TEST_F(VAAPIPaneoAccelTest, InitRefusals)
{
    TestCompositorScript noExtension;
    noExtension.m_bXWayland = false;
    noExtension.m_vecModifiers = {{DRM_FORMAT_NV12, k_unLinear}};
    TestCompositorScript onlyInvalid;
    onlyInvalid.m_vecModifiers = {{DRM_FORMAT_NV12, DRM_FORMAT_MOD_INVALID}, {DRM_FORMAT_XRGB8888, k_unLinear}};
    struct
    {
        const char *m_pszName;
        const char *m_pszDisabled;      // PANEO_DISPLAY_DISABLED, or null
        bool m_bUnsetWaylandDisplay;
        const char *m_pszWaylandDisplay; // another PANEO_WAYLAND_DISPLAY, or null
        const char *m_pszDisplay;       // another DISPLAY, or null
        const TestCompositorScript *m_pScript;
        int m_nDevice, m_nFramesParams, m_nFramesInit;
        const char *m_pszMessage; // null: refused without a word
        bool m_bConnects;
    } rgCases[] = {
        {"disabled", "1", false, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, false},
        {"not inside the compositor", nullptr, true, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, false},
        {"no compositor there", nullptr, false, "kl-paneo-nobody", nullptr, nullptr, 0, 0, 0,
         "Failed to connect to Wayland display", false},
        {"missing extension", nullptr, false, nullptr, nullptr, &noExtension, 0, 0, 0,
         "Missing wl_compositor (0x", true},
        {"only the invalid modifier", nullptr, false, nullptr, nullptr, &onlyInvalid, 0, 0, 0,
         "zwp_linux_dmabuf_v1 doesn't support any modifier", true},
        {"device", nullptr, false, nullptr, nullptr, nullptr, -5, 0, 0,
         "CVAAPIPaneoAccel: av_hwdevice_ctx_create() failed: -5", true},
        {"frames parameters", nullptr, false, nullptr, nullptr, nullptr, 0, -22, 0,
         "Failed to get HW frames context params: -22", true},
        {"frames init", nullptr, false, nullptr, nullptr, nullptr, 0, 0, -12, "Failed to init HW frames context: -12",
         true},
        {"no X server", nullptr, false, nullptr, ":none", nullptr, 0, 0, 0, "Failed to connect to X11 display", true},
    };
    TestCompositorScript tiled;
    tiled.m_vecModifiers = {{DRM_FORMAT_NV12, k_unTiled}};
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        StartCompositor(c.m_pScript ? *c.m_pScript : tiled);
        if (c.m_pszDisabled)
            setenv("PANEO_DISPLAY_DISABLED", c.m_pszDisabled, 1);
        else
            unsetenv("PANEO_DISPLAY_DISABLED");
        if (c.m_bUnsetWaylandDisplay)
            unsetenv("PANEO_WAYLAND_DISPLAY");
        else
            setenv("PANEO_WAYLAND_DISPLAY", c.m_pszWaylandDisplay ? c.m_pszWaylandDisplay : m_sSocket.c_str(), 1);
        setenv("DISPLAY", c.m_pszDisplay ? c.m_pszDisplay : s_pXvfb->Display().c_str(), 1);
        g_AV.m_nDeviceResult = c.m_nDevice;
        g_AV.m_nFramesParamsResult = c.m_nFramesParams;
        g_AV.m_nFramesInitResult = c.m_nFramesInit;
        g_vecLog.clear();
        {
            CVAAPIPaneoAccel accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
            EXPECT_FALSE(accel.BInit());
            if (c.m_pszMessage) {
                ASSERT_EQ(g_vecLog.size(), 1u);
                EXPECT_NE(g_vecLog[0].find(c.m_pszMessage), std::string::npos) << g_vecLog[0];
            } else {
                EXPECT_TRUE(g_vecLog.empty());
            }
        }
        EXPECT_EQ(GetWaylandClientUseCountForTesting(), 0);
        TestCompositorRecord r = m_pCompositor->Snapshot();
        EXPECT_EQ(r.m_cClients, c.m_bConnects ? 1 : 0);
        ASSERT_TRUE(m_pCompositor->BWaitFor([](const TestCompositorRecord &rec) { return rec.m_cClientsAlive == 0; }));
        av_buffer_unref(&m_pContext->hw_frames_ctx);
        av_buffer_unref(&m_pContext->hw_device_ctx);
    }
    // The extension is the one named missing.
    StartCompositor(noExtension);
    setenv("PANEO_WAYLAND_DISPLAY", m_sSocket.c_str(), 1);
    unsetenv("PANEO_DISPLAY_DISABLED");
    g_vecLog.clear();
    CVAAPIPaneoAccel accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
    EXPECT_FALSE(accel.BInit());
    ASSERT_EQ(g_vecLog.size(), 1u);
    EXPECT_NE(g_vecLog[0].find("), paneo_xwayland ((nil)) or zwp_linux_dmabuf_v1 (0x"), std::string::npos)
        << g_vecLog[0];
    EXPECT_NE(g_vecLog[0].find(") support"), std::string::npos) << g_vecLog[0];
}

// The compositor's announcements fill a list of 64 at most; the rest are ignored.
TEST_F(VAAPIPaneoAccelTest, ModifierListIsBounded)
{
    TestCompositorScript many;
    std::vector<uint64_t> vecExpected;
    for (uint64_t i = 0; i < 70; ++i) {
        many.m_vecModifiers.push_back({DRM_FORMAT_NV12, k_unTiled + i});
        if (i < 64)
            vecExpected.push_back(k_unTiled + i);
    }
    StartCompositor(many);
    CVAAPIPaneoAccel accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
    ASSERT_TRUE(accel.BInit());
    EXPECT_EQ(g_AV.m_vecModifiers, vecExpected);
}

TEST_F(VAAPIPaneoAccelTest, FramesBecomeOneNV12BufferOnTheSurface)
{
    struct
    {
        const char *m_pszName;
        EMapLayout m_eLayout;
        std::vector<TestPlane> m_vecPlanes; // index, offset, stride, modifier; the object's file
        std::vector<int> m_vecObjects;      // the mapping's object of each plane
    } rgCases[] = {
        {"R8 + GR88", k_EMapR8GR88, {{0, 0, 2048, k_unTiled, 0}, {1, 2048 * 1088, 2048, k_unTiled, 0}}, {0, 1}},
        {"one NV12 layer", k_EMapNV12, {{0, 0, 2048, k_unLinear, 0}, {1, 2048 * 1088, 2048, k_unLinear, 0}}, {0, 0}},
    };
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        g_AV.m_eLayout = c.m_eLayout;
        g_AV.m_unModifier = c.m_vecPlanes[0].m_unModifier;
        StartCompositor(m_Script);
        CVAAPIPaneoAccel accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
        InitInUse(accel);
        Render(accel);
        EXPECT_TRUE(g_AV.m_bMappedWithFramesContext);
        EXPECT_EQ(g_AV.m_cMapsFreed, g_AV.m_cMaps) << "the mapping outlived the frame";
        ASSERT_TRUE(BWaitForCommits(1));
        TestCompositorRecord r = m_pCompositor->Snapshot();
        ASSERT_EQ(r.m_vecBuffers.size(), 1u);
        const TestBuffer &b = r.m_vecBuffers[0];
        EXPECT_EQ(b.m_unFormat, DRM_FORMAT_NV12);
        EXPECT_EQ(b.m_nWidth, 1920);
        EXPECT_EQ(b.m_nHeight, 1080);
        EXPECT_EQ(b.m_unFlags, 0u);
        ASSERT_EQ(b.m_vecPlanes.size(), c.m_vecPlanes.size());
        for (size_t i = 0; i < c.m_vecPlanes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(b.m_vecPlanes[i].m_unIndex, c.m_vecPlanes[i].m_unIndex);
            EXPECT_EQ(b.m_vecPlanes[i].m_unOffset, c.m_vecPlanes[i].m_unOffset);
            EXPECT_EQ(b.m_vecPlanes[i].m_unStride, c.m_vecPlanes[i].m_unStride);
            EXPECT_EQ(b.m_vecPlanes[i].m_unModifier, c.m_vecPlanes[i].m_unModifier);
            EXPECT_EQ(b.m_vecPlanes[i].m_unInode, g_AV.m_vecInodes[(size_t)c.m_vecObjects[i]]);
        }
        EXPECT_EQ(r.m_cParamsAlive, 0);
        // Attached whole, with damage over everything, and committed.
        EXPECT_EQ(r.m_vecCommittedBuffers, std::vector<uint32_t>{0});
        EXPECT_EQ(r.m_cCommits, 2); // the empty one at init, then the frame
        ASSERT_EQ(r.m_vecDamage.size(), 1u);
        EXPECT_EQ(r.m_vecDamage[0], (std::vector<int32_t>{0, 0, INT_MAX, INT_MAX}));
        EXPECT_EQ(accel.GetBuffersInFlight(), 1u);
        EXPECT_TRUE(g_vecLog.empty()) << g_vecLog[0];
        av_buffer_unref(&m_pContext->hw_frames_ctx);
        av_buffer_unref(&m_pContext->hw_device_ctx);
    }
}

// A released buffer's proxy goes at the next pump; one that is never released goes once eight
// newer ones are in flight.
TEST_F(VAAPIPaneoAccelTest, BuffersInFlightAreReleasedOrBounded)
{
    CVAAPIPaneoAccel accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
    InitInUse(accel);
    Render(accel);
    ASSERT_TRUE(BWaitForCommits(1));
    m_pCompositor->ReleaseBuffer(0);
    for (int i = 0; i < 60000 && accel.GetBuffersInFlight() > 0; ++i) {
        accel.PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(accel.GetBuffersInFlight(), 0u);
    Render(accel); // flushes the destroy of the released one
    ASSERT_TRUE(m_pCompositor->BWaitFor([](const TestCompositorRecord &r) {
        return r.m_vecBuffers.size() == 2 && r.m_vecBuffers[0].m_bDestroyed;
    }));
    EXPECT_EQ(accel.GetBuffersInFlight(), 1u);

    // From now on the compositor releases nothing: 10 more frames, 12 in all, 11 unreleased.
    for (int i = 0; i < 10; ++i)
        Render(accel);
    ASSERT_TRUE(BWaitForCommits(12));
    TestCompositorRecord r = m_pCompositor->Snapshot();
    ASSERT_EQ(r.m_vecBuffers.size(), 12u);
    EXPECT_EQ(accel.GetBuffersInFlight(), CVAAPIPaneoAccel::k_cMaxBuffersInFlight);
    EXPECT_EQ(r.LiveBuffers(), 8);
    for (size_t i = 0; i < r.m_vecBuffers.size(); ++i)
        EXPECT_EQ(r.m_vecBuffers[i].m_bDestroyed, i < 4) << "buffer " << i;
    EXPECT_EQ(r.m_vecCommittedBuffers.back(), 11u);

    // Shutdown takes the rest with it.
    accel.Shutdown();
    ASSERT_TRUE(m_pCompositor->BWaitFor([](const TestCompositorRecord &rec) { return rec.m_cClientsAlive == 0; }));
    EXPECT_EQ(accel.GetBuffersInFlight(), 0u);
}

// A compositor that ends the connection with a protocol error while a buffer release is still
// queued: the player's pump returns (the broken connection dispatches nothing) and later frames
// are dropped without waiting on it.
TEST_F(VAAPIPaneoAccelTest, ConnectionBrokenByTheCompositorDoesNotHoldThePump)
{
    CVAAPIPaneoAccel accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
    InitInUse(accel);
    Render(accel);
    ASSERT_TRUE(BWaitForCommits(1));
    m_pCompositor->ReleaseBufferThenFail(0);
    // Pumped on a thread of its own, so that a pump that never returns fails the test instead
    // of holding it until the time limit.
    std::atomic<bool> bDone{false};
    std::thread pump([&] {
        for (int i = 0; i < 2000; ++i) {
            accel.PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Render(accel);
        bDone = true;
    });
    for (int i = 0; i < 120000 && !bDone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!bDone) {
        ADD_FAILURE() << "the pump did not return on a broken connection";
        fflush(nullptr);
        _exit(1);
    }
    pump.join();
    accel.Shutdown();
    ASSERT_TRUE(m_pCompositor->BWaitFor([](const TestCompositorRecord &rec) { return rec.m_cClientsAlive == 0; }));
}

// Allocation, mapping and format failures drop that frame only: nothing is committed, hardware
// decoding stays on, and the next frame goes through.
TEST_F(VAAPIPaneoAccelTest, RenderFailuresDropOneFrame)
{
    struct
    {
        const char *m_pszName;
        int m_nAllocFailures;
        int m_nMapResult;
        EMapLayout m_eLayout;
        const char *m_pszMessage;
    } rgCases[] = {
        {"no frame", 1, 0, k_EMapR8GR88, "Couldn't create DRM frame"},
        {"mapping fails", 0, -22, k_EMapR8GR88, "Failed to map frame: -22"},
        {"three layers", 0, 0, k_EMapThreeLayers, "Failed to get DRM frame format"},
        {"two R8 layers", 0, 0, k_EMapR8R8, "Failed to get DRM frame format"},
        {"format 0", 0, 0, k_EMapFormatZero, "Failed to get DRM frame format"},
    };
    CVAAPIPaneoAccel accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
    InitInUse(accel);
    size_t cCommitted = 0;
    for (const auto &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        g_vecLog.clear();
        g_AV.m_nFrameAllocFailures = c.m_nAllocFailures;
        g_AV.m_nMapResult = c.m_nMapResult;
        g_AV.m_eLayout = c.m_eLayout;
        // The compositor releases the frame on screen; the failed frame's pump still takes it.
        size_t cInFlight = accel.GetBuffersInFlight();
        if (cCommitted)
            m_pCompositor->ReleaseBuffer(m_pCompositor->Snapshot().m_vecCommittedBuffers.back());
        Render(accel);
        EXPECT_EQ(CountLines(c.m_pszMessage), 1);
        EXPECT_EQ(g_vecLog.size(), 1u);
        EXPECT_EQ(g_AV.m_cMapsFreed, g_AV.m_cMaps);
        EXPECT_TRUE(BHardwareOn());
        // The release was on the socket before the frame (the compositor flushes before it
        // answers), so the failed frame's own pump took it.
        if (cCommitted) {
            EXPECT_EQ(accel.GetBuffersInFlight(), cInFlight - 1);
        }

        g_AV.m_nMapResult = 0;
        g_AV.m_eLayout = k_EMapR8GR88;
        Render(accel);
        ++cCommitted;
        ASSERT_TRUE(BWaitForCommits(cCommitted));
        TestCompositorRecord r = m_pCompositor->Snapshot();
        EXPECT_EQ(r.m_vecCommittedBuffers.size(), cCommitted) << "a failed frame was committed";
        EXPECT_EQ(r.m_cCommits, (int)cCommitted + 1);
    }
}

TEST_F(VAAPIPaneoAccelTest, WaylandClientLoadIsCounted)
{
    ASSERT_TRUE(LoadWaylandClient());
    ASSERT_TRUE(LoadWaylandClient());
    EXPECT_EQ(GetWaylandClientUseCountForTesting(), 2);
    EXPECT_NE(g_WaylandClient.wl_proxy_marshal_flags, nullptr);
    EXPECT_NE(g_WaylandClient.wl_buffer_interface, nullptr);
    EXPECT_STREQ(g_WaylandClient.wl_buffer_interface->name, "wl_buffer");
    UnloadWaylandClient();
    EXPECT_NE(g_WaylandClient.wl_display_connect, nullptr);
    UnloadWaylandClient();
    EXPECT_EQ(g_WaylandClient.wl_display_connect, nullptr);
    EXPECT_EQ(g_WaylandClient.wl_surface_interface, nullptr);
    UnloadWaylandClient(); // one too many does nothing
    EXPECT_EQ(GetWaylandClientUseCountForTesting(), 0);
}

// Without the library, or with one that lacks the client's entry points, nothing stays loaded.
TEST_F(VAAPIPaneoAccelTest, UnusableClientLibraryRefuses)
{
    for (const char *pszLibrary : {"/nonexistent/libwayland-client.so.0", "libwayland-server.so.0"}) {
        SCOPED_TRACE(pszLibrary);
        g_vecLog.clear();
        SetWaylandClientLibraryForTesting(pszLibrary);
        {
            CVAAPIPaneoAccel accel(&m_Session, &m_Session, m_pContext, AV_PIX_FMT_VAAPI);
            EXPECT_FALSE(accel.BInit());
        }
        SetWaylandClientLibraryForTesting(nullptr);
        ASSERT_EQ(g_vecLog.size(), 1u);
        EXPECT_EQ(g_vecLog[0], "Couldn't load Wayland symbols");
        EXPECT_EQ(GetWaylandClientUseCountForTesting(), 0);
        EXPECT_EQ(g_WaylandClient.wl_proxy_marshal_flags, nullptr);
        EXPECT_EQ(m_pCompositor->Snapshot().m_cClients, 0);
    }
}

TEST(VideoAcceleratorTable, CompositorFirstThenDRM)
{
    RegisterVideoAccelerators();
    ASSERT_GE(GetVideoAccelFactoryCount(), 2);
    EXPECT_STREQ(GetVideoAccelFactory(0).m_pszName, "CVAAPIPaneoAccel");
    EXPECT_STREQ(GetVideoAccelFactory(1).m_pszName, "CVAAPIAccelDRM");
    SetVideoAccelFactories(nullptr, 0);
}
}
