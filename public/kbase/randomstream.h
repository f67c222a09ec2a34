// Non-cryptographic random numbers: a Park-Miller minimal standard generator with a 32-entry
// Bays-Durham shuffle table, and free functions that draw from the installed process-wide
// stream. Random values with a security role come from CCrypto::FillRandomBytes instead.
#pragma once

#include "kbase/ktypes.h"

class IUniformRandomStream
{
public:
    // A source of draws; none of them can fail (CUniformRandomStream tells the ranges).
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
    // low + fraction * (high - low), fraction in [0, 0.9999999]; never fails (high below low
    // gives values between them all the same).
    float RandomFloat(float flLow = 0.0f, float flHigh = 1.0f) override;
    // Uniform in [low, high] by rejecting the uneven top draws; low when high - low < 1. Never
    // fails. Draws are 1 ... 2^31 - 2, so low is a little rarer (one draw in 2^31 / range): a
    // range of more than 2^30 values never yields low, and one of more than 2^31 yields only
    // low + 1 ... low + 2^31 - 2. Seeded sequences depend on this rule.
    int RandomInt(int iLow, int iHigh) override;
    // RandomInt(32, 126); never fails.
    int RandomPrintableChar() override;
    // Each byte is the low 8 bits of its own draw.
    void RandomBytes(void *pBuffer, uint64 cubBuffer) override;

    // One draw in 1 ... 2,147,483,646; never fails, never 0.
    int GenerateRandomNumber();

private:
    enum { k_nShuffleTableSize = 32 };
    int32 m_nState;
    int32 m_nLastOutput;
    int32 m_rgnShuffleTable[k_nShuffleTableSize];
};

// Makes pStream the stream of the free functions; nullptr installs the process-wide default.
void InstallUniformRandomStream(IUniformRandomStream *pStream);

// As the installed stream's functions (CUniformRandomStream's by default), under the lock;
// none can fail.
void RandomSeed(int iSeed);
float RandomFloat(float flLow = 0.0f, float flHigh = 1.0f);
int RandomInt(int iLow, int iHigh);
int RandomPrintableChar();
void RandomBytes(void *pBuffer, uint64 cubBuffer);
// Four bytes of RandomBytes read as one value in machine byte order; never fails.
uint32 RandomUint32();
