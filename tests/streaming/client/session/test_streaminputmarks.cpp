// The marks on sent input: numbering (never 0, across the wrap), each taken once, and marks the
// ring no longer holds or never handed out are unknown.
#include <gtest/gtest.h>

#include "streaming/client/session/streaminputmarks.h"

namespace
{
TEST(StreamInputMarks, NumberedFromOneAndSkippingZeroAtTheWrap)
{
    CStreamInputMarks marks;
    EXPECT_EQ(marks.NewMark(10, 11), 1);
    EXPECT_EQ(marks.NewMark(20, 21), 2);
    for (int i = 0; i < 65533; ++i)
        marks.NewMark(0, 0);
    EXPECT_EQ(marks.GetLatest(), 65535);
    EXPECT_EQ(marks.NewMark(30, 31), 1) << "0 means no mark";
    EXPECT_EQ(marks.GetLatest(), 1);
}

TEST(StreamInputMarks, TakenOnceAndUnknownOutsideTheRing)
{
    CStreamInputMarks marks;
    for (int i = 1; i <= 1500; ++i)
        marks.NewMark(uint32(i * 10), uint32(i * 10 + 3));
    struct Case_t
    {
        uint16 nMark;
        bool bKnown;
    } rgCases[] = {
        {0, false},                    // no mark
        {1501, false},                 // newer than the latest handed out
        {400, false},                  // overwritten by mark 1424
        {1500 - 1024, false},          // overwritten by 1500 itself
        {1500 - 1023, true},           // the oldest the ring still holds
        {1500, true},
    };
    for (const Case_t &c : rgCases) {
        CStreamInputMarks::Mark_t mark;
        EXPECT_EQ(marks.BTakeMark(c.nMark, &mark), c.bKnown) << c.nMark;
        if (c.bKnown) {
            EXPECT_EQ(mark.m_unEventTime, uint32(c.nMark) * 10) << c.nMark;
            EXPECT_EQ(mark.m_unSendTime, uint32(c.nMark) * 10 + 3) << c.nMark;
            EXPECT_FALSE(marks.BTakeMark(c.nMark, &mark)) << "taken once: " << c.nMark;
        }
    }
}
} // namespace
