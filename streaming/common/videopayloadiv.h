// The fixed initialisation vector of encrypted video payloads: every encrypted payload is
// AES-CBC under the session key with this vector. The host's side uses the same constant.
#pragma once

#include "kbase/ktypes.h"

inline constexpr uint8 k_rgubVideoPayloadIV[16] = {0x4b, 0x65, 0x6c, 0x76, 0x6f, 0x20, 0x76, 0x69,
                                                   0x64, 0x65, 0x6f, 0x20, 0x49, 0x56, 0x30, 0x31};
