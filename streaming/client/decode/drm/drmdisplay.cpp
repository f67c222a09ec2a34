// The DRM/KMS display: device and plane discovery, mode setting, atomic commits and buffers.
#include "streaming/client/decode/drm/drmdisplay.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>
#include <drm_fourcc.h>
#include <xf86drm.h>
#include <xf86drmMode.h>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

// The 29 entry points, all required, in lookup order.
#define KL_DRM_FUNCTIONS(X)                                                                        \
    X(drmGetDevices2)                                                                              \
    X(drmFreeDevices)                                                                              \
    X(drmSetMaster)                                                                                \
    X(drmSetClientCap)                                                                             \
    X(drmModeGetResources)                                                                         \
    X(drmModeFreeResources)                                                                        \
    X(drmModeGetConnector)                                                                         \
    X(drmModeFreeConnector)                                                                        \
    X(drmModeGetEncoder)                                                                           \
    X(drmModeFreeEncoder)                                                                          \
    X(drmModeGetCrtc)                                                                              \
    X(drmModeSetCrtc)                                                                              \
    X(drmModeFreeCrtc)                                                                             \
    X(drmModeGetPlaneResources)                                                                    \
    X(drmModeFreePlaneResources)                                                                   \
    X(drmModeGetPlane)                                                                             \
    X(drmModeFreePlane)                                                                            \
    X(drmModeObjectGetProperties)                                                                  \
    X(drmModeFreeObjectProperties)                                                                 \
    X(drmModeGetProperty)                                                                          \
    X(drmModeFreeProperty)                                                                         \
    X(drmModeAddFB2)                                                                               \
    X(drmModeAddFB2WithModifiers)                                                                  \
    X(drmModeRmFB)                                                                                 \
    X(drmModeAtomicAlloc)                                                                          \
    X(drmModeAtomicFree)                                                                           \
    X(drmModeAtomicAddProperty)                                                                    \
    X(drmModeAtomicCommit)                                                                         \
    X(drmIoctl)

struct LibDRMFunctions_t
{
    void *m_hLibrary = nullptr;
#define KL_DRM_MEMBER(name) decltype(&::name) name = nullptr;
    KL_DRM_FUNCTIONS(KL_DRM_MEMBER)
#undef KL_DRM_MEMBER

    bool BLoad(const char *pszLibrary, int32 nDebug);
    void Unload();
};

struct DRMObjectProperties_t
{
    drmModeObjectPropertiesPtr m_pProps = nullptr;
    std::vector<drmModePropertyPtr> m_vecPropInfo;
};

namespace
{
CDRMDisplay *s_pInstance = nullptr;
std::string s_sLibraryPathForTesting;

const char *const k_rgszPlaneUsageNames[k_EDRMPlaneUsageCount] = {"Background", "Video", "Overlay", "Cursor"};
const uint64 k_rgunPlaneTypes[k_EDRMPlaneUsageCount] = {DRM_PLANE_TYPE_PRIMARY, DRM_PLANE_TYPE_OVERLAY,
                                                         DRM_PLANE_TYPE_OVERLAY, DRM_PLANE_TYPE_CURSOR};
const char *const k_rgszPlaneProperties[k_EDRMPlanePropertyCount] = {
    "FB_ID", "CRTC_ID", "CRTC_X", "CRTC_Y", "CRTC_W", "CRTC_H", "SRC_X", "SRC_Y", "SRC_W", "SRC_H"};

bool BUsageAcceptsFormat(int nUsage, uint32 unFourCC)
{
    switch (nUsage) {
    case k_EDRMPlaneUsageBackground:
        return unFourCC == DRM_FORMAT_XRGB8888 || unFourCC == DRM_FORMAT_XBGR8888 || unFourCC == DRM_FORMAT_RGBX8888 ||
               unFourCC == DRM_FORMAT_BGRX8888;
    case k_EDRMPlaneUsageVideo:
        return unFourCC == DRM_FORMAT_YUV420;
    case k_EDRMPlaneUsageOverlay:
        return unFourCC == DRM_FORMAT_ARGB8888 || unFourCC == DRM_FORMAT_ABGR8888 || unFourCC == DRM_FORMAT_RGBA8888 ||
               unFourCC == DRM_FORMAT_BGRA8888;
    case k_EDRMPlaneUsageCursor:
        return unFourCC == DRM_FORMAT_ARGB8888;
    }
    return false;
}

bool BIs32BitFormat(uint32 unFourCC)
{
    switch (unFourCC) {
    case DRM_FORMAT_ARGB8888:
    case DRM_FORMAT_ABGR8888:
    case DRM_FORMAT_BGRA8888:
    case DRM_FORMAT_RGBA8888:
    case DRM_FORMAT_XBGR8888:
    case DRM_FORMAT_XRGB8888:
    case DRM_FORMAT_BGRX8888:
    case DRM_FORMAT_RGBX8888:
        return true;
    }
    return false;
}

Uint32 SDLFormatForFourCC(uint32 unFourCC)
{
    switch (unFourCC) {
    case DRM_FORMAT_XRGB8888:
        return SDL_PIXELFORMAT_XRGB8888;
    case DRM_FORMAT_XBGR8888:
        return SDL_PIXELFORMAT_XBGR8888;
    case DRM_FORMAT_RGBX8888:
        return SDL_PIXELFORMAT_RGBX8888;
    case DRM_FORMAT_BGRX8888:
        return SDL_PIXELFORMAT_BGRX8888;
    case DRM_FORMAT_ARGB8888:
        return SDL_PIXELFORMAT_ARGB8888;
    case DRM_FORMAT_ABGR8888:
        return SDL_PIXELFORMAT_ABGR8888;
    case DRM_FORMAT_RGBA8888:
        return SDL_PIXELFORMAT_RGBA8888;
    case DRM_FORMAT_BGRA8888:
        return SDL_PIXELFORMAT_BGRA8888;
    }
    return SDL_PIXELFORMAT_UNKNOWN;
}

// libdrm calls return -1 with errno or a negated error number, depending on the call.
const char *ErrorText(int nResult) { return strerror(nResult == -1 ? errno : -nResult); }

float ModeRate(const drmModeModeInfo &mode)
{
    if (mode.htotal == 0 || mode.vtotal == 0)
        return 0.0f;
    return (float)mode.clock * 1000.0f / (float)((uint32)mode.htotal * (uint32)mode.vtotal);
}

bool BEnvSet(const char *pszName)
{
    const char *psz = getenv(pszName);
    return psz && *psz;
}
}

#define DRM_DEBUG(...)                                                                             \
    do {                                                                                           \
        if (m_nDebug > 0)                                                                          \
            LogMessage(__VA_ARGS__);                                                               \
    } while (0)
#define DRM_VERBOSE(...)                                                                           \
    do {                                                                                           \
        if (m_nDebug > 1)                                                                          \
            LogMessage(__VA_ARGS__);                                                               \
    } while (0)

const char *DRMPlaneUsageName(EDRMPlaneUsage eUsage)
{
    return (unsigned)eUsage < k_EDRMPlaneUsageCount ? k_rgszPlaneUsageNames[eUsage] : "Unknown";
}

bool LibDRMFunctions_t::BLoad(const char *pszLibrary, int32 nDebug)
{
    *this = LibDRMFunctions_t();
    m_hLibrary = SDL_LoadObject(pszLibrary);
    if (!m_hLibrary) {
        if (nDebug > 0)
            LogMessage("Couldn't load %s, DRM support disabled\n", pszLibrary);
        return false;
    }
#define KL_DRM_LOOKUP(name)                                                                        \
    name = reinterpret_cast<decltype(name)>(SDL_LoadFunction(m_hLibrary, #name));                  \
    if (!name) {                                                                                   \
        if (nDebug > 0)                                                                            \
            LogMessage("Couldn't find DRM function %s, DRM support disabled\n", #name);            \
        Unload();                                                                                  \
        return false;                                                                              \
    }
    KL_DRM_FUNCTIONS(KL_DRM_LOOKUP)
#undef KL_DRM_LOOKUP
    return true;
}

void LibDRMFunctions_t::Unload()
{
    if (m_hLibrary)
        SDL_UnloadObject(m_hLibrary);
    *this = LibDRMFunctions_t();
}

// ---------------------------------------------------------------------------------------------

CDRMDisplay *CDRMDisplay::GetInstance()
{
    if (!s_pInstance)
        new CDRMDisplay(); // publishes itself
    return s_pInstance;
}

bool CDRMDisplay::BIsAvailable(bool bNeedMaster)
{
    CDRMDisplay *pDisplay = GetInstance();
    if (pDisplay->m_nFD < 0)
        return false;
    return !bNeedMaster || pDisplay->m_bMaster;
}

void CDRMDisplay::Destroy() { delete s_pInstance; }

void CDRMDisplay::SetLibraryPathForTesting(const char *pszPath) { s_sLibraryPathForTesting = pszPath ? pszPath : ""; }

CDRMDisplay::CDRMDisplay()
{
    s_pInstance = this;
    const char *pszDebug = getenv("DEBUG_DRM");
    m_nDebug = pszDebug ? V_atoi(pszDebug) : 0;
    m_pDRM = new LibDRMFunctions_t;
    const char *pszLibrary = s_sLibraryPathForTesting.empty() ? "libdrm.so.2" : s_sLibraryPathForTesting.c_str();
    if (m_pDRM->BLoad(pszLibrary, m_nDebug))
        m_nFD = OpenDevice();
}

CDRMDisplay::~CDRMDisplay()
{
    if (m_nFD >= 0) {
        RestoreMode();
        close(m_nFD);
        m_nFD = -1;
    }
    m_bMaster = false;
    m_vecPlanes.clear();
    if (s_pInstance == this)
        s_pInstance = nullptr;
    m_pDRM->Unload();
    delete m_pDRM;
}

int CDRMDisplay::OpenDevice()
{
    if (BEnvSet("DISPLAY") || BEnvSet("WAYLAND_DISPLAY")) {
        m_bMaster = false;
    } else {
        LogDetail("CDRMDisplay is master\n");
        m_bMaster = true;
    }

    int nKept = -1;
    int nDevices = m_pDRM->drmGetDevices2(0, nullptr, 0);
    if (nDevices > 0) {
        std::vector<drmDevicePtr> vecDevices((size_t)nDevices, nullptr);
        nDevices = m_pDRM->drmGetDevices2(0, vecDevices.data(), nDevices);
        for (int i = 0; i < nDevices && nKept < 0; ++i) {
            drmDevicePtr pDevice = vecDevices[(size_t)i];
            if (!pDevice || !(pDevice->available_nodes & (1 << DRM_NODE_PRIMARY)) || !pDevice->nodes ||
                !pDevice->nodes[DRM_NODE_PRIMARY])
                continue;
            const char *pszPath = pDevice->nodes[DRM_NODE_PRIMARY];
            DRM_DEBUG("Checking device %s\n", pszPath);
            int nFD = open(pszPath, O_RDWR | O_CLOEXEC);
            if (nFD < 0) {
                DRM_DEBUG("Couldn't open device: %s\n", strerror(errno));
                continue;
            }
            if (m_bMaster) {
                const char *pszFailure = nullptr;
                if (m_pDRM->drmSetMaster(nFD) != 0)
                    pszFailure = "drmSetMaster failed";
                else if (m_pDRM->drmSetClientCap(nFD, DRM_CLIENT_CAP_UNIVERSAL_PLANES, 1) != 0)
                    pszFailure = "drmSetClientCap(DRM_CLIENT_CAP_UNIVERSAL_PLANES) failed";
                else if (m_pDRM->drmSetClientCap(nFD, DRM_CLIENT_CAP_ATOMIC, 1) != 0)
                    pszFailure = "drmSetClientCap(DRM_CLIENT_CAP_ATOMIC) failed";
                if (pszFailure) {
                    DRM_DEBUG("%s\n", pszFailure);
                    close(nFD);
                    continue;
                }
            }
            drmModeResPtr pResources = m_pDRM->drmModeGetResources(nFD);
            if (!pResources) {
                DRM_DEBUG("drmModeGetResources failed\n");
                close(nFD);
                continue;
            }
            if (BFindConnector(nFD, pResources)) {
                DRM_DEBUG("All planes available, DRM enabled on %s\n", pszPath);
                nKept = dup(nFD);
            }
            m_pDRM->drmModeFreeResources(pResources);
            close(nFD);
        }
        m_pDRM->drmFreeDevices(vecDevices.data(), (int)vecDevices.size());
    }
    if (nKept < 0) {
        m_bMaster = false;
        m_vecPlanes.clear();
    }
    return nKept;
}

bool CDRMDisplay::BFindConnector(int nFD, _drmModeRes *pResources)
{
    if (pResources->count_crtcs <= 0 || pResources->count_connectors <= 0)
        return false;
    for (int i = 0; i < pResources->count_connectors; ++i) {
        drmModeConnectorPtr pConnector = m_pDRM->drmModeGetConnector(nFD, pResources->connectors[i]);
        if (!pConnector)
            continue;
        if (pConnector->connection != DRM_MODE_CONNECTED || pConnector->count_modes <= 0) {
            m_pDRM->drmModeFreeConnector(pConnector);
            continue;
        }
        drmModeEncoderPtr pEncoder = m_pDRM->drmModeGetEncoder(nFD, pConnector->encoder_id);
        if (!pEncoder) {
            m_pDRM->drmModeFreeConnector(pConnector);
            continue;
        }
        drmModeCrtcPtr pCrtc = m_pDRM->drmModeGetCrtc(nFD, pEncoder->crtc_id);
        m_pDRM->drmModeFreeEncoder(pEncoder);
        if (!pCrtc) {
            m_pDRM->drmModeFreeConnector(pConnector);
            continue;
        }
        int nCrtcIndex = -1;
        for (int j = 0; j < pResources->count_crtcs; ++j)
            if (pResources->crtcs[j] == pCrtc->crtc_id)
                nCrtcIndex = j;
        bool bOK = nCrtcIndex >= 0;
        if (bOK && m_bMaster) {
            DRM_DEBUG("Checking CRTC %u\n", pCrtc->crtc_id);
            bOK = BFindPlanes(nFD, nCrtcIndex);
        }
        if (bOK) {
            m_unConnector = pConnector->connector_id;
            m_unCrtc = pCrtc->crtc_id;
            m_nCrtcIndex = nCrtcIndex;
            m_nX = (int32)pCrtc->x;
            m_nY = (int32)pCrtc->y;
            m_unWidth = pCrtc->width;
            m_unHeight = pCrtc->height;
        }
        m_pDRM->drmModeFreeCrtc(pCrtc);
        m_pDRM->drmModeFreeConnector(pConnector);
        if (bOK)
            return true;
    }
    return false;
}

bool CDRMDisplay::BFindPlanes(int nFD, int32 nCrtcIndex)
{
    drmModePlaneResPtr pPlaneResources = m_pDRM->drmModeGetPlaneResources(nFD);
    if (!pPlaneResources) {
        DRM_DEBUG("CDRMDisplay: drmModeGetPlaneResources failed: %s\n", strerror(errno));
        return false;
    }
    m_vecPlanes.clear();
    for (uint32 i = 0; i < pPlaneResources->count_planes && m_vecPlanes.size() < k_EDRMPlaneUsageCount; ++i) {
        uint32 unPlaneID = pPlaneResources->planes[i];
        int nUsage = (int)m_vecPlanes.size();
        DRM_DEBUG("Checking plane %u\n", unPlaneID);
        drmModePlanePtr pPlane = m_pDRM->drmModeGetPlane(nFD, unPlaneID);
        if (!pPlane) {
            DRM_DEBUG("drmModeGetPlane failed: %s\n", strerror(errno));
            continue;
        }
        DRMObjectProperties_t *pProps = nullptr;
        if (nCrtcIndex < 32 && (pPlane->possible_crtcs & (1u << nCrtcIndex)))
            pProps = GetObjectProperties(nFD, unPlaneID, DRM_MODE_OBJECT_PLANE);
        bool bTypeOK = false;
        if (pProps) {
            for (size_t p = 0; p < pProps->m_vecPropInfo.size(); ++p)
                if (strcmp(pProps->m_vecPropInfo[p]->name, "type") == 0) {
                    bTypeOK = pProps->m_pProps->prop_values[p] == k_rgunPlaneTypes[nUsage];
                    break;
                }
        }
        uint32 unFormat = 0;
        if (bTypeOK) {
            for (uint32 f = 0; f < pPlane->count_formats && !unFormat; ++f)
                if (BUsageAcceptsFormat(nUsage, pPlane->formats[f]))
                    unFormat = pPlane->formats[f];
        }
        if (unFormat) {
            DRM_DEBUG("Using plane %u for %s with format %c%c%c%c\n", unPlaneID, k_rgszPlaneUsageNames[nUsage],
                      (char)(unFormat & 0xff), (char)((unFormat >> 8) & 0xff), (char)((unFormat >> 16) & 0xff),
                      (char)((unFormat >> 24) & 0xff));
            DRMPlane_t plane;
            plane.m_unPlaneID = unPlaneID;
            plane.m_unFormat = unFormat;
            FillPlaneProperties(plane, pProps);
            m_vecPlanes.push_back(std::move(plane));
        }
        FreeObjectProperties(pProps);
        m_pDRM->drmModeFreePlane(pPlane);
    }
    m_pDRM->drmModeFreePlaneResources(pPlaneResources);
    if (m_vecPlanes.size() != k_EDRMPlaneUsageCount) {
        m_vecPlanes.clear();
        return false;
    }
    return true;
}

DRMObjectProperties_t *CDRMDisplay::GetObjectProperties(int nFD, uint32 unObject, uint32 unType)
{
    drmModeObjectPropertiesPtr pList = m_pDRM->drmModeObjectGetProperties(nFD, unObject, unType);
    if (!pList)
        return nullptr;
    DRM_VERBOSE("Properties: %d\n", (int)pList->count_props);
    DRMObjectProperties_t *pProps = new DRMObjectProperties_t;
    pProps->m_pProps = pList;
    for (uint32 i = 0; i < pList->count_props; ++i) {
        drmModePropertyPtr pProp = m_pDRM->drmModeGetProperty(nFD, pList->props[i]);
        if (!pProp) {
            DRM_DEBUG("drmModeGetProperty( %u ) failed: %s\n", pList->props[i], strerror(errno));
            FreeObjectProperties(pProps);
            return nullptr;
        }
        DRM_VERBOSE("    Property %s (%u) = %llu\n", pProp->name, pProp->prop_id,
                    (unsigned long long)pList->prop_values[i]);
        pProps->m_vecPropInfo.push_back(pProp);
    }
    return pProps;
}

void CDRMDisplay::FreeObjectProperties(DRMObjectProperties_t *pProps)
{
    if (!pProps)
        return;
    for (drmModePropertyPtr pProp : pProps->m_vecPropInfo)
        m_pDRM->drmModeFreeProperty(pProp);
    if (pProps->m_pProps)
        m_pDRM->drmModeFreeObjectProperties(pProps->m_pProps);
    delete pProps;
}

void CDRMDisplay::FillPlaneProperties(DRMPlane_t &plane, const DRMObjectProperties_t *pProps)
{
    for (int i = 0; i < k_EDRMPlanePropertyCount; ++i) {
        const char *pszName = k_rgszPlaneProperties[i];
        for (drmModePropertyPtr pProp : pProps->m_vecPropInfo)
            if (strcmp(pProp->name, pszName) == 0)
                plane.m_rgPropertyIDs[i] = pProp->prop_id;
        if (!plane.m_rgPropertyIDs[i])
            DRM_DEBUG("Couldn't find plane property '%s'\n", pszName);
    }
}

bool CDRMDisplay::SetMode(int32 nWidth, int32 nHeight, float flRefresh)
{
    if (m_nFD < 0 || !m_bMaster)
        return false;

    drmModeCrtcPtr pCrtc = m_pDRM->drmModeGetCrtc(m_nFD, m_unCrtc);
    if (pCrtc) {
        bool bMatch = pCrtc->mode.hdisplay == nWidth && pCrtc->mode.vdisplay == nHeight &&
                      (flRefresh == 0.0f || std::fabs(ModeRate(pCrtc->mode) - flRefresh) < 0.01f);
        if (!m_pSavedCrtc)
            m_pSavedCrtc = pCrtc;
        else
            m_pDRM->drmModeFreeCrtc(pCrtc);
        if (bMatch) {
            SetBackground();
            CommitPlanes();
            return false;
        }
    }

    drmModeConnectorPtr pConnector = m_pDRM->drmModeGetConnector(m_nFD, m_unConnector);
    if (!pConnector) {
        LogMessage("CDRMDisplay: drmModeGetConnector( %d ) failed: %s\n", (int)m_unConnector, strerror(errno));
        return false;
    }

    const drmModeModeInfo *pBest = nullptr;
    for (int i = 0; i < pConnector->count_modes; ++i) {
        const drmModeModeInfo &mode = pConnector->modes[i];
        int nW = mode.hdisplay, nH = mode.vdisplay;
        if (nW < nWidth || nH < nHeight) {
            DRM_VERBOSE("Ignoring %dx%d (less than %dx%d)\n", nW, nH, nWidth, nHeight);
        } else if (!pBest) {
            DRM_VERBOSE("Accepting %dx%d (first mode >= %dx%d)\n", nW, nH, nWidth, nHeight);
            pBest = &mode;
        } else if (nW < pBest->hdisplay || nH < pBest->vdisplay) {
            DRM_VERBOSE("Accepting %dx%d (less than %dx%d)\n", nW, nH, (int)pBest->hdisplay, (int)pBest->vdisplay);
            pBest = &mode;
        } else if (flRefresh == 0.0f) {
            DRM_VERBOSE("Ignoring %dx%d (not better than closest mode)\n", nW, nH);
        } else if (std::fabs(flRefresh - ModeRate(mode)) < std::fabs(flRefresh - ModeRate(*pBest))) {
            DRM_VERBOSE("Accepting %dx%d (refresh rate %.2f is closer to %.2f than %.2f)\n", nW, nH,
                        (double)ModeRate(mode), (double)flRefresh, (double)ModeRate(*pBest));
            pBest = &mode;
        } else {
            DRM_VERBOSE("Ignoring %dx%d (not better than closest mode)\n", nW, nH);
        }
    }
    if (!pBest) {
        LogMessage("CDRMDisplay: Couldn't find mode matching %dx%d@%.2f\n", nWidth, nHeight, (double)flRefresh);
        m_pDRM->drmModeFreeConnector(pConnector);
        SetBackground();
        CommitPlanes();
        return false;
    }

    drmModeModeInfo best = *pBest;
    LogMessage("CDRMDisplay: Setting mode to %dx%d@%.2f\n", (int)best.hdisplay, (int)best.vdisplay,
               (double)ModeRate(best));
    uint32 unPitch = 0;
    uint32 unHandle = CreateBufferObject(best.hdisplay, best.vdisplay, 32, &unPitch);
    uint32 unFramebuffer = 0;
    if (unHandle)
        unFramebuffer =
            CreateFramebuffer(unHandle, best.hdisplay, best.vdisplay, m_vecPlanes.empty() ? DRM_FORMAT_XRGB8888
                                                                      : m_vecPlanes[k_EDRMPlaneUsageBackground].m_unFormat,
                              unPitch);
    uint32 unConnector = m_unConnector;
    int nResult = m_pDRM->drmModeSetCrtc(m_nFD, m_unCrtc, unFramebuffer ? unFramebuffer : 0xFFFFFFFFu, 0, 0,
                                         &unConnector, 1, &best);
    bool bSet = nResult == 0;
    if (nResult == -1)
        LogMessage("CDRMDisplay: Couldn't set current mode: invalid CRTC\n");
    else if (nResult != 0)
        LogMessage("CDRMDisplay: Couldn't set current mode: %s\n", strerror(-nResult));
    else {
        m_nX = m_nY = 0;
        m_unWidth = best.hdisplay;
        m_unHeight = best.vdisplay;
        if (!m_vecPlanes.empty()) {
            m_vecPlanes[k_EDRMPlaneUsageBackground].m_nCrtcW = (int32)m_unWidth;
            m_vecPlanes[k_EDRMPlaneUsageBackground].m_nCrtcH = (int32)m_unHeight;
        }
    }
    if (unFramebuffer)
        DestroyFramebuffer(unFramebuffer);
    DestroyBufferObject(unHandle);
    m_pDRM->drmModeFreeConnector(pConnector);
    SetBackground();
    CommitPlanes();
    return bSet;
}

void CDRMDisplay::SetBackground()
{
    if (m_vecPlanes.empty())
        return;
    DRMPlane_t &plane = m_vecPlanes[k_EDRMPlaneUsageBackground];
    DRMBuffer_t *pBuffer = CreateBuffer(32, 32, plane.m_unFormat);
    if (!pBuffer)
        return;
    FreeBackground();
    m_pBackground = pBuffer;
    plane.m_unFramebuffer = pBuffer->m_unFramebuffer;
    plane.m_nSrcX = plane.m_nSrcY = 0;
    plane.m_nSrcW = plane.m_nSrcH = 32;
    plane.m_nCrtcX = plane.m_nCrtcY = 0;
    plane.m_nCrtcW = (int32)m_unWidth;
    plane.m_nCrtcH = (int32)m_unHeight;
}

void CDRMDisplay::FreeBackground()
{
    if (m_pBackground) {
        FreeBuffer(m_pBackground);
        m_pBackground = nullptr;
    }
}

void CDRMDisplay::RestoreMode()
{
    if (m_pSavedCrtc) {
        uint32 unConnector = m_unConnector;
        int nResult = m_pDRM->drmModeSetCrtc(m_nFD, m_pSavedCrtc->crtc_id, m_pSavedCrtc->buffer_id, m_pSavedCrtc->x,
                                             m_pSavedCrtc->y, &unConnector, 1, &m_pSavedCrtc->mode);
        if (nResult != 0)
            LogMessage("CDRMDisplay: Couldn't restore mode: %s\n", ErrorText(nResult));
        m_pDRM->drmModeFreeCrtc(m_pSavedCrtc);
        m_pSavedCrtc = nullptr;
    }
    FreeBackground();
}

void CDRMDisplay::CommitPlanes()
{
    if (m_vecPlanes.empty() || m_nFD < 0)
        return;
    drmModeAtomicReqPtr pRequest = m_pDRM->drmModeAtomicAlloc();
    if (!pRequest) {
        LogMessage("CDRMDisplay: drmModeAtomicAlloc failed\n");
        return;
    }
    for (const DRMPlane_t &plane : m_vecPlanes)
        AddPlaneState(pRequest, plane);
    int nResult = m_pDRM->drmModeAtomicCommit(m_nFD, pRequest, 0, nullptr);
    if (nResult != 0)
        DRM_DEBUG("CDRMDisplay: drmModeAtomicCommit failed: %s\n", ErrorText(nResult));
    m_pDRM->drmModeAtomicFree(pRequest);
}

void CDRMDisplay::AddPlaneState(void *pRequest, const DRMPlane_t &plane)
{
    AddPlaneProperty(pRequest, plane, k_EDRMPlanePropertyFB, plane.m_unFramebuffer);
    AddPlaneProperty(pRequest, plane, k_EDRMPlanePropertyCrtc, plane.m_unFramebuffer ? m_unCrtc : 0);
    AddPlaneProperty(pRequest, plane, k_EDRMPlanePropertyCrtcX, (uint64)(int64)(plane.m_nCrtcX + m_nX));
    AddPlaneProperty(pRequest, plane, k_EDRMPlanePropertyCrtcY, (uint64)(int64)(plane.m_nCrtcY + m_nY));
    AddPlaneProperty(pRequest, plane, k_EDRMPlanePropertyCrtcW, (uint64)(int64)plane.m_nCrtcW);
    AddPlaneProperty(pRequest, plane, k_EDRMPlanePropertyCrtcH, (uint64)(int64)plane.m_nCrtcH);
    AddPlaneProperty(pRequest, plane, k_EDRMPlanePropertySrcX, (uint64)(int64)plane.m_nSrcX << 16);
    AddPlaneProperty(pRequest, plane, k_EDRMPlanePropertySrcY, (uint64)(int64)plane.m_nSrcY << 16);
    AddPlaneProperty(pRequest, plane, k_EDRMPlanePropertySrcW, (uint64)(int64)plane.m_nSrcW << 16);
    AddPlaneProperty(pRequest, plane, k_EDRMPlanePropertySrcH, (uint64)(int64)plane.m_nSrcH << 16);
}

// The ids were resolved by name when the plane was chosen, so a commit looks nothing up.
void CDRMDisplay::AddPlaneProperty(void *pRequest, const DRMPlane_t &plane, EDRMPlaneProperty eProperty,
                                   uint64 unValue)
{
    uint32 unID = plane.m_rgPropertyIDs[eProperty];
    if (unID)
        m_pDRM->drmModeAtomicAddProperty(static_cast<drmModeAtomicReqPtr>(pRequest), plane.m_unPlaneID, unID, unValue);
}

// ---------------------------------------------------------------------------------------------
// Buffers

uint32 CDRMDisplay::CreateBufferObject(uint32 unWidth, uint32 unHeight, uint32 unBitsPerPixel, uint32 *pPitch,
                                       uint64 *pSize)
{
    if (m_nFD < 0)
        return 0;
    drm_mode_create_dumb create = {};
    create.height = unHeight;
    create.width = unWidth;
    create.bpp = unBitsPerPixel;
    if (m_pDRM->drmIoctl(m_nFD, DRM_IOCTL_MODE_CREATE_DUMB, &create) != 0) {
        LogMessage("CDRMDisplay: Couldn't create buffer object: %s\n", strerror(errno));
        return 0;
    }
    if (pPitch)
        *pPitch = create.pitch;
    if (pSize)
        *pSize = create.size;
    return create.handle;
}

void CDRMDisplay::DestroyBufferObject(uint32 unHandle)
{
    if (!unHandle || m_nFD < 0)
        return;
    drm_mode_destroy_dumb destroy = {};
    destroy.handle = unHandle;
    if (m_pDRM->drmIoctl(m_nFD, DRM_IOCTL_MODE_DESTROY_DUMB, &destroy) != 0)
        LogMessage("CDRMDisplay: Couldn't destroy buffer object: %s\n", strerror(errno));
}

uint32 CDRMDisplay::CreateFramebuffer(uint32 unHandle, uint32 unWidth, uint32 unHeight, uint32 unFourCC,
                                      uint32 unPitch)
{
    if (m_nFD < 0)
        return 0;
    uint32 rgHandles[4] = {}, rgPitches[4] = {}, rgOffsets[4] = {};
    if (unFourCC == DRM_FORMAT_YUV420) {
        uint32 unHalfW = unWidth / 2, unHalfH = unHeight / 2;
        rgHandles[0] = rgHandles[1] = rgHandles[2] = unHandle;
        rgPitches[0] = unWidth;
        rgPitches[1] = rgPitches[2] = unHalfW;
        rgOffsets[1] = unWidth * unHeight;
        rgOffsets[2] = unWidth * unHeight + unHalfW * unHalfH;
    } else if (BIs32BitFormat(unFourCC)) {
        // The kernel's pitch when the caller has it: writers of the mapping use that one too.
        rgHandles[0] = unHandle;
        rgPitches[0] = unPitch ? unPitch : unWidth * 4;
    } else {
        LogMessage("Unknown framebuffer format %c%c%c%c\n", (char)(unFourCC & 0xff), (char)((unFourCC >> 8) & 0xff),
                   (char)((unFourCC >> 16) & 0xff), (char)((unFourCC >> 24) & 0xff));
        return 0;
    }
    uint32 unFramebuffer = 0;
    int nResult =
        m_pDRM->drmModeAddFB2(m_nFD, unWidth, unHeight, unFourCC, rgHandles, rgPitches, rgOffsets, &unFramebuffer, 0);
    if (nResult != 0) {
        LogMessage("CDRMDisplay: Couldn't create framebuffer: %s\n", ErrorText(nResult));
        return 0;
    }
    return unFramebuffer;
}

DRMBuffer_t *CDRMDisplay::CreateBuffer(uint32 unWidth, uint32 unHeight, uint32 unFourCC)
{
    if (m_nFD < 0)
        return nullptr;
    DRMBuffer_t *pBuffer = new DRMBuffer_t;
    pBuffer->m_unWidth = unWidth;
    pBuffer->m_unHeight = unHeight;
    pBuffer->m_unHandle = CreateBufferObject(unWidth, unHeight, 32, &pBuffer->m_unPitch, &pBuffer->m_unSize);
    if (pBuffer->m_unHandle)
        pBuffer->m_unFramebuffer = CreateFramebuffer(pBuffer->m_unHandle, unWidth, unHeight, unFourCC, pBuffer->m_unPitch);
    if (!pBuffer->m_unHandle || !pBuffer->m_unFramebuffer) {
        FreeBuffer(pBuffer);
        return nullptr;
    }
    return pBuffer;
}

void CDRMDisplay::FreeBuffer(DRMBuffer_t *pBuffer)
{
    if (!pBuffer)
        return;
    if (pBuffer->m_pMapped != MAP_FAILED)
        UnmapBuffer(pBuffer);
    if (pBuffer->m_unFramebuffer)
        DestroyFramebuffer(pBuffer->m_unFramebuffer);
    if (pBuffer->m_unHandle)
        DestroyBufferObject(pBuffer->m_unHandle);
    delete pBuffer;
}

bool CDRMDisplay::BMapBuffer(DRMBuffer_t *pBuffer)
{
    if (m_nFD < 0 || !pBuffer || pBuffer->m_pMapped != MAP_FAILED)
        return false;
    drm_mode_map_dumb map = {};
    map.handle = pBuffer->m_unHandle;
    if (m_pDRM->drmIoctl(m_nFD, DRM_IOCTL_MODE_MAP_DUMB, &map) != 0) {
        LogMessage("CDRMDisplay: Couldn't map buffer object: %s\n", strerror(errno));
        return false;
    }
    void *p = mmap(nullptr, pBuffer->m_unSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_nFD, (off_t)map.offset);
    if (p == MAP_FAILED) {
        LogMessage("CDRMDisplay: mmap failed: %s\n", strerror(errno));
        return false;
    }
    pBuffer->m_pMapped = p;
    return true;
}

void CDRMDisplay::UnmapBuffer(DRMBuffer_t *pBuffer)
{
    if (!pBuffer || pBuffer->m_pMapped == MAP_FAILED)
        return;
    munmap(pBuffer->m_pMapped, pBuffer->m_unSize);
    pBuffer->m_pMapped = MAP_FAILED;
}

void CDRMDisplay::DestroyFramebuffer(uint32 unFramebuffer)
{
    if (!unFramebuffer || m_nFD < 0)
        return;
    // No plane may go on naming a removed framebuffer: the kernel refuses the whole next commit.
    for (DRMPlane_t &plane : m_vecPlanes)
        if (plane.m_unFramebuffer == unFramebuffer)
            plane.m_unFramebuffer = 0;
    int nResult = m_pDRM->drmModeRmFB(m_nFD, unFramebuffer);
    if (nResult != 0)
        LogMessage("CDRMDisplay: Couldn't destroy framebuffer: %s\n", ErrorText(nResult));
}

int64 CDRMDisplay::FDToBufferObject(int nFD)
{
    if (m_nFD < 0)
        return -1;
    drm_prime_handle prime = {};
    prime.fd = nFD;
    if (m_pDRM->drmIoctl(m_nFD, DRM_IOCTL_PRIME_FD_TO_HANDLE, &prime) != 0) {
        LogMessage("CDRMDisplay: Couldn't convert file descriptor to buffer object: %s\n", strerror(errno));
        return -1;
    }
    return prime.handle;
}

int CDRMDisplay::BufferObjectToFD(uint32 unHandle)
{
    if (m_nFD < 0)
        return -1;
    drm_prime_handle prime = {};
    prime.handle = unHandle;
    prime.flags = DRM_CLOEXEC;
    prime.fd = -1;
    if (m_pDRM->drmIoctl(m_nFD, DRM_IOCTL_PRIME_HANDLE_TO_FD, &prime) != 0) {
        LogMessage("CDRMDisplay: Couldn't convert buffer object to file descriptor: %s\n", strerror(errno));
        return -1;
    }
    return prime.fd;
}

uint32 CDRMDisplay::CreateFramebufferFromDesc(const DRMFrameDesc_t *pDesc, int32 nWidth, int32 nHeight)
{
    if (m_nFD < 0 || !pDesc)
        return 0;
    // The kernel call takes four objects and four planes; a plane must name one of the objects.
    if (pDesc->m_vecObjects.size() > 4 || pDesc->m_vecPlanes.size() > 4) {
        LogMessage("CDRMDisplay: Couldn't create framebuffer: %zu objects, %zu planes\n", pDesc->m_vecObjects.size(),
                   pDesc->m_vecPlanes.size());
        return 0;
    }
    for (const DRMFramePlane_t &plane : pDesc->m_vecPlanes)
        if (plane.m_nObject < 0 || (size_t)plane.m_nObject >= pDesc->m_vecObjects.size()) {
            LogMessage("CDRMDisplay: Couldn't create framebuffer: plane object %d of %zu\n", plane.m_nObject,
                       pDesc->m_vecObjects.size());
            return 0;
        }
    int64 rgImported[4] = {-1, -1, -1, -1};
    bool bImported = true;
    for (size_t i = 0; i < pDesc->m_vecObjects.size(); ++i) {
        rgImported[i] = FDToBufferObject(pDesc->m_vecObjects[i].m_nFD);
        if (rgImported[i] < 0)
            bImported = false;
    }
    uint32 unFramebuffer = 0;
    if (bImported) {
        uint32 rgHandles[4] = {}, rgPitches[4] = {}, rgOffsets[4] = {};
        uint64 rgModifiers[4] = {};
        for (size_t p = 0; p < pDesc->m_vecPlanes.size(); ++p) {
            const DRMFramePlane_t &plane = pDesc->m_vecPlanes[p];
            rgHandles[p] = (uint32)rgImported[plane.m_nObject];
            rgPitches[p] = plane.m_unPitch;
            rgOffsets[p] = plane.m_unOffset;
            rgModifiers[p] = pDesc->m_vecObjects[(size_t)plane.m_nObject].m_unModifier;
        }
        int nResult = m_pDRM->drmModeAddFB2WithModifiers(m_nFD, (uint32)nWidth, (uint32)nHeight, pDesc->m_unFourCC,
                                                         rgHandles, rgPitches, rgOffsets, rgModifiers, &unFramebuffer,
                                                         DRM_MODE_FB_MODIFIERS);
        if (nResult != 0) {
            LogMessage("CDRMDisplay: Couldn't create framebuffer: %s\n", ErrorText(nResult));
            unFramebuffer = 0;
        }
    }
    // The framebuffer holds its own references; the imported handles go at once.
    for (int64 nHandle : rgImported)
        if (nHandle > 0)
            DestroyBufferObject((uint32)nHandle);
    return unFramebuffer;
}

// ---------------------------------------------------------------------------------------------
// Overlay surface, video plane and cursor

SDL_Surface *CDRMDisplay::CreateSurface(int32 nWidth, int32 nHeight)
{
    if (m_vecPlanes.empty() || nWidth <= 0 || nHeight <= 0)
        return nullptr;
    DestroySurface();
    DRMPlane_t &plane = m_vecPlanes[k_EDRMPlaneUsageOverlay];
    m_pOverlayBuffer = CreateBuffer((uint32)nWidth, (uint32)nHeight, plane.m_unFormat);
    if (!m_pOverlayBuffer)
        return nullptr;
    if (!BMapBuffer(m_pOverlayBuffer)) {
        DestroySurface();
        return nullptr;
    }
    plane.m_unFramebuffer = m_pOverlayBuffer->m_unFramebuffer;
    plane.m_nSrcX = plane.m_nSrcY = 0;
    plane.m_nSrcW = nWidth;
    plane.m_nSrcH = nHeight;
    plane.m_nCrtcW = (int32)m_unWidth;
    plane.m_nCrtcH = (int32)m_unWidth * nHeight / nWidth;
    plane.m_nCrtcX = 0;
    plane.m_nCrtcY = (int32)m_unHeight - plane.m_nCrtcH;
    m_pOverlaySurface = SDL_CreateRGBSurfaceWithFormatFrom(m_pOverlayBuffer->m_pMapped, nWidth, nHeight, 32,
                                                           (int)m_pOverlayBuffer->m_unPitch,
                                                           SDLFormatForFourCC(plane.m_unFormat));
    if (!m_pOverlaySurface) {
        LogMessage("CDRMDisplay: Couldn't create surface %dx%d: %s\n", nWidth, nHeight, SDL_GetError());
        DestroySurface();
        return nullptr;
    }
    return m_pOverlaySurface;
}

void CDRMDisplay::DestroySurface()
{
    if (m_pOverlaySurface) {
        SDL_FreeSurface(m_pOverlaySurface);
        m_pOverlaySurface = nullptr;
    }
    if (m_pOverlayBuffer) {
        FreeBuffer(m_pOverlayBuffer);
        m_pOverlayBuffer = nullptr;
    }
}

void CDRMDisplay::SetVideoRect(int32 nSrcX, int32 nSrcY, int32 nSrcW, int32 nSrcH, int32 nDstX, int32 nDstY,
                               int32 nDstW, int32 nDstH)
{
    if (m_vecPlanes.empty())
        return;
    DRMPlane_t &plane = m_vecPlanes[k_EDRMPlaneUsageVideo];
    plane.m_nSrcX = nSrcX;
    plane.m_nSrcY = nSrcY;
    plane.m_nSrcW = nSrcW;
    plane.m_nSrcH = nSrcH;
    plane.m_nCrtcX = nDstX;
    plane.m_nCrtcY = nDstY;
    plane.m_nCrtcW = nDstW;
    plane.m_nCrtcH = nDstH;
}

void CDRMDisplay::SetVideoFramebuffer(uint32 unFramebuffer)
{
    if (m_vecPlanes.empty())
        return;
    m_vecPlanes[k_EDRMPlaneUsageVideo].m_unFramebuffer = unFramebuffer;
}

DRMCursor_t *CDRMDisplay::CreateCursor(SDL_Surface *pSurface, int32 nHotX, int32 nHotY)
{
    if (m_vecPlanes.empty() || !pSurface || pSurface->w <= 0 || pSurface->h <= 0)
        return nullptr;
    DRMCursor_t *pCursor = new DRMCursor_t;
    pCursor->m_nHotX = nHotX;
    pCursor->m_nHotY = nHotY;
    pCursor->m_pBuffer =
        CreateBuffer((uint32)pSurface->w, (uint32)pSurface->h, m_vecPlanes[k_EDRMPlaneUsageCursor].m_unFormat);
    if (!pCursor->m_pBuffer || !BMapBuffer(pCursor->m_pBuffer)) {
        FreeCursor(pCursor);
        return nullptr;
    }
    if (SDL_MUSTLOCK(pSurface))
        SDL_LockSurface(pSurface);
    // SDL2 premultiplies ARGB8888 only: convert into the buffer first, then premultiply there.
    void *pDst = pCursor->m_pBuffer->m_pMapped;
    int nDstPitch = (int)pCursor->m_pBuffer->m_unPitch;
    if (SDL_ConvertPixels(pSurface->w, pSurface->h, pSurface->format->format, pSurface->pixels, pSurface->pitch,
                          SDL_PIXELFORMAT_ARGB8888, pDst, nDstPitch) != 0 ||
        SDL_PremultiplyAlpha(pSurface->w, pSurface->h, SDL_PIXELFORMAT_ARGB8888, pDst, nDstPitch,
                             SDL_PIXELFORMAT_ARGB8888, pDst, nDstPitch) != 0)
        LogMessage("CDRMDisplay: Couldn't convert cursor image: %s\n", SDL_GetError());
    if (SDL_MUSTLOCK(pSurface))
        SDL_UnlockSurface(pSurface);
    UnmapBuffer(pCursor->m_pBuffer);
    return pCursor;
}

void CDRMDisplay::FreeCursor(DRMCursor_t *pCursor)
{
    if (!pCursor)
        return;
    // The host may delete the cursor on screen: unselect it (freeing its framebuffer switches
    // the plane off).
    if (pCursor == m_pCursor)
        m_pCursor = nullptr;
    FreeBuffer(pCursor->m_pBuffer);
    delete pCursor;
}

void CDRMDisplay::SetCursor(DRMCursor_t *pCursor)
{
    m_pCursor = pCursor;
    if (!pCursor || !m_bCursorShown || m_vecPlanes.empty() || !pCursor->m_pBuffer)
        return;
    DRMPlane_t &plane = m_vecPlanes[k_EDRMPlaneUsageCursor];
    plane.m_unFramebuffer = pCursor->m_pBuffer->m_unFramebuffer;
    plane.m_nSrcX = plane.m_nSrcY = 0;
    plane.m_nSrcW = (int32)pCursor->m_pBuffer->m_unWidth;
    plane.m_nSrcH = (int32)pCursor->m_pBuffer->m_unHeight;
    plane.m_nCrtcW = plane.m_nCrtcH = (int32)pCursor->m_pBuffer->m_unWidth;
    UpdateCursorPlane();
}

void CDRMDisplay::HideCursor()
{
    if (!m_vecPlanes.empty())
        m_vecPlanes[k_EDRMPlaneUsageCursor].m_unFramebuffer = 0;
    m_bCursorShown = false;
}

void CDRMDisplay::ShowCursor()
{
    m_bCursorShown = true;
    SetCursor(m_pCursor);
}

void CDRMDisplay::SetCursorPosition(float flX, float flY)
{
    if (m_vecPlanes.empty())
        return;
    // The picture the pointer moves over: the Video plane's while it shows one; otherwise the
    // rectangle the player draws software-decoded frames into (the plane's rectangle is then
    // empty or left over from frames that are gone).
    const DRMPlane_t &video = m_vecPlanes[k_EDRMPlaneUsageVideo];
    int32 nAreaX = video.m_nCrtcX, nAreaY = video.m_nCrtcY, nAreaW = video.m_nCrtcW, nAreaH = video.m_nCrtcH;
    if (!video.m_unFramebuffer && m_bCursorAreaSet) {
        nAreaX = m_nCursorAreaX;
        nAreaY = m_nCursorAreaY;
        nAreaW = m_nCursorAreaW;
        nAreaH = m_nCursorAreaH;
    }
    int32 nX = nAreaX + (int32)((float)nAreaW * flX);
    int32 nY = nAreaY + (int32)((float)nAreaH * flY);
    if (nX == m_nCursorX && nY == m_nCursorY)
        return;
    m_nCursorX = nX;
    m_nCursorY = nY;
    UpdateCursorPlane();
}

void CDRMDisplay::SetCursorArea(int32 nX, int32 nY, int32 nWidth, int32 nHeight)
{
    m_bCursorAreaSet = true;
    m_nCursorAreaX = nX;
    m_nCursorAreaY = nY;
    m_nCursorAreaW = nWidth;
    m_nCursorAreaH = nHeight;
}

void CDRMDisplay::UpdateCursorPlane()
{
    if (!m_pCursor || !m_bCursorShown || m_vecPlanes.empty())
        return;
    DRMPlane_t &plane = m_vecPlanes[k_EDRMPlaneUsageCursor];
    plane.m_nCrtcX = m_nCursorX - m_pCursor->m_nHotX;
    plane.m_nCrtcY = m_nCursorY - m_pCursor->m_nHotY;
}

// ---------------------------------------------------------------------------------------------
// The player's cursor API

bool BDRMDisplaySupported() { return true; }

void DRMDisplay_Shutdown() {}

DRMCursor_t *DRMDisplay_CreateCursor(SDL_Surface *pSurface, int nHotX, int nHotY)
{
    if (!pSurface || !CDRMDisplay::BIsAvailable(true))
        return nullptr;
    return CDRMDisplay::GetInstance()->CreateCursor(pSurface, nHotX, nHotY);
}

bool DRMDisplay_SetCursor(DRMCursor_t *pCursor)
{
    if (!CDRMDisplay::BIsAvailable(true))
        return false;
    CDRMDisplay::GetInstance()->SetCursor(pCursor);
    return true;
}

bool DRMDisplay_HideCursor()
{
    if (!CDRMDisplay::BIsAvailable(true))
        return false;
    CDRMDisplay::GetInstance()->HideCursor();
    return true;
}

bool DRMDisplay_ShowCursor()
{
    if (!CDRMDisplay::BIsAvailable(true))
        return false;
    CDRMDisplay::GetInstance()->ShowCursor();
    return true;
}

bool DRMDisplay_SetCursorPosition(float flX, float flY)
{
    if (!CDRMDisplay::BIsAvailable(true))
        return false;
    CDRMDisplay::GetInstance()->SetCursorPosition(flX, flY);
    return true;
}

bool DRMDisplay_SetCursorArea(int nX, int nY, int nWidth, int nHeight)
{
    if (!CDRMDisplay::BIsAvailable(true))
        return false;
    CDRMDisplay::GetInstance()->SetCursorArea(nX, nY, nWidth, nHeight);
    return true;
}

void DRMDisplay_FreeCursor(DRMCursor_t *pCursor)
{
    if (!CDRMDisplay::BIsAvailable(true))
        return;
    CDRMDisplay::GetInstance()->FreeCursor(pCursor);
}
