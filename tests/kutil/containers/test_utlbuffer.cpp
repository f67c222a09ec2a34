#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kutil/utlbuffer.h"

TEST(UtlBuffer, ConstructionForms)
{
    CUtlBuffer def;
    EXPECT_EQ(def.Base(), nullptr);
    EXPECT_EQ(def.TellMaxPut(), 0);
    def.Put("abc", 3);
    EXPECT_EQ(def.Size(), 32); // first block from the growth rule

    CUtlBuffer text(0, 16, BUFFER_TEXT);
    EXPECT_EQ(text.TellMaxPut(), 0);
    EXPECT_EQ(text.String()[0], 0);
    text.Put("hello", 5);
    EXPECT_STREQ(text.String(), "hello");

    char ro[10] = "123456789";
    CUtlBuffer r(ro, 10, BUFFER_READ_ONLY);
    EXPECT_EQ(r.TellMaxPut(), 10);
    r.Put("x", 1);
    EXPECT_EQ(r.GetErrorFlags(), 0);
    EXPECT_EQ(ro[0], '1');
}

TEST(UtlBuffer, CallerMemoryGrowsOnlyWhenAllowed)
{
    char mem[4] = {'w', 'x', 'y', 'z'};
    CUtlBuffer fixed(mem, 4, 0);
    fixed.Put("12345", 5);
    EXPECT_EQ(fixed.GetErrorFlags(), BUFFER_PUT_OVERFLOW);
    EXPECT_EQ(fixed.TellPut(), 0);

    CUtlBuffer growable(mem, 4, BUFFER_EXTERNAL_GROWABLE);
    growable.Put("12345", 5);
    EXPECT_TRUE(growable.IsValid());
    EXPECT_NE(growable.Base(), static_cast<void *>(mem));
    EXPECT_EQ(memcmp(growable.Base(), "12345", 5), 0);
    EXPECT_EQ(memcmp(mem, "wxyz", 4), 0);
}

TEST(UtlBuffer, CursorsSeeksAndErrorBits)
{
    CUtlBuffer b;
    b.Put("01234567", 8);
    EXPECT_FALSE(b.SeekGet(BUFFER_SEEK_HEAD, b.TellMaxPut() + 1));
    EXPECT_EQ(b.GetErrorFlags(), BUFFER_GET_OVERFLOW);
    EXPECT_TRUE(b.SeekGet(BUFFER_SEEK_HEAD, 0));
    EXPECT_TRUE(b.IsValid());

    b.SeekPut(BUFFER_SEEK_HEAD, 0);
    EXPECT_EQ(b.TellMaxPut(), 8);

    char out[16];
    EXPECT_FALSE(b.CheckPeekGet(0, 9));
    EXPECT_TRUE(b.IsValid());
    EXPECT_FALSE(b.CheckGet(9));
    EXPECT_EQ(b.GetErrorFlags(), BUFFER_GET_OVERFLOW);
    EXPECT_FALSE(b.Get(out, 1)); // sticky
    b.SeekGet(BUFFER_SEEK_TAIL, 3);
    EXPECT_EQ(b.GetUpTo(out, 16), 3);
    EXPECT_EQ(memcmp(out, "567", 3), 0);
}

TEST(UtlBuffer, NegativePutSeekIsRefused)
{
    CUtlBuffer b;
    b.Put("abcd", 4);
    b.SeekPut(BUFFER_SEEK_CURRENT, -10);
    EXPECT_EQ(b.TellPut(), 4);
    EXPECT_EQ(b.GetErrorFlags() & BUFFER_PUT_OVERFLOW, BUFFER_PUT_OVERFLOW);
    b.Put("zz", 2); // nothing lands before the block
    EXPECT_EQ(b.TellPut(), 4);
    b.SeekPut(BUFFER_SEEK_TAIL, 5);
    b.SeekPut(BUFFER_SEEK_HEAD, -1);
    EXPECT_EQ(b.TellPut(), 4);
    b.Clear();
    EXPECT_TRUE(b.IsValid());
}

TEST(UtlBuffer, CompactMovesOnlyPastHalf)
{
    for (int get : {6, 5}) {
        CUtlBuffer b;
        b.Put("0123456789", 10);
        b.SeekGet(BUFFER_SEEK_HEAD, get);
        b.Compact();
        if (get == 6) {
            EXPECT_EQ(b.TellGet(), 0);
            EXPECT_EQ(b.TellPut(), 4);
            EXPECT_EQ(memcmp(b.Base(), "6789", 4), 0);
        } else {
            EXPECT_EQ(b.TellGet(), 5);
            EXPECT_EQ(b.TellPut(), 10);
        }
    }
}

TEST(UtlBuffer, WholeBufferMoves)
{
    CUtlBuffer a, b;
    a.Put("hello", 5);
    b.TakeContents(a);
    EXPECT_EQ(b.TellPut(), 5);
    EXPECT_EQ(memcmp(b.Base(), "hello", 5), 0);
    EXPECT_EQ(a.Base(), nullptr);

    CUtlMemory<uint8> mem;
    int nPut = 0;
    b.ReleaseMemory(mem, &nPut);
    EXPECT_EQ(nPut, 5);
    EXPECT_EQ(memcmp(mem.Base(), "hello", 5), 0);
    CUtlBuffer c;
    c.TakeMemory(mem);
    EXPECT_EQ(mem.Base(), nullptr);
    EXPECT_EQ(c.TellPut(), c.Size());

    const char ro[] = "ro";
    CUtlBuffer r(ro, 2, BUFFER_READ_ONLY);
    CUtlBuffer d;
    d.TakeContents(r);
    EXPECT_EQ(d.TellPut(), 2);
    void *p = d.Detach();
    EXPECT_EQ(d.Base(), nullptr);
    UtlMemFree(p);
}

// Random raw reads, writes and seeks against a vector-plus-cursors model.
TEST(UtlBuffer, RandomOperationsMatchModel)
{
    std::mt19937 rng(42);
    for (int round = 0; round < 20; ++round) {
        bool bText = round & 1;
        CUtlBuffer b(0, 0, bText ? BUFFER_TEXT : 0);
        std::vector<uint8> data;
        int get = 0, put = 0, maxput = 0;
        bool getErr = false;
        for (int step = 0; step < 2000; ++step) {
            int op = rng() % 6;
            if (op <= 1) {
                int n = int(rng() % 40);
                std::vector<uint8> src(n);
                for (auto &c : src)
                    c = uint8('a' + rng() % 26);
                b.Put(src.data(), n);
                if (n > 0) {
                    if (int(data.size()) < put + n)
                        data.resize(put + n);
                    memcpy(data.data() + put, src.data(), n);
                    put += n;
                    maxput = std::max(maxput, put);
                }
            } else if (op == 2) {
                int n = int(rng() % 30);
                uint8 out[32];
                bool ok = b.Get(out, n);
                bool expect = !getErr && get + n <= maxput;
                ASSERT_EQ(ok, expect);
                if (ok) {
                    ASSERT_EQ(memcmp(out, data.data() + get, n), 0);
                    get += n;
                } else {
                    getErr = true;
                }
            } else if (op == 3) {
                int off = int(rng() % (maxput + 5));
                bool ok = b.SeekGet(BUFFER_SEEK_HEAD, off);
                ASSERT_EQ(ok, off <= maxput);
                get = off;
                getErr = !ok;
            } else if (op == 4) {
                int off = int(rng() % (maxput + 1));
                b.SeekPut(BUFFER_SEEK_HEAD, off);
                put = off;
            } else if (rng() % 20 == 0) {
                b.Clear();
                data.clear();
                get = put = maxput = 0;
                getErr = false;
            }
            ASSERT_EQ(b.TellPut(), put);
            ASSERT_EQ(b.TellMaxPut(), maxput);
            ASSERT_EQ(b.TellGet(), get);
            ASSERT_EQ((b.GetErrorFlags() & BUFFER_GET_OVERFLOW) != 0, getErr);
            ASSERT_EQ(b.GetErrorFlags() & BUFFER_PUT_OVERFLOW, 0);
            if (maxput) {
                ASSERT_EQ(memcmp(b.Base(), data.data(), maxput), 0);
            }
            if (bText && b.Base()) {
                ASSERT_EQ(static_cast<const uint8 *>(b.Base())[maxput], 0) << "text NUL behind the data";
            }
        }
    }
}

TEST(UtlBuffer, AdoptingCallerBlocks)
{
    char block[8];
    CUtlBuffer b(0, 16, 0);
    b.SetExternalBuffer(block, 8, 2, BUFFER_TEXT);
    EXPECT_EQ(b.TellPut(), 2);
    EXPECT_EQ(b.TellMaxPut(), 2);
    EXPECT_EQ(block[2], 0); // text: NUL behind the data
    b.Put("abcdefgh", 8);   // does not fit and may not grow
    EXPECT_EQ(b.GetErrorFlags(), BUFFER_PUT_OVERFLOW);

    const char ro[] = "xyz";
    b.SetReadOnlyData(ro, 3);
    EXPECT_TRUE(b.IsReadOnly());
    EXPECT_TRUE(b.IsText()); // other flags are kept
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.TellMaxPut(), 3);
    char out[4] = {};
    EXPECT_TRUE(b.Get(out, 3));
    EXPECT_STREQ(out, "xyz");
}

// Typed values that exactly fill the block, and the first one that does not fit.
TEST(UtlBuffer, TypedValuesAtTheEndOfTheBlock)
{
    uint8 mem[15];
    memset(mem, 0xEE, sizeof(mem));
    CUtlBuffer b(mem, 14, 0); // caller memory, may not grow
    b.PutInt(-7);
    b.PutUint64(0x0102030405060708ull);
    b.PutUint16(0xBEEF);
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.TellPut(), 14);
    EXPECT_EQ(b.TellMaxPut(), 14);
    b.PutUint8(1);
    EXPECT_EQ(b.GetErrorFlags(), BUFFER_PUT_OVERFLOW);
    EXPECT_EQ(b.TellPut(), 14);
    EXPECT_EQ(mem[14], 0xEE) << "nothing written past the block";

    // A put error does not stop reads, and the last value ends exactly at the data's end.
    EXPECT_EQ(b.GetInt(), -7);
    EXPECT_EQ(b.GetUint64(), 0x0102030405060708ull);
    EXPECT_EQ(b.GetUint16(), 0xBEEF);
    EXPECT_EQ(b.GetErrorFlags(), BUFFER_PUT_OVERFLOW);
    EXPECT_EQ(b.GetUint8(), 0);
    EXPECT_EQ(b.GetErrorFlags(), BUFFER_PUT_OVERFLOW | BUFFER_GET_OVERFLOW);
    EXPECT_EQ(b.TellGet(), 14);
}

// Owned memory: values up to the end of the block need no growth; the next one grows it by the
// growth rule and keeps what was written.
TEST(UtlBuffer, TypedValueThatMustGrowTheBlock)
{
    CUtlBuffer b;
    for (uint64 i = 0; i < 4; ++i) {
        b.PutUint64(i * 0x1111111111111111ull);
        EXPECT_EQ(b.Size(), 32) << i;
    }
    b.PutUint64(~0ull);
    EXPECT_EQ(b.Size(), 48);
    EXPECT_EQ(b.TellPut(), 40);
    for (uint64 i = 0; i < 4; ++i)
        EXPECT_EQ(b.GetUint64(), i * 0x1111111111111111ull);
    EXPECT_EQ(b.GetUint64(), ~0ull);
    EXPECT_TRUE(b.IsValid());
}

// The error bit of one direction does not stop the other; a put after seeking back leaves the
// amount of data as it was.
TEST(UtlBuffer, TypedValuesWithTheOtherDirectionsErrorAndAfterSeeks)
{
    CUtlBuffer b;
    b.PutInt(1);
    EXPECT_EQ(b.GetUint64(), 0u);
    EXPECT_EQ(b.GetErrorFlags(), BUFFER_GET_OVERFLOW);
    b.PutInt(2);
    EXPECT_EQ(b.TellPut(), 8);
    EXPECT_EQ(b.GetInt(), 0) << "the get error is sticky";
    EXPECT_TRUE(b.SeekGet(BUFFER_SEEK_HEAD, 0));

    b.SeekPut(BUFFER_SEEK_HEAD, 0);
    b.PutInt(3);
    EXPECT_EQ(b.TellPut(), 4);
    EXPECT_EQ(b.TellMaxPut(), 8);
    EXPECT_EQ(b.GetInt(), 3);
    EXPECT_EQ(b.GetInt(), 2);

    // Read-only data reads through the same path; writes do nothing and set no error.
    const uint8 ro[4] = {0x78, 0x56, 0x34, 0x12};
    CUtlBuffer r(ro, 4, BUFFER_READ_ONLY);
    r.PutInt(5);
    EXPECT_TRUE(r.IsValid());
    EXPECT_EQ(r.GetUint32(), 0x12345678u);
}

// Data that reaches past the block (a put cursor placed behind the caller's block): a read
// needs the bytes inside the block, not only inside the data.
TEST(UtlBuffer, TypedReadPastTheBlockButWithinTheData)
{
    uint8 mem[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    CUtlBuffer b(0, 0, 0);
    b.SetExternalBuffer(mem, 8, 12, 0);
    EXPECT_EQ(b.TellMaxPut(), 12);
    EXPECT_EQ(b.GetInt(), 1);
    EXPECT_EQ(b.GetInt(), 2);
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetInt(), 0);
    EXPECT_EQ(b.GetErrorFlags(), BUFFER_GET_OVERFLOW);
    EXPECT_EQ(b.TellGet(), 8);
}

// The inline typed writes leave the stored high-water mark behind the put cursor; everything
// that reads the data end or moves the put cursor must still see every byte written.
TEST(UtlBuffer, DataEndAfterTypedWritesAndABackwardPutSeek)
{
    CUtlBuffer b;
    b.PutInt(1);
    b.PutUint64(2);
    b.PutUint16(3);
    EXPECT_EQ(b.TellMaxPut(), 14);
    EXPECT_EQ(b.GetBytesRemaining(), 14);
    b.SeekPut(BUFFER_SEEK_HEAD, 4);
    EXPECT_EQ(b.TellPut(), 4);
    EXPECT_EQ(b.TellMaxPut(), 14) << "seeking back keeps the data";
    b.PutInt(7); // inside the data: the end stays
    EXPECT_EQ(b.TellMaxPut(), 14);
    b.SeekPut(BUFFER_SEEK_TAIL, 2);
    EXPECT_EQ(b.TellPut(), 12);
    EXPECT_EQ(b.GetInt(), 1);
    EXPECT_EQ(b.GetUint64(), 7ull);
    EXPECT_EQ(b.GetUint16(), 3);
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetUint8(), 0);
    EXPECT_EQ(b.GetErrorFlags(), BUFFER_GET_OVERFLOW);
    EXPECT_TRUE(b.SeekGet(BUFFER_SEEK_TAIL, 2));
    EXPECT_EQ(b.GetUint16(), 3);

    // The same after writes straight to the end, read through the out-of-line paths.
    b.Clear();
    b.PutInt(0x61626364);
    b.PutUint8(0);
    b.SeekPut(BUFFER_SEEK_HEAD, 0);
    EXPECT_EQ(b.TellMaxPut(), 5);
    EXPECT_STREQ(b.GetStringFast(), "dcba");
    EXPECT_TRUE(b.SeekGet(BUFFER_SEEK_HEAD, 3));
    char out[8];
    EXPECT_EQ(b.GetUpTo(out, 8), 2);
    b.Compact();
    EXPECT_EQ(b.TellMaxPut(), 0);

    // A buffer taking the data of one written this way, and one swapped with it.
    CUtlBuffer src, dst(0, 0, BUFFER_TEXT);
    src.PutUint64(5);
    src.SeekPut(BUFFER_SEEK_HEAD, 0);
    src.SeekPut(BUFFER_SEEK_HEAD, 8);
    src.PutInt(6);
    dst.TakeContents(src);
    EXPECT_EQ(dst.TellMaxPut(), 12);
    CUtlBuffer other;
    other.Swap(dst);
    EXPECT_EQ(other.TellMaxPut(), 12);
    EXPECT_EQ(other.GetBytesRemaining(), 12);
}

// Turning a buffer written with typed values into a text buffer does not make it write a
// terminator behind data that is already there.
TEST(UtlBuffer, TextModeAfterTypedWritesAddsNoTerminator)
{
    uint8 mem[16];
    memset(mem, 0xEE, sizeof(mem));
    CUtlBuffer b(mem, 16, 0);
    b.PutInt(1);
    b.PutInt(2);
    b.SetBufferType(true, false);
    b.AddNullTermination();
    EXPECT_EQ(mem[8], 0xEE);
    EXPECT_EQ(b.TellMaxPut(), 8);
    b.PutChar('x');
    EXPECT_EQ(mem[8], 'x');
    EXPECT_EQ(mem[9], 0) << "text: NUL behind new data";
}

// Random typed and raw operations, seeks and clears against a vector-plus-cursors model, on
// owned memory and on a fixed caller block (where writes run out of room).
TEST(UtlBuffer, RandomTypedOperationsMatchModel)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        const bool bFixed = round & 1;
        uint8 block[96];
        CUtlBuffer own;
        CUtlBuffer fixed(block, int(sizeof(block)), 0);
        CUtlBuffer &b = bFixed ? fixed : own;
        std::vector<uint8> data;
        int get = 0, put = 0, maxput = 0;
        bool getErr = false, putErr = false;
        auto modelPut = [&](const void *p, int n) {
            if (putErr || (bFixed && put + n > int(sizeof(block)))) {
                putErr = true;
                return;
            }
            if (int(data.size()) < put + n)
                data.resize(put + n);
            memcpy(data.data() + put, p, n);
            put += n;
            maxput = std::max(maxput, put);
        };
        auto modelGet = [&](void *p, int n) {
            if (getErr || get + n > maxput) {
                getErr = true;
                memset(p, 0, n);
                return;
            }
            memcpy(p, data.data() + get, n);
            get += n;
        };
        for (int step = 0; step < 600; ++step) {
            const int op = int(rng() % 12);
            const uint64 v = (uint64(rng()) << 32) | rng();
            if (op == 0) {
                b.PutUint8(uint8(v));
                uint8 x = uint8(v);
                modelPut(&x, 1);
            } else if (op == 1) {
                b.PutUint16(uint16(v));
                uint16 x = uint16(v);
                modelPut(&x, 2);
            } else if (op == 2) {
                b.PutInt(int(v));
                int x = int(v);
                modelPut(&x, 4);
            } else if (op == 3) {
                b.PutUint64(v);
                modelPut(&v, 8);
            } else if (op == 4) {
                const int n = 1 + int(v % 8);
                b.Put(&v, n);
                modelPut(&v, n);
            } else if (op == 5) {
                uint16 x;
                modelGet(&x, 2);
                ASSERT_EQ(b.GetUint16(), x);
            } else if (op == 6) {
                int x;
                modelGet(&x, 4);
                ASSERT_EQ(b.GetInt(), x);
            } else if (op == 7) {
                uint64 x;
                modelGet(&x, 8);
                ASSERT_EQ(b.GetUint64(), x);
            } else if (op == 8) {
                uint8 got[8], want[8];
                const int n = 1 + int(v % 8);
                modelGet(want, n);
                const bool ok = b.Get(got, n);
                ASSERT_EQ(ok, !getErr);
                if (ok) {
                    ASSERT_EQ(memcmp(got, want, n), 0);
                }
            } else if (op == 9) {
                const int off = int(v % uint64(maxput + 1));
                b.SeekPut(BUFFER_SEEK_HEAD, off);
                put = off;
            } else if (op == 10) {
                const int off = int(v % uint64(maxput + 3));
                ASSERT_EQ(b.SeekGet(BUFFER_SEEK_HEAD, off), off <= maxput);
                get = off;
                getErr = off > maxput;
            } else if (v % 8 == 0) {
                b.Clear();
                data.clear();
                get = put = maxput = 0;
                getErr = putErr = false;
            }
            ASSERT_EQ(b.TellPut(), put) << round << " " << step;
            ASSERT_EQ(b.TellMaxPut(), maxput) << round << " " << step;
            ASSERT_EQ(b.GetBytesRemaining(), maxput - get);
            ASSERT_EQ(b.TellGet(), get);
            ASSERT_EQ((b.GetErrorFlags() & BUFFER_GET_OVERFLOW) != 0, getErr);
            ASSERT_EQ((b.GetErrorFlags() & BUFFER_PUT_OVERFLOW) != 0, putErr);
            if (maxput) {
                ASSERT_EQ(memcmp(b.Base(), data.data(), maxput), 0);
            }
        }
    }
}
