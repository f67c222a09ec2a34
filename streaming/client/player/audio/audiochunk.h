// CAudioChunk: one sound effect, decoded once, as 32-bit float mono samples at 48000 Hz in a
// buffer with a thread-safe reference count; CAudioChunkRef holds one reference to it.
#pragma once

#include "kutil/refcount.h"
#include "kutil/utlbuffer.h"

class CAudioChunk : public CRefCounted<CRefCountServiceBase<true, CRefMT>>, public CUtlBuffer
{
public:
    CAudioChunk() = default;
    // Samples held (the buffer's put position over 4 bytes a sample) and their first; 0 when the
    // chunk holds none (the pointer may then be null).
    int GetSampleCount() const { return TellPut() / 4; }
    const float *GetSamples() const { return (const float *)Base(); }
};

// A reference to a chunk, or none: copying adds a reference, destroying or resetting drops it.
class CAudioChunkRef
{
public:
    CAudioChunkRef() = default;
    CAudioChunkRef(const CAudioChunkRef &o) : m_pObj(o.m_pObj)
    {
        if (m_pObj)
            m_pObj->AddRef();
    }
    CAudioChunkRef &operator=(const CAudioChunkRef &o)
    {
        if (o.m_pObj)
            o.m_pObj->AddRef();
        Reset();
        m_pObj = o.m_pObj;
        return *this;
    }
    ~CAudioChunkRef() { Reset(); }
    // Takes over a reference the caller holds (a new chunk's first one).
    void Attach(CAudioChunk *p)
    {
        Reset();
        m_pObj = p;
    }
    void Reset()
    {
        if (m_pObj)
            m_pObj->Release();
        m_pObj = nullptr;
    }
    CAudioChunk *Get() const { return m_pObj; }
    CAudioChunk *operator->() const { return m_pObj; }
    explicit operator bool() const { return m_pObj != nullptr; }

private:
    CAudioChunk *m_pObj = nullptr;
};
