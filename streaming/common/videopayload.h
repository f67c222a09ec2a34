// The layout of a video data payload, as the receive path's decryption stage and the video
// reassembly read it. Little-endian, behind the data header: packet sequence (2), flags (1), part
// start (2), part end (2; 0 disables the part check), then the frame data, which is AES-CBC under
// the session key with the fixed video IV (videopayloadiv.h) when flag 0x20 is set.
#pragma once

#include "kbase/ktypes.h"
#include "streaming/common/videopayloadiv.h"

constexpr int k_cubVideoHeader = 7;
// Offset of the flags byte within the video header.
constexpr int k_nVideoHeaderFlagsOffset = 2;
enum : uint8
{
    k_nVideoFlagNALStart = 0x01,
    k_nVideoFlagAnnexB = 0x02,
    k_nVideoFlagPartEnd = 0x04,
    k_nVideoFlagFrameEnd = 0x08,
    k_nVideoFlagSyncPoint = 0x10,
    k_nVideoFlagEncrypted = 0x20,
    k_nVideoFlagFormat = 0x40,
};
