// Run-time loading of the Wayland client library.
#include "streaming/client/decode/accel/waylandinterface.h"

#include <SDL.h>

#include "kbase/dbg.h"
#include "kbase/modules.h"

WaylandClientFunctions_t g_WaylandClient;

namespace
{
// The SDL library this program runs on; the client library is opened through SDL's loader, so
// SDL itself must be loadable first.
const char k_szSDLLibrary[] = "libSDL2-2.0.so.0";
const char k_szWaylandClientLibrary[] = "libwayland-client.so.0";

const char *s_pszLibrary = k_szWaylandClientLibrary;
int s_nUseCount = 0;
void *s_hLibrary = nullptr;
bool s_bSDLChecked = false;
bool s_bSDLLoadable = false;
}

int GetWaylandClientUseCountForTesting() { return s_nUseCount; }

void SetWaylandClientLibraryForTesting(const char *pszPath)
{
    s_pszLibrary = pszPath ? pszPath : k_szWaylandClientLibrary;
}

bool LoadWaylandClient()
{
    if (!s_bSDLChecked) {
        s_bSDLChecked = true;
        HMODULE_KL hSDL = LoadModule(k_szSDLLibrary, LOAD_MODULE_QUIET);
        s_bSDLLoadable = hSDL != nullptr;
        AssertMsg(s_bSDLLoadable, "Failed to load \"%s\"", k_szSDLLibrary);
    }
    if (!s_bSDLLoadable)
        return false;

    if (s_nUseCount++ > 0)
        return true;

    s_hLibrary = SDL_LoadObject(s_pszLibrary);
    if (!s_hLibrary) {
        UnloadWaylandClient();
        return false;
    }
#define KL_WAYLAND_LOAD(name)                                                                                         \
    g_WaylandClient.name = reinterpret_cast<decltype(g_WaylandClient.name)>(SDL_LoadFunction(s_hLibrary, #name));
    KL_WAYLAND_CORE_FUNCTIONS(KL_WAYLAND_LOAD)
    KL_WAYLAND_OTHER_FUNCTIONS(KL_WAYLAND_LOAD)
    KL_WAYLAND_INTERFACES(KL_WAYLAND_LOAD)
#undef KL_WAYLAND_LOAD
    // Every core entry point is needed, and of the rest what the compositor accelerator uses.
    bool bOK = true;
#define KL_WAYLAND_CHECK(name) bOK = bOK && g_WaylandClient.name != nullptr;
    KL_WAYLAND_CORE_FUNCTIONS(KL_WAYLAND_CHECK)
    KL_WAYLAND_CHECK(wl_proxy_marshal_constructor)
    KL_WAYLAND_CHECK(wl_surface_interface)
    KL_WAYLAND_CHECK(wl_buffer_interface)
    KL_WAYLAND_CHECK(wl_registry_interface)
    KL_WAYLAND_CHECK(wl_compositor_interface)
#undef KL_WAYLAND_CHECK
    if (!bOK) {
        UnloadWaylandClient();
        return false;
    }
    SDL_ClearError();
    return true;
}

void UnloadWaylandClient()
{
    if (s_nUseCount <= 0)
        return;
    if (--s_nUseCount > 0)
        return;
    g_WaylandClient = WaylandClientFunctions_t();
    if (s_hLibrary) {
        SDL_UnloadObject(s_hLibrary);
        s_hLibrary = nullptr;
    }
}
