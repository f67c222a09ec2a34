// One exported dma-buf video frame: the fourcc of its single layer, the dma-buf objects it lives
// in and the planes of the layer. The DRM display wraps it in a framebuffer and the EGL import
// turns it into textures.
#pragma once

#include <unistd.h>

#include <vector>

#include "kbase/ktypes.h"

struct DRMFrameObject_t
{
    int32 m_nFD = -1;        // owned by the descriptor
    uint64 m_unSize = 0;     // bytes
    uint64 m_unModifier = 0; // DRM format modifier
};

struct DRMFramePlane_t
{
    int32 m_nObject = 0; // index into m_vecObjects
    uint32 m_unOffset = 0;
    uint32 m_unPitch = 0;
};

struct DRMFrameDesc_t
{
    DRMFrameDesc_t() = default;
    DRMFrameDesc_t(const DRMFrameDesc_t &) = delete;
    DRMFrameDesc_t &operator=(const DRMFrameDesc_t &) = delete;
    // Closes every object's descriptor, first to last.
    virtual ~DRMFrameDesc_t()
    {
        for (const DRMFrameObject_t &obj : m_vecObjects)
            if (obj.m_nFD >= 0)
                close(obj.m_nFD);
    }

    uint32 m_unFourCC = 0;
    int32 m_eColorSpace = 0;
    std::vector<DRMFrameObject_t> m_vecObjects;
    std::vector<DRMFramePlane_t> m_vecPlanes;
};

// A frame descriptor with the DRM framebuffer made over it (0 for none). The framebuffer is
// removed by the cache that owns the surface, before the surface is deleted.
struct DRMSurface_t : DRMFrameDesc_t
{
    uint32 m_unFramebuffer = 0;
};
