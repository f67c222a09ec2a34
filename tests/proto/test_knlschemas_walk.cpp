// The networking library's five schema files against tables written down from the wire
// description: every message and enumeration in declaration order, field numbers, names,
// labels, types, declared defaults and packing, imports and file options; the relay file's
// counts and names; and a copy of a file with one number planted wrong, which the same
// comparison must catch.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kelvodatagram_messages_auth.pb.h"
#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets_messages.pb.h"
#include "kelvonetworkingsockets_messages_certs.pb.h"
#include "kelvonetworkingsockets_messages_udp.pb.h"

#include "schematest.h"

namespace {

#include "knlschemas_tables.inc"

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptor;
using google::protobuf::FileDescriptorProto;

struct FileTable_t
{
	const FileDescriptor *pFile;
	const char *pszTable;
};

std::vector<FileTable_t> Files()
{
	return {
		{ CMsgKelvoDatagramCertificate::descriptor()->file(), k_szKnlCerts },
		{ CMsgKelvoDatagramSessionCryptInfo::descriptor()->file(), k_szKnlMessages },
		{ CMsgKelvoSockets_UDP_Stats::descriptor()->file(), k_szKnlUDP },
		{ CMsgKelvoDatagramRelayAuthTicket::descriptor()->file(), k_szKnlAuth },
		{ CMsgKelvoDatagramConnectionClosed::descriptor()->file(), k_szKnlRelay },
	};
}

// Lines of the walk that differ from the table, as "line N: got ... want ...".
std::vector<std::string> Differences(const FileDescriptor *pFile, const char *pszTable)
{
	const std::vector<std::string> expected = schematest::TableLines(pszTable);
	const std::vector<std::string> actual = schematest::DescribeFile(pFile);
	std::vector<std::string> diffs;
	for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
		const std::string sGot = i < actual.size() ? actual[i] : "(none)";
		const std::string sWant = i < expected.size() ? expected[i] : "(none)";
		if (sGot != sWant)
			diffs.push_back("line " + std::to_string(i) + ":\n  got  " + sGot + "\n  want " + sWant);
	}
	return diffs;
}

TEST(KnlSchemaWalk, EveryFileMatchesItsTable)
{
	for (const FileTable_t &f : Files()) {
		for (const std::string &sDiff : Differences(f.pFile, f.pszTable))
			ADD_FAILURE() << f.pFile->name() << " " << sDiff;
		EXPECT_EQ(f.pFile->syntax(), FileDescriptor::SYNTAX_PROTO2) << f.pFile->name();
		EXPECT_EQ(f.pFile->service_count(), 0) << f.pFile->name();
		EXPECT_EQ(f.pFile->extension_count(), 0) << f.pFile->name();
	}
}

void CountNested(const Descriptor *pDesc, int *pcMessages, int *pcEnums)
{
	*pcEnums += pDesc->enum_type_count();
	for (int i = 0; i < pDesc->nested_type_count(); ++i) {
		++*pcMessages;
		CountNested(pDesc->nested_type(i), pcMessages, pcEnums);
	}
}

// The relay file: 33 top-level messages holding 9 nested ones (42 classes), 10 enumerations;
// names carry no package, nested ones are Outer.Inner, and every class is in the generated pool.
TEST(KnlSchemaWalk, RelayFileCountsAndNames)
{
	const FileDescriptor *pFile = CMsgKelvoDatagramConnectionClosed::descriptor()->file();
	EXPECT_EQ(pFile->package(), "");
	ASSERT_EQ(pFile->message_type_count(), 33);
	int cNested = 0, cEnums = pFile->enum_type_count();
	for (int i = 0; i < pFile->message_type_count(); ++i)
		CountNested(pFile->message_type(i), &cNested, &cEnums);
	EXPECT_EQ(cNested, 9);
	EXPECT_EQ(pFile->message_type_count() + cNested, 42);
	EXPECT_EQ(cEnums, 10);
	EXPECT_EQ(pFile->message_type(0)->full_name(), "CMsgKelvoNetworkingIPAddress");
	EXPECT_EQ(pFile->message_type(32)->full_name(), "CMsgKelvoDatagramSetSecondaryAddressResult");

	EXPECT_EQ(CMsgKelvoDatagramConnectionClosed::descriptor()->full_name(), "CMsgKelvoDatagramConnectionClosed");
	EXPECT_EQ(CMsgKelvoDatagramRouterPingReply_AltAddress::descriptor()->full_name(), "CMsgKelvoDatagramRouterPingReply.AltAddress");
	EXPECT_EQ(CMsgKelvoDatagramClientPingSampleReply_POP_AltAddress::descriptor()->full_name(),
		"CMsgKelvoDatagramClientPingSampleReply.POP.AltAddress");
	EXPECT_EQ(CMsgKelvoDatagramP2PSessionRequestBody_EncryptedData::descriptor()->full_name(),
		"CMsgKelvoDatagramP2PSessionRequestBody.EncryptedData");
	EXPECT_EQ(CMsgKelvoNetworkingP2PRendezvous_ReliableMessage::descriptor()->full_name(),
		"CMsgKelvoNetworkingP2PRendezvous.ReliableMessage");
	EXPECT_EQ(CMsgICERendezvous_Auth::descriptor()->full_name(), "CMsgICERendezvous.Auth");
	EXPECT_EQ(CMsgKelvoDatagramRelayAuthTicket_ExtraField::descriptor()->full_name(), "CMsgKelvoDatagramRelayAuthTicket.ExtraField");
	// Class-scoped aliases of nested enumeration values.
	EXPECT_EQ(CMsgKelvoDatagramConnectionClosed::ClosedByPeer, CMsgKelvoDatagramConnectionClosed_ERelayMode_ClosedByPeer);
	EXPECT_EQ(CMsgKelvoDatagramConnectionStatsP2PRouterToClient::ACK_REQUEST_E2E, 2);
	EXPECT_EQ(CMsgKelvoSockets_UDP_Stats::NOT_PRIMARY_TRANSPORT_E2E, 16);

	const DescriptorPool *pPool = DescriptorPool::generated_pool();
	for (const FileTable_t &f : Files()) {
		for (const std::string &sLine : schematest::TableLines(f.pszTable)) {
			const size_t nSpace = sLine.find(' '), nColon = sLine.find(':');
			const std::string sKind = sLine.substr(0, nSpace), sName = sLine.substr(nSpace + 1, nColon - nSpace - 1);
			if (sKind == "message") {
				EXPECT_NE(pPool->FindMessageTypeByName(sName), nullptr) << sName;
			} else if (sKind == "enum") {
				EXPECT_NE(pPool->FindEnumTypeByName(sName), nullptr) << sName;
			}
		}
	}
}

// Copies pFile (with its imports) into a pool of its own after letting fnChange edit it.
const FileDescriptor *BuildChangedCopy(DescriptorPool *pPool, const FileDescriptor *pFile,
	const std::function<void(FileDescriptorProto *)> &fnChange)
{
	for (int i = 0; i < pFile->dependency_count(); ++i)
		if (!pPool->FindFileByName(pFile->dependency(i)->name()))
			BuildChangedCopy(pPool, pFile->dependency(i), [](FileDescriptorProto *) {});
	FileDescriptorProto proto;
	pFile->CopyTo(&proto);
	fnChange(&proto);
	return pPool->BuildFile(proto);
}

// One wrong field number planted in a copy of each file shows up as exactly one differing line:
// the comparison reads what the compiled file says, not what the table says.
TEST(KnlSchemaWalk, PlantedWrongNumberIsCaught)
{
	struct Plant_t
	{
		const char *pszMessage;
		const char *pszField;
		int nWrong;
	};
	const Plant_t rgPlants[] = {
		{ "CMsgKelvoNetworkingIdentityLegacyBinary", "kelvo_id", 1 },
		{ "CMsgKelvoDatagramLinkLifetimeStats", "packets_recv_out_of_order_corrected", 16 },
		{ "CMsgKelvoSockets_UDP_Stats", "flags", 2 },
		{ "CMsgKelvoDatagramRelayAuthTicket", "gameserver_address", 16 },
		{ "CMsgKelvoDatagramNoConnection", "dummy_pad", 1022 },
	};
	const std::vector<FileTable_t> files = Files();
	for (size_t iFile = 0; iFile < files.size(); ++iFile) {
		const Plant_t &plant = rgPlants[iFile];
		DescriptorPool pool;
		const FileDescriptor *pCopy = BuildChangedCopy(&pool, files[iFile].pFile, [&](FileDescriptorProto *pProto) {
			for (auto &message : *pProto->mutable_message_type()) {
				if (message.name() != plant.pszMessage)
					continue;
				for (auto &field : *message.mutable_field())
					if (field.name() == plant.pszField)
						field.set_number(plant.nWrong);
			}
		});
		ASSERT_NE(pCopy, nullptr) << files[iFile].pFile->name();
		EXPECT_TRUE(Differences(files[iFile].pFile, files[iFile].pszTable).empty());
		const std::vector<std::string> diffs = Differences(pCopy, files[iFile].pszTable);
		ASSERT_EQ(diffs.size(), 1u) << files[iFile].pFile->name();
		const size_t nGot = diffs[0].find("got  "), nWant = diffs[0].find("\n  want ");
		ASSERT_LT(nGot, nWant);
		const std::string sGot = diffs[0].substr(nGot, nWant - nGot);
		EXPECT_NE(sGot.find(std::string("message ") + plant.pszMessage + ":"), std::string::npos) << diffs[0];
		EXPECT_NE(sGot.find(" " + std::to_string(plant.nWrong) + " " + plant.pszField + " "), std::string::npos) << diffs[0];
	}
}

} // namespace
