// Where a cumulative acknowledgement leaves the send window: an ack from far past the window's end
// must not move the ids the sender uses next (it once wedged a channel for the whole session).

#include <gtest/gtest.h>

#include "streaming/common/streampacket.h"
#include "streaming/common/streampacketwindow.h"

namespace {

// A window holding ids 10..19 (start 10, end 20); ids 0..9 were added and acknowledged first.
void FillTenToNineteen(CStreamPacketWindow &w)
{
    for (uint16 id = 0; id < 20; ++id) {
        CStreamPacket *p = new CStreamPacket;
        p->WriteHeader(5, 1, 2, 3);
        p->SetPacketID(id);
        p->SetSendTime(100 + id);
        ASSERT_TRUE(w.AddPacket(p));
        p->Release();
    }
    w.RemoveThrough(9);
    ASSERT_EQ(w.GetWindowStart(), 10);
    ASSERT_EQ(w.GetWindowEnd(), 20);
}

struct AckCase
{
    const char *pszName;
    uint16 nAck;
    uint16 nStart;
    int32 nCount;
};

TEST(StreamPacketWindowRegressions, AckLeavesStartWhereTheRulesSay)
{
    const AckCase cases[] = {
        {"far behind the start", (uint16)(10 - 0x4000), 10, 10},
        {"just before the start", 9, 10, 10},
        {"the first packet", 10, 11, 9},
        {"inside", 14, 15, 5},
        {"the last packet", 19, 20, 0},
        {"at the end", 20, 20, 0},
        {"just past the end", 21, 20, 0},
        {"0x7FF0 ahead", (uint16)(10 + 0x7FF0), 20, 0},
        // Half the id space away reads as older than the start: nothing changes.
        {"0x7FFF ahead", (uint16)(10 + 0x7FFF), 10, 10},
    };
    for (const AckCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        CStreamPacketWindow w;
        FillTenToNineteen(w);
        w.RemoveThrough(c.nAck);
        EXPECT_EQ(w.GetWindowStart(), c.nStart);
        EXPECT_EQ(w.GetWindowEnd(), 20) << "the ids sent next moved";
        EXPECT_EQ(w.GetPacketCount(), c.nCount);
        // The next packet the sender makes takes id 20, as before the ack, and is accepted.
        CStreamPacket *p = new CStreamPacket;
        p->WriteHeader(5, 1, 2, 3);
        p->SetPacketID(w.GetWindowEnd());
        p->SetSendTime(500);
        EXPECT_TRUE(w.AddPacket(p));
        p->Release();
        EXPECT_EQ(w.GetWindowEnd(), 21);
    }
}

} // namespace
