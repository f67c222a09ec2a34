// POP ids: a relay data centre's code of 3 or 4 ASCII characters packed into 32 bits, and the
// text printed back from such an id. Pure functions, callable from any thread.
#pragma once

#include "kbase/ktypes.h"
#include "kelvonetworkingsockets/kelvonetworkingtypes.h"

namespace KelvoNetworkingSocketsLib {

// Room for a code printed from an id: four characters and the terminating NUL.
constexpr int k_cchMaxPOPCodeText = 5;

// Packs c0 c1 c2 c3 as c0 << 16 | c1 << 8 | c2 | c3 << 24; characters after the first NUL count
// as 0. A text longer than 4 characters is reported through the assertion hook and only its
// first four characters are packed. Null gives 0.
KelvoNetworkingPOPID CalculateKelvoNetworkingPOPIDFromString(const char *pszCode);

// Writes the bytes of bits 16-23, 8-15, 0-7 and 24-31 and a NUL into szCode, so a 3-character
// id prints as its three characters. Never fails.
void GetKelvoNetworkingLocationPOPStringFromID(KelvoNetworkingPOPID id, char (&szCode)[k_cchMaxPOPCodeText]);

} // namespace KelvoNetworkingSocketsLib
