// CStreamPlayerWindow: the player's one SDL window and renderer, a part the player core owns. It
// holds the window, the renderer, the window icon, the video and overlay textures, the desktop's
// mode and refresh rate, full screen, minimised and the window's focus, and on a DRM/KMS display
// (no window system) the display itself and the 1280x256 overlay surface its renderer draws into.
// What it changes in the streaming settings (window size and place, full screen, the display
// limit) it hands to IStreamPlayerWindowRoutes, which the core implements; it never reaches
// another part. Main thread only: every call, and every SDL object here, belongs to it.
#pragma once

#include <string>

#include <SDL.h>

#include "kbase/ktypes.h"
#include "streaming/client/session/istreamplayer.h"

class CDRMDisplay;
class CStreamingClientConfig;

// What the window part asks of the player core (main thread).
class IStreamPlayerWindowRoutes
{
public:
    // The streaming settings as the session holds them now (never fails).
    virtual const CStreamingClientConfig &GetWindowSettings() const = 0;
    // Changed settings: the session saves them and tells the host.
    virtual void SaveWindowSettings(const CStreamingClientConfig &config) = 0;
    // No renderer could be made (neither the DRM surface's nor a named one): the core shows error 8.
    virtual void OnNoRenderer() = 0;

protected:
    ~IStreamPlayerWindowRoutes() = default;
};

class CStreamPlayerWindow
{
public:
    // The routes outlive the part.
    explicit CStreamPlayerWindow(IStreamPlayerWindowRoutes *pRoutes) : m_pRoutes(pRoutes) {}
    CStreamPlayerWindow(const CStreamPlayerWindow &) = delete;
    CStreamPlayerWindow &operator=(const CStreamPlayerWindow &) = delete;

    // Set by the entry before Init: the display asked for, vsync and a renderer name ("" for the
    // default list).
    void SetDisplayIndex(int nIndex) { m_nDisplayIndex = nIndex; }
    void SetVSync(bool bVSync) { m_bVSync = bVSync; }
    void SetRendererName(const char *pszName) { m_sRendererName = pszName ? pszName : ""; }
    // Init, once SDL's video is up: a display index that SDL does not list becomes 0.
    void ClampDisplayIndex();
    int GetDisplayIndex() const { return m_nDisplayIndex; }

    // Whether the window can switch between full screen and windowed here (not on kmsdrm, nor
    // under the maker's compositor).
    static bool BWindowModeChangeAvailable();
    // The colour space NV12 frames are drawn in (never fails: BT.601 unless the compositor names one).
    static EStreamColorspace GetNV12Colorspace();

    // Init: reads the desktop mode, chooses the first window's pixel size from the settings (writing
    // a default size, and on kmsdrm the full screen, back to them) and sets full screen as they say.
    void ChooseInitialSize(int *pnPixelWidth, int *pnPixelHeight);
    // Opens the window on the display for a picture of that pixel size (hidden until made, then shown
    // with the icon). False, with a log line and no window, when SDL cannot make one.
    bool BOpenWindow(int nDisplay, int nWidth, int nHeight, const std::string &sTitle);
    // A video of another shape: the window keeps its height and centre and takes its aspect.
    void FitWindowToVideoAspect(int nWidth, int nHeight);
    // The window is to be made again (on another display): the fitted aspect is forgotten.
    void ForgetWindowAspect() { m_flWindowAspect = 0.0f; }
    // Makes the renderer when there is none: the DRM surface's, else the first of the names that
    // works. False, with OnNoRenderer called and no renderer, when none can be made.
    bool BEnsureRenderer();
    // The YV12 texture for that format (none for another); a failure is logged and leaves it null.
    void CreateVideoTexture(EVideoFormat eFormat, int nWidth, int nHeight);
    // The 1280x256 target the performance overlay draws into, remade for a video of that size (none
    // before a video size, without a renderer, or on the DRM surface, which is drawn into instead).
    void CreateOverlayTexture(int nVideoWidth, int nVideoHeight);
    // CreateOverlayTexture when there is no overlay texture and no DRM surface.
    void EnsureOverlayTexture(int nVideoWidth, int nVideoHeight);
    // The display and format the video resources were last made for.
    void SetVideoResources(int nDisplay, EVideoFormat eFormat) { m_nVideoDisplay = nDisplay, m_eVideoFormat = eFormat; }
    // Clears the whole output to transparent black (nothing without a renderer).
    void ClearRenderers();
    // Frees the video and overlay textures (the renderer and window stay).
    void DestroyTextures();
    // Frees the renderer (letting the DRM accelerator's frames go of it first) and the window.
    void DestroyRendererAndWindow();
    // The window icon from the host (the part owns the surface from now on; the old one goes).
    void SetIcon(SDL_Surface *pSurface);
    // Shutdown: the icon surface goes.
    void FreeIcon();
    // The window's title ("[Streaming]" added), when there is a window.
    void SetTitle(const std::string &sTitle);
    // Whether frames of the current accelerator present themselves (the window is then made with
    // an alpha channel so that they show through).
    void SetPresentsDirectly(bool bDirect) { m_bPresentsDirectly = bDirect; }
    // Whether they do (false until a frame of such an accelerator was drawn).
    bool BPresentsDirectly() const { return m_bPresentsDirectly; }

    // The desktop mode and refresh rate; the display limit (size and 0.1 Hz under the rate) goes to
    // the settings when it changed.
    void UpdateDisplayMode();
    // A window event, for the window's own state: moved and resized (kept in the settings while
    // windowed), minimised and restored, keyboard and mouse focus. Any other event changes nothing.
    void OnWindowStateEvent(const SDL_WindowEvent &event);
    // SDL2's stand-in for SDL3's event of a change of the window's pixel density (sdl_compat.h):
    // called after the window moved to another display or changed size, it runs
    // OnWindowDisplayScaleChanged when the window's density is no longer the one it had when it
    // was made or last changed. Nothing without a window.
    void OnWindowDensityMayHaveChanged();
    // The window's pixel density changed: when it differs from window_pixel_density of the
    // settings, it is stored there and the settings are sent. Nothing without a window.
    void OnWindowDisplayScaleChanged();
    // The window's pixel density: SDL's (its drawable over its size, sdl_compat.h) unless a test
    // stands in another; 1 without a window. Never fails.
    float GetWindowPixelDensity() const;
    // Tests stand in the density a window has (a window system that scales), 0 returns to SDL's.
    static void SetWindowPixelDensityForTesting(float flDensity);
    // Full screen on or off (kept in the settings); nothing when the mode cannot change here or
    // there is no window.
    void ToggleFullscreen();
    // The window sized so that one capture pixel is one output pixel (kept in the settings).
    void SetOneToOneWindowSize(int nCaptureWidth, int nCaptureHeight);
    // A window point to the overlay's pixels (the renderer's logical size, or the DRM surface's).
    void WindowToOverlayCoordinates(int *pnX, int *pnY) const;

    // The DRM/KMS display (nothing while a window system is used). Init, before SDL starts: takes
    // the display and sets a mode near the stream's, telling the host its size.
    void InitDRMDisplay();
    // Init, before the window: the overlay surface, only as DRM master (none otherwise, logged
    // when made).
    void CreateDRMOverlaySurface();
    // After each rendered frame: one atomic commit of every plane.
    void PresentDRMDisplay();
    // Shutdown: the overlay surface, then the display (its previous mode comes back).
    void DestroyDRMOverlaySurface();
    void DestroyDRMDisplay();

    SDL_Window *GetWindow() const { return m_pWindow; }
    SDL_Renderer *GetRenderer() const { return m_pRenderer; }
    SDL_Texture *GetVideoTexture() const { return m_pVideoTexture; }
    SDL_Texture *GetOverlayTexture() const { return m_pOverlayTexture; }
    // The 1280x256 surface on the DRM overlay plane, or null when the player draws in a window.
    SDL_Surface *GetDRMSurface() const { return m_pDRMSurface; }
    CDRMDisplay *GetDRMDisplay() const { return m_pDRMDisplay; }
    const SDL_DisplayMode &GetDesktopMode() const { return m_DesktopMode; }
    uint32 GetEffectiveRefreshNumerator() const { return m_unEffectiveRefreshNumerator; }
    uint32 GetEffectiveRefreshDenominator() const { return m_unEffectiveRefreshDenominator; }
    // -1 before the first video resources.
    int GetVideoDisplay() const { return m_nVideoDisplay; }
    // k_EVideoFormatNone until a video format is announced.
    EVideoFormat GetVideoFormat() const { return m_eVideoFormat; }
    // Whether the window is full screen.
    bool BFullscreen() const { return m_bFullscreen; }
    // Whether the window is minimised.
    bool BMinimized() const { return m_bMinimized; }
    // Whether the window has the keyboard focus.
    bool BKeyboardFocus() const { return m_bKeyboardFocus; }
    // Whether the mouse is inside the window.
    bool BMouseFocus() const { return m_bMouseFocus; }
    // SDL's dummy driver never gives its window focus: tests and benches give it here.
    void SetInputFocusForTesting(bool bKeyboard, bool bMouse) { m_bKeyboardFocus = bKeyboard, m_bMouseFocus = bMouse; }

private:
    // Makes and shows the window, centred on the display unless the settings hold a position on
    // a display (one off every display is dropped from the settings); a second try goes without
    // forced EGL and with an OpenGL 2.1 context. Null, after "Couldn't create window: %s", when
    // SDL makes none.
    SDL_Window *CreateSDLWindow(int nDisplay, int nWidth, int nHeight, const std::string &sTitle);
    // Leaves the renderer null on failure (logged).
    void CreateRenderer(const char *pszName);
    // Window creation: EGL and OpenGL ES 2.0 when a DRM display is there.
    static void ApplyDRMWindowAttributes();
    // The software renderer drawing into the DRM surface; null, logged, when SDL cannot make it.
    SDL_Renderer *CreateDRMSurfaceRenderer();
    void OnWindowMoved();
    void OnWindowResized();

    IStreamPlayerWindowRoutes *m_pRoutes;
    int m_nDisplayIndex = 0;
    bool m_bVSync = true;
    std::string m_sRendererName;
    SDL_Window *m_pWindow = nullptr;
    // The window's density when it was made or when it last changed.
    float m_flSeenWindowDensity = 1.0f;
    SDL_Renderer *m_pRenderer = nullptr;
    SDL_Surface *m_pIconSurface = nullptr;
    SDL_Texture *m_pVideoTexture = nullptr;
    SDL_Texture *m_pOverlayTexture = nullptr;
    int m_nVideoDisplay = -1;
    EVideoFormat m_eVideoFormat = k_EVideoFormatNone;
    float m_flWindowAspect = 0.0f;
    SDL_DisplayMode m_DesktopMode{};
    float m_flDesktopDensity = 1.0f;
    uint32 m_unEffectiveRefreshNumerator = 0;
    uint32 m_unEffectiveRefreshDenominator = 100;
    bool m_bFullscreen = false;
    bool m_bLinearOutput = false;
    bool m_bLinearOutputLogged = false;
    bool m_bPresentsDirectly = false;
    bool m_bMinimized = false;
    // The window's focus (the pointer is warped only with both).
    bool m_bKeyboardFocus = true, m_bMouseFocus = true;
    SDL_Surface *m_pDRMSurface = nullptr;
    CDRMDisplay *m_pDRMDisplay = nullptr;
};
