// The raw load-sum lines of the debug window.

#include <gtest/gtest.h>

#include "loadcell/LoadSumReadout.h"

namespace {

TEST(LoadSumReadout, ALineCarriesTheSumAndTheMaximumSum) {
    ControllerCodec::LoadStatus status;
    status.loadSum = 14080;
    status.maxLoadSum = 14211;
    EXPECT_EQ(LoadSumLine(status), "loadsum 14080  max 14211\r\n");
    status.loadSum = -3;
    status.maxLoadSum = 0;
    EXPECT_EQ(LoadSumLine(status), "loadsum -3  max 0\r\n");
}

}  // namespace
