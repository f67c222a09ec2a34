// The message protocol's test fixture: the connection pair of knl_snp_link.h made and torn down
// around every test.
#pragma once

#include <gtest/gtest.h>

#include "knl_snp_link.h"

namespace knltest {

class KnlSnpFixture : public ::testing::Test, public CSnpPair
{
protected:
    void SetUp() override
    {
        std::string strErr;
        ASSERT_TRUE(Start(&strErr)) << strErr;
    }
    void TearDown() override { Stop(); }
};

} // namespace knltest
