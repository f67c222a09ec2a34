// Byte vectors of the stream protocol, checked with the generated classes and, independently,
// with protoc's own encoder and decoder; plus the proto2 rules the program leans on: unknown
// enumeration numbers kept, required fields checked at any depth, packed input accepted.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

#include "kelvomessages_farcast.pb.h"
#include "schematest.h"

namespace {

using google::protobuf::Message;

using schematest::Bytes;
using schematest::Hex;
using schematest::NewMessage;

// Runs protoc on the stream schema with sMode ("encode" or "decode") of sType, feeding sInput on
// stdin; its stdout in *pOutput. True on exit status 0.
bool StreamProtoc(const std::string &sMode, const std::string &sType, const std::string &sInput, std::string *pOutput)
{
	return schematest::RunProtoc(sMode + "=" + sType, "kelvomessages_farcast.proto", sInput, pOutput);
}

struct WireCase_t
{
	const char *pszName;
	const char *pszType;
	const char *pszText; // protoc text format of the message
	std::string sBytes;  // its wire bytes
};

const WireCase_t k_rgCases[] = {
	{ "stream handshake", "CClientHandshakeMsg", "info {}", Bytes({ 0x0A, 0x00 }) },
	{ "network test handshake", "CClientHandshakeMsg", "info { network_test: 1 }", Bytes({ 0x0A, 0x02, 0x10, 0x01 }) },
	{ "server handshake", "CServerHandshakeMsg", "info { mtu: 1300 }", Bytes({ 0x0A, 0x03, 0x08, 0x94, 0x0A }) },
	{ "ping request", "CDiscoveryPingRequest", "sequence: 7 packet_size_requested: 1200",
		Bytes({ 0x08, 0x07, 0x10, 0xB0, 0x09 }) },
	{ "authentication response", "CAuthenticationResponseMsg", "result: FAILED version: k_EStreamVersionCurrent",
		Bytes({ 0x08, 0x01, 0x10, 0x01 }) },
	{ "authentication request", "CAuthenticationRequestMsg", "token: \"\\001\\002\" version: k_EStreamVersionCurrent kelvoid: 76561197960265728",
		Bytes({ 0x0A, 0x02, 0x01, 0x02, 0x10, 0x01, 0x18, 0x80, 0x80, 0x80, 0x80, 0x90, 0x80, 0x80, 0x88, 0x01 }) },
	{ "empty data lost", "CStreamDataLostMsg", "", std::string() },
	{ "data lost 3 and 7", "CStreamDataLostMsg", "packets: 3 packets: 7", Bytes({ 0x08, 0x03, 0x08, 0x07 }) },
	{ "overflow across the wrap", "CStreamVideoOverflowMsg", "first_frame_id: 65534 last_frame_id: 1",
		Bytes({ 0x08, 0xFE, 0xFF, 0x03, 0x10, 0x01 }) },
	{ "wheel down", "CInputMouseWheelMsg", "direction: k_EStreamMouseWheelDown",
		Bytes({ 0x10, 0x88, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01 }) },
	{ "raw microphone format", "CAudioFormat", "format: k_EAudioFormat16BitLittleEndian frequency: 48000 channels: 1",
		Bytes({ 0x08, 0x01, 0x10, 0x80, 0xF7, 0x02, 0x18, 0x01 }) },
	{ "opus microphone start", "CStartAudioDataMsg", "channel: 4 codec: k_EStreamAudioCodecOpus codec_data: \"\" frequency: 48000 channels: 2",
		Bytes({ 0x10, 0x04, 0x18, 0x03, 0x22, 0x00, 0x28, 0x80, 0xF7, 0x02, 0x30, 0x02 }) },
	{ "session statistics", "CStreamingSessionStats",
		"frame_loss_percentage: 1.5 average_network_time_ms: 2 stddev_network_time_ms: 0.25",
		Bytes({ 0x0D, 0x00, 0x00, 0xC0, 0x3F, 0x15, 0x00, 0x00, 0x00, 0x40, 0x1D, 0x00, 0x00, 0x80, 0x3E }) },
	{ "fresh settings", "CStreamingClientConfig", "", std::string() },
	{ "settings with limits", "CStreamingClientConfig",
		"quality: k_EStreamQualityFast p2p_scope: k_EStreamP2PScopeOnlyMe quality_limit { mode { width: 1920 height: 1080 } }",
		Bytes({ 0x08, 0x01, 0x98, 0x01, 0x02, 0xB2, 0x01, 0x08, 0x12, 0x06, 0x08, 0x80, 0x0F, 0x10, 0xB8, 0x08 }) },
	{ "touch layout is field 4", "CSaveTouchConfigLayoutMsg", "appid: 10 layout: \"ab\"",
		Bytes({ 0x08, 0x0A, 0x22, 0x02, 0x61, 0x62 }) },
	{ "log upload data is field 3", "CLogUploadMsg", "type: k_ELogFileSystemDebug data: \"x\"",
		Bytes({ 0x08, 0x02, 0x1A, 0x01, 0x78 }) },
	{ "recorded key down", "CRecordedInput", "type: k_EStreamControlInputKeyDown timestamp: 1966 key_down { input_mark: 1 scancode: 4 }",
		Bytes({ 0x08, 0x3A, 0x10, 0xAE, 0x0F, 0x52, 0x04, 0x08, 0x01, 0x10, 0x04 }) },
	{ "latency test end", "CInputLatencyTestMsg", "input_mark: 9 color: 0", Bytes({ 0x08, 0x09, 0x10, 0x00 }) },
	{ "controller config", "CControllerConfigMsg", "type: k_EStreamControllerConfigMsg_RequestActiveConfig", Bytes({ 0x08, 0x04 }) },
	{ "transport signal", "CTransportSignalMsg", "webrtc { offer: \"o\" } qrn: \"a\" qrn: \"\"",
		Bytes({ 0x0A, 0x03, 0x12, 0x01, 0x6F, 0x12, 0x01, 0x61, 0x12, 0x00 }) },
	{ "group update", "CFarcastTogetherGroupUpdateMsg", "players { accountid: 5 controller_slots: 0 controller_slots: 2 } player_index: 0",
		Bytes({ 0x0A, 0x06, 0x08, 0x05, 0x30, 0x00, 0x30, 0x02, 0x10, 0x00 }) },
};

void PrintTo(const WireCase_t &c, std::ostream *pOut)
{
	*pOut << c.pszName;
}

class WireVectors : public ::testing::TestWithParam<WireCase_t>
{
};

TEST_P(WireVectors, OurClassesAndProtocAgree)
{
	const WireCase_t &c = GetParam();
	std::unique_ptr<Message> pFromText = NewMessage(c.pszType);
	ASSERT_TRUE(pFromText);
	ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(c.pszText, pFromText.get()));
	EXPECT_EQ(Hex(pFromText->SerializeAsString()), Hex(c.sBytes));

	std::unique_ptr<Message> pParsed = NewMessage(c.pszType);
	ASSERT_TRUE(pParsed->ParseFromString(c.sBytes));
	EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pParsed, *pFromText));
	EXPECT_EQ(Hex(pParsed->SerializeAsString()), Hex(c.sBytes));

	// protoc, reading the schema file on its own, encodes the text to the same bytes ...
	std::string sEncoded;
	ASSERT_TRUE(StreamProtoc("encode", c.pszType, c.pszText, &sEncoded));
	EXPECT_EQ(Hex(sEncoded), Hex(c.sBytes));
	// ... and decodes the bytes to text that means the same message.
	std::string sDecoded;
	ASSERT_TRUE(StreamProtoc("decode", c.pszType, c.sBytes, &sDecoded));
	std::unique_ptr<Message> pFromDecoded = NewMessage(c.pszType);
	ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(sDecoded, pFromDecoded.get())) << sDecoded;
	EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pFromDecoded, *pFromText)) << sDecoded;
}

INSTANTIATE_TEST_SUITE_P(StreamSchema, WireVectors, ::testing::ValuesIn(k_rgCases),
	[](const ::testing::TestParamInfo<WireCase_t> &info) {
		std::string s = info.param.pszName;
		for (char &ch : s)
			if (!isalnum((unsigned char)ch))
				ch = '_';
		return s;
	});

TEST(StreamSchemaRules, UndefinedEnumNumberIsKeptAsUnknownField)
{
	// result = 2 is not an AuthenticationResult.
	const std::string sBytes = Bytes({ 0x08, 0x02, 0x10, 0x01 });
	CAuthenticationResponseMsg msg;
	ASSERT_TRUE(msg.ParseFromString(sBytes));
	EXPECT_FALSE(msg.has_result());
	EXPECT_EQ(msg.result(), CAuthenticationResponseMsg::SUCCEEDED);
	EXPECT_EQ(msg.version(), k_EStreamVersionCurrent);
	ASSERT_EQ(msg.GetReflection()->GetUnknownFields(msg).field_count(), 1);
	EXPECT_EQ(msg.GetReflection()->GetUnknownFields(msg).field(0).number(), 1);
	EXPECT_EQ(msg.GetReflection()->GetUnknownFields(msg).field(0).varint(), 2u);
	// Written back in field order after the known fields.
	EXPECT_EQ(Hex(msg.SerializeAsString()), Hex(Bytes({ 0x10, 0x01, 0x08, 0x02 })));
	CAuthenticationResponseMsg copy;
	copy.CopyFrom(msg);
	EXPECT_EQ(Hex(copy.SerializeAsString()), Hex(msg.SerializeAsString()));

	// The same for a settings file whose quality is 7: absent, reads 2, saved again.
	CStreamingClientConfig config;
	ASSERT_TRUE(config.ParseFromString(Bytes({ 0x08, 0x07 })));
	EXPECT_FALSE(config.has_quality());
	EXPECT_EQ(config.quality(), k_EStreamQualityBalanced);
	EXPECT_EQ(Hex(config.SerializeAsString()), Hex(Bytes({ 0x08, 0x07 })));
}

TEST(StreamSchemaRules, PackedRepeatedEnumsAcceptedAndWrittenUnpacked)
{
	// supported_video_codecs packed as [7, 4]; 7 is not a codec.
	CNegotiationInitMsg msg;
	ASSERT_TRUE(msg.ParseFromString(Bytes({ 0x1A, 0x02, 0x07, 0x04 })));
	ASSERT_EQ(msg.supported_video_codecs_size(), 1);
	EXPECT_EQ(msg.supported_video_codecs(0), k_EStreamVideoCodecH264);
	EXPECT_EQ(Hex(msg.SerializeAsString()), Hex(Bytes({ 0x18, 0x04, 0x18, 0x07 })));
}

struct RequiredCase_t
{
	const char *pszName;
	const char *pszType;
	std::string sBytes;
};

const RequiredCase_t k_rgMissingRequired[] = {
	// mouse down without button, and with button 3 (not a button: counts as missing)
	{ "button absent", "CInputMouseDownMsg", Bytes({ 0x08, 0x01 }) },
	{ "button out of range", "CInputMouseDownMsg", Bytes({ 0x08, 0x01, 0x10, 0x03 }) },
	{ "server handshake without info", "CServerHandshakeMsg", std::string() },
	{ "start audio without channel", "CStartAudioDataMsg", Bytes({ 0x18, 0x03 }) },
	// display_limit { mode { width: 640 } }: height missing two levels down
	{ "settings limit without height", "CStreamingClientConfig", Bytes({ 0xAA, 0x01, 0x05, 0x12, 0x03, 0x08, 0x80, 0x05 }) },
	// set-config { config {} streaming_client_config { display_limit { mode { width: 640 } } } }
	{ "set config with nested limit", "CNegotiationSetConfigMsg",
		Bytes({ 0x0A, 0x00, 0x12, 0x08, 0xAA, 0x01, 0x05, 0x12, 0x03, 0x08, 0x80, 0x05 }) },
	{ "set config without config", "CNegotiationSetConfigMsg", Bytes({ 0x12, 0x00 }) },
	// a recorded stream whose one wheel entry has no direction
	{ "recorded wheel without direction", "CRecordedInputStream", Bytes({ 0x0A, 0x06, 0x08, 0x37, 0x3A, 0x02, 0x08, 0x05 }) },
	// a frame list whose one frame has an event without timestamp
	{ "frame event without timestamp", "CFrameStatsListMsg",
		Bytes({ 0x08, 0x01, 0x20, 0x05, 0x12, 0x08, 0x08, 0x05, 0x20, 0x01, 0x1A, 0x02, 0x08, 0x0D }) },
	{ "controller config without type", "CControllerConfigMsg", Bytes({ 0x18, 0x0A }) },
};

TEST(StreamSchemaRules, MissingRequiredFieldFailsParseAndKeepsTheRest)
{
	for (const RequiredCase_t &c : k_rgMissingRequired) {
		std::unique_ptr<Message> pMsg = NewMessage(c.pszType);
		ASSERT_TRUE(pMsg) << c.pszName;
		EXPECT_FALSE(pMsg->ParseFromString(c.sBytes)) << c.pszName;
		EXPECT_FALSE(pMsg->IsInitialized()) << c.pszName;
		// Everything that was read is there: parsing partially gives the same bytes back.
		std::unique_ptr<Message> pPartial = NewMessage(c.pszType);
		ASSERT_TRUE(pPartial->ParsePartialFromString(c.sBytes)) << c.pszName;
		EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pMsg, *pPartial)) << c.pszName;
	}
	CInputMouseDownMsg down;
	EXPECT_FALSE(down.ParseFromString(Bytes({ 0x08, 0x05 })));
	EXPECT_EQ(down.input_mark(), 5u);

	// The same messages with the required fields present parse.
	CStreamingClientConfig config;
	EXPECT_TRUE(config.ParseFromString(Bytes({ 0xAA, 0x01, 0x07, 0x12, 0x05, 0x08, 0x80, 0x05, 0x10, 0x01 })));
	CControllerConfigMsg controller;
	EXPECT_TRUE(controller.ParseFromString(Bytes({ 0x08, 0x04 })));
}

TEST(StreamSchemaRules, UnknownFieldNumberSurvivesCopyAndSerialize)
{
	// field 18 of the settings is not defined
	const std::string sBytes = Bytes({ 0x90, 0x01, 0x2A });
	CStreamingClientConfig config;
	ASSERT_TRUE(config.ParseFromString(sBytes));
	CStreamingClientConfig copy;
	copy.CopyFrom(config);
	EXPECT_EQ(Hex(copy.SerializeAsString()), Hex(sBytes));
}

TEST(StreamSchemaRules, OneofReplacesMember)
{
	CTransportSignalMsg_WebRTCMessage msg;
	msg.mutable_candidate()->set_candidate("c");
	msg.set_offer("o");
	EXPECT_EQ(msg.msg_case(), CTransportSignalMsg_WebRTCMessage::kOffer);
	EXPECT_FALSE(msg.has_candidate());

	// On parse, a later member replaces an earlier one.
	CRecordedInput entry;
	ASSERT_TRUE(entry.ParseFromString(Bytes({ 0x32, 0x02, 0x20, 0x01, 0x6A, 0x02, 0x10, 0x01 })));
	EXPECT_EQ(entry.data_case(), CRecordedInput::kHid);
}

} // namespace
