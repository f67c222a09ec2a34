// Input recording and playback: only while recording, every sent type kept with its message,
// playback one entry per 30 ms of stream time in order, then it ends by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "streaming/client/session/streaminputrecorder.h"

namespace
{
CInputKeyDownMsg KeyDown(uint32 unScanCode)
{
    CInputKeyDownMsg msg;
    msg.set_scancode(unScanCode);
    return msg;
}

TEST(StreamInputRecorder, RecordsOnlyWhileOnAndPlaysBackSpacedInOrder)
{
    CStreamInputRecorder recorder;
    recorder.Record(k_EStreamControlInputKeyDown, 5, KeyDown(1));
    EXPECT_EQ(recorder.Get().entries_size(), 0) << "not recording";

    recorder.StartRecording();
    recorder.Record(k_EStreamControlInputKeyDown, 100, KeyDown(4));
    CInputMouseMotionMsg motion;
    motion.set_dx(3);
    recorder.Record(k_EStreamControlInputMouseMotion, 250, motion);
    CInputKeyUpMsg keyUp;
    keyUp.set_scancode(4);
    recorder.Record(k_EStreamControlInputKeyUp, 900, keyUp);
    recorder.StopRecording();
    recorder.Record(k_EStreamControlInputKeyDown, 1000, KeyDown(9));
    CRecordedInputStream stream = recorder.Get();
    ASSERT_EQ(stream.entries_size(), 3);
    EXPECT_EQ(stream.entries(0).key_down().scancode(), 4u);
    EXPECT_EQ(stream.entries(1).mouse_motion().dx(), 3);
    EXPECT_EQ(stream.entries(2).type(), k_EStreamControlInputKeyUp);
    EXPECT_EQ(stream.entries(1).timestamp(), 250u);

    std::vector<std::string> vecSent;
    auto send = [&](int nType, const google::protobuf::Message &msg) {
        vecSent.push_back(std::to_string(nType) + ":" + msg.ShortDebugString());
    };
    const uint32 unStart = 0xFFFFF000u; // playback across the stream clock's wrap
    recorder.StartPlayback(unStart);
    EXPECT_TRUE(recorder.BPlaying());
    recorder.RunPlayback(unStart, send);
    recorder.RunPlayback(unStart + CStreamInputRecorder::k_unPlaybackSpacing - 1, send);
    ASSERT_EQ(vecSent.size(), 1u) << "the second entry is due 30 ms later";
    recorder.RunPlayback(unStart + CStreamInputRecorder::k_unPlaybackSpacing, send);
    recorder.RunPlayback(unStart + 10 * CStreamInputRecorder::k_unPlaybackSpacing, send);
    EXPECT_EQ(vecSent, (std::vector<std::string>{std::to_string(k_EStreamControlInputKeyDown) + ":scancode: 4",
                                                 std::to_string(k_EStreamControlInputMouseMotion) + ":dx: 3",
                                                 std::to_string(k_EStreamControlInputKeyUp) + ":scancode: 4"}));
    EXPECT_TRUE(recorder.BPlaying());
    recorder.RunPlayback(unStart + 11 * CStreamInputRecorder::k_unPlaybackSpacing, send);
    EXPECT_FALSE(recorder.BPlaying()) << "ends after the last entry";
    EXPECT_EQ(recorder.Get().entries(2).timestamp(), 2 * CStreamInputRecorder::k_unPlaybackSpacing);

    // A new recording stops playback and starts empty; Reset empties everything.
    recorder.StartPlayback(0);
    recorder.StartRecording();
    EXPECT_FALSE(recorder.BPlaying());
    EXPECT_EQ(recorder.Get().entries_size(), 0);
    recorder.Record(k_EStreamControlInputKeyDown, 1, KeyDown(2));
    recorder.Reset();
    EXPECT_FALSE(recorder.BRecording());
    EXPECT_EQ(recorder.Get().entries_size(), 0);
}
} // namespace
