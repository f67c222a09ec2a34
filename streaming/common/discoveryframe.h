// The discovery frame: the one datagram layout of every LAN message between the client and a
// host, also carried unchanged inside the remote-client service's relayed packets and used by the
// transport signalling. u32 integers are little-endian:
//   0xFFFFFFFF, 0xA05F4C21, header length H (1 or more), CMsgRemoteClientBroadcastHeader,
//   body length B, body (the message named by the header's msg_type)
// The frame ends exactly after the body. A frame we build always has the body length, also for
// an empty body; on receipt a frame that ends right after the header has an empty body.
#pragma once

#include <string>

#include <google/protobuf/message_lite.h>

#include "kbase/ktypes.h"

class CMsgRemoteClientBroadcastHeader;

constexpr uint32 k_nDiscoveryDatagramMarker = 0xFFFFFFFFu;
constexpr uint32 k_nDiscoveryDatagramMagic = 0xA05F4C21u;
// Room to receive one frame.
constexpr uint32 k_cubDiscoveryFrameMax = 1500;

// Frames a header and a body into *pOut. False, with "Couldn't serialize discovery message
// header\n" or "... body\n" logged and *pOut empty, when a part does not serialize.
bool BBuildDiscoveryFrame(const CMsgRemoteClientBroadcastHeader &header, const google::protobuf::MessageLite &body,
                          std::string *pOut);

// Checks a received frame: marker, magic, 1 <= H <= remaining (so H >= 0x80000000 fails), a
// header that parses, then either nothing or a body length B followed by exactly B bytes, and a
// non-zero client_id. On success *pHeader holds the header and the body is
// [*ppubBody, *ppubBody + *pcubBody) inside the input.
bool BParseDiscoveryFrame(const void *pData, uint64 cubData, CMsgRemoteClientBroadcastHeader *pHeader,
                          const uint8 **ppubBody, uint32 *pcubBody);
