// Checks and builders for stream payloads that the session client and the player apply to
// messages from the host: raw video pictures, raw audio set-up data, cursor and icon images,
// gamma ramps, discovery ping replies, replayed recorded input and profile URL templates.
#pragma once

#include <string>

#include "kbase/ktypes.h"
#include "kutil/ipaddress.h"
#include "kelvomessages_farcast.pb.h"


// ---- Raw video --------------------------------------------------------------------------------
// A raw video packet is one length byte N, N bytes of serialized CVideoFormat (N cut to what the
// packet holds), then a YV12 picture: width x height luma bytes and two chroma planes of
// (width / 2) x (height / 2) bytes.
struct RawVideoPicture_t
{
	CVideoFormat m_format;
	const uint8 *m_pubPicture = nullptr; // first byte of the luma plane
	uint64 m_cubPicture = 0;             // bytes of the three planes (the packet may hold more)
};

// Bytes of a YV12 picture of that size, in 64 bits so that no size overflows: never fails (0 when
// either side is 0).
uint64 RawVideoPictureSize(uint32 unWidth, uint32 unHeight);

// True when the packet is a raw picture the decoder can show: the format parses, width and height
// are above 0 and the rest of the packet holds the whole picture. False means the frame is
// dropped as corrupt; m_format may then hold what was parsed, the picture fields are untouched.
bool BParseRawVideoPacket(const void *pvPacket, uint64 cubPacket, RawVideoPicture_t *pPicture);

// ---- Raw audio --------------------------------------------------------------------------------
// codec_data of the client's microphone stream: a serialized CAudioFormat (16-bit little-endian,
// the microphone's rate and channels) for raw audio, empty (but present) for Opus and any other
// codec. Never fails.
std::string BuildMicrophoneCodecData(EStreamAudioCodec eCodec, uint32 unFrequency, uint32 unChannels);

// Parses the host's codec_data of a raw audio stream. False when it is not a CAudioFormat (the
// format may then hold what was parsed before the bad bytes).
bool BParseRawAudioCodecData(const std::string &sCodecData, CAudioFormat *pFormat);

// ---- Images and the gamma ramp ----------------------------------------------------------------
// Cursor images and window icons: width x height ARGB8888 pixels, rows of 4 x width bytes. A
// message passes when width and height are above 0 and the image holds at least
// width x height x 4 bytes; longer images are accepted and the excess ignored. Otherwise false:
// the message is dropped.
bool BRawImageSizeValid(int32 nWidth, int32 nHeight, uint64 cubImage);
// As BRawImageSizeValid.
inline bool BSetIconMsgValid(const CSetIconMsg &msg)
{
	return BRawImageSizeValid(msg.width(), msg.height(), msg.image().size());
}
// As BRawImageSizeValid.
inline bool BSetCursorImageMsgValid(const CSetCursorImageMsg &msg)
{
	return BRawImageSizeValid(msg.width(), msg.height(), msg.image().size());
}

constexpr uint32 k_cubGammaRamp = 1536; // three 256-entry tables of 16-bit values
// True when the ramp has exactly the size of the fixed ramp array; any other length is dropped.
bool BGammaRampValid(const CSetGammaRampMsg &msg);

// ---- Discovery ping ---------------------------------------------------------------------------
// Builds the reply to a discovery ping request.
//
//  pvRequest/cubRequest: the request frame's payload after its type byte (4-byte little-endian
//    signed length, the serialized CDiscoveryPingRequest, anything after it is ignored);
//  cubRequestPacket: size of the whole request packet as received (header included, CRC trailer
//    excluded), echoed in packet_size_received;
//  cubReplyHeader: bytes the packet layer puts in front of the reply frame (the packet header);
//  cubPacketLimit: the largest packet the connection may send; the padding never makes the reply
//    larger than this, so a ping cannot ask for more bytes than any stream packet may have;
//  pReplyFrame: the reply frame, starting with its type byte (k_EStreamDiscoveryPingResponse),
//    then the 4-byte length, the serialized response and the 0xFE padding.
//
// False (no reply) when the length prefix is negative or runs past the payload, or the request
// does not parse; these are logged ("Invalid message size in %s", "Failed to parse %s").
bool BBuildDiscoveryPingReply(const void *pvRequest, uint32 cubRequest, uint32 cubRequestPacket,
	uint32 cubReplyHeader, uint32 cubPacketLimit, std::string *pReplyFrame);

// A ping is answered only when it comes from the address of the host this client is connected
// (or connecting) to; any other sender gets nothing, so the reply cannot be reflected at a third
// party. The port is not compared (the host may probe from another socket); an IPv4 address and
// its IPv4-mapped IPv6 form (as a dual-stack socket reports it) are the same address. False
// when no host address is set.
bool BShouldAnswerDiscoveryPing(const CIPAndPort &adrFrom, const CIPAndPort &adrHost);

// ---- Recorded input ---------------------------------------------------------------------------
// The control type that goes with each member of a CRecordedInput; 0 for no member.
int RecordedInputTypeForMember(CRecordedInput::DataCase eCase);

// The member message of an entry, to be sent under *pnType. Null (the entry is skipped, *pnType
// untouched) when the entry holds no member (after a failed assertion) or when its stored type is
// not the one of its member, so a file can never make the client send a set-up or any other type
// under the cover of replayed input.
const google::protobuf::Message *GetRecordedInputMessageToSend(const CRecordedInput &entry, int *pnType);

// ---- Shared-session profile URL templates -----------------------------------------------------
// The host's location templates are filled by plain text substitution of their placeholder tail,
// never by a printf family call. A template without "%" is used as it stands; otherwise the text
// from its first "%" must be exactly one of the known tails, else false.
//   mini-profile: "%u/json"                      -> account id in decimal + "/json"
//   avatar:       "%s_full.jpg"                  -> hex + "_full.jpg"
//                 "%.2s/%s_full.jpg"             -> first two hex digits + "/" + hex + "_full.jpg"
// The avatar hash is written as lowercase hex of at most its first 20 bytes.
bool BMiniProfileLocationTemplateValid(const std::string &sTemplate);
bool BAvatarLocationTemplateValid(const std::string &sTemplate);
bool BExpandMiniProfileLocation(const std::string &sTemplate, uint32 unAccountID, std::string *pURL);
bool BExpandAvatarLocation(const std::string &sTemplate, const std::string &sAvatarHash, std::string *pURL);
