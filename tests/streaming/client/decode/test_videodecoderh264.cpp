// Annex-B assembly: start codes, emulation prevention across packets, and the SSE2 writer against
// the scalar one.
#include <gtest/gtest.h>

#include <random>

#include "kbase/testclock.h"
#include "tests/streaming/client/decode/videodecodetestutil.h"
#include "tests/streaming/client/decode/videopacketiser.h"

namespace
{
using Bytes = std::vector<uint8>;

// The writer's output for the input after one non-zero byte.
Bytes Escape(EmulationPreventionWriter_t pfn, const Bytes &in, uint8 nBefore = 0xAA)
{
    Bytes out(2 + in.size() * 2 + 32, 0xCD);
    out[0] = nBefore;
    out[1] = nBefore;
    uint8 *pEnd = pfn(out.data() + 2, in.data(), (int)in.size());
    return Bytes(out.begin() + 2, out.begin() + (pEnd - out.data()));
}

TEST(EmulationPrevention, ScalarVectors)
{
    struct Case_t
    {
        Bytes m_in, m_out;
    };
    for (const Case_t &c : {Case_t{{0, 0, 1}, {0, 0, 3, 1}}, Case_t{{0, 0, 4}, {0, 0, 4}},
                            Case_t{{0, 0, 0, 0}, {0, 0, 3, 0, 0}}, Case_t{{0, 0, 2, 0, 0, 3}, {0, 0, 3, 2, 0, 0, 3, 3}},
                            Case_t{{}, {}}}) {
        EXPECT_EQ(Escape(CopyWithEmulationPrevention, c.m_in), c.m_out);
        EXPECT_EQ(Escape(CopyWithEmulationPreventionSSE2, c.m_in), c.m_out);
    }
    // The two bytes before the destination take part.
    EXPECT_EQ(Escape(CopyWithEmulationPrevention, {1}, 0), (Bytes{3, 1}));
}

// Removes every 03 of 00 00 03: what a decoder does to the escaped stream.
Bytes Unescape(const Bytes &in)
{
    Bytes out;
    int nZeros = 0;
    for (uint8 b : in) {
        if (nZeros >= 2 && b == 3) {
            nZeros = 0;
            continue;
        }
        out.push_back(b);
        nZeros = b == 0 ? nZeros + 1 : 0;
    }
    return out;
}

TEST(EmulationPrevention, SSE2EqualsScalarAndUnescapingRestoresTheInput)
{
    std::mt19937 rng(1234);
    std::vector<Bytes> vecInputs;
    for (int n : {1, 15, 16, 17, 31, 32, 33, 100, 1000}) {
        Bytes r(n), z(n);
        for (int i = 0; i < n; ++i) {
            r[i] = (uint8)rng();
            // Zero-heavy: mostly zeros with small values among them.
            z[i] = (rng() % 4 == 0) ? (uint8)(rng() % 5) : 0;
        }
        vecInputs.push_back(r);
        vecInputs.push_back(z);
    }
    // Escapes at block positions 0, 1, 14 and 15, and several in one block.
    for (int p : {0, 1, 14, 15}) {
        // In the second block (source bytes 16 to 31): zeros before position p, then 01.
        Bytes b(48, 0x55);
        b[16 + p - 2] = 0;
        b[16 + p - 1] = 0;
        b[16 + p] = 1;
        vecInputs.push_back(b);
    }
    // Several escapes in one block.
    vecInputs.push_back(Bytes{0, 0, 1, 0, 0, 2, 0, 0, 3, 7, 0, 0, 0, 9, 9, 9, 0, 0, 1, 4});
    vecInputs.push_back(Bytes(64, 0));
    for (const Bytes &in : vecInputs) {
        for (uint8 nBefore : {0x00, 0xAA}) {
            Bytes a = Escape(CopyWithEmulationPrevention, in, nBefore);
            Bytes b = Escape(CopyWithEmulationPreventionSSE2, in, nBefore);
            ASSERT_EQ(a, b) << "input of " << in.size() << " bytes";
            ASSERT_LE(a.size(), in.size() * 3 / 2 + 1);
            if (nBefore != 0) {
                ASSERT_EQ(Unescape(a), in);
            }
        }
    }
}

class AnnexBAssembly : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KbaseSetTestClockNanoseconds(5000ull * 1000000000ull);
        m_Dec.SetThreaded(false);
        m_Dec.Start("");
    }
    void TearDown() override
    {
        m_Dec.Stop();
        KbaseClearTestClock();
    }
    Bytes Assemble(const std::vector<std::pair<uint8, Bytes>> &vecPackets)
    {
        uint16 nFrame = (uint16)m_Dec.m_vecFrames.size();
        for (size_t i = 0; i < vecPackets.size(); ++i) {
            uint8 nFlags = vecPackets[i].first;
            if (i == 0)
                nFlags |= k_nVideoFlagSyncPoint;
            if (i + 1 == vecPackets.size())
                nFlags |= k_nVideoFlagFrameEnd | k_nVideoFlagPartEnd;
            m_Dec.Feed({m_nSeq++, nFrame, nFlags, 0, 0, vecPackets[i].second});
        }
        m_Dec.Drain();
        return m_Dec.m_vecFrames.empty() ? Bytes() : m_Dec.m_vecFrames.back().m_vecData;
    }
    uint16 m_nSeq = 0;
    CRecordingVideoDecoder m_Dec{nullptr, nullptr};
};

constexpr uint8 kNAL = k_nVideoFlagAnnexB | k_nVideoFlagNALStart;
constexpr uint8 kCont = k_nVideoFlagAnnexB;

TEST_F(AnnexBAssembly, StartCodesAndEscapesAcrossPackets)
{
    EXPECT_EQ(Assemble({{kNAL, {0x67, 0, 0, 1, 5}}}), (Bytes{0, 0, 0, 1, 0x67, 0, 0, 3, 1, 5}));
    EXPECT_EQ(Assemble({{kNAL, {0x65, 0, 0}}, {kCont, {2, 9}}}), (Bytes{0, 0, 0, 1, 0x65, 0, 0, 3, 2, 9}));
    // Exactly 3 bytes: the start code and the bytes, nothing through the writer.
    EXPECT_EQ(Assemble({{kNAL, {0x41, 0, 0}}}), (Bytes{0, 0, 0, 1, 0x41, 0, 0}));
    // Two NAL units in one frame.
    EXPECT_EQ(Assemble({{kNAL, {0x67, 1}}, {kNAL, {0x68, 2}}}), (Bytes{0, 0, 0, 1, 0x67, 1, 0, 0, 0, 1, 0x68, 2}));
}

TEST_F(AnnexBAssembly, EdgesOfTheBuffer)
{
    // A continuation first in a frame: the bytes before the buffer count as non-zero.
    EXPECT_EQ(Assemble({{kCont, {0, 1}}}), (Bytes{0, 1}));
    EXPECT_EQ(Assemble({{kCont, {0, 0, 1}}}), (Bytes{0, 0, 3, 1}));
    // A NAL start without data adds nothing at all.
    EXPECT_EQ(Assemble({{kNAL, {0x67, 7}}, {kNAL, {}}, {kCont, {8}}}), (Bytes{0, 0, 0, 1, 0x67, 7, 8}));
    // Packets without the rewrite flag after rewritten ones join the frame unchanged, in order.
    EXPECT_EQ(Assemble({{kNAL, {0x67, 0, 0}}, {0, {1, 2}}}), (Bytes{0, 0, 0, 1, 0x67, 0, 0, 1, 2}));
}
} // namespace
