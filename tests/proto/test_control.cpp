// The control-message table over every type byte and every session state, and the names of
// message types per channel.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/proto/streammessages.h"

namespace {

// Types the dispatcher takes outside the set-up states (written down from the dispatch rules).
const std::set<int> k_setSessionHandled = {
	50, 51, 52, 53, 63, 64, 65, 67, 68, 69, 74, 81, 82, 87, 89, 90, 94, 98, 99, 100, 103, 105, 110, 112,
	114, 116, 120, 121, 126, 127, 128, 130, 131, 132, 133, 134, 135, 136, 137, 138, 145, 146, 147,
};
const std::set<int> k_setObsolete = { 60, 61, 62, 71, 75, 76, 77, 78, 88, 93, 95, 96, 97, 101, 139, 140, 141, 142 };
const std::set<int> k_setToHost = { 1, 5, 6, 8, 54, 55, 56, 57, 58, 59, 66, 70, 80, 83, 102, 104, 107, 108, 109, 111,
	113, 115, 117, 118, 119, 122, 123, 124, 125, 129, 148 };
const std::set<int> k_setBoth = { 4, 9, 99, 106, 137 };

bool ExpectedAccepted(int nType, int nState)
{
	switch (nState) {
	case k_nStreamSessionStateHandshake: return nType == 7;
	case k_nStreamSessionStateAuthenticating: return nType == 2;
	case k_nStreamSessionStateNegotiating: return nType == 3 || nType == 4;
	default: return k_setSessionHandled.count(nType) == 1;
	}
}

TEST(StreamControlTable, EveryTypeByteInEveryState)
{
	for (int nType = 0; nType < 256; ++nType) {
		const StreamControlMessageInfo_t &info = GetStreamControlMessageInfo(uint8(nType));
		EXPECT_EQ(info.m_nType, nType);
		EXPECT_EQ(info.m_bDefined, EStreamControlMessage_IsValid(nType)) << nType;
		const bool bClear = nType == 1 || nType == 2 || nType == 6 || nType == 7;
		EXPECT_EQ(info.m_bEncrypted, !bClear) << nType;
		EXPECT_EQ(BStreamControlMessageIsClear(nType), bClear) << nType;
		EXPECT_EQ(info.m_bLogged, nType != 63) << nType;
		EXPECT_EQ(info.m_bHandledWithoutParsing, nType == 114 || nType == 130 || nType == 131) << nType;
		const EStreamControlArrival eArrival = nType == 9 ? k_EStreamControlArrivalDrop
			: nType == 106                          ? k_EStreamControlArrivalToPlayer
			                                        : k_EStreamControlArrivalQueue;
		EXPECT_EQ(info.m_eArrival, eArrival) << nType;

		// A class exists for every defined type except the marker and the obsolete ones.
		const bool bHasClass = info.m_bDefined && nType != 15 && !k_setObsolete.count(nType);
		EXPECT_EQ(info.m_pszClass != nullptr, bHasClass) << nType;
		EXPECT_EQ(GetStreamControlMessageDescriptor(nType) != nullptr, bHasClass) << nType;
		if (bHasClass) {
			EXPECT_EQ(GetStreamControlMessageDescriptor(nType)->name(), info.m_pszClass) << nType;
			ASSERT_NE(GetStreamControlMessagePrototype(nType), nullptr) << nType;
			EXPECT_EQ(GetStreamControlMessagePrototype(nType)->GetDescriptor()->name(), info.m_pszClass);
		}

		EStreamControlDirection eDirection = k_EStreamControlDirectionNone;
		if (k_setBoth.count(nType))
			eDirection = k_EStreamControlDirectionBoth;
		else if (k_setToHost.count(nType))
			eDirection = k_EStreamControlDirectionToHost;
		else if (bHasClass && nType != 143 && nType != 144)
			eDirection = k_EStreamControlDirectionToClient;
		EXPECT_EQ(info.m_eDirection, eDirection) << nType;

		for (int nState = 0; nState < k_nStreamSessionStateCount; ++nState)
			EXPECT_EQ(BStreamControlMessageAccepted(nType, nState), ExpectedAccepted(nType, nState))
				<< "type " << nType << " state " << nState;
	}
	EXPECT_FALSE(BStreamControlMessageAccepted(7, -1));
	EXPECT_FALSE(BStreamControlMessageAccepted(7, k_nStreamSessionStateCount));
	EXPECT_FALSE(BStreamControlMessageAccepted(-1, k_nStreamSessionStateStreaming));
	EXPECT_FALSE(BStreamControlMessageAccepted(256, k_nStreamSessionStateStreaming));
}

TEST(StreamControlTable, ClassesServingTwoNumbers)
{
	EXPECT_STREQ(GetStreamControlMessageInfo(50).m_pszClass, "CStartAudioDataMsg");
	EXPECT_STREQ(GetStreamControlMessageInfo(107).m_pszClass, "CStartAudioDataMsg");
	EXPECT_STREQ(GetStreamControlMessageInfo(51).m_pszClass, "CStopAudioDataMsg");
	EXPECT_STREQ(GetStreamControlMessageInfo(108).m_pszClass, "CStopAudioDataMsg");
	EXPECT_STREQ(GetStreamControlMessageInfo(148).m_pszClass, "CStreamVideoOverflowMsg");
}

struct NameCase_t
{
	int nChannel, nType;
	const char *pszName;
};

TEST(StreamMessageTypeName, ByChannel)
{
	const NameCase_t rgCases[] = {
		{ 0, 1, "k_EStreamDiscoveryPingRequest" },
		{ 0, 2, "k_EStreamDiscoveryPingResponse" },
		{ 0, 3, "UNKNOWN" },
		{ 1, 9, "k_EStreamControlKeepAlive" },
		{ 1, 15, "k_EStreamControl_LAST_SETUP_MESSAGE" },
		{ 1, 63, "k_EStreamControlShowCursor" },
		{ 1, 71, "k_EStreamControlGamepadRumble_OBSOLETE" },
		{ 1, 148, "k_EStreamControlVideoOverflow" },
		{ 1, 0, "UNKNOWN" },
		{ 1, 10, "UNKNOWN" },
		{ 1, 72, "UNKNOWN" },
		{ 1, 149, "UNKNOWN" },
		{ 1, 255, "UNKNOWN" },
		{ 2, 1, "k_EStreamStatsFrameEvents" },
		{ 2, 6, "k_EStreamStatsLogUploadComplete" },
		{ 2, 7, "UNKNOWN" },
		{ 3, 1, "k_EStreamDataPacket" },
		{ 3, 2, "k_EStreamDataLost" },
		{ 3, 9, "UNKNOWN" },
		{ 31, 2, "k_EStreamDataLost" },
		{ -1, 1, "k_EStreamDataPacket" },
		{ 200, 1, "k_EStreamDataPacket" },
	};
	for (const NameCase_t &c : rgCases)
		EXPECT_STREQ(GetStreamMessageTypeName(c.nChannel, c.nType), c.pszName) << c.nChannel << "/" << c.nType;
}

} // namespace
