// The server's result codes as a transfer's status, at and around every
// mapped value.
#include "transferstatus.h"

#include <gtest/gtest.h>

using namespace kvreelplay;

TEST(TransferStatus, ServerResultsMapOntoStatusCodes) {
    const struct {
        uint16_t result;
        uint32_t status;
    } cases[] = {
        {0, 0},     {1, 1},     {4098, 1}, {4099, 9}, {4100, 12}, {4101, 11}, {4102, 10},
        {4103, 8},  {4104, 12}, {4105, 1}, {8192, 1}, {8193, 13}, {8194, 12}, {8195, 12},
        {8196, 12}, {8197, 12}, {8198, 7}, {8199, 1}, {65535, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusOfServerResult(c.result), c.status) << c.result;
}
