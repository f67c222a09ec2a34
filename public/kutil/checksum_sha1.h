// SHA-1 (FIPS 180-4) with an incremental interface. The program's own code, not the crypto
// layer's.
#pragma once

#include "kbase/ktypes.h"

constexpr int k_cubSha1Digest = 20;

class CSha1Hash {
public:
    CSha1Hash();

    void Reset();
    void Update(const void *pData, uint32 nLength);
    // Pads, stores the digest and then wipes the message state.
    void Final();

    void CopyDigest(uint8 *pDest) const; // 20 bytes
    // 40 upper-case hex characters and a NUL; needs a buffer of more than 40 characters, else
    // writes an empty string (when the size is not 0) and returns false.
    bool DigestToHexText(char *pText, int nTextSize) const;

private:
    void Transform(const uint8 *pBlock);

    uint8 m_Digest[k_cubSha1Digest];
    uint32 m_State[5];
    uint32 m_Count[2]; // message length in bits: low, high
    uint8 m_Buffer[64];
    uint32 m_WorkBlock[16]; // the current block as sixteen words read big-endian
    uint32 *m_pBlock;
};
