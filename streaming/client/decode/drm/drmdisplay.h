// CDRMDisplay drives a monitor through DRM/KMS when the player runs without a window system: it
// finds a device, a connected connector and its CRTC, picks four planes on that CRTC (background,
// video, overlay surface, cursor), sets a mode near the stream's size and rate, and shows the
// state of all planes with one atomic commit per presented frame. libdrm is not linked: its entry
// points are looked up at run time, so a machine without it simply has no DRM display.
//
// One process-wide instance, made by GetInstance and freed by Destroy. Main thread only.
#pragma once

#include <sys/mman.h>

#include <vector>

#include "kbase/ktypes.h"
#include "streaming/client/decode/drm/drmframedesc.h"

struct SDL_Surface;
struct _drmModeRes;
struct _drmModeCrtc;

// The four plane roles, in the order they are chosen.
enum EDRMPlaneUsage {
    k_EDRMPlaneUsageBackground = 0,
    k_EDRMPlaneUsageVideo = 1,
    k_EDRMPlaneUsageOverlay = 2,
    k_EDRMPlaneUsageCursor = 3,
    k_EDRMPlaneUsageCount = 4,
};
// The role's name in log lines; otherwise (a value out of range) "Unknown".
const char *DRMPlaneUsageName(EDRMPlaneUsage eUsage);

// The plane state each commit sets, in the order it is added to the request.
enum EDRMPlaneProperty {
    k_EDRMPlanePropertyFB = 0,
    k_EDRMPlanePropertyCrtc,
    k_EDRMPlanePropertyCrtcX,
    k_EDRMPlanePropertyCrtcY,
    k_EDRMPlanePropertyCrtcW,
    k_EDRMPlanePropertyCrtcH,
    k_EDRMPlanePropertySrcX,
    k_EDRMPlanePropertySrcY,
    k_EDRMPlanePropertySrcW,
    k_EDRMPlanePropertySrcH,
    k_EDRMPlanePropertyCount,
};

struct DRMPlane_t
{
    uint32 m_unPlaneID = 0;
    uint32 m_unFormat = 0;      // the first of the plane's formats that its usage accepts
    uint32 m_unFramebuffer = 0; // 0: the plane shows nothing
    int32 m_nSrcX = 0, m_nSrcY = 0, m_nSrcW = 0, m_nSrcH = 0;
    int32 m_nCrtcX = 0, m_nCrtcY = 0, m_nCrtcW = 0, m_nCrtcH = 0;
    uint32 m_rgPropertyIDs[k_EDRMPlanePropertyCount] = {}; // by EDRMPlaneProperty; 0: the plane lacks it
};

// A dumb buffer with its framebuffer.
struct DRMBuffer_t
{
    uint32 m_unWidth = 0, m_unHeight = 0;
    uint32 m_unHandle = 0;      // 0: none
    uint32 m_unFramebuffer = 0; // 0: none
    uint32 m_unPitch = 0;       // as the kernel returned it
    uint64 m_unSize = 0;        // as the kernel returned it
    void *m_pMapped = MAP_FAILED;
};

// One cursor image, owned by whoever created it; premultiplied ARGB in the Cursor plane's buffer.
struct DRMCursor_t
{
    DRMBuffer_t *m_pBuffer = nullptr;
    int32 m_nHotX = 0, m_nHotY = 0;
};

struct LibDRMFunctions_t;
struct DRMObjectProperties_t;

class CDRMDisplay
{
public:
    // The instance, made (and its device opened) on first use; never null.
    static CDRMDisplay *GetInstance();
    // Whether a device is open and, when bNeedMaster, the instance is DRM master with its four
    // planes (makes the instance on first use; false changes nothing).
    static bool BIsAvailable(bool bNeedMaster);
    // Frees the instance; the next GetInstance makes a new one.
    static void Destroy();
    // Tests load a scripted library instead of libdrm.so.2; nullptr restores the real one.
    static void SetLibraryPathForTesting(const char *pszPath);

    // Sets the mode closest to W x H at flRefresh Hz (0: any) and commits the planes; true only
    // when a new mode was set. False without a device or as no master (nothing done), when the
    // current mode already fits, and when no mode is at least that large or the kernel refuses
    // it (logged; the planes are committed as they are).
    bool SetMode(int32 nWidth, int32 nHeight, float flRefresh);
    // One atomic commit of all four planes.
    void CommitPlanes();

    // The display's size, 0 without a connector; a role's plane, null without the four planes.
    uint32 GetWidth() const { return m_unWidth; }
    uint32 GetHeight() const { return m_unHeight; }
    const DRMPlane_t *GetPlane(EDRMPlaneUsage eUsage) const
    {
        return (size_t)eUsage < m_vecPlanes.size() ? &m_vecPlanes[(size_t)eUsage] : nullptr;
    }
    const DRMCursor_t *GetCurrentCursor() const { return m_pCursor; }

    // Buffers and framebuffers. Each logs what the kernel refused.
    // A 32-bit dumb buffer with its framebuffer, not mapped; null without a device or when the
    // buffer or its framebuffer cannot be made (whatever was made is freed).
    DRMBuffer_t *CreateBuffer(uint32 unWidth, uint32 unHeight, uint32 unFourCC);
    void FreeBuffer(DRMBuffer_t *pBuffer);
    // Maps a dumb buffer into memory (pBuffer->m_pMapped). False, the buffer left unmapped (logged
    // when the driver refused): no device, a null buffer or one mapped already, or the map failed.
    bool BMapBuffer(DRMBuffer_t *pBuffer);
    void UnmapBuffer(DRMBuffer_t *pBuffer);
    // A framebuffer over an exported frame (its objects imported for the call and let go after).
    // 0 without a device or descriptor, for more than four objects or planes or a plane naming
    // no object, or when an object does not import or the kernel refuses the framebuffer.
    uint32 CreateFramebufferFromDesc(const DRMFrameDesc_t *pDesc, int32 nWidth, int32 nHeight);
    // Removes the framebuffer and switches off every plane that shows it.
    void DestroyFramebuffer(uint32 unFramebuffer);
    // A dumb buffer's handle (pitch and size through the pointers given); 0, the pointers left
    // alone, without a device or when the kernel refuses it.
    uint32 CreateBufferObject(uint32 unWidth, uint32 unHeight, uint32 unBitsPerPixel, uint32 *pPitch = nullptr,
                              uint64 *pSize = nullptr);
    void DestroyBufferObject(uint32 unHandle);
    // unPitch 0 registers the 32-bit formats with a pitch of width x 4. 0 without a device, for a
    // format other than YUV420 or a 32-bit RGB one, or when the kernel refuses it.
    uint32 CreateFramebuffer(uint32 unHandle, uint32 unWidth, uint32 unHeight, uint32 unFourCC, uint32 unPitch = 0);
    // A dma-buf's buffer handle and a buffer's dma-buf (close-on-exec); -1 without a device or
    // when the kernel refuses.
    int64 FDToBufferObject(int nFD);
    int BufferObjectToFD(uint32 unHandle);

    // The overlay surface, video plane and cursor.
    // Replaces the overlay surface with one of that size over a mapped buffer on the Overlay
    // plane. Null, with no overlay left, without the planes, for a side of 0 or below, or when the
    // buffer, its mapping or the SDL surface cannot be made.
    SDL_Surface *CreateSurface(int32 nWidth, int32 nHeight);
    void DestroySurface();
    void Present() { CommitPlanes(); }
    void SetVideoRect(int32 nSrcX, int32 nSrcY, int32 nSrcW, int32 nSrcH, int32 nDstX, int32 nDstY, int32 nDstW,
                      int32 nDstH);
    void SetVideoFramebuffer(uint32 unFramebuffer);
    // A cursor with the surface's image premultiplied in a buffer of the Cursor plane's format;
    // the caller frees it. Null without the planes, for a null or empty surface, or when the
    // buffer cannot be made or mapped. An image that does not convert is logged and the cursor
    // stays transparent (a new dumb buffer is zeroed).
    DRMCursor_t *CreateCursor(SDL_Surface *pSurface, int32 nHotX, int32 nHotY);
    void FreeCursor(DRMCursor_t *pCursor);
    void SetCursor(DRMCursor_t *pCursor);
    void ShowCursor();
    void HideCursor();
    // Fractions of the Video plane's CRTC rectangle while that plane shows a picture; otherwise,
    // once SetCursorArea was called, of the rectangle given there.
    void SetCursorPosition(float flX, float flY);
    // Where the picture is when it is not on the Video plane (software-decoded frames, drawn by
    // the player itself): x, y, width, height in display pixels.
    void SetCursorArea(int32 nX, int32 nY, int32 nWidth, int32 nHeight);
    // Where SetCursorPosition last put the cursor's hot spot, in display pixels (0 before it).
    int32 GetCursorX() const { return m_nCursorX; }
    int32 GetCursorY() const { return m_nCursorY; }

    bool m_bMaster = false;

private:
    CDRMDisplay();
    ~CDRMDisplay();
    CDRMDisplay(const CDRMDisplay &) = delete;
    CDRMDisplay &operator=(const CDRMDisplay &) = delete;

    // Opens the first device with a usable connector (as master: DRM master with atomic commits
    // and the four planes) and returns its descriptor. -1 when none does: then not master and no
    // planes kept; what was tried is logged at the debug level.
    int OpenDevice();
    // Takes the first connected connector with a mode whose CRTC works (as master: whose CRTC has
    // the four planes) and keeps its connector, CRTC and size. False, none of them kept: no such
    // connector.
    bool BFindConnector(int nFD, _drmModeRes *pResources);
    // Fills the four planes (primary, overlays, cursor) the CRTC can use, each with a format it
    // accepts. False, no planes kept: the plane list cannot be read or fewer than four fit.
    bool BFindPlanes(int nFD, int32 nCrtcIndex);
    // The object's properties with their descriptions; null when the list or one description
    // cannot be read (nothing left allocated).
    DRMObjectProperties_t *GetObjectProperties(int nFD, uint32 unObject, uint32 unType);
    void FreeObjectProperties(DRMObjectProperties_t *pProps);
    void FillPlaneProperties(DRMPlane_t &plane, const DRMObjectProperties_t *pProps);
    void SetBackground();
    void FreeBackground();
    void RestoreMode();
    void AddPlaneState(void *pRequest, const DRMPlane_t &plane);
    void AddPlaneProperty(void *pRequest, const DRMPlane_t &plane, EDRMPlaneProperty eProperty, uint64 unValue);
    void UpdateCursorPlane();

    int32 m_nDebug = 0;
    LibDRMFunctions_t *m_pDRM = nullptr;
    int m_nFD = -1;
    uint32 m_unConnector = 0;
    uint32 m_unCrtc = 0;
    int32 m_nCrtcIndex = -1;
    int32 m_nX = 0, m_nY = 0;
    uint32 m_unWidth = 0, m_unHeight = 0;
    std::vector<DRMPlane_t> m_vecPlanes; // empty or exactly four, indexed by EDRMPlaneUsage
    _drmModeCrtc *m_pSavedCrtc = nullptr;
    DRMBuffer_t *m_pBackground = nullptr;
    DRMBuffer_t *m_pOverlayBuffer = nullptr;
    SDL_Surface *m_pOverlaySurface = nullptr;
    DRMCursor_t *m_pCursor = nullptr; // not owned
    int32 m_nCursorX = 0, m_nCursorY = 0;
    bool m_bCursorShown = true;
    bool m_bCursorAreaSet = false;
    int32 m_nCursorAreaX = 0, m_nCursorAreaY = 0, m_nCursorAreaW = 0, m_nCursorAreaH = 0;
};

// The player's cursor API: each of the six cursor calls first asks BIsAvailable(true) and does
// nothing (false or null) without a DRM display as master.
bool BDRMDisplaySupported();
void DRMDisplay_Shutdown();
DRMCursor_t *DRMDisplay_CreateCursor(SDL_Surface *pSurface, int nHotX, int nHotY);
// SetCursor, HideCursor, ShowCursor, SetCursorPosition of the instance; each is false, nothing
// done, without a DRM display as master.
bool DRMDisplay_SetCursor(DRMCursor_t *pCursor);
// As DRMDisplay_SetCursor.
bool DRMDisplay_HideCursor();
// As DRMDisplay_SetCursor.
bool DRMDisplay_ShowCursor();
// As DRMDisplay_SetCursor.
bool DRMDisplay_SetCursorPosition(float flX, float flY);
// SetCursorArea; false without a DRM display as master.
bool DRMDisplay_SetCursorArea(int nX, int nY, int nWidth, int nHeight);
void DRMDisplay_FreeCursor(DRMCursor_t *pCursor);
