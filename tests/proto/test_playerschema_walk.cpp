// The four full-runtime player-side schemas against a table written down from their description:
// every message in declaration order, field numbers, names, labels, types, declared defaults,
// oneof membership, enumeration values and file options.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include "kelvomessages_hiddevices.pb.h"
#include "kelvomessages_streamplayer.pb.h"
#include "kelvomessages_virtualcontroller.pb.h"
#include "uifontfile_format.pb.h"

#include "schematest.h"

namespace {

const char k_szHIDDevices[] = R"(
file kelvomessages_hiddevices.proto package= imports= {optimize_for: SPEED cc_generic_services: false}
enum EHIDDeviceLocation: 0 k_EDeviceLocationLocal; 2 k_EDeviceLocationRemote; 3 k_EDeviceLocationAny
enum EHIDDeviceDisconnectMethod: 0 k_EDeviceDisconnectMethodUnknown; 1 k_EDeviceDisconnectMethodBluetooth;
	2 k_EDeviceDisconnectMethodFeatureReport; 3 k_EDeviceDisconnectMethodOutputReport
message CHIDDeviceInfo: 1 location optional EHIDDeviceLocation =k_EDeviceLocationLocal; 2 path optional string;
	3 vendor_id optional uint32; 4 product_id optional uint32; 5 serial_number optional string;
	6 release_number optional uint32; 7 manufacturer_string optional string; 8 product_string optional string;
	9 usage_page optional uint32; 10 usage optional uint32; 11 interface_number optional int32 =-1;
	12 ostype optional int32 =-1; 13 is_generic_gamepad optional bool; 14 is_generic_joystick optional bool;
	15 caps_bits optional uint32; 16 session_id optional uint32; 17 eControllerType_OBSOLETE optional uint32 =0;
	18 is_xinput_device_OBSOLETE optional bool =false; 19 session_farcast_together_appid optional uint32;
	20 is_kelvovr_device optional bool =false; 21 caps_bits2 optional uint32
message CHIDDeviceInputReport: 1 full_report optional bytes; 2 delta_report optional bytes;
	3 delta_report_size optional uint32; 4 delta_report_crc optional uint32
message CHIDMessageToRemote: 1 request_id optional uint32;
	2 device_open optional CHIDMessageToRemote.DeviceOpen @command;
	3 device_close optional CHIDMessageToRemote.DeviceClose @command;
	4 device_write optional CHIDMessageToRemote.DeviceWrite @command;
	5 device_read optional CHIDMessageToRemote.DeviceRead @command;
	6 device_send_feature_report optional CHIDMessageToRemote.DeviceSendFeatureReport @command;
	7 device_get_feature_report optional CHIDMessageToRemote.DeviceGetFeatureReport @command;
	8 device_get_vendor_string optional CHIDMessageToRemote.DeviceGetVendorString @command;
	9 device_get_product_string optional CHIDMessageToRemote.DeviceGetProductString @command;
	10 device_get_serial_number_string optional CHIDMessageToRemote.DeviceGetSerialNumberString @command;
	11 device_start_input_reports optional CHIDMessageToRemote.DeviceStartInputReports @command;
	12 device_request_full_report optional CHIDMessageToRemote.DeviceRequestFullReport @command;
	13 device_disconnect optional CHIDMessageToRemote.DeviceDisconnect @command
message CHIDMessageToRemote.DeviceOpen: 1 info optional CHIDDeviceInfo
message CHIDMessageToRemote.DeviceClose: 1 device optional uint32
message CHIDMessageToRemote.DeviceWrite: 1 device optional uint32; 2 data optional bytes
message CHIDMessageToRemote.DeviceRead: 1 device optional uint32; 2 length optional uint32; 3 timeout_ms optional int32
message CHIDMessageToRemote.DeviceSendFeatureReport: 1 device optional uint32; 2 data optional bytes
message CHIDMessageToRemote.DeviceGetFeatureReport: 1 device optional uint32; 2 report_number optional bytes; 3 length optional uint32
message CHIDMessageToRemote.DeviceGetVendorString: 1 device optional uint32
message CHIDMessageToRemote.DeviceGetProductString: 1 device optional uint32
message CHIDMessageToRemote.DeviceGetSerialNumberString: 1 device optional uint32
message CHIDMessageToRemote.DeviceStartInputReports: 1 device optional uint32; 2 length optional uint32
message CHIDMessageToRemote.DeviceRequestFullReport: 1 device optional uint32
message CHIDMessageToRemote.DeviceDisconnect: 1 device optional uint32;
	2 disconnectMethod optional EHIDDeviceDisconnectMethod =k_EDeviceDisconnectMethodUnknown; 3 data optional bytes
message CHIDMessageFromRemote: 1 update_device_list optional CHIDMessageFromRemote.UpdateDeviceList @command;
	2 response optional CHIDMessageFromRemote.RequestResponse @command;
	3 reports optional CHIDMessageFromRemote.DeviceInputReports @command;
	4 close_device optional CHIDMessageFromRemote.CloseDevice @command;
	5 close_all_devices optional CHIDMessageFromRemote.CloseAllDevices @command
message CHIDMessageFromRemote.UpdateDeviceList: 1 devices repeated CHIDDeviceInfo
message CHIDMessageFromRemote.RequestResponse: 1 request_id optional uint32; 2 result optional int32; 3 data optional bytes
message CHIDMessageFromRemote.DeviceInputReports: 1 device_reports repeated CHIDMessageFromRemote.DeviceInputReports.DeviceInputReport
message CHIDMessageFromRemote.DeviceInputReports.DeviceInputReport: 1 device optional uint32; 2 reports repeated CHIDDeviceInputReport
message CHIDMessageFromRemote.CloseDevice: 1 device optional uint32
message CHIDMessageFromRemote.CloseAllDevices:
)";

const char k_szStreamPlayer[] = R"(
file kelvomessages_streamplayer.proto package= imports= {}
message CStreamPlayerConfig: 1 audio_config optional CStreamPlayerConfig.CAudioConfig;
	2 microphone_config optional CStreamPlayerConfig.CAudioConfig; 4 controller_overlay_opened optional bool;
	5 menubar_overlay_opened optional bool; 6 menubar_overlay_hotkey optional uint32; 7 has_touch_input optional bool;
	8 wants_touch_input optional bool; 10 window_curvature_OBSOLETE optional float; 11 window_settings optional string
message CStreamPlayerConfig.CAudioConfig: 1 volume optional float =1; 2 mute optional bool; 3 boost optional bool
)";

const char k_szVirtualController[] = R"(
file kelvomessages_virtualcontroller.proto package= imports= {}
enum EInputMode: 0 k_EInputModeUnknown; 1 k_EInputModeMouse; 2 k_EInputModeController; 3 k_EInputModeMouseAndController
enum EMouseMode: 0 k_EMouseModeUnknown; 1 k_EMouseModeRelativeCursor_OBSOLETE; 2 k_EMouseModeAbsoluteCursor;
	3 k_EMouseModeTouch; 4 k_EMouseModeRelative
enum EControllerElementType: -1 k_EControllerElementTypeNone; 0 k_EControllerElementTypeThumb;
	1 k_EControllerElementTypeButtonKelvo; 2 k_EControllerElementTypeJoystickLeft;
	3 k_EControllerElementTypeButtonJoystickLeft; 4 k_EControllerElementTypeJoystickRight;
	5 k_EControllerElementTypeButtonJoystickRight; 6 k_EControllerElementTypeDPad; 7 k_EControllerElementTypeButtonA;
	8 k_EControllerElementTypeButtonB; 9 k_EControllerElementTypeButtonX; 10 k_EControllerElementTypeButtonY;
	11 k_EControllerElementTypeButtonSelect; 12 k_EControllerElementTypeButtonStart;
	13 k_EControllerElementTypeButtonTriggerLeft; 14 k_EControllerElementTypeButtonTriggerRight;
	15 k_EControllerElementTypeButtonBumperLeft; 16 k_EControllerElementTypeButtonBumperRight;
	17 k_EControllerElementTypeButtonMacro0; 18 k_EControllerElementTypeButtonMacro1; 19 k_EControllerElementTypeButtonMacro2;
	20 k_EControllerElementTypeButtonMacro3; 21 k_EControllerElementTypeButtonMacro4; 22 k_EControllerElementTypeButtonMacro5;
	23 k_EControllerElementTypeButtonMacro6; 24 k_EControllerElementTypeButtonMacro7;
	25 k_EControllerElementTypeTrackpadCenter; 26 k_EControllerElementTypeTrackpadLeft;
	27 k_EControllerElementTypeTrackpadRight; 28 k_EControllerElementTypeKeyboard;
	29 k_EControllerElementTypeMagnifyingGlass; 30 k_EControllerElementTypeButtonMacro1Finger;
	31 k_EControllerElementTypeButtonMacro2Finger; 32 k_EControllerElementTypeRecordInput;
	33 k_EControllerElementTypePlaybackInput; 34 k_EControllerElementTypePaste; 35 k_EControllerElementTypeMax
message CVirtualControllerElement: 1 type optional EControllerElementType =k_EControllerElementTypeNone;
	2 visible optional bool; 3 x_position optional float; 4 y_position optional float; 5 x_scale optional float =1;
	6 y_scale optional float =1
message CVirtualControllerColor: 1 r optional float =1; 2 g optional float =1; 3 b optional float =1; 4 a optional float =1
message CVirtualControllerLayout: 1 layout_version optional int32; 2 actionset_id optional int32;
	4 elements repeated CVirtualControllerElement; 5 color optional CVirtualControllerColor
message CVirtualControllerLayouts: 1 layouts repeated CVirtualControllerLayout;
	2 input_mode optional EInputMode =k_EInputModeController; 3 mouse_mode optional EMouseMode =k_EMouseModeUnknown;
	4 trackpad_sensitivity optional float =1; 5 pinch_zoom_enabled optional bool =false; 6 pinch_zoom_x optional float =0;
	7 pinch_zoom_y optional float =0; 8 pinch_zoom_scale optional float =1; 9 shaken optional bool;
	10 mouse_offscreen optional bool
message CVirtualControllerConfig: 1 name optional string; 2 actionsets repeated CVirtualControllerConfig.ActionSet;
	3 default_mouse_mode optional EMouseMode =k_EMouseModeAbsoluteCursor
message CVirtualControllerConfig.Control: 1 name optional string; 2 icon optional string; 3 input_source optional int32;
	4 input_mode optional int32; 5 input_element optional int32; 6 output_gamepad optional int32;
	7 output_keyboard optional int32; 8 output_mouse optional int32; 9 icon_foreground optional string;
	10 icon_background optional string; 11 input_toggle optional bool; 12 input_activate_stick_or_trackpad optional int32;
	13 activation_type optional int32; 14 long_press_ms optional int32; 15 double_press_ms optional int32
message CVirtualControllerConfig.ActionSet: 1 id optional int32; 2 parent_id optional int32; 3 name optional string;
	4 controls repeated CVirtualControllerConfig.Control
message CVirtualControllerLayoutPackage: 1 appid optional uint32; 2 creator optional uint64;
	3 initial_revision optional uint32; 4 saved_revision optional uint32; 5 config optional CVirtualControllerConfig;
	6 layouts optional CVirtualControllerLayouts
message CVirtualControllerGlobalConfig: 1 feedback_enabled optional bool; 2 gyroscope_enabled optional bool =true;
	3 auto_fade_enabled optional bool =true; 4 rumble_enabled optional bool =true; 5 shake_fade_enabled optional bool
)";

const char k_szFontFile[] = R"(
file uifontfile_format.proto package= imports= {optimize_for: SPEED cc_generic_services: false}
message CUIFontFilePB: 1 font_file_name optional string; 2 opentype_font_data optional bytes
message CUIFontFilePackagePB: 1 package_version required uint32;
	2 encrypted_font_files repeated CUIFontFilePackagePB.CUIEncryptedFontFilePB
message CUIFontFilePackagePB.CUIEncryptedFontFilePB: 1 encrypted_contents optional bytes
)";

struct WalkCase_t
{
	const google::protobuf::FileDescriptor *pFile;
	const char *pszTable;
};

TEST(PlayerSchemaWalk, EveryFileMatchesItsTable)
{
	const WalkCase_t rgCases[] = {
		{ CHIDDeviceInfo::descriptor()->file(), k_szHIDDevices },
		{ CStreamPlayerConfig::descriptor()->file(), k_szStreamPlayer },
		{ CVirtualControllerElement::descriptor()->file(), k_szVirtualController },
		{ CUIFontFilePB::descriptor()->file(), k_szFontFile },
	};
	for (const WalkCase_t &c : rgCases) {
		const std::vector<std::string> expected = schematest::TableLines(c.pszTable);
		const std::vector<std::string> actual = schematest::DescribeFile(c.pFile);
		EXPECT_EQ(actual.size(), expected.size()) << c.pFile->name();
		for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i)
			EXPECT_EQ(i < actual.size() ? actual[i] : "(none)", i < expected.size() ? expected[i] : "(none)") << c.pFile->name() << " line " << i;
		EXPECT_EQ(c.pFile->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
		EXPECT_EQ(c.pFile->service_count(), 0);
		EXPECT_EQ(c.pFile->extension_count(), 0);
	}
}

// Nested messages are generated as classes named by their path, and every full name is found
// in the generated pool of a program that links kproto.
TEST(PlayerSchemaWalk, NestedClassNamesAndPool)
{
	EXPECT_EQ(CHIDMessageToRemote_DeviceOpen::descriptor()->full_name(), "CHIDMessageToRemote.DeviceOpen");
	EXPECT_EQ(CHIDMessageFromRemote_DeviceInputReports_DeviceInputReport::descriptor()->full_name(),
		"CHIDMessageFromRemote.DeviceInputReports.DeviceInputReport");
	EXPECT_EQ(CStreamPlayerConfig_CAudioConfig::descriptor()->full_name(), "CStreamPlayerConfig.CAudioConfig");
	EXPECT_EQ(CVirtualControllerConfig_Control::descriptor()->full_name(), "CVirtualControllerConfig.Control");
	EXPECT_EQ(CVirtualControllerConfig_ActionSet::descriptor()->full_name(), "CVirtualControllerConfig.ActionSet");
	EXPECT_EQ(CUIFontFilePackagePB_CUIEncryptedFontFilePB::descriptor()->full_name(), "CUIFontFilePackagePB.CUIEncryptedFontFilePB");
	EXPECT_EQ(CHIDMessageToRemote::kDeviceOpen, 2);
	EXPECT_EQ(CHIDMessageToRemote::kDeviceDisconnect, 13);
	EXPECT_EQ(CHIDMessageToRemote::COMMAND_NOT_SET, 0);
	EXPECT_EQ(CHIDMessageFromRemote::kUpdateDeviceList, 1);
	EXPECT_EQ(CHIDMessageFromRemote::kCloseAllDevices, 5);

	const auto *pPool = google::protobuf::DescriptorPool::generated_pool();
	for (const char *pszTable : { k_szHIDDevices, k_szStreamPlayer, k_szVirtualController, k_szFontFile }) {
		for (const std::string &sLine : schematest::TableLines(pszTable)) {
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

} // namespace
