// Byte vectors of the remote-client schemas, made and read back four ways: by our generated
// classes, by protoc's encoder and decoder, by python's protobuf codec and by protoc --decode_raw
// (which knows no schema); then the proto2 rules the server manager and the remote-client session
// lean on: unknown numbers kept and written back, required fields, defaults, the envelopes' oneof
// and merge rules, enumeration checks and the UTF-8 check of string fields.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/stubs/common.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/message_differencer.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "kelvomessages_remoteclient_discovery.pb.h"
#include "kelvomessages_remoteclient_service_messages.pb.h"
#include "schematest.h"
#include "tests/common/testneeds.h"

namespace {

using google::protobuf::Message;

using schematest::Bytes;
using schematest::CTempDir;
using schematest::FromHex;
using schematest::HexDigits;
using schematest::NewMessage;
using schematest::RunCommand;

// 8 little-endian bytes of a fixed64.
std::string LE64(uint64_t u)
{
	std::string s;
	for (int i = 0; i < 8; ++i)
		s.push_back(char(uint8_t(u >> (8 * i))));
	return s;
}

std::string ProtocCommand(const std::string &sArgs)
{
	return std::string("'") + KPROTO_PROTOC + "' " + sArgs + " -I '" + KPROTO_SCHEMA_DIR +
		"' kelvomessages_remoteclient_discovery.proto kelvomessages_remoteclient_service_messages.proto";
}

struct WireCase_t
{
	const char *pszName;
	const char *pszType; // full name
	const char *pszText; // text format of the message
	std::string sBytes;  // its wire bytes
};

const uint64_t k_ulID = 0x0102030405060708ull;

const WireCase_t k_rgCases[] = {
	{ "discovery round 1", "CMsgRemoteClientBroadcastDiscovery", "seq_num: 1", Bytes({ 0x08, 0x01 }) },
	{ "discovery naming hosts 5 and 6", "CMsgRemoteClientBroadcastDiscovery", "seq_num: 1 client_ids: 5 client_ids: 6",
		Bytes({ 0x08, 0x01, 0x10, 0x05, 0x10, 0x06 }) },
	{ "signal header", "CMsgRemoteClientBroadcastHeader", "msg_type: k_ERemoteDeviceStreamTransportSignal", Bytes({ 0x10, 0x0C }) },
	{ "status header", "CMsgRemoteClientBroadcastHeader", "client_id: 300 msg_type: k_ERemoteClientBroadcastMsgStatus",
		Bytes({ 0x08, 0xAC, 0x02, 0x10, 0x01 }) },
	{ "status with a user", "CMsgRemoteClientBroadcastStatus", "hostname: \"h\" ostype: -5 users { kelvoid: 1 }",
		Bytes({ 0x22, 0x01, 0x68, 0x38, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x4A, 0x09, 0x09 }) + LE64(1) },
	{ "streaming request transports", "CMsgRemoteDeviceStreamingRequest",
		"request_id: 1 supported_transport: k_EStreamTransportUDP supported_transport: k_EStreamTransportQRN",
		Bytes({ 0x08, 0x01, 0x70, 0x01, 0x70, 0x04 }) },
	{ "streaming grant", "CMsgRemoteDeviceStreamingResponse",
		"request_id: 7 result: k_ERemoteDeviceStreamingSuccess port: 27031 transport: k_EStreamTransportUDP",
		Bytes({ 0x08, 0x07, 0x10, 0x00, 0x18, 0x97, 0xD3, 0x01, 0x30, 0x01 }) },
	{ "denied confirmation", "CMsgRemoteDeviceAuthorizationConfirmed", "result: k_ERemoteDeviceAuthorizationDenied",
		Bytes({ 0x08, 0x01 }) },
	{ "session created", "CRemoteClient_CreateSession_Response", "session_id: 72623859790382856 euniverse: 1",
		Bytes({ 0x09 }) + LE64(k_ulID) + Bytes({ 0x10, 0x01 }) },
	{ "negative universe", "CRemoteClient_CreateSession_Response", "euniverse: -1",
		Bytes({ 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01 }) },
	{ "status registration", "CRemoteClient_RegisterStatusUpdate_Notification",
		"session_id: 72623859790382856 kelvoid: 76561197960265729 device_id: 1234605616436508552 disable_polling: true",
		Bytes({ 0x09 }) + LE64(k_ulID) + Bytes({ 0x11 }) + LE64(76561197960265729ull) + Bytes({ 0x19 }) +
			LE64(0x1122334455667788ull) + Bytes({ 0x20, 0x01 }) },
	{ "remote packet", "CRemoteClient_RemotePacket_Notification", "session_id: 1 kelvoid: 2 payload: \"\\377\\377\"",
		Bytes({ 0x09 }) + LE64(1) + Bytes({ 0x11 }) + LE64(2) + Bytes({ 0x22, 0x02, 0xFF, 0xFF }) },
	{ "client envelope create session", "CCMRemoteClient_ClientMessage", "create_session_request {}", Bytes({ 0x0A, 0x00 }) },
	{ "client envelope start pairing", "CCMRemoteClient_ClientMessage", "start_pairing_request { session_id: 72623859790382856 }",
		Bytes({ 0x12, 0x09, 0x09 }) + LE64(k_ulID) },
	{ "client envelope without member", "CCMRemoteClient_ClientMessage", "", std::string() },
	{ "server envelope result only", "CCMRemoteClient_ServerMessage", "result: 1", Bytes({ 0x08, 0x01 }) },
	{ "server envelope pairing info answer", "CCMRemoteClient_ServerMessage", "result: 1 set_pairing_info_response {}",
		Bytes({ 0x08, 0x01, 0x22, 0x00 }) },
	{ "server envelope PIN 1234", "CCMRemoteClient_ServerMessage", "result: 1 start_pairing_response { pin: 1234 }",
		Bytes({ 0x08, 0x01, 0x1A, 0x03, 0x08, 0xD2, 0x09 }) },
	{ "task type set", "CRemoteClient_Task", "type: k_EClientTask_DownloadClip", Bytes({ 0x08, 0x01 }) },
	{ "empty group record", "CFarcastTogether_Notification", "group_updated {}", Bytes({ 0x12, 0x00 }) },
	{ "account id 0", "CFarcastTogether_Notification", "kelvoid: 0", Bytes({ 0x09 }) + LE64(0) },
	{ "form factor -1", "CFarcast_SessionStarted_Request", "device_form_factor: -1",
		Bytes({ 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01 }) },
};

void PrintTo(const WireCase_t &c, std::ostream *pOut)
{
	*pOut << c.pszName;
}

// Python's results for every case, made once: "encoded, reencoded, decoded text" per case.
class WireVectors : public ::testing::TestWithParam<WireCase_t>
{
public:
	static void SetUpTestSuite()
	{
		s_pDir = new CTempDir;
		std::string sOut;
		s_bPython = RunCommand(ProtocCommand("--python_out='" + s_pDir->Path() + "'"), "", &sOut);
		std::string sInput;
		for (const WireCase_t &c : k_rgCases)
			sInput += std::string(c.pszType) + "\t" + HexDigits(c.sBytes) + "\t" + c.pszText + "\n";
		s_bPython = s_bPython && RunCommand(std::string("/usr/bin/python3 '") + KL_SOURCE_DIR +
				"/tests/proto/remoteclient_crosscheck.py' '" + s_pDir->Path() + "'", sInput, &sOut);
		std::istringstream in(sOut);
		std::string sLine;
		while (std::getline(in, sLine))
			s_vecPython.push_back(sLine);
	}
	static void TearDownTestSuite()
	{
		delete s_pDir;
		s_pDir = nullptr;
	}

	static CTempDir *s_pDir;
	static bool s_bPython;
	static std::vector<std::string> s_vecPython;
};
CTempDir *WireVectors::s_pDir = nullptr;
bool WireVectors::s_bPython = false;
std::vector<std::string> WireVectors::s_vecPython;

TEST_P(WireVectors, OursProtocPythonAndRawDecodeAgree)
{
	const WireCase_t &c = GetParam();
	std::unique_ptr<Message> pFromText = NewMessage(c.pszType);
	ASSERT_TRUE(pFromText);
	ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(c.pszText, pFromText.get()));
	EXPECT_EQ(HexDigits(pFromText->SerializeAsString()), HexDigits(c.sBytes));

	std::unique_ptr<Message> pParsed = NewMessage(c.pszType);
	ASSERT_TRUE(pParsed->ParseFromString(c.sBytes));
	EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pParsed, *pFromText));
	EXPECT_EQ(HexDigits(pParsed->SerializeAsString()), HexDigits(c.sBytes));

	// protoc, reading the schema files on its own, encodes the text to the same bytes and
	// decodes the bytes to text that means the same message.
	std::string sEncoded, sDecoded;
	ASSERT_TRUE(RunCommand(ProtocCommand(std::string("--encode=") + c.pszType), c.pszText, &sEncoded));
	EXPECT_EQ(HexDigits(sEncoded), HexDigits(c.sBytes));
	ASSERT_TRUE(RunCommand(ProtocCommand(std::string("--decode=") + c.pszType), c.sBytes, &sDecoded));
	std::unique_ptr<Message> pFromDecoded = NewMessage(c.pszType);
	ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(sDecoded, pFromDecoded.get())) << sDecoded;
	EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pFromDecoded, *pFromText)) << sDecoded;

	// Without the schema, protoc reads the same fields, numbers and values as the raw wire does.
	std::string sRaw;
	ASSERT_TRUE(RunCommand(std::string("'") + KPROTO_PROTOC + "' --decode_raw", c.sBytes, &sRaw));
	google::protobuf::UnknownFieldSet raw;
	ASSERT_TRUE(raw.ParseFromString(c.sBytes));
	std::string sExpectedRaw;
	google::protobuf::TextFormat::PrintUnknownFieldsToString(raw, &sExpectedRaw);
	EXPECT_EQ(sRaw, sExpectedRaw);

	// Python builds the same bytes from the text and reads ours back to the same message.
	ASSERT_TRUE(s_bPython) << "python3-protobuf is needed (scripts/install-deps.sh)";
	size_t iCase = 0;
	while (iCase < std::size(k_rgCases) && std::string(k_rgCases[iCase].pszName) != c.pszName)
		++iCase;
	ASSERT_LT(iCase, s_vecPython.size());
	std::vector<std::string> vecCols;
	std::istringstream cols(s_vecPython[iCase]);
	for (std::string sCol; std::getline(cols, sCol, '\t');)
		vecCols.push_back(sCol);
	ASSERT_FALSE(vecCols.empty());
	ASSERT_NE(vecCols[0], "ERROR") << s_vecPython[iCase];
	vecCols.resize(3);
	EXPECT_EQ(vecCols[0], HexDigits(c.sBytes));
	EXPECT_EQ(vecCols[1], HexDigits(c.sBytes));
	std::unique_ptr<Message> pFromPython = NewMessage(c.pszType);
	ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(vecCols[2], pFromPython.get())) << vecCols[2];
	EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pFromPython, *pFromText)) << vecCols[2];
	std::unique_ptr<Message> pPythonBytes = NewMessage(c.pszType);
	EXPECT_TRUE(pPythonBytes->ParseFromString(FromHex(vecCols[0])));
}

INSTANTIATE_TEST_SUITE_P(RemoteClientSchema, WireVectors, ::testing::ValuesIn(k_rgCases),
	[](const ::testing::TestParamInfo<WireCase_t> &info) {
		std::string s = info.param.pszName;
		for (char &ch : s)
			if (!isalnum((unsigned char)ch))
				ch = '_';
		return s;
	});

// ---- Inputs: numbers the schema does not know are kept and written back ----

struct KeptCase_t
{
	const char *pszName;
	const char *pszType;
	std::string sInput;
	std::string sOutput; // serialised again: known fields first, then the unknown ones
	const char *pszAfter; // the known fields after the parse, as text format
};

const KeptCase_t k_rgKept[] = {
	{ "task type 2", "CRemoteClient_Task", Bytes({ 0x08, 0x02 }), Bytes({ 0x08, 0x02 }), "" },
	{ "task type 1 then 5", "CRemoteClient_Task", Bytes({ 0x08, 0x01, 0x08, 0x05 }), Bytes({ 0x08, 0x01, 0x08, 0x05 }),
		"type: k_EClientTask_DownloadClip" },
	{ "field 3 of a remote packet", "CRemoteClient_RemotePacket_Notification",
		Bytes({ 0x1A, 0x01, 0x41, 0x22, 0x01, 0x42 }), Bytes({ 0x22, 0x01, 0x42, 0x1A, 0x01, 0x41 }), "payload: \"B\"" },
	{ "field 3 of client details", "CRemoteClient_ClientDetails", Bytes({ 0x18, 0x05, 0x40, 0x01 }),
		Bytes({ 0x40, 0x01, 0x18, 0x05 }), "is_online: true" },
	{ "VR link caps 9", "CMsgRemoteClientBroadcastStatus", Bytes({ 0xD0, 0x01, 0x09, 0x08, 0x02 }),
		Bytes({ 0x08, 0x02, 0xD0, 0x01, 0x09 }), "version: 2" },
	{ "supported transport 9", "CMsgRemoteDeviceStreamingRequest", Bytes({ 0x08, 0x01, 0x70, 0x09, 0x70, 0x01 }),
		Bytes({ 0x08, 0x01, 0x70, 0x01, 0x70, 0x09 }), "request_id: 1 supported_transport: k_EStreamTransportUDP" },
	{ "packed supported transports with 9", "CMsgRemoteDeviceStreamingRequest", Bytes({ 0x08, 0x01, 0x72, 0x03, 0x01, 0x09, 0x04 }),
		Bytes({ 0x08, 0x01, 0x70, 0x01, 0x70, 0x04, 0x70, 0x09 }),
		"request_id: 1 supported_transport: k_EStreamTransportUDP supported_transport: k_EStreamTransportQRN" },
	{ "packed players written unpacked", "CFarcastTogether_Notification.GroupUpdated",
		Bytes({ 0x1A, 0x18 }) + LE64(1) + LE64(2) + LE64(3), Bytes({ 0x19 }) + LE64(1) + Bytes({ 0x19 }) + LE64(2) + Bytes({ 0x19 }) + LE64(3),
		"players_obsolete: 1 players_obsolete: 2 players_obsolete: 3" },
	{ "a message without fields", "CRemoteClient_EnableKelvoBroadcast_Notification", Bytes({ 0x08, 0x07 }), Bytes({ 0x08, 0x07 }), "" },
	{ "unknown envelope member", "CCMRemoteClient_ServerMessage", Bytes({ 0x08, 0x01, 0x4A, 0x00 }), Bytes({ 0x08, 0x01, 0x4A, 0x00 }),
		"result: 1" },
};

TEST(RemoteClientSchemaRules, UnknownNumbersAreKeptAndWrittenBack)
{
	for (const KeptCase_t &c : k_rgKept) {
		SCOPED_TRACE(c.pszName);
		std::unique_ptr<Message> pMsg = NewMessage(c.pszType);
		ASSERT_TRUE(pMsg);
		ASSERT_TRUE(pMsg->ParseFromString(c.sInput));
		std::unique_ptr<Message> pExpected = NewMessage(c.pszType);
		ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(c.pszAfter, pExpected.get()));
		std::unique_ptr<Message> pKnown(pMsg->New());
		pKnown->CopyFrom(*pMsg);
		pKnown->DiscardUnknownFields();
		EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pKnown, *pExpected)) << pKnown->ShortDebugString();
		EXPECT_EQ(HexDigits(pMsg->SerializeAsString()), HexDigits(c.sOutput));
		// A copy keeps them too.
		std::unique_ptr<Message> pCopy(pMsg->New());
		pCopy->CopyFrom(*pMsg);
		EXPECT_EQ(HexDigits(pCopy->SerializeAsString()), HexDigits(c.sOutput));
	}

	// The unset or unknown enumeration fields read as their defaults.
	CRemoteClient_Task task;
	ASSERT_TRUE(task.ParseFromString(Bytes({ 0x08, 0x02 })));
	EXPECT_FALSE(task.has_type());
	EXPECT_EQ(task.type(), k_EClientTask_DownloadClip);
	CMsgRemoteClientBroadcastStatus status;
	ASSERT_TRUE(status.ParseFromString(Bytes({ 0xD0, 0x01, 0x09 })));
	EXPECT_FALSE(status.has_vr_link_caps());
	EXPECT_EQ(status.vr_link_caps(), k_EVRLinkCapsUnknown);
	CMsgRemoteDeviceStreamingResponse response;
	ASSERT_TRUE(response.ParseFromString(Bytes({ 0x08, 0x01, 0x10, 0x00, 0x30, 0x09 })));
	EXPECT_EQ(response.transport(), k_EStreamTransportUDP);
}

// ---- Required fields and defaults ----

TEST(RemoteClientSchemaRules, FreshStreamingRequestReadsItsDefaultsAndIsEmpty)
{
	CMsgRemoteDeviceStreamingRequest request;
	EXPECT_EQ(request.audio_channel_count(), 2);
	EXPECT_TRUE(request.enable_video_streaming());
	EXPECT_TRUE(request.enable_audio_streaming());
	EXPECT_TRUE(request.enable_input_streaming());
	EXPECT_EQ(request.ByteSizeLong(), 0u);
	// The whole serialisers check IsInitialized; only the partial ones may write it.
	EXPECT_EQ(request.SerializePartialAsString(), "");
	EXPECT_FALSE(request.IsInitialized());
	EXPECT_EQ(request.InitializationErrorString(), "request_id");
	request.set_request_id(1);
	EXPECT_TRUE(request.IsInitialized());
	EXPECT_EQ(HexDigits(request.SerializeAsString()), "0801");

	EXPECT_EQ(CMsgRemoteDeviceStreamingResponse().transport(), k_EStreamTransportUDP);
	EXPECT_EQ(CMsgRemoteClientBroadcastStatus().ostype(), 0);
	EXPECT_EQ(CMsgRemoteClientBroadcastStatus().vr_link_caps(), k_EVRLinkCapsUnknown);
	EXPECT_EQ(CMsgRemoteDeviceAuthorizationRequest_CKeyEscrow_Ticket().usage(),
		CMsgRemoteDeviceAuthorizationRequest::k_EKeyEscrowUsageStreamingDevice);
}

struct RequiredCase_t
{
	const char *pszType;
	std::string sInput;
	bool bParses;
};

TEST(RemoteClientSchemaRules, RequiredFieldsDecideTheParse)
{
	const RequiredCase_t k_rgCases[] = {
		{ "CMsgRemoteDeviceAuthorizationResponse", "", false },
		{ "CMsgRemoteDeviceAuthorizationResponse", Bytes({ 0x08, 0x00 }), true },
		{ "CMsgRemoteDeviceAuthorizationResponse", Bytes({ 0x08, 0x63 }), false }, // result 99 is no value
		{ "CMsgRemoteDeviceAuthorizationConfirmed", "", false },
		{ "CMsgRemoteDeviceAuthorizationRequest", Bytes({ 0x0A, 0x00 }), false },
		{ "CMsgRemoteDeviceAuthorizationRequest", Bytes({ 0x0A, 0x00, 0x1A, 0x00 }), true },
		{ "CMsgRemoteDeviceStreamingRequest", "", false },
		{ "CMsgRemoteDeviceStreamingResponse", Bytes({ 0x08, 0x01 }), false },
		{ "CMsgRemoteDeviceStreamingResponse", Bytes({ 0x08, 0x01, 0x10, 0x63 }), false },
		{ "CMsgRemoteDeviceStreamingResponse", Bytes({ 0x08, 0x01, 0x10, 0x0F }), true },
		{ "CMsgRemoteDeviceStreamingProgress", Bytes({ 0x15, 0x00, 0x00, 0x00, 0x3F }), false },
		{ "CMsgRemoteDeviceStreamingCancelRequest", "", false },
		{ "CMsgRemoteDeviceProofRequest", Bytes({ 0x10, 0x01, 0x18, 0x01 }), false },
		{ "CMsgRemoteDeviceProofRequest", Bytes({ 0x0A, 0x00 }), true },
		{ "CMsgRemoteDeviceProofResponse", "", false },
		{ "CMsgRemoteClientBroadcastHeader", "", true },
		{ "CMsgRemoteClientBroadcastStatus", "", true },
		{ "CMsgRemoteDeviceAuthorizationCancelRequest", "", true },
		{ "CCMRemoteClient_ServerMessage", "", true },
	};
	for (const RequiredCase_t &c : k_rgCases) {
		std::unique_ptr<Message> pMsg = NewMessage(c.pszType);
		ASSERT_TRUE(pMsg);
		EXPECT_EQ(pMsg->ParseFromString(c.sInput), c.bParses) << c.pszType << " " << HexDigits(c.sInput);
		EXPECT_TRUE(pMsg->ParsePartialFromString(c.sInput)) << c.pszType << " " << HexDigits(c.sInput);
	}

	// A response with only an account id is not complete: it has no result and reads 0 (success),
	// so its users must test has_result; what did parse is kept.
	CMsgRemoteDeviceAuthorizationResponse response;
	EXPECT_FALSE(response.ParseFromString(Bytes({ 0x11 }) + LE64(76561197960265729ull)));
	EXPECT_FALSE(response.has_result());
	EXPECT_EQ(response.result(), k_ERemoteDeviceAuthorizationSuccess);
	EXPECT_EQ(response.kelvoid(), 76561197960265729ull);
}

// ---- Enumerations ----

TEST(RemoteClientSchemaRules, EnumerationChecksAndNames)
{
	for (int n = -2; n <= 70; ++n) {
		const bool bService = n == 0 || n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32;
		EXPECT_EQ(ERemoteClientService_IsValid(n), bService) << n;
		EXPECT_EQ(ERemoteClientBroadcastMsg_IsValid(n), n >= 0 && n <= 16) << n;
		EXPECT_EQ(CMsgRemoteDeviceAuthorizationRequest::EKeyEscrowUsage_IsValid(n), n == 0) << n;
		EXPECT_EQ(CMsgRemoteDeviceAuthorizationRequest_EKeyEscrowUsage_IsValid(n), n == 0) << n;
		EXPECT_EQ(ECLientTaskListType_IsValid(n), n == 1) << n;
		EXPECT_EQ(EStreamTransport_IsValid(n), n >= 0 && n <= 6) << n;
	}
	EXPECT_EQ(ERemoteClientBroadcastMsg_MIN, 0);
	EXPECT_EQ(ERemoteClientBroadcastMsg_MAX, 16);
	EXPECT_EQ(ECLientTaskListType_MIN, 1);
	EXPECT_EQ(ECLientTaskListType_MAX, 1);

	const struct
	{
		const char *pszName;
		bool bParses;
		int nValue;
	} k_rgNames[] = {
		{ "k_EStreamTransportQRN", true, 4 },
		{ "k_EStreamTransportUDP_KNL", true, 5 },
		{ "k_EStreamTransportUDP", true, 1 },
		{ "k_EStreamTransportUDPRelay_OBSOLETE", true, 2 },
		{ "k_EStreamTransportqrn", false, 0 },
		{ "QRN", false, 0 },
		{ "4", false, 0 },
		{ "", false, 0 },
		{ "k_EStreamTransportQRN ", false, 0 },
	};
	for (const auto &c : k_rgNames) {
		EStreamTransport eTransport = k_EStreamTransportNone;
		EXPECT_EQ(EStreamTransport_Parse(c.pszName, &eTransport), c.bParses) << c.pszName;
		if (c.bParses) {
			EXPECT_EQ(int(eTransport), c.nValue) << c.pszName;
			EXPECT_EQ(EStreamTransport_Name(eTransport), c.pszName);
		}
	}
	EXPECT_EQ(EStreamTransport_Name(k_EStreamTransportQRN), "k_EStreamTransportQRN");
	// A number without a name prints as an empty text.
	EXPECT_EQ(EStreamTransport_descriptor()->FindValueByNumber(7), nullptr);
	EXPECT_EQ(ERemoteDeviceStreamingResult_Name(k_ERemoteDeviceStreamingPINRequired), "k_ERemoteDeviceStreamingPINRequired");
	EXPECT_EQ(ERemoteDeviceAuthorizationResult_Name(k_ERemoteDeviceAuthorizationFailed), "k_ERemoteDeviceAuthorizationFailed");
}

// ---- The envelopes' oneof and the merge rules ----

TEST(RemoteClientSchemaRules, EnvelopeMemberReplacesTheOther)
{
	CCMRemoteClient_ClientMessage client;
	client.mutable_start_pairing_request()->set_session_id(5);
	CRemoteClient_RemotePacket_Notification *pPacket = client.mutable_remote_packet();
	pPacket->set_payload("x");
	EXPECT_EQ(client.Message_case(), CCMRemoteClient_ClientMessage::kRemotePacket);
	EXPECT_FALSE(client.has_start_pairing_request());
	EXPECT_EQ(&client.start_pairing_request(), &CRemoteClient_StartPairing_Request::default_instance());
	EXPECT_FALSE(client.start_pairing_request().has_session_id());
	// Reaching the member that is set returns the same object.
	EXPECT_EQ(client.mutable_remote_packet(), pPacket);
	client.clear_Message();
	EXPECT_EQ(client.Message_case(), CCMRemoteClient_ClientMessage::MESSAGE_NOT_SET);
	EXPECT_EQ(client.ByteSizeLong(), 0u);

	// On the wire the later member wins: member 3 then 4 gives 4, 4 then 3 gives 3.
	CCMRemoteClient_ServerMessage server;
	ASSERT_TRUE(server.ParseFromString(Bytes({ 0x1A, 0x00, 0x22, 0x00 })));
	EXPECT_EQ(server.Message_case(), CCMRemoteClient_ServerMessage::kSetPairingInfoResponse);
	EXPECT_FALSE(server.has_result());
	EXPECT_EQ(server.result(), 0);
	ASSERT_TRUE(server.ParseFromString(Bytes({ 0x22, 0x00, 0x1A, 0x02, 0x08, 0x05 })));
	EXPECT_EQ(server.Message_case(), CCMRemoteClient_ServerMessage::kStartPairingResponse);
	EXPECT_EQ(server.start_pairing_response().pin(), 5u);
	// The same member twice merges.
	ASSERT_TRUE(server.ParseFromString(Bytes({ 0x32, 0x03, 0x0A, 0x01, 0x61, 0x32, 0x03, 0x0A, 0x01, 0x62 })));
	ASSERT_EQ(server.reply_packet().payload_size(), 2);
	EXPECT_EQ(server.reply_packet().payload(1), "b");

	// Handing a member over, and a null one.
	CFarcastTogether_Notification notification;
	notification.set_allocated_group_updated(new CFarcastTogether_Notification_GroupUpdated);
	EXPECT_EQ(notification.Message_case(), CFarcastTogether_Notification::kGroupUpdated);
	notification.set_allocated_group_updated(nullptr);
	EXPECT_EQ(notification.Message_case(), CFarcastTogether_Notification::MESSAGE_NOT_SET);
	ASSERT_TRUE(notification.ParseFromString(Bytes({ 0x12, 0x00 })));
	EXPECT_TRUE(notification.has_group_updated());
}

TEST(RemoteClientSchemaRules, MergeRules)
{
	// A server envelope without result or member changes nothing.
	CCMRemoteClient_ServerMessage target;
	target.set_result(1);
	target.mutable_offline()->set_remote_client_id(9);
	const std::string sBefore = target.SerializeAsString();
	target.MergeFrom(CCMRemoteClient_ServerMessage());
	EXPECT_EQ(HexDigits(target.SerializeAsString()), HexDigits(sBefore));

	// reply_packet payloads append, the target's first.
	CCMRemoteClient_ServerMessage replies, more;
	replies.mutable_reply_packet()->add_payload("1");
	more.mutable_reply_packet()->add_payload("2");
	more.mutable_reply_packet()->add_payload("3");
	more.set_result(2);
	replies.MergeFrom(more);
	ASSERT_EQ(replies.reply_packet().payload_size(), 3);
	EXPECT_EQ(replies.reply_packet().payload(0), "1");
	EXPECT_EQ(replies.reply_packet().payload(2), "3");
	EXPECT_EQ(replies.result(), 2);

	// A different member in the source replaces the target's.
	CCMRemoteClient_ClientMessage client, cancel;
	client.mutable_set_pairing_info_request()->set_request("r");
	cancel.mutable_cancel_pairing_request()->set_session_id(4);
	client.MergeFrom(cancel);
	EXPECT_EQ(client.Message_case(), CCMRemoteClient_ClientMessage::kCancelPairingRequest);
	EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(client, cancel));

	// The group notification: an empty oneof leaves the record; a record merges field by field.
	CFarcastTogether_Notification group;
	group.mutable_group_updated()->set_host_kelvoid(5);
	group.mutable_group_updated()->add_player_slots()->set_guestid(1);
	const std::string sGroup = group.SerializeAsString();
	group.MergeFrom(CFarcastTogether_Notification());
	EXPECT_EQ(HexDigits(group.SerializeAsString()), HexDigits(sGroup));
	CFarcastTogether_Notification source;
	source.mutable_group_updated()->set_host_clientid(7);
	source.mutable_group_updated()->add_player_slots()->set_guestid(2);
	source.mutable_group_updated()->add_player_slots()->set_guestid(3);
	group.MergeFrom(source);
	EXPECT_EQ(group.group_updated().host_kelvoid(), 5u);
	EXPECT_EQ(group.group_updated().host_clientid(), 7u);
	ASSERT_EQ(group.group_updated().player_slots_size(), 3);
	EXPECT_EQ(group.group_updated().player_slots(0).guestid(), 1u);
	EXPECT_EQ(group.group_updated().player_slots(2).guestid(), 3u);

	// Two task fields on the wire combine into one task.
	CRemoteClient_Task first, second;
	first.set_url("u");
	first.set_task_id(1);
	second.set_task_id(2);
	CRemoteClient_AddClientTask_Request add;
	ASSERT_TRUE(add.ParseFromString(Bytes({ 0x12, char(first.ByteSizeLong()) }) + first.SerializeAsString() +
		Bytes({ 0x12, char(second.ByteSizeLong()) }) + second.SerializeAsString()));
	EXPECT_EQ(add.task().url(), "u");
	EXPECT_EQ(add.task().task_id(), 2u);

	// Clear sets the task type back to absent, reading 1.
	CRemoteClient_Task task;
	task.set_type(k_EClientTask_DownloadClip);
	task.Clear();
	EXPECT_FALSE(task.has_type());
	EXPECT_EQ(task.type(), k_EClientTask_DownloadClip);

	// Copying a message over itself does nothing.
	CCMRemoteClient_ServerMessage self;
	self.set_result(1);
	self.mutable_start_pairing_response()->set_pin(1234);
	const std::string sSelf = self.SerializeAsString();
	self.CopyFrom(self);
	EXPECT_EQ(HexDigits(self.SerializeAsString()), HexDigits(sSelf));
}

// Merging a message into itself is a fatal check of the generated code, which protobuf reports by
// throwing; the check exists only where the generated code is built without NDEBUG.
TEST(RemoteClientSchemaRules, MergeIntoItselfIsFatal)
{
#ifdef NDEBUG
	KL_SKIP_IN_THIS_BUILD("protobuf's generated checks are compiled out under NDEBUG");
#else
	google::protobuf::LogHandler *pOld = google::protobuf::SetLogHandler(nullptr);
	CCMRemoteClient_ServerMessage server;
	server.set_result(1);
	EXPECT_THROW(server.MergeFrom(server), google::protobuf::FatalException);
	CMsgRemoteClientBroadcastStatus status;
	EXPECT_THROW(status.MergeFrom(status), google::protobuf::FatalException);
	google::protobuf::SetLogHandler(pOld);
#endif
}

// ---- UTF-8 ----

std::vector<std::string> *g_pvecLog = nullptr;

void CaptureLog(google::protobuf::LogLevel eLevel, const char *, int, const std::string &sMessage)
{
	if (g_pvecLog && eLevel >= google::protobuf::LOGLEVEL_ERROR)
		g_pvecLog->push_back(sMessage);
}

// Invalid UTF-8 in a string field is kept when parsed and written unchanged, with one error naming
// the field each way; bytes fields are never checked.
TEST(RemoteClientSchemaRules, InvalidUTF8IsKeptAndLoggedOnce)
{
#ifdef NDEBUG
	KL_SKIP_IN_THIS_BUILD("protobuf checks proto2 strings for UTF-8 only without NDEBUG");
#else
	const struct
	{
		const char *pszType;
		const char *pszField;
		std::string sBytes;
	} k_rgCases[] = {
		{ "CMsgRemoteClientBroadcastStatus", "CMsgRemoteClientBroadcastStatus.hostname", Bytes({ 0x22, 0x02, 0xFF, 0x41 }) },
		{ "CMsgRemoteClientBroadcastStatus", "CMsgRemoteClientBroadcastStatus.mac_addresses", Bytes({ 0x7A, 0x01, 0xC3 }) },
		{ "CMsgRemoteDeviceStreamingResponse", "CMsgRemoteDeviceStreamingResponse.relay_server",
			Bytes({ 0x08, 0x01, 0x10, 0x00, 0x3A, 0x02, 0xED, 0xA0 }) },
		{ "CRemoteClient_Task", "CRemoteClient_Task.url", Bytes({ 0x1A, 0x01, 0x80 }) },
		{ "CRemoteClient_DeviceDetails", "CRemoteClient_DeviceDetails.device_friendly_name", Bytes({ 0x0A, 0x01, 0xFE }) },
		{ "CRemoteClient_LookupFarcastTogetherInvitation_Response", "CRemoteClient_LookupFarcastTogetherInvitation_Response.invitation_url",
			Bytes({ 0x0A, 0x02, 0xC0, 0x80 }) },
	};
	std::vector<std::string> vecLog;
	g_pvecLog = &vecLog;
	google::protobuf::LogHandler *pOld = google::protobuf::SetLogHandler(&CaptureLog);
	for (const auto &c : k_rgCases) {
		SCOPED_TRACE(c.pszField);
		vecLog.clear();
		std::unique_ptr<Message> pMsg = NewMessage(c.pszType);
		ASSERT_TRUE(pMsg->ParseFromString(c.sBytes));
		ASSERT_EQ(vecLog.size(), 1u);
		EXPECT_NE(vecLog[0].find(std::string("'") + c.pszField + "'"), std::string::npos) << vecLog[0];
		EXPECT_NE(vecLog[0].find("parsing"), std::string::npos) << vecLog[0];
		vecLog.clear();
		EXPECT_EQ(HexDigits(pMsg->SerializeAsString()), HexDigits(c.sBytes));
		ASSERT_EQ(vecLog.size(), 1u);
		EXPECT_NE(vecLog[0].find(std::string("'") + c.pszField + "'"), std::string::npos) << vecLog[0];
		EXPECT_NE(vecLog[0].find("serializing"), std::string::npos) << vecLog[0];
	}
	// The text is kept byte for byte.
	CMsgRemoteClientBroadcastStatus status;
	ASSERT_TRUE(status.ParseFromString(Bytes({ 0x22, 0x02, 0xFF, 0x41 })));
	EXPECT_EQ(status.hostname(), Bytes({ 0xFF, 0x41 }));
	// bytes fields are not checked.
	vecLog.clear();
	CRemoteClient_RemotePacket_Notification packet;
	ASSERT_TRUE(packet.ParseFromString(Bytes({ 0x22, 0x01, 0xFF })));
	packet.SerializeAsString();
	CMsgRemoteClientBroadcastHeader header;
	ASSERT_TRUE(header.ParseFromString(Bytes({ 0x2A, 0x01, 0xFF })));
	EXPECT_TRUE(vecLog.empty());
	google::protobuf::SetLogHandler(pOld);
	g_pvecLog = nullptr;
#endif
}

} // namespace
