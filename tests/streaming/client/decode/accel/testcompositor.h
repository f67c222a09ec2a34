// A small Wayland compositor for tests, on libwayland-server: wl_compositor with wl_surface,
// paneo_xwayland and zwp_linux_dmabuf_v1 (scripted NV12 modifiers, params add / create_immed /
// destroy). It records what its clients ask and releases buffers on command. Its event loop runs
// on a thread of its own; every look at its state goes through Run, on that thread.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct wl_display;
struct wl_event_source;
struct wl_resource;

struct TestCompositorScript
{
    bool m_bCompositor = true;
    bool m_bXWayland = true;
    bool m_bDmabuf = true;
    // (format, modifier) pairs announced at every zwp_linux_dmabuf_v1 bind.
    std::vector<std::pair<uint32_t, uint64_t>> m_vecModifiers;
};

struct TestPlane
{
    uint32_t m_unIndex = 0, m_unOffset = 0, m_unStride = 0;
    uint64_t m_unModifier = 0;
    ino_t m_unInode = 0; // the file behind the descriptor the client passed
};

struct TestBuffer
{
    uint32_t m_unID = 0; // protocol object id
    int32_t m_nWidth = 0, m_nHeight = 0;
    uint32_t m_unFormat = 0, m_unFlags = 0;
    std::vector<TestPlane> m_vecPlanes;
    bool m_bDestroyed = false;
};

struct TestCompositorRecord
{
    int m_cClients = 0;         // connections made
    int m_cClientsAlive = 0;    // connections still open
    std::vector<std::pair<std::string, uint32_t>> m_vecBinds; // interface and version bound
    int m_cSurfaces = 0, m_cSurfacesAlive = 0;
    uint32_t m_unSurfaceID = 0;        // the last surface made
    uint32_t m_unOverrideSurfaceID = 0; // the surface named by override_window_content
    uint32_t m_unOverrideWindow = 0;
    int m_cCommits = 0;
    std::vector<uint32_t> m_vecCommittedBuffers; // index in m_vecBuffers of the buffer of each commit with one
    std::vector<std::vector<int32_t>> m_vecDamage;
    int m_cParamsAlive = 0;
    std::vector<TestBuffer> m_vecBuffers; // in creation order
    int LiveBuffers() const
    {
        int n = 0;
        for (const TestBuffer &b : m_vecBuffers)
            n += !b.m_bDestroyed;
        return n;
    }
};

class CTestCompositor
{
public:
    CTestCompositor() = default;
    ~CTestCompositor() { Stop(); }

    // Listens on sName in $XDG_RUNTIME_DIR and starts the loop thread.
    bool BStart(const std::string &sName, const TestCompositorScript &script);
    void Stop();

    // Runs fn on the compositor's thread and waits for it.
    void Run(const std::function<void()> &fn);
    TestCompositorRecord Snapshot();
    // Sends wl_buffer.release for the i-th buffer made (ignored when it is gone).
    void ReleaseBuffer(size_t i);
    // Releases the i-th buffer made and, in the same flush, ends the client with a protocol error
    // on it and closes its connection: the release is then still queued when the client's
    // connection breaks.
    void ReleaseBufferThenFail(size_t i);
    // Polls the record until pred holds (bounded: 60 s, a busy machine); false on the bound.
    bool BWaitFor(const std::function<bool(const TestCompositorRecord &)> &pred);

    // Handlers of the protocol objects (compositor thread).
    TestCompositorRecord m_Record;
    TestCompositorScript m_Script;
    std::map<uint32_t, wl_resource *> m_mapBuffers; // live buffers by id
    uint32_t m_unPendingBuffer = 0;

private:
    static int OnWake(int fd, uint32_t mask, void *pData);
    void Loop();

    wl_display *m_pDisplay = nullptr;
    wl_event_source *m_pWakeSource = nullptr;
    int m_fdWake = -1;
    bool m_bStop = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::function<void()>> m_vecTasks;
    uint64_t m_unTasksPosted = 0, m_unTasksDone = 0;
};
