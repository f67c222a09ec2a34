// Validity, limits and name lookup of the player-side enumerations, against a table written
// down from their description: member count (distinct numbers), first and last member, numbers
// that follow a gap (valid) and numbers inside gaps (invalid).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "controller_config_enums.pb.h"
#include "kelvomessages_hiddevices.pb.h"
#include "kelvomessages_virtualcontroller.pb.h"

namespace {

struct EnumCase_t
{
	const char *pszEnum;
	bool (*pfnIsValid)(int);
	int nMin, nMax, nArraySize;
	int cNumbers; // distinct member numbers
	std::string sFirstName, sLastName;
	const std::string &(*pfnFirstName)();
	const std::string &(*pfnLastName)();
	bool (*pfnParseFirst)(const std::string &, int *);
	std::vector<int> valid, invalid;
	const std::string &(*pfnName)(int);
	bool (*pfnParse)(const std::string &, int *); // leaves *pn alone on failure
};

// One row per enumeration; the generated constants and functions are named after it.
#define ENUM_ROW(E, count, first, last, ...) \
	{ #E, &E##_IsValid, E##_MIN, E##_MAX, E##_ARRAYSIZE, count, first, last, \
	  [] () -> const std::string & { return E##_Name(E##_MIN); }, \
	  [] () -> const std::string & { return E##_Name(E##_MAX); }, \
	  [](const std::string &s, int *pn) { E e = E##_MAX; const bool b = E##_Parse(s, &e); *pn = e; return b; }, \
	  __VA_ARGS__, \
	  [](int n) -> const std::string & { return E##_Name(E(n)); }, \
	  [](const std::string &s, int *pn) { E e = E##_MIN; const bool b = E##_Parse(s, &e); if (b) *pn = e; return b; } }

struct Limits_t
{
	int nMin, nMax;
};

// Written down from the description: MIN and MAX of each enumeration.
const std::pair<const char *, Limits_t> k_rgLimits[] = {
	{ "EHIDDeviceLocation", { 0, 3 } }, { "EHIDDeviceDisconnectMethod", { 0, 3 } }, { "EInputMode", { 0, 3 } },
	{ "EMouseMode", { 0, 4 } }, { "EControllerElementType", { -1, 35 } }, { "EControllerStyle", { 0, 100 } },
	{ "ECceResult", { 1, 12250 } }, { "EGameActionBindingType", { 0, 3 } }, { "EControllerSource", { 0, 19 } },
	{ "EControllerSourceMode", { 0, 30 } }, { "EControllerModeInput", { 0, 88 } }, { "EControllerActivationType", { 0, 9 } },
	{ "EControllerAction", { 0, 74 } }, { "EHIDKeyboardKey", { 0, 115 } }, { "EMouseControl", { 0, 7 } },
	{ "EGamepadButton", { 0, 26 } }, { "EControllerLEDSetting", { 0, 3 } }, { "EControllerPresetType", { 32765, 32767 } },
	{ "EControllerSetting", { 0, 165 } }, { "EDeviceSupportFlowState", { 0, 2 } }, { "ETestingStep", { 0, 42 } },
	{ "EFlickStickSnapAngles", { 0, 5 } }, { "EControllerDigitalInput", { -1, 70 } }, { "EFunctionCurveType", { 0, 6 } },
};

const EnumCase_t k_rgEnums[] = {
	ENUM_ROW(EHIDDeviceLocation, 3, "k_EDeviceLocationLocal", "k_EDeviceLocationAny", { 0, 2, 3 }, { -1, 1, 4 }),
	ENUM_ROW(EHIDDeviceDisconnectMethod, 4, "k_EDeviceDisconnectMethodUnknown", "k_EDeviceDisconnectMethodOutputReport", { 0, 3 }, { -1, 4 }),
	ENUM_ROW(EInputMode, 4, "k_EInputModeUnknown", "k_EInputModeMouseAndController", { 0, 3 }, { -1, 4 }),
	ENUM_ROW(EMouseMode, 5, "k_EMouseModeUnknown", "k_EMouseModeRelative", { 0, 1, 4 }, { -1, 5 }),
	ENUM_ROW(EControllerElementType, 37, "k_EControllerElementTypeNone", "k_EControllerElementTypeMax", { -1, 35 }, { -2, 36 }),
	ENUM_ROW(EControllerStyle, 10, "k_eControllerStyle_Unknown", "k_eControllerStyle_Handheld", { 0, 7, 50, 100 }, { -1, 8, 49, 51, 99, 101 }),
	ENUM_ROW(ECceResult, 32, "k_ECceResult_Ok", "k_ECceResult_InvalidValueActionSetName",
		{ 1, 2, 12000, 12002, 12100, 12108, 12150, 12152, 12160, 12163, 12200, 12209, 12250 },
		{ 0, 3, 11999, 12003, 12099, 12109, 12149, 12153, 12159, 12164, 12199, 12210, 12249, 12251 }),
	ENUM_ROW(EGameActionBindingType, 4, "k_EGameActionBindingType_StickPadGyro", "k_EGameActionBindingType_Count", { 0, 3 }, { -1, 4 }),
	ENUM_ROW(EControllerSource, 20, "k_EControllerSource_None", "k_EControllerSource_Count", { 0, 19 }, { -1, 20 }),
	ENUM_ROW(EControllerSourceMode, 31, "k_EControllerSourceMode_None", "k_EControllerSourceMode_Count", { 0, 30 }, { -1, 31 }),
	ENUM_ROW(EControllerModeInput, 89, "k_EControllerModeInput_None", "k_EControllerModeInput_Count", { 0, 88 }, { -1, 89 }),
	ENUM_ROW(EControllerActivationType, 10, "k_EControllerActivationType_None", "k_EControllerActivationType_Count", { 0, 9 }, { -1, 10 }),
	ENUM_ROW(EControllerAction, 75, "k_EControllerAction_Change_Preset", "k_EControllerAction_Count", { 0, 74 }, { -1, 75 }),
	ENUM_ROW(EHIDKeyboardKey, 114, "k_EHIDKeyboardKey_Invalid", "k_EHIDKeyboardKey_AfterLast", { 0, 3, 4, 99, 115 }, { -1, 1, 2, 116 }),
	ENUM_ROW(EMouseControl, 8, "k_EMouseControl_Button_Left", "k_EMouseControl_Count", { 0, 7 }, { -1, 8 }),
	ENUM_ROW(EGamepadButton, 27, "k_EGamepadButton_BeforeFirst", "k_EGamepadButton_AfterLast", { 0, 26 }, { -1, 27 }),
	ENUM_ROW(EControllerLEDSetting, 4, "k_EControllerLEDSettingDefault", "k_EControllerLEDSettingType_Count", { 0, 3 }, { -1, 4 }),
	ENUM_ROW(EControllerPresetType, 3, "k_EControllerPresetType_Previous", "k_EControllerPresetType_None",
		{ 32765, 32767 }, { 0, 32764, 32768 }),
	ENUM_ROW(EControllerSetting, 166, "k_EControllerSettingLeftTrackpadMode", "k_EControllerSettingCount", { 0, 165 }, { -1, 166 }),
	ENUM_ROW(EDeviceSupportFlowState, 3, "k_EDeviceSupportFlowStateIdle", "k_EDeviceSupportFlowStateTesting", { 0, 2 }, { -1, 3 }),
	ENUM_ROW(ETestingStep, 43, "k_TestingStarted", "k_TestingAborted", { 0, 42 }, { -1, 43 }),
	ENUM_ROW(EFlickStickSnapAngles, 6, "k_EFlickStickSnapAngles_NoSnap", "k_EFlickStickSnapAngles_ForwardOnly", { 0, 5 }, { -1, 6 }),
	ENUM_ROW(EControllerDigitalInput, 72, "k_EControllerDigitalInput_ButtonNone", "k_EControllerDigitalInput_Count", { -1, 70 }, { -2, 71 }),
	ENUM_ROW(EFunctionCurveType, 7, "k_EFunctionCurveType_None", "k_EFunctionCurveType_Count", { 0, 6 }, { -1, 7 }),
};

TEST(PlayerSchemaEnums, LimitsValidityAndNamesOfEveryEnumeration)
{
	ASSERT_EQ(std::size(k_rgEnums), std::size(k_rgLimits));
	for (size_t i = 0; i < std::size(k_rgEnums); ++i) {
		const EnumCase_t &e = k_rgEnums[i];
		SCOPED_TRACE(e.pszEnum);
		EXPECT_STREQ(e.pszEnum, k_rgLimits[i].first);
		EXPECT_EQ(e.nMin, k_rgLimits[i].second.nMin);
		EXPECT_EQ(e.nMax, k_rgLimits[i].second.nMax);
		EXPECT_EQ(e.nArraySize, e.nMax + 1);
		int cValid = 0;
		for (int n = e.nMin - 3; n <= e.nMax + 3; ++n)
			cValid += e.pfnIsValid(n);
		EXPECT_EQ(cValid, e.cNumbers);
		EXPECT_TRUE(e.pfnIsValid(e.nMin));
		EXPECT_TRUE(e.pfnIsValid(e.nMax));
		for (int n : e.valid)
			EXPECT_TRUE(e.pfnIsValid(n)) << n;
		for (int n : e.invalid)
			EXPECT_FALSE(e.pfnIsValid(n)) << n;
		EXPECT_EQ(e.pfnFirstName(), e.sFirstName);
		EXPECT_EQ(e.pfnLastName(), e.sLastName);
		int n = 12345;
		EXPECT_TRUE(e.pfnParseFirst(e.sFirstName, &n));
		EXPECT_EQ(n, e.nMin);
		// Names are case-sensitive and need their prefix.
		std::string sUpper = e.sFirstName;
		for (char &ch : sUpper)
			ch = char(toupper((unsigned char)ch));
		EXPECT_FALSE(e.pfnParseFirst(sUpper, &n));
		EXPECT_FALSE(e.pfnParseFirst(e.sFirstName.substr(e.sFirstName.rfind('_') + 1), &n));
		EXPECT_FALSE(e.pfnParseFirst("", &n));
	}
}

// Every name of every enumeration, from the table written down from the description
// (playerschema_enum_names.txt): each parses to its number, each number names its first name,
// every valid number has a name in the table, and a name from another enumeration is refused.
TEST(PlayerSchemaEnums, EveryNameParsesToItsNumberAndEveryNumberHasItsName)
{
	std::ifstream f(std::string(KL_SOURCE_DIR) + "/tests/proto/playerschema_enum_names.txt");
	ASSERT_TRUE(f.good());
	std::map<std::string, std::vector<std::pair<int, std::string>>> mapNames;
	for (std::string sLine; std::getline(f, sLine);) {
		if (sLine.empty() || sLine[0] == '#')
			continue;
		std::istringstream ss(sLine);
		std::string sEnum, sName;
		int n = 0;
		ss >> sEnum >> n >> sName;
		mapNames[sEnum].emplace_back(n, sName);
	}
	ASSERT_EQ(mapNames.size(), std::size(k_rgEnums));
	size_t nNames = 0;
	for (const EnumCase_t &e : k_rgEnums) {
		SCOPED_TRACE(e.pszEnum);
		const auto &vecNames = mapNames[e.pszEnum];
		ASSERT_FALSE(vecNames.empty());
		std::map<int, std::string> mapFirst;
		for (const auto &[n, sName] : vecNames) {
			int nParsed = 12345;
			EXPECT_TRUE(e.pfnParse(sName, &nParsed)) << sName;
			EXPECT_EQ(nParsed, n) << sName;
			mapFirst.emplace(n, sName);
			++nNames;
		}
		for (const auto &[n, sName] : mapFirst)
			EXPECT_EQ(e.pfnName(n), sName) << n;
		EXPECT_EQ((int)mapFirst.size(), e.cNumbers);
		for (int n = e.nMin; n <= e.nMax; ++n)
			EXPECT_EQ(e.pfnIsValid(n), mapFirst.count(n) == 1) << n;
		// The first name of the next enumeration is not one of these.
		const EnumCase_t &other = &e == &k_rgEnums[std::size(k_rgEnums) - 1] ? k_rgEnums[0] : (&e)[1];
		int nUnchanged = 777;
		EXPECT_FALSE(e.pfnParse(other.sFirstName, &nUnchanged)) << other.sFirstName;
		EXPECT_EQ(nUnchanged, 777);
	}
	EXPECT_EQ(nNames, 785u);
}

TEST(PlayerSchemaEnums, NamedEdges)
{
	for (int n : { 0, 3, 115 })
		EXPECT_TRUE(EHIDKeyboardKey_IsValid(n)) << n;
	for (int n : { 1, 2, 116 })
		EXPECT_FALSE(EHIDKeyboardKey_IsValid(n)) << n;
	EXPECT_EQ(EHIDKeyboardKey_Name(k_EHIDKeyboardKey_A), "k_EHIDKeyboardKey_A");
	EXPECT_EQ(int(k_EHIDKeyboardKey_A), 4);
	EXPECT_EQ(int(k_EHIDKeyboardKey_Return), 40);
	EXPECT_EQ(int(k_EHIDKeyboardKey_Keypad_Period), 99);
	EXPECT_EQ(int(k_EHIDKeyboardKey_1), 30);
	EXPECT_EQ(int(k_EHIDKeyboardKey_0), 39);

	// Aliases: _Name gives the first-declared name, _Parse takes both.
	EXPECT_EQ(EControllerDigitalInput_Name(2), "k_EControllerDigitalInput_Button1");
	EXPECT_EQ(EControllerDigitalInput_Name(-1), "k_EControllerDigitalInput_ButtonNone");
	EControllerDigitalInput eInput = k_EControllerDigitalInput_Count;
	ASSERT_TRUE(EControllerDigitalInput_Parse("k_EControllerDigitalInput_ButtonY", &eInput));
	EXPECT_EQ(int(eInput), 2);
	ASSERT_TRUE(EControllerDigitalInput_Parse("k_EControllerDigitalInput_Button1", &eInput));
	EXPECT_EQ(int(eInput), 2);
	struct { const char *pszAlias; int n; } rgAliases[] = {
		{ "ButtonY", 2 }, { "ButtonB", 3 }, { "ButtonX", 4 }, { "ButtonA", 5 },
		{ "ButtonUp", 16 }, { "ButtonRight", 17 }, { "ButtonLeft", 18 }, { "ButtonDown", 19 },
	};
	for (const auto &a : rgAliases) {
		ASSERT_TRUE(EControllerDigitalInput_Parse(std::string("k_EControllerDigitalInput_") + a.pszAlias, &eInput)) << a.pszAlias;
		EXPECT_EQ(int(eInput), a.n) << a.pszAlias;
		EXPECT_NE(EControllerDigitalInput_Name(a.n), std::string("k_EControllerDigitalInput_") + a.pszAlias);
	}
	EXPECT_EQ(EControllerDigitalInput_Name(16), "k_EControllerDigitalInput_Touch1");
	EXPECT_EQ(EControllerDigitalInput_MIN, -1);
	EXPECT_EQ(EControllerDigitalInput_ARRAYSIZE, 71);

	EXPECT_FALSE(EControllerPresetType_IsValid(0));
	EXPECT_EQ(EControllerPresetType_MIN, 32765);
	EXPECT_EQ(EControllerPresetType_ARRAYSIZE, 32768);

	EXPECT_EQ(ECceResult_Name(0), "");
	EXPECT_EQ(ECceResult_Name(12109), "");
	EXPECT_EQ(ECceResult_Name(12108), "k_ECceResult_InvalidPathSourceModeKey");
	EXPECT_TRUE(ECceResult_IsValid(12250));

	for (int n : { 7, 50, 100 })
		EXPECT_TRUE(EControllerStyle_IsValid(n)) << n;
	for (int n : { 8, 99 })
		EXPECT_FALSE(EControllerStyle_IsValid(n)) << n;
	EControllerStyle eStyle = k_eControllerStyle_Unknown;
	EXPECT_TRUE(EControllerStyle_Parse("k_eControllerStyle_ArcadeStick", &eStyle));
	EXPECT_EQ(int(eStyle), 50);
	eStyle = k_eControllerStyle_Unknown;
	EXPECT_FALSE(EControllerStyle_Parse("k_EControllerStyle_ArcadeStick", &eStyle));
	EXPECT_FALSE(EControllerStyle_Parse("k_econtrollerstyle_arcadestick", &eStyle));
	EXPECT_FALSE(EControllerStyle_Parse("ArcadeStick", &eStyle));
	EXPECT_EQ(int(eStyle), 0); // unchanged by a failed parse

	EXPECT_EQ(EControllerElementType_MIN, -1);
	EXPECT_EQ(EControllerElementType_MAX, 35);
	EXPECT_EQ(EControllerElementType_ARRAYSIZE, 36);
	EXPECT_EQ(EMouseMode_ARRAYSIZE, 5);
	EXPECT_EQ(EInputMode_ARRAYSIZE, 4);
	EXPECT_EQ(EHIDDeviceLocation_Name(1), "");
	EXPECT_EQ(EHIDDeviceLocation_Name(k_EDeviceLocationRemote), "k_EDeviceLocationRemote");
}

} // namespace
