// kelvolink against the demo host, checked on the host's side: the capabilities the player fills
// in arrive as sent (decoded from the host's message log), and stream settings that the host
// changes during the stream are followed: the performance overlay (whose detailed frame records
// then reach the host), a decoder restart when hardware decoding changes, full screen when
// `windowed` goes false (the bare X server has no window manager to resize the window, so the
// switch is seen in the settings the player sends back); the same settings sent again change
// nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <google/protobuf/text_format.h>

#include "kelvomessages_farcast.pb.h"
#include "tests/common/removedatexit.h"
#include "tests/common/selfrerun.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/tools/demohost/demohostprocess.h"

namespace {

int Count(const std::string &sText, const std::string &s)
{
    int n = 0;
    for (size_t i = sText.find(s); i != std::string::npos; i = sText.find(s, i + 1))
        ++n;
    return n;
}

class KelvolinkHostSettingsRegressions : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Xvfb.BValid()) << "Xvfb did not start";
        m_sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/kelvolink_hostsettings_" + std::to_string(getpid()));
        mkdir(m_sPrefs.c_str(), 0700);
    }
    std::string Log() const { return ReadFile(m_sPrefs + "/Tarvo Corporation/KelvoLink/streaming_client.log"); }
    std::string WindowGeometry()
    {
        std::string sIds = RunCommandOutput("DISPLAY=" + m_Xvfb.Display() +
                                            " xdotool search --onlyvisible --class kelvolink 2>/dev/null");
        if (sIds.empty())
            return std::string();
        std::string sGeo = RunCommandOutput("DISPLAY=" + m_Xvfb.Display() + " xdotool getwindowgeometry " +
                                            sIds.substr(0, sIds.find('\n')));
        size_t n = sGeo.find("Geometry: ");
        return n == std::string::npos ? std::string() : sGeo.substr(n + 10, sGeo.find('\n', n) - n - 10);
    }
    // Stats records of the frame-event type the host received after that time, and how many of
    // them carry per-frame records (the detailed form the performance overlay asks for).
    int DetailedFrameStatsAfter(const CDemoHostProcess &host, uint64 nMs, int *pnAll)
    {
        int nDetailed = 0, nAll = 0;
        for (const DemoHostRecord_t &r : host.Records("stats")) {
            if (r.m_nMs <= nMs || r.Field(0) != std::to_string(k_EStreamStatsFrameEvents))
                continue;
            ++nAll;
            nDetailed += r.Field(2).find("stats {") != std::string::npos;
        }
        *pnAll = nAll;
        return nDetailed;
    }
    uint64 EventTime(const CDemoHostProcess &host, const std::string &sPrefix, int nNth)
    {
        for (const DemoHostRecord_t &r : host.Records("event"))
            if (r.Field(0).compare(0, sPrefix.size(), sPrefix) == 0 && nNth-- == 0)
                return r.m_nMs;
        return 0;
    }

    CXvfbDisplay m_Xvfb;
    std::string m_sPrefs;
};

} // namespace

TEST_F(KelvolinkHostSettingsRegressions, CapabilitiesArriveAsSentAndHostSettingsAreFollowed)
{
    // The settings twice: the second time nothing may change.
    const char *pszConfig = "windowed: false enable_performance_overlay: true enable_hardware_decoding: true";
    CDemoHostProcess host({"--client-config", std::string(pszConfig) + "@2", "--client-config",
                           std::string(pszConfig) + "@5"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    CKelvolinkProcess kelvolink(m_Xvfb,
                                {"--windowed", "--nohwaccel", "--hardwarebitratelimit", "12000", "--burst", "30000",
                                 "--transport", "k_EStreamTransportUDP", "--server",
                                 "127.0.0.1:" + std::to_string(host.GetPort()), k_szDemoSessionKeyHex},
                                m_sPrefs, {"SDL_AUDIODRIVER=dummy"});

    // The capabilities, as the host decoded them.
    ASSERT_TRUE(WaitFor([&] { return !host.Message("control", k_EStreamControlNegotiationSetConfig).empty(); }, 120))
        << kelvolink.Output();
    CNegotiationSetConfigMsg msg;
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
        host.Message("control", k_EStreamControlNegotiationSetConfig), &msg));
    ASSERT_TRUE(msg.has_streaming_client_caps());
    const CStreamingClientCaps &caps = msg.streaming_client_caps();
    EXPECT_TRUE(caps.has_system_can_suspend());
    EXPECT_FALSE(caps.system_can_suspend());
    EXPECT_TRUE(caps.has_can_toggle_fullscreen());
    EXPECT_TRUE(caps.can_toggle_fullscreen()) << "x11 can change the window mode";
    EXPECT_TRUE(caps.has_has_on_screen_keyboard());
    EXPECT_FALSE(caps.has_on_screen_keyboard()) << "no screen keyboard under X11";
    ASSERT_EQ(caps.supported_colorspaces_size(), 1);
    EXPECT_EQ(caps.supported_colorspaces(0), k_EStreamColorspace_BT601);
    EXPECT_EQ(caps.form_factor(), 3);
    EXPECT_EQ(caps.maximum_decode_bitrate_kbps(), 12000);
    EXPECT_EQ(caps.maximum_burst_bitrate_kbps(), 30000);
    std::vector<int> vecAudio(caps.supported_audio_codecs().begin(), caps.supported_audio_codecs().end());
    std::vector<int> vecVideo(caps.supported_video_codecs().begin(), caps.supported_video_codecs().end());
    EXPECT_TRUE(std::is_sorted(vecAudio.begin(), vecAudio.end()));
    EXPECT_TRUE(std::is_sorted(vecVideo.begin(), vecVideo.end()));
    EXPECT_NE(std::find(vecAudio.begin(), vecAudio.end(), (int)k_EStreamAudioCodecOpus), vecAudio.end());
    EXPECT_NE(std::find(vecVideo.begin(), vecVideo.end(), (int)k_EStreamVideoCodecH264), vecVideo.end());
    // The system text: its frame, every key in order with its tabs, the display of the X server.
    const std::string &sInfo = caps.system_info();
    EXPECT_EQ(sInfo.rfind("\"SystemInfo\"\n{\n\t\"OSType\"\t\t\"", 0), 0u) << sInfo;
    EXPECT_EQ(sInfo.substr(sInfo.size() - 3), "\n}\n") << sInfo;
    size_t nAt = 0;
    for (const char *pszKey : {"\t\"CPUID\"\t\t\"", "\t\"CPUGhz\"\t\t\"", "\t\"PhysicalCPUCount\"\t\"",
                               "\t\"LogicalCPUCount\"\t\"", "\t\"SystemRAM\"\t\t\"", "\t\"VideoVendorID\"\t\"0\"\n",
                               "\t\"VideoDeviceID\"\t\"0\"\n", "\t\"VideoRevision\"\t\"0\"\n", "\t\"VideoRAM\"\t\t\"0\"\n",
                               "\t\"VideoDisplayX\"\t\"1920\"\n", "\t\"VideoDisplayY\"\t\"1080\"\n",
                               "\t\"VideoDisplayNameID\"\t\""}) {
        size_t n = sInfo.find(pszKey, nAt);
        EXPECT_NE(n, std::string::npos) << pszKey << " in " << sInfo;
        if (n != std::string::npos)
            nAt = n;
    }
    EXPECT_EQ(Count(sInfo, "\n"), 16) << sInfo;

    // Before the host's settings: a window, summary frame statistics, software decoding only.
    ASSERT_TRUE(WaitFor([&] { return !WindowGeometry().empty(); }, 120)) << kelvolink.Output();
    EXPECT_EQ(Count(Log(), "CVAAPIAccelX11"), 0);
    int nSoftwareBefore = Count(Log(), "libavcodec software decoding");

    // The first settings: full screen, per-frame statistics, and the decoder restarted with
    // hardware decoding (the accelerators are asked again, and refuse here without VA-API).
    ASSERT_TRUE(WaitFor([&] { return EventTime(host, "client config", 0) != 0; }, 60));
    uint64 nFirst = EventTime(host, "client config", 0);
    int nAll = 0;
    EXPECT_TRUE(WaitFor([&] { return DetailedFrameStatsAfter(host, nFirst + 1500, &nAll) > 0; }, 60))
        << "frame statistics after the overlay was switched on: " << nAll;
    if (access("/dev/dri", F_OK) != 0) {
        EXPECT_TRUE(WaitFor([&] { return Count(Log(), "CVAAPIAccelX11: ") > 0; }, 60)) << Log();
        EXPECT_GT(Count(Log(), "libavcodec software decoding"), nSoftwareBefore);
    }
    // The player switched to full screen and told the host so.
    ASSERT_TRUE(WaitFor([&] { return !host.Message("control", k_EStreamControlSetStreamingClientConfig).empty(); }, 60));
    CSetStreamingClientConfig set;
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
        host.Message("control", k_EStreamControlSetStreamingClientConfig), &set));
    EXPECT_TRUE(set.config().has_windowed());
    EXPECT_FALSE(set.config().windowed());
    auto FullScreenReports = [&] {
        int n = 0;
        for (const DemoHostRecord_t &r : host.Records("control"))
            n += r.Field(0) == std::to_string(k_EStreamControlSetStreamingClientConfig) &&
                 r.Field(2).find("windowed: false") != std::string::npos;
        return n;
    };
    EXPECT_EQ(FullScreenReports(), 1);

    // The same settings again: still full screen, no second restart.
    ASSERT_TRUE(WaitFor([&] { return EventTime(host, "client config", 1) != 0; }, 60));
    uint64 nSecond = EventTime(host, "client config", 1);
    int nAccelAfterFirst = Count(Log(), "CVAAPIAccelX11: ");
    ASSERT_TRUE(WaitFor([&] { return DetailedFrameStatsAfter(host, nSecond + 1500, &nAll) > 0; }, 60));
    EXPECT_EQ(FullScreenReports(), 1) << "no second switch";
    EXPECT_EQ(Count(Log(), "CVAAPIAccelX11: "), nAccelAfterFirst);
    EXPECT_EQ(Count(Log(), "restarting the video decoder"), 1) << Log();

    host.EndStream();
    EXPECT_EQ(kelvolink.Wait(60), 0) << kelvolink.Output();
    EXPECT_EQ(kelvolink.Output().find("ERROR: AddressSanitizer"), std::string::npos) << kelvolink.Output();
}
