// Faults found in the crypto layer, each pinned by a test that failed before its mend.
#include <cstring>

#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "test_crypto_helpers.h"

// HMAC-SHA256 with an empty key or message reports failure and leaves the output as it was, so
// no caller can put an unwritten token on the wire.
TEST(CryptoRegressions, HmacSha256RefusesEmptyKeyOrData)
{
    CAssertRecorder recorder;
    const std::vector<uint8> data = Bytes("payload");
    const std::vector<uint8> key(32, 0x11);
    struct Case { const uint8 *pubData; uint64 cubData; const uint8 *pubKey; uint64 cubKey; bool bExpected; };
    const Case k_rgCases[] = {
        { data.data(), data.size(), key.data(), key.size(), true },
        { data.data(), data.size(), key.data(), 0, false },
        { data.data(), data.size(), nullptr, 0, false },
        { data.data(), 0, key.data(), key.size(), false },
        { nullptr, 0, key.data(), key.size(), false },
        { nullptr, 0, nullptr, 0, false },
    };
    for (const Case &c : k_rgCases) {
        uint8 rgubOut[32];
        memset(rgubOut, 0x5A, sizeof(rgubOut));
        EXPECT_EQ(c.bExpected, CCrypto::HMACSHA256(c.pubData, c.cubData, c.pubKey, c.cubKey, rgubOut))
            << "data " << c.cubData << " key " << c.cubKey;
        if (!c.bExpected) {
            EXPECT_EQ(ToHex(std::vector<uint8>(32, 0x5A).data(), 32), ToHex(rgubOut, 32));
        }
    }
}
