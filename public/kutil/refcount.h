// Intrusive, thread-safe reference count. A new object starts with one reference; the release
// that brings the count to zero deletes it, unless the class overrides OnFinalRelease and keeps
// the object alive by returning false.
#pragma once

#include <atomic>

#include "kbase/dbg.h"
#include "kbase/ktypes.h"

class CRefMT {};
class CRefST {};

template <bool bSelfDelete, typename CRefThreading> class CRefCountServiceBase;

template <> class CRefCountServiceBase<true, CRefMT>
{
public:
    CRefCountServiceBase() : m_iRefs(1) {}
    virtual ~CRefCountServiceBase() {}
    CRefCountServiceBase(const CRefCountServiceBase &) = delete;
    CRefCountServiceBase &operator=(const CRefCountServiceBase &) = delete;

    int AddRef() { return m_iRefs.fetch_add(1, std::memory_order_relaxed) + 1; } // the new count; never fails

    // Drops one reference and returns the count left; at 0 the object is deleted (unless
    // OnFinalRelease keeps it) and must not be touched again. A count outside 1 ... 0xFFFFFF (a
    // freed or corrupt object) fails an assertion and is returned as it is, nothing released.
    int Release()
    {
        int nRefs = m_iRefs.load(std::memory_order_relaxed);
        AssertMsg(nRefs > 0 && nRefs < 0x1000000, "m_iRefs > 0 && m_iRefs < 0x1000000");
        // Checked again: a release of a freed or corrupt object must not delete it twice.
        nRefs = m_iRefs.load(std::memory_order_relaxed);
        if (!(nRefs > 0 && nRefs < 0x1000000))
            return nRefs;
        int nResult = m_iRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (nResult != 0)
            return nResult;
        if (OnFinalRelease())
            delete this;
        return 0;
    }

    int GetRefCount() const { return m_iRefs.load(std::memory_order_relaxed); } // never fails; may be stale at once

protected:
    // Asked when the count reaches zero: true deletes the object now.
    virtual bool OnFinalRelease() { return true; }

private:
    std::atomic<int32> m_iRefs;
};

template <typename REFCOUNT_SERVICE = CRefCountServiceBase<true, CRefMT>>
class CRefCounted : public REFCOUNT_SERVICE
{
public:
    virtual ~CRefCounted() {}
};
