// The two remote-client schemas against tables of every message, field and enumeration value
// written down from the protocol's description (not from the .proto files): numbers, names,
// labels, types, declared defaults, nesting, oneofs and, for the service file, the order in which
// its messages are declared.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kelvomessages_remoteclient_discovery.pb.h"
#include "kelvomessages_remoteclient_service_messages.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// "Message: number name label type; ..." with nested types by their full (dotted) names.
const char k_szDiscoveryMessages[] = R"(
CMsgRemoteClientBroadcastHeader: 1 client_id optional uint64; 2 msg_type optional ERemoteClientBroadcastMsg; 3 instance_id optional uint64; 4 device_id_OBSOLETE optional uint64; 5 device_token optional bytes
CMsgRemoteClientBroadcastDiscovery: 1 seq_num optional uint32; 2 client_ids repeated uint64
CMsgRemoteClientBroadcastStatus: 1 version optional int32; 2 min_version optional int32; 3 connect_port optional uint32; 4 hostname optional string; 6 enabled_services optional uint32; 7 ostype optional int32; 8 is64bit optional bool; 9 users repeated CMsgRemoteClientBroadcastStatus.User; 11 euniverse optional int32; 12 timestamp optional uint32; 13 screen_locked optional bool; 14 games_running optional bool; 15 mac_addresses repeated string; 16 download_lan_peer_group optional uint32; 17 broadcasting_active optional bool; 18 vr_active optional bool; 19 content_cache_port optional uint32; 20 ip_addresses repeated string; 21 public_ip_address optional string; 22 farcast_active optional bool; 23 supported_services optional uint32; 24 kelvo_marlin optional bool; 25 kelvo_version optional uint64; 26 vr_link_caps optional EVRLinkCaps; 27 vr_link_invite_client_id optional fixed64; 28 connected_paired_network_hash optional fixed64; 29 wifi_dongle_present optional bool; 30 is_low_spec_hardware optional bool; 31 gaming_device_type optional uint32
CMsgRemoteClientBroadcastStatus.User: 1 kelvoid optional fixed64; 2 auth_key_id optional uint32
CMsgRemoteClientBroadcastClientIDDeconflict: 2 client_ids repeated uint64
CMsgRemoteClientBroadcastClientPairingState: 1 my_paired_network_hash optional fixed64; 2 my_pairing_time optional uint32
CMsgRemoteClientBroadcastClientPairingExclusivity: 1 if_paired_network_hash_is optional fixed64; 2 unpair_unless_you_are_client_id optional fixed64; 3 last_known_pairing_time optional uint32
CMsgRemoteDeviceAuthorizationRequest: 1 device_token required bytes; 2 device_name optional string; 3 encrypted_request required bytes; 4 auth_key optional bytes; 5 request_id optional uint32
CMsgRemoteDeviceAuthorizationRequest.CKeyEscrow_Ticket: 1 password optional bytes; 2 identifier optional uint64; 3 payload optional bytes; 4 timestamp optional uint32; 5 usage optional CMsgRemoteDeviceAuthorizationRequest.EKeyEscrowUsage; 6 device_name optional string; 7 device_model optional string; 8 device_serial optional string; 9 device_provisioning_id optional uint32
CMsgRemoteDeviceAuthorizationResponse: 1 result required ERemoteDeviceAuthorizationResult; 2 kelvoid optional fixed64; 3 auth_key optional bytes; 4 device_token optional bytes
CMsgRemoteDeviceAuthorizationConfirmed: 1 result required ERemoteDeviceAuthorizationResult
CMsgRemoteDeviceAuthorizationCancelRequest:
CMsgRemoteDeviceStreamingRequest: 1 request_id required uint32; 2 maximum_resolution_x optional int32; 3 maximum_resolution_y optional int32; 4 audio_channel_count optional int32; 5 device_version optional string; 6 stream_desktop optional bool; 7 device_token optional bytes; 8 pin optional bytes; 9 enable_video_streaming optional bool; 10 enable_audio_streaming optional bool; 11 enable_input_streaming optional bool; 12 network_test optional bool; 13 client_id optional uint64; 14 supported_transport repeated EStreamTransport; 15 restricted optional bool; 16 form_factor optional EStreamDeviceFormFactor; 17 gamepad_count optional int32; 18 gamepads repeated CMsgRemoteDeviceStreamingRequest.ReservedGamepad; 19 gameid optional uint64; 20 stream_interface optional EStreamInterface; 21 maximum_framerate_numerator optional int32; 22 maximum_framerate_denominator optional int32; 23 display_hdr optional bool
CMsgRemoteDeviceStreamingRequest.ReservedGamepad: 1 controller_type optional uint32; 2 controller_subtype optional uint32
CMsgRemoteDeviceStreamingResponse: 1 request_id required uint32; 2 result required ERemoteDeviceStreamingResult; 3 port optional uint32; 4 encrypted_session_key optional bytes; 6 transport optional EStreamTransport; 7 relay_server optional string; 8 cert optional string
CMsgRemoteDeviceStreamingProgress: 1 request_id required uint32; 2 progress optional float
CMsgRemoteDeviceStreamingCancelRequest: 1 request_id required uint32
CMsgRemoteDeviceProofRequest: 1 challenge required bytes; 2 request_id optional uint32; 3 update_secret optional bool
CMsgRemoteDeviceProofResponse: 1 response required bytes; 2 request_id optional uint32; 3 updated_secret optional bool
CMsgRemoteDeviceStreamTransportSignal: 1 token optional bytes; 2 payload optional bytes
)";

const char k_szDiscoveryEnums[] = R"(
ERemoteClientBroadcastMsg: 0 k_ERemoteClientBroadcastMsgDiscovery; 1 k_ERemoteClientBroadcastMsgStatus; 2 k_ERemoteClientBroadcastMsgOffline; 3 k_ERemoteDeviceAuthorizationRequest; 4 k_ERemoteDeviceAuthorizationResponse; 5 k_ERemoteDeviceStreamingRequest; 6 k_ERemoteDeviceStreamingResponse; 7 k_ERemoteDeviceProofRequest; 8 k_ERemoteDeviceProofResponse; 9 k_ERemoteDeviceAuthorizationCancelRequest; 10 k_ERemoteDeviceStreamingCancelRequest; 11 k_ERemoteClientBroadcastMsgClientIDDeconflict; 12 k_ERemoteDeviceStreamTransportSignal; 13 k_ERemoteDeviceStreamingProgress; 14 k_ERemoteDeviceAuthorizationConfirmed; 15 k_ERemoteClientBroadcastMsgPairingState; 16 k_ERemoteClientBroadcastMsgPairingExclusivity
ERemoteClientService: 0 k_ERemoteClientServiceNone; 1 k_ERemoteClientServiceRemoteControl; 2 k_ERemoteClientServiceGameStreaming; 4 k_ERemoteClientServiceSiteLicense; 8 k_ERemoteClientServiceContentCache; 16 k_ERemoteClientServiceContentServer; 32 k_ERemoteClientServiceManageDownloads
EVRLinkCaps: 0 k_EVRLinkCapsUnknown; 1 k_EVRLinkCapsAvailable; 2 k_EVRLinkCapsUnimplemented; 3 k_EVRLinkCapsMissingHardwareEncoding
ERemoteDeviceAuthorizationResult: 0 k_ERemoteDeviceAuthorizationSuccess; 1 k_ERemoteDeviceAuthorizationDenied; 2 k_ERemoteDeviceAuthorizationNotLoggedIn; 3 k_ERemoteDeviceAuthorizationOffline; 4 k_ERemoteDeviceAuthorizationBusy; 5 k_ERemoteDeviceAuthorizationInProgress; 6 k_ERemoteDeviceAuthorizationTimedOut; 7 k_ERemoteDeviceAuthorizationFailed; 8 k_ERemoteDeviceAuthorizationCanceled
EStreamDeviceFormFactor: 0 k_EStreamDeviceFormFactorUnknown; 1 k_EStreamDeviceFormFactorPhone; 2 k_EStreamDeviceFormFactorTablet; 3 k_EStreamDeviceFormFactorComputer; 4 k_EStreamDeviceFormFactorTV; 5 k_EStreamDeviceFormFactorVRHeadset
EStreamTransport: 0 k_EStreamTransportNone; 1 k_EStreamTransportUDP; 2 k_EStreamTransportUDPRelay_OBSOLETE; 3 k_EStreamTransportWebRTC_OBSOLETE; 4 k_EStreamTransportQRN; 5 k_EStreamTransportUDP_KNL; 6 k_EStreamTransportUDPRelay_KNL_OBSOLETE
EStreamInterface: 0 k_EStreamInterfaceDefault; 1 k_EStreamInterfaceRecentGames; 2 k_EStreamInterfaceLoungeView; 3 k_EStreamInterfaceDesktop; 4 k_EStreamInterfaceKelvoVR
ERemoteDeviceStreamingResult: 0 k_ERemoteDeviceStreamingSuccess; 1 k_ERemoteDeviceStreamingUnauthorized; 2 k_ERemoteDeviceStreamingScreenLocked; 3 k_ERemoteDeviceStreamingFailed; 4 k_ERemoteDeviceStreamingBusy; 5 k_ERemoteDeviceStreamingInProgress; 6 k_ERemoteDeviceStreamingCanceled; 7 k_ERemoteDeviceStreamingDriversNotInstalled; 8 k_ERemoteDeviceStreamingDisabled; 9 k_ERemoteDeviceStreamingBroadcastingActive; 10 k_ERemoteDeviceStreamingVRActive; 11 k_ERemoteDeviceStreamingPINRequired; 12 k_ERemoteDeviceStreamingTransportUnavailable; 13 k_ERemoteDeviceStreamingInvisible; 14 k_ERemoteDeviceStreamingGameLaunchFailed; 15 k_ERemoteDeviceStreamingKelvoVRNotInstalled
CMsgRemoteDeviceAuthorizationRequest.EKeyEscrowUsage: 0 k_EKeyEscrowUsageStreamingDevice
)";

// The service file in its order of declaration (places 1-51), then the nested messages.
const char k_szServiceMessages[] = R"(
CRemoteClient_CreateSession_Request:
CRemoteClient_CreateSession_Response: 1 session_id optional fixed64; 2 euniverse optional int32
CRemoteClient_DeleteSession_Notification: 1 session_id optional fixed64
CRemoteClient_StartPairing_Request: 1 session_id optional fixed64
CRemoteClient_StartPairing_Response: 1 pin optional uint32
CRemoteClient_SetPairingInfo_Request: 1 session_id optional fixed64; 2 device_id optional fixed64; 3 request optional bytes
CRemoteClient_SetPairingInfo_Response:
CRemoteClient_GetPairingInfo_Request: 1 pin optional uint32
CRemoteClient_GetPairingInfo_Response: 1 session_id optional fixed64; 2 device_id optional fixed64; 3 request optional bytes
CRemoteClient_CancelPairing_Request: 1 session_id optional fixed64
CRemoteClient_CancelPairing_Response:
CRemoteClient_CancelPairing_Notification: 1 session_id optional fixed64
CRemoteClient_RegisterStatusUpdate_Notification: 1 session_id optional fixed64; 2 kelvoid optional fixed64; 3 device_id optional fixed64; 4 disable_polling optional bool
CRemoteClient_UnregisterStatusUpdate_Notification: 1 session_id optional fixed64; 2 kelvoid optional fixed64
CRemoteClient_DeviceDetails: 1 device_friendly_name optional string; 2 os_type optional int32; 3 gaming_device_type optional uint32
CRemoteClient_Online_Notification: 1 kelvoid optional fixed64; 2 remote_client_id optional fixed64; 3 device_details optional CRemoteClient_DeviceDetails
CRemoteClient_Offline_Notification: 1 session_id optional fixed64; 2 kelvoid optional fixed64; 3 remote_client_id optional fixed64
CRemoteClient_ClientLogin: 1 remote_client_id optional fixed64; 2 token_id optional fixed64; 3 device_details optional CRemoteClient_DeviceDetails
CRemoteClient_ClientDetails: 1 remote_client_id optional fixed64; 2 device_details optional CRemoteClient_DeviceDetails; 4 last_seen optional uint64; 5 city optional string; 6 state optional string; 7 country optional string; 8 is_online optional bool
CRemoteClient_GetRecentClients_Request:
CRemoteClient_GetRecentClients_Response: 1 clients repeated CRemoteClient_ClientDetails
CRemoteClient_Task: 1 type optional ECLientTaskListType; 2 task_id optional fixed64; 3 url optional string; 4 file_id optional int64
CRemoteClient_AddClientTask_Request: 1 remote_client_id optional fixed64; 2 task optional CRemoteClient_Task
CRemoteClient_AddClientTask_Response:
CRemoteClient_TaskList_Notification: 1 remote_client_id optional fixed64; 2 tasklist repeated CRemoteClient_Task
CRemoteClient_MarkTaskComplete_Request: 1 remote_client_id optional fixed64; 2 task_id optional fixed64; 3 content_id optional string
CRemoteClient_MarkTaskComplete_Response:
CRemoteClient_RemotePacket_Notification: 1 session_id optional fixed64; 2 kelvoid optional fixed64; 4 payload optional bytes
CRemoteClient_ReplyPacket_Notification: 1 session_id optional fixed64; 2 payload optional bytes
CRemoteClient_GetReplies_Request: 1 session_id optional fixed64
CRemoteClient_GetReplies_Response: 1 payload repeated bytes
CRemoteClient_AllocateRelayServer_Request: 1 cellid optional uint32; 2 credentials optional string
CRemoteClient_AllocateRelayServer_Response: 1 relay_server optional string
CRemoteClient_AllocateQRN_Request: 1 appid optional uint32
CRemoteClient_AllocateQRN_Response:
CRemoteClient_EnableKelvoBroadcast_Notification:
CRemoteClient_DisableKelvoBroadcast_Notification:
CRemoteClient_KelvoBroadcast_Notification: 1 kelvoid optional fixed64; 2 clientid optional fixed64; 3 payload optional bytes
CRemoteClient_KelvoToKelvo_Notification: 1 kelvoid optional fixed64; 2 src_clientid optional fixed64; 3 dst_clientid optional fixed64; 4 secretid optional uint32; 5 encrypted_payload optional bytes
CFarcast_SessionStarted_Request: 1 host_account_id optional uint32; 2 client_account_id optional uint32; 3 appid optional uint32; 4 device_form_factor optional int32; 5 farcast_together optional bool; 6 guest_session optional bool
CFarcast_SessionStarted_Response: 1 record_id optional fixed64
CFarcast_SessionStopped_Notification: 1 record_id optional fixed64; 2 used_x264 optional bool; 3 used_h264 optional bool; 4 used_hevc optional bool
CFarcastTogether_Notification: 1 kelvoid optional fixed64; 2 group_updated optional CFarcastTogether_Notification.GroupUpdated
CRemoteClient_CreateFarcastTogetherInvitation_Request: 1 appid optional uint32; 2 launch_parameters optional string
CRemoteClient_CreateFarcastTogetherInvitation_Response: 1 invitation_code optional string
CRemoteClient_DeleteFarcastTogetherInvitation_Request: 1 invitation_code optional string
CRemoteClient_DeleteFarcastTogetherInvitation_Response:
CRemoteClient_LookupFarcastTogetherInvitation_Request: 1 invitation_code optional string
CRemoteClient_LookupFarcastTogetherInvitation_Response: 1 invitation_url optional string
CCMRemoteClient_ClientMessage: 1 create_session_request optional CRemoteClient_CreateSession_Request; 2 start_pairing_request optional CRemoteClient_StartPairing_Request; 3 set_pairing_info_request optional CRemoteClient_SetPairingInfo_Request; 4 cancel_pairing_request optional CRemoteClient_CancelPairing_Request; 5 register_status_update optional CRemoteClient_RegisterStatusUpdate_Notification; 6 unregister_status_update optional CRemoteClient_UnregisterStatusUpdate_Notification; 7 remote_packet optional CRemoteClient_RemotePacket_Notification
CCMRemoteClient_ServerMessage: 1 result optional int32; 2 create_session_response optional CRemoteClient_CreateSession_Response; 3 start_pairing_response optional CRemoteClient_StartPairing_Response; 4 set_pairing_info_response optional CRemoteClient_SetPairingInfo_Response; 5 cancel_pairing_response optional CRemoteClient_CancelPairing_Response; 6 reply_packet optional CRemoteClient_GetReplies_Response; 7 offline optional CRemoteClient_Offline_Notification
CFarcastTogether_Notification.Player: 1 kelvoid optional fixed64; 2 guestid optional uint32; 3 avatar_hash optional bytes; 4 keyboard_enabled optional bool; 5 mouse_enabled optional bool; 6 controller_enabled optional bool
CFarcastTogether_Notification.ControllerSlot_obsolete: 1 slotid optional uint32; 2 kelvoid optional fixed64
CFarcastTogether_Notification.ControllerSlot: 1 slotid optional uint32; 2 player optional CFarcastTogether_Notification.Player; 3 controller_type optional int32
CFarcastTogether_Notification.GroupUpdated: 1 host_kelvoid optional fixed64; 2 host_clientid optional fixed64; 3 players_obsolete repeated fixed64; 4 host_gameid optional fixed64; 5 controller_slots_obsolete repeated CFarcastTogether_Notification.ControllerSlot_obsolete; 6 has_new_players optional bool; 7 player_slots repeated CFarcastTogether_Notification.Player; 8 controller_slots repeated CFarcastTogether_Notification.ControllerSlot
)";

struct Field_t
{
	int nNumber;
	std::string sName, sLabel, sType;
};

// The table in its written order.
std::vector<std::pair<std::string, std::vector<Field_t>>> ParseMessages(const char *pszTable)
{
	std::vector<std::pair<std::string, std::vector<Field_t>>> vec;
	std::istringstream in(pszTable);
	std::string sLine;
	while (std::getline(in, sLine)) {
		if (sLine.empty())
			continue;
		const size_t nColon = sLine.find(':');
		vec.emplace_back(sLine.substr(0, nColon), std::vector<Field_t>());
		std::istringstream rest(sLine.substr(nColon + 1));
		std::string sField;
		while (std::getline(rest, sField, ';')) {
			std::istringstream f(sField);
			Field_t field;
			if (f >> field.nNumber >> field.sName >> field.sLabel >> field.sType)
				vec.back().second.push_back(field);
		}
	}
	return vec;
}

std::map<std::string, std::vector<std::pair<int, std::string>>> ParseEnums(const char *pszTable)
{
	std::map<std::string, std::vector<std::pair<int, std::string>>> map;
	std::istringstream in(pszTable);
	std::string sLine;
	while (std::getline(in, sLine)) {
		if (sLine.empty())
			continue;
		const size_t nColon = sLine.find(':');
		auto &values = map[sLine.substr(0, nColon)];
		std::istringstream rest(sLine.substr(nColon + 1));
		std::string sValue;
		while (std::getline(rest, sValue, ';')) {
			std::istringstream v(sValue);
			int n;
			std::string s;
			if (v >> n >> s)
				values.emplace_back(n, s);
		}
	}
	return map;
}

std::string LabelName(const FieldDescriptor *pField)
{
	switch (pField->label()) {
	case FieldDescriptor::LABEL_OPTIONAL: return "optional";
	case FieldDescriptor::LABEL_REQUIRED: return "required";
	case FieldDescriptor::LABEL_REPEATED: return "repeated";
	}
	return "?";
}

std::string TypeName(const FieldDescriptor *pField)
{
	if (pField->message_type())
		return pField->message_type()->full_name();
	if (pField->enum_type())
		return pField->enum_type()->full_name();
	return pField->type_name();
}

void CollectMessages(const Descriptor *pDesc, std::map<std::string, const Descriptor *> *pMap)
{
	(*pMap)[pDesc->full_name()] = pDesc;
	for (int i = 0; i < pDesc->nested_type_count(); ++i)
		CollectMessages(pDesc->nested_type(i), pMap);
}

void CollectEnums(const FileDescriptor *pFile, std::map<std::string, const EnumDescriptor *> *pMap)
{
	for (int i = 0; i < pFile->enum_type_count(); ++i)
		(*pMap)[pFile->enum_type(i)->full_name()] = pFile->enum_type(i);
	std::map<std::string, const Descriptor *> messages;
	for (int i = 0; i < pFile->message_type_count(); ++i)
		CollectMessages(pFile->message_type(i), &messages);
	for (const auto &[sName, pDesc] : messages)
		for (int i = 0; i < pDesc->enum_type_count(); ++i)
			(*pMap)[pDesc->enum_type(i)->full_name()] = pDesc->enum_type(i);
}

const FileDescriptor *DiscoveryFile()
{
	return CMsgRemoteClientBroadcastHeader::descriptor()->file();
}

const FileDescriptor *ServiceFile()
{
	return CCMRemoteClient_ServerMessage::descriptor()->file();
}

// Every message of the file against the table, and the table against the file.
void ExpectMessagesMatch(const FileDescriptor *pFile, const char *pszTable)
{
	const auto expected = ParseMessages(pszTable);
	std::map<std::string, const Descriptor *> actual;
	for (int i = 0; i < pFile->message_type_count(); ++i)
		CollectMessages(pFile->message_type(i), &actual);
	EXPECT_EQ(actual.size(), expected.size());
	std::set<std::string> setExpected;
	for (const auto &entry : expected)
		setExpected.insert(entry.first);
	for (const auto &[sName, pDesc] : actual)
		EXPECT_TRUE(setExpected.count(sName)) << sName << " is not in the table";
	for (const auto &[sName, fields] : expected) {
		auto it = actual.find(sName);
		if (it == actual.end()) {
			ADD_FAILURE() << sName << " is missing from the schema";
			continue;
		}
		const Descriptor *pDesc = it->second;
		EXPECT_EQ(pDesc->field_count(), int(fields.size())) << sName;
		EXPECT_EQ(pDesc->extension_range_count(), 0) << sName;
		EXPECT_EQ(pDesc->reserved_range_count(), 0) << sName;
		for (int i = 0; i < int(fields.size()); ++i) {
			const Field_t &field = fields[i];
			const FieldDescriptor *pField = pDesc->FindFieldByNumber(field.nNumber);
			if (!pField) {
				ADD_FAILURE() << sName << " has no field " << field.nNumber;
				continue;
			}
			EXPECT_EQ(pField->name(), field.sName) << sName << " field " << field.nNumber;
			EXPECT_EQ(LabelName(pField), field.sLabel) << sName << "." << field.sName;
			EXPECT_EQ(TypeName(pField), field.sType) << sName << "." << field.sName;
			EXPECT_FALSE(pField->is_packed()) << sName << "." << field.sName;
			EXPECT_FALSE(pField->options().has_deprecated()) << sName << "." << field.sName;
			// Declared in number order in both files.
			EXPECT_EQ(pDesc->field(i), pField) << sName << "." << field.sName;
		}
	}
}

void ExpectEnumsMatch(const FileDescriptor *pFile, const char *pszTable)
{
	const auto expected = ParseEnums(pszTable);
	std::map<std::string, const EnumDescriptor *> actual;
	CollectEnums(pFile, &actual);
	EXPECT_EQ(actual.size(), expected.size());
	for (const auto &[sName, values] : expected) {
		auto it = actual.find(sName);
		if (it == actual.end()) {
			ADD_FAILURE() << sName << " is missing";
			continue;
		}
		const EnumDescriptor *pEnum = it->second;
		ASSERT_EQ(pEnum->value_count(), int(values.size())) << sName;
		for (int i = 0; i < pEnum->value_count(); ++i) {
			EXPECT_EQ(pEnum->value(i)->number(), values[i].first) << sName;
			EXPECT_EQ(pEnum->value(i)->name(), values[i].second) << sName;
		}
	}
}

TEST(RemoteClientSchema, DiscoveryFileSettings)
{
	const FileDescriptor *pFile = DiscoveryFile();
	EXPECT_EQ(pFile->name(), "kelvomessages_remoteclient_discovery.proto");
	EXPECT_EQ(pFile->package(), "");
	EXPECT_EQ(pFile->syntax(), FileDescriptor::SYNTAX_PROTO2);
	EXPECT_EQ(pFile->dependency_count(), 0);
	EXPECT_EQ(pFile->service_count(), 0);
	EXPECT_EQ(pFile->extension_count(), 0);
	EXPECT_EQ(pFile->options().optimize_for(), google::protobuf::FileOptions::SPEED);
	EXPECT_EQ(pFile->message_type_count(), 17);
	EXPECT_EQ(pFile->enum_type_count(), 8);
}

TEST(RemoteClientSchema, DiscoveryMessagesAndFieldsMatchTheTable)
{
	ExpectMessagesMatch(DiscoveryFile(), k_szDiscoveryMessages);
	ExpectEnumsMatch(DiscoveryFile(), k_szDiscoveryEnums);
	// The generated classes of the nested types.
	EXPECT_EQ(CMsgRemoteClientBroadcastStatus_User::descriptor()->full_name(), "CMsgRemoteClientBroadcastStatus.User");
	EXPECT_EQ(CMsgRemoteDeviceAuthorizationRequest_CKeyEscrow_Ticket::descriptor()->full_name(),
		"CMsgRemoteDeviceAuthorizationRequest.CKeyEscrow_Ticket");
	EXPECT_EQ(CMsgRemoteDeviceStreamingRequest_ReservedGamepad::descriptor()->full_name(),
		"CMsgRemoteDeviceStreamingRequest.ReservedGamepad");
	EXPECT_EQ(CMsgRemoteDeviceAuthorizationRequest_EKeyEscrowUsage_descriptor()->full_name(),
		"CMsgRemoteDeviceAuthorizationRequest.EKeyEscrowUsage");
}

// The only field options of the discovery file are these declared defaults.
TEST(RemoteClientSchema, DiscoveryDeclaredDefaultsAreTheOnlyOptions)
{
	const std::map<std::string, std::string> k_mapDefaults = {
		{ "CMsgRemoteClientBroadcastStatus.ostype", "0" },
		{ "CMsgRemoteClientBroadcastStatus.vr_link_caps", "k_EVRLinkCapsUnknown" },
		{ "CMsgRemoteDeviceAuthorizationRequest.CKeyEscrow_Ticket.usage", "k_EKeyEscrowUsageStreamingDevice" },
		{ "CMsgRemoteDeviceStreamingRequest.audio_channel_count", "2" },
		{ "CMsgRemoteDeviceStreamingRequest.enable_video_streaming", "true" },
		{ "CMsgRemoteDeviceStreamingRequest.enable_audio_streaming", "true" },
		{ "CMsgRemoteDeviceStreamingRequest.enable_input_streaming", "true" },
		{ "CMsgRemoteDeviceStreamingResponse.transport", "k_EStreamTransportUDP" },
	};
	std::map<std::string, const Descriptor *> messages;
	for (int i = 0; i < DiscoveryFile()->message_type_count(); ++i)
		CollectMessages(DiscoveryFile()->message_type(i), &messages);
	std::map<std::string, std::string> actual;
	for (const auto &[sName, pDesc] : messages)
		for (int i = 0; i < pDesc->field_count(); ++i) {
			const FieldDescriptor *pField = pDesc->field(i);
			google::protobuf::FieldDescriptorProto proto;
			pField->CopyTo(&proto);
			EXPECT_FALSE(proto.has_options()) << pField->full_name();
			if (proto.has_default_value())
				actual[pField->full_name()] = proto.default_value();
		}
	EXPECT_EQ(actual, k_mapDefaults);
}

TEST(RemoteClientSchema, ServiceFileSettingsAndOrder)
{
	const FileDescriptor *pFile = ServiceFile();
	EXPECT_EQ(pFile->name(), "kelvomessages_remoteclient_service_messages.proto");
	EXPECT_EQ(pFile->package(), "");
	EXPECT_EQ(pFile->syntax(), FileDescriptor::SYNTAX_PROTO2);
	EXPECT_EQ(pFile->dependency_count(), 0);
	EXPECT_EQ(pFile->service_count(), 0);
	EXPECT_EQ(pFile->extension_count(), 0);
	google::protobuf::FileDescriptorProto proto;
	pFile->CopyTo(&proto);
	EXPECT_FALSE(proto.has_options());
	EXPECT_EQ(pFile->options().optimize_for(), google::protobuf::FileOptions::SPEED);
	ASSERT_EQ(pFile->message_type_count(), 51);
	ASSERT_EQ(pFile->enum_type_count(), 1);

	// Places 1-51 in the table's order, then the four nested types of the group notification.
	const auto expected = ParseMessages(k_szServiceMessages);
	ASSERT_EQ(expected.size(), 55u);
	for (int i = 0; i < 51; ++i)
		EXPECT_EQ(pFile->message_type(i)->full_name(), expected[i].first) << "place " << i + 1;
	const Descriptor *pNotification = CFarcastTogether_Notification::descriptor();
	ASSERT_EQ(pNotification->nested_type_count(), 4);
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(pNotification->nested_type(i)->full_name(), expected[51 + i].first);
	for (int i = 0; i < pFile->message_type_count(); ++i) {
		if (pFile->message_type(i) != pNotification) {
			EXPECT_EQ(pFile->message_type(i)->nested_type_count(), 0) << pFile->message_type(i)->name();
		}
	}
}

TEST(RemoteClientSchema, ServiceMessagesAndFieldsMatchTheTable)
{
	ExpectMessagesMatch(ServiceFile(), k_szServiceMessages);
	ExpectEnumsMatch(ServiceFile(), "ECLientTaskListType: 1 k_EClientTask_DownloadClip\n");
	// No field of the service file is required or declares a default or an option, so every
	// message is initialized from the start.
	std::map<std::string, const Descriptor *> messages;
	for (int i = 0; i < ServiceFile()->message_type_count(); ++i)
		CollectMessages(ServiceFile()->message_type(i), &messages);
	for (const auto &[sName, pDesc] : messages) {
		google::protobuf::DescriptorProto proto;
		pDesc->CopyTo(&proto);
		EXPECT_FALSE(proto.has_options()) << sName;
		for (const auto &field : proto.field()) {
			EXPECT_FALSE(field.has_default_value()) << sName << "." << field.name();
			EXPECT_FALSE(field.has_options()) << sName << "." << field.name();
		}
		const google::protobuf::Message *pPrototype =
			google::protobuf::MessageFactory::generated_factory()->GetPrototype(pDesc);
		ASSERT_TRUE(pPrototype) << sName;
		EXPECT_TRUE(std::unique_ptr<google::protobuf::Message>(pPrototype->New())->IsInitialized()) << sName;
	}
	EXPECT_EQ(CFarcastTogether_Notification_GroupUpdated::descriptor()->full_name(), "CFarcastTogether_Notification.GroupUpdated");
	EXPECT_EQ(CFarcastTogether_Notification_ControllerSlot_obsolete::descriptor()->full_name(),
		"CFarcastTogether_Notification.ControllerSlot_obsolete");
}

TEST(RemoteClientSchema, OneofGroups)
{
	const struct
	{
		const Descriptor *pDesc;
		int nFirst, nLast; // field numbers in the oneof
	} k_rgCases[] = {
		{ CCMRemoteClient_ClientMessage::descriptor(), 1, 7 },
		{ CCMRemoteClient_ServerMessage::descriptor(), 2, 7 },
		{ CFarcastTogether_Notification::descriptor(), 2, 2 },
	};
	for (const auto &c : k_rgCases) {
		ASSERT_EQ(c.pDesc->oneof_decl_count(), 1) << c.pDesc->name();
		const google::protobuf::OneofDescriptor *pOneof = c.pDesc->oneof_decl(0);
		EXPECT_EQ(pOneof->name(), "Message");
		EXPECT_EQ(pOneof->field_count(), c.nLast - c.nFirst + 1);
		for (int i = 0; i < c.pDesc->field_count(); ++i) {
			const FieldDescriptor *pField = c.pDesc->field(i);
			const bool bIn = pField->number() >= c.nFirst && pField->number() <= c.nLast;
			EXPECT_EQ(pField->containing_oneof() == pOneof, bIn) << pField->full_name();
		}
	}
	// No other message of either file has a oneof.
	for (const FileDescriptor *pFile : { DiscoveryFile(), ServiceFile() }) {
		std::map<std::string, const Descriptor *> messages;
		for (int i = 0; i < pFile->message_type_count(); ++i)
			CollectMessages(pFile->message_type(i), &messages);
		int nWithOneof = 0;
		for (const auto &[sName, pDesc] : messages)
			nWithOneof += pDesc->oneof_decl_count() > 0;
		EXPECT_EQ(nWithOneof, pFile == ServiceFile() ? 3 : 0);
	}
}

// Both files are in the generated pool by name, with every message reachable by reflection.
TEST(RemoteClientSchema, RegisteredInTheGeneratedPool)
{
	const google::protobuf::DescriptorPool *pPool = google::protobuf::DescriptorPool::generated_pool();
	for (const char *pszFile : { "kelvomessages_remoteclient_discovery.proto", "kelvomessages_remoteclient_service_messages.proto" })
		EXPECT_TRUE(pPool->FindFileByName(pszFile)) << pszFile;
	for (const char *pszName : { "CFarcastTogether_Notification.GroupUpdated", "CRemoteClient_KelvoToKelvo_Notification",
		     "CMsgRemoteClientBroadcastClientPairingExclusivity", "CMsgRemoteDeviceAuthorizationRequest.CKeyEscrow_Ticket" }) {
		const Descriptor *pDesc = pPool->FindMessageTypeByName(pszName);
		ASSERT_TRUE(pDesc) << pszName;
		EXPECT_TRUE(google::protobuf::MessageFactory::generated_factory()->GetPrototype(pDesc)) << pszName;
	}
}

} // namespace
