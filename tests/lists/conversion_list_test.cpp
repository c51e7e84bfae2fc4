// CFLIST.INF as the batch dialogs read it: whatever its count claims, only
// the bytes that are there are read, and a file whose count and length
// disagree is refused as a whole.
#include <cstring>

#include "image/bitmap_header.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/workdir.h"
#include "tests/support/test_env.h"

namespace {

class ConversionList : public testenv::MirellTest {
  protected:
    // Builds the file by hand, a 4-byte count, then the records, then stray bytes, so that the
    // count can disagree with what follows. The string starts out filled with zeros, which
    // terminates and pads each path within its record.
    void Write(std::uint32_t count, int records, std::size_t extra = 0) {
        std::string s(4 + std::size_t(records) * lists::kRecordSize + extra, '\0');
        image::PutU32(reinterpret_cast<std::uint8_t*>(s.data()), count);
        for (int i = 0; i < records; ++i) {
            const std::string p = "/p/" + std::to_string(i) + ".bmp";
            std::memcpy(s.data() + 4 + i * lists::kRecordSize, p.data(), p.size());
        }
        platform::WriteWholeFile(platform::WorkFile(lists::kCFListName), s.data(), s.size());
    }
};

TEST_F(ConversionList, ReadsAnHonestFile) {
    // There are fewer flags than entries here: an entry without a flag counts as present, so
    // "/c.bmp" is kept.
    ASSERT_TRUE(lists::WriteConversionList({"/a.bmp", "/b.bmp", "/c.bmp"}, {false, true}));
    std::vector<std::string> e;
    ASSERT_TRUE(lists::ReadConversionList(e));
    EXPECT_EQ(e, (std::vector<std::string>{"/a.bmp", "/c.bmp"}));
    // A count of zero with nothing after it is a valid empty list. It clears the earlier result
    // and shows no message.
    Write(0, 0);
    EXPECT_TRUE(lists::ReadConversionList(e));
    EXPECT_TRUE(e.empty());
    EXPECT_TRUE(messages.messages.empty());
}

// Unlike `ReadCountedList`, which returns whatever whole records it finds, this reader demands an
// exact match. A count of 3 over two records is refused, and so are a count of 1 over two records
// and five stray bytes after a correct list.
TEST_F(ConversionList, RefusesLyingCountsAndTrailingRecords) {
    struct Case {
        std::uint32_t count;
        int records;
        std::size_t extra;
    } cases[] = {{3, 2, 0},           {1, 2, 0},           {2, 2, 5}, {0xFFFFFFFFu, 1, 0},
                 {0x80000001u, 0, 0}, {0x0551A3B9u, 1, 0}, {1, 0, 2}};
    for (const auto& c : cases) {
        Write(c.count, c.records, c.extra);
        messages.Clear();
        // The old content must be gone after a refusal, so that a caller can't go on with a
        // previous list.
        std::vector<std::string> e{"stale"};
        EXPECT_FALSE(lists::ReadConversionList(e)) << c.count << " " << c.records;
        EXPECT_TRUE(e.empty());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{lists::kConversionListBroken});
    }
    // Two bytes are too few even for the count, which makes the file broken. Once it is deleted,
    // the other message appears: absent and damaged are told apart.
    platform::WriteWholeFile(platform::WorkFile(lists::kCFListName), "ab", 2);
    messages.Clear();
    std::vector<std::string> e;
    EXPECT_FALSE(lists::ReadConversionList(e));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{lists::kConversionListBroken});
    platform::DeleteFile(platform::WorkFile(lists::kCFListName));
    messages.Clear();
    EXPECT_FALSE(lists::ReadConversionList(e));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{lists::kConversionListMissing});
}

}  // namespace
