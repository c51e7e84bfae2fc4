// Reading from bytes and writing into sinks: every written format goes into
// memory and comes back through the byte dispatch, which knows it by its
// first bytes alone; streams are read to a limit; a sink that is not
// committed changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "formats/request.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

using formats::FileResult;

// The remainders keep each channel within a byte for tall pictures too: (39, 299) gives (17, 217,
// 82).
ColorRef Stripes(int x, int y) { return MakeRgb(x * 7 % 256, y * 11 % 256, (x + y) % 256); }

// The records are members so that TearDown frees them even when a failed ASSERT leaves a test
// early. Tests also clear back_ themselves, so ClearImage has to accept a record that is already
// empty.
class ByteIoTest : public testenv::MirellTest {
  protected:
    void TearDown() override {
        image::ClearImage(src_);
        image::ClearImage(back_);
        MirellTest::TearDown();
    }
    image::ImageRecord src_, back_;
};

TEST_F(ByteIoTest, EveryWrittenFormatReadsBackFromMemoryByItsContent) {
    testenv::MakeImage(src_, 23, 17, Stripes);
    for (const formats::FormatRow& row : formats::FormatTable()) {
        // Rows that can only be read or only be written have no round trip to make.
        if (!row.writer || !row.reader) continue;
        SCOPED_TRACE(row.name);
        formats::MemorySink sink;
        formats::WriteRequest wr;
        // The name carries no extension, so it gives the reader no hint of the format.
        wr.name = "-";
        ASSERT_EQ(formats::WriteImage(sink, wr, row, src_), FileResult::Ok);
        ASSERT_TRUE(sink.committed);
        ASSERT_FALSE(sink.bytes.empty());

        // Detection gets up to 32 bytes from the start and up to 18 from the end. The minimums
        // keep both ranges inside a short file, where they may overlap: of 20 bytes, the tail
        // would start at offset 2.
        const formats::FormatRow* known = formats::FormatForContent(
            sink.bytes.data(), std::min<std::size_t>(32, sink.bytes.size()),
            sink.bytes.data() + sink.bytes.size() - std::min<std::size_t>(18, sink.bytes.size()),
            std::min<std::size_t>(18, sink.bytes.size()));
        ASSERT_NE(known, nullptr);
        EXPECT_STREQ(known->name, row.name);

        formats::MemorySource in(sink.bytes.data(), sink.bytes.size());
        formats::ReadRequest rr;
        rr.name = "-";
        ASSERT_EQ(formats::ReadImage(in, rr, back_), FileResult::Ok);
        EXPECT_EQ(back_.width, 23);
        EXPECT_EQ(back_.height, 17);
        image::ClearImage(back_);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ByteIoTest, BytesOfNoKnownFormatAreRefusedByTheirName) {
    const char junk[] = "not a picture at all, just words";
    // sizeof counts the closing zero too, which makes 33 bytes.
    formats::MemorySource in(junk, sizeof junk);
    formats::ReadRequest rr;
    rr.name = "-";
    EXPECT_EQ(formats::ReadImage(in, rr, back_), FileResult::Unsupported);
    EXPECT_TRUE(back_.Empty());
    ASSERT_EQ(messages.Texts().size(), 1u);
    // The first dash is the request's name, and the other two separate it from the text.
    EXPECT_EQ(messages.Texts()[0], "---この形式のファイルはサポートしていません。");
}

TEST_F(ByteIoTest, WrittenFormatsAreNamedByNameOrExtension) {
    struct Case {
        const char* asked;
        const char* row;  // null: none
    } cases[] = {{"png", "PNG"},  {"PNG", "PNG"},  {"jpg", "JPEG"}, {"jpeg", "JPEG"},
                 {"tif", "TIFF"}, {"tga", "TGA"},  {"bmp", "BMP"},  {"heic", nullptr},
                 {"", nullptr},   {"xyz", nullptr}};
    for (const Case& c : cases) {
        const formats::FormatRow* row = formats::WrittenFormatNamed(c.asked);
        // A null row is settled first, since the comparison below reads row->name. The heic case
        // is null because the lookup covers written formats only.
        if (!c.row) {
            EXPECT_EQ(row, nullptr) << c.asked;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.asked;
        EXPECT_STREQ(row->name, c.row) << c.asked;
    }
}

// A pipe fed from another thread, as a shell feeds standard input.
std::vector<std::uint8_t> ThroughPipe(std::size_t bytes, std::uint64_t limit, bool* failed) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // The write has to run beside the reader: a pipe holds only a limited amount, so writing 3 MiB
    // from the same thread would block for good. Closing the write end afterwards is what lets the
    // reader see the end of the stream.
    std::thread feeder([&] {
        std::vector<std::uint8_t> block(bytes);
        for (std::size_t i = 0; i < bytes; ++i) block[i] = std::uint8_t(i * 31);
        std::size_t done = 0;
        while (done < bytes) {
            // A write to a pipe may take only part of the block, so the loop goes on from what was
            // accepted.
            const ssize_t put = ::write(fds[1], block.data() + done, bytes - done);
            if (put <= 0) break;
            done += std::size_t(put);
        }
        ::close(fds[1]);
    });
    // The constructor must drain the pipe, because the feeder is joined and the read end closed
    // before anything is asked of the source. A case far above its limit could hang in join if the
    // source stopped reading there; the cases below exceed theirs by one byte, which the pipe can
    // hold.
    formats::StreamSource in(fds[0], limit);
    feeder.join();
    ::close(fds[0]);
    *failed = in.Failed();
    // A negative size counts as 0, so a failed source yields an empty vector and not a huge
    // allocation.
    std::vector<std::uint8_t> out(std::size_t(std::max<std::int64_t>(in.Size(), 0)));
    in.Read(out.data(), out.size());
    return out;
}

// An empty stream is no failure, and a stream of exactly the limit is still accepted. One byte
// more fails the whole read: no shortened data is handed out.
TEST_F(ByteIoTest, StreamsAreReadUpToTheirLimit) {
    struct Case {
        std::size_t bytes;
        std::uint64_t limit;
        bool failed;
    } cases[] = {{0, 100, false},
                 {3 << 20, 3 << 20, false},
                 {(3 << 20) + 1, 3 << 20, true},
                 {5000, 4999, true}};
    for (const Case& c : cases) {
        bool failed = false;
        const auto got = ThroughPipe(c.bytes, c.limit, &failed);
        EXPECT_EQ(failed, c.failed) << c.bytes << " of " << c.limit;
        if (c.failed) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), c.bytes);
        // 4097 is 1 modulo 256, so neighbouring samples expect different values: 0, 31, 62 and so
        // on.
        for (std::size_t i = 0; i < got.size(); i += 4097)
            ASSERT_EQ(got[i], std::uint8_t(i * 31)) << i;
    }
}

TEST_F(ByteIoTest, MemorySourceSeeksLikeAFile) {
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    formats::MemorySource in(bytes, sizeof bytes);
    std::uint8_t b[8] = {};
    // Two before the end of five bytes is offset 3. The read of 8 then returns just the 2 bytes
    // that are left, 4 and 5.
    EXPECT_EQ(in.Seek(-2, SEEK_END), 3);
    EXPECT_EQ(in.Read(b, 8), 2u);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(in.Seek(10), 10);  // past the end: the next read finds nothing
    EXPECT_EQ(in.Read(b, 1), 0u);
    // A seek before the start is refused with -1, yet neither this nor the short reads above make
    // Failed() true at the end.
    EXPECT_EQ(in.Seek(-1), -1);
    EXPECT_EQ(in.Seek(1), 1);
    EXPECT_EQ(in.Seek(1, SEEK_CUR), 2);
    EXPECT_EQ(in.Read(b, 1), 1u);
    EXPECT_EQ(b[0], 3);
    EXPECT_FALSE(in.Failed());
}

TEST_F(ByteIoTest, UncommittedFileSinkLeavesTheTargetAsItWas) {
    const std::string dir = TempPath("out");
    ASSERT_TRUE(platform::MakeDirectories(dir));
    const std::string target = dir + "/kept.bin";
    ASSERT_TRUE(platform::WriteWholeFile(target, "old", 3));
    {
        // The sink is destroyed at the end of this block without a Commit, which must drop the new
        // bytes along with any temporary file. The folder is the test's own, so a count of one
        // entry means the target alone.
        formats::FileSink sink(target);
        ASSERT_TRUE(sink.Open());
        ASSERT_TRUE(sink.Write("new bytes", 9));
    }
    std::string now;
    ASSERT_TRUE(platform::ReadWholeFile(target, now));
    EXPECT_EQ(now, "old");
    EXPECT_EQ(platform::ListDirectory(dir).size(), 1u) << "temporary left behind";

    formats::FileSink sink(target);
    ASSERT_TRUE(sink.Open());
    ASSERT_TRUE(sink.Write("new", 3));
    ASSERT_TRUE(sink.Commit());
    ASSERT_TRUE(platform::ReadWholeFile(target, now));
    EXPECT_EQ(now, "new");
}

TEST_F(ByteIoTest, StreamSinkSendsNothingUntilCommitted) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        // This sink goes away uncommitted and must leave the descriptor open, since the second
        // sink writes to the same one.
        formats::StreamSink sink(fds[1]);
        ASSERT_TRUE(sink.Open());
        sink.Write("abandoned", 9);
    }
    formats::StreamSink sink(fds[1]);
    ASSERT_TRUE(sink.Open());
    sink.Write("sent", 4);
    ASSERT_TRUE(sink.Commit());
    ::close(fds[1]);
    char buf[32] = {};
    // With the write end closed, the read returns even if nothing was sent. Bytes leaked by the
    // first sink would come before "sent" and fit in the buffer, so the comparison would catch
    // them.
    const ssize_t got = ::read(fds[0], buf, sizeof buf);
    ::close(fds[0]);
    EXPECT_EQ(std::string(buf, std::size_t(std::max<ssize_t>(got, 0))), "sent");
}

// The rows whose readers honour the whole request: header-only reads, the
// caller's limits and a stop asked through the progress callback.
struct RequestRow {
    const char* name;
    bool exact;    // pixels come back as written
    bool stopped;  // the progress callback can stop the read
};
// A false only leaves a check out: without exact the pixels are not compared, without stopped the
// cancelled read is not tried. JPEG is lossy and a GIF colour table ends at 256 colours, so
// neither can promise the same pixels.
const RequestRow kRequestRows[] = {
    {"BMP", true, true}, {"GIF", false, true},  {"TGA", true, true},   {"JPEG", false, true},
    {"PNG", true, true}, {"WEBP", false, true}, {"TIFF", false, false}};

// A reference must be returned even for an unknown name, so the first row stands in after the
// failure is recorded. The table must not be empty and has to outlive the call.
const formats::FormatRow& RowNamed(const char* name) {
    for (const formats::FormatRow& row : formats::FormatTable())
        if (std::strcmp(row.name, name) == 0) return row;
    ADD_FAILURE() << "no row " << name;
    return formats::FormatTable().front();
}

std::vector<std::uint8_t> Written(const formats::FormatRow& row, const image::ImageRecord& rec) {
    formats::MemorySink sink;
    EXPECT_EQ(row.writer(sink, formats::WriteRequest{}, rec), FileResult::Ok);
    return sink.bytes;
}

TEST_F(ByteIoTest, ReadersHonourTheRequest) {
    testenv::MakeImage(src_, 40, 300, Stripes);
    for (const RequestRow& entry : kRequestRows) {
        const char* name = entry.name;
        SCOPED_TRACE(name);
        const formats::FormatRow& row = RowNamed(name);
        const std::vector<std::uint8_t> bytes = Written(row, src_);

        // Only the header: the size, no pixels, no message.
        formats::MemorySource probe(bytes.data(), bytes.size());
        formats::ReadReport report;
        formats::ReadRequest header;
        header.headerOnly = true;
        // The record stays empty in a header-only read, so the size can come back only through the
        // report.
        header.report = &report;
        EXPECT_EQ(row.reader(probe, header, back_), FileResult::Ok);
        EXPECT_TRUE(back_.Empty());
        EXPECT_EQ(report.width, 40);
        EXPECT_EQ(report.height, 300);

        // One pixel beyond the caller's limit: refused before any block.
        formats::MemorySource over(bytes.data(), bytes.size());
        formats::ReadRequest limited;
        // The picture has 12000 pixels: a limit of 11999 refuses it, and 12000 lets it through.
        limited.limits.maxPixels = 40 * 300 - 1;
        EXPECT_EQ(row.reader(over, limited, back_), FileResult::OutOfMemory);
        EXPECT_TRUE(back_.Empty());
        // This count covers the header-only read too, and relies on the list being empty when the
        // row starts.
        EXPECT_EQ(messages.messages.size(), 1u);
        limited.limits.maxPixels = 40 * 300;
        formats::MemorySource at(bytes.data(), bytes.size());
        EXPECT_EQ(row.reader(at, limited, back_), FileResult::Ok);
        EXPECT_EQ(back_.width, 40);
        if (entry.exact) EXPECT_EQ(testenv::Pixels(back_), testenv::Pixels(src_));
        image::ClearImage(back_);

        // A row that leaves here keeps its refusal message in the list. TIFF can do so because it
        // is last; a row placed after it would start with one message and fail the count above.
        if (!entry.stopped) continue;
        // A stop asked once the picture is allocated: nothing kept, nothing
        // said.
        messages.Clear();
        formats::MemorySource stopped(bytes.data(), bytes.size());
        formats::ReadRequest cancel;
        cancel.withBackup = true;
        int asked = 0;
        // The first call returns false and the second true, so a reader has to report progress at
        // least twice to be stopped.
        cancel.progress = [&asked](std::int64_t, std::int64_t) { return ++asked > 1; };
        EXPECT_EQ(row.reader(stopped, cancel, back_), FileResult::Cancelled);
        EXPECT_TRUE(back_.Empty());
        EXPECT_EQ(back_.backup, nullptr);
        EXPECT_TRUE(messages.messages.empty());
        messages.Clear();
    }
}

TEST_F(ByteIoTest, APartialPictureIsReportedAsCutShort) {
    testenv::MakeImage(src_, 40, 30, Stripes);
    const std::vector<std::uint8_t> bytes = Written(RowNamed("BMP"), src_);
    // Half the file still holds the header and some rows, so the read succeeds with one message
    // and the cutShort flag.
    formats::MemorySource half(bytes.data(), bytes.size() / 2);
    formats::ReadReport report;
    formats::ReadRequest request;
    request.report = &report;
    EXPECT_EQ(formats::ReadImage(half, request, back_), FileResult::Ok);
    EXPECT_TRUE(report.cutShort);
    EXPECT_EQ(messages.messages.size(), 1u);

    formats::MemorySource whole(bytes.data(), bytes.size());
    formats::ReadReport fine;
    // A fresh report keeps the flag of the first read out of the second check.
    request.report = &fine;
    EXPECT_EQ(formats::ReadImage(whole, request, back_), FileResult::Ok);
    EXPECT_FALSE(fine.cutShort);
}

TEST(ReadLimitsTest, RefusesWhatLiesBeyondAnyBound) {
    formats::ReadLimits limits;
    limits.maxWidth = 100;
    limits.maxHeight = 50;
    limits.maxPixels = 2000;
    // Zero means no memory limit, or the accepted cases below would be refused as well.
    limits.maxMemory = 0;
    struct Case {
        std::int64_t w, h;
        bool refused;
    } cases[] = {{100, 20, false}, {101, 1, true},  {1, 51, true}, {0, 10, true},
                 {10, -1, true},   {50, 40, false}, {50, 41, true}};
    for (const Case& c : cases) EXPECT_EQ(limits.Refuses(c.w, c.h), c.refused) << c.w << "x" << c.h;
    // Width 9 is padded to 12, so 9 x 12 needs 12 * 12 * 3 = 432 bytes: 431 is too little, 432
    // just enough. Its 108 pixels are well within the other limits, so memory alone decides.
    limits.maxMemory = 12 * 12 * 3 - 1;  // buffers are padded to multiples of 4
    EXPECT_TRUE(limits.Refuses(9, 12));
    limits.maxMemory = 12 * 12 * 3;
    EXPECT_FALSE(limits.Refuses(9, 12));

    const formats::ReadLimits defaults;
    // 65535 squared is 4294836225, more than a signed 32-bit number holds, so the product has to
    // be formed in 64 bits.
    EXPECT_FALSE(defaults.Refuses(65535, 65535));
    EXPECT_TRUE(defaults.Refuses(65536, 1));
}

}  // namespace
