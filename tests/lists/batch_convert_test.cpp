// Batch conversion without its dialog: the format table, the texts, and the
// run over a list with its questions, checked by the files it leaves.
#include "lists/batch_convert.h"

#include <deque>
#include <filesystem>

#include "formats/bmp.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

namespace {

using platform::MsgResult;

// Records what a run reports, so a test can compare it afterwards. Nothing empties the lists
// between runs: a test that runs twice finds the entries of both in one list.
struct FakeProgress : lists::BatchProgress {
    bool Cancelled() override {
        // The default of -1 never cancels. Otherwise the answer turns to yes once that many
        // positions are recorded: with 1, the first file goes through and the yes comes after it.
        return cancelAfter >= 0 && positions.size() >= size_t(cancelAfter);
    }
    void Status(const std::string& t) override { statuses.push_back(t); }
    void Position(int j) override { positions.push_back(j); }
    int cancelAfter = -1;
    std::vector<std::string> statuses;
    std::vector<int> positions;
};

// Each test starts with a source folder and an empty output folder of its own, so a listing of the
// output folder is exactly what the run left there. Message boxes are answered and recorded by the
// base class, which lets a test script the answers and then count the questions.
class BatchConvert : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        src = TempPath("src");
        out = TempPath("out");
        platform::MakeDirectories(src);
        platform::MakeDirectories(out);
    }
    // Writes a small gradient picture into the source folder and returns its full path, the form
    // the conversion list takes. Tests give different sizes where they must tell later which
    // source a result came from. The save is checked with EXPECT because ASSERT needs a function
    // that returns void.
    std::string Picture(const std::string& name, int w = 6, int h = 4) {
        image::ImageRecord r;
        // Red rises by 40 per column and green by 50 per row, so at the default 6 by 4 the largest
        // values are 200 and 150, both within a byte.
        testenv::MakeImage(
            r, w, h, [](int x, int y) { return MakeRgb(40 * x, 50 * y, 128); }, false);
        const std::string p = platform::JoinPath(src, name);
        EXPECT_TRUE(formats::SaveImage(p, r, false, 95));
        image::ClearImage(r);
        return p;
    }
    // Comparing raw bytes also catches a file that was written again with the same picture but a
    // different encoding.
    std::string Bytes(const std::string& p) {
        std::string s;
        platform::ReadWholeFile(p, s);
        return s;
    }
    std::string src, out;
    FakeProgress progress;
    lists::ConvertOptions options;
};

TEST(ConvertTable, StoredIndexKeepsItsMeaning) {
    const auto& f = lists::ConvertFormats();
    // ASSERT, because the loop below indexes the first five entries and must not run past a
    // shorter table.
    ASSERT_GE(f.size(), 5u);
    // The row order is what is checked: the profile stores an index into this table, so two
    // swapped rows would turn a stored 2 from TIFF into something else.
    const char* want[][2] = {
        {"BITMAP", ".bmp"}, {"JPEG", ".jpg"}, {"TIFF", ".tif"}, {"GIF", ".gif"}, {"TARGA", ".tga"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f[i].label, want[i][0]);
        EXPECT_EQ(f[i].ext, want[i][1]);
    }
    for (const auto& format : f) {
        // Every extension written is one the dispatch reads back.
        EXPECT_FALSE(formats::FormatOfPath("x" + format.ext).empty()) << format.ext;
    }
    // The newer formats follow the five, so FTYPE 0–4 keep their meaning.
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[5].ext, ".png");
    EXPECT_EQ(f[6].ext, ".webp");
    // The search takes an extension with or without its dot, in either case, and the long
    // spellings too: jpeg gives 1 and tiff gives 2 although the table holds .jpg and .tif. A known
    // beginning is not enough, so png8 gives -1.
    EXPECT_EQ(lists::FindConvertFormat("webp"), 6);
    EXPECT_EQ(lists::FindConvertFormat("tif"), 2);
    EXPECT_EQ(lists::FindConvertFormat(".TGA"), 4);
    EXPECT_EQ(lists::FindConvertFormat("jpeg"), 1);
    EXPECT_EQ(lists::FindConvertFormat("tiff"), 2);
    EXPECT_EQ(lists::FindConvertFormat("png8"), -1);
}

TEST_F(BatchConvert, FormatSettingAndTexts) {
    EXPECT_EQ(lists::ReadConvertFormat(), 0);
    lists::WriteConvertFormat(3);
    // Read back through the profile itself, so the section and key names are pinned as well as the
    // round trip.
    EXPECT_EQ(platform::ProfileGetString("COMBERT", "FTYPE", ""), "3");
    EXPECT_EQ(lists::ReadConvertFormat(), 3);
    // 99 lies past the last index, 6. It must read as 0 instead of reaching a caller that would
    // use it as an index.
    platform::ProfileWriteInt("COMBERT", "FTYPE", 99);
    EXPECT_EQ(lists::ReadConvertFormat(), 0);
    EXPECT_EQ(lists::ConvertStatusText(2, 5, "/a/b/photo.jpeg", ".tif"),
              "2/5 photo.jpeg を photo.tif に変換中...");
    // Just the last extension is replaced, so b.c.bmp becomes b.c.gif. A folder that already ends
    // in a slash, the root included, gets no second one.
    EXPECT_EQ(lists::ConvertTargetPath("/x/", "/a/b.c.bmp", ".gif"), "/x/b.c.gif");
    EXPECT_EQ(lists::ConvertTargetPath("/", "/a/b.bmp", ".gif"), "/b.gif");
}

TEST_F(BatchConvert, ConvertsSelectedEntriesKeepingNames) {
    const std::vector<std::string> list = {Picture("a.bmp"), Picture("skip.bmp"), Picture("b.jpg")};
    // The flags run parallel to the list: the first and third entries are converted, to format 2,
    // TIFF.
    const lists::BatchSummary s =
        lists::RunBatchConversion(list, {true, false, true}, out, 2, options, progress);
    EXPECT_EQ(s.written, 2);
    EXPECT_FALSE(s.stopped);
    EXPECT_TRUE(platform::FileExists(out + "/a.tif"));
    EXPECT_TRUE(platform::FileExists(out + "/b.tif"));
    // Exactly two entries: the unselected picture left nothing, and neither did any temporary
    // file.
    EXPECT_EQ(platform::ListDirectory(out).size(), 2u);
    // Number and total count the selected entries, not the list: b.jpg is third in the list but is
    // announced as 2/2.
    EXPECT_EQ(progress.statuses, (std::vector<std::string>{"1/2 a.bmp を a.tif に変換中...",
                                                           "2/2 b.jpg を b.tif に変換中..."}));
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2}));
    // The streamed text is evaluated only when the check fails, so the index is not used on an
    // empty list.
    EXPECT_TRUE(messages.messages.empty()) << messages.Texts()[0];
}

// Before any file is read: a target that is one of the sources (a.jpeg and
// a.jpg converted to jpg into their own folder), or the target of two
// sources, stops the run with a message naming both; nothing is written.
TEST_F(BatchConvert, ATargetThatIsASourceOrSharedStopsTheRunBeforeAnyFile) {
    // Different sizes give the two files different contents, so a.jpg overwritten by the converted
    // a.jpeg would show in its bytes.
    const std::string jpeg = Picture("a.jpeg", 6, 6), jpg = Picture("a.jpg", 3, 3);
    platform::MakeDirectories(src + "/other");
    const std::string twin = platform::JoinPath(src + "/other", "a.jpeg");
    platform::CopyFile(jpeg, twin, true);
    const std::string jpgBytes = Bytes(jpg);
    struct Case {
        std::vector<std::string> list;
        std::string folder;
        std::string named;  // the other file the message names
    };
    // In the first case a.jpeg would become a.jpg in the source folder, which is the second entry.
    // In the second case both entries would become a.jpg in the output folder, and the message
    // must name the first of them. The empty flag list passed below selects all entries.
    for (const Case& c : {Case{{jpeg, jpg}, src, jpg}, Case{{jpeg, twin}, out, jpeg}}) {
        messages.Clear();
        const lists::BatchSummary s =
            lists::RunBatchConversion(c.list, {}, c.folder, 1, options, progress);
        EXPECT_EQ(s.written, 0);
        EXPECT_TRUE(s.stopped);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_NE(messages.messages[0].text.find(c.named), std::string::npos)
            << messages.messages[0].text;
        EXPECT_EQ(Bytes(jpg), jpgBytes);
        // In the second case a run that noticed the clash only at the second file would already
        // have left a.jpg here.
        EXPECT_TRUE(platform::ListDirectory(out).empty());
    }
}

TEST_F(BatchConvert, NothingSelectedConvertsNothing) {
    const std::vector<std::string> list = {Picture("a.bmp")};
    // The flag list holds one false instead of being empty, since an empty one would select the
    // whole list.
    lists::RunBatchConversion(list, {false}, out, 0, options, progress);
    EXPECT_TRUE(progress.positions.empty());
    EXPECT_TRUE(platform::ListDirectory(out).empty());
}

TEST_F(BatchConvert, OverwriteQuestion) {
    const std::vector<std::string> list = {Picture("a.bmp"), Picture("b.bmp", 9, 9)};
    // Text that is no picture, so a kept target and a converted one cannot be confused.
    const std::string old = "not a picture, kept";
    platform::WriteWholeFile(out + "/a.tga", old.data(), old.size());
    platform::WriteWholeFile(out + "/b.tga", old.data(), old.size());
    // The answers are used up in list order: No keeps a.tga, Yes replaces b.tga.
    messages.answers = {MsgResult::No, MsgResult::Yes};
    const lists::BatchSummary s = lists::RunBatchConversion(list, {}, out, 4, options, progress);
    EXPECT_EQ(s.skipped, 1);
    EXPECT_EQ(s.written, 1);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{lists::kOverwriteQuestion, lists::kOverwriteQuestion}));
    EXPECT_EQ(Bytes(out + "/a.tga"), old);
    image::ImageRecord r;
    ASSERT_TRUE(formats::LoadImage(out + "/b.tga", r, false));
    // Width 9 belongs to b.bmp alone, as a.bmp has the default 6, so the new target came from the
    // right source.
    EXPECT_EQ(r.width, 9);
    image::ClearImage(r);
    // The skipped file reports no position, and the second reports its place in the run, 2, not
    // the number of files written so far.
    EXPECT_EQ(progress.positions, (std::vector<int>{2}));
}

TEST_F(BatchConvert, ConvertFileItselfNeverReplacesWithoutLeave) {
    // The one-file step, without the batch around it: an existing target, a
    // link in its place, or a dangling link are replaced only when allowed.
    const std::string source = Picture("a.bmp");
    const std::string old = "not a picture, kept";
    const std::string other = TempPath("other.bin");
    struct Case {
        const char* what;
        lists::Overwrite overwrite;
        std::deque<MsgResult> answers;
        const char* target;  // "file", "link", "dangling"
        lists::ConvertResult result;
        // Message boxes expected: none for Never and Always, which settle the matter without
        // asking.
        int questions;
    } const cases[] = {
        {"never, a file", lists::Overwrite::Never, {}, "file", lists::ConvertResult::Skipped, 0},
        {"never, a link", lists::Overwrite::Never, {}, "link", lists::ConvertResult::Skipped, 0},
        {"never, a dangling link",
         lists::Overwrite::Never,
         {},
         "dangling",
         lists::ConvertResult::Skipped,
         0},
        {"asked, no",
         lists::Overwrite::Ask,
         {MsgResult::No},
         "file",
         lists::ConvertResult::Skipped,
         1},
        {"asked, no, a link",
         lists::Overwrite::Ask,
         {MsgResult::No},
         "link",
         lists::ConvertResult::Skipped,
         1},
        {"asked, yes",
         lists::Overwrite::Ask,
         {MsgResult::Yes},
         "file",
         lists::ConvertResult::Written,
         1},
        {"always", lists::Overwrite::Always, {}, "file", lists::ConvertResult::Written, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = out + "/a.tga";
        // Clears what the case before left. This removes a link itself, not the file it leads to,
        // and a missing target is no error.
        std::filesystem::remove(target);
        ASSERT_TRUE(platform::WriteWholeFile(other, old.data(), old.size()));
        const std::string kind = c.target;
        if (kind == "file") ASSERT_TRUE(platform::WriteWholeFile(target, old.data(), old.size()));
        if (kind == "link") std::filesystem::create_symlink(other, target);
        // Nothing creates the file this link names. A check that follows links would take the
        // target for free, yet the link occupies the name and must be kept.
        if (kind == "dangling") std::filesystem::create_symlink(TempPath("gone"), target);
        messages.messages.clear();
        messages.answers = c.answers;
        // A copy, so one case's overwrite setting does not carry over to the next.
        lists::ConvertOptions o = options;
        o.overwrite = c.overwrite;
        EXPECT_EQ(lists::ConvertFile(source, target, o), c.result);
        EXPECT_EQ(int(messages.Texts().size()), c.questions);
        // Whatever was linked to is never written through.
        EXPECT_EQ(Bytes(other), old);
        if (c.result == lists::ConvertResult::Skipped) {
            // The test looks at the link itself, so it holds for a dangling one too: a skipped
            // link must still be a link.
            EXPECT_EQ(std::filesystem::is_symlink(target), kind != "file");
            if (kind == "file") EXPECT_EQ(Bytes(target), old);
        } else {
            image::ImageRecord r;
            ASSERT_TRUE(formats::LoadImage(target, r, false));
            EXPECT_EQ(r.width, 6);
            image::ClearImage(r);
        }
    }
}

TEST_F(BatchConvert, FailureAsksWhetherToStopAndTheBatchGoesOn) {
    const std::string truncated = platform::JoinPath(src, "cut.bmp");
    const std::string whole = Bytes(Picture("whole.bmp"));
    // Thirty bytes begin like a BMP but end before the pixels are complete, so the file opens and
    // then fails in the reader. The missing gone.bmp fails in another way.
    platform::WriteWholeFile(truncated, whole.data(), 30);
    const std::vector<std::string> list = {Picture("a.bmp"), truncated, src + "/gone.bmp",
                                           Picture("z.bmp")};
    messages.fallback = MsgResult::No;  // go on after each failure
    lists::BatchSummary s = lists::RunBatchConversion(list, {}, out, 0, options, progress);
    EXPECT_EQ(s.written, 2);
    EXPECT_EQ(s.failed, 2);
    const auto texts = messages.Texts();
    // Each failure brings two boxes, the error and then the question whether to stop, so two
    // failures put the question at 1 and 3.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], lists::kFailureQuestion);
    EXPECT_EQ(texts[3], lists::kFailureQuestion);
    EXPECT_TRUE(platform::FileExists(out + "/z.bmp"));
    EXPECT_FALSE(platform::FileExists(out + "/cut.bmp"));

    // Yes to the question stops before the next file.
    platform::DeleteFile(out + "/z.bmp");
    messages.Clear();
    // Ok closes the error box and Yes answers the question after it. The order matters, because
    // the error comes first.
    messages.answers = {MsgResult::Ok, MsgResult::Yes};
    s = lists::RunBatchConversion({truncated, list[3]}, {}, out, 0, options, progress);
    EXPECT_TRUE(s.stopped);
    EXPECT_FALSE(platform::FileExists(out + "/z.bmp"));
}

TEST_F(BatchConvert, CancelStopsBeforeTheNextFile) {
    const std::vector<std::string> list = {Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp")};
    // Once the first position is recorded the answer is yes: a.jpg is complete, and b and c are
    // not begun.
    progress.cancelAfter = 1;
    const lists::BatchSummary s = lists::RunBatchConversion(list, {}, out, 1, options, progress);
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(s.written, 1);
    ASSERT_EQ(platform::ListDirectory(out).size(), 1u);
    EXPECT_TRUE(platform::FileExists(out + "/a.jpg"));
}

TEST_F(BatchConvert, RefusedTargetsNeverTouchTheSource) {
    const std::string a = Picture("a.bmp");
    const std::string before = Bytes(a);
    // With overwriting allowed, a refusal below cannot come from the overwrite setting or from a
    // question.
    options.overwrite = lists::Overwrite::Always;
    // The cases are the source itself, the source spelled with an extra /./, a directory that
    // bears the target's name, and a folder that does not exist. The second shows that files are
    // compared by identity and not by spelling, while the message repeats the path as it was
    // given.
    struct Case {
        std::string target, message;
    } cases[] = {
        {a, a + "\nは変換元のﾌｧｲﾙ自身のため書き込めません。"},
        {src + "/./a.bmp", src + "/./a.bmp\nは変換元のﾌｧｲﾙ自身のため書き込めません。"},
        {out + "/dir.bmp", out + "/dir.bmp\nは同じ名前のﾃﾞｨﾚｸﾄﾘｰがあるため書き込めません。"},
        {TempPath("nowhere/a.bmp"),
         "書き込み先のﾃﾞｨﾚｸﾄﾘｰ " + TempPath("nowhere/") + " がありません。"},
    };
    platform::MakeDirectories(out + "/dir.bmp");
    for (const auto& c : cases) {
        messages.Clear();
        EXPECT_EQ(lists::ConvertFile(a, c.target, options), lists::ConvertResult::Failed);
        ASSERT_EQ(messages.Texts().size(), 1u) << c.target;
        EXPECT_EQ(messages.messages[0].text, c.message);
        EXPECT_EQ(messages.messages[0].caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
    }
    EXPECT_EQ(Bytes(a), before);
    EXPECT_TRUE(platform::IsDirectory(out + "/dir.bmp"));
}

TEST_F(BatchConvert, FullDiskKeepsTheOldTarget) {
    // At three bytes a pixel this is 120,000 bytes of picture, far above the limit of 4096 set
    // below, so the write breaks off midway.
    const std::string a = Picture("a.bmp", 200, 200);
    const std::string old = "old bytes";
    platform::WriteWholeFile(out + "/a.tif", old.data(), old.size());
    options.overwrite = lists::Overwrite::Always;
    {
        // The inner scope ends the limit before the checks that follow.
        testenv::FileSizeLimit limit(4096);
        EXPECT_EQ(lists::ConvertFile(a, out + "/a.tif", options), lists::ConvertResult::Failed);
    }
    // A writer that opened the target itself would have emptied it before failing. The old bytes
    // survive only if the new file is completed elsewhere first.
    EXPECT_EQ(Bytes(out + "/a.tif"), old);
    EXPECT_EQ(platform::ListDirectory(out).size(), 1u);  // no temporary left behind
    EXPECT_FALSE(messages.Texts().empty());
}

}  // namespace
