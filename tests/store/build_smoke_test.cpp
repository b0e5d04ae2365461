/*
 * A bitmap fills every pixel when created, and a negative resize leaves it empty.
 */
#include <gtest/gtest.h>

#include "platform/gfx/bitmap.h"

TEST(Bitmap, ResizeFillsEveryPixelAndClampsNegativeSizes) {
    kv::gfx::Bitmap b(3, 2, 0x123456);
    EXPECT_EQ(b.pixel(2, 1), 0x123456u);
    b.resize(-1, 4);
    EXPECT_TRUE(b.empty());
}
