// The test compositor's protocol objects and event loop.
#include "testcompositor.h"

#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <wayland-server.h>

#include "linux-dmabuf-unstable-v1-server-protocol.h"
#include "paneo-xwayland-server-protocol.h"

namespace
{
CTestCompositor *Self(wl_resource *pResource)
{
    return static_cast<CTestCompositor *>(wl_resource_get_user_data(pResource));
}

void DestroyResource(wl_client *, wl_resource *pResource) { wl_resource_destroy(pResource); }

// wl_buffer
void OnBufferGone(wl_resource *pResource)
{
    CTestCompositor *p = Self(pResource);
    uint32_t unID = wl_resource_get_id(pResource);
    p->m_mapBuffers.erase(unID);
    for (TestBuffer &b : p->m_Record.m_vecBuffers)
        if (b.m_unID == unID && !b.m_bDestroyed)
            b.m_bDestroyed = true;
}
const struct wl_buffer_interface s_BufferImpl = {&DestroyResource};

// wl_surface
void SurfaceAttach(wl_client *, wl_resource *pResource, wl_resource *pBuffer, int32_t, int32_t)
{
    Self(pResource)->m_unPendingBuffer = pBuffer ? wl_resource_get_id(pBuffer) : 0;
}
void SurfaceDamage(wl_client *, wl_resource *pResource, int32_t x, int32_t y, int32_t w, int32_t h)
{
    Self(pResource)->m_Record.m_vecDamage.push_back({x, y, w, h});
}
void SurfaceCommit(wl_client *, wl_resource *pResource)
{
    CTestCompositor *p = Self(pResource);
    ++p->m_Record.m_cCommits;
    if (p->m_unPendingBuffer) {
        // Object ids are reused once freed: the live record with that id.
        for (size_t i = p->m_Record.m_vecBuffers.size(); i-- > 0;) {
            if (p->m_Record.m_vecBuffers[i].m_unID == p->m_unPendingBuffer && !p->m_Record.m_vecBuffers[i].m_bDestroyed) {
                p->m_Record.m_vecCommittedBuffers.push_back((uint32_t)i);
                break;
            }
        }
    }
    p->m_unPendingBuffer = 0;
}
void OnSurfaceGone(wl_resource *pResource) { --Self(pResource)->m_Record.m_cSurfacesAlive; }
struct wl_surface_interface MakeSurfaceImpl()
{
    struct wl_surface_interface impl = {};
    impl.destroy = &DestroyResource;
    impl.attach = &SurfaceAttach;
    impl.damage = &SurfaceDamage;
    impl.commit = &SurfaceCommit;
    return impl;
}
const struct wl_surface_interface s_SurfaceImpl = MakeSurfaceImpl();

// wl_compositor
void CreateSurface(wl_client *pClient, wl_resource *pResource, uint32_t unID)
{
    CTestCompositor *p = Self(pResource);
    wl_resource *pSurface = wl_resource_create(pClient, &wl_surface_interface, wl_resource_get_version(pResource), unID);
    wl_resource_set_implementation(pSurface, &s_SurfaceImpl, p, &OnSurfaceGone);
    ++p->m_Record.m_cSurfaces;
    ++p->m_Record.m_cSurfacesAlive;
    p->m_Record.m_unSurfaceID = unID;
}
const struct wl_compositor_interface s_CompositorImpl = {&CreateSurface, nullptr};

// paneo_xwayland
void OverrideWindowContent(wl_client *, wl_resource *pResource, wl_resource *pSurface, uint32_t unWindow)
{
    CTestCompositor *p = Self(pResource);
    p->m_Record.m_unOverrideSurfaceID = pSurface ? wl_resource_get_id(pSurface) : 0;
    p->m_Record.m_unOverrideWindow = unWindow;
}
const struct paneo_xwayland_interface s_XWaylandImpl = {&DestroyResource, &OverrideWindowContent};

// zwp_linux_buffer_params_v1
void ParamsAdd(wl_client *, wl_resource *pResource, int32_t fd, uint32_t unIndex, uint32_t unOffset,
               uint32_t unStride, uint32_t unHi, uint32_t unLo)
{
    CTestCompositor *p = Self(pResource);
    TestPlane plane;
    plane.m_unIndex = unIndex;
    plane.m_unOffset = unOffset;
    plane.m_unStride = unStride;
    plane.m_unModifier = ((uint64_t)unHi << 32) | unLo;
    struct stat st = {};
    if (fstat(fd, &st) == 0)
        plane.m_unInode = st.st_ino;
    close(fd);
    // The planes of the params object being filled: the last buffer record without an id.
    if (p->m_Record.m_vecBuffers.empty() || p->m_Record.m_vecBuffers.back().m_unID != 0)
        p->m_Record.m_vecBuffers.emplace_back();
    p->m_Record.m_vecBuffers.back().m_vecPlanes.push_back(plane);
}
void ParamsCreate(wl_client *, wl_resource *pResource, int32_t, int32_t, uint32_t, uint32_t)
{
    zwp_linux_buffer_params_v1_send_failed(pResource);
}
void ParamsCreateImmed(wl_client *pClient, wl_resource *pResource, uint32_t unBufferID, int32_t nWidth,
                       int32_t nHeight, uint32_t unFormat, uint32_t unFlags)
{
    CTestCompositor *p = Self(pResource);
    if (p->m_Record.m_vecBuffers.empty() || p->m_Record.m_vecBuffers.back().m_unID != 0)
        p->m_Record.m_vecBuffers.emplace_back();
    TestBuffer &b = p->m_Record.m_vecBuffers.back();
    b.m_unID = unBufferID;
    b.m_nWidth = nWidth;
    b.m_nHeight = nHeight;
    b.m_unFormat = unFormat;
    b.m_unFlags = unFlags;
    wl_resource *pBuffer = wl_resource_create(pClient, &wl_buffer_interface, 1, unBufferID);
    wl_resource_set_implementation(pBuffer, &s_BufferImpl, p, &OnBufferGone);
    p->m_mapBuffers[unBufferID] = pBuffer;
}
void OnParamsGone(wl_resource *pResource) { --Self(pResource)->m_Record.m_cParamsAlive; }
const struct zwp_linux_buffer_params_v1_interface s_ParamsImpl = {&DestroyResource, &ParamsAdd, &ParamsCreate,
                                                                  &ParamsCreateImmed};

// zwp_linux_dmabuf_v1
void CreateParams(wl_client *pClient, wl_resource *pResource, uint32_t unID)
{
    CTestCompositor *p = Self(pResource);
    wl_resource *pParams =
        wl_resource_create(pClient, &zwp_linux_buffer_params_v1_interface, wl_resource_get_version(pResource), unID);
    wl_resource_set_implementation(pParams, &s_ParamsImpl, p, &OnParamsGone);
    ++p->m_Record.m_cParamsAlive;
}
const struct zwp_linux_dmabuf_v1_interface s_DmabufImpl = {&DestroyResource, &CreateParams, nullptr, nullptr};

template <typename Impl>
void BindGlobal(wl_client *pClient, void *pData, uint32_t unVersion, uint32_t unID, const wl_interface *pInterface,
                const Impl *pImpl)
{
    CTestCompositor *p = static_cast<CTestCompositor *>(pData);
    wl_resource *pResource = wl_resource_create(pClient, pInterface, (int)unVersion, unID);
    wl_resource_set_implementation(pResource, pImpl, p, nullptr);
    p->m_Record.m_vecBinds.emplace_back(pInterface->name, unVersion);
    if (pInterface == &zwp_linux_dmabuf_v1_interface) {
        for (auto &[unFormat, unModifier] : p->m_Script.m_vecModifiers) {
            zwp_linux_dmabuf_v1_send_format(pResource, unFormat);
            zwp_linux_dmabuf_v1_send_modifier(pResource, unFormat, (uint32_t)(unModifier >> 32),
                                              (uint32_t)(unModifier & 0xffffffffu));
        }
    }
}
void BindCompositor(wl_client *c, void *d, uint32_t v, uint32_t id)
{
    BindGlobal(c, d, v, id, &wl_compositor_interface, &s_CompositorImpl);
}
void BindXWayland(wl_client *c, void *d, uint32_t v, uint32_t id)
{
    BindGlobal(c, d, v, id, &paneo_xwayland_interface, &s_XWaylandImpl);
}
void BindDmabuf(wl_client *c, void *d, uint32_t v, uint32_t id)
{
    BindGlobal(c, d, v, id, &zwp_linux_dmabuf_v1_interface, &s_DmabufImpl);
}

struct ClientListener_t
{
    wl_listener m_Created;
    CTestCompositor *m_pSelf;
};
struct ClientGone_t
{
    wl_listener m_Destroyed;
    CTestCompositor *m_pSelf;
};
void OnClientGone(wl_listener *pListener, void *)
{
    ClientGone_t *pGone = wl_container_of(pListener, pGone, m_Destroyed);
    --pGone->m_pSelf->m_Record.m_cClientsAlive;
    delete pGone;
}
ClientListener_t s_ClientListener;
void OnClientCreated(wl_listener *pListener, void *pData)
{
    ClientListener_t *pSelf = wl_container_of(pListener, pSelf, m_Created);
    ++pSelf->m_pSelf->m_Record.m_cClients;
    ++pSelf->m_pSelf->m_Record.m_cClientsAlive;
    ClientGone_t *pGone = new ClientGone_t;
    pGone->m_pSelf = pSelf->m_pSelf;
    pGone->m_Destroyed.notify = &OnClientGone;
    wl_client_add_destroy_listener(static_cast<wl_client *>(pData), &pGone->m_Destroyed);
}
}

bool CTestCompositor::BStart(const std::string &sName, const TestCompositorScript &script)
{
    m_Script = script;
    m_pDisplay = wl_display_create();
    if (!m_pDisplay)
        return false;
    if (wl_display_add_socket(m_pDisplay, sName.c_str()) != 0)
        return false;
    s_ClientListener.m_pSelf = this;
    s_ClientListener.m_Created.notify = &OnClientCreated;
    wl_display_add_client_created_listener(m_pDisplay, &s_ClientListener.m_Created);
    // Higher versions than the client asks for, as a real compositor would offer.
    if (script.m_bCompositor)
        wl_global_create(m_pDisplay, &wl_compositor_interface, 4, this, &BindCompositor);
    if (script.m_bXWayland)
        wl_global_create(m_pDisplay, &paneo_xwayland_interface, 1, this, &BindXWayland);
    if (script.m_bDmabuf)
        wl_global_create(m_pDisplay, &zwp_linux_dmabuf_v1_interface, 3, this, &BindDmabuf);
    m_fdWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_pWakeSource =
        wl_event_loop_add_fd(wl_display_get_event_loop(m_pDisplay), m_fdWake, WL_EVENT_READABLE, &OnWake, this);
    m_bStop = false;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void CTestCompositor::Stop()
{
    if (m_thread.joinable()) {
        Run([this] { m_bStop = true; });
        m_thread.join();
    }
    if (m_pDisplay) {
        if (m_pWakeSource)
            wl_event_source_remove(m_pWakeSource);
        m_pWakeSource = nullptr;
        wl_display_destroy_clients(m_pDisplay);
        wl_display_destroy(m_pDisplay);
        m_pDisplay = nullptr;
    }
    if (m_fdWake >= 0)
        close(m_fdWake);
    m_fdWake = -1;
}

int CTestCompositor::OnWake(int fd, uint32_t, void *pData)
{
    CTestCompositor *p = static_cast<CTestCompositor *>(pData);
    uint64_t unValue;
    while (read(fd, &unValue, sizeof(unValue)) == (ssize_t)sizeof(unValue)) {
    }
    std::vector<std::function<void()>> vecTasks;
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        vecTasks.swap(p->m_vecTasks);
    }
    for (auto &fn : vecTasks)
        fn();
    wl_display_flush_clients(p->m_pDisplay);
    {
        std::lock_guard<std::mutex> lock(p->m_mutex);
        p->m_unTasksDone += vecTasks.size();
    }
    p->m_cv.notify_all();
    return 0;
}

void CTestCompositor::Loop()
{
    wl_event_loop *pLoop = wl_display_get_event_loop(m_pDisplay);
    while (!m_bStop) {
        wl_display_flush_clients(m_pDisplay);
        wl_event_loop_dispatch(pLoop, -1);
    }
}

void CTestCompositor::Run(const std::function<void()> &fn)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_vecTasks.push_back(fn);
    uint64_t unTicket = ++m_unTasksPosted;
    uint64_t unOne = 1;
    if (write(m_fdWake, &unOne, sizeof(unOne)) != (ssize_t)sizeof(unOne))
        return;
    m_cv.wait(lock, [&] { return m_unTasksDone >= unTicket; });
}

TestCompositorRecord CTestCompositor::Snapshot()
{
    TestCompositorRecord record;
    Run([&] { record = m_Record; });
    return record;
}

void CTestCompositor::ReleaseBuffer(size_t i)
{
    Run([&] {
        if (i >= m_Record.m_vecBuffers.size())
            return;
        auto it = m_mapBuffers.find(m_Record.m_vecBuffers[i].m_unID);
        if (it != m_mapBuffers.end() && !m_Record.m_vecBuffers[i].m_bDestroyed)
            wl_buffer_send_release(it->second);
    });
}

void CTestCompositor::ReleaseBufferThenFail(size_t i)
{
    Run([&] {
        if (i >= m_Record.m_vecBuffers.size())
            return;
        auto it = m_mapBuffers.find(m_Record.m_vecBuffers[i].m_unID);
        if (it == m_mapBuffers.end() || m_Record.m_vecBuffers[i].m_bDestroyed)
            return;
        wl_buffer_send_release(it->second);
        wl_resource_post_error(it->second, 0, "the test compositor gives up on this client");
        // As a compositor does with a client in error: the rest goes out and the connection closes.
        wl_client *pClient = wl_resource_get_client(it->second);
        wl_display_flush_clients(m_pDisplay);
        wl_client_destroy(pClient);
    });
}

bool CTestCompositor::BWaitFor(const std::function<bool(const TestCompositorRecord &)> &pred)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred(Snapshot())) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
