#include <gtest/gtest.h>

#include <string>

#include "kutil/configvalue.h"
#include "tstdlib/strtools.h"

TEST(ConfigValue, InheritsThroughTheLevels)
{
    ConfigValue<int32> global(nullptr, 10);
    ConfigValue<int32> listen(&global);
    ConfigValue<int32> conn(&listen);
    EXPECT_EQ(conn.Get(), 10);
    listen.Set(20);
    EXPECT_EQ(conn.Get(), 20);
    conn.Set(30);
    EXPECT_EQ(conn.Get(), 30);
    EXPECT_FALSE(conn.IsLocked());
    EXPECT_EQ(listen.Get(), 20);
}

TEST(ConfigValue, DescriptionTextIsCutTo79Characters)
{
    char desc[80];
    std::string arg(100, 'x');
    V_sprintf_safe(desc, "P2P %s", arg.c_str());
    EXPECT_EQ(strlen(desc), 79u);
    EXPECT_EQ(std::string(desc), "P2P " + std::string(75, 'x'));
}
