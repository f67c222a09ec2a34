// Every message of the networking library's five schema files, with every field set and one
// field the schema does not know, carried C++ -> python's own codec -> C++: the bytes come back
// unchanged, the known fields go out in field-number order with the unknown one after them, and
// protoc --decode_raw, which knows no schema, lists the fields in number order at every level.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/message_differencer.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kelvodatagram_messages_auth.pb.h"
#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets_messages.pb.h"
#include "kelvonetworkingsockets_messages_certs.pb.h"
#include "kelvonetworkingsockets_messages_udp.pb.h"

#include "knlschemas_util.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::Message;

// A number above every field number of the five files.
constexpr int k_nUnknownField = 2000;

void CollectMessages(const Descriptor *pDesc, std::vector<const Descriptor *> *pOut)
{
	pOut->push_back(pDesc);
	for (int i = 0; i < pDesc->nested_type_count(); ++i)
		CollectMessages(pDesc->nested_type(i), pOut);
}

std::vector<const Descriptor *> AllMessages()
{
	std::vector<const Descriptor *> all;
	for (const Descriptor *pAnchor : { CMsgKelvoDatagramCertificate::descriptor(), CMsgKelvoDatagramSessionCryptInfo::descriptor(),
			 CMsgKelvoSockets_UDP_Stats::descriptor(), CMsgKelvoDatagramRelayAuthTicket::descriptor(),
			 CMsgKelvoDatagramConnectionClosed::descriptor() }) {
		const google::protobuf::FileDescriptor *pFile = pAnchor->file();
		for (int i = 0; i < pFile->message_type_count(); ++i)
			CollectMessages(pFile->message_type(i), &all);
	}
	return all;
}

std::unique_ptr<Message> Filled(const Descriptor *pDesc, bool bUnknown)
{
	std::unique_ptr<Message> pMsg = schematest::NewMessage(pDesc->full_name());
	knltest::FillEveryField(pMsg.get());
	if (bUnknown)
		pMsg->GetReflection()->MutableUnknownFields(pMsg.get())->AddVarint(k_nUnknownField, 7);
	return pMsg;
}

TEST(KnlSchemaRoundTrip, EveryMessageFilledThroughPythonAndBack)
{
	const std::vector<const Descriptor *> messages = AllMessages();
	ASSERT_EQ(messages.size(), 4u + 16u + 7u + 7u + 42u);
	std::vector<std::string> vecBytes, vecRequests;
	for (const Descriptor *pDesc : messages) {
		vecBytes.push_back(Filled(pDesc, true)->SerializeAsString());
		vecRequests.push_back(pDesc->full_name() + "\t" + schematest::Hex(vecBytes.back()) + "\t");
	}
	const std::vector<std::string> vecPython = knltest::PythonCrossCheck(vecRequests);
	ASSERT_EQ(vecPython.size(), messages.size()) << "python3-protobuf is needed (scripts/install-deps.sh)";

	for (size_t i = 0; i < messages.size(); ++i) {
		const Descriptor *pDesc = messages[i];
		const std::string &sBytes = vecBytes[i];
		SCOPED_TRACE(pDesc->full_name());
		const std::unique_ptr<Message> pOriginal = Filled(pDesc, true);

		// Known fields in number order, each present one written, the unknown one last.
		const std::vector<int> numbers = knltest::WrittenNumbers(sBytes);
		EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
		ASSERT_FALSE(numbers.empty());
		EXPECT_EQ(numbers.back(), k_nUnknownField);
		std::set<int> expectedNumbers { k_nUnknownField };
		for (int j = 0; j < pDesc->field_count(); ++j)
			expectedNumbers.insert(pDesc->field(j)->number());
		EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()), expectedNumbers);

		// Ours read back and written again: the same bytes.
		std::unique_ptr<Message> pParsed = schematest::NewMessage(pDesc->full_name());
		ASSERT_TRUE(pParsed->ParseFromString(sBytes));
		EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pParsed, *pOriginal));
		EXPECT_EQ(schematest::Hex(pParsed->SerializeAsString()), schematest::Hex(sBytes));

		// Python reads ours and writes the same bytes, which ours read as the same message.
		const std::vector<std::string> cols = knltest::SplitTabs(vecPython[i]);
		ASSERT_GE(cols.size(), 2u) << vecPython[i];
		ASSERT_NE(cols[0], "ERROR") << vecPython[i];
		const std::string sPython = schematest::FromHex(cols[1]);
		EXPECT_EQ(schematest::Hex(sPython), schematest::Hex(sBytes));
		std::unique_ptr<Message> pFromPython = schematest::NewMessage(pDesc->full_name());
		ASSERT_TRUE(pFromPython->ParseFromString(sPython));
		EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pFromPython, *pOriginal));
		EXPECT_EQ(schematest::Hex(pFromPython->SerializeAsString()), schematest::Hex(sBytes));

		// Without the schema, protoc sees the fields in number order at every level.
		std::string sRaw, sWhere;
		ASSERT_TRUE(knltest::Protoc("decode_raw", sBytes, &sRaw));
		int cListed = 0;
		EXPECT_TRUE(knltest::DecodeRawInNumberOrder(sRaw, &cListed, &sWhere)) << sWhere << "\n" << sRaw;
		EXPECT_GE(cListed, int(numbers.size()));
	}
}

// The direct-UDP handshake messages, declared out of order, go out 1 to 10 and 1, 2, 3, 4, 5, 7,
// 8, 10, 11; the P2P signal with every nested message and the ICE summary in 1 to 15 and 1 to 19.
TEST(KnlSchemaRoundTrip, DeclaredOutOfOrderWrittenInNumberOrder)
{
	struct Case_t
	{
		const Descriptor *pDesc;
		std::vector<int> numbers;
	};
	const Case_t rgCases[] = {
		{ CMsgKelvoSockets_UDP_ConnectRequest::descriptor(), { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
		{ CMsgKelvoSockets_UDP_ConnectOK::descriptor(), { 1, 2, 3, 4, 5, 7, 8, 10, 11 } },
		{ CMsgKelvoNetworkingP2PRendezvous::descriptor(), { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13, 14, 15, 15 } },
		{ CMsgKelvoNetworkingICESessionSummary::descriptor(), { 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19 } },
		{ CMsgKelvoDatagramConnectionClosed::descriptor(),
			{ 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22 } },
	};
	for (const Case_t &c : rgCases)
		EXPECT_EQ(knltest::WrittenNumbers(Filled(c.pDesc, false)->SerializeAsString()), c.numbers) << c.pDesc->full_name();

	// The signal's nested messages as the relay of ICE credentials needs them.
	const std::unique_ptr<Message> pSignal = Filled(CMsgKelvoNetworkingP2PRendezvous::descriptor(), false);
	const auto &signal = static_cast<const CMsgKelvoNetworkingP2PRendezvous &>(*pSignal);
	EXPECT_TRUE(signal.connect_request().has_crypt() && signal.connect_request().has_cert());
	EXPECT_TRUE(signal.connect_ok().has_cert() && signal.has_connection_closed());
	ASSERT_EQ(signal.reliable_messages_size(), 2);
	EXPECT_TRUE(signal.reliable_messages(0).ice().auth().has_pwd_frag());
	EXPECT_TRUE(signal.reliable_messages(0).ice().add_candidate().has_candidate());
	ASSERT_EQ(signal.application_messages_size(), 2);
	EXPECT_TRUE(signal.application_messages(1).has_lane_idx());
}

} // namespace
