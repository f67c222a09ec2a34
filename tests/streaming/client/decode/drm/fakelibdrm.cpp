// Our stand-in for libdrm.so.2: the entry points the DRM display looks up, serving the scripted
// device of fakedrm.h. Built as a shared library that tests load by path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <xf86drm.h>
#include <xf86drmMode.h>

#include "fakedrm.h"

struct _drmModeAtomicReq
{
    std::vector<std::tuple<uint32_t, uint32_t, uint64_t>> m_vecItems;
};

namespace
{
FakeDRMState g_State;

std::string Format(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *pszFormat, ...)
{
    char sz[512];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(sz, sizeof(sz), pszFormat, args);
    va_end(args);
    return sz;
}

void Log(const std::string &s) { g_State.m_vecLog.push_back(s); }

// Property ids: plane id x 100 + slot; slot 0 is "type", 1 to 10 the plane state names.
const char *const k_rgszProps[] = {"type",   "FB_ID",  "CRTC_ID", "CRTC_X", "CRTC_Y", "CRTC_W",
                                   "CRTC_H", "SRC_X", "SRC_Y",   "SRC_W",  "SRC_H"};
const int k_nProps = 11;

void EnsurePaths()
{
    for (FakeDRMDevice &dev : g_State.m_vecDevices)
        if (dev.m_sPath.empty()) {
            // In the run's temporary folder, where a file that a test failed to remove is found.
            const char *pszTmp = getenv("TMPDIR");
            std::string sPath = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/kl-fakedrm-XXXXXX";
            int fd = mkstemp(sPath.data());
            if (fd >= 0)
                close(fd);
            dev.m_sPath = sPath;
        }
}

FakeDRMDevice *DeviceOf(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return nullptr;
    for (FakeDRMDevice &dev : g_State.m_vecDevices) {
        struct stat stDev;
        if (!dev.m_sPath.empty() && stat(dev.m_sPath.c_str(), &stDev) == 0 && stDev.st_ino == st.st_ino &&
            stDev.st_dev == st.st_dev)
            return &dev;
    }
    return nullptr;
}

template <class T> T *Alloc() { return static_cast<T *>(calloc(1, sizeof(T))); }
template <class T> T *AllocArray(size_t n) { return static_cast<T *>(calloc(n ? n : 1, sizeof(T))); }

FakeDRMCrtc *FindCrtc(FakeDRMDevice *pDev, uint32_t id)
{
    for (FakeDRMCrtc &c : pDev->m_vecCrtcs)
        if (c.m_unID == id)
            return &c;
    return nullptr;
}

FakeDRMPlane *FindPlane(FakeDRMDevice *pDev, uint32_t id)
{
    for (FakeDRMPlane &p : pDev->m_vecPlanes)
        if (p.m_unID == id)
            return &p;
    return nullptr;
}

// The ids of a list of scripted objects, in a calloc'd array as libdrm returns them.
template <class T> uint32_t *IDsOf(const std::vector<T> &vec)
{
    uint32_t *p = AllocArray<uint32_t>(vec.size());
    for (size_t i = 0; i < vec.size(); ++i)
        p[i] = vec[i].m_unID;
    return p;
}

// Both framebuffer calls: logged with the planes named (and their modifiers when given).
int AddFramebuffer(const char *pszCall, uint32_t width, uint32_t height, uint32_t pixel_format,
                   const uint32_t bo_handles[4], const uint32_t pitches[4], const uint32_t offsets[4],
                   const uint64_t *modifier, uint32_t *buf_id, uint32_t flags)
{
    uint32_t id = g_State.m_unNextFramebuffer++;
    std::string s = Format("%s %u %ux%u %.4s flags %u", pszCall, id, width, height, (const char *)&pixel_format, flags);
    for (int i = 0; i < 4 && bo_handles[i]; ++i)
        s += modifier ? Format(" [%u %u %u 0x%llx]", bo_handles[i], pitches[i], offsets[i],
                               (unsigned long long)modifier[i])
                      : Format(" [%u %u %u]", bo_handles[i], pitches[i], offsets[i]);
    Log(s);
    g_State.m_setFramebuffers.insert(id);
    *buf_id = id;
    return 0;
}

std::string PropName(uint32_t unProp)
{
    uint32_t slot = unProp % 100;
    return slot < (uint32_t)k_nProps ? k_rgszProps[slot] : "?";
}
}

extern "C" __attribute__((visibility("default"))) FakeDRMState *FakeDRM_State() { return &g_State; }

extern "C" {

int drmGetDevices2(uint32_t, drmDevicePtr devices[], int max_devices)
{
    EnsurePaths();
    int nCount = (int)g_State.m_vecDevices.size();
    if (!devices)
        return nCount;
    int n = nCount < max_devices ? nCount : max_devices;
    for (int i = 0; i < n; ++i) {
        drmDevicePtr p = Alloc<drmDevice>();
        p->nodes = AllocArray<char *>(DRM_NODE_MAX);
        if (g_State.m_vecDevices[(size_t)i].m_bPrimaryNode) {
            p->available_nodes = 1 << DRM_NODE_PRIMARY;
            p->nodes[DRM_NODE_PRIMARY] = strdup(g_State.m_vecDevices[(size_t)i].m_sPath.c_str());
        }
        p->bustype = DRM_BUS_PLATFORM;
        devices[i] = p;
    }
    return n;
}

void drmFreeDevices(drmDevicePtr devices[], int count)
{
    for (int i = 0; i < count; ++i) {
        if (!devices[i])
            continue;
        for (int n = 0; n < DRM_NODE_MAX; ++n)
            free(devices[i]->nodes[n]);
        free(devices[i]->nodes);
        free(devices[i]);
    }
}

int drmSetMaster(int)
{
    Log("SetMaster");
    return 0;
}

int drmSetClientCap(int, uint64_t capability, uint64_t value)
{
    Log(Format("ClientCap %llu %llu", (unsigned long long)capability, (unsigned long long)value));
    return 0;
}

drmModeResPtr drmModeGetResources(int fd)
{
    FakeDRMDevice *pDev = DeviceOf(fd);
    if (!pDev)
        return nullptr;
    drmModeResPtr p = Alloc<drmModeRes>();
    p->count_crtcs = (int)pDev->m_vecCrtcs.size();
    p->crtcs = IDsOf(pDev->m_vecCrtcs);
    p->count_connectors = (int)pDev->m_vecConnectors.size();
    p->connectors = IDsOf(pDev->m_vecConnectors);
    p->count_encoders = (int)pDev->m_vecEncoders.size();
    p->encoders = IDsOf(pDev->m_vecEncoders);
    return p;
}

void drmModeFreeResources(drmModeResPtr ptr)
{
    if (!ptr)
        return;
    free(ptr->crtcs);
    free(ptr->connectors);
    free(ptr->encoders);
    free(ptr->fbs);
    free(ptr);
}

drmModeConnectorPtr drmModeGetConnector(int fd, uint32_t connectorId)
{
    FakeDRMDevice *pDev = DeviceOf(fd);
    if (!pDev)
        return nullptr;
    for (const FakeDRMConnector &c : pDev->m_vecConnectors) {
        if (c.m_unID != connectorId)
            continue;
        drmModeConnectorPtr p = Alloc<drmModeConnector>();
        p->connector_id = c.m_unID;
        p->encoder_id = c.m_unEncoder;
        p->connection = (drmModeConnection)c.m_unConnection;
        p->count_modes = (int)c.m_vecModes.size();
        p->modes = AllocArray<drmModeModeInfo>(c.m_vecModes.size());
        for (size_t i = 0; i < c.m_vecModes.size(); ++i)
            p->modes[i] = c.m_vecModes[i];
        p->count_encoders = 1;
        p->encoders = AllocArray<uint32_t>(1);
        p->encoders[0] = c.m_unEncoder;
        return p;
    }
    errno = ENOENT;
    return nullptr;
}

void drmModeFreeConnector(drmModeConnectorPtr ptr)
{
    if (!ptr)
        return;
    free(ptr->modes);
    free(ptr->encoders);
    free(ptr->props);
    free(ptr->prop_values);
    free(ptr);
}

drmModeEncoderPtr drmModeGetEncoder(int fd, uint32_t encoder_id)
{
    FakeDRMDevice *pDev = DeviceOf(fd);
    if (!pDev)
        return nullptr;
    for (const FakeDRMEncoder &e : pDev->m_vecEncoders)
        if (e.m_unID == encoder_id) {
            drmModeEncoderPtr p = Alloc<drmModeEncoder>();
            p->encoder_id = e.m_unID;
            p->crtc_id = e.m_unCrtc;
            return p;
        }
    errno = ENOENT;
    return nullptr;
}

void drmModeFreeEncoder(drmModeEncoderPtr ptr) { free(ptr); }

drmModeCrtcPtr drmModeGetCrtc(int fd, uint32_t crtcId)
{
    FakeDRMDevice *pDev = DeviceOf(fd);
    FakeDRMCrtc *pCrtc = pDev ? FindCrtc(pDev, crtcId) : nullptr;
    if (!pCrtc) {
        errno = ENOENT;
        return nullptr;
    }
    drmModeCrtcPtr p = Alloc<drmModeCrtc>();
    p->crtc_id = pCrtc->m_unID;
    p->buffer_id = pCrtc->m_unFramebuffer;
    p->x = pCrtc->m_unX;
    p->y = pCrtc->m_unY;
    p->width = pCrtc->m_Mode.hdisplay;
    p->height = pCrtc->m_Mode.vdisplay;
    p->mode_valid = 1;
    p->mode = pCrtc->m_Mode;
    return p;
}

int drmModeSetCrtc(int fd, uint32_t crtcId, uint32_t bufferId, uint32_t x, uint32_t y, uint32_t *connectors, int count,
                   drmModeModeInfoPtr mode)
{
    FakeDRMDevice *pDev = DeviceOf(fd);
    FakeDRMCrtc *pCrtc = pDev ? FindCrtc(pDev, crtcId) : nullptr;
    Log(Format("SetCrtc crtc %u fb %u at %u,%u connector %u of %d mode %dx%d clock %u", crtcId, bufferId, x, y,
               count > 0 ? connectors[0] : 0, count, mode ? mode->hdisplay : 0, mode ? mode->vdisplay : 0,
               mode ? mode->clock : 0));
    if (!pCrtc)
        return -1;
    if (g_State.m_nSetCrtcResult != 0)
        return g_State.m_nSetCrtcResult;
    pCrtc->m_unX = x;
    pCrtc->m_unY = y;
    if (bufferId != 0xFFFFFFFFu)
        pCrtc->m_unFramebuffer = bufferId;
    if (mode)
        pCrtc->m_Mode = *mode;
    return 0;
}

void drmModeFreeCrtc(drmModeCrtcPtr ptr) { free(ptr); }

drmModePlaneResPtr drmModeGetPlaneResources(int fd)
{
    FakeDRMDevice *pDev = DeviceOf(fd);
    if (!pDev)
        return nullptr;
    drmModePlaneResPtr p = Alloc<drmModePlaneRes>();
    p->count_planes = (uint32_t)pDev->m_vecPlanes.size();
    p->planes = IDsOf(pDev->m_vecPlanes);
    return p;
}

void drmModeFreePlaneResources(drmModePlaneResPtr ptr)
{
    if (!ptr)
        return;
    free(ptr->planes);
    free(ptr);
}

drmModePlanePtr drmModeGetPlane(int fd, uint32_t plane_id)
{
    FakeDRMDevice *pDev = DeviceOf(fd);
    FakeDRMPlane *pPlane = pDev ? FindPlane(pDev, plane_id) : nullptr;
    if (!pPlane) {
        errno = ENOENT;
        return nullptr;
    }
    drmModePlanePtr p = Alloc<drmModePlane>();
    p->plane_id = pPlane->m_unID;
    p->possible_crtcs = pPlane->m_unPossibleCrtcs;
    p->count_formats = (uint32_t)pPlane->m_vecFormats.size();
    p->formats = AllocArray<uint32_t>(pPlane->m_vecFormats.size());
    for (size_t i = 0; i < pPlane->m_vecFormats.size(); ++i)
        p->formats[i] = pPlane->m_vecFormats[i];
    return p;
}

void drmModeFreePlane(drmModePlanePtr ptr)
{
    if (!ptr)
        return;
    free(ptr->formats);
    free(ptr);
}

drmModeObjectPropertiesPtr drmModeObjectGetProperties(int fd, uint32_t object_id, uint32_t object_type)
{
    FakeDRMDevice *pDev = DeviceOf(fd);
    FakeDRMPlane *pPlane = pDev ? FindPlane(pDev, object_id) : nullptr;
    if (!pPlane || object_type != DRM_MODE_OBJECT_PLANE) {
        errno = ENOENT;
        return nullptr;
    }
    drmModeObjectPropertiesPtr p = Alloc<drmModeObjectProperties>();
    p->props = AllocArray<uint32_t>(k_nProps);
    p->prop_values = AllocArray<uint64_t>(k_nProps);
    for (int slot = 0; slot < k_nProps; ++slot) {
        if (pPlane->m_setMissingProperties.count(k_rgszProps[slot]))
            continue;
        p->props[p->count_props] = pPlane->m_unID * 100 + (uint32_t)slot;
        p->prop_values[p->count_props] = slot == 0 ? pPlane->m_unType : 0;
        ++p->count_props;
    }
    return p;
}

void drmModeFreeObjectProperties(drmModeObjectPropertiesPtr ptr)
{
    if (!ptr)
        return;
    free(ptr->props);
    free(ptr->prop_values);
    free(ptr);
}

drmModePropertyPtr drmModeGetProperty(int, uint32_t propertyId)
{
    if (propertyId % 100 >= (uint32_t)k_nProps) {
        errno = ENOENT;
        return nullptr;
    }
    drmModePropertyPtr p = Alloc<drmModePropertyRes>();
    p->prop_id = propertyId;
    snprintf(p->name, sizeof(p->name), "%s", PropName(propertyId).c_str());
    return p;
}

void drmModeFreeProperty(drmModePropertyPtr ptr) { free(ptr); }

int drmModeAddFB2(int, uint32_t width, uint32_t height, uint32_t pixel_format, const uint32_t bo_handles[4],
                  const uint32_t pitches[4], const uint32_t offsets[4], uint32_t *buf_id, uint32_t flags)
{
    return AddFramebuffer("AddFB2", width, height, pixel_format, bo_handles, pitches, offsets, nullptr, buf_id, flags);
}

int drmModeAddFB2WithModifiers(int, uint32_t width, uint32_t height, uint32_t pixel_format,
                               const uint32_t bo_handles[4], const uint32_t pitches[4], const uint32_t offsets[4],
                               const uint64_t modifier[4], uint32_t *buf_id, uint32_t flags)
{
    return AddFramebuffer("AddFB2WithModifiers", width, height, pixel_format, bo_handles, pitches, offsets, modifier,
                          buf_id, flags);
}

int drmModeRmFB(int, uint32_t bufferId)
{
    Log(Format("RmFB %u", bufferId));
    return g_State.m_setFramebuffers.erase(bufferId) ? 0 : -ENOENT;
}

drmModeAtomicReqPtr drmModeAtomicAlloc(void) { return new _drmModeAtomicReq; }

void drmModeAtomicFree(drmModeAtomicReqPtr req) { delete req; }

int drmModeAtomicAddProperty(drmModeAtomicReqPtr req, uint32_t object_id, uint32_t property_id, uint64_t value)
{
    req->m_vecItems.emplace_back(object_id, property_id, value);
    return (int)req->m_vecItems.size();
}

int drmModeAtomicCommit(int, drmModeAtomicReqPtr req, uint32_t flags, void *)
{
    Log(Format("Commit %zu flags %u", req->m_vecItems.size(), flags));
    std::vector<FakeDRMCommitItem> vec;
    for (auto &[obj, prop, value] : req->m_vecItems)
        vec.push_back({obj, PropName(prop), value});
    g_State.m_vecCommits.push_back(std::move(vec));
    return g_State.m_nCommitResult;
}

int drmIoctl(int fd, unsigned long request, void *arg)
{
    switch (request) {
    case DRM_IOCTL_MODE_CREATE_DUMB: {
        drm_mode_create_dumb *p = static_cast<drm_mode_create_dumb *>(arg);
        uint32_t unAlign = g_State.m_unPitchAlign ? g_State.m_unPitchAlign : 1;
        uint32_t unPitch = (p->width * ((p->bpp + 7) / 8) + unAlign - 1) / unAlign * unAlign;
        FakeDRMDumb dumb = {p->width, p->height, unPitch, (uint64_t)unPitch * p->height, g_State.m_unNextOffset};
        g_State.m_unNextOffset += (dumb.m_unSize + 4095) / 4096 * 4096;
        if (ftruncate(fd, (off_t)g_State.m_unNextOffset) != 0)
            return -1;
        p->handle = g_State.m_unNextHandle++;
        p->pitch = unPitch;
        p->size = dumb.m_unSize;
        g_State.m_mapDumbs[p->handle] = dumb;
        Log(Format("CreateDumb %u %ux%u bpp %u", p->handle, p->width, p->height, p->bpp));
        return 0;
    }
    case DRM_IOCTL_MODE_MAP_DUMB: {
        drm_mode_map_dumb *p = static_cast<drm_mode_map_dumb *>(arg);
        auto it = g_State.m_mapDumbs.find(p->handle);
        if (it == g_State.m_mapDumbs.end()) {
            errno = ENOENT;
            return -1;
        }
        p->offset = it->second.m_unOffset;
        return 0;
    }
    case DRM_IOCTL_MODE_DESTROY_DUMB: {
        drm_mode_destroy_dumb *p = static_cast<drm_mode_destroy_dumb *>(arg);
        Log(Format("DestroyDumb %u", p->handle));
        if (g_State.m_mapDumbs.erase(p->handle) || g_State.m_setImportedHandles.erase(p->handle))
            return 0;
        errno = ENOENT;
        return -1;
    }
    case DRM_IOCTL_PRIME_FD_TO_HANDLE: {
        drm_prime_handle *p = static_cast<drm_prime_handle *>(arg);
        struct stat st;
        if (fstat(p->fd, &st) != 0) {
            errno = EBADF;
            return -1;
        }
        p->handle = g_State.m_unNextHandle++;
        g_State.m_setImportedHandles.insert(p->handle);
        Log(Format("Import %u", p->handle));
        return 0;
    }
    case DRM_IOCTL_PRIME_HANDLE_TO_FD:
        errno = ENOSYS;
        return -1;
    }
    errno = EINVAL;
    return -1;
}

} // extern "C"
