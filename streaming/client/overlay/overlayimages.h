// Overlay image facilities: SVG text rasterised to an RGBA surface at a wanted size, and timed
// animations (GIF and the other animated formats SDL_image decodes) whose frames are renderer
// images.
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"

struct SDL_Surface;
class IOverlayRenderer;
class IOverlayImage;

// Largest side of a rasterised SVG surface, in pixels.
constexpr int k_nMaxSVGSide = 8192;

class CSVGRasterizer {
public:
    CSVGRasterizer();
    ~CSVGRasterizer();
    // An RGBA surface (bytes R, G, B, A) owned by the caller, or null. The picture covers the
    // wanted box with its aspect kept (scale = the larger ratio, sides rounded up); 0 x 0 is the
    // document's own size. The data need not end in a NUL.
    SDL_Surface *CreateSurface(const void *pData, uint32 cubData, int32 nWidth, int32 nHeight);

private:
    bool m_bAvailable = false;
};

// A PNG, or the first frame of a GIF, as an RGBA surface (bytes R, G, B, A) owned by the caller,
// or null with the decoder's reason in *pstrError. pszType is "png" or "gif". These pictures come
// from web servers (avatars, artwork), and SDL_image's readers fail badly on some malformed
// files: its GIF reader frees memory it does not own, and its PNG reader ignores the end of the
// data, so a chunk longer than the file loops for ever. gdk-pixbuf's readers take the data in
// one piece and report a file that ends early.
SDL_Surface *CreateSurfaceWithPixbufReader(const char *pszType, const void *pData, size_t cubData,
                                           CUtlString *pstrError);

// The millisecond clock the animations read; tests replace it (null returns to SDL_GetTicks64).
typedef uint64 (*OverlayTickSource_t)();
void SetOverlayTickSourceForTesting(OverlayTickSource_t pfnTicks);
uint64 GetOverlayTicks();

class CAnimatedOverlayImage {
public:
    explicit CAnimatedOverlayImage(IOverlayRenderer *pRenderer);
    ~CAnimatedOverlayImage();
    CAnimatedOverlayImage(const CAnimatedOverlayImage &) = delete;
    CAnimatedOverlayImage &operator=(const CAnimatedOverlayImage &) = delete;

    // Decodes an animation from memory; false (keeping the old frames) when it cannot.
    bool BLoad(const void *pData, int32 cubData);
    void SetRect(int32 x, int32 y, int32 w, int32 h);
    void GetRect(int32 *px, int32 *py, int32 *pw, int32 *ph) const;
    // Advances at most one frame by the clock and draws the current frame.
    void Draw();
    // Releases every frame.
    void Clear();

    void SetLooping(bool bLooping) { m_bLooping = bLooping; }
    int32 GetCurrentFrame() const { return m_nCurrentFrame; }
    // The frames; 0 when none is loaded. GetFrame's and GetDelay's index must be below
    // GetFrameCount (not checked).
    int GetFrameCount() const { return m_vecFrames.Count(); }
    IOverlayImage *GetFrame(int i) const { return m_vecFrames[i]; }
    // Appends a frame (taken over) with its delay, as a load would; for tests of delays that
    // the GIF decoder does not give (it turns delays under 20 ms into 100 ms).
    void AddFrameForTesting(IOverlayImage *pFrame, int32 nDelay)
    {
        m_vecFrames.AddToTail(pFrame);
        m_vecDelays.AddToTail(nDelay);
    }
    int32 GetDelay(int i) const { return m_vecDelays[i]; }

private:
    IOverlayRenderer *m_pRenderer;
    bool m_bLooping = true;
    int32 m_x = 0, m_y = 0, m_w = 0, m_h = 0;
    uint64 m_ullFrameStart = 0;
    int32 m_nCurrentFrame = -1;
    CUtlVector<IOverlayImage *> m_vecFrames;
    CUtlVector<int32> m_vecDelays;
};
