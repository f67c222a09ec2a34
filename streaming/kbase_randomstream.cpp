// Park-Miller minimal standard generator (Schrage's method) with a Bays-Durham shuffle table.
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "kbase/randomstream.h"
#include "kbase/threadsync.h"

namespace {

constexpr int32 k_nMultiplier = 16807;
constexpr int32 k_nModulus = 2147483647;
constexpr int32 k_nSchrageQ = 127773; // modulus div multiplier
constexpr int32 k_nSchrageR = 2836;   // modulus mod multiplier
constexpr int32 k_nTableDivisor = 1 + (k_nModulus - 1) / 32;
constexpr int k_nWarmUpSteps = 40;
constexpr float k_flMaxFraction = 0.9999999f;

int32 Step(int32 nState)
{
    int32 k = nState / k_nSchrageQ;
    nState = k_nMultiplier * (nState - k * k_nSchrageQ) - k_nSchrageR * k;
    if (nState < 0)
        nState += k_nModulus;
    return nState;
}

// The process-wide stream and the installed pointer, both guarded by one lock so that draws
// from several threads never interleave inside a stream.
CThreadSpinMutex s_InstalledStreamLock;
IUniformRandomStream *s_pInstalledStream = nullptr;

CUniformRandomStream &DefaultStream()
{
    static CUniformRandomStream s_DefaultStream;
    return s_DefaultStream;
}

IUniformRandomStream &InstalledStream()
{
    if (!s_pInstalledStream)
        s_pInstalledStream = &DefaultStream();
    return *s_pInstalledStream;
}

} // namespace

CUniformRandomStream::CUniformRandomStream()
{
    SetSeed(int(getpid() ^ int(time(nullptr))));
    memset(m_rgnShuffleTable, 0, sizeof(m_rgnShuffleTable));
}

void CUniformRandomStream::SetSeed(int iSeed)
{
    // -|seed| without overflow for INT_MIN.
    m_nState = iSeed < 0 ? iSeed : (iSeed == 0 ? 0 : -iSeed);
    m_nLastOutput = 0;
}

int CUniformRandomStream::GenerateRandomNumber()
{
    if (m_nState <= 0 || m_nLastOutput == 0) {
        // Start from |state| (1 when it was 0 or positive). A start that is a multiple of the
        // modulus (seeds of magnitude 2^31 - 1) would be a fixed point that draws 0 forever,
        // and -INT_MIN does not fit: reduce modulo the modulus and use 1 in place of 0.
        int64 nStart = m_nState < 0 ? -int64(m_nState) : 1;
        nStart %= k_nModulus;
        m_nState = nStart == 0 ? 1 : int32(nStart);
        for (int j = k_nWarmUpSteps - 1; j >= 0; --j) {
            m_nState = Step(m_nState);
            if (j < k_nShuffleTableSize)
                m_rgnShuffleTable[j] = m_nState;
        }
        m_nLastOutput = m_rgnShuffleTable[0];
    }
    m_nState = Step(m_nState);
    int j = m_nLastOutput / k_nTableDivisor;
    m_nLastOutput = m_rgnShuffleTable[j];
    m_rgnShuffleTable[j] = m_nState;
    return m_nLastOutput;
}

float CUniformRandomStream::RandomFloat(float flLow, float flHigh)
{
    float flFraction = float(GenerateRandomNumber()) * (1.0f / 2147483648.0f);
    if (flFraction > k_flMaxFraction)
        flFraction = k_flMaxFraction;
    return flLow + flFraction * (flHigh - flLow);
}

int CUniformRandomStream::RandomInt(int iLow, int iHigh)
{
    int64 nSpan = int64(iHigh) - int64(iLow);
    if (nSpan < 1)
        return iLow;
    int64 nRange = nSpan + 1;
    // Reject the top values that would make the modulo uneven. A range wider than the
    // generator's output takes every draw.
    int64 nLimit = nRange > 2147483648ll ? 2147483647ll : 2147483647ll - (2147483648ll % nRange);
    int64 nValue;
    do {
        nValue = GenerateRandomNumber();
    } while (nValue > nLimit);
    return int(int64(iLow) + nValue % nRange);
}

int CUniformRandomStream::RandomPrintableChar()
{
    return RandomInt(32, 126);
}

void CUniformRandomStream::RandomBytes(void *pBuffer, uint64 cubBuffer)
{
    uint8 *pub = static_cast<uint8 *>(pBuffer);
    for (uint64 i = 0; i < cubBuffer; ++i)
        pub[i] = uint8(GenerateRandomNumber());
}

void InstallUniformRandomStream(IUniformRandomStream *pStream)
{
    AUTO_LOCK(s_InstalledStreamLock);
    s_pInstalledStream = pStream ? pStream : &DefaultStream();
}

void RandomSeed(int iSeed)
{
    AUTO_LOCK(s_InstalledStreamLock);
    InstalledStream().SetSeed(iSeed);
}

float RandomFloat(float flLow, float flHigh)
{
    AUTO_LOCK(s_InstalledStreamLock);
    return InstalledStream().RandomFloat(flLow, flHigh);
}

int RandomInt(int iLow, int iHigh)
{
    AUTO_LOCK(s_InstalledStreamLock);
    return InstalledStream().RandomInt(iLow, iHigh);
}

int RandomPrintableChar()
{
    AUTO_LOCK(s_InstalledStreamLock);
    return InstalledStream().RandomPrintableChar();
}

void RandomBytes(void *pBuffer, uint64 cubBuffer)
{
    AUTO_LOCK(s_InstalledStreamLock);
    InstalledStream().RandomBytes(pBuffer, cubBuffer);
}

uint32 RandomUint32()
{
    uint32 nValue;
    RandomBytes(&nValue, sizeof(nValue));
    return nValue;
}
