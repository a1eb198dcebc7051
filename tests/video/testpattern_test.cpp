// The moving test camera's picture: the code still reads back from it
// wherever the ball and the texture are, and much of it changes from one
// frame to the next (what an encoder's benchmark needs).
#include "medley/testpattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "medley/mediaframe.h"

namespace patterntest {
namespace {

std::vector<uint8_t> Draw(int w, int h, uint32_t user, uint32_t frame) {
    std::vector<uint8_t> planes(medley::I420Size(w, h));
    const size_t y = static_cast<size_t>(w) * h, c = (planes.size() - y) / 2;
    medley::DrawMovingTestPattern(planes.data(), planes.data() + y, planes.data() + y + c, w, h, user, frame);
    return planes;
}

TEST(TestPattern, AMovingPictureReadsBackAndChangesEveryFrame) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{64, 48}, Size{640, 480}, Size{321, 241}}) {
        for (uint32_t frame : {0u, 1u, 57u, 1000u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " frame " + std::to_string(frame));
            const std::vector<uint8_t> now = Draw(size.w, size.h, 0xA5C30F01u, frame);
            std::vector<uint32_t> luma(static_cast<size_t>(size.w) * size.h);
            for (size_t i = 0; i < luma.size(); ++i) luma[i] = static_cast<uint32_t>(now[i]) << 8;
            uint32_t user = 0, read = 0;
            ASSERT_TRUE(
                medley::ReadTestPattern(luma.data(), size.w, size.h, static_cast<size_t>(size.w), &user, &read));
            EXPECT_EQ(user, 0xA5C30F01u);
            EXPECT_EQ(read, frame);
            const std::vector<uint8_t> next = Draw(size.w, size.h, 0xA5C30F01u, frame + 1);
            size_t changed = 0;
            for (size_t i = 0; i < luma.size(); ++i) changed += now[i] != next[i];
            EXPECT_GT(changed, luma.size() / 2);
        }
    }
}

}  // namespace
}  // namespace patterntest
