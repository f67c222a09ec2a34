// Non-cryptographic random numbers: a Park-Miller minimal standard generator with a 32-entry
// Bays-Durham shuffle table, and free functions that draw from the installed process-wide
// stream. Random values with a security role come from CCrypto::FillRandomBytes instead.
#pragma once

#include "kbase/ktypes.h"

class IUniformRandomStream
{
public:
    virtual ~IUniformRandomStream() = default;
    virtual void SetSeed(int iSeed) = 0;
    virtual float RandomFloat(float flLow = 0.0f, float flHigh = 1.0f) = 0;
    virtual int RandomInt(int iLow, int iHigh) = 0;
    virtual int RandomPrintableChar() = 0;
    virtual void RandomBytes(void *pBuffer, uint64 cubBuffer) = 0;
};

// One stream is not locked: its owner serialises its callers. The free functions below lock
// around the installed stream, so any thread may call them.
class CUniformRandomStream : public IUniformRandomStream
{
public:
    // Seeded with the process id XOR the current time in seconds.
    CUniformRandomStream();

    // Stores -|seed|; the next draw rebuilds the shuffle table starting from |seed| (1 for 0).
    void SetSeed(int iSeed) override;
    // low + fraction * (high - low), fraction in [0, 0.9999999].
    float RandomFloat(float flLow = 0.0f, float flHigh = 1.0f) override;
    // Uniform in [low, high] without modulo bias; low when high - low < 1.
    int RandomInt(int iLow, int iHigh) override;
    // RandomInt(32, 126).
    int RandomPrintableChar() override;
    // Each byte is the low 8 bits of its own draw.
    void RandomBytes(void *pBuffer, uint64 cubBuffer) override;

    // One draw in 1 ... 2,147,483,646.
    int GenerateRandomNumber();

private:
    enum { k_nShuffleTableSize = 32 };
    int32 m_nState;
    int32 m_nLastOutput;
    int32 m_rgnShuffleTable[k_nShuffleTableSize];
};

// Makes pStream the stream of the free functions; nullptr installs the process-wide default.
void InstallUniformRandomStream(IUniformRandomStream *pStream);

void RandomSeed(int iSeed);
float RandomFloat(float flLow = 0.0f, float flHigh = 1.0f);
int RandomInt(int iLow, int iHigh);
int RandomPrintableChar();
void RandomBytes(void *pBuffer, uint64 cubBuffer);
// Four bytes of RandomBytes read as one value in machine byte order.
uint32 RandomUint32();
