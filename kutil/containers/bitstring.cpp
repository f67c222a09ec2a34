// Bit string storage: inline word for up to 32 bits, a heap array beyond.
#include "kutil/bitstring.h"

#include "kutil/utlbuffer.h"

void CBitString::AllocInts(int numInts)
{
    Assert(!m_pInt);
    if (m_pInt)
        return;
    if (numInts <= 1)
        return;
    m_pInt = static_cast<uint32 *>(UtlMemAlloc(uint64(numInts) * sizeof(uint32)));
}

void CBitString::ReallocInts(int numInts)
{
    if (m_numInts >= 2)
        Assert(GetInts());
    if (numInts <= 0) {
        Free();
        return;
    }
    if (m_numInts <= 1) {
        if (numInts == 1)
            return;
        uint32 *p = static_cast<uint32 *>(UtlMemAlloc(uint64(numInts) * sizeof(uint32)));
        if (m_numInts == 1)
            p[0] = m_iBitStringStorage;
        m_pInt = p;
        return;
    }
    if (numInts == 1) {
        if (m_pInt)
            m_iBitStringStorage = m_pInt[0];
        UtlMemFree(m_pInt);
        m_pInt = nullptr;
        return;
    }
    m_pInt = static_cast<uint32 *>(UtlMemRealloc(m_pInt, uint64(numInts) * sizeof(uint32)));
}

void CBitString::Free()
{
    if (m_numInts > 1)
        UtlMemFree(m_pInt);
    m_pInt = nullptr;
}

void CBitString::Resize(int resizeNumBits)
{
    Assert(resizeNumBits >= 0);
    if (resizeNumBits < 0)
        resizeNumBits = 0;
    const int newInts = int((int64(resizeNumBits) + 31) / 32);
    const int oldBits = m_numBits;

    auto clearTail = [&](uint32 *pInts) {
        // Clear the bits at and above the old bit count in the old last word.
        if (oldBits & 31)
            pInts[(oldBits - 1) >> 5] &= (1u << (oldBits & 31)) - 1u;
    };

    if (newInts == m_numInts) {
        if (resizeNumBits > oldBits && m_numInts > 0 && (m_numInts == 1 || m_pInt))
            clearTail(GetInts());
        m_numBits = resizeNumBits;
        return;
    }

    if (m_numInts == 1 || m_pInt) {
        int oldInts = m_numInts;
        ReallocInts(newInts);
        m_numInts = newInts;
        if (resizeNumBits < oldBits) {
            m_numBits = resizeNumBits;
            return;
        }
        uint32 *pInts = GetInts();
        if (oldInts > 0)
            clearTail(pInts);
        for (int i = oldInts; i < newInts; ++i)
            pInts[i] = 0;
        m_numBits = resizeNumBits;
        return;
    }

    AllocInts(newInts);
    m_numInts = newInts;
    uint32 *pInts = GetInts();
    for (int i = 0; i < newInts; ++i)
        pInts[i] = 0;
    m_numBits = resizeNumBits;
}

void CBitString::ValidateOperandSize(const CBitString &operand) const
{
    Assert(Size() == operand.Size());
}

void CBitString::DebugPrint(const uint32 *pInts, int nInts)
{
    for (int i = 0; i < nInts; ++i)
        for (int b = 0; b < 32; ++b)
            LogMessageInternal("%d", int((pInts[i] >> b) & 1u));
    LogMessageInternal("\n");
}

void CBitString::SaveWords(const uint32 *pInts, int nInts, CUtlBuffer &buf)
{
    buf.EnsureCapacity(buf.TellPut() + nInts * 4);
    for (int i = 0; i < nInts; ++i)
        buf.PutInt(int(pInts[i]));
}

void CBitString::LoadWords(uint32 *pInts, int nInts, CUtlBuffer &buf)
{
    for (int i = 0; i < nInts; ++i)
        pInts[i] = uint32(buf.GetInt());
}
