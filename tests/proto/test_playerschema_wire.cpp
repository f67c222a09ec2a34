// Wire bytes of the player-side schemas: each vector made by our classes and by protoc's own
// encoder, read back by both, and the proto2 behaviour that the host and the settings file lean
// on (set defaults written, unknown enumeration numbers kept, the last oneof member wins, the
// required package version, text that is not UTF-8 carried unchanged).
#include <gtest/gtest.h>

#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/message_differencer.h>

#include <string>
#include <vector>

#include "kelvomessages_hiddevices.pb.h"
#include "kelvomessages_streamplayer.pb.h"
#include "kelvomessages_virtualcontroller.pb.h"
#include "uifontfile_format.pb.h"

#include "schematest.h"

namespace {

using google::protobuf::Message;
using schematest::Bytes;
using schematest::FromHex;
using schematest::Hex;
using schematest::NewMessage;
using schematest::RunProtoc;

const std::string k_sMinus1 = "ff ff ff ff ff ff ff ff ff 01";

struct WireCase_t
{
	const char *pszName;
	const char *pszFile;
	const char *pszType;
	const char *pszText; // protoc text format of the message
	std::string sHex;    // its wire bytes
};

const WireCase_t k_rgCases[] = {
	{ "empty from remote", "kelvomessages_hiddevices.proto", "CHIDMessageFromRemote", "", "" },
	{ "close all devices", "kelvomessages_hiddevices.proto", "CHIDMessageFromRemote", "close_all_devices {}", "2a 00" },
	{ "fresh device info", "kelvomessages_hiddevices.proto", "CHIDDeviceInfo", "", "" },
	{ "interface -1 set", "kelvomessages_hiddevices.proto", "CHIDDeviceInfo", "interface_number: -1", "58 " + k_sMinus1 },
	{ "ostype -1 and location set to its default", "kelvomessages_hiddevices.proto", "CHIDDeviceInfo",
		"location: k_EDeviceLocationLocal ostype: -1", "08 00 60 " + k_sMinus1 },
	{ "device info two-byte tags", "kelvomessages_hiddevices.proto", "CHIDDeviceInfo",
		"vendor_id: 1118 product_id: 2835 caps_bits: 7 session_id: 1 caps_bits2: 2",
		"18 de 08 20 93 16 78 07 80 01 01 a8 01 02" },
	{ "empty report number set", "kelvomessages_hiddevices.proto", "CHIDMessageToRemote",
		"request_id: 9 device_get_feature_report { device: 1 report_number: \"\" length: 64 }",
		"08 09 3a 06 08 01 12 00 18 40" },
	{ "read with negative timeout", "kelvomessages_hiddevices.proto", "CHIDMessageToRemote",
		"request_id: 1 device_read { device: 2 length: 64 timeout_ms: -1 }", "08 01 2a 0f 08 02 10 40 18 " + k_sMinus1 },
	{ "disconnect by feature report", "kelvomessages_hiddevices.proto", "CHIDMessageToRemote",
		"device_disconnect { device: 3 disconnectMethod: k_EDeviceDisconnectMethodFeatureReport data: \"\\001\" }",
		"6a 07 08 03 10 02 1a 01 01" },
	{ "response with negative result", "kelvomessages_hiddevices.proto", "CHIDMessageFromRemote",
		"response { request_id: 4 result: -1 }", "12 0d 08 04 10 " + k_sMinus1 },
	{ "one report batch", "kelvomessages_hiddevices.proto", "CHIDMessageFromRemote",
		"reports { device_reports { device: 1 reports { delta_report: \"\\003\" delta_report_size: 64 delta_report_crc: 1 } } }",
		"1a 0d 0a 0b 08 01 12 07 12 01 03 18 40 20 01" },
	{ "device list", "kelvomessages_hiddevices.proto", "CHIDMessageFromRemote",
		"update_device_list { devices { path: \"a\" } devices {} }", "0a 07 0a 03 12 01 61 0a 00" },
	{ "empty settings file", "kelvomessages_streamplayer.proto", "CStreamPlayerConfig", "", "" },
	{ "audio config created only", "kelvomessages_streamplayer.proto", "CStreamPlayerConfig", "audio_config {}", "0a 00" },
	{ "volume one half", "kelvomessages_streamplayer.proto", "CStreamPlayerConfig",
		"audio_config { volume: 0.5 }", "0a 05 0d 00 00 00 3f" },
	{ "settings file", "kelvomessages_streamplayer.proto", "CStreamPlayerConfig",
		"microphone_config { mute: true boost: false } menubar_overlay_opened: true menubar_overlay_hotkey: 300 "
		"wants_touch_input: true window_curvature_OBSOLETE: 1 window_settings: \"w\"",
		"12 04 10 01 18 00 28 01 30 ac 02 40 01 55 00 00 80 3f 5a 01 77" },
	{ "element type -1 set", "kelvomessages_virtualcontroller.proto", "CVirtualControllerElement",
		"type: k_EControllerElementTypeNone", "08 " + k_sMinus1 },
	{ "element", "kelvomessages_virtualcontroller.proto", "CVirtualControllerElement",
		"type: k_EControllerElementTypeMax visible: true x_scale: 2", "08 23 10 01 2d 00 00 00 40" },
	{ "negative control fields", "kelvomessages_virtualcontroller.proto", "CVirtualControllerConfig",
		"actionsets { id: 1 controls { input_source: -5 long_press_ms: -1 } }",
		"12 1a 08 01 22 16 18 fb ff ff ff ff ff ff ff ff 01 70 " + k_sMinus1 },
	{ "obsolete mouse mode", "kelvomessages_virtualcontroller.proto", "CVirtualControllerLayouts",
		"mouse_mode: k_EMouseModeRelativeCursor_OBSOLETE", "18 01" },
	{ "global config", "kelvomessages_virtualcontroller.proto", "CVirtualControllerGlobalConfig",
		"gyroscope_enabled: false shake_fade_enabled: true", "10 00 28 01" },
	{ "font package version 0", "uifontfile_format.proto", "CUIFontFilePackagePB", "package_version: 0", "08 00" },
	{ "font package with empty entries", "uifontfile_format.proto", "CUIFontFilePackagePB",
		"package_version: 1 encrypted_font_files { encrypted_contents: \"\" } encrypted_font_files {}", "08 01 12 02 0a 00 12 00" },
	{ "font file data only", "uifontfile_format.proto", "CUIFontFilePB", "opentype_font_data: \"OTTO\"", "12 04 4f 54 54 4f" },
};

void PrintTo(const WireCase_t &c, std::ostream *pOut)
{
	*pOut << c.pszName;
}

class PlayerWireVectors : public ::testing::TestWithParam<WireCase_t>
{
};

TEST_P(PlayerWireVectors, OurClassesAndProtocAgree)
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
}

INSTANTIATE_TEST_SUITE_P(PlayerSchema, PlayerWireVectors, ::testing::ValuesIn(k_rgCases),
	[](const ::testing::TestParamInfo<WireCase_t> &info) {
		std::string s = info.param.pszName;
		for (char &ch : s)
			if (!isalnum((unsigned char)ch))
				ch = '_';
		return s;
	});

// Inputs that protoc's text encoder cannot make (numbers outside an enumeration, fields the
// schema lacks): what our classes read from them and write back, checked against protoc's raw
// decoder on the bytes we wrote.
struct ReadCase_t
{
	const char *pszName;
	const char *pszType;
	std::string sInHex;
	std::string sOutHex;
	const char *pszRaw; // protoc --decode_raw of the output
};

const ReadCase_t k_rgReadCases[] = {
	{ "location 1 goes last", "CHIDDeviceInfo", "08 01 18 05", "18 05 08 01", "3: 5\n1: 1\n" },
	{ "disconnect method 7", "CHIDMessageToRemote.DeviceDisconnect", "10 07 08 02", "08 02 10 07", "1: 2\n2: 7\n" },
	{ "last oneof member stays", "CHIDMessageToRemote", "12 00 1a 02 08 07", "1a 02 08 07", "3 {\n  1: 7\n}\n" },
	{ "unknown settings fields kept", "CStreamPlayerConfig", "18 01 48 02 55 00 00 80 3f",
		"55 00 00 80 3f 18 01 48 02", "10: 0x3f800000\n3: 1\n9: 2\n" },
	{ "mouse mode 5 kept unknown", "CVirtualControllerLayouts", "18 05", "18 05", "3: 5\n" },
	{ "element type 36 kept unknown", "CVirtualControllerElement", "08 24 10 01", "10 01 08 24", "2: 1\n1: 36\n" },
	{ "int32 read from five bytes", "CVirtualControllerConfig.Control", "18 ff ff ff ff 0f", "18 " + k_sMinus1, "3: 18446744073709551615\n" },
};

TEST(PlayerSchemaRules, ReadAndWrittenBackAsTheRuntimeKeepsThem)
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

TEST(PlayerSchemaRules, HIDDeviceInfoDefaultsAndUnknownLocation)
{
	CHIDDeviceInfo info;
	EXPECT_EQ(info.interface_number(), -1);
	EXPECT_EQ(info.ostype(), -1);
	EXPECT_EQ(info.location(), k_EDeviceLocationLocal);
	EXPECT_EQ(info.ByteSizeLong(), 0u);

	ASSERT_TRUE(info.ParseFromString(FromHex("08 01")));
	EXPECT_FALSE(info.has_location());
	EXPECT_EQ(info.location(), k_EDeviceLocationLocal);
	const google::protobuf::UnknownFieldSet &unknown = info.GetReflection()->GetUnknownFields(info);
	ASSERT_EQ(unknown.field_count(), 1);
	EXPECT_EQ(unknown.field(0).number(), 1);
	EXPECT_EQ(unknown.field(0).varint(), 1u);
	ASSERT_TRUE(info.ParseFromString(FromHex("08 02")));
	EXPECT_EQ(info.location(), k_EDeviceLocationRemote);
}

TEST(PlayerSchemaRules, EmptyReportNumberIsPresent)
{
	CHIDMessageToRemote_DeviceGetFeatureReport unset;
	EXPECT_FALSE(unset.has_report_number());
	EXPECT_EQ(unset.ByteSizeLong(), 0u);
	CHIDMessageToRemote_DeviceGetFeatureReport set;
	set.set_report_number("");
	EXPECT_EQ(Hex(set.SerializeAsString()), "12 00");
	CHIDMessageToRemote_DeviceGetFeatureReport read;
	ASSERT_TRUE(read.ParseFromString(set.SerializeAsString()));
	EXPECT_TRUE(read.has_report_number());
	EXPECT_EQ(read.report_number(), "");
}

TEST(PlayerSchemaRules, OneofMemberReplacesTheOther)
{
	CHIDMessageToRemote msg;
	EXPECT_EQ(msg.command_case(), CHIDMessageToRemote::COMMAND_NOT_SET);
	msg.mutable_device_open()->mutable_info()->set_path("/dev/hidraw0");
	EXPECT_EQ(msg.command_case(), CHIDMessageToRemote::kDeviceOpen);
	msg.mutable_device_write()->set_device(4);
	EXPECT_EQ(msg.command_case(), CHIDMessageToRemote::kDeviceWrite);
	EXPECT_FALSE(msg.has_device_open());
	EXPECT_EQ(&msg.device_open(), &CHIDMessageToRemote_DeviceOpen::default_instance());
	EXPECT_FALSE(msg.device_open().has_info());
	EXPECT_EQ(Hex(msg.SerializeAsString()), "22 02 08 04");
	msg.clear_command();
	EXPECT_EQ(msg.command_case(), 0);
	EXPECT_EQ(msg.ByteSizeLong(), 0u);

	CHIDMessageFromRemote from;
	ASSERT_TRUE(from.ParseFromString(std::string()));
	EXPECT_EQ(from.command_case(), 0);
	from.mutable_close_all_devices();
	EXPECT_EQ(from.command_case(), CHIDMessageFromRemote::kCloseAllDevices);
	// Merging a message whose member differs replaces ours.
	CHIDMessageFromRemote other;
	other.mutable_close_device()->set_device(2);
	from.MergeFrom(other);
	EXPECT_EQ(from.command_case(), CHIDMessageFromRemote::kCloseDevice);
	EXPECT_EQ(from.close_device().device(), 2u);
}

TEST(PlayerSchemaRules, SettingsFileDefaults)
{
	CStreamPlayerConfig config;
	ASSERT_TRUE(config.ParseFromArray("", 0));
	EXPECT_FALSE(config.has_audio_config());
	EXPECT_FALSE(config.has_microphone_config());
	EXPECT_FLOAT_EQ(config.audio_config().volume(), 1.0f);
	EXPECT_FLOAT_EQ(config.microphone_config().volume(), 1.0f);
	EXPECT_FALSE(config.audio_config().mute());
	EXPECT_FALSE(config.audio_config().boost());

	config.mutable_audio_config();
	const std::string sFile = config.SerializeAsString();
	EXPECT_EQ(Hex(sFile), "0a 00");
	CStreamPlayerConfig read;
	ASSERT_TRUE(read.ParseFromString(sFile));
	EXPECT_TRUE(read.has_audio_config());
	EXPECT_FALSE(read.audio_config().has_volume());
	EXPECT_FLOAT_EQ(read.audio_config().volume(), 1.0f);

	CStreamPlayerConfig_CAudioConfig audio;
	audio.set_volume(0.5f);
	EXPECT_EQ(Hex(audio.SerializeAsString()), "0d 00 00 00 3f");

	// wants_touch_input is written when set, even false; cleared it is gone.
	config.set_wants_touch_input(false);
	EXPECT_EQ(Hex(config.SerializeAsString()), "0a 00 40 00");
	config.clear_wants_touch_input();
	EXPECT_EQ(Hex(config.SerializeAsString()), "0a 00");
}

TEST(PlayerSchemaRules, VirtualControllerDefaults)
{
	const CVirtualControllerElement element;
	EXPECT_EQ(element.type(), k_EControllerElementTypeNone);
	EXPECT_EQ(element.type(), -1);
	EXPECT_FLOAT_EQ(element.x_scale(), 1.0f);
	EXPECT_FLOAT_EQ(element.y_scale(), 1.0f);
	EXPECT_EQ(element.ByteSizeLong(), 0u);

	const CVirtualControllerLayouts layouts;
	EXPECT_EQ(layouts.input_mode(), k_EInputModeController);
	EXPECT_EQ(layouts.mouse_mode(), k_EMouseModeUnknown);
	EXPECT_FLOAT_EQ(layouts.trackpad_sensitivity(), 1.0f);
	EXPECT_FLOAT_EQ(layouts.pinch_zoom_scale(), 1.0f);
	EXPECT_FLOAT_EQ(layouts.pinch_zoom_x(), 0.0f);
	EXPECT_FALSE(layouts.pinch_zoom_enabled());

	EXPECT_EQ(CVirtualControllerConfig().default_mouse_mode(), k_EMouseModeAbsoluteCursor);
	const CVirtualControllerColor color;
	EXPECT_FLOAT_EQ(color.r() + color.g() + color.b() + color.a(), 4.0f);

	const CVirtualControllerGlobalConfig global;
	EXPECT_TRUE(global.gyroscope_enabled());
	EXPECT_TRUE(global.auto_fade_enabled());
	EXPECT_TRUE(global.rumble_enabled());
	EXPECT_FALSE(global.feedback_enabled());
	EXPECT_FALSE(global.shake_fade_enabled());

	CVirtualControllerLayouts read;
	ASSERT_TRUE(read.ParseFromString(FromHex("18 01")));
	EXPECT_TRUE(read.has_mouse_mode());
	EXPECT_EQ(read.mouse_mode(), k_EMouseModeRelativeCursor_OBSOLETE);
	ASSERT_TRUE(read.ParseFromString(FromHex("18 05")));
	EXPECT_FALSE(read.has_mouse_mode());
	EXPECT_EQ(read.mouse_mode(), k_EMouseModeUnknown);
	CVirtualControllerElement readElement;
	ASSERT_TRUE(readElement.ParseFromString(FromHex("08 24")));
	EXPECT_FALSE(readElement.has_type());
	EXPECT_EQ(readElement.type(), -1);
	EXPECT_EQ(Hex(readElement.SerializeAsString()), "08 24");
}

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

std::string TenEntries()
{
	std::string s;
	for (int i = 0; i < 10; ++i) {
		s += Bytes({ 0x12, 0x03, 0x0A, 0x01, 'a' + i });
	}
	return s;
}

TEST(PlayerSchemaRules, FontPackageNeedsItsVersion)
{
	const std::string sEntries = TenEntries();
	{
		CaptureLog log;
		CUIFontFilePackagePB package;
		EXPECT_FALSE(package.ParseFromString(sEntries));
		ASSERT_EQ(log.m_lines.size(), 1u);
		EXPECT_NE(log.m_lines[0].find("CUIFontFilePackagePB"), std::string::npos) << log.m_lines[0];
		EXPECT_NE(log.m_lines[0].find("missing required fields: package_version"), std::string::npos) << log.m_lines[0];
	}
	CUIFontFilePackagePB package;
	ASSERT_TRUE(package.ParseFromString(Bytes({ 0x08, 0x01 }) + sEntries));
	EXPECT_EQ(package.package_version(), 1u);
	ASSERT_EQ(package.encrypted_font_files_size(), 10);
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(package.encrypted_font_files(i).encrypted_contents(), std::string(1, char('a' + i)));
	EXPECT_TRUE(package.IsInitialized());
	package.clear_package_version();
	EXPECT_FALSE(package.IsInitialized());

	CUIFontFilePackagePB zero;
	ASSERT_TRUE(zero.ParseFromString(Bytes({ 0x08, 0x00 })));
	EXPECT_TRUE(zero.has_package_version());

	CUIFontFilePackagePB entries;
	ASSERT_TRUE(entries.ParseFromString(FromHex("08 01 12 02 0a 00 12 00")));
	ASSERT_EQ(entries.encrypted_font_files_size(), 2);
	EXPECT_TRUE(entries.encrypted_font_files(0).has_encrypted_contents());
	EXPECT_FALSE(entries.encrypted_font_files(1).has_encrypted_contents());

	CUIFontFilePB file;
	ASSERT_TRUE(file.ParseFromString(FromHex("12 02 00 01")));
	EXPECT_FALSE(file.has_font_file_name());
	EXPECT_EQ(file.font_file_name(), "");
	EXPECT_EQ(file.opentype_font_data(), std::string("\x00\x01", 2));
	EXPECT_TRUE(file.IsInitialized());
}

TEST(PlayerSchemaRules, TextThatIsNotUTF8IsCarriedUnchanged)
{
	const std::string sBad("/dev/hid\xff\xc0raw", 12);
	CaptureLog log;
	CHIDDeviceInfo info;
	info.set_path(sBad);
	const std::string sInfo = info.SerializeAsString();
	CHIDDeviceInfo readInfo;
	ASSERT_TRUE(readInfo.ParseFromString(sInfo));
	EXPECT_EQ(readInfo.path(), sBad);

	CStreamPlayerConfig config;
	config.set_window_settings(sBad);
	CStreamPlayerConfig readConfig;
	ASSERT_TRUE(readConfig.ParseFromString(config.SerializeAsString()));
	EXPECT_EQ(readConfig.window_settings(), sBad);
	EXPECT_EQ(readConfig.SerializeAsString(), config.SerializeAsString());

#ifndef NDEBUG
	// The runtime reports it on every write and read, naming the field.
	auto Logged = [&](const char *pszField, const char *pszWhen) {
		for (const std::string &sLine : log.m_lines)
			if (sLine.find(pszField) != std::string::npos && sLine.find(pszWhen) != std::string::npos)
				return true;
		return false;
	};
	EXPECT_TRUE(Logged("CHIDDeviceInfo.path", "serializing"));
	EXPECT_TRUE(Logged("CHIDDeviceInfo.path", "parsing"));
	EXPECT_TRUE(Logged("CStreamPlayerConfig.window_settings", "serializing"));
	EXPECT_TRUE(Logged("CStreamPlayerConfig.window_settings", "parsing"));
#endif
}

} // namespace
