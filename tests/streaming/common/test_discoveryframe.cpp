// The discovery frame codec: the protocol's 30-byte example made byte for byte by the codec and
// by python's struct module, read back, and the frames the codec must refuse or accept.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kelvomessages_remoteclient_discovery.pb.h"
#include "streaming/common/discoveryframe.h"

namespace
{
std::string Hex(const std::string &s)
{
	static const char k_rgch[] = "0123456789abcdef";
	std::string sHex;
	for (unsigned char ch : s) {
		sHex += k_rgch[ch >> 4];
		sHex += k_rgch[ch & 15];
	}
	return sHex;
}

std::string RunOutput(const std::string &sCommand)
{
	std::string sOut;
	FILE *p = popen(sCommand.c_str(), "r");
	if (!p)
		return sOut;
	char rgch[512];
	size_t cch;
	while ((cch = fread(rgch, 1, sizeof(rgch), p)) > 0)
		sOut.append(rgch, cch);
	pclose(p);
	return sOut;
}

const char k_szExample[] = "ffffffff214c5fa00c0000000888ef99abc5e88c9111100002000000" "0807";

TEST(DiscoveryFrame, ExampleByteForByte)
{
	CMsgRemoteClientBroadcastHeader header;
	header.set_client_id(0x1122334455667788ull);
	header.set_msg_type(k_ERemoteClientBroadcastMsgDiscovery);
	CMsgRemoteClientBroadcastDiscovery body;
	body.set_seq_num(7);
	std::string sFrame;
	ASSERT_TRUE(BBuildDiscoveryFrame(header, body, &sFrame));
	EXPECT_EQ(sFrame.size(), 30u);
	EXPECT_EQ(Hex(sFrame), k_szExample);

	// Python, from the layout alone: struct for the integers, the varints by hand.
	const std::string sPython = RunOutput(
		"/usr/bin/python3 -c '"
		"import struct\n"
		"def varint(n):\n"
		"    out = b\"\"\n"
		"    while True:\n"
		"        b = n & 0x7f\n"
		"        n >>= 7\n"
		"        if n:\n"
		"            out += bytes([b | 0x80])\n"
		"        else:\n"
		"            return out + bytes([b])\n"
		"header = b\"\\x08\" + varint(0x1122334455667788) + b\"\\x10\\x00\"\n"
		"body = b\"\\x08\" + varint(7)\n"
		"frame = struct.pack(\"<III\", 0xFFFFFFFF, 0xA05F4C21, len(header)) + header + struct.pack(\"<I\", len(body)) + body\n"
		"print(frame.hex())'");
	EXPECT_EQ(sPython, std::string(k_szExample) + "\n");

	CMsgRemoteClientBroadcastHeader parsed;
	const uint8 *pubBody = nullptr;
	uint32 cubBody = 0;
	ASSERT_TRUE(BParseDiscoveryFrame(sFrame.data(), sFrame.size(), &parsed, &pubBody, &cubBody));
	EXPECT_EQ(parsed.client_id(), 0x1122334455667788ull);
	EXPECT_TRUE(parsed.has_msg_type());
	ASSERT_EQ(cubBody, 2u);
	EXPECT_EQ(pubBody, reinterpret_cast<const uint8 *>(sFrame.data()) + 28);

	// An empty body still gets its length field.
	ASSERT_TRUE(BBuildDiscoveryFrame(header, CMsgRemoteDeviceAuthorizationCancelRequest(), &sFrame));
	EXPECT_EQ(Hex(sFrame.substr(sFrame.size() - 4)), "00000000");
}

TEST(DiscoveryFrame, RefusedAndAcceptedFrames)
{
	CMsgRemoteClientBroadcastHeader header;
	header.set_client_id(5);
	header.set_msg_type(k_ERemoteClientBroadcastMsgStatus);
	CMsgRemoteClientBroadcastStatus status;
	status.set_hostname("h");
	std::string sGood;
	ASSERT_TRUE(BBuildDiscoveryFrame(header, status, &sGood));
	const size_t cubHeader = header.ByteSizeLong();
	const std::string sHeaderOnly = sGood.substr(0, 12 + cubHeader);
	auto withH = [&](uint32 n) {
		std::string s = sGood;
		for (int i = 0; i < 4; ++i)
			s[8 + i] = char(uint8(n >> (8 * i)));
		return s;
	};
	CMsgRemoteClientBroadcastHeader zero;
	zero.set_client_id(0);
	zero.set_msg_type(k_ERemoteClientBroadcastMsgStatus);
	std::string sZero;
	ASSERT_TRUE(BBuildDiscoveryFrame(zero, status, &sZero));
	const struct
	{
		std::string sName, sFrame;
		bool bValid;
		uint32 cubBody;
	} k_rgCases[] = {
		{ "whole frame", sGood, true, uint32(status.ByteSizeLong()) },
		{ "ends after the header", sHeaderOnly, true, 0 },
		{ "body length 0", sHeaderOnly + std::string(4, '\0'), true, 0 },
		{ "11 bytes", sGood.substr(0, 11), false, 0 },
		{ "empty", "", false, 0 },
		{ "wrong marker", "\xff\xff\xff\xfe" + sGood.substr(4), false, 0 },
		{ "wrong magic", sGood.substr(0, 4) + "\x21\x4c\x5f\xa1" + sGood.substr(8), false, 0 },
		{ "H = 0", withH(0), false, 0 },
		{ "H = 0x80000000", withH(0x80000000u), false, 0 },
		{ "H past the end", withH(uint32(sGood.size() - 11)), false, 0 },
		{ "1 byte after the header", sHeaderOnly + "\x01", false, 0 },
		{ "3 bytes after the header", sHeaderOnly + std::string(3, '\0'), false, 0 },
		{ "a byte past B", sGood + std::string(1, '\0'), false, 0 },
		{ "client id 0", sZero, false, 0 },
	};
	for (const auto &c : k_rgCases) {
		CMsgRemoteClientBroadcastHeader parsed;
		const uint8 *pubBody = nullptr;
		uint32 cubBody = 99;
		EXPECT_EQ(BParseDiscoveryFrame(c.sFrame.data(), c.sFrame.size(), &parsed, &pubBody, &cubBody), c.bValid) << c.sName;
		if (c.bValid) {
			EXPECT_EQ(cubBody, c.cubBody) << c.sName;
			EXPECT_EQ(parsed.client_id(), 5u) << c.sName;
		}
	}
	const uint8 *pubBody = nullptr;
	uint32 cubBody = 0;
	EXPECT_FALSE(BParseDiscoveryFrame(nullptr, 16, &header, &pubBody, &cubBody));
}
} // namespace
