// The store-support schemas (base messages and options, unified-service options, product and
// product-info enumerations, content-hub filters): wire vectors checked with protoc, the proto2
// rules the generated classes follow, option extensions, validator edges and a descriptor walk
// of all five files against their tables.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/stubs/common.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/message_differencer.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contenthubs.pb.h"
#include "enums.pb.h"
#include "enums_productinfo.pb.h"
#include "kelvomessages_base.pb.h"
#include "kelvomessages_unified_base.pb.h"

#include "schematest.h"

namespace {

using google::protobuf::Message;
using schematest::FromHex;
using schematest::Hex;
using schematest::NewMessage;
using schematest::RunProtoc;

#include "baseschemas_tables.inc"

const std::string k_sMinus1 = "ff ff ff ff ff ff ff ff ff 01";

// Collects what protobuf logs while a test runs.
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

struct WireCase_t
{
	const char *pszName;
	const char *pszFile;
	const char *pszType;
	const char *pszText;
	std::string sHex;
};

const WireCase_t k_rgCases[] = {
	{ "fresh header", "kelvomessages_base.proto", "CMsgProtoBufHeader", "", "" },
	{ "timeout -1", "kelvomessages_base.proto", "CMsgProtoBufHeader", "timeout_ms: -1", "88 02 " + k_sMinus1 },
	{ "eresult set to its default", "kelvomessages_base.proto", "CMsgProtoBufHeader", "eresult: 2", "68 02" },
	{ "header in number order", "kelvomessages_base.proto", "CMsgProtoBufHeader",
		"kelvoid: 1 seq_num: 3 eresult: 1 ip: 16777343 forward_to_sysid: 5 forward_to_sysid: 6 realm: 1",
		"09 01 00 00 00 00 00 00 00 68 01 78 ff 80 80 08 c0 01 03 d8 01 05 d8 01 06 80 02 01" },
	{ "ipv6 header", "kelvomessages_base.proto", "CMsgProtoBufHeader", "ip_v6: \"\\001\\002\"", "ea 01 02 01 02" },
	{ "v4 zero", "kelvomessages_base.proto", "CMsgIPAddress", "v4: 0", "0d 00 00 00 00" },
	{ "packet header", "kelvomessages_base.proto", "CMsgKubeRPCPacket", "hdr { reply_address: \"r\" } payload: \"\"",
		"0a 04 d2 02 01 72 12 00" },
	{ "all seventeen app rights", "kelvomessages_base.proto", "CMsgAppRights",
		"edit_info: true publish: true view_error_data: true download: true upload_cdkeys: true generate_cdkeys: true "
		"view_financials: true manage_drusk: true manage_signing: true manage_cdkeys: true edit_marketing: true "
		"economy_support: true economy_support_supervisor: true manage_pricing: true broadcast_live: true "
		"view_marketing_traffic: true edit_store_display_content: true",
		"08 01 10 01 18 01 20 01 28 01 30 01 38 01 40 01 48 01 50 01 58 01 60 01 68 01 70 01 78 01 80 01 01 88 01 01" },
	{ "event type set to 1", "kelvomessages_base.proto", "CClanEventData", "event_type: k_EClanOtherEvent", "20 01" },
	{ "three events, middle empty", "kelvomessages_base.proto", "CClanMatchEventByRange",
		"events { appid: 1 } events {} events { appid: 2 }", "22 02 48 01 22 00 22 02 48 02" },
	{ "negative comment count", "kelvomessages_base.proto", "CCommunity_ClanAnnouncementInfo", "commentcount: -1", "40 " + k_sMinus1 },
	{ "reservation state -1", "kelvomessages_base.proto", "CPackageReservationStatus", "reservation_state: -1",
		"10 " + k_sMinus1 },
	{ "empty phone", "kelvomessages_base.proto", "CBilling_Address", "phone: \"\"", "52 00" },
	{ "pairs a b a", "kelvomessages_base.proto", "CMsgKeyValueSet",
		"pairs { name: \"a\" } pairs { name: \"b\" } pairs { name: \"a\" value: \"\" }",
		"0a 03 0a 01 61 0a 03 0a 01 62 0a 05 0a 01 61 12 00" },
	{ "performance settings", "kelvomessages_base.proto", "GamePerformanceSettings",
		"setting: k_EGamePerformanceSetting_High game_resolution_width: 1920", "08 03 10 80 0f" },
	{ "sale filter present", "contenthubs.proto", "CStorePageFilter", "sale_filter {}", "0a 00" },
	{ "prioritize discounts", "contenthubs.proto", "CStorePageFilter.ContentHubFilter",
		"discount_filter: k_EContentHubDiscountFilterType_PrioritizeDiscounts", "20 02" },
	{ "two store filters", "contenthubs.proto", "CStorePageFilter",
		"store_filters { filter_json: \"{}\" } store_filters { cache_key: \"k\" }", "1a 04 0a 02 7b 7d 1a 03 12 01 6b" },
	{ "empty reply", "kelvomessages_unified_base.proto", "NoResponse", "", "" },
};

void PrintTo(const WireCase_t &c, std::ostream *pOut)
{
	*pOut << c.pszName;
}

class BaseWireVectors : public ::testing::TestWithParam<WireCase_t>
{
};

TEST_P(BaseWireVectors, OurClassesAndProtocAgree)
{
	const WireCase_t &c = GetParam();
	const std::string sBytes = FromHex(c.sHex);
	std::unique_ptr<Message> pFromText = NewMessage(c.pszType);
	ASSERT_TRUE(pFromText);
	ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(c.pszText, pFromText.get()));
	EXPECT_EQ(Hex(pFromText->SerializeAsString()), c.sHex);

	std::unique_ptr<Message> pParsed = NewMessage(c.pszType);
	ASSERT_TRUE(pParsed->ParseFromString(sBytes));
	EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pParsed, *pFromText));
	EXPECT_EQ(Hex(pParsed->SerializeAsString()), c.sHex);

	std::string sEncoded;
	ASSERT_TRUE(RunProtoc(std::string("encode=") + c.pszType, c.pszFile, c.pszText, &sEncoded));
	EXPECT_EQ(Hex(sEncoded), c.sHex);
	std::string sDecoded;
	ASSERT_TRUE(RunProtoc(std::string("decode=") + c.pszType, c.pszFile, sBytes, &sDecoded));
	std::unique_ptr<Message> pFromDecoded = NewMessage(c.pszType);
	ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(sDecoded, pFromDecoded.get())) << sDecoded;
	EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pFromDecoded, *pFromText)) << sDecoded;
	std::string sRaw;
	EXPECT_TRUE(RunProtoc("decode_raw", "", sBytes, &sRaw));
}

INSTANTIATE_TEST_SUITE_P(BaseSchemas, BaseWireVectors, ::testing::ValuesIn(k_rgCases),
	[](const ::testing::TestParamInfo<WireCase_t> &info) {
		std::string s = info.param.pszName;
		for (char &ch : s)
			if (!isalnum((unsigned char)ch))
				ch = '_';
		return s;
	});

// Inputs protoc's text encoder cannot make (undeclared enumeration numbers, unknown fields, two
// oneof members, mixed packing): what our classes write back, and protoc's raw reading of it.
struct ReadCase_t
{
	const char *pszName;
	const char *pszType;
	std::string sInHex;
	std::string sOutHex;
	const char *pszRaw;
};

const ReadCase_t k_rgReadCases[] = {
	{ "ip then ip_v6", "CMsgProtoBufHeader", "78 05 ea 01 01 07", "ea 01 01 07", "29: \"\\007\"\n" },
	{ "ip_v6 then ip", "CMsgProtoBufHeader", "ea 01 01 07 78 05", "78 05", "15: 5\n" },
	{ "session disposition 7", "CMsgProtoBufHeader", "b0 02 07 68 01", "68 01 b0 02 07", "13: 1\n38: 7\n" },
	{ "event type 0", "CClanEventData", "20 00 28 05", "28 05 20 00", "5: 5\n4: 0\n" },
	{ "event type 37", "CClanEventData", "20 25", "20 25", "4: 37\n" },
	{ "event type 2^32+5", "CClanEventData", "20 85 80 80 80 10", "20 05", "4: 5\n" },
	{ "rejected event type keeps 64 bits", "CClanEventData", "20 a5 80 80 80 10", "20 a5 80 80 80 10", "4: 4294967333\n" },
	{ "ban check 3", "CCommunity_ClanAnnouncementInfo", "80 01 03", "80 01 03", "16: 3\n" },
	{ "ban check 30", "CCommunity_ClanAnnouncementInfo", "80 01 1e", "80 01 1e", "16: 30\n" },
	{ "performance setting 7", "GamePerformanceSettings", "08 07 10 80 0f", "10 80 0f 08 07", "2: 1920\n1: 7\n" },
	{ "performance setting 3 then 9", "GamePerformanceSettings", "08 03 08 09", "08 03 08 09", "1: 3\n1: 9\n" },
	{ "system information field 13", "UserSystemInformation", "68 01", "68 01", "13: 1\n" },
	{ "descriptor ids packed then single", "CCDDBAppDetailCommon", "8a 01 02 05 01 88 01 03 88 01 02",
		"88 01 05 88 01 01 88 01 03 88 01 02", "17: 5\n17: 1\n17: 3\n17: 2\n" },
	{ "discount filter 3", "CStorePageFilter.ContentHubFilter", "20 03 0a 01 61", "0a 01 61 20 03", "1: \"a\"\n4: 3\n" },
	{ "no response keeps everything", "NoResponse", "08 01 12 01 61", "08 01 12 01 61", "1: 1\n2: \"a\"\n" },
};

TEST(BaseSchemaRules, ReadAndWrittenBack)
{
	for (const ReadCase_t &c : k_rgReadCases) {
		std::unique_ptr<Message> pMsg = NewMessage(c.pszType);
		ASSERT_TRUE(pMsg) << c.pszType;
		ASSERT_TRUE(pMsg->ParseFromString(FromHex(c.sInHex))) << c.pszName;
		const std::string sOut = pMsg->SerializeAsString();
		EXPECT_EQ(Hex(sOut), c.sOutHex) << c.pszName;
		std::string sRaw;
		ASSERT_TRUE(RunProtoc("decode_raw", "", sOut, &sRaw)) << c.pszName;
		EXPECT_EQ(sRaw, c.pszRaw) << c.pszName;
	}
}

TEST(BaseSchemaRules, HeaderDefaults)
{
	CMsgProtoBufHeader header;
	EXPECT_EQ(header.ByteSizeLong(), 0u);
	EXPECT_EQ(header.jobid_source(), UINT64_MAX);
	EXPECT_EQ(header.jobid_target(), UINT64_MAX);
	EXPECT_EQ(header.messageid(), UINT64_MAX);
	EXPECT_EQ(header.eresult(), 2);
	EXPECT_EQ(header.transport_error(), 1);
	EXPECT_EQ(header.timeout_ms(), -1);
	EXPECT_EQ(header.launcher_type(), 0u);
	EXPECT_EQ(header.session_disposition(), CMsgProtoBufHeader_ESessionDisposition_k_ESessionDispositionNormal);
	EXPECT_EQ(header.ip_addr_case(), CMsgProtoBufHeader::IP_ADDR_NOT_SET);
	header.set_timeout_ms(-1);
	EXPECT_TRUE(header.has_timeout_ms());
	EXPECT_EQ(header.ByteSizeLong(), 12u);
	header.set_jobid_source(5);
	header.set_eresult(9);
	header.Clear();
	EXPECT_EQ(header.jobid_source(), UINT64_MAX);
	EXPECT_EQ(header.eresult(), 2);
	EXPECT_EQ(header.timeout_ms(), -1);
	EXPECT_FALSE(header.has_timeout_ms());

	CMsgKubeRPCPacket packet;
	EXPECT_FALSE(packet.has_hdr());
	EXPECT_EQ(packet.hdr().jobid_source(), UINT64_MAX);
	EXPECT_EQ(packet.hdr().eresult(), 2);
	packet.mutable_hdr();
	EXPECT_TRUE(packet.has_hdr());
	EXPECT_FALSE(packet.hdr().has_eresult());
	EXPECT_EQ(packet.hdr().jobid_target(), UINT64_MAX);
	EXPECT_EQ(CMsgAuthTicket().eresult(), 2u);

	CClanEventData event;
	EXPECT_EQ(event.event_type(), k_EClanOtherEvent);
	event.set_event_type(k_EClanGameEvent);
	event.Clear();
	EXPECT_EQ(event.event_type(), k_EClanOtherEvent);
	EXPECT_EQ(event.ByteSizeLong(), 0u);
	EXPECT_EQ(CCommunity_ClanAnnouncementInfo().ban_check_result(), k_EBanContentCheckResult_NotScanned);
}

TEST(BaseSchemaRules, MergeCopyAndClear)
{
	CMsgKeyValueSet set;
	ASSERT_TRUE(set.ParseFromString(FromHex("0a 03 0a 01 61 0a 03 0a 01 62 0a 03 0a 01 61")));
	ASSERT_EQ(set.pairs_size(), 3);
	EXPECT_EQ(set.pairs(0).name() + set.pairs(1).name() + set.pairs(2).name(), "aba");
	CMsgKeyValueSet target;
	target.add_pairs()->set_name("old");
	target.MergeFrom(set);
	ASSERT_EQ(target.pairs_size(), 4);
	EXPECT_EQ(target.pairs(0).name(), "old");
	EXPECT_EQ(target.pairs(3).name(), "a");

	// Copying a message onto itself leaves it alone; merging it into itself is a fatal check.
	target.CopyFrom(target);
	EXPECT_EQ(target.pairs_size(), 4);
#ifndef NDEBUG
	{
		CaptureLog log;
		EXPECT_THROW(target.MergeFrom(target), google::protobuf::FatalException);
		ASSERT_FALSE(log.m_lines.empty());
		EXPECT_NE(log.m_lines[0].find("CHECK failed: (&from) != (_this)"), std::string::npos) << log.m_lines[0];
	}
#endif

	// Clear keeps a created sub-message but reports it absent.
	CClanEventData event;
	event.mutable_announcement_body()->set_headline("h");
	const CCommunity_ClanAnnouncementInfo *pBody = &event.announcement_body();
	event.Clear();
	EXPECT_FALSE(event.has_announcement_body());
	EXPECT_EQ(&event.announcement_body(), pBody);
	EXPECT_EQ(event.announcement_body().headline(), "");

	// A merged announcement keeps the target's other fields.
	CClanEventData into;
	into.mutable_announcement_body()->set_body("b");
	CClanEventData from;
	from.mutable_announcement_body()->set_headline("h");
	into.MergeFrom(from);
	EXPECT_EQ(into.announcement_body().body(), "b");
	EXPECT_EQ(into.announcement_body().headline(), "h");

	// The last oneof member wins on merge too.
	CMsgIPAddress ip;
	ip.set_v6("\x01");
	CMsgIPAddress v4;
	v4.set_v4(7);
	ip.MergeFrom(v4);
	EXPECT_EQ(ip.ip_case(), CMsgIPAddress::kV4);
	EXPECT_EQ(ip.v4(), 7u);

	CStorePageFilter filter;
	filter.mutable_sale_filter();
	filter.add_store_filters();
	filter.Clear();
	EXPECT_EQ(filter.ByteSizeLong(), 0u);
}

TEST(BaseSchemaRules, TextThatIsNotUTF8IsKeptAndReportedOnce)
{
	const std::string sBad("job\xff", 4);
	CMsgKubeRPCPacket_Hdr hdr;
	{
		CaptureLog log;
		hdr.set_target_job_name(sBad);
		const std::string sBytes = hdr.SerializeAsString();
		ASSERT_EQ(log.m_lines.size(), 1u);
		EXPECT_NE(log.m_lines[0].find("CMsgKubeRPCPacket.Hdr.target_job_name"), std::string::npos) << log.m_lines[0];
		EXPECT_NE(log.m_lines[0].find("serializing"), std::string::npos) << log.m_lines[0];
		log.m_lines.clear();
		CMsgKubeRPCPacket_Hdr read;
		ASSERT_TRUE(read.ParseFromString(sBytes));
		EXPECT_EQ(read.target_job_name(), sBad);
		ASSERT_EQ(log.m_lines.size(), 1u);
		EXPECT_NE(log.m_lines[0].find("CMsgKubeRPCPacket.Hdr.target_job_name"), std::string::npos) << log.m_lines[0];
		EXPECT_NE(log.m_lines[0].find("parsing"), std::string::npos) << log.m_lines[0];
	}
}

TEST(BaseSchemaOptions, UnsetOptionsReadTheirDefaults)
{
	const google::protobuf::MessageOptions messageOptions;
	EXPECT_EQ(messageOptions.GetExtension(msgpool_soft_limit), 32);
	EXPECT_EQ(messageOptions.GetExtension(msgpool_hard_limit), 384);
	const google::protobuf::FieldOptions fieldOptions;
	EXPECT_FALSE(fieldOptions.GetExtension(php_output_always_number));
	EXPECT_FALSE(fieldOptions.GetExtension(allow_field_named_kelvo_id));
	EXPECT_EQ(fieldOptions.GetExtension(description), "");

	const google::protobuf::MethodOptions methodOptions;
	EXPECT_EQ(methodOptions.GetExtension(method_privilege), k_EProtoPrivInvalid);
	EXPECT_EQ(int(methodOptions.GetExtension(method_privilege)), -1);
	EXPECT_EQ(methodOptions.GetExtension(client_method_privilege), k_EProtoPrivInvalid);
	EXPECT_TRUE(methodOptions.GetExtension(is_method_public));
	EXPECT_FALSE(methodOptions.GetExtension(is_method_exposed_to_client));
	EXPECT_EQ(methodOptions.GetExtension(method_availability), k_EProtoAvailInterServer);
	EXPECT_EQ(methodOptions.GetExtension(method_support_permission), k_ESupportPermissions_Invalid);
	EXPECT_EQ(methodOptions.GetExtension(queue_alert_policy), k_EMessageQueueAlertPolicy_Default);
	const google::protobuf::ServiceOptions serviceOptions;
	EXPECT_EQ(serviceOptions.GetExtension(service_privilege), k_EProtoPrivAuthAccount);
	EXPECT_TRUE(serviceOptions.GetExtension(is_service_public));
	EXPECT_EQ(serviceOptions.GetExtension(service_execution_site), k_EProtoExecutionSiteServer);
	EXPECT_EQ(serviceOptions.GetExtension(service_type), k_EProtoServiceTypeKelvoMessages);

	// An undeclared availability in the options' bytes stays unknown; the option reads its default.
	google::protobuf::UnknownFieldSet raw;
	raw.AddVarint(50001, 7);
	std::string sBytes;
	ASSERT_TRUE(raw.SerializeToString(&sBytes));
	EXPECT_EQ(Hex(sBytes), "88 b5 18 07");
	google::protobuf::MethodOptions parsed;
	ASSERT_TRUE(parsed.ParseFromString(sBytes));
	EXPECT_FALSE(parsed.HasExtension(method_availability));
	EXPECT_EQ(parsed.GetExtension(method_availability), k_EProtoAvailInterServer);
	ASSERT_EQ(parsed.unknown_fields().field_count(), 1);
	EXPECT_EQ(parsed.unknown_fields().field(0).number(), 50001);
	EXPECT_EQ(parsed.SerializeAsString(), sBytes);
	google::protobuf::MethodOptions external;
	ASSERT_TRUE(external.ParseFromString(FromHex("88 b5 18 03")));
	EXPECT_EQ(external.GetExtension(method_availability), k_EProtoAvailExternal);
}

struct ValidCase_t
{
	const char *pszEnum;
	bool (*pfnIsValid)(int);
	std::vector<int> valid, invalid;
};

const ValidCase_t k_rgValidity[] = {
	{ "EProtoExecutionSite", &EProtoExecutionSite_IsValid, { 1, 3 }, { 0, 4 } },
	{ "EProtoPrivilege", &EProtoPrivilege_IsValid, { -1, 14 }, { -2, 15 } },
	{ "ESupportPermissions", &ESupportPermissions_IsValid, { 0, 38 }, { -1, 39 } },
	{ "EWebAPIIPFilterType", &EWebAPIIPFilterType_IsValid, { 0, 29 }, { -1, 30 } },
	{ "EWebAPIKeyPermission", &EWebAPIKeyPermission_IsValid, { 0, 12 }, { -1, 13 } },
	{ "EProtoAvailability", &EProtoAvailability_IsValid, { 0, 3 }, { -1, 4, 7 } },
	{ "EPublishedFileInappropriateResult", &EPublishedFileInappropriateResult_IsValid, { 30, 100 }, { 2, 29, 31, 101 } },
	{ "EPersonaStateFlag", &EPersonaStateFlag_IsValid, { 8, 256 }, { 0, 3, 16, 128, 16384 } },
	{ "EUpdaterState", &EUpdaterState_IsValid, { 0, 2 }, { 1 } },
	{ "EBrowserGPUStatus", &EBrowserGPUStatus_IsValid, { 2, 4 }, { 3 } },
	{ "EKelvoMarlinCompatibilityCategory", &EKelvoMarlinCompatibilityCategory_IsValid, { 0, 3 }, { 4 } },
	{ "EKelvoOSCompatibilityCategory", &EKelvoOSCompatibilityCategory_IsValid, { 0, 2 }, { 3 } },
	{ "EGpuDriverId", &EGpuDriverId_IsValid, { 19 }, { 20 } },
	{ "EProtoAppType", &EProtoAppType_IsValid, { 65536, 1073741824, -2147483647 - 1 }, { 3, 131072, 536870912 } },
	{ "EHardwareCompatibilityFeedbackDetails", &EHardwareCompatibilityFeedbackDetails_IsValid, { 0, 16 }, { 3, 32 } },
	{ "EContentModeratorLevel", &EContentModeratorLevel_IsValid, { 10, 11 }, { 2, 9 } },
	{ "EChildProcessQueryExitCode", &EChildProcessQueryExitCode_IsValid, { -5, 0 }, { -6, 1 } },
	{ "ESessionPersistence", &ESessionPersistence_IsValid, { -1 }, { -2, 2 } },
	{ "EContentReportReason", &EContentReportReason_IsValid, { 69 }, { 70 } },
	{ "EContentDescriptorID", &EContentDescriptorID_IsValid, { 1, 6 }, { 0, 7 } },
	{ "ERatingAgency", &ERatingAgency_IsValid, { 18 }, { 19, -1 } },
	{ "EBanContentCheckResult", &EBanContentCheckResult_IsValid, { 5, 30, 50, 75, 100 }, { 3, 29, 99 } },
	{ "EProtoClanEventType", &EProtoClanEventType_IsValid, { 1, 36 }, { 0, 37 } },
	{ "PartnerEventNotificationType", &PartnerEventNotificationType_IsValid, { 0, 3 }, { 4 } },
	{ "GamePerformanceSettings.EGamePerformanceSetting", &GamePerformanceSettings_EGamePerformanceSetting_IsValid, { 0, 5 }, { 6 } },
	{ "CMsgProtoBufHeader.ESessionDisposition", &CMsgProtoBufHeader_ESessionDisposition_IsValid, { 0, 1 }, { 2, 7 } },
	{ "EContentHubDiscountFilterType", &EContentHubDiscountFilterType_IsValid, { 0, 2 }, { 3 } },
};

TEST(BaseSchemaEnums, ValidatorEdges)
{
	for (const ValidCase_t &c : k_rgValidity) {
		for (int n : c.valid)
			EXPECT_TRUE(c.pfnIsValid(n)) << c.pszEnum << " " << n;
		for (int n : c.invalid)
			EXPECT_FALSE(c.pfnIsValid(n)) << c.pszEnum << " " << n;
		// The validator and the descriptor agree on every number near the declared ones.
		const google::protobuf::EnumDescriptor *pEnum =
			google::protobuf::DescriptorPool::generated_pool()->FindEnumTypeByName(c.pszEnum);
		ASSERT_NE(pEnum, nullptr) << c.pszEnum;
		for (int i = 0; i < pEnum->value_count(); ++i)
			for (int nDelta = -1; nDelta <= 1; ++nDelta) {
				const int64_t n = int64_t(pEnum->value(i)->number()) + nDelta;
				if (n < INT32_MIN || n > INT32_MAX)
					continue;
				EXPECT_EQ(c.pfnIsValid(int(n)), pEnum->FindValueByNumber(int(n)) != nullptr) << c.pszEnum << " " << n;
			}
	}
}

TEST(BaseSchemaEnums, OddSpellingsParseOnlyAsSpelled)
{
	EGpuDriverId eDriver = k_EGpuDriverId_Invalid;
	EXPECT_TRUE(EGpuDriverId_Parse("k_EGpuDriverId_IntelPropietary", &eDriver));
	EXPECT_EQ(eDriver, k_EGpuDriverId_IntelPropietary);
	EXPECT_FALSE(EGpuDriverId_Parse("k_EGpuDriverId_IntelProprietary", &eDriver));
	ESystemDisplayCompatibilityMode eMode = k_ESystemDisplayCompatibilityMode_Invalid;
	EXPECT_TRUE(ESystemDisplayCompatibilityMode_Parse("k_ESystemDisplayCompatibilityMode_MinimalBandwith", &eMode));
	EXPECT_FALSE(ESystemDisplayCompatibilityMode_Parse("k_ESystemDisplayCompatibilityMode_MinimalBandwidth", &eMode));
	EProtoAppType eApp = k_EAppTypeInvalid;
	EXPECT_TRUE(EProtoAppType_Parse("k_EAppTypeDeprected", &eApp));
	EXPECT_EQ(int(eApp), 16);
	EXPECT_FALSE(EProtoAppType_Parse("k_EProtoAppTypeGame", &eApp));
	EContentReportReason eReason = k_EContentReportReason_Invalid;
	EXPECT_TRUE(EContentReportReason_Parse("k_EContentReportReason_NegativeEffectonDiscourseOrElections", &eReason));
	EXPECT_FALSE(EContentReportReason_Parse("k_EContentReportReason_NegativeEffectOnDiscourseOrElections", &eReason));
	EXPECT_EQ(EContentDescriptorID_Name(k_EContentDescriptorMAX), "k_EContentDescriptorMAX");
	EPublishedFileQueryType eQuery;
	EXPECT_TRUE(EPublishedFileQueryType_Parse("k_PublishedFileQueryType_RankedByVote", &eQuery));
	EXPECT_FALSE(EPublishedFileQueryType_Parse("k_EPublishedFileQueryType_RankedByVote", &eQuery));
	CPackageReservationStatus status;
	status.set_notificaton_token("t");
	EXPECT_EQ(CPackageReservationStatus::descriptor()->FindFieldByName("notificaton_token")->full_name(),
		"CPackageReservationStatus.notificaton_token");
}

struct FileTable_t
{
	const google::protobuf::FileDescriptor *pFile;
	const char *pszTable;
};

TEST(BaseSchemaWalk, EveryFileMatchesItsTable)
{
	const FileTable_t rgFiles[] = {
		{ CMsgProtoBufHeader::descriptor()->file(), k_szBaseTable },
		{ NoResponse::descriptor()->file(), k_szUnifiedBaseTable },
		{ EGpuDriverId_descriptor()->file(), k_szEnumsTable },
		{ EContentDescriptorID_descriptor()->file(), k_szProductInfoTable },
		{ CStorePageFilter::descriptor()->file(), k_szContentHubsTable },
	};
	for (const FileTable_t &f : rgFiles) {
		const std::vector<std::string> expected = schematest::TableLines(f.pszTable);
		const std::vector<std::string> actual = schematest::DescribeFile(f.pFile);
		EXPECT_EQ(actual.size(), expected.size()) << f.pFile->name();
		for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i)
			EXPECT_EQ(i < actual.size() ? actual[i] : "(none)", i < expected.size() ? expected[i] : "(none)") << f.pFile->name() << " line " << i;
		EXPECT_EQ(f.pFile->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
		EXPECT_EQ(f.pFile->service_count(), 0);
		google::protobuf::FileDescriptorProto proto;
		f.pFile->CopyTo(&proto);
		EXPECT_FALSE(proto.has_syntax()) << f.pFile->name();
	}
	EXPECT_EQ(rgFiles[0].pFile->message_type_count(), 23);
	EXPECT_EQ(rgFiles[0].pFile->extension_count(), 4);
	EXPECT_EQ(rgFiles[1].pFile->extension_count(), 47);
	EXPECT_EQ(rgFiles[1].pFile->enum_type_count(), 10);
	EXPECT_EQ(rgFiles[2].pFile->enum_type_count(), 85);
	EXPECT_EQ(rgFiles[2].pFile->message_type_count(), 0);
	EXPECT_EQ(rgFiles[3].pFile->enum_type_count(), 2);
	EXPECT_EQ(rgFiles[4].pFile->message_type_count(), 1);

	// Nested types are nested, and their classes are named by their path.
	EXPECT_EQ(CMsgKubeRPCPacket_Hdr::descriptor()->full_name(), "CMsgKubeRPCPacket.Hdr");
	EXPECT_EQ(CStorePageFilter_ContentHubFilter_OptInInfo::descriptor()->full_name(), "CStorePageFilter.ContentHubFilter.OptInInfo");
	EXPECT_EQ(UserContentDescriptorPreferences_ContentDescriptor::descriptor()->containing_type(),
		UserContentDescriptorPreferences::descriptor());
}

// Every name of the tables is found in the generated pool of a program that links kproto.
TEST(BaseSchemaWalk, EveryNameIsInTheGeneratedPool)
{
	const auto *pPool = google::protobuf::DescriptorPool::generated_pool();
	int cFound = 0;
	for (const char *pszTable : { k_szBaseTable, k_szUnifiedBaseTable, k_szEnumsTable, k_szProductInfoTable, k_szContentHubsTable }) {
		for (const std::string &sLine : schematest::TableLines(pszTable)) {
			const size_t nSpace = sLine.find(' ');
			const std::string sKind = sLine.substr(0, nSpace);
			if (sKind == "message") {
				const std::string sName = sLine.substr(nSpace + 1, sLine.find(':') - nSpace - 1);
				EXPECT_NE(pPool->FindMessageTypeByName(sName), nullptr) << sName;
				++cFound;
			} else if (sKind == "enum") {
				const std::string sName = sLine.substr(nSpace + 1, sLine.find(':') - nSpace - 1);
				EXPECT_NE(pPool->FindEnumTypeByName(sName), nullptr) << sName;
				++cFound;
			} else if (sKind == "extend") {
				const size_t nNumber = sLine.find(": ") + 2;
				const size_t nName = sLine.find(' ', nNumber) + 1;
				const std::string sName = sLine.substr(nName, sLine.find(' ', nName) - nName);
				EXPECT_NE(pPool->FindExtensionByName(sName), nullptr) << sName;
				++cFound;
			}
		}
	}
	EXPECT_EQ(cFound, 31 + 103 + 51); // messages, enumerations, extensions
}

} // namespace
