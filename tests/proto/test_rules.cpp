// Message-level rules: settings and statistics files, the network test's sample text, raw video
// and audio payloads, image and gamma-ramp checks, discovery ping replies, replayed input and
// profile URL templates.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include <google/protobuf/unknown_field_set.h>

#include "common/proto/streamfiles.h"
#include "common/proto/streampayloads.h"
#include "kutil/checksum_crc.h"
#include "schematest.h"

namespace {

using schematest::Bytes;

TEST(StreamSettingsFile, DefaultsEmptyFileAndBadNestedMessage)
{
	CStreamingClientConfig config;
	config.set_windowed(true);
	// An empty file gives all defaults.
	EXPECT_EQ(ParseStreamFileBytes("", 0, &config), k_EStreamFileLoadOK);
	EXPECT_FALSE(config.has_windowed());
	EXPECT_EQ(config.quality(), k_EStreamQualityBalanced);
	EXPECT_EQ(config.desired_bitrate_kbps(), -1);
	EXPECT_TRUE(config.enable_hardware_decoding() && config.enable_video_streaming() && config.enable_audio_streaming() &&
		config.enable_input_streaming() && config.enable_performance_icons());
	EXPECT_EQ(config.audio_channels(), 2);
	// A fresh configuration is zero bytes.
	EXPECT_EQ(CStreamingClientConfig().SerializeAsString().size(), 0u);

	// windowed: true, then quality_limit { mode { width: 1920 } } (height missing), then audio_channels: 6
	const std::string sBad = Bytes({ 0xD8, 0x01, 0x01, 0xB2, 0x01, 0x05, 0x12, 0x03, 0x08, 0x80, 0x0F, 0x60, 0x06 });
	EXPECT_EQ(ParseStreamFileBytes(sBad.data(), sBad.size(), &config), k_EStreamFileLoadParseFailed);
	EXPECT_TRUE(config.windowed());
	EXPECT_EQ(config.audio_channels(), 6);
	// The mode that is not whole is not kept: saved again, it would not read.
	EXPECT_FALSE(config.quality_limit().has_mode());
	EXPECT_TRUE(config.IsInitialized());

	// Garbage: fails, whatever it is.
	const std::string sGarbage = Bytes({ 0xFF, 0xFF, 0xFF });
	EXPECT_EQ(ParseStreamFileBytes(sGarbage.data(), sGarbage.size(), &config), k_EStreamFileLoadParseFailed);
}

class StreamFilesOnDisk : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char szDir[] = "/tmp/kproto_files_XXXXXX";
		ASSERT_TRUE(mkdtemp(szDir));
		m_sDir = szDir;
	}
	void TearDown() override
	{
		for (const std::string &s : m_vecFiles)
			std::remove(s.c_str());
		rmdir(m_sDir.c_str());
	}
	std::string Path(const char *pszName)
	{
		m_vecFiles.push_back(m_sDir + "/" + pszName);
		return m_vecFiles.back();
	}
	static std::string Contents(const std::string &sPath)
	{
		std::ifstream in(sPath, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	std::string m_sDir;
	std::vector<std::string> m_vecFiles;
};

TEST_F(StreamFilesOnDisk, SettingsSaveLoadMissingAndBad)
{
	const std::string sPath = Path(k_szStreamingSettingsFile);
	CStreamingClientConfig config;
	config.set_windowed(true);
	EXPECT_EQ(LoadStreamingClientConfig(sPath.c_str(), &config), k_EStreamFileLoadMissing);
	EXPECT_FALSE(config.has_windowed());
	EXPECT_EQ(config.quality(), k_EStreamQualityBalanced);

	// A fresh configuration is written as an empty file and loads back to the defaults.
	ASSERT_TRUE(BSaveStreamingClientConfig(sPath.c_str(), CStreamingClientConfig()));
	EXPECT_EQ(Contents(sPath).size(), 0u);
	EXPECT_EQ(LoadStreamingClientConfig(sPath.c_str(), &config), k_EStreamFileLoadOK);
	EXPECT_EQ(config.ByteSizeLong(), 0u);

	config.set_desired_framerate_numerator(5994);
	config.set_desired_framerate_denominator(100);
	for (EStreamVideoCodec eCodec : { k_EStreamVideoCodecH264, k_EStreamVideoCodecHEVC }) {
		CStreamVideoLimit *pLimit = config.add_decoder_limit();
		pLimit->set_codec(eCodec);
		pLimit->mutable_mode()->set_width(3840);
		pLimit->mutable_mode()->set_height(2160);
	}
	ASSERT_TRUE(BSaveStreamingClientConfig(sPath.c_str(), config));
	CStreamingClientConfig loaded;
	EXPECT_EQ(LoadStreamingClientConfig(sPath.c_str(), &loaded), k_EStreamFileLoadOK);
	EXPECT_EQ(loaded.SerializeAsString(), config.SerializeAsString());
	ASSERT_EQ(loaded.decoder_limit_size(), 2);
	EXPECT_EQ(loaded.decoder_limit(1).codec(), k_EStreamVideoCodecHEVC);

	// A file with a limit without height (written by another program: this one writes only what
	// reads back) loads every other field and reports the failure.
	config.mutable_quality_limit()->mutable_mode()->set_width(1920);
	{
		std::ofstream out(sPath, std::ios::binary);
		out << config.SerializePartialAsString();
	}
	EXPECT_EQ(LoadStreamingClientConfig(sPath.c_str(), &loaded), k_EStreamFileLoadParseFailed);
	EXPECT_EQ(loaded.desired_framerate_numerator(), 5994u);
	EXPECT_EQ(loaded.decoder_limit_size(), 2);
	// The file that did not parse is kept aside, byte for byte, before anything overwrites it.
	m_vecFiles.push_back(sPath + ".bad");
	EXPECT_NE(access(sPath.c_str(), F_OK), 0);
	EXPECT_EQ(Contents(sPath + ".bad"), config.SerializePartialAsString());
	ASSERT_TRUE(BSaveStreamingClientConfig(sPath.c_str(), config));

	// The settings file itself is no folder: writing below it fails.
	EXPECT_FALSE(BSaveStreamingClientConfig((sPath + "/x.bin").c_str(), config));
}

class StreamFilesOnDiskRegressions : public StreamFilesOnDisk
{
};

// A damaged settings file of many unterminated groups (101 bytes of 0x6b, field 13 as a group)
// was read in part and then saved in a form the program itself could not read, and the next
// load moved that over the .bad copy it had announced: from then on every start warned and no
// setting survived. What is saved reads back; the .bad copy keeps the damaged bytes.
TEST_F(StreamFilesOnDiskRegressions, ADamagedFileIsSavedInAFormThatReadsBackAndItsBadCopyStays)
{
	const std::string sPath = Path(k_szStreamingSettingsFile);
	m_vecFiles.push_back(sPath + ".bad");
	const std::string sDamaged = Bytes({ 0xD8, 0x01, 0x01 }) + std::string(101, '\x6b'); // windowed: true, then the groups
	{
		std::ofstream out(sPath, std::ios::binary);
		out << sDamaged;
	}
	CStreamingClientConfig config;
	EXPECT_EQ(LoadStreamingClientConfig(sPath.c_str(), &config), k_EStreamFileLoadParseFailed);
	EXPECT_EQ(Contents(sPath + ".bad"), sDamaged);
	EXPECT_TRUE(config.windowed()) << "what read before the damage stays";
	config.set_window_width(1280);
	ASSERT_TRUE(BSaveStreamingClientConfig(sPath.c_str(), config));
	for (int nStart = 0; nStart < 2; ++nStart) {
		CStreamingClientConfig again;
		EXPECT_EQ(LoadStreamingClientConfig(sPath.c_str(), &again), k_EStreamFileLoadOK) << nStart;
		EXPECT_TRUE(again.windowed());
		EXPECT_EQ(again.window_width(), 1280);
		ASSERT_TRUE(BSaveStreamingClientConfig(sPath.c_str(), again));
	}
	EXPECT_EQ(Contents(sPath + ".bad"), sDamaged);
}

// A message whose bytes would not read back is saved as its whole parts (a nested message
// without its required field and unknown fields nested deeper than a reader goes are left out);
// one that reads back is saved as it is, unknown fields and all.
TEST_F(StreamFilesOnDiskRegressions, WhatIsSavedReadsBack)
{
	const std::string sPath = Path(k_szStreamingSettingsFile);
	CStreamingClientConfig incomplete;
	incomplete.set_audio_channels(6);
	incomplete.mutable_quality_limit()->mutable_mode()->set_width(1920); // height is required
	CStreamVideoLimit *pWhole = incomplete.add_decoder_limit();
	pWhole->set_codec(k_EStreamVideoCodecH264);
	pWhole->mutable_mode()->set_width(3840);
	pWhole->mutable_mode()->set_height(2160);
	incomplete.add_decoder_limit()->mutable_mode()->set_width(640);

	CStreamingClientConfig deep;
	deep.set_audio_channels(4);
	google::protobuf::UnknownFieldSet *pGroup = deep.mutable_unknown_fields();
	for (int i = 0; i < 101; ++i)
		pGroup = pGroup->AddGroup(13);
	CStreamingClientConfig check;
	ASSERT_FALSE(check.ParseFromString(deep.SerializePartialAsString())) << "nested deeper than a reader goes";

	CStreamingClientConfig newer;
	newer.set_audio_channels(2);
	newer.mutable_unknown_fields()->AddLengthDelimited(200, "from a newer version");

	for (const CStreamingClientConfig *pConfig : { &incomplete, &deep, &newer }) {
		ASSERT_TRUE(BSaveStreamingClientConfig(sPath.c_str(), *pConfig));
		CStreamingClientConfig loaded;
		ASSERT_EQ(LoadStreamingClientConfig(sPath.c_str(), &loaded), k_EStreamFileLoadOK) << pConfig->ShortDebugString();
		EXPECT_EQ(loaded.audio_channels(), pConfig->audio_channels());
	}
	CStreamingClientConfig loaded;
	ASSERT_TRUE(BSaveStreamingClientConfig(sPath.c_str(), incomplete));
	ASSERT_EQ(LoadStreamingClientConfig(sPath.c_str(), &loaded), k_EStreamFileLoadOK);
	EXPECT_FALSE(loaded.quality_limit().has_mode());
	ASSERT_EQ(loaded.decoder_limit_size(), 2);
	EXPECT_EQ(loaded.decoder_limit(0).mode().width(), 3840u);
	EXPECT_FALSE(loaded.decoder_limit(1).has_mode());
	ASSERT_TRUE(BSaveStreamingClientConfig(sPath.c_str(), newer));
	EXPECT_EQ(Contents(sPath), newer.SerializePartialAsString());
}

// One start never overwrites a copy it set aside: a second unreadable file at the same path is
// kept under the next number, and the first copy stays as it was.
TEST_F(StreamFilesOnDiskRegressions, TheSameStartNeverOverwritesItsBadCopy)
{
	const std::string sPath = Path("settings_aside.bin");
	m_vecFiles.push_back(sPath + ".bad");
	m_vecFiles.push_back(sPath + ".bad.2");
	const std::string rgsDamaged[] = { Bytes({ 0xFF, 0xFF, 0xFF }), Bytes({ 0x6B, 0x6B }) };
	for (const std::string &sDamaged : rgsDamaged) {
		std::ofstream(sPath, std::ios::binary) << sDamaged;
		CStreamingClientConfig config;
		EXPECT_EQ(LoadStreamingClientConfig(sPath.c_str(), &config), k_EStreamFileLoadParseFailed);
	}
	EXPECT_EQ(Contents(sPath + ".bad"), rgsDamaged[0]);
	EXPECT_EQ(Contents(sPath + ".bad.2"), rgsDamaged[1]);
}

TEST_F(StreamFilesOnDisk, StatsAndRecordedInput)
{
	const std::string sStats = Path(k_szStreamingStatsFile);
	CStreamingSessionStats stats;
	stats.set_frame_loss_percentage(1.5f);
	stats.set_average_network_time_ms(2.0f);
	stats.set_stddev_network_time_ms(0.25f);
	ASSERT_TRUE(BSaveStreamingSessionStats(sStats.c_str(), stats));
	EXPECT_EQ(Contents(sStats).size(), 15u); // a session summary is always 15 bytes
	CStreamingSessionStats loaded;
	EXPECT_EQ(LoadStreamingSessionStats(sStats.c_str(), &loaded), k_EStreamFileLoadOK);
	EXPECT_FLOAT_EQ(loaded.stddev_network_time_ms(), 0.25f);
	EXPECT_FALSE(loaded.has_test_data());

	const std::string sInput = Path(k_szRecordedInputFile);
	CRecordedInputStream stream;
	ASSERT_TRUE(BSaveRecordedInputStream(sInput.c_str(), stream));
	EXPECT_EQ(Contents(sInput).size(), 0u);
	CRecordedInput *pEntry = stream.add_entries();
	pEntry->set_type(k_EStreamControlInputMouseWheel);
	pEntry->mutable_mouse_wheel()->set_amount(2.5f); // direction missing
	stream.add_entries()->set_type(k_EStreamControlInputMouseMotion);
	// Saved as its whole parts, which read back: the wheel without its direction is left out.
	ASSERT_TRUE(BSaveRecordedInputStream(sInput.c_str(), stream));
	CRecordedInputStream read;
	EXPECT_EQ(LoadRecordedInputStream(sInput.c_str(), &read), k_EStreamFileLoadOK);
	ASSERT_EQ(read.entries_size(), 2);
	EXPECT_FALSE(read.entries(0).has_mouse_wheel());
	EXPECT_EQ(read.entries(1).type(), k_EStreamControlInputMouseMotion);
}

TEST(StreamRecordedInputFile, EmptyAndRequiredMember)
{
	CRecordedInputStream stream;
	EXPECT_EQ(ParseStreamFileBytes("", 0, &stream), k_EStreamFileLoadOK);
	EXPECT_EQ(stream.entries_size(), 0);
	// one good key entry, then a wheel entry without its direction
	const std::string sBytes = Bytes({ 0x0A, 0x06, 0x08, 0x3A, 0x52, 0x02, 0x10, 0x04, 0x0A, 0x04, 0x08, 0x37, 0x3A, 0x00 });
	EXPECT_EQ(ParseStreamFileBytes(sBytes.data(), sBytes.size(), &stream), k_EStreamFileLoadParseFailed);
	EXPECT_EQ(stream.entries_size(), 2);
}

TEST(NetworkTestData, TextAndChecksum)
{
	struct Case_t
	{
		std::vector<NetworkTestSample_t> samples;
		const char *pszText;
	};
	const Case_t rgCases[] = {
		{ { { 1, 32768 }, { 1, 16384 }, { 2, 65536 } }, "1:500.00,250.00;2:1000.00;" },
		// group-0 samples count in the checksum only
		{ { { 0, 197 }, { 5000, 655 }, { 5000, 819 }, { 8000, 1311 } }, "5000:9.99,12.50;8000:20.00;" },
		{ { { 0, 100 } }, "" },
		{ {}, "" },
		// a negative network time keeps its sign; a group that comes back after group 0 continues
		{ { { 3, uint32(-32768) }, { 0, 1 }, { 3, 655360 } }, "3:-500.00,10000.00;" },
	};
	for (const Case_t &c : rgCases) {
		std::string sRaw;
		for (const NetworkTestSample_t &s : c.samples)
			for (uint32 un : { s.m_unGroup, s.m_unNetworkTime })
				for (int b = 0; b < 4; ++b)
					sRaw.push_back(char(un >> (8 * b)));
		const std::string sExpected =
			std::to_string(Crc32OfBuffer(sRaw.data(), int32(sRaw.size()))) + "=" + c.pszText;
		EXPECT_EQ(BuildNetworkTestData(c.samples.data(), int(c.samples.size())), sExpected);
	}
	// The CRC itself against a known value: CRC-32 of "123456789" is 0xCBF43926.
	EXPECT_EQ(Crc32OfBuffer("123456789", 9), 0xCBF43926u);
}

TEST(StreamFiles, PersonalizationFileName)
{
	EXPECT_EQ(ControllerPersonalizationFileName(0x1234, 0xab), "controller_personalization_0x1234_0x00ab.bin");
	EXPECT_EQ(ControllerPersonalizationFileName(0, 0xFFFF), "controller_personalization_0x0000_0xffff.bin");
}

std::string RawVideoPacket(uint32 unWidth, uint32 unHeight, uint64 cubPicture, int nLengthByte = -1)
{
	CVideoFormat format;
	format.set_format(k_EVideoFormatYV12);
	format.set_width(unWidth);
	format.set_height(unHeight);
	const std::string sFormat = format.SerializeAsString();
	std::string s;
	s.push_back(char(nLengthByte >= 0 ? nLengthByte : int(sFormat.size())));
	s += sFormat;
	s.append(size_t(cubPicture), '\x10');
	return s;
}

TEST(RawVideo, SizeChecks)
{
	struct Case_t
	{
		const char *pszName;
		std::string sPacket;
		bool bAccepted;
		uint64 cubPicture;
	};
	const Case_t rgCases[] = {
		{ "640x480 exact", RawVideoPacket(640, 480, 460800), true, 460800 },
		{ "640x480 one short", RawVideoPacket(640, 480, 460799), false, 0 },
		{ "640x480 with excess", RawVideoPacket(640, 480, 460900), true, 460800 },
		{ "odd size halves round down", RawVideoPacket(3, 3, 9 + 2), true, 11 },
		{ "width 0", RawVideoPacket(0, 480, 1000), false, 0 },
		{ "height 0", RawVideoPacket(640, 0, 1000), false, 0 },
		// 65536 x 65536 is 2^32: wraps to 0 in 32 bits and must not pass with a tiny picture
		{ "product overflows 32 bits", RawVideoPacket(65536, 65536, 16), false, 0 },
		{ "largest sizes", RawVideoPacket(0xFFFFFFFF, 0xFFFFFFFF, 16), false, 0 },
		{ "length byte past the end is cut", RawVideoPacket(2, 2, 0, 200), false, 0 },
		{ "empty packet", std::string(), false, 0 },
		{ "format without required field", Bytes({ 0x02, 0x10, 0x02, 0x00, 0x00 }), false, 0 },
	};
	for (const Case_t &c : rgCases) {
		RawVideoPicture_t picture;
		EXPECT_EQ(BParseRawVideoPacket(c.sPacket.data(), c.sPacket.size(), &picture), c.bAccepted) << c.pszName;
		if (c.bAccepted) {
			EXPECT_EQ(picture.m_cubPicture, c.cubPicture) << c.pszName;
			EXPECT_EQ(picture.m_pubPicture, reinterpret_cast<const uint8 *>(c.sPacket.data()) + 1 + uint8(c.sPacket[0]));
		}
	}
	EXPECT_EQ(RawVideoPictureSize(65536, 65536), (uint64(1) << 32) + 2 * (uint64(1) << 30));
}

TEST(RawAudio, MicrophoneCodecData)
{
	const std::string sRaw = BuildMicrophoneCodecData(k_EStreamAudioCodecRaw, 48000, 1);
	EXPECT_EQ(sRaw, Bytes({ 0x08, 0x01, 0x10, 0x80, 0xF7, 0x02, 0x18, 0x01 }));
	CAudioFormat format;
	ASSERT_TRUE(BParseRawAudioCodecData(sRaw, &format));
	EXPECT_EQ(format.frequency(), 48000u);
	EXPECT_EQ(format.channels(), 1u);
	EXPECT_TRUE(BuildMicrophoneCodecData(k_EStreamAudioCodecOpus, 48000, 2).empty());
	EXPECT_FALSE(BParseRawAudioCodecData(Bytes({ 0x10, 0x01 }), &format)); // no format
}

TEST(RawImages, IconCursorAndGammaChecks)
{
	struct Case_t
	{
		int32 nWidth, nHeight;
		uint64 cubImage;
		bool bValid;
	};
	const Case_t rgCases[] = {
		{ 2, 2, 15, false }, { 2, 2, 16, true }, { 2, 2, 17, true }, { 0, 2, 16, false }, { 2, 0, 0, false },
		{ 0, 0, 0, false }, { -1, 2, 16, false }, { 2, -1, 16, false }, { -2147483647 - 1, -2147483647 - 1, 0, false },
		// 65536 x 16384 x 4 is 2^32: wraps to 0 in 32 bits
		{ 65536, 16384, 0, false }, { 65536, 16384, uint64(1) << 32, true },
		{ 2147483647, 2147483647, ~uint64(0) >> 2, false },
	};
	for (const Case_t &c : rgCases) {
		EXPECT_EQ(BRawImageSizeValid(c.nWidth, c.nHeight, c.cubImage), c.bValid) << c.nWidth << "x" << c.nHeight << " " << c.cubImage;
	}
	CSetCursorImageMsg cursor;
	cursor.set_cursor_id(1);
	cursor.set_width(2);
	cursor.set_height(2);
	cursor.set_image(std::string(15, '\0'));
	EXPECT_FALSE(BSetCursorImageMsgValid(cursor));
	cursor.mutable_image()->push_back('\0');
	EXPECT_TRUE(BSetCursorImageMsgValid(cursor));
	CSetIconMsg icon;
	EXPECT_FALSE(BSetIconMsgValid(icon)); // zero-size icons are dropped

	for (size_t cub : { size_t(0), size_t(1535), size_t(1536), size_t(1537), size_t(3072) }) {
		CSetGammaRampMsg gamma;
		gamma.set_gamma_ramp(std::string(cub, '\x7F'));
		EXPECT_EQ(BGammaRampValid(gamma), cub == 1536) << cub;
	}
	EXPECT_FALSE(BGammaRampValid(CSetGammaRampMsg()));
}

// A discovery ping request frame payload (after the type byte).
std::string PingPayload(const CDiscoveryPingRequest &request, const std::string &sTrailer = std::string())
{
	const std::string sBody = request.SerializeAsString();
	const int32 n = int32(sBody.size());
	std::string s(reinterpret_cast<const char *>(&n), 4);
	return s + sBody + sTrailer;
}

TEST(DiscoveryPing, ReplyPaddingAndCap)
{
	const uint32 k_cubHeader = 13;
	CDiscoveryPingRequest request;
	request.set_sequence(7);
	std::string sPayload = PingPayload(request, "ignored");
	std::string sReply;
	ASSERT_TRUE(BBuildDiscoveryPingReply(sPayload.data(), uint32(sPayload.size()), 40, k_cubHeader, 1472, &sReply));
	ASSERT_GE(sReply.size(), 5u);
	EXPECT_EQ(uint8(sReply[0]), k_EStreamDiscoveryPingResponse);
	int32 nLength;
	std::memcpy(&nLength, sReply.data() + 1, 4);
	ASSERT_EQ(size_t(nLength), sReply.size() - 5); // no padding
	CDiscoveryPingResponse response;
	ASSERT_TRUE(response.ParseFromArray(sReply.data() + 5, nLength));
	EXPECT_TRUE(response.has_sequence() && response.has_packet_size_received());
	EXPECT_EQ(response.sequence(), 7u);
	EXPECT_EQ(response.packet_size_received(), 40u);

	struct Case_t
	{
		uint32 cubRequested, cubLimit, cubPacket;
	};
	// requested size -> packet size (header + reply frame); never above the packet limit
	const Case_t rgCases[] = { { 1200, 1472, 1200 }, { 1472, 1472, 1472 }, { 1473, 1472, 1472 }, { 65000, 1472, 1472 },
		{ 0xFFFFFFFF, 1024, 1024 }, { 1200, 1024, 1024 } };
	for (const Case_t &c : rgCases) {
		request.set_packet_size_requested(c.cubRequested);
		sPayload = PingPayload(request);
		ASSERT_TRUE(BBuildDiscoveryPingReply(sPayload.data(), uint32(sPayload.size()), 60, k_cubHeader, c.cubLimit, &sReply));
		EXPECT_EQ(k_cubHeader + sReply.size(), c.cubPacket) << c.cubRequested;
		std::memcpy(&nLength, sReply.data() + 1, 4);
		EXPECT_EQ(sReply.find_first_not_of('\xFE', 5 + size_t(nLength)), std::string::npos);
	}
	// Asking for less than the bare reply adds nothing and cuts nothing.
	request.set_packet_size_requested(5);
	sPayload = PingPayload(request);
	ASSERT_TRUE(BBuildDiscoveryPingReply(sPayload.data(), uint32(sPayload.size()), 60, k_cubHeader, 1472, &sReply));
	std::memcpy(&nLength, sReply.data() + 1, 4);
	EXPECT_EQ(sReply.size(), 5 + size_t(nLength));

	// Bad length prefixes and bodies get no reply.
	const std::string rgBad[] = { std::string(), Bytes({ 1, 0, 0 }), Bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x01 }),
		Bytes({ 3, 0, 0, 0, 0x08, 0x01 }), Bytes({ 2, 0, 0, 0, 0xFF, 0xFF }) };
	for (const std::string &sBad : rgBad)
		EXPECT_FALSE(BBuildDiscoveryPingReply(sBad.data(), uint32(sBad.size()), 20, k_cubHeader, 1472, &sReply)) << sBad.size();
}

TEST(DiscoveryPing, AnsweredOnlyToTheHostAddress)
{
	CIPAddress host, other, mapped;
	host.SetIPv4(0x7F000002);
	other.SetIPv4(0x7F000003);
	uint8 rgubMapped[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 2 };
	mapped.SetIPv6(rgubMapped);
	const CIPAndPort adrHost(host, 27031);
	EXPECT_TRUE(BShouldAnswerDiscoveryPing(CIPAndPort(host, 27031), adrHost));
	EXPECT_TRUE(BShouldAnswerDiscoveryPing(CIPAndPort(host, 40000), adrHost));
	EXPECT_TRUE(BShouldAnswerDiscoveryPing(CIPAndPort(mapped, 27031), adrHost));
	EXPECT_TRUE(BShouldAnswerDiscoveryPing(adrHost, CIPAndPort(mapped, 27031)));
	EXPECT_FALSE(BShouldAnswerDiscoveryPing(CIPAndPort(other, 27031), adrHost));
	rgubMapped[15] = 3;
	mapped.SetIPv6(rgubMapped);
	EXPECT_FALSE(BShouldAnswerDiscoveryPing(CIPAndPort(mapped, 27031), adrHost));
}

TEST(RecordedInput, ReplayRefusesTypeThatDoesNotMatchItsMember)
{
	CRecordedInput entry;
	int nType = -1;
	entry.mutable_mouse_down()->set_button(k_EStreamMouseButtonLeft);
	// The default type (1, authentication request) does not match a mouse-down member.
	EXPECT_EQ(GetRecordedInputMessageToSend(entry, &nType), nullptr);
	for (EStreamControlMessage eType : { k_EStreamControlAuthenticationRequest, k_EStreamControlAuthenticationResponse,
			 k_EStreamControlClientHandshake, k_EStreamControlServerHandshake, k_EStreamControlInputMouseUp }) {
		entry.set_type(eType);
		EXPECT_EQ(GetRecordedInputMessageToSend(entry, &nType), nullptr) << eType;
	}
	entry.set_type(k_EStreamControlInputMouseDown);
	EXPECT_EQ(GetRecordedInputMessageToSend(entry, &nType), &entry.mouse_down());
	EXPECT_EQ(nType, k_EStreamControlInputMouseDown);

	entry.mutable_hid()->set_data("x");
	entry.set_type(k_EStreamControlRemoteHID);
	EXPECT_EQ(GetRecordedInputMessageToSend(entry, &nType), &entry.hid());
	EXPECT_EQ(nType, k_EStreamControlRemoteHID);

	// Every member has its one type.
	const struct { CRecordedInput::DataCase eCase; int nType; } rgMembers[] = {
		{ CRecordedInput::kFingerDown, 117 }, { CRecordedInput::kFingerMotion, 118 }, { CRecordedInput::kFingerUp, 119 },
		{ CRecordedInput::kMouseMotion, 54 }, { CRecordedInput::kMouseWheel, 55 }, { CRecordedInput::kMouseDown, 56 },
		{ CRecordedInput::kMouseUp, 57 }, { CRecordedInput::kKeyDown, 58 }, { CRecordedInput::kKeyUp, 59 },
		{ CRecordedInput::kText, 109 }, { CRecordedInput::kHid, 106 }, { CRecordedInput::DATA_NOT_SET, 0 },
	};
	for (const auto &m : rgMembers)
		EXPECT_EQ(RecordedInputTypeForMember(m.eCase), m.nType) << m.eCase;
}

TEST(ProfileLocations, OnlyNamedPlaceholdersAreFilled)
{
	std::string sURL;
	EXPECT_TRUE(BExpandMiniProfileLocation("https://p.example/miniprofile/%u/json", 42, &sURL));
	EXPECT_EQ(sURL, "https://p.example/miniprofile/42/json");
	EXPECT_TRUE(BExpandMiniProfileLocation("https://p.example/fixed", 42, &sURL));
	EXPECT_EQ(sURL, "https://p.example/fixed");

	const std::string sHash = Bytes({ 0xAB, 0x01, 0xFF });
	EXPECT_TRUE(BExpandAvatarLocation("https://a.example/%s_full.jpg", sHash, &sURL));
	EXPECT_EQ(sURL, "https://a.example/ab01ff_full.jpg");
	EXPECT_TRUE(BExpandAvatarLocation("https://a.example/%.2s/%s_full.jpg", sHash, &sURL));
	EXPECT_EQ(sURL, "https://a.example/ab/ab01ff_full.jpg");
	EXPECT_TRUE(BExpandAvatarLocation("https://a.example/%s_full.jpg", std::string(25, '\x11'), &sURL));
	EXPECT_EQ(sURL, "https://a.example/" + std::string(40, '1') + "_full.jpg");

	// Anything else with a "%" is refused and never reaches a formatter.
	for (const char *psz : { "https://p.example/%n/json", "https://p.example/%s%s%s%s/json", "https://p.example/%u/json%n",
			 "https://p.example/%d/json", "https://p.example/%u", "%%u/json", "https://p.example/%u/json/%u/json" }) {
		EXPECT_FALSE(BMiniProfileLocationTemplateValid(psz)) << psz;
		EXPECT_FALSE(BExpandMiniProfileLocation(psz, 1, &sURL)) << psz;
	}
	for (const char *psz : { "https://a.example/%u/json", "https://a.example/%s", "https://a.example/%.2s_full.jpg",
			 "https://a.example/%p_full.jpg", "https://a.example/%s_full.jpg%s" }) {
		EXPECT_FALSE(BAvatarLocationTemplateValid(psz)) << psz;
		EXPECT_FALSE(BExpandAvatarLocation(psz, sHash, &sURL)) << psz;
	}
	EXPECT_TRUE(BMiniProfileLocationTemplateValid("https://p.example/%u/json"));
	EXPECT_TRUE(BAvatarLocationTemplateValid("https://a.example/%.2s/%s_full.jpg"));
}

} // namespace
