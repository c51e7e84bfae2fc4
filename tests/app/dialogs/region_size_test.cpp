/*
 * Checks how typed region sizes are turned into numbers and when they are refused, for a picture
 * of 640 by 80. Each row goes through CheckRegionSize, and the result is compared together with
 * the message box texts the test environment recorded. An accepted row has focus 0 and no message;
 * a refused one names the field to return to and gives exactly one message.
 */
#include "app/dialogs/model/region_size.h"

#include <gtest/gtest.h>

#include "platform/message.h"
#include "resources/dialog_ids.h"
#include "tests/support/test_env.h"

namespace {

class RegionSizeTest : public testenv::MirellTest {};

TEST_F(RegionSizeTest, TypedSizesAreRaisedToFourAndRefusedBeyondThePicture) {
    struct Case {
        const char *w, *h;
        int width, height, focus;
        const char* message;
    } cases[] = {
        {"2", "2", 4, 4, 0, nullptr},
        {"abc", " 12 ", 4, 12, 0, nullptr},
        {"-7", "80", 4, 80, 0, nullptr},
        {"+640", "\t4", 640, 4, 0, nullptr},
        {"5000", "10", 5000, 10, ctl::kRegionWidth,
         "指定した横のサイズは画像の横サイズよりも大きいサイズです。"},
        // Both too large: the width is reported first and alone.
        {"641", "81", 641, 81, ctl::kRegionWidth,
         "指定した横のサイズは画像の横サイズよりも大きいサイズです。"},
        {"640", "81", 640, 81, ctl::kRegionHeight,
         "指定した縦のサイズは画像の縦サイズよりも大きいサイズです。"},
        {"99999999999", "4", 4, 4, 0, nullptr},
        {"12x", "", 4, 4, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.w) + " × " + c.h);
        // Messages pile up across rows, so they are emptied first; otherwise the count of one
        // would include earlier refusals.
        messages.Clear();
        auto r = dialogs::CheckRegionSize(c.w, c.h, 640, 80);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.focusField, c.focus);
        if (c.message) {
            ASSERT_EQ(messages.Texts().size(), 1u);
            EXPECT_EQ(messages.Texts()[0], c.message);
            EXPECT_EQ(messages.messages[0].caption, platform::kAppTitle);
        } else {
            EXPECT_TRUE(messages.Texts().empty());
        }
    }
}

}  // namespace
