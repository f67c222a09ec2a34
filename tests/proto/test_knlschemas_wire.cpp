// Byte vectors of the networking library's messages and the relay schema, made and read back by
// our generated classes, by protoc's encoder and decoder, by python's own codec and by protoc
// --decode_raw; then what parsing keeps (unknown numbers and enumeration values, packed input of
// unpacked lists and the other way round), merge and clear, the enumerations' validity tests and
// the UTF-8 check of text fields.
#include <gtest/gtest.h>

#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/message_differencer.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kelvodatagram_messages_auth.pb.h"
#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets_messages.pb.h"
#include "kelvonetworkingsockets_messages_certs.pb.h"
#include "kelvonetworkingsockets_messages_udp.pb.h"

#include "knlschemas_util.h"
#include "tests/common/testneeds.h"

namespace {

using google::protobuf::Message;
using google::protobuf::util::MessageDifferencer;
using schematest::FromHex;
using schematest::Hex;
using schematest::NewMessage;

class CaptureLog
{
public:
	CaptureLog() { s_pCurrent = this; m_pfnOld = google::protobuf::SetLogHandler(&Handler); }
	~CaptureLog() { google::protobuf::SetLogHandler(m_pfnOld); s_pCurrent = nullptr; }
	std::vector<std::string> m_lines;

private:
	static void Handler(google::protobuf::LogLevel, const char *, int, const std::string &sMessage)
	{
		if (s_pCurrent)
			s_pCurrent->m_lines.push_back(sMessage);
	}
	static inline CaptureLog *s_pCurrent = nullptr;
	google::protobuf::LogHandler *m_pfnOld;
};

// ---- Vectors: the text of a message and its exact bytes ----

struct WireCase_t
{
	const char *pszName;
	const char *pszType;
	const char *pszText;
	const char *pszHex;
};

const WireCase_t k_rgCases[] = {
	{ "legacy identity kelvo id", "CMsgKelvoNetworkingIdentityLegacyBinary", "kelvo_id: 72623859790382856",
		"81 01 08 07 06 05 04 03 02 01" },
	{ "cert app ids 1 and 300", "CMsgKelvoDatagramCertificate", "app_ids: 1 app_ids: 300", "50 01 50 ac 02" },
	{ "cert key ed25519", "CMsgKelvoDatagramCertificate", "key_type: ED25519 key_data: \"\\001\\002\"", "08 01 12 02 01 02" },
	{ "crypt ciphers one tag each", "CMsgKelvoDatagramSessionCryptInfo",
		"ciphers: k_EKelvoNetworkingSocketsCipher_AES_256_GCM ciphers: k_EKelvoNetworkingSocketsCipher_NULL", "28 02 28 01" },
	{ "diagnostic", "CMsgKelvoDatagramDiagnostic", "severity: 4 text: \"hi\"", "08 04 12 02 68 69" },
	{ "lifetime packets sent only", "CMsgKelvoDatagramLinkLifetimeStats", "packets_sent: 7", "18 07" },
	{ "lifetime histogram bucket 0 present", "CMsgKelvoDatagramLinkLifetimeStats", "quality_histogram_100: 0", "a8 01 00" },
	{ "lifetime multipath unpacked", "CMsgKelvoDatagramLinkLifetimeStats",
		"multipath_packets_recv_sequenced: 5 multipath_packets_recv_sequenced: 7", "60 05 60 07" },
	{ "challenge request", "CMsgKelvoSockets_UDP_ChallengeRequest", "connection_id: 258 my_timestamp: 1 protocol_version: 13",
		"0d 02 01 00 00 19 01 00 00 00 00 00 00 00 20 0d" },
	{ "udp stats flags 2", "CMsgKelvoSockets_UDP_Stats", "flags: 2", "18 02" },
	{ "ticket extra field -1", "CMsgKelvoDatagramRelayAuthTicket.ExtraField", "int64_value: -1", "18 01" },
	{ "login dummy kelvo id", "CMsgKelvoDatagramGameCoordinatorServerLogin", "dummy_kelvo_id: 1", "99 06 01 00 00 00 00 00 00 00" },
	{ "login nothing set", "CMsgKelvoDatagramGameCoordinatorServerLogin", "", "" },
	{ "ticket nothing set", "CMsgKelvoDatagramRelayAuthTicket", "", "" },
	{ "ticket envelope reserved first", "CMsgKelvoDatagramSignedRelayAuthTicket", "reserved_do_not_use: 5 ticket: \"\\010\\001\"",
		"09 05 00 00 00 00 00 00 00 1a 02 08 01" },
	{ "ip address v4 zero", "CMsgKelvoNetworkingIPAddress", "v4: 0", "0d 00 00 00 00" },
	{ "ip address nothing set", "CMsgKelvoNetworkingIPAddress", "", "" },
	{ "generic empty dummy pad", "CMsgKelvoDatagramSignedMessageGeneric", "dummy_pad: \"\"", "fa 3f 00" },
	{ "router ping lists packed", "CMsgKelvoDatagramRouterPingReply",
		"latency_datacenter_ids: 1 latency_datacenter_ids: 2 latency_ping_ms: 10 latency_ping_ms: 300 "
		"latency_datacenter_ids_p2p: 3 latency_ping_ms_p2p: 20",
		"12 08 01 00 00 00 02 00 00 00 1a 03 0a ac 02 72 04 03 00 00 00 7a 01 14" },
	{ "alt address protocol declared default", "CMsgKelvoDatagramRouterPingReply.AltAddress", "protocol: DefaultProtocol", "20 00" },
	{ "envelope dummy pad 1023", "CMsgKelvoDatagramGameserverPingRequestEnvelope", "dummy_pad: \"\\000\"", "fa 3f 01 00" },
	{ "no connection dummy pad 1023", "CMsgKelvoDatagramNoConnection", "dummy_pad: 0", "fd 3f 00 00 00 00" },
	{ "connection closed end to end", "CMsgKelvoDatagramConnectionClosed", "relay_mode: EndToEnd reason_code: 1000", "20 01 30 e8 07" },
	{ "qrn summary selected 0", "CMsgKelvoNetworkingP2PQRNRoutingSummary", "selected_seconds: 0", "40 00" },
	{ "p2p stats ack relay unpacked", "CMsgKelvoDatagramConnectionStatsP2PClientToRouter", "ack_relay: 327695 ack_relay: 1",
		"1d 0f 00 05 00 1d 01 00 00 00" },
	{ "bad route kludge pad 0", "CMsgKelvoDatagramP2PBadRouteRouterToClient", "kludge_pad: 0", "99 06 00 00 00 00 00 00 00 00" },
	{ "session request body in clear", "CMsgKelvoDatagramP2PSessionRequestBody",
		"challenge_time: 1 challenge: 2 client_connection_id: 3 peer_identity_string: \"str:peer\" peer_connection_id: 4 "
		"protocol_version: 13 platform: \"linux\" build: \"lib x\"",
		"0d 01 00 00 00 11 02 00 00 00 00 00 00 00 1d 03 00 00 00 2d 04 00 00 00 40 0d 5a 08 73 74 72 3a 70 65 65 72 "
		"62 05 6c 69 6e 75 78 6a 05 6c 69 62 20 78" },
	{ "session request body encrypted", "CMsgKelvoDatagramP2PSessionRequestBody",
		"challenge_time: 1 challenge: 2 client_connection_id: 3 peer_connection_id: 4 encrypted_data: \"\\001\\002\" "
		"encryption_your_public_key_lead_byte: 171 encryption_my_ephemeral_public_key: \"\\003\" protocol_version: 13",
		"0d 01 00 00 00 11 02 00 00 00 00 00 00 00 1d 03 00 00 00 2d 04 00 00 00 40 0d 72 02 01 02 78 ab 01 82 01 01 03" },
};

// ---- Inputs that do not come back as they went in, or that the schema does not know ----

struct KeptCase_t
{
	const char *pszName;
	const char *pszType;
	const char *pszInput;
	const char *pszOutput; // serialised again: known fields in number order, then the unknown ones
	const char *pszKnown; // the known fields after the parse, as text
};

const KeptCase_t k_rgKept[] = {
	{ "cert key type 2", "CMsgKelvoDatagramCertificate", "08 02 12 01 aa", "12 01 aa 08 02", "key_data: \"\\252\"" },
	{ "cert app ids packed", "CMsgKelvoDatagramCertificate", "52 03 01 ac 02", "50 01 50 ac 02", "app_ids: 1 app_ids: 300" },
	{ "signed cert body with unknown field", "CMsgKelvoDatagramCertificateSigned", "22 05 08 01 f8 06 2a", "22 05 08 01 f8 06 2a",
		"cert: \"\\010\\001\\370\\006*\"" },
	{ "crypt ciphers packed", "CMsgKelvoDatagramSessionCryptInfo", "2a 02 02 01", "28 02 28 01",
		"ciphers: k_EKelvoNetworkingSocketsCipher_AES_256_GCM ciphers: k_EKelvoNetworkingSocketsCipher_NULL" },
	{ "crypt cipher 3", "CMsgKelvoDatagramSessionCryptInfo", "28 02 28 03 28 01", "28 02 28 01 28 03",
		"ciphers: k_EKelvoNetworkingSocketsCipher_AES_256_GCM ciphers: k_EKelvoNetworkingSocketsCipher_NULL" },
	{ "crypt packed ciphers with 3", "CMsgKelvoDatagramSessionCryptInfo", "2a 03 02 03 01", "28 02 28 01 28 03",
		"ciphers: k_EKelvoNetworkingSocketsCipher_AES_256_GCM ciphers: k_EKelvoNetworkingSocketsCipher_NULL" },
	{ "crypt key type 2", "CMsgKelvoDatagramSessionCryptInfo", "08 02 20 0d", "20 0d 08 02", "protocol_version: 13" },
	{ "lifetime multipath packed", "CMsgKelvoDatagramLinkLifetimeStats", "62 02 05 07", "60 05 60 07",
		"multipath_packets_recv_sequenced: 5 multipath_packets_recv_sequenced: 7" },
	{ "challenge request field 2", "CMsgKelvoSockets_UDP_ChallengeRequest", "10 07 0d 02 01 00 00", "0d 02 01 00 00 10 07",
		"connection_id: 258" },
	{ "connect ok field 6", "CMsgKelvoSockets_UDP_ConnectOK", "32 01 41 0d 01 00 00 00", "0d 01 00 00 00 32 01 41",
		"client_connection_id: 1" },
	{ "udp stats field 2", "CMsgKelvoSockets_UDP_Stats", "10 01 18 02", "18 02 10 01", "flags: 2" },
	{ "extra field 4", "CMsgKelvoDatagramRelayAuthTicket.ExtraField", "20 09 0a 01 6e", "0a 01 6e 20 09", "name: \"n\"" },
	{ "relay mode 3", "CMsgKelvoDatagramConnectionClosed", "20 03 30 05", "30 05 20 03", "reason_code: 5" },
	{ "relay mode 7", "CMsgKelvoDatagramConnectionClosed", "20 07", "20 07", "" },
	{ "tos field 9", "CMsgTOSTreatment", "48 01 0a 01 61", "0a 01 61 48 01", "l4s_detect: \"a\"" },
	{ "router ping lists unpacked", "CMsgKelvoDatagramRouterPingReply",
		"15 01 00 00 00 15 02 00 00 00 18 0a 18 ac 02 75 03 00 00 00 78 14",
		"12 08 01 00 00 00 02 00 00 00 1a 03 0a ac 02 72 04 03 00 00 00 7a 01 14",
		"latency_datacenter_ids: 1 latency_datacenter_ids: 2 latency_ping_ms: 10 latency_ping_ms: 300 "
		"latency_datacenter_ids_p2p: 3 latency_ping_ms_p2p: 20" },
	{ "alt address protocol 5", "CMsgKelvoDatagramRouterPingReply.AltAddress", "20 05 10 e7 07", "10 e7 07 20 05", "port: 999" },
	{ "envelope field 9", "CMsgKelvoDatagramGameserverPingRequestEnvelope", "48 01 fa 3f 00", "fa 3f 00 48 01", "dummy_pad: \"\"" },
	{ "p2p stats ack relay packed", "CMsgKelvoDatagramConnectionStatsP2PClientToRouter", "1a 08 0f 00 05 00 01 00 00 00",
		"1d 0f 00 05 00 1d 01 00 00 00", "ack_relay: 327695 ack_relay: 1" },
	{ "router stats ack relay packed", "CMsgKelvoDatagramConnectionStatsP2PRouterToClient", "3a 04 2a 00 00 00 3d 2b 00 00 00",
		"3d 2a 00 00 00 3d 2b 00 00 00", "ack_relay: 42 ack_relay: 43" },
	{ "ack relay sent with a wrong wire type", "CMsgKelvoDatagramConnectionStatsP2PClientToRouter", "18 05 1d 01 00 00 00",
		"1d 01 00 00 00 18 05", "ack_relay: 1" },
};

// Python's answers to every vector and kept input, made in one run of python.
std::vector<std::vector<std::string>> PythonAnswers()
{
	std::vector<std::string> vecRequests;
	for (const WireCase_t &c : k_rgCases)
		vecRequests.push_back(std::string(c.pszType) + "\t" + Hex(FromHex(c.pszHex)) + "\t" + c.pszText);
	for (const KeptCase_t &c : k_rgKept)
		vecRequests.push_back(std::string(c.pszType) + "\t" + Hex(FromHex(c.pszInput)) + "\t" + c.pszKnown);
	std::vector<std::vector<std::string>> answers;
	for (const std::string &sLine : knltest::PythonCrossCheck(vecRequests)) {
		answers.push_back(knltest::SplitTabs(sLine));
		answers.back().resize(std::max<size_t>(answers.back().size(), 3));
	}
	return answers;
}

// Each vector made and read four ways; one process, so python runs once for all of them.
TEST(KnlWireVectors, OursProtocPythonAndRawDecodeAgree)
{
	const std::vector<std::vector<std::string>> answers = PythonAnswers();
	ASSERT_EQ(answers.size(), std::size(k_rgCases) + std::size(k_rgKept)) << "python3-protobuf is needed (scripts/install-deps.sh)";
	for (size_t iCase = 0; iCase < std::size(k_rgCases); ++iCase) {
		const WireCase_t &c = k_rgCases[iCase];
		SCOPED_TRACE(c.pszName);
		const std::string sBytes = FromHex(c.pszHex);
		std::unique_ptr<Message> pFromText = NewMessage(c.pszType);
		ASSERT_TRUE(pFromText);
		ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(c.pszText, pFromText.get()));
		EXPECT_EQ(Hex(pFromText->SerializeAsString()), Hex(sBytes));
		EXPECT_EQ(pFromText->ByteSizeLong(), sBytes.size());

		std::unique_ptr<Message> pParsed = NewMessage(c.pszType);
		ASSERT_TRUE(pParsed->ParseFromString(sBytes));
		EXPECT_TRUE(MessageDifferencer::Equals(*pParsed, *pFromText));
		EXPECT_EQ(Hex(pParsed->SerializeAsString()), Hex(sBytes));

		// protoc, reading the schema files on its own, encodes the text to the same bytes and
		// decodes the bytes to text that means the same message.
		std::string sEncoded, sDecoded;
		ASSERT_TRUE(knltest::Protoc(std::string("encode=") + c.pszType, c.pszText, &sEncoded));
		EXPECT_EQ(Hex(sEncoded), Hex(sBytes));
		ASSERT_TRUE(knltest::Protoc(std::string("decode=") + c.pszType, sBytes, &sDecoded));
		std::unique_ptr<Message> pFromDecoded = NewMessage(c.pszType);
		ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(sDecoded, pFromDecoded.get())) << sDecoded;
		EXPECT_TRUE(MessageDifferencer::Equals(*pFromDecoded, *pFromText)) << sDecoded;

		// Without the schema, protoc reads the same numbers and values as the raw wire holds.
		std::string sRaw;
		ASSERT_TRUE(knltest::Protoc("decode_raw", sBytes, &sRaw));
		google::protobuf::UnknownFieldSet raw;
		ASSERT_TRUE(raw.ParseFromString(sBytes));
		std::string sExpectedRaw;
		google::protobuf::TextFormat::PrintUnknownFieldsToString(raw, &sExpectedRaw);
		EXPECT_EQ(sRaw, sExpectedRaw);

		// Python builds the same bytes from the text and reads ours back to the same message.
		const std::vector<std::string> &cols = answers[iCase];
		ASSERT_NE(cols[0], "ERROR") << cols[1];
		EXPECT_EQ(Hex(FromHex(cols[0])), Hex(sBytes));
		EXPECT_EQ(Hex(FromHex(cols[1])), Hex(sBytes));
		std::unique_ptr<Message> pFromPython = NewMessage(c.pszType);
		ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(cols[2], pFromPython.get())) << cols[2];
		EXPECT_TRUE(MessageDifferencer::Equals(*pFromPython, *pFromText)) << cols[2];
	}

	// Inputs the schema does not wholly know: ours and python write the same bytes back.
	for (size_t iKept = 0; iKept < std::size(k_rgKept); ++iKept) {
		const KeptCase_t &c = k_rgKept[iKept];
		SCOPED_TRACE(c.pszName);
		const std::string sInput = FromHex(c.pszInput), sOutput = FromHex(c.pszOutput);
		std::unique_ptr<Message> pParsed = NewMessage(c.pszType);
		ASSERT_TRUE(pParsed->ParseFromString(sInput));
		EXPECT_EQ(Hex(pParsed->SerializeAsString()), Hex(sOutput));
		// The known fields are exactly those of the text; the rest sits in the unknown fields.
		std::unique_ptr<Message> pKnown = NewMessage(c.pszType);
		ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(c.pszKnown, pKnown.get()));
		std::unique_ptr<Message> pWithoutUnknown(pParsed->New());
		pWithoutUnknown->CopyFrom(*pParsed);
		pWithoutUnknown->DiscardUnknownFields();
		EXPECT_TRUE(MessageDifferencer::Equals(*pWithoutUnknown, *pKnown));
		// Written again, the output reads back to the same message and the same bytes.
		std::unique_ptr<Message> pAgain = NewMessage(c.pszType);
		ASSERT_TRUE(pAgain->ParseFromString(sOutput));
		EXPECT_TRUE(MessageDifferencer::Equals(*pAgain, *pParsed));
		EXPECT_EQ(Hex(pAgain->SerializeAsString()), Hex(sOutput));

		const std::vector<std::string> &cols = answers[std::size(k_rgCases) + iKept];
		ASSERT_NE(cols[0], "ERROR") << cols[1];
		EXPECT_EQ(Hex(FromHex(cols[0])), Hex(pKnown->SerializeAsString()));
		EXPECT_EQ(Hex(FromHex(cols[1])), Hex(sOutput));
	}
}

// ---- What parsing keeps, field by field ----

TEST(KnlSchemaRules, UnknownEnumValuesLeaveTheFieldAbsent)
{
	CMsgKelvoDatagramCertificate cert;
	ASSERT_TRUE(cert.ParseFromString(FromHex("08 02")));
	EXPECT_FALSE(cert.has_key_type());
	EXPECT_EQ(cert.key_type(), CMsgKelvoDatagramCertificate_EKeyType_INVALID);
	ASSERT_EQ(cert.GetReflection()->GetUnknownFields(cert).field_count(), 1);
	EXPECT_EQ(cert.GetReflection()->GetUnknownFields(cert).field(0).number(), 1);
	EXPECT_EQ(cert.GetReflection()->GetUnknownFields(cert).field(0).varint(), 2u);

	CMsgKelvoDatagramSessionCryptInfo crypt;
	ASSERT_TRUE(crypt.ParseFromString(FromHex("28 02 28 03 28 01")));
	ASSERT_EQ(crypt.ciphers_size(), 2);
	EXPECT_EQ(crypt.ciphers(0), k_EKelvoNetworkingSocketsCipher_AES_256_GCM);
	EXPECT_EQ(crypt.ciphers(1), k_EKelvoNetworkingSocketsCipher_NULL);

	CMsgKelvoDatagramConnectionClosed closed;
	ASSERT_TRUE(closed.ParseFromString(FromHex("20 03")));
	EXPECT_FALSE(closed.has_relay_mode());
	EXPECT_EQ(closed.relay_mode(), CMsgKelvoDatagramConnectionClosed::None);
	EXPECT_EQ(closed.GetReflection()->GetUnknownFields(closed).field(0).number(), 4);

	CMsgKelvoDatagramRouterPingReply_AltAddress alt;
	ASSERT_TRUE(alt.ParseFromString(FromHex("20 05")));
	EXPECT_FALSE(alt.has_protocol());
	EXPECT_EQ(alt.protocol(), CMsgKelvoDatagramRouterPingReply_AltAddress::DefaultProtocol);
	EXPECT_EQ(Hex(alt.SerializeAsString()), "20 05");
}

// The certificate's signature covers the bytes as received: a body carrying a field this
// schema does not know stays byte for byte inside the signed certificate.
TEST(KnlSchemaRules, SignedCertKeepsItsBodyBytes)
{
	CMsgKelvoDatagramCertificate body;
	body.set_key_type(CMsgKelvoDatagramCertificate_EKeyType_ED25519);
	body.set_key_data(std::string(32, '\x11'));
	body.add_app_ids(480);
	const std::string sBody = body.SerializeAsString() + FromHex("f8 06 2a") + FromHex("08 01");
	CMsgKelvoDatagramCertificateSigned signedCert;
	signedCert.set_cert(sBody);
	signedCert.set_ca_key_id(0x1122334455667788ull);
	signedCert.set_ca_signature(std::string(64, '\x22'));
	const std::string sSigned = signedCert.SerializeAsString();

	CMsgKelvoDatagramCertificateSigned received;
	ASSERT_TRUE(received.ParseFromString(sSigned));
	EXPECT_EQ(Hex(received.cert()), Hex(sBody));
	EXPECT_EQ(Hex(received.SerializeAsString()), Hex(sSigned));
	CMsgKelvoDatagramCertificate receivedBody;
	ASSERT_TRUE(receivedBody.ParseFromString(received.cert()));
	EXPECT_EQ(receivedBody.app_ids(0), 480u);
	// Written again, the body would differ (the repeated key_type moves), which is why readers
	// never re-serialize it.
	EXPECT_NE(Hex(receivedBody.SerializeAsString()), Hex(sBody));
}

TEST(KnlSchemaRules, UnknownFieldSurvivesMergeAndGoesWithClear)
{
	CMsgTOSTreatment received;
	ASSERT_TRUE(received.ParseFromString(FromHex("48 01 0a 01 61")));
	CMsgTOSTreatment merged;
	merged.set_up_ecn1("b");
	merged.MergeFrom(received);
	EXPECT_EQ(Hex(merged.SerializeAsString()), "0a 01 61 12 01 62 48 01");
	CMsgTOSTreatment copied;
	copied.CopyFrom(merged);
	EXPECT_EQ(Hex(copied.SerializeAsString()), "0a 01 61 12 01 62 48 01");
	merged.Clear();
	EXPECT_EQ(merged.ByteSizeLong(), 0u);
	EXPECT_EQ(merged.GetReflection()->GetUnknownFields(merged).field_count(), 0);
	EXPECT_EQ(merged.SerializeAsString(), "");
}

TEST(KnlSchemaRules, PresenceDecidesWhatIsWritten)
{
	CMsgKelvoDatagramLinkLifetimeStats lifetime;
	lifetime.set_packets_sent(7);
	const google::protobuf::Descriptor *pDesc = lifetime.GetDescriptor();
	for (int i = 0; i < pDesc->field_count(); ++i) {
		const google::protobuf::FieldDescriptor *pField = pDesc->field(i);
		if (pField->is_repeated())
			EXPECT_EQ(lifetime.GetReflection()->FieldSize(lifetime, pField), 0) << pField->name();
		else
			EXPECT_EQ(lifetime.GetReflection()->HasField(lifetime, pField), pField->name() == "packets_sent") << pField->name();
	}
	EXPECT_EQ(Hex(lifetime.SerializeAsString()), "18 07");
	lifetime.set_ping_ntile_98th(0);
	EXPECT_EQ(Hex(lifetime.SerializeAsString()), "18 07 b0 03 00");
	lifetime.clear_ping_ntile_98th();
	EXPECT_EQ(Hex(lifetime.SerializeAsString()), "18 07");

	// Fields the schema leaves free.
	EXPECT_EQ(CMsgKelvoSockets_UDP_Stats::descriptor()->FindFieldByNumber(2), nullptr);
	EXPECT_EQ(CMsgKelvoDatagramRelayAuthTicket_ExtraField::descriptor()->FindFieldByNumber(4), nullptr);
	// Parsing nothing gives nothing.
	CMsgKelvoDatagramConnectionClosed empty;
	ASSERT_TRUE(empty.ParseFromString(""));
	EXPECT_TRUE(empty.IsInitialized());
	EXPECT_EQ(empty.ByteSizeLong(), 0u);
}

// ---- Enumerations: exactly the declared values pass ----

struct EnumCase_t
{
	const char *pszName;
	std::function<bool(int)> fnIsValid;
	std::vector<int> valid, invalid;
};

TEST(KnlSchemaEnums, ValidityTests)
{
	const EnumCase_t rgCases[] = {
		{ "certificate key type", CMsgKelvoDatagramCertificate_EKeyType_IsValid, { 0, 1 }, { -1, 2 } },
		{ "cipher", EKelvoNetworkingSocketsCipher_IsValid, { 0, 1, 2 }, { -1, 3 } },
		{ "crypt key type", CMsgKelvoDatagramSessionCryptInfo_EKeyType_IsValid, { 0, 1 }, { -1, 2 } },
		{ "udp message id", EKelvoNetworkingUDPMsgID_IsValid, { 32, 33, 34, 35, 36, 37 }, { 0, 31, 38, -1 } },
		{ "udp stats flags", CMsgKelvoSockets_UDP_Stats_Flags_IsValid, { 2, 4, 16 }, { 0, 1, 3, 6, 8, 18 } },
		{ "relay message id", EKelvoDatagramMsgID_IsValid, { 0, 1, 2, 3, 5, 6, 33, 34 }, { 4, 35, -1 } },
		{ "router ping flags", CMsgKelvoDatagramRouterPingReply_Flags_IsValid, { 1, 2 }, { 0, 3, 4 } },
		{ "alt address protocol", CMsgKelvoDatagramRouterPingReply_AltAddress_Protocol_IsValid, { 0 }, { 1, 5 } },
		{ "relay mode", CMsgKelvoDatagramConnectionClosed_ERelayMode_IsValid, { 0, 1, 2 }, { 3, 7, -1 } },
		{ "client to router flags", CMsgKelvoDatagramConnectionStatsClientToRouter_Flags_IsValid, { 1, 2, 4, 8, 32 }, { 3, 16, 0 } },
		{ "router to client flags", CMsgKelvoDatagramConnectionStatsRouterToClient_Flags_IsValid, { 1, 2, 4 }, { 3, 8, 16, 32 } },
		{ "router to server flags", CMsgKelvoDatagramConnectionStatsRouterToServer_Flags_IsValid, { 1, 2, 4 }, { 3, 8, 16, 32 } },
		{ "server to router flags", CMsgKelvoDatagramConnectionStatsServerToRouter_Flags_IsValid, { 1, 2, 4 }, { 3, 8, 16, 32 } },
		{ "p2p client to router flags", CMsgKelvoDatagramConnectionStatsP2PClientToRouter_Flags_IsValid, { 1, 2, 4, 8, 16, 32 }, { 3, 0 } },
		{ "p2p router to client flags", CMsgKelvoDatagramConnectionStatsP2PRouterToClient_Flags_IsValid, { 1, 2, 4, 16 }, { 3, 8, 32 } },
	};
	for (const EnumCase_t &c : rgCases) {
		for (int n : c.valid)
			EXPECT_TRUE(c.fnIsValid(n)) << c.pszName << " " << n;
		for (int n : c.invalid)
			EXPECT_FALSE(c.fnIsValid(n)) << c.pszName << " " << n;
	}
	// The relay message ids: every number from 0 to 34 but 4.
	for (int n = -2; n <= 40; ++n)
		EXPECT_EQ(EKelvoDatagramMsgID_IsValid(n), n >= 0 && n <= 34 && n != 4) << n;
}

// ---- Text fields: invalid UTF-8 is reported once, naming the field, and kept ----

TEST(KnlSchemaRules, TextThatIsNotUTF8IsKeptAndReportedOnce)
{
#ifdef NDEBUG
	KL_SKIP_IN_THIS_BUILD("protobuf checks proto2 strings for UTF-8 only without NDEBUG");
#endif
	const std::string sBad("router\xff", 7);
	struct Case_t
	{
		std::unique_ptr<Message> pMsg;
		const char *pszField;
		const char *pszFullName;
	};
	Case_t rgCases[] = {
		{ std::make_unique<CMsgKelvoDatagramDiagnostic>(), "text", "CMsgKelvoDatagramDiagnostic.text" },
		{ std::make_unique<CMsgTOSTreatment>(), "l4s_detect", "CMsgTOSTreatment.l4s_detect" },
		{ std::make_unique<CMsgKelvoDatagramConnectionStatsRouterToServer>(), "client_identity_string",
			"CMsgKelvoDatagramConnectionStatsRouterToServer.client_identity_string" },
	};
	for (Case_t &c : rgCases) {
		const google::protobuf::FieldDescriptor *pField = c.pMsg->GetDescriptor()->FindFieldByName(c.pszField);
		ASSERT_NE(pField, nullptr);
		// Bytes made by hand, so that only the parse is checked here.
		const std::string sBytes = std::string(1, char(pField->number() << 3 | 2)) + char(sBad.size()) + sBad;
		CaptureLog log;
		std::unique_ptr<Message> pRead(c.pMsg->New());
		ASSERT_TRUE(pRead->ParseFromString(sBytes)) << c.pszFullName;
		EXPECT_EQ(pRead->GetReflection()->GetString(*pRead, pField), sBad);
		ASSERT_EQ(log.m_lines.size(), 1u) << c.pszFullName;
		EXPECT_NE(log.m_lines[0].find(c.pszFullName), std::string::npos) << log.m_lines[0];
		log.m_lines.clear();
		EXPECT_EQ(Hex(pRead->SerializeAsString()), Hex(sBytes));
		ASSERT_EQ(log.m_lines.size(), 1u) << c.pszFullName;
		EXPECT_NE(log.m_lines[0].find(c.pszFullName), std::string::npos) << log.m_lines[0];
	}
}

} // namespace
