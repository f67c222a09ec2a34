// The client's queue of log lines for the host: bounded, drained in order, safe to fill from
// other threads while the main thread drains it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "streaming/client/session/streamlogqueue.h"

namespace
{
TEST(StreamLogQueue, BoundedAndDrainedInOrder)
{
    CStreamLogQueue queue(3);
    EXPECT_TRUE(queue.BPush(1, "one"));
    EXPECT_TRUE(queue.BPush(2, "two"));
    EXPECT_TRUE(queue.BPush(3, "three"));
    EXPECT_FALSE(queue.BPush(4, "four")) << "a full queue drops the line";
    EXPECT_EQ(queue.GetCount(), 3);
    std::vector<std::string> vecSent;
    queue.Drain([&](const CLogMsg &msg) { vecSent.push_back(std::to_string(msg.type()) + " " + msg.message()); });
    EXPECT_EQ(vecSent, (std::vector<std::string>{"1 one", "2 two", "3 three"}));
    EXPECT_EQ(queue.GetCount(), 0);
    // Room again once drained; Clear drops what is queued.
    EXPECT_TRUE(queue.BPush(5, "five"));
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(StreamLogQueue, FilledFromThreadsWhileDrained)
{
    CStreamLogQueue queue(64);
    std::atomic<int> nAccepted{0};
    std::vector<std::thread> vecThreads;
    for (int t = 0; t < 4; ++t)
        vecThreads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                nAccepted += queue.BPush(t, ("line " + std::to_string(i)).c_str());
        });
    int nDrained = 0;
    std::vector<int> vecLast(4, -1);
    bool bOrdered = true;
    auto drain = [&] {
        queue.Drain([&](const CLogMsg &msg) {
            ++nDrained;
            const int i = std::stoi(msg.message().substr(5));
            bOrdered = bOrdered && i > vecLast[msg.type()];
            vecLast[msg.type()] = i;
        });
    };
    for (int i = 0; i < 200; ++i)
        drain();
    for (std::thread &th : vecThreads)
        th.join();
    drain();
    EXPECT_EQ(nDrained, nAccepted.load());
    EXPECT_TRUE(bOrdered) << "each thread's lines leave in the order it added them";
}
} // namespace
