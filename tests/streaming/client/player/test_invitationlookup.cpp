// The invitation lookup answer's body: the URL is taken only when the body starts with
// "kelvolink://", ends at a NUL, and loses trailing line ends and spaces.
#include <gtest/gtest.h>

#include <string>

#include "streaming/client/player/streamingclientmain.h"

TEST(InvitationLookupBody, TheURLIsTakenOutOfTheBody)
{
    struct Case
    {
        std::string strBody;
        const char *pszURL;
    };
    const Case k_rgCases[] = {
        {"kelvolink://connect/5?auth=00ff\r\n", "kelvolink://connect/5?auth=00ff"},
        {"kelvolink://c/1 \n \r\n", "kelvolink://c/1"},
        {std::string("kelvolink://c/1\0tail\n", 21), "kelvolink://c/1"},
        {"kelvolink://", "kelvolink://"},
        {"kelvolink:/", ""},
        {" kelvolink://c/1", ""},
        {"<html>kelvolink://c/1</html>", ""},
        {"", ""},
    };
    for (const Case &c : k_rgCases)
        EXPECT_EQ(InvitationURLFromLookupBody(c.strBody.data(), c.strBody.size()), c.pszURL) << c.strBody;
    EXPECT_EQ(InvitationURLFromLookupBody(nullptr, 10), "");
}
