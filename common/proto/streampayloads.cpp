// Checks and builders for raw payloads, images, ping replies, replayed input and URL templates.
#include "common/proto/streampayloads.h"

#include <cstring>

#include "common/proto/streammessages.h"
#include "kbase/dbg.h"

uint64 RawVideoPictureSize(uint32 unWidth, uint32 unHeight)
{
	return uint64(unWidth) * unHeight + 2 * (uint64(unWidth / 2) * (unHeight / 2));
}

bool BParseRawVideoPacket(const void *pvPacket, uint64 cubPacket, RawVideoPicture_t *pPicture)
{
	if (!pvPacket || cubPacket < 1)
		return false;
	const uint8 *pub = static_cast<const uint8 *>(pvPacket);
	uint64 cubFormat = pub[0];
	if (cubFormat > cubPacket - 1)
		cubFormat = cubPacket - 1;
	if (!pPicture->m_format.ParseFromArray(pub + 1, int(cubFormat)))
		return false;
	const uint32 unWidth = pPicture->m_format.width();
	const uint32 unHeight = pPicture->m_format.height();
	if (unWidth == 0 || unHeight == 0)
		return false;
	const uint64 cubRest = cubPacket - 1 - cubFormat;
	const uint64 cubPicture = RawVideoPictureSize(unWidth, unHeight);
	if (cubRest < cubPicture)
		return false;
	pPicture->m_pubPicture = pub + 1 + cubFormat;
	pPicture->m_cubPicture = cubPicture;
	return true;
}

std::string BuildMicrophoneCodecData(EStreamAudioCodec eCodec, uint32 unFrequency, uint32 unChannels)
{
	if (eCodec != k_EStreamAudioCodecRaw)
		return std::string();
	CAudioFormat format;
	format.set_format(k_EAudioFormat16BitLittleEndian);
	format.set_frequency(unFrequency);
	format.set_channels(unChannels);
	return format.SerializeAsString();
}

bool BParseRawAudioCodecData(const std::string &sCodecData, CAudioFormat *pFormat)
{
	return pFormat->ParseFromString(sCodecData);
}

bool BRawImageSizeValid(int32 nWidth, int32 nHeight, uint64 cubImage)
{
	if (nWidth <= 0 || nHeight <= 0)
		return false;
	// Both factors are below 2^31, so the product of all three stays below 2^64.
	return uint64(nWidth) * uint64(nHeight) * 4 <= cubImage;
}

bool BGammaRampValid(const CSetGammaRampMsg &msg)
{
	// The message reaches a fixed array of this size; any other length is refused.
	return msg.gamma_ramp().size() == k_cubGammaRamp;
}

bool BBuildDiscoveryPingReply(const void *pvRequest, uint32 cubRequest, uint32 cubRequestPacket,
	uint32 cubReplyHeader, uint32 cubPacketLimit, std::string *pReplyFrame)
{
	const char *pszName = GetStreamMessageTypeName(k_EStreamChannelDiscovery, k_EStreamDiscoveryPingRequest);
	const uint8 *pub = static_cast<const uint8 *>(pvRequest);
	if (!pub || cubRequest < 4) {
		LogMessage("Invalid message size in %s\n", pszName);
		return false;
	}
	int32 nLength;
	std::memcpy(&nLength, pub, 4); // little-endian on every machine this runs on
	if (nLength < 0 || uint64(nLength) > uint64(cubRequest) - 4) {
		LogMessage("Invalid message size in %s\n", pszName);
		return false;
	}
	CDiscoveryPingRequest request;
	if (!request.ParseFromArray(pub + 4, nLength)) {
		LogMessage("Failed to parse %s\n", pszName);
		return false;
	}

	CDiscoveryPingResponse response;
	response.set_sequence(request.sequence());
	response.set_packet_size_received(cubRequestPacket);
	const std::string sBody = response.SerializeAsString();
	const int32 nBody = int32(sBody.size());

	pReplyFrame->clear();
	pReplyFrame->push_back(char(k_EStreamDiscoveryPingResponse));
	pReplyFrame->append(reinterpret_cast<const char *>(&nBody), 4);
	pReplyFrame->append(sBody);

	// Pad to the requested packet size, but never past the largest packet of the connection.
	uint64 cubWanted = request.packet_size_requested();
	if (cubWanted > cubPacketLimit)
		cubWanted = cubPacketLimit;
	const uint64 cubNatural = uint64(cubReplyHeader) + pReplyFrame->size();
	if (cubWanted > cubNatural)
		pReplyFrame->append(size_t(cubWanted - cubNatural), char(0xFE));
	return true;
}

namespace {

CIPAddress WithoutIPv4Mapping(const CIPAddress &adr)
{
	if (adr.GetType() != k_EIPTypeV6 || !adr.BIsIPv4Mapped())
		return adr;
	const uint8 *pub = adr.GetIPv6Address();
	CIPAddress v4;
	v4.SetIPv4((uint32(pub[12]) << 24) | (uint32(pub[13]) << 16) | (uint32(pub[14]) << 8) | pub[15]);
	return v4;
}

} // namespace

bool BShouldAnswerDiscoveryPing(const CIPAndPort &adrFrom, const CIPAndPort &adrHost)
{
	return WithoutIPv4Mapping(adrFrom).BEqual(WithoutIPv4Mapping(adrHost));
}

int RecordedInputTypeForMember(CRecordedInput::DataCase eCase)
{
	switch (eCase) {
	case CRecordedInput::kFingerDown: return k_EStreamControlInputTouchFingerDown;
	case CRecordedInput::kFingerMotion: return k_EStreamControlInputTouchFingerMotion;
	case CRecordedInput::kFingerUp: return k_EStreamControlInputTouchFingerUp;
	case CRecordedInput::kMouseMotion: return k_EStreamControlInputMouseMotion;
	case CRecordedInput::kMouseWheel: return k_EStreamControlInputMouseWheel;
	case CRecordedInput::kMouseDown: return k_EStreamControlInputMouseDown;
	case CRecordedInput::kMouseUp: return k_EStreamControlInputMouseUp;
	case CRecordedInput::kKeyDown: return k_EStreamControlInputKeyDown;
	case CRecordedInput::kKeyUp: return k_EStreamControlInputKeyUp;
	case CRecordedInput::kText: return k_EStreamControlInputText;
	case CRecordedInput::kHid: return k_EStreamControlRemoteHID;
	case CRecordedInput::DATA_NOT_SET: break;
	}
	return 0;
}

const google::protobuf::Message *GetRecordedInputMessageToSend(const CRecordedInput &entry, int *pnType)
{
	const int nType = RecordedInputTypeForMember(entry.data_case());
	if (nType == 0) {
		AssertMsg(false, "Unknown recorded input type");
		return nullptr;
	}
	if (entry.type() != nType)
		return nullptr;
	*pnType = nType;
	switch (entry.data_case()) {
	case CRecordedInput::kFingerDown: return &entry.finger_down();
	case CRecordedInput::kFingerMotion: return &entry.finger_motion();
	case CRecordedInput::kFingerUp: return &entry.finger_up();
	case CRecordedInput::kMouseMotion: return &entry.mouse_motion();
	case CRecordedInput::kMouseWheel: return &entry.mouse_wheel();
	case CRecordedInput::kMouseDown: return &entry.mouse_down();
	case CRecordedInput::kMouseUp: return &entry.mouse_up();
	case CRecordedInput::kKeyDown: return &entry.key_down();
	case CRecordedInput::kKeyUp: return &entry.key_up();
	case CRecordedInput::kText: return &entry.text();
	case CRecordedInput::kHid: return &entry.hid();
	case CRecordedInput::DATA_NOT_SET: break;
	}
	return nullptr;
}

namespace {

const char k_szMiniProfileTail[] = "%u/json";
const char k_szAvatarTail[] = "%s_full.jpg";
const char k_szAvatarShardedTail[] = "%.2s/%s_full.jpg";

// The placeholder tail of a template: empty when it has no "%".
std::string TemplateTail(const std::string &sTemplate, size_t *pnPrefix)
{
	const size_t nPercent = sTemplate.find('%');
	*pnPrefix = nPercent == std::string::npos ? sTemplate.size() : nPercent;
	return nPercent == std::string::npos ? std::string() : sTemplate.substr(nPercent);
}

std::string LowerHex(const std::string &sBytes, size_t cubMax)
{
	static const char k_rgchHex[] = "0123456789abcdef";
	std::string sHex;
	const size_t cub = sBytes.size() < cubMax ? sBytes.size() : cubMax;
	for (size_t i = 0; i < cub; ++i) {
		const uint8 ub = uint8(sBytes[i]);
		sHex.push_back(k_rgchHex[ub >> 4]);
		sHex.push_back(k_rgchHex[ub & 0xF]);
	}
	return sHex;
}

} // namespace

bool BMiniProfileLocationTemplateValid(const std::string &sTemplate)
{
	size_t nPrefix;
	const std::string sTail = TemplateTail(sTemplate, &nPrefix);
	return sTail.empty() || sTail == k_szMiniProfileTail;
}

bool BAvatarLocationTemplateValid(const std::string &sTemplate)
{
	size_t nPrefix;
	const std::string sTail = TemplateTail(sTemplate, &nPrefix);
	return sTail.empty() || sTail == k_szAvatarTail || sTail == k_szAvatarShardedTail;
}

bool BExpandMiniProfileLocation(const std::string &sTemplate, uint32 unAccountID, std::string *pURL)
{
	size_t nPrefix;
	const std::string sTail = TemplateTail(sTemplate, &nPrefix);
	if (sTail.empty()) {
		*pURL = sTemplate;
		return true;
	}
	if (sTail != k_szMiniProfileTail)
		return false;
	*pURL = sTemplate.substr(0, nPrefix) + std::to_string(unAccountID) + "/json";
	return true;
}

bool BExpandAvatarLocation(const std::string &sTemplate, const std::string &sAvatarHash, std::string *pURL)
{
	size_t nPrefix;
	const std::string sTail = TemplateTail(sTemplate, &nPrefix);
	if (sTail.empty()) {
		*pURL = sTemplate;
		return true;
	}
	const std::string sHex = LowerHex(sAvatarHash, 20);
	if (sTail == k_szAvatarTail) {
		*pURL = sTemplate.substr(0, nPrefix) + sHex + "_full.jpg";
		return true;
	}
	if (sTail == k_szAvatarShardedTail) {
		*pURL = sTemplate.substr(0, nPrefix) + sHex.substr(0, 2) + "/" + sHex + "_full.jpg";
		return true;
	}
	return false;
}
