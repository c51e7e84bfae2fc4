// Every writer puts its bytes straight into the sink it is given: memory
// gets exactly the bytes a file gets, with no file made on the way; a sink
// that fails half way gets the disk-full message and is given up; a write
// asked to stop between row bands ends before its last row, shows nothing
// and leaves the old file and no temporary behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "formats/io.h"
#include "formats/request.h"
#include "formats/sink.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

using formats::FileResult;

// Multiplies and xors the coordinates so that neighbouring pixels differ sharply; unsigned
// arithmetic wraps, so large coordinates are fine. Pixel (1, 0) gives v = 0x9E3779B1, hence the
// colour (0xB1, 0x79, 1). The full-disk test needs every format's output to pass 20000 bytes,
// which a flat picture could not promise.
ColorRef Noise(int x, int y) {
    const unsigned v = unsigned(x) * 2654435761u ^ unsigned(y) * 40503u;
    return MakeRgb(v & 0xFF, (v >> 8) & 0xFF, (x + y) & 0xFF);
}

// Takes `room` bytes, then refuses: a disk that fills up half way.
class FullDiskSink final : public formats::Sink {
  public:
    explicit FullDiskSink(std::size_t room) : room_(room) {}
    bool Open() override {
        opened = true;
        return true;
    }
    bool Write(const void*, std::size_t n) override {
        // A block that does not fit is refused whole and room_ stays as it was. With room 100, a
        // write of 60 leaves 40, a write of 50 is then refused, and one of 40 would still be
        // taken.
        if (n > room_) return false;
        room_ -= n;
        return true;
    }
    bool Commit() override {
        committed = true;
        return true;
    }
    void Abort() override { aborted = true; }
    bool opened = false, committed = false, aborted = false;

  private:
    std::size_t room_;
};

class WriterSinkTest : public testenv::MirellTest {
  protected:
    // The record is a member and not a local, so its memory is given back here even when a failed
    // ASSERT returns early from a test.
    void TearDown() override {
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    // Every written row, with the metadata each one carries when given.
    static std::vector<const formats::FormatRow*> WrittenRows() {
        // These point at the table's own rows, so the table has to outlive the list.
        std::vector<const formats::FormatRow*> rows;
        for (const formats::FormatRow& row : formats::FormatTable())
            if (row.writer) rows.push_back(&row);
        return rows;
    }
    // The first extension names the file, so a row with a writer needs at least one. Two rows
    // sharing it would also share a file, and the file count in the stop test would no longer fit.
    static std::string FileOf(const formats::FormatRow& row) {
        return std::string("picture") + row.extensions.front().text;
    }
    std::vector<std::string> Names(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : platform::ListDirectory(dir)) names.push_back(e.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    image::ImageRecord rec_;
};

TEST_F(WriterSinkTest, MemoryGetsTheBytesOfTheFileWithoutAnyFileOnTheWay) {
    testenv::MakeImage(rec_, 37, 29, Noise);
    image::Metadata md;
    md.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    md.resolution = {300, 300, image::Resolution::Unit::Inch};
    // Whatever a writer would put aside goes where TMPDIR says.
    const std::string scratch = TempPath("scratch");
    ASSERT_TRUE(platform::MakeDirectories(scratch));
    const char* oldTmp = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    const std::string keptTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", scratch.c_str(), 1);
    const std::string dir = TempPath("files");
    ASSERT_TRUE(platform::MakeDirectories(dir));
    for (const formats::FormatRow* row : WrittenRows()) {
        // The casts give both entries one type, without which the braced list has no element type
        // to deduce. Each writer runs bare first, then with metadata.
        for (const image::Metadata* carried : {static_cast<const image::Metadata*>(nullptr),
                                               static_cast<const image::Metadata*>(&md)}) {
            SCOPED_TRACE(std::string(row->name) + (carried ? " with metadata" : ""));
            formats::WriteOptions options;
            options.quality = 80;
            options.metadata = carried;
            formats::MemorySink memory;
            ASSERT_EQ(row->writer(memory, formats::WriteRequestFor("-", options), rec_),
                      FileResult::Ok);
            EXPECT_TRUE(memory.committed);
            // Both folders are looked at before the file is written below, so whatever shows up
            // here can only come from the memory write.
            EXPECT_TRUE(Names(scratch).empty()) << "a file was made for a memory sink";
            EXPECT_TRUE(Names(dir).empty());

            const std::string path = platform::JoinPath(dir, FileOf(*row));
            // The other overload of the same writer, with the same record and options, so a
            // difference in the bytes can only stem from where they go.
            ASSERT_EQ(row->writer(path, rec_, options), FileResult::Ok);
            std::string file;
            ASSERT_TRUE(platform::ReadWholeFile(path, file));
            EXPECT_EQ(std::string(memory.bytes.begin(), memory.bytes.end()), file);
            // Removed so that the folder is empty again for the next round's check.
            platform::DeleteFile(path);
        }
    }
    // Here oldTmp only tells whether the variable was set at all; its text comes from the copy. An
    // unset variable is unset again and not left as an empty one.
    if (oldTmp)
        ::setenv("TMPDIR", keptTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(WriterSinkTest, AFullDiskHalfWayIsSaidOnceAndTheSinkGivenUp) {
    testenv::MakeImage(rec_, 300, 200, Noise);
    for (const formats::FormatRow* row : WrittenRows()) {
        // The pixels are 180000 bytes raw. Room 0 refuses the very first byte, 100 gives out near
        // the start, and 20000 lets a good part through before the refusal.
        for (std::size_t room : {std::size_t(0), std::size_t(100), std::size_t(20000)}) {
            SCOPED_TRACE(std::string(row->name) + " room " + std::to_string(room));
            messages.Clear();
            FullDiskSink sink(room);
            EXPECT_EQ(row->writer(sink, formats::WriteRequestFor("x"), rec_), FileResult::DiskFull);
            EXPECT_TRUE(sink.aborted);
            EXPECT_FALSE(sink.committed);
            // Comparing the whole list checks the wording and also that nothing was said twice,
            // which is why the list is cleared for each round.
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{formats::kDiskFullMessage});
        }
    }
}

TEST_F(WriterSinkTest, AStopBetweenBandsEndsTheWriteAndLeavesTheOldFile) {
    // Tall and wide enough that every writer has several bands.
    testenv::MakeImage(rec_, 1024, 1100, Noise, false);
    const std::string dir = TempPath("out");
    ASSERT_TRUE(platform::MakeDirectories(dir));
    const std::vector<const formats::FormatRow*> rows = WrittenRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const formats::FormatRow* row = rows[i];
        SCOPED_TRACE(row->name);
        const std::string target = platform::JoinPath(dir, FileOf(*row));
        ASSERT_TRUE(platform::WriteWholeFile(target, "old", 3));
        // The request names the same target in both rounds, so the old file must survive whether
        // the bytes were going to it or to memory.
        for (bool toFile : {true, false}) {
            std::int64_t asked = 0, lastDone = -1, total = 0;
            formats::WriteRequest request = formats::WriteRequestFor(target);
            request.progress = [&](std::int64_t done, std::int64_t all) {
                ++asked;
                lastDone = done;
                total = all;
                // The first call already asks for the stop, so a second call would show that the
                // writer went on.
                return false;
            };
            formats::FileSink file(target);
            formats::MemorySink memory;
            // The two sinks are unrelated types to the conditional operator; casting one to the
            // base reference makes both arms a Sink&.
            formats::Sink& sink = toFile ? static_cast<formats::Sink&>(file) : memory;
            EXPECT_EQ(row->writer(sink, request, rec_), FileResult::Cancelled);
            EXPECT_EQ(asked, 1) << "the write went on after the stop";
            EXPECT_LT(lastDone, total) << "the stop came only after the last row";
            // Only the memory round can break this; in the file round the memory sink is never
            // handed over.
            EXPECT_FALSE(memory.committed);
        }
        std::string now;
        ASSERT_TRUE(platform::ReadWholeFile(target, now));
        EXPECT_EQ(now, "old");
        // The targets of earlier rows stay in the folder, so after the row with index 2 there are
        // exactly three files. A fourth would be a leftover.
        EXPECT_EQ(Names(dir).size(), i + 1) << "temporary left behind";
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(WriterSinkTest, StoringATwelveMegapixelPngStopsInsideThePicture) {
    testenv::MakeImage(rec_, 4000, 3000, Noise, false);
    const std::string dir = TempPath("out");
    ASSERT_TRUE(platform::MakeDirectories(dir));
    const std::string target = platform::JoinPath(dir, "big.png");
    std::int64_t furthest = 0, rows = 0;
    const formats::Progress stopAtATenth = [&](std::int64_t done, std::int64_t total) {
        furthest = std::max(furthest, done);
        rows = total;
        // With 3000 rows this says stop from row 300 on. The check below allows up to row 599,
        // leaving slack for the rows of a band already under way.
        return done < total / 10;
    };
    formats::FileResult result = FileResult::Ok;
    EXPECT_FALSE(
        formats::SaveImage(target, rec_, false, 95, nullptr, &result, nullptr, {}, stopAtATenth));
    // SaveImage returns false for a stop as for a failure; only the result tells them apart.
    EXPECT_EQ(result, FileResult::Cancelled);
    EXPECT_EQ(rows, 3000);
    EXPECT_LT(furthest, rows / 5) << "the encoder ran on long after the stop";
    // No file was planted here, so the folder must be as empty as before: neither a partial
    // picture nor a temporary.
    EXPECT_TRUE(Names(dir).empty());
    EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace
