// The player's touch-control requests to the host: an icon of the game and its layout, each
// checked by what the demo host decoded.
#include <gtest/gtest.h>

#include <google/protobuf/text_format.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "streaming/client/player/streamplayer.h"
#include "tests/streaming/client/session_demohost/sessiondemohostfixture.h"

namespace {

// The last message of a type the host logged, decoded from the host's text of it.
template <typename T> bool BHostGot(const CDemoHostProcess &host, int nType, T *pMsg)
{
    for (const DemoHostRecord_t &r : host.Records("control"))
        if (r.Field(0) == std::to_string(nType))
            return google::protobuf::TextFormat::ParseFromString(r.Field(2), pMsg);
    return false;
}

class StreamPlayerTouchConfig : public DemoHostSessionFixture
{
};

TEST_F(StreamPlayerTouchConfig, IconRequestAndLayoutReachTheHostAsGiven)
{
    MakeClient(false);
    CDemoHostProcess host({"--video-codecs", "h264"});
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateStreaming) && !host.Event("streaming").empty(); }));

    // The player registers itself with the client; the recording player gets the client's calls
    // back at once, so nothing of the stream reaches a player that was never started.
    auto pPlayer = std::make_unique<CStreamPlayer>(m_pClient.get(), 1, 0);
    m_pClient->SetPlayer(m_pPlayer.get());
    const std::string sLayout("lay\0out", 7);
    pPlayer->RequestTouchIconData(730, "button_a.png");
    pPlayer->SaveTouchConfigLayout(730, sLayout);
    pPlayer->RequestTouchIconData(731, nullptr);
    m_pClient->SendQuitRequest(); // last: the host sees everything before it

    ASSERT_TRUE(Pump([&] { return host.CountMessages("control", k_EStreamControlQuitRequest) == 1; }));
    EXPECT_EQ(host.CountMessages("control", k_EStreamControlGetTouchIconData), 2);
    EXPECT_EQ(host.CountMessages("control", k_EStreamControlSaveTouchConfigLayout), 1);
    CGetTouchIconDataMsg icon;
    ASSERT_TRUE(BHostGot(host, k_EStreamControlGetTouchIconData, &icon));
    EXPECT_EQ(icon.appid(), 730u);
    EXPECT_EQ(icon.icon(), "button_a.png");
    CSaveTouchConfigLayoutMsg layout;
    ASSERT_TRUE(BHostGot(host, k_EStreamControlSaveTouchConfigLayout, &layout));
    EXPECT_EQ(layout.appid(), 730u);
    EXPECT_EQ(layout.layout(), sLayout);
    pPlayer.reset();
}

} // namespace
