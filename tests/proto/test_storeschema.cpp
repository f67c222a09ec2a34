// The store-browse schema: wire vectors of its requests, replies and store item record (written
// by our classes and by protoc, inputs read by ours and by protoc's raw decoder), defaults and
// Clear, nesting depth, the options compiled into its descriptors, the generated service and
// stub, text that is not UTF-8, and a walk of the whole file against its table.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/service.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "kelvomessages_storebrowse.pb.h"
#include "kelvomessages_unified_base.pb.h"

#include "schematest.h"

namespace {

using google::protobuf::Message;
using schematest::FromHex;
using schematest::Hex;
using schematest::NewMessage;
using schematest::DecodeTableWithProtoc;
using schematest::EncodeTableWithProtoc;
using schematest::ProtocTableRow_t;
using schematest::RunProtoc;

#include "storeschema_tables.inc"

const char k_szFile[] = "kelvomessages_storebrowse.proto";
const std::string k_sMinus1 = "ff ff ff ff ff ff ff ff ff 01";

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

// Messages built field by field: our bytes and protoc's --encode of the same text agree with the
// bytes the description gives; ours and protoc's raw decoder read them back.
struct WriteCase_t
{
	const char *pszType;
	const char *pszText;
	std::string sHex;
};

const WriteCase_t k_rgWrites[] = {
	{ "CStoreBrowse_GetItems_Request", "ids { appid: 5 } context { elanguage: 0 country_code: \"us\" } data_request { include_assets_without_overrides: true }",
		"0a 02 08 05 12 06 10 00 1a 02 75 73 1a 02 78 01" },
	{ "CStoreBrowse_GetItems_Request", "ids { appid: 440 } context { elanguage: 0 country_code: \"us\" } data_request { include_assets_without_overrides: true }",
		"0a 03 08 b8 03 12 06 10 00 1a 02 75 73 1a 02 78 01" },
	{ "CStoreBrowse_GetItems_Request", "ids { appid: 1000 } context { elanguage: 0 country_code: \"us\" } data_request { include_assets_without_overrides: true }",
		"0a 03 08 e8 07 12 06 10 00 1a 02 75 73 1a 02 78 01" },
	{ "CStoreBrowse_GetItems_Request", "ids { appid: 1 } ids { packageid: 2 }", "0a 02 08 01 0a 02 10 02" },
	{ "StoreItemID", "appid: 1", "08 01" },
	{ "StoreItemID", "appid: 0", "08 00" },
	{ "StoreBrowseContext", "elanguage: -1", "10 " + k_sMinus1 },
	{ "StoreBrowseContext", "elanguage: 0 country_code: \"us\"", "10 00 1a 02 75 73" },
	{ "StoreBrowseItemDataRequest", "include_assets_without_overrides: true", "78 01" },
	{ "StoreBrowseItemDataRequest", "include_assets: false", "08 00" },
	{ "StoreBrowseItemDataRequest", "include_tag_count: 20", "40 14" },
	{ "StoreBrowseItemDataRequest", "include_tag_count: 25", "40 19" },
	{ "StoreBrowseItemDataRequest", "include_tag_count: -1", "40 " + k_sMinus1 },
	{ "StoreBrowseItemDataRequest", "apply_user_filters: true include_links: true", "80 01 01 88 01 01" },
	{ "StoreBrowseItemDataRequest", "included_item_data_request {}", "72 00" },
	{ "StoreBrowseItemDataRequest", "include_included_items: true included_item_data_request { include_assets: true }", "68 01 72 02 08 01" },
	{ "StoreItem.SupportedLanguage", "elanguage: 0", "08 00" },
	{ "StoreItem.SupportedLanguage", "elanguage: -1", "08 " + k_sMinus1 },
	{ "StoreItem.SupportedLanguage", "elanguage: 7 supported: true subtitles: true", "08 07 10 01 20 01" },
	{ "StoreItem.SupportedLanguage", "eadditionallanguage: 4 full_audio: true", "18 01 28 04" },
	{ "StoreItem.SupportedLanguage", "elanguage: 0 supported: true", "08 00 10 01" },
	{ "StoreItem.Reviews.StoreReviewSummary", "percent_positive: -1", "10 " + k_sMinus1 },
	{ "StoreItem.Reviews.StoreReviewSummary", "review_score_label: \"abc\"", "22 03 61 62 63" },
	{ "StoreItem.Reviews.StoreReviewSummary", "review_score_label: \"abc\" review_count: 1", "08 01 22 03 61 62 63" },
	{ "StoreItem.Reviews", "summary_unfiltered {}", "12 00" },
	{ "StoreItem.RelatedItems", "demo_appid: 5 demo_appid: 300", "10 05 10 ac 02" },
	{ "StoreItem.RelatedItems", "related_f2p {}", "3a 00" },
	{ "StoreItem.Platforms", "vr_support {}", "52 00" },
	{ "StoreItem.Platforms.VRSupport", "tarvo_plover: true", "d8 02 01" },
	{ "StoreItem.Assets", "header_2x: \"x\"", "a2 01 01 78" },
	{ "StoreItem.Assets", "main_capsule_2x: \"b\" main_capsule: \"a\"", "12 01 61 92 01 01 62" },
	{ "StoreItem.Assets", "asset_url_format: \"a\" header_2x: \"b\" edition_comparison: \"c\"", "0a 01 61 8a 01 01 63 a2 01 01 62" },
	{ "StoreGameRating", "required_age: -1", "50 " + k_sMinus1 },
	{ "StoreItem.Screenshots", "all_ages_screenshots {} mature_content_screenshots {}", "12 00 1a 00" },
	{ "StoreItem.Screenshots.Screenshot", "ordinal: -1", "10 " + k_sMinus1 },
	{ "StoreItem.Trailers.Trailer", "trailer_base_id: 1 trailer_category: k_ETrailerCategory_Gameplay all_ages: true", "60 01 68 01 70 01" },
	{ "StoreItem.Trailers.VideoSource", "type: \"video/webm\"", "12 0a 76 69 64 65 6f 2f 77 65 62 6d" },
	{ "StoreItem.PurchaseOption", "included_game_count: 1", "d8 02 01" },
	{ "StoreItem.PurchaseOption", "package_group: \"default\"", "8a 03 07 64 65 66 61 75 6c 74" },
	{ "StoreItem.PurchaseOption", "packageid: 0", "08 00" },
	{ "StoreItem.PurchaseOption", "bundleid: -1", "10 " + k_sMinus1 },
	{ "StoreItem.Link", "link_type: k_EStoreLinkType_YouTube url: \"a\"", "08 01 12 01 61" },
	{ "StoreItem.Link", "link_type: k_EStoreLinkType_MAX", "08 19" },
	{ "StoreItem.Tag", "weight: 0", "10 00" },
	{ "StoreItem.FreeWeekend", "text: \"\"", "1a 00" },
	{ "StoreItem", "item_type: k_EStoreItemType_Invalid", "08 " + k_sMinus1 },
	{ "StoreItem", "item_type: k_EStoreItemType_App", "08 00" },
	{ "StoreItem", "categories {}", "b2 01 00" },
	{ "StoreItem", "included_items { included_apps { id: 7 } }", "82 01 04 0a 02 10 07" },
	{ "StoreItem", "tagids: 1 tagids: 2", "a8 01 01 a8 01 02" },
	{ "StoreItem", "type: k_EStoreAppType_Advertising content_descriptorids: k_EContentDescriptor_AnyMatureContent",
		"50 0e a0 01 05" },
	{ "CStoreBrowse_GetItems_Response", "store_items { id: 5 assets_without_overrides { asset_url_format: \"f\" header: \"h\" } } store_items {}",
		"0a 0b 10 05 e2 03 06 0a 01 66 22 01 68 0a 00" },
	{ "CStoreBrowse_GetPriceStops_Request", "currency_code: \"\"", "12 00" },
	{ "CStoreBrowse_GetSalesRank_Response.SalesRank", "item_type: k_EStoreItemType_Invalid", "08 " + k_sMinus1 },
	{ "CStoreBrowse_GetSalesRank_Request", "ids { appid: 10 } context { country_code: \"us\" }", "0a 02 08 0a 12 04 1a 02 75 73" },
	{ "CStoreBrowse_GetMinimumPackagePrices_Response.CurrencyMinimumPrice", "currency_code: -1", "08 " + k_sMinus1 },
	{ "CStoreBrowse_GetMinimumPackagePrices_Response.CurrencyMinimumPrice", "minimum_price: 0", "10 00" },
	{ "CStoreBrowse_GetStoreCategories_Request", "elanguage: -1", "10 " + k_sMinus1 },
	{ "CStoreBrowse_GetStoreCategories_Response.Category", "type: k_EStoreCategoryType_MAX", "10 05" },
	{ "CStoreBrowse_GetContentHubConfig_Response.ContentHubConfig", "hubcategoryid: 0", "08 00" },
	{ "CStoreBrowse_GetSalePageDiscountSummary_Request", "vanity_url: \"a\" vanity_url: \"b\" top_store_items_count: 5 context {}",
		"0a 01 61 0a 01 62 10 05 32 00" },
	{ "CStoreBrowse_GetSalePageDiscountSummary_Request", "top_store_items_count: -1", "10 " + k_sMinus1 },
	{ "CSalePageDiscountSummary", "clan_event_gid: 72623859790382856", "21 08 07 06 05 04 03 02 01" },
	{ "CSalePageDiscountSummary", "min_discount_percent: 150 max_discount_percent: 10", "28 96 01 30 0a" },
	{ "CSalePageDiscountSummary", "hidden: false", "50 00" },
	{ "CStoreBrowse_GetDLCForApps_Request", "kelvoid: 0", "20 00" },
	{ "CStoreBrowse_GetDLCForApps_Request", "kelvoid: 18446744073709551615", "20 " + k_sMinus1 },
	{ "CStoreBrowse_GetDLCForApps_Request", "kelvoid: 1 appids { appid: 7 } store_page_filter {}", "12 00 1a 02 08 07 20 01" },
	{ "CStoreBrowse_GetDLCForAppsSolr_Request", "appids: 1 appids: 300", "10 01 10 ac 02" },
	{ "CStoreBrowse_GetDLCForAppsSolr_Request", "flavor: \"\" count: 0", "1a 00 20 00" },
	{ "CStoreBrowse_GetDLCForApps_Response.DLCData", "appid: 5 free: true", "08 05 38 01" },
	{ "CStoreBrowse_GetDLCForApps_Response", "dlc_data { appid: 5 free: true }", "0a 04 08 05 38 01" },
	{ "CStoreBrowse_GetDLCForApps_Response.DLCData", "price: -1", "28 " + k_sMinus1 },
	{ "CStoreBrowse_GetDLCForAppsSolr_Response.DLCList", "parent_appid: 10 dlc_appids: 11 dlc_appids: 12", "08 0a 10 0b 10 0c" },
	{ "CStoreBrowse_GetHardwareItems_Request", "packageid: 1 packageid: 2", "08 01 08 02" },
	{ "CStoreBrowse_GetHardwareItems_Request", "context { country_code: \"us\" } packageid: 5", "08 05 12 04 1a 02 75 73" },
	{ "CStoreBrowse_GetHardwareItems_Response", "details {}", "0a 00" },
	{ "CHardwarePackageDetails", "packageid: 1 requires_signature: true", "08 01 e0 01 01" },
	{ "CHardwarePackageDetails", "estimated_delivery_soonest_business_days: 3", "88 01 03" },
	{ "CHardwarePackageDetails", "collection_time_active: 0", "d0 01 00" },
	{ "CHardwarePackageDetails", "reservation_state: -1", "48 " + k_sMinus1 },
	{ "CHardwarePackageDetails", "max_quantity_per_purchase: -1", "70 " + k_sMinus1 },
	{ "CHardwarePackageDetails", "notificaton_token: \"ab\" user_waitlist_token: \"cd\" queue_waitlist_token: \"ef\"",
		"42 02 61 62 ba 01 02 63 64 ca 01 02 65 66" },
	{ "CHardwarePackageDetails", "notificaton_token: \"\"", "42 00" },
	{ "CStoreBrowse_GetHardwareInventoryAvailability_Request", "packageid: 0", "08 00" },
	{ "CStoreBrowse_GetHardwareInventoryAvailability_Request", "packageid: 5 context { country_code: \"us\" }", "08 05 12 04 1a 02 75 73" },
	{ "CStoreBrowse_GetHardwareInventoryAvailability_Response", "inventory_available: true requires_signature: true", "18 01 38 01" },
	{ "CStoreBrowse_FlushCache_Notification", "ids { appid: 1 } ids { packageid: 2 } tag_update: true", "0a 02 08 01 0a 02 10 02 10 01" },
	{ "StoreBrowseFiltersToApply", "apply_tag_preferences: false", "a8 01 00" },
	{ "StoreBrowseFilterFailure", "already_owned: true excluded_tagids: 5 nonpreferred_product_vr: true", "28 01 a8 01 05 c8 01 01" },
	{ "StoreBrowseFilterFailure", "filter_failure: k_EStoreBrowseFilterFailure_NotPreferred", "08 14" },
};

// protoc's raw decoder on each row alone, naming the rows it does not read: where the table's
// one run failed.
void ExpectEachRowDecodedByProtoc(const std::vector<ProtocTableRow_t> &vecRows)
{
	for (const ProtocTableRow_t &row : vecRows) {
		std::string sRaw;
		EXPECT_TRUE(RunProtoc("decode_raw", "", row.m_sValue, &sRaw)) << row.m_sType << " <- " << Hex(row.m_sValue);
	}
}

// protoc runs once for the whole table each way (a run a row took most of the test's time).
TEST(StoreSchemaWire, WrittenByOursAndProtoc)
{
	std::vector<ProtocTableRow_t> vecTexts, vecBytes;
	for (const WriteCase_t &c : k_rgWrites) {
		vecTexts.push_back({ c.pszType, c.pszText });
		vecBytes.push_back({ c.pszType, FromHex(c.sHex) });
	}
	std::vector<std::string> vecEncoded;
	const bool bEncoded = EncodeTableWithProtoc(k_szFile, vecTexts, &vecEncoded);
	EXPECT_TRUE(bEncoded) << "protoc did not encode the table";
	for (size_t i = 0; i < std::size(k_rgWrites); ++i) {
		const WriteCase_t &c = k_rgWrites[i];
		SCOPED_TRACE(std::string(c.pszType) + " { " + c.pszText + " }");
		std::unique_ptr<Message> pFromText = NewMessage(c.pszType);
		ASSERT_TRUE(pFromText);
		ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(c.pszText, pFromText.get()));
		EXPECT_EQ(Hex(pFromText->SerializeAsString()), c.sHex);
		std::unique_ptr<Message> pParsed = NewMessage(c.pszType);
		ASSERT_TRUE(pParsed->ParseFromString(vecBytes[i].m_sValue));
		EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*pParsed, *pFromText));
		if (bEncoded)
			EXPECT_EQ(Hex(vecEncoded[i]), c.sHex) << "protoc's --encode";
	}
	if (!DecodeTableWithProtoc(k_szFile, vecBytes)) {
		ADD_FAILURE() << "protoc did not decode the table";
		ExpectEachRowDecodedByProtoc(vecBytes);
	}
}

// Inputs as a peer may send them (mixed packing, undeclared enumeration numbers, wrong wire
// types, repeated members): protoc's raw decoder reads each input and what we write back, and
// ours writes back the bytes the description gives.
struct ReadCase_t
{
	const char *pszType;
	std::string sInHex;
	std::string sOutHex;
};

const ReadCase_t k_rgReads[] = {
	{ "StoreItemID", "08 05 10 07", "10 07" },
	{ "StoreItemID", "08 05 08 09", "08 09" },
	{ "StoreItemID", "0a 01 05", "0a 01 05" },
	{ "StoreBrowseItemDataRequest", "72 02 08 01 72 02 10 01", "72 04 08 01 10 01" },
	{ "StoreBrowseItemDataRequest", "08 02", "08 01" },
	{ "StoreBrowseItemDataRequest", "0a 01 01", "0a 01 01" },
	{ "StoreItem.SupportedLanguage", "28 02 08 05", "08 05" },
	{ "StoreItem.Reviews.StoreReviewSummary", "18 0a", "18 0a" },
	{ "StoreItem.Reviews.StoreReviewSummary", "18 0a 08 01", "08 01 18 0a" },
	{ "StoreItem.Reviews.StoreReviewSummary", "18 09", "18 09" },
	{ "StoreItem.PackageGroup", "18 02", "18 02" },
	{ "StoreItem.PackageGroup", "18 01", "18 01" },
	{ "StoreItem.RelatedItems", "12 03 05 ac 02", "10 05 10 ac 02" },
	{ "StoreItem.RelatedItems", "10 05 12 01 07", "10 05 10 07" },
	{ "StoreItem.RelatedItems", "40 01", "40 01" },
	{ "StoreItem.RelatedItems", "3a 02 08 01 3a 03 12 01 68", "3a 05 08 01 12 01 68" },
	{ "StoreItem.Platforms", "58 04", "58 04" },
	{ "StoreItem.Platforms", "60 03", "60 03" },
	{ "StoreItem.Platforms", "58 03 68 03 70 03", "58 03 68 03 70 03" },
	{ "StoreItem.Platforms", "58 02 58 09", "58 02 58 09" },
	{ "StoreItem.Platforms", "70 " + k_sMinus1 + " 08 01", "08 01 70 " + k_sMinus1 },
	{ "StoreItem.Platforms.VRSupport", "c0 02 02", "c0 02 01" },
	{ "StoreItem.Screenshots", "12 00 1a 00 12 00", "12 00 12 00 1a 00" },
	{ "StoreItem.Screenshots", "10 05", "10 05" },
	{ "StoreItem.Trailers.Trailer", "68 07", "68 07" },
	{ "StoreItem.Trailers.Trailer", "68 06 60 01", "60 01 68 06" },
	{ "StoreItem.PurchaseOption", "8a 03 00", "8a 03 00" },
	{ "StoreItem.PurchaseOption", "08 05 10 07", "10 07" },
	{ "StoreItem.PurchaseOption", "f2 02 02 08 01 f2 02 02 20 0c", "f2 02 04 08 01 20 0c" },
	{ "StoreItem.PurchaseOption", "68 02", "68 01" },
	{ "StoreItem.PurchaseOption", "88 03 01 08 01", "08 01 88 03 01" },
	{ "StoreItem.Categories", "10 05 12 02 06 07", "10 05 10 06 10 07" },
	{ "StoreItem.Categories", "12 00", "" },
	{ "StoreItem.Categories", "08 01", "08 01" },
	{ "StoreItem.Categories", "18 ff ff ff ff ff 01", "18 ff ff ff ff 0f" },
	{ "StoreItem.Tag", "08 96 01", "08 96 01" },
	{ "StoreItem.Link", "08 1a", "08 1a" },
	{ "StoreItem.Link", "08 03 08 1a", "08 03 08 1a" },
	{ "StoreItem.Link", "08 ff ff ff ff 0f", "08 ff ff ff ff 0f" },
	{ "StoreItem", "08 07", "08 07" },
	{ "StoreItem", "08 ff ff ff ff 0f", "08 " + k_sMinus1 },
	{ "StoreItem", "50 0f 10 01", "10 01 50 0f" },
	{ "StoreItem", "5a 03 00 0f 02 10 01", "10 01 58 00 58 02 58 0f" },
	{ "StoreItem", "5a 03 00 0f 04", "58 00 58 04 58 0f" },
	{ "StoreItem", "a2 01 02 00 03", "a0 01 03 a0 01 00" },
	{ "StoreItem", "a0 01 05 a0 01 00 a0 01 02", "a0 01 05 a0 01 02 a0 01 00" },
	{ "StoreItem", "62 02 01 02 60 03", "60 01 60 02 60 03" },
	{ "StoreItem", "b2 01 02 10 01 b2 01 02 10 02", "b2 01 04 10 01 10 02" },
	{ "StoreItem", "10 01 10 02", "10 02" },
	{ "CStoreBrowse_GetPriceStops_Request", "0a 02 55 53 12 03 45 55 52", "12 03 45 55 52" },
	{ "CStoreBrowse_GetSalesRank_Response.SalesRank", "08 07", "08 07" },
	{ "CStoreBrowse_GetSalesRank_Response.SalesRank", "08 09 08 02", "08 02 08 09" },
	{ "CStoreBrowse_GetMinimumPackagePrices_Request", "08 01", "08 01" },
	{ "CStoreBrowse_GetStoreCategories_Request", "0a 01 61 10 00", "10 00" },
	{ "CStoreBrowse_GetStoreCategories_Request", "10 00 0a 01 61", "0a 01 61" },
	{ "CStoreBrowse_GetStoreCategories_Response.Category", "10 09", "10 09" },
	{ "CStoreBrowse_GetStoreCategories_Response.Category", "10 09 08 01", "08 01 10 09" },
	{ "CStoreBrowse_GetContentHubConfig_Request", "12 04 01 07 00 06", "10 01 10 06 10 07 10 00" },
	{ "CStoreBrowse_GetContentHubConfig_Response.ContentHubConfig", "3a 02 0a 14", "38 0a 38 14" },
	{ "CSalePageDiscountSummary", "20 05 18 00", "18 00 20 05" },
	{ "CStoreBrowse_GetDLCForApps_Request", "20 01 1a 02 08 07", "1a 02 08 07 20 01" },
	{ "CStoreBrowse_GetDLCForApps_Request", "22 01 05 20 01", "20 01 22 01 05" },
	{ "CStoreBrowse_GetDLCForAppsSolr_Request", "12 03 01 ac 02", "10 01 10 ac 02" },
	{ "CStoreBrowse_GetDLCForAppsSolr_Request", "10 01 12 02 ac 02", "10 01 10 ac 02" },
	{ "CStoreBrowse_GetDLCForAppsSolr_Request", "10 80 80 80 80 10", "10 00" },
	{ "CStoreBrowse_GetDLCForApps_Response.DLCData", "20 02", "20 01" },
	{ "CStoreBrowse_GetDLCForApps_Response", "12 02 08 01 0a 02 08 02", "0a 02 08 02 12 02 08 01" },
	{ "CStoreBrowse_GetDLCForAppsSolr_Response.DLCList", "08 0a 12 02 0b 0c", "08 0a 10 0b 10 0c" },
	{ "CStoreBrowse_GetHardwareItems_Request", "0a 02 01 02", "08 01 08 02" },
	{ "CStoreBrowse_GetHardwareItems_Request", "08 01 0a 01 02", "08 01 08 02" },
	{ "CHardwarePackageDetails", "10 01 80 01 01 08 02", "08 02 10 01 80 01 01" },
	{ "CStoreBrowse_GetHardwareInventoryAvailability_Response", "08 01 18 01", "18 01 08 01" },
	{ "CStoreBrowse_GetHardwareInventoryAvailability_Response", "18 02", "18 01" },
	{ "StoreBrowseFiltersToApply", "28 02", "28 01" },
	{ "StoreBrowseFilterFailure", "08 0f 28 01", "28 01 08 0f" },
	{ "StoreBrowseFilterFailure", "aa 01 02 05 07", "a8 01 05 a8 01 07" },
	{ "StoreBrowseFilterFailure", "f0 01 03 f0 01 09", "f0 01 03 f0 01 09" },
	{ "StoreBrowseFilterFailure", "f2 01 02 02 07", "f0 01 02 f0 01 07" },
	{ "CStoreBrowse_GetItems_Response", "", "" },
};

TEST(StoreSchemaWire, ReadByOursAndProtocAndWrittenBack)
{
	// The inputs and what we write back, for one protoc run.
	std::vector<ProtocTableRow_t> vecBytes;
	for (const ReadCase_t &c : k_rgReads) {
		SCOPED_TRACE(std::string(c.pszType) + " <- " + c.sInHex);
		std::unique_ptr<Message> pMsg = NewMessage(c.pszType);
		ASSERT_TRUE(pMsg);
		const std::string sIn = FromHex(c.sInHex);
		ASSERT_TRUE(pMsg->ParseFromString(sIn));
		const std::string sOut = pMsg->SerializeAsString();
		EXPECT_EQ(Hex(sOut), c.sOutHex);
		vecBytes.push_back({ c.pszType, sIn });
		vecBytes.push_back({ c.pszType, sOut });
		// What we wrote reads back to the same bytes.
		std::unique_ptr<Message> pAgain = NewMessage(c.pszType);
		ASSERT_TRUE(pAgain->ParseFromString(sOut));
		EXPECT_EQ(Hex(pAgain->SerializeAsString()), c.sOutHex);
	}
	if (!DecodeTableWithProtoc(k_szFile, vecBytes)) {
		ADD_FAILURE() << "protoc did not decode the table";
		ExpectEachRowDecodedByProtoc(vecBytes);
	}
}

TEST(StoreSchemaWire, MalformedInputFails)
{
	// An eleven-byte varint, a length past the end, a truncated fixed64.
	StoreItem_Platforms platforms;
	EXPECT_FALSE(platforms.ParseFromString(FromHex("70 ff ff ff ff ff ff ff ff ff ff 01")));
	StoreItem item;
	EXPECT_FALSE(item.ParseFromString(FromHex("32 05 61")));
	CSalePageDiscountSummary summary;
	EXPECT_FALSE(summary.ParseFromString(FromHex("21 01 02 03")));
}

TEST(StoreSchemaRules, FieldOrderOnTheWire)
{
	// The failure record declares field 21 after 25; the wire puts it between 13 and 22.
	StoreBrowseFilterFailure failure;
	failure.set_nonpreferred_product_vr(true);
	failure.add_excluded_tagids(5);
	failure.set_dlc_for_unowned_game(true);
	failure.set_nonpreferred_product_early_access(true);
	EXPECT_EQ(Hex(failure.SerializeAsString()), "68 01 a8 01 05 b0 01 01 c8 01 01");
	const google::protobuf::Descriptor *pDesc = StoreBrowseFilterFailure::descriptor();
	EXPECT_EQ(pDesc->field(pDesc->field_count() - 2)->number(), 21);
}

TEST(StoreSchemaRules, DefaultsAndClear)
{
	StoreItem item;
	EXPECT_EQ(item.item_type(), k_EStoreItemType_Invalid);
	EXPECT_FALSE(item.has_item_type());
	EXPECT_EQ(item.type(), k_EStoreAppType_Game);
	item.set_item_type(k_EStoreItemType_App);
	item.mutable_categories()->add_feature_categoryids(1);
	const StoreItem_Categories *pCategories = &item.categories();
	item.Clear();
	EXPECT_EQ(item.item_type(), -1);
	EXPECT_FALSE(item.has_categories());
	EXPECT_EQ(item.mutable_categories(), pCategories);
	EXPECT_EQ(item.categories().feature_categoryids_size(), 0);

	StoreItem_PurchaseOption option;
	EXPECT_EQ(option.included_game_count(), 1);
	EXPECT_EQ(option.package_group(), "default");
	EXPECT_FALSE(option.has_package_group());
	EXPECT_FALSE(option.hide_discount_pct_for_compliance());
	EXPECT_FALSE(option.must_purchase_as_set());
	EXPECT_FALSE(option.price_cannot_be_displayed_as_discount());
	EXPECT_EQ(option.itemid_case(), StoreItem_PurchaseOption::ITEMID_NOT_SET);
	EXPECT_EQ(option.ByteSizeLong(), 0u);
	ASSERT_TRUE(option.ParseFromString(FromHex("8a 03 00")));
	EXPECT_TRUE(option.has_package_group());
	EXPECT_EQ(option.package_group(), "");
	option.set_package_group("bundle");
	option.set_included_game_count(4);
	option.mutable_recurrence_info()->set_packageid(1);
	const StoreItem_PurchaseOption_RecurrenceInfo *pRecurrence = &option.recurrence_info();
	option.Clear();
	EXPECT_EQ(option.package_group(), "default");
	EXPECT_FALSE(option.has_package_group());
	EXPECT_EQ(option.included_game_count(), 1);
	EXPECT_FALSE(option.has_recurrence_info());
	EXPECT_EQ(option.mutable_recurrence_info(), pRecurrence);
	option.clear_recurrence_info();
	EXPECT_EQ(option.ByteSizeLong(), 0u);

	StoreBrowseFiltersToApply filters;
	const auto AllTrue = [](const StoreBrowseFiltersToApply &f) {
		return f.apply_ownership_checks() && f.apply_on_wishlist() && f.apply_ignored_list() && f.apply_language_preferences() &&
			f.apply_platform_preferences() && f.apply_product_type_preferences() && f.apply_tag_preferences() &&
			f.apply_content_descriptor_preferences();
	};
	EXPECT_TRUE(AllTrue(filters));
	EXPECT_EQ(filters.ByteSizeLong(), 0u);
	filters.set_apply_tag_preferences(false);
	filters.set_apply_ownership_checks(false);
	EXPECT_FALSE(AllTrue(filters));
	filters.Clear();
	EXPECT_TRUE(AllTrue(filters));
	EXPECT_EQ(filters.ByteSizeLong(), 0u);
	filters.set_apply_tag_preferences(false);
	filters.clear_apply_tag_preferences();
	EXPECT_TRUE(filters.apply_tag_preferences());

	// elanguage reads -1 while it is not the member that is set.
	StoreItem_SupportedLanguage language;
	EXPECT_EQ(language.elanguage(), -1);
	EXPECT_EQ(language.eadditionallanguage(), -1);
	language.set_eadditionallanguage(2);
	EXPECT_EQ(language.elanguage(), -1);
	language.clear_language();
	EXPECT_EQ(language.eadditionallanguage(), -1);
	CStoreBrowse_GetStoreCategories_Request categories;
	EXPECT_EQ(categories.elanguage(), -1);
	categories.set_language("english");
	EXPECT_EQ(categories.elanguage(), -1);
	categories.set_elanguage(0);
	EXPECT_EQ(categories.language(), "");
	EXPECT_EQ(CStoreBrowse_GetSalesRank_Response_SalesRank().item_type(), k_EStoreItemType_Invalid);
	EXPECT_EQ(StoreBrowseFilterFailure().filter_failure(), k_EStoreBrowseFilterFailure_None);

	// The data request's default sub-request is the default instance again, to any depth.
	const StoreBrowseItemDataRequest &request = StoreBrowseItemDataRequest::default_instance();
	EXPECT_EQ(&request.included_item_data_request(), &request);
}

TEST(StoreSchemaRules, OneofAndMerge)
{
	StoreItemID id;
	id.set_appid(3);
	id.set_packageid(4);
	EXPECT_EQ(id.id_type_case(), StoreItemID::kPackageid);
	EXPECT_EQ(id.appid(), 0u);

	StoreBrowseContext context;
	context.set_language("german");
	StoreBrowseContext country;
	country.set_country_code("de");
	context.MergeFrom(country);
	EXPECT_EQ(context.language(), "german");
	EXPECT_EQ(context.country_code(), "de");
	context.set_elanguage(4);
	EXPECT_EQ(context.language(), "");
	EXPECT_EQ(context.language_type_case(), StoreBrowseContext::kElanguage);
	EXPECT_EQ(Hex(context.SerializeAsString()), "10 04 1a 02 64 65");
	context.Clear();
	EXPECT_FALSE(context.has_country_code());
	EXPECT_EQ(context.ByteSizeLong(), 0u);

	// A purchase option: the source's member replaces ours, an unset count keeps ours.
	StoreItem_PurchaseOption target;
	target.set_bundleid(9);
	target.set_package_group("mine");
	target.set_included_game_count(3);
	StoreItem_PurchaseOption source;
	source.set_packageid(5);
	target.MergeFrom(source);
	EXPECT_EQ(target.itemid_case(), StoreItem_PurchaseOption::kPackageid);
	EXPECT_EQ(target.packageid(), 5);
	EXPECT_EQ(target.bundleid(), 0);
	EXPECT_EQ(target.package_group(), "mine");
	EXPECT_EQ(target.included_game_count(), 3);
	target.MergeFrom(StoreItem_PurchaseOption());
	EXPECT_EQ(target.itemid_case(), StoreItem_PurchaseOption::kPackageid);

	StoreItem_SupportedLanguage language;
	language.set_elanguage(3);
	language.MergeFrom(StoreItem_SupportedLanguage());
	EXPECT_EQ(language.elanguage(), 3);
	StoreItem_SupportedLanguage additional;
	additional.set_eadditionallanguage(2);
	language.MergeFrom(additional);
	EXPECT_EQ(language.language_case(), StoreItem_SupportedLanguage::kEadditionallanguage);

	StoreItem_Categories categories;
	categories.add_feature_categoryids(3);
	StoreItem_Categories more;
	more.add_feature_categoryids(1);
	more.add_feature_categoryids(2);
	categories.MergeFrom(more);
	EXPECT_EQ(Hex(categories.SerializeAsString()), "18 03 18 01 18 02");

	StoreItem into;
	StoreItem bundle;
	bundle.set_item_type(k_EStoreItemType_Bundle);
	into.MergeFrom(bundle);
	EXPECT_TRUE(into.has_item_type());
	EXPECT_EQ(into.item_type(), k_EStoreItemType_Bundle);

	CStoreBrowse_GetDLCForApps_Request dlc;
	dlc.add_appids()->set_appid(1);
	dlc.mutable_context()->set_country_code("us");
	CStoreBrowse_GetDLCForApps_Request dlcMore;
	dlcMore.add_appids()->set_appid(2);
	dlcMore.set_kelvoid(5);
	dlc.MergeFrom(dlcMore);
	ASSERT_EQ(dlc.appids_size(), 2);
	EXPECT_EQ(dlc.appids(1).appid(), 2u);
	EXPECT_EQ(dlc.kelvoid(), 5u);
	EXPECT_EQ(dlc.context().country_code(), "us");

	StoreItem swapA, swapB;
	swapA.set_name("a");
	ASSERT_TRUE(swapB.ParseFromString(FromHex("08 07 10 02")));
	swapA.Swap(&swapB);
	EXPECT_EQ(Hex(swapA.SerializeAsString()), "10 02 08 07");
	EXPECT_EQ(swapB.name(), "a");
}

// A chain of sub-messages: the runtime's default depth limit is 100 levels below the message
// being parsed.
std::string DataRequestChain(int cLevels)
{
	StoreBrowseItemDataRequest top;
	StoreBrowseItemDataRequest *pLevel = &top;
	for (int i = 0; i < cLevels; ++i)
		pLevel = pLevel->mutable_included_item_data_request();
	return top.SerializeAsString();
}

// cLevels of item -> included_items -> item; the innermost item gets an empty assets record when
// bInnerMessage is set.
void ItemChain(StoreItem *pTop, int cLevels, bool bInnerMessage)
{
	StoreItem *pItem = pTop;
	for (int i = 0; i < cLevels; ++i)
		pItem = pItem->mutable_included_items()->add_included_apps();
	if (bInnerMessage)
		pItem->mutable_assets();
}

TEST(StoreSchemaRules, NestingDepth)
{
	StoreBrowseItemDataRequest request;
	EXPECT_TRUE(request.ParseFromString(DataRequestChain(100)));
	EXPECT_FALSE(request.ParseFromString(DataRequestChain(101)));

	for (int cBelow : { 99, 100 }) {
		const std::string sChain = DataRequestChain(cBelow);
		std::string sBytes = FromHex("1a");
		google::protobuf::io::StringOutputStream out(&sBytes);
		{
			google::protobuf::io::CodedOutputStream coded(&out);
			coded.WriteVarint32(uint32_t(sChain.size()));
			coded.WriteString(sChain);
		}
		CStoreBrowse_GetItems_Request parsed;
		EXPECT_EQ(parsed.ParseFromString(sBytes), cBelow == 99) << cBelow;
	}

	StoreItem item;
	StoreItem fifty;
	ItemChain(&fifty, 50, false);
	EXPECT_TRUE(item.ParseFromString(fifty.SerializeAsString()));
	StoreItem fiftyWithMessage;
	ItemChain(&fiftyWithMessage, 50, true);
	EXPECT_FALSE(item.ParseFromString(fiftyWithMessage.SerializeAsString()));

	CStoreBrowse_GetItems_Response reply;
	CStoreBrowse_GetItems_Response fortyNine;
	ItemChain(fortyNine.add_store_items(), 49, true);
	EXPECT_TRUE(reply.ParseFromString(fortyNine.SerializeAsString()));
	CStoreBrowse_GetItems_Response fiftyInReply;
	ItemChain(fiftyInReply.add_store_items(), 50, false);
	EXPECT_FALSE(reply.ParseFromString(fiftyInReply.SerializeAsString()));
}

TEST(StoreSchemaRules, TextThatIsNotUTF8IsKeptBothWays)
{
	const std::string sBad("/store/\xc3(${FILENAME}", 19);
	CaptureLog log;
	StoreItem_Assets assets;
	assets.set_asset_url_format(sBad);
	const std::string sBytes = assets.SerializeAsString();
	StoreItem_Assets read;
	ASSERT_TRUE(read.ParseFromString(sBytes));
	EXPECT_EQ(read.asset_url_format(), sBad);
	EXPECT_EQ(read.SerializeAsString(), sBytes);
#ifndef NDEBUG
	bool bParsing = false, bSerializing = false;
	for (const std::string &sLine : log.m_lines) {
		if (sLine.find("StoreItem.Assets.asset_url_format") == std::string::npos)
			continue;
		bParsing |= sLine.find("parsing") != std::string::npos;
		bSerializing |= sLine.find("serializing") != std::string::npos;
	}
	EXPECT_TRUE(bParsing);
	EXPECT_TRUE(bSerializing);
#endif
}

TEST(StoreSchemaOptions, MethodAndMessageOptions)
{
	const google::protobuf::ServiceDescriptor *pService = StoreBrowse::descriptor();
	ASSERT_EQ(pService->method_count(), 14);
	EXPECT_EQ(pService->options().GetExtension(service_description), "APIs for accessing store item data");
	EXPECT_EQ(pService->file()->service_count(), 1);
	const google::protobuf::MethodOptions &getItems = pService->method(0)->options();
	EXPECT_TRUE(getItems.GetExtension(is_method_const));
	EXPECT_EQ(getItems.GetExtension(method_privilege), k_EProtoPrivAccountOptional);
	EXPECT_EQ(int(getItems.GetExtension(method_privilege)), 2);
	EXPECT_EQ(int(getItems.GetExtension(client_method_privilege)), 1);
	EXPECT_EQ(int(getItems.GetExtension(method_availability)), 3);
	EXPECT_TRUE(getItems.GetExtension(is_method_exposed_to_client));
	EXPECT_EQ(int(getItems.GetExtension(method_webapi_key_requirement)), 1);
	EXPECT_EQ(getItems.GetExtension(webapi_cache_time_in_seconds), 120);
	EXPECT_EQ(getItems.GetExtension(method_description), "Get information about items on the store");

	const google::protobuf::MethodOptions &salesRank = pService->FindMethodByName("GetSalesRank")->options();
	EXPECT_EQ(int(salesRank.GetExtension(method_privilege)), 12);
	EXPECT_FALSE(salesRank.HasExtension(is_method_exposed_to_client));
	EXPECT_EQ(salesRank.GetExtension(client_method_privilege), k_EProtoPrivInvalid);
	EXPECT_EQ(pService->FindMethodByName("GetDLCForApps")->options().GetExtension(method_oauth_permissions), "loyalty_rewards:kelvo");
	const google::protobuf::MethodOptions &minimum = pService->FindMethodByName("GetMinimumPackagePrices")->options();
	EXPECT_TRUE(minimum.HasExtension(is_method_exposed_to_client));
	EXPECT_FALSE(minimum.GetExtension(is_method_exposed_to_client));

	// force_emit_message is set on the GetItems request and nowhere else.
	const google::protobuf::FileDescriptor *pFile = pService->file();
	std::vector<const google::protobuf::Descriptor *> all;
	for (int i = 0; i < pFile->message_type_count(); ++i)
		all.push_back(pFile->message_type(i));
	for (size_t i = 0; i < all.size(); ++i)
		for (int j = 0; j < all[i]->nested_type_count(); ++j)
			all.push_back(all[i]->nested_type(j));
	EXPECT_EQ(all.size(), 72u);
	for (const google::protobuf::Descriptor *pDesc : all) {
		const bool bForced = pDesc->options().GetExtension(force_emit_message);
		EXPECT_EQ(bForced, pDesc == CStoreBrowse_GetItems_Request::descriptor()) << pDesc->full_name();
		EXPECT_EQ(pDesc->options().HasExtension(force_emit_message), bForced) << pDesc->full_name();
	}
	EXPECT_EQ(StoreItem::descriptor()->FindFieldByName("user_filter_failure")->options().GetExtension(description),
		"If set, this item fails some user filter.  ");
	EXPECT_EQ(StoreItem_PurchaseOption::descriptor()->FindFieldByName("is_free_to_keep")->options().GetExtension(description),
		"Indicates this is a \"Free to Keep\" package, a limited-time free promotion.");
}

// The option numbers of each method in the order the compiled descriptor set holds them,
// read with protoc's raw decoder.
std::map<std::string, std::vector<int>> MethodOptionOrder(const std::string &sRaw)
{
	std::map<std::string, std::vector<int>> order;
	std::istringstream in(sRaw);
	std::string sLine, sMethod;
	int nDepth = 0, nOptionsDepth = -1;
	bool bInService = false;
	std::vector<int> numbers;
	while (std::getline(in, sLine)) {
		const size_t nStart = sLine.find_first_not_of(' ');
		if (nStart == std::string::npos)
			continue;
		const std::string s = sLine.substr(nStart);
		if (s == "}") {
			if (nDepth == nOptionsDepth) {
				order[sMethod] = numbers;
				nOptionsDepth = -1;
			}
			--nDepth;
			continue;
		}
		if (s.size() > 2 && s.compare(s.size() - 2, 2, " {") == 0) {
			++nDepth;
			if (s == "4 {" && bInService && !sMethod.empty() && nOptionsDepth < 0 && nDepth == 4) {
				nOptionsDepth = nDepth;
				numbers.clear();
			}
			continue;
		}
		// The service is field 6 of the file; its name is field 1, each method's name field 1 of it.
		if (nDepth == 2 && s == "1: \"StoreBrowse\"")
			bInService = true;
		if (bInService && nDepth == 3 && s.rfind("1: \"", 0) == 0)
			sMethod = s.substr(4, s.size() - 5);
		if (nOptionsDepth >= 0 && nDepth == nOptionsDepth)
			numbers.push_back(std::stoi(s.substr(0, s.find(':'))));
	}
	return order;
}

TEST(StoreSchemaOptions, MethodOptionOrderInTheDescriptorSet)
{
	char szDir[] = "/tmp/kproto_set_XXXXXX";
	ASSERT_TRUE(mkdtemp(szDir));
	const std::string sSet = std::string(szDir) + "/set.pb";
	std::string sIgnored;
	ASSERT_TRUE(RunProtoc("descriptor_set_out=" + sSet, k_szFile, "", &sIgnored));
	std::ifstream in(sSet, std::ios::binary);
	const std::string sBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::remove(sSet.c_str());
	rmdir(szDir);
	std::string sRaw;
	ASSERT_TRUE(RunProtoc("decode_raw", "", sBytes, &sRaw));
	const auto order = MethodOptionOrder(sRaw);
	ASSERT_EQ(order.size(), 14u) << sRaw.substr(0, 2000);
	// description, const, privilege, availability, exposed, key, cache, then client privilege or
	// oauth; GetStoreCategories puts its client privilege right after the privilege.
	EXPECT_EQ(order.at("GetItems"), (std::vector<int>{ 50000, 50003, 50002, 50001, 50015, 50014, 50011, 50027 }));
	EXPECT_EQ(order.at("GetStoreCategories"), (std::vector<int>{ 50000, 50003, 50002, 50027, 50001, 50015, 50014, 50011 }));
	EXPECT_EQ(order.at("GetDLCForApps"), (std::vector<int>{ 50000, 50003, 50002, 50001, 50015, 50006 }));
	EXPECT_EQ(order.at("GetMinimumPackagePrices"), (std::vector<int>{ 50000, 50002, 50001, 50015 }));
	EXPECT_EQ(order.at("FlushCache"), (std::vector<int>{ 50000, 50002, 50001 }));
	// The compiled-in descriptor holds the same bytes for every method's options.
	google::protobuf::FileDescriptorSet set;
	ASSERT_TRUE(set.ParseFromString(sBytes));
	const google::protobuf::FileDescriptorProto *pProto = nullptr;
	for (const auto &file : set.file())
		if (file.name() == k_szFile)
			pProto = &file;
	ASSERT_NE(pProto, nullptr);
	ASSERT_EQ(pProto->service_size(), 1);
	google::protobuf::FileDescriptorProto compiled;
	StoreBrowse::descriptor()->file()->CopyTo(&compiled);
	for (int i = 0; i < 14; ++i)
		EXPECT_EQ(Hex(compiled.service(0).method(i).options().SerializeAsString()),
			Hex(pProto->service(0).method(i).options().SerializeAsString())) << i;
}

class FakeController : public google::protobuf::RpcController
{
public:
	void Reset() override { m_sError.clear(); m_bFailed = false; }
	bool Failed() const override { return m_bFailed; }
	std::string ErrorText() const override { return m_sError; }
	void StartCancel() override {}
	void SetFailed(const std::string &sReason) override { m_bFailed = true; m_sError = sReason; ++m_cSetFailed; }
	bool IsCanceled() const override { return false; }
	void NotifyOnCancel(google::protobuf::Closure *) override {}
	bool m_bFailed = false;
	int m_cSetFailed = 0;
	std::string m_sError;
};

class CountingClosure : public google::protobuf::Closure
{
public:
	explicit CountingClosure(const FakeController *pController) : m_pController(pController) {}
	void Run() override
	{
		++m_cRuns;
		m_bFailedWhenRun = m_pController->Failed();
	}
	const FakeController *m_pController;
	int m_cRuns = 0;
	bool m_bFailedWhenRun = false;
};

class FakeChannel : public google::protobuf::RpcChannel
{
public:
	explicit FakeChannel(bool *pbDeleted) : m_pbDeleted(pbDeleted) {}
	~FakeChannel() override { *m_pbDeleted = true; }
	void CallMethod(const google::protobuf::MethodDescriptor *pMethod, google::protobuf::RpcController *pController,
		const google::protobuf::Message *pRequest, google::protobuf::Message *pResponse, google::protobuf::Closure *pDone) override
	{
		m_pMethod = pMethod;
		m_pController = pController;
		m_pRequest = pRequest;
		m_pResponse = pResponse;
		m_pDone = pDone;
	}
	bool *m_pbDeleted;
	const google::protobuf::MethodDescriptor *m_pMethod = nullptr;
	google::protobuf::RpcController *m_pController = nullptr;
	const google::protobuf::Message *m_pRequest = nullptr;
	google::protobuf::Message *m_pResponse = nullptr;
	google::protobuf::Closure *m_pDone = nullptr;
};

// The service's constructor is protected: an implementation derives from it.
class PlainStoreBrowse : public StoreBrowse
{
};

TEST(StoreSchemaService, UnimplementedMethodsFailThroughTheController)
{
	const char *rgpszNames[] = { "GetItems", "GetStoreCategories", "GetContentHubConfig", "GetPriceStops", "FlushCache",
		"GetSalesRank", "GetSalePageDiscountSummary", "GetMinimumPackagePrices", "GetDLCForApps", "GetDLCForAppsSolr",
		"GetHardwareItems", "GetHardwareInventoryAvailability", "ReloadHardwareInventoryAvailability",
		"ApplyUserPreferenceFilters" };
	PlainStoreBrowse service;
	const google::protobuf::ServiceDescriptor *pService = service.GetDescriptor();
	ASSERT_EQ(pService, StoreBrowse::descriptor());
	for (int i = 0; i < 14; ++i) {
		const google::protobuf::MethodDescriptor *pMethod = pService->method(i);
		EXPECT_EQ(pMethod->name(), rgpszNames[i]);
		std::unique_ptr<Message> pRequest(service.GetRequestPrototype(pMethod).New());
		std::unique_ptr<Message> pResponse(service.GetResponsePrototype(pMethod).New());
		// A response with something in it stays exactly as it was.
		ASSERT_TRUE(pResponse->ParseFromString(FromHex("f8 07 01")));
		FakeController controller;
		CountingClosure done(&controller);
		service.CallMethod(pMethod, &controller, pRequest.get(), pResponse.get(), &done);
		EXPECT_EQ(controller.m_sError, std::string("Method ") + rgpszNames[i] + "() not implemented.");
		EXPECT_EQ(controller.m_cSetFailed, 1);
		EXPECT_EQ(done.m_cRuns, 1);
		EXPECT_TRUE(done.m_bFailedWhenRun);
		EXPECT_EQ(Hex(pResponse->SerializeAsString()), "f8 07 01");
	}
	FakeController controller;
	CountingClosure done(&controller);
	CStoreBrowse_GetItems_Response response;
	service.GetItems(&controller, &CStoreBrowse_GetItems_Request::default_instance(), &response, &done);
	EXPECT_EQ(controller.m_sError, "Method GetItems() not implemented.");
	EXPECT_EQ(done.m_cRuns, 1);

	// The two notifications share the empty reply's prototype.
	EXPECT_EQ(&service.GetResponsePrototype(pService->method(4)), &NoResponse::default_instance());
	EXPECT_EQ(&service.GetResponsePrototype(pService->method(12)), &NoResponse::default_instance());
	EXPECT_EQ(&service.GetRequestPrototype(pService->method(4)), &CStoreBrowse_FlushCache_Notification::default_instance());
	EXPECT_EQ(&service.GetResponsePrototype(pService->method(0)), &CStoreBrowse_GetItems_Response::default_instance());
}

TEST(StoreSchemaService, StubForwardsToTheChannel)
{
	bool bDeleted = false;
	FakeChannel channel(&bDeleted);
	{
		StoreBrowse_Stub stub(&channel);
		FakeController controller;
		CountingClosure done(&controller);
		CStoreBrowse_GetHardwareItems_Request request;
		CStoreBrowse_GetHardwareItems_Response response;
		stub.GetHardwareItems(&controller, &request, &response, &done);
		ASSERT_NE(channel.m_pMethod, nullptr);
		EXPECT_EQ(channel.m_pMethod->index(), 10);
		EXPECT_EQ(channel.m_pMethod->name(), "GetHardwareItems");
		EXPECT_EQ(channel.m_pMethod, StoreBrowse::descriptor()->method(10));
		EXPECT_EQ(channel.m_pController, &controller);
		EXPECT_EQ(channel.m_pRequest, &request);
		EXPECT_EQ(channel.m_pResponse, &response);
		EXPECT_EQ(channel.m_pDone, &done);
		EXPECT_EQ(done.m_cRuns, 0);
	}
	EXPECT_FALSE(bDeleted);
	{
		StoreBrowse_Stub stub(&channel, google::protobuf::Service::STUB_DOESNT_OWN_CHANNEL);
	}
	EXPECT_FALSE(bDeleted);
	bool bOwnedDeleted = false;
	{
		StoreBrowse_Stub stub(new FakeChannel(&bOwnedDeleted), google::protobuf::Service::STUB_OWNS_CHANNEL);
		EXPECT_FALSE(bOwnedDeleted);
	}
	EXPECT_TRUE(bOwnedDeleted);
}

TEST(StoreSchemaWalk, TheFileMatchesItsTable)
{
	const google::protobuf::FileDescriptor *pFile = StoreItem::descriptor()->file();
	const std::vector<std::string> expected = schematest::TableLines(k_szStoreBrowseTable);
	const std::vector<std::string> actual = schematest::DescribeFile(pFile);
	EXPECT_EQ(actual.size(), expected.size());
	for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i)
		EXPECT_EQ(i < actual.size() ? actual[i] : "(none)", i < expected.size() ? expected[i] : "(none)") << "line " << i;
	EXPECT_EQ(pFile->message_type_count(), 35);
	EXPECT_EQ(pFile->enum_type_count(), 7);
	EXPECT_EQ(pFile->message_type(0)->name(), "StoreGameRating");
	EXPECT_EQ(pFile->message_type(1)->name(), "StoreItem");
	EXPECT_EQ(StoreItem::descriptor()->nested_type_count(), 19);
	EXPECT_EQ(StoreItem_PackageGroup_EPackageGroupDisplayType_descriptor()->full_name(), "StoreItem.PackageGroup.EPackageGroupDisplayType");
	int nFailure = -1, nFilters = -1;
	for (int i = 0; i < pFile->message_type_count(); ++i) {
		if (pFile->message_type(i)->name() == "StoreBrowseFilterFailure")
			nFailure = i;
		if (pFile->message_type(i)->name() == "StoreBrowseFiltersToApply")
			nFilters = i;
	}
	EXPECT_EQ(nFilters, nFailure + 1);
	EXPECT_EQ(pFile->message_type(nFailure - 1)->name(), "CStoreBrowse_ApplyUserPreferenceFilters_Response");
	EXPECT_EQ(pFile->name(), k_szFile);
}

} // namespace
