// The controller family tables and predicates.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/hid/controllerfamily.h"
#include "common/hid/kelvodeviceids.h"

TEST(ControllerFamily, LookupAndNames)
{
    struct {
        uint16_t vid, pid;
        int family;
        const char *name;
    } cases[] = {
        {0x045E, 0x028E, 31, "Xbox 360 Controller"},
        {0x045E, 0x02E0, 32, "Xbox One S Controller"},
        {0x045E, 0x02E3, 46, "Xbox One Elite Controller"},
        {0x054C, 0x0268, 33, nullptr},
        {0x054C, 0x0CE6, 45, nullptr},
        {0x054C, 0x0DF2, 48, nullptr},
        {0x057E, 0x2006, 39, nullptr},
        {0x057E, 0x2007, 40, nullptr},
        {0x057E, 0x2008, 41, nullptr},
        {0x057E, 0x2009, 38, nullptr},
        {0x057E, 0x2069, 51, nullptr},
        {0x0F0D, 0x0196, 49, nullptr},
        {0x2DC8, 0x6000, 50, "8Bitdo SF30 Controller"},
        {0x0079, 0x0006, 30, nullptr},
        {0x0000, 0x11FB, 43, nullptr},
        {0x1234, 0x5678, 30, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vid << ":" << c.pid);
        EXPECT_EQ(LookupControllerType(c.vid, c.pid), c.family);
        if (c.name)
            EXPECT_STREQ(GetControllerTypeName(c.vid, c.pid), c.name);
        else
            EXPECT_EQ(GetControllerTypeName(c.vid, c.pid), nullptr);
    }
}

TEST(ControllerFamily, TableShape)
{
    size_t nOwn = 0, nRows = 0;
    const ControllerFamilyRow_t *pOwn = GetOwnControllerTable(&nOwn);
    const ControllerFamilyRow_t *pRows = GetControllerTable(&nRows);
    ASSERT_EQ(nOwn, 30u);
    ASSERT_EQ(nRows, 608u);
    EXPECT_EQ(sizeof(ControllerFamilyRow_t), 16u);

    std::map<int, int> own;
    for (size_t i = 0; i < nOwn; ++i) {
        EXPECT_EQ(pOwn[i].id >> 16, k_unKelvoVendorID);
        EXPECT_EQ(pOwn[i].name, nullptr);
        own[pOwn[i].family]++;
    }
    EXPECT_EQ(own, (std::map<int, int>{{2, 4}, {4, 4}, {10, 4}, {20, 1}, {100, 12}, {101, 1}, {102, 1}, {120, 1}, {130, 1}, {30, 1}}));

    std::map<int, int> others, makers;
    std::set<uint32_t> vendors;
    int nNamed = 0;
    for (size_t i = 0; i < nRows; ++i) {
        if (pRows[i].name)
            ++nNamed;
        if ((pRows[i].id >> 16) == k_unKelvoVendorID) {
            makers[pRows[i].family]++;
            // The maker's rows close the table.
            EXPECT_GE(i, nRows - 13);
        } else {
            others[pRows[i].family]++;
            if ((pRows[i].id >> 16) != 0)
                vendors.insert(pRows[i].id >> 16);
            // Every row is a device's real id: none made up under the never-assigned vendor id.
            EXPECT_NE(pRows[i].id >> 16, 0xFFFFu) << i;
        }
    }
    EXPECT_EQ(vendors.size(), 66u);
    EXPECT_EQ(nNamed, 142);
    EXPECT_EQ(makers, (std::map<int, int>{{2, 5}, {3, 2}, {4, 1}, {10, 4}, {30, 1}}));
    EXPECT_EQ(others, (std::map<int, int>{{30, 1},  {31, 190}, {32, 189}, {33, 79}, {34, 59}, {38, 4}, {39, 2},
                                          {40, 2},  {41, 2},   {42, 21},  {43, 1},  {44, 1},  {45, 14}, {46, 4},
                                          {47, 10}, {48, 1},   {49, 2},   {50, 8},  {51, 2},  {52, 3}}));
}

TEST(ControllerFamily, OwnTableWinsAndFirstRowWins)
{
    // A maker's id held by both tables takes the first table's family.
    size_t nOwn = 0;
    const ControllerFamilyRow_t *pOwn = GetOwnControllerTable(&nOwn);
    for (size_t i = 0; i < nOwn; ++i)
        EXPECT_EQ(LookupControllerType(uint16_t(pOwn[i].id >> 16), uint16_t(pOwn[i].id)), pOwn[i].family);
}

TEST(ControllerFamily, Predicates)
{
    EXPECT_FALSE(BIsPlayStationFamily(47));
    EXPECT_FALSE(BIsSwitchFamily(41));
    EXPECT_TRUE(BIsSwitchOrJoyConPairFamily(41));
    EXPECT_TRUE(BIsXboxFamily(46));
    EXPECT_TRUE(BIsOwnOrSpecialFamily(50));
    EXPECT_TRUE(BIsOwnOrSpecialFamily(130));
    EXPECT_FALSE(BIsOwnOrSpecialFamily(31));
    EXPECT_TRUE(BIsOwnFamilyEOrLegacy(43));
    EXPECT_TRUE(BIsOwnWirelessReceiver(k_unKelvoVendorID, k_unKelvoProductReceiverB2));
    EXPECT_FALSE(BIsOwnWirelessReceiver(0x045E, k_unKelvoProductReceiverB2));
    EXPECT_TRUE(BIsOwnProductPairY(k_unKelvoVendorID, k_unKelvoProductReceiverB1));
    EXPECT_TRUE(BIsSonyListedProduct(0x054C, 0x0BA0));
    EXPECT_FALSE(BIsSonyListedProduct(0x054C, 0x0268));
    EXPECT_TRUE(BIsSwitchExtrasExempt(0x2E8A, 0x10DF));
    EXPECT_FALSE(BIsSwitchExtrasExempt(0x2E8A, 0x10DE));
}

TEST(ControllerFamily, FamilyValues)
{
    EXPECT_EQ(GetFamilyReportRate(52), 200);
    EXPECT_EQ(GetFamilyReportRate(51), 208);
    EXPECT_EQ(GetFamilyReportRate(21), 240);
    EXPECT_EQ(GetFamilyReportRate(48), 250);
    EXPECT_EQ(GetFamilyReportInterval(38), 4807);
    EXPECT_EQ(GetFamilyReportInterval(34), 4000);
    EXPECT_EQ(GetFamilyGyroRange(43), 1000);
    EXPECT_EQ(GetFamilyGyroRange(31), 2000);

    struct {
        int family, mask;
    } masks[] = {{31, 2}, {48, 1}, {41, 8}, {52, 8}, {10, 0}, {43, 0}, {49, 4096}, {100, 4096}, {30, 4}, {47, 4}};
    for (const auto &m : masks)
        EXPECT_EQ(GetFamilyClassMask(m.family), m.mask) << m.family;
    EXPECT_EQ(GetControllerClassMask(0x045E, 0x028E), 2);
    EXPECT_FALSE(BFamilyMatchesClassMask(20, -1));
    EXPECT_TRUE(BFamilyMatchesClassMask(50, 0));
    EXPECT_TRUE(BFamilyMatchesClassMask(31, 2));
    EXPECT_FALSE(BFamilyMatchesClassMask(31, 1));

    EXPECT_EQ(GetFamilyGlyphFamily(10), 4);
    EXPECT_EQ(GetFamilyGlyphFamily(39), 40);
    EXPECT_EQ(GetFamilyGlyphFamily(51), 38);
    EXPECT_EQ(GetFamilyGlyphFamily(49), 32);
    EXPECT_EQ(GetFamilyGlyphFamily(48), 45);
    EXPECT_EQ(GetFamilyGlyphFamily(33), 33);

    EXPECT_EQ(GetFamilyTuningValue(31, 0x33DD, 2), 0);
    EXPECT_EQ(GetFamilyTuningValue(31, 0x33DD, 27), 2048);
    EXPECT_EQ(GetFamilyTuningValue(31, 0x33DD, 5), 10000);
    EXPECT_EQ(GetFamilyTuningValue(102, 0, 0), 2048);
    EXPECT_EQ(GetFamilyTuningValue(51, 0, 0), 8192);
    EXPECT_EQ(GetFamilyTuningValue(34, 0, 0), 4096);
    EXPECT_EQ(GetFamilyTuningValue(50, 0, 0), 4600);
    EXPECT_EQ(GetFamilyTuningValue(38, 0, 0), 8192);
    float a = 0, b = 0;
    GetFamilyTuningPair(44, &a, &b);
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_FLOAT_EQ(b, 9.1f);
    GetFamilyTuningPair(34, &a, &b);
    EXPECT_FLOAT_EQ(a, 11.5f);
    EXPECT_FLOAT_EQ(b, 105.0f);
    GetFamilyTuningPair(47, &a, &b);
    EXPECT_FLOAT_EQ(a, 11.0f);
    EXPECT_FLOAT_EQ(b, 100.0f);

    EXPECT_TRUE(BAreFamiliesRelated(47, 47));
    EXPECT_TRUE(BAreFamiliesRelated(2, 10));
    EXPECT_FALSE(BAreFamiliesRelated(10, 2));
    EXPECT_TRUE(BAreFamiliesRelated(31, 21));
    EXPECT_TRUE(BAreFamiliesRelated(34, 48));
    EXPECT_FALSE(BAreFamiliesRelated(45, 34));
    EXPECT_TRUE(BAreFamiliesRelated(52, 38));
    EXPECT_FALSE(BAreFamiliesRelated(38, 39));
}
