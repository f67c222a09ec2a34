// The VA-API accelerator that hands decoded frames to the paneo micro-compositor.
#include "streaming/client/decode/accel/vaapipaneoaccel.h"

#include <drm_fourcc.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>

#include <va/va.h>
#include <va/va_drmcommon.h>
#include <xcb/xcb.h>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/hwcontext.h>
#include <libavutil/hwcontext_drm.h>
#include <libavutil/hwcontext_vaapi.h>
}

#include "kbase/dbg.h"
#include "streaming/client/decode/accel/waylandinterface.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/decode/avcodecvideofunctions.h"

namespace
{
// Interface descriptions of the protocols the program speaks beyond the core one. Argument types
// that name core interfaces are filled in once the client library is loaded.
const wl_interface *s_rgNoTypes[6] = {};

// paneo_xwayland v1: destroy, override_window_content(wl_surface, X11 window id). No events.
const wl_interface *s_rgOverrideTypes[2] = {};
const wl_message s_rgXWaylandRequests[] = {
    {"destroy", "", s_rgNoTypes},
    {"override_window_content", "ou", s_rgOverrideTypes},
};
const wl_interface s_XWaylandInterface = {"paneo_xwayland", 1, 2, s_rgXWaylandRequests, 0, nullptr};

// zwp_linux_buffer_params_v1 v3.
const wl_interface *s_rgCreateImmedTypes[5] = {};
const wl_interface *s_rgCreatedTypes[1] = {};
const wl_message s_rgParamsRequests[] = {
    {"destroy", "", s_rgNoTypes},
    {"add", "huuuuu", s_rgNoTypes},
    {"create", "iiuu", s_rgNoTypes},
    {"create_immed", "2niiuu", s_rgCreateImmedTypes},
};
const wl_message s_rgParamsEvents[] = {
    {"created", "n", s_rgCreatedTypes},
    {"failed", "", s_rgNoTypes},
};
const wl_interface s_BufferParamsInterface = {"zwp_linux_buffer_params_v1", 3, 4, s_rgParamsRequests, 2,
                                              s_rgParamsEvents};

// zwp_linux_dmabuf_v1 v3.
const wl_interface *s_rgCreateParamsTypes[1] = {&s_BufferParamsInterface};
const wl_message s_rgDmabufRequests[] = {
    {"destroy", "", s_rgNoTypes},
    {"create_params", "n", s_rgCreateParamsTypes},
};
const wl_message s_rgDmabufEvents[] = {
    {"format", "u", s_rgNoTypes},
    {"modifier", "3uuu", s_rgNoTypes},
};
const wl_interface s_DmabufInterface = {"zwp_linux_dmabuf_v1", 3, 2, s_rgDmabufRequests, 2, s_rgDmabufEvents};

// Request opcodes.
enum {
    k_nDisplayGetRegistry = 1,
    k_nRegistryBind = 0,
    k_nCompositorCreateSurface = 0,
    k_nSurfaceDestroy = 0,
    k_nSurfaceAttach = 1,
    k_nSurfaceDamage = 2,
    k_nSurfaceCommit = 6,
    k_nBufferDestroy = 0,
    k_nXWaylandOverrideWindowContent = 1,
    k_nDmabufCreateParams = 1,
    k_nParamsDestroy = 0,
    k_nParamsAdd = 1,
    k_nParamsCreateImmed = 3,
};

// Event handler tables, laid out as the library calls them.
struct RegistryListener_t
{
    void (*m_pfnGlobal)(void *pData, wl_proxy *pRegistry, uint32_t unName, const char *pszInterface,
                        uint32_t unVersion);
    void (*m_pfnGlobalRemove)(void *pData, wl_proxy *pRegistry, uint32_t unName);
};
struct DmabufListener_t
{
    void (*m_pfnFormat)(void *pData, wl_proxy *pDmabuf, uint32_t unFormat);
    void (*m_pfnModifier)(void *pData, wl_proxy *pDmabuf, uint32_t unFormat, uint32_t unHi, uint32_t unLo);
};
struct BufferListener_t
{
    void (*m_pfnRelease)(void *pData, wl_proxy *pBuffer);
};

// The compositor's NV12 modifiers and the VA surface attribute over them; process-wide, used by
// one accelerator at a time.
const uint32 k_cMaxModifiers = 64;
uint32 s_cModifiers = 0;
uint64_t s_rgModifiers[k_cMaxModifiers];
VADRMFormatModifierList s_ModifierList;
VASurfaceAttrib s_SurfaceAttrib;

const char k_szVideoWindowProperty[] = "KELVO_STREAMING_CLIENT_VIDEO";

void OnRegistryGlobal(void *pData, wl_proxy *pRegistry, uint32_t unName, const char *pszInterface, uint32_t unVersion)
{
    static_cast<CVAAPIPaneoAccel *>(pData)->OnGlobal(pRegistry, unName, pszInterface, unVersion);
}
void OnRegistryGlobalRemove(void *, wl_proxy *, uint32_t) {}
const RegistryListener_t s_RegistryListener = {&OnRegistryGlobal, &OnRegistryGlobalRemove};

void OnDmabufFormat(void *, wl_proxy *, uint32_t) {}
void OnDmabufModifier(void *, wl_proxy *, uint32_t unFormat, uint32_t unHi, uint32_t unLo)
{
    uint64_t unModifier = ((uint64_t)unHi << 32) | unLo;
    if (unFormat != DRM_FORMAT_NV12 || unModifier == DRM_FORMAT_MOD_INVALID || s_cModifiers >= k_cMaxModifiers)
        return;
    s_rgModifiers[s_cModifiers++] = unModifier;
}
const DmabufListener_t s_DmabufListener = {&OnDmabufFormat, &OnDmabufModifier};

void OnBufferReleased(void *pData, wl_proxy *pBuffer)
{
    static_cast<CVAAPIPaneoAccel *>(pData)->OnBufferRelease(pBuffer);
}
const BufferListener_t s_BufferListener = {&OnBufferReleased};

template <typename T> void (**Implementation(const T &listener))(void)
{
    return reinterpret_cast<void (**)(void)>(const_cast<T *>(&listener));
}

void DestroyBuffer(wl_proxy *pBuffer)
{
    g_WaylandClient.wl_proxy_marshal_flags(pBuffer, k_nBufferDestroy, nullptr,
                                           g_WaylandClient.wl_proxy_get_version(pBuffer), WL_MARSHAL_FLAG_DESTROY);
}
}

CVAAPIPaneoAccel::CVAAPIPaneoAccel(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts,
                                   AVCodecContext *pCodecContext, AVPixelFormat ePixelFormat)
    : CAVCodecAccel(pSettings, pRestarts, pCodecContext, ePixelFormat)
{
}

CVAAPIPaneoAccel::~CVAAPIPaneoAccel() { Shutdown(); }

void CVAAPIPaneoAccel::GetDescription(CUtlString &sOut) { sOut.Set("VAAPI tiled hardware decoding"); }

void CVAAPIPaneoAccel::OnGlobal(wl_proxy *pRegistry, uint32 unName, const char *pszInterface, uint32 unVersion)
{
    (void)unVersion;
    struct
    {
        const char *m_pszName;
        const wl_interface *m_pInterface;
        uint32 m_unVersion;
        wl_proxy **m_ppProxy;
    } rgGlobals[] = {
        {"wl_compositor", g_WaylandClient.wl_compositor_interface, 1, &m_pCompositor},
        {"paneo_xwayland", &s_XWaylandInterface, 1, &m_pXWayland},
        {"zwp_linux_dmabuf_v1", &s_DmabufInterface, 3, &m_pDmabuf},
    };
    for (auto &global : rgGlobals) {
        if (strcmp(pszInterface, global.m_pszName) != 0 || *global.m_ppProxy)
            continue;
        *global.m_ppProxy = g_WaylandClient.wl_proxy_marshal_flags(
            pRegistry, k_nRegistryBind, global.m_pInterface, global.m_unVersion, 0, unName,
            global.m_pInterface->name, global.m_unVersion, nullptr);
    }
}

bool CVAAPIPaneoAccel::BInit()
{
    return BConnectCompositor() && BReadDmabufModifiers() && BCreateVAAPIFrames() && BCreateVideoWindow();
}

bool CVAAPIPaneoAccel::BConnectCompositor()
{
    const char *pszDisabled = getenv("PANEO_DISPLAY_DISABLED");
    if (pszDisabled && *pszDisabled)
        return false;
    const char *pszWaylandDisplay = getenv("PANEO_WAYLAND_DISPLAY");
    if (!pszWaylandDisplay)
        return false;

    if (!LoadWaylandClient()) {
        LogMessage("Couldn't load Wayland symbols\n");
        return false;
    }
    m_bWaylandLoaded = true;
    const WaylandClientFunctions_t &wl = g_WaylandClient;
    s_rgOverrideTypes[0] = wl.wl_surface_interface;
    s_rgCreateImmedTypes[0] = wl.wl_buffer_interface;
    s_rgCreatedTypes[0] = wl.wl_buffer_interface;

    m_pDisplay = wl.wl_display_connect(pszWaylandDisplay);
    if (!m_pDisplay) {
        LogMessage("Failed to connect to Wayland display\n");
        return false;
    }
    wl_proxy *pDisplayProxy = reinterpret_cast<wl_proxy *>(m_pDisplay);
    m_pRegistry = wl.wl_proxy_marshal_flags(pDisplayProxy, k_nDisplayGetRegistry, wl.wl_registry_interface,
                                            wl.wl_proxy_get_version(pDisplayProxy), 0, nullptr);
    if (m_pRegistry)
        wl.wl_proxy_add_listener(m_pRegistry, Implementation(s_RegistryListener), this);
    wl.wl_display_roundtrip(m_pDisplay);
    if (!m_pCompositor || !m_pXWayland || !m_pDmabuf) {
        LogMessage("Missing wl_compositor (%p), paneo_xwayland (%p) or zwp_linux_dmabuf_v1 (%p) support\n",
                   (void *)m_pCompositor, (void *)m_pXWayland, (void *)m_pDmabuf);
        return false;
    }
    return true;
}

bool CVAAPIPaneoAccel::BReadDmabufModifiers()
{
    const WaylandClientFunctions_t &wl = g_WaylandClient;
    s_cModifiers = 0;
    wl.wl_proxy_add_listener(m_pDmabuf, Implementation(s_DmabufListener), this);
    wl.wl_display_roundtrip(m_pDisplay);
    if (s_cModifiers == 0) {
        LogMessage("zwp_linux_dmabuf_v1 doesn't support any modifier\n");
        return false;
    }
    s_ModifierList = {};
    s_ModifierList.num_modifiers = s_cModifiers;
    s_ModifierList.modifiers = s_rgModifiers;
    s_SurfaceAttrib = {};
    s_SurfaceAttrib.type = VASurfaceAttribDRMFormatModifiers;
    s_SurfaceAttrib.flags = VA_SURFACE_ATTRIB_SETTABLE;
    s_SurfaceAttrib.value.type = VAGenericValueTypePointer;
    s_SurfaceAttrib.value.value.p = &s_ModifierList;
    return true;
}

bool CVAAPIPaneoAccel::BCreateVAAPIFrames()
{
    CAVCodecFunctions &f = g_AVCodecFunctions;
    if (!m_pCodecContext || !f.m_pfnAvHwdeviceCtxCreate || !f.m_pfnAvcodecGetHwFramesParameters ||
        !f.m_pfnAvHwframeCtxInit)
        return false;
    // A reference left by an accelerator that refused before would be lost when overwritten.
    av_buffer_unref(&m_pCodecContext->hw_frames_ctx);
    av_buffer_unref(&m_pCodecContext->hw_device_ctx);
    int nResult = CreateVAAPIDevice("drm");
    if (nResult < 0) {
        LogMessage("CVAAPIPaneoAccel: av_hwdevice_ctx_create() failed: %d\n", nResult);
        return false;
    }
    nResult = f.m_pfnAvcodecGetHwFramesParameters(m_pCodecContext, m_pCodecContext->hw_device_ctx,
                                                  AV_PIX_FMT_VAAPI, &m_pCodecContext->hw_frames_ctx);
    if (nResult < 0 || !m_pCodecContext->hw_frames_ctx) {
        LogMessage("Failed to get HW frames context params: %d\n", nResult);
        return false;
    }
    AVHWFramesContext *pFrames = reinterpret_cast<AVHWFramesContext *>(m_pCodecContext->hw_frames_ctx->data);
    AVVAAPIFramesContext *pVAFrames = static_cast<AVVAAPIFramesContext *>(pFrames->hwctx);
    pVAFrames->attributes = &s_SurfaceAttrib;
    pVAFrames->nb_attributes = 1;
    nResult = f.m_pfnAvHwframeCtxInit(m_pCodecContext->hw_frames_ctx);
    if (nResult < 0) {
        LogMessage("Failed to init HW frames context: %d\n", nResult);
        return false;
    }
    return true;
}

bool CVAAPIPaneoAccel::BCreateVideoWindow()
{
    const WaylandClientFunctions_t &wl = g_WaylandClient;
    m_pXConnection = xcb_connect(nullptr, nullptr);
    if (!m_pXConnection || xcb_connection_has_error(m_pXConnection)) {
        LogMessage("Failed to connect to X11 display\n");
        return false;
    }
    xcb_window_t unWindow = xcb_generate_id(m_pXConnection);
    m_pSurface = wl.wl_proxy_marshal_flags(m_pCompositor, k_nCompositorCreateSurface, wl.wl_surface_interface,
                                           wl.wl_proxy_get_version(m_pCompositor), 0, nullptr);
    if (!m_pSurface)
        return false;
    wl.wl_proxy_marshal_flags(m_pXWayland, k_nXWaylandOverrideWindowContent, nullptr,
                              wl.wl_proxy_get_version(m_pXWayland), 0, m_pSurface, (uint32_t)unWindow);
    wl.wl_proxy_marshal_flags(m_pSurface, k_nSurfaceCommit, nullptr, wl.wl_proxy_get_version(m_pSurface), 0);
    wl.wl_display_flush(m_pDisplay);

    const xcb_screen_t *pScreen = xcb_setup_roots_iterator(xcb_get_setup(m_pXConnection)).data;
    if (!pScreen) {
        LogMessage("Failed to connect to X11 display\n");
        return false;
    }
    xcb_create_window(m_pXConnection, XCB_COPY_FROM_PARENT, unWindow, pScreen->root, 0, 0,
                      (uint16_t)m_pCodecContext->coded_width, (uint16_t)m_pCodecContext->coded_height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, pScreen->root_visual, 0, nullptr);
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(m_pXConnection, 0, (uint16_t)(sizeof(k_szVideoWindowProperty) - 1), k_szVideoWindowProperty);
    xcb_intern_atom_reply_t *pReply = xcb_intern_atom_reply(m_pXConnection, cookie, nullptr);
    if (pReply) {
        const uint32_t unValue = 1;
        xcb_change_property(m_pXConnection, XCB_PROP_MODE_REPLACE, unWindow, pReply->atom, XCB_ATOM_CARDINAL, 32, 1,
                            &unValue);
        free(pReply);
    } else {
        LogMessage("Warning: Couldn't create XCB atom\n");
    }
    xcb_map_window(m_pXConnection, unWindow);
    xcb_flush(m_pXConnection);

    m_PollFDs[0] = {wl.wl_display_get_fd(m_pDisplay), POLLIN, 0};
    m_PollFDs[1] = {xcb_get_file_descriptor(m_pXConnection), POLLIN, 0};
    return true;
}

void CVAAPIPaneoAccel::Shutdown()
{
    if (m_pXConnection) {
        xcb_disconnect(m_pXConnection);
        m_pXConnection = nullptr;
    }
    if (m_pDisplay) {
        const WaylandClientFunctions_t &wl = g_WaylandClient;
        for (wl_proxy *pBuffer : m_dequeBuffersInFlight)
            DestroyBuffer(pBuffer);
        m_dequeBuffersInFlight.clear();
        if (m_pSurface) {
            wl.wl_proxy_marshal_flags(m_pSurface, k_nSurfaceDestroy, nullptr, wl.wl_proxy_get_version(m_pSurface),
                                      WL_MARSHAL_FLAG_DESTROY);
            m_pSurface = nullptr;
        }
        // The library frees no proxy at disconnect: the bound globals and the registry go here.
        for (wl_proxy **ppProxy : {&m_pDmabuf, &m_pXWayland, &m_pCompositor, &m_pRegistry}) {
            if (*ppProxy)
                wl.wl_proxy_destroy(*ppProxy);
            *ppProxy = nullptr;
        }
        wl.wl_display_flush(m_pDisplay);
        wl.wl_display_disconnect(m_pDisplay);
        m_pDisplay = nullptr;
    }
    if (m_bWaylandLoaded) {
        m_bWaylandLoaded = false;
        UnloadWaylandClient();
    }
    m_PollFDs[0] = m_PollFDs[1] = {};
}

wl_proxy *CVAAPIPaneoAccel::CreateBuffer(const AVDRMFrameDescriptor *pDesc, int nWidth, int nHeight)
{
    uint32 unFourCC = 0;
    bool bValid = pDesc && pDesc->nb_layers >= 1 && pDesc->nb_layers <= AV_DRM_MAX_PLANES && pDesc->nb_objects >= 1 &&
                  pDesc->nb_objects <= AV_DRM_MAX_PLANES;
    for (int l = 0; bValid && l < pDesc->nb_layers; ++l) {
        const AVDRMLayerDescriptor &layer = pDesc->layers[l];
        bValid = layer.nb_planes >= 0 && layer.nb_planes <= AV_DRM_MAX_PLANES;
        for (int p = 0; bValid && p < layer.nb_planes; ++p)
            bValid = layer.planes[p].object_index >= 0 && layer.planes[p].object_index < pDesc->nb_objects;
    }
    if (bValid) {
        if (pDesc->nb_layers == 1)
            unFourCC = pDesc->layers[0].format;
        else if (pDesc->nb_layers == 2 && pDesc->layers[0].format == DRM_FORMAT_R8 &&
                 pDesc->layers[1].format == DRM_FORMAT_GR88)
            unFourCC = DRM_FORMAT_NV12;
    }
    if (!unFourCC) {
        LogMessage("Failed to get DRM frame format\n");
        return nullptr;
    }

    const WaylandClientFunctions_t &wl = g_WaylandClient;
    uint32_t unVersion = wl.wl_proxy_get_version(m_pDmabuf);
    wl_proxy *pParams = wl.wl_proxy_marshal_flags(m_pDmabuf, k_nDmabufCreateParams, &s_BufferParamsInterface,
                                                  unVersion, 0, nullptr);
    if (!pParams)
        return nullptr;
    uint32_t unPlane = 0;
    for (int l = 0; l < pDesc->nb_layers; ++l) {
        const AVDRMLayerDescriptor &layer = pDesc->layers[l];
        for (int p = 0; p < layer.nb_planes; ++p, ++unPlane) {
            const AVDRMObjectDescriptor &object = pDesc->objects[layer.planes[p].object_index];
            wl.wl_proxy_marshal_flags(pParams, k_nParamsAdd, nullptr, unVersion, 0, object.fd, unPlane,
                                      (uint32_t)layer.planes[p].offset, (uint32_t)layer.planes[p].pitch,
                                      (uint32_t)(object.format_modifier >> 32),
                                      (uint32_t)(object.format_modifier & 0xffffffffu));
        }
    }
    wl_proxy *pBuffer = wl.wl_proxy_marshal_flags(pParams, k_nParamsCreateImmed, wl.wl_buffer_interface, unVersion, 0,
                                                  nullptr, (int32_t)nWidth, (int32_t)nHeight, unFourCC, 0u);
    wl.wl_proxy_marshal_flags(pParams, k_nParamsDestroy, nullptr, unVersion, WL_MARSHAL_FLAG_DESTROY);
    return pBuffer;
}

void CVAAPIPaneoAccel::OnBufferRelease(wl_proxy *pBuffer)
{
    for (auto it = m_dequeBuffersInFlight.begin(); it != m_dequeBuffersInFlight.end(); ++it) {
        if (*it == pBuffer) {
            m_dequeBuffersInFlight.erase(it);
            DestroyBuffer(pBuffer);
            return;
        }
    }
}

void CVAAPIPaneoAccel::RenderFrame(IVideoFrame *pFrame, int, int, int, int, int, int, int, int)
{
    AVFrame *pSource = pFrame ? static_cast<CAVCodecVideoFrame *>(pFrame)->m_pFrame : nullptr;
    CAVCodecFunctions &f = g_AVCodecFunctions;
    if (!pSource || !m_pDisplay || !m_pSurface || !f.m_pfnAvFrameAlloc || !f.m_pfnAvHwframeMap)
        return;
    AVFrame *pDRM = f.m_pfnAvFrameAlloc();
    if (!pDRM) {
        LogMessage("Couldn't create DRM frame\n");
        PumpEvents();
        return;
    }
    pDRM->format = AV_PIX_FMT_DRM_PRIME;
    if (pSource->hw_frames_ctx)
        pDRM->hw_frames_ctx = av_buffer_ref(pSource->hw_frames_ctx);
    int nResult = f.m_pfnAvHwframeMap(pDRM, pSource, 0);
    if (nResult != 0) {
        LogMessage("Failed to map frame: %d\n", nResult);
    } else {
        wl_proxy *pBuffer =
            CreateBuffer(reinterpret_cast<const AVDRMFrameDescriptor *>(pDRM->data[0]), pDRM->width, pDRM->height);
        if (pBuffer) {
            const WaylandClientFunctions_t &wl = g_WaylandClient;
            wl.wl_proxy_add_listener(pBuffer, Implementation(s_BufferListener), this);
            m_dequeBuffersInFlight.push_back(pBuffer);
            // The compositor has long stopped showing the oldest; its proxy goes.
            while (m_dequeBuffersInFlight.size() > k_cMaxBuffersInFlight) {
                DestroyBuffer(m_dequeBuffersInFlight.front());
                m_dequeBuffersInFlight.pop_front();
            }
            uint32_t unVersion = wl.wl_proxy_get_version(m_pSurface);
            wl.wl_proxy_marshal_flags(m_pSurface, k_nSurfaceDamage, nullptr, unVersion, 0, 0, 0, 2147483647,
                                      2147483647);
            wl.wl_proxy_marshal_flags(m_pSurface, k_nSurfaceAttach, nullptr, unVersion, 0, pBuffer, 0, 0);
            wl.wl_proxy_marshal_flags(m_pSurface, k_nSurfaceCommit, nullptr, unVersion, 0);
            wl.wl_display_flush(m_pDisplay);
        }
    }
    f.m_pfnAvFrameFree(&pDRM);
    PumpEvents();
}

void CVAAPIPaneoAccel::PumpEvents()
{
    if (!m_pDisplay || !m_pXConnection)
        return;
    const WaylandClientFunctions_t &wl = g_WaylandClient;
    for (;;) {
        if (poll(m_PollFDs, 2, 0) <= 0)
            return;
        bool bWayland = (m_PollFDs[0].revents & POLLIN) != 0;
        bool bX = (m_PollFDs[1].revents & POLLIN) != 0;
        if (bWayland) {
            // A connection the compositor broke (a protocol error) dispatches nothing and never
            // becomes ready to read again: leave instead of spinning on it.
            while (wl.wl_display_prepare_read(m_pDisplay) != 0)
                if (wl.wl_display_dispatch_pending(m_pDisplay) < 0)
                    return;
            wl.wl_display_flush(m_pDisplay);
            if (wl.wl_display_read_events(m_pDisplay) == 0)
                wl.wl_display_dispatch_pending(m_pDisplay);
            else if (!bX)
                return;
        }
        if (bX) {
            int cEvents = 0;
            while (xcb_generic_event_t *pEvent = xcb_poll_for_event(m_pXConnection)) {
                free(pEvent);
                ++cEvents;
            }
            // A closed X connection stays readable and yields nothing: no spinning on it.
            if (cEvents == 0 && xcb_connection_has_error(m_pXConnection))
                return;
        }
        if (!bWayland && !bX)
            return;
    }
}
