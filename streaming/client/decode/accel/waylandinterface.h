// The Wayland client library, loaded at run time: one process-wide table of its entry points and
// interface descriptions, counted by use. The program never links libwayland-client, so a machine
// without it still runs; the compositor accelerator then refuses.
#pragma once

#include <wayland-client-core.h>

// X(name): an entry point; D(name): a data symbol (an interface description).
#define KL_WAYLAND_CORE_FUNCTIONS(X)                                                                                  \
    X(wl_proxy_marshal)                                                                                                \
    X(wl_proxy_marshal_flags)                                                                                          \
    X(wl_proxy_create)                                                                                                 \
    X(wl_proxy_destroy)                                                                                                \
    X(wl_proxy_add_listener)                                                                                           \
    X(wl_proxy_set_user_data)                                                                                          \
    X(wl_proxy_get_user_data)                                                                                          \
    X(wl_proxy_get_version)                                                                                            \
    X(wl_proxy_get_id)                                                                                                 \
    X(wl_proxy_get_class)                                                                                              \
    X(wl_proxy_set_queue)                                                                                              \
    X(wl_display_connect)                                                                                              \
    X(wl_display_disconnect)                                                                                           \
    X(wl_display_get_fd)                                                                                               \
    X(wl_display_dispatch)                                                                                             \
    X(wl_display_dispatch_pending)                                                                                     \
    X(wl_display_flush)                                                                                                \
    X(wl_display_prepare_read)                                                                                         \
    X(wl_display_read_events)                                                                                          \
    X(wl_display_roundtrip)

#define KL_WAYLAND_OTHER_FUNCTIONS(X)                                                                                 \
    X(wl_proxy_marshal_constructor)                                                                                    \
    X(wl_proxy_marshal_constructor_versioned)

#define KL_WAYLAND_INTERFACES(D)                                                                                      \
    D(wl_seat_interface)                                                                                               \
    D(wl_surface_interface)                                                                                            \
    D(wl_shm_pool_interface)                                                                                           \
    D(wl_buffer_interface)                                                                                             \
    D(wl_registry_interface)                                                                                           \
    D(wl_shell_surface_interface)                                                                                      \
    D(wl_region_interface)                                                                                             \
    D(wl_pointer_interface)                                                                                            \
    D(wl_keyboard_interface)                                                                                           \
    D(wl_compositor_interface)                                                                                         \
    D(wl_output_interface)                                                                                             \
    D(wl_shell_interface)                                                                                              \
    D(wl_shm_interface)                                                                                                \
    D(wl_data_device_interface)                                                                                        \
    D(wl_data_source_interface)                                                                                        \
    D(wl_data_offer_interface)                                                                                         \
    D(wl_data_device_manager_interface)

struct WaylandClientFunctions_t
{
#define KL_WAYLAND_MEMBER_FN(name) decltype(&::name) name;
#define KL_WAYLAND_MEMBER_DATA(name) const struct wl_interface *name;
    KL_WAYLAND_CORE_FUNCTIONS(KL_WAYLAND_MEMBER_FN)
    KL_WAYLAND_OTHER_FUNCTIONS(KL_WAYLAND_MEMBER_FN)
    KL_WAYLAND_INTERFACES(KL_WAYLAND_MEMBER_DATA)
#undef KL_WAYLAND_MEMBER_FN
#undef KL_WAYLAND_MEMBER_DATA
};

// All null until the first successful LoadWaylandClient, and again after the last unload.
extern WaylandClientFunctions_t g_WaylandClient;

// Loads the library on the first use (true), or counts one more use of the loaded one. False when
// the library or one of the entry points the program needs is missing.
bool LoadWaylandClient();
// Drops one use; the last one clears the table and closes the library.
void UnloadWaylandClient();
// The current use count for tests; 0 when the library is not loaded.
int GetWaylandClientUseCountForTesting();
// Tests open another library in its place (nullptr restores libwayland-client.so.0); only while
// the library is not loaded.
void SetWaylandClientLibraryForTesting(const char *pszPath);
