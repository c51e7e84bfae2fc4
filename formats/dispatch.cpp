/*
 * Brings files and the table of formats together: it finds a row by extension, or by content for
 * unnamed input, and runs that row's reader or writer. Around a read it manages metadata, the
 * facts of the source file and the dropping of partial pictures. Around a store it tries a
 * lossless JPEG rewrite first, then prepares metadata and an sRGB copy if the format keeps no
 * profile. A conversion between files goes row by row where both formats allow it, and otherwise
 * loads the whole picture and saves it.
 */
#include "formats/dispatch.h"

#include <cstring>
#include <memory>
#include <optional>

#include "formats/bmp.h"
#include "formats/colour.h"
#include "formats/format_table.h"
#include "formats/io.h"
#include "formats/jpeg.h"
#include "formats/metadata/lossless_jpeg.h"
#include "formats/metadata/metadata_store.h"
#include "formats/partial_reads.h"
#include "formats/png.h"
#include "formats/targa.h"
#include "formats/tiff/tiff.h"
#include "platform/files.h"
#include "platform/message.h"

namespace formats {

std::string FormatOfPath(const std::string& path) {
    const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
    return row ? row->name : std::string();
}

namespace {

// The length comes from strlen, so a magic with a zero byte in it cannot be tested this way;
// TIFF's and Targa's marks are compared separately for that reason.
bool Begins(const std::uint8_t* p, std::size_t n, const char* magic, std::size_t at = 0) {
    const std::size_t k = std::strlen(magic);
    return n >= at + k && std::memcmp(p + at, magic, k) == 0;
}

const FormatRow* RowNamed(const char* name) {
    for (const FormatRow& row : FormatTable())
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

// A Targa header that a writer could have made: a known image type, a
// colour map flag of 0 or 1, a depth the format has.
bool PlausibleTarga(const std::uint8_t* p, std::size_t n) {
    if (n < 18 || p[1] > 1) return false;
    const int type = p[2], depth = p[16];
    const bool typeKnown =
        type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool depthKnown = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    // Width and height are two bytes each, and OR-ing them tests for zero without joining them: a
    // width of 256 is stored as 0 and 1 and passes.
    return typeKnown && depthKnown && (p[12] | p[13]) != 0 && (p[14] | p[15]) != 0;
}

}  // namespace

// The order matters: formats with a clear signature come first, and Targa, whose header has none,
// is tried last by plausibility. Null when nothing fits.
const FormatRow* FormatForContent(const std::uint8_t* p, std::size_t n, const std::uint8_t* tail,
                                  std::size_t tailSize) {
    if (Begins(p, n, "BM")) return RowNamed("BMP");
    if (Begins(p, n, "GIF87a") || Begins(p, n, "GIF89a")) return RowNamed("GIF");
    if (Begins(p, n, "\xFF\xD8\xFF")) return RowNamed("JPEG");
    if (Begins(p, n, "\x89PNG\r\n\x1A\n")) return RowNamed("PNG");
    if (n >= 4 && ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
                   (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42)))
        return RowNamed("TIFF");
    // RIFF is a container for other things too, so the kind at byte 8, after the 4-byte length, is
    // checked as well.
    if (Begins(p, n, "RIFF") && Begins(p, n, "WEBP", 8)) return RowNamed("WEBP");
    // The box type stands at byte 4, after the box's length, and the major brand at byte 8. An
    // unlisted brand falls through to the Targa tests.
    if (Begins(p, n, "ftyp", 4)) {
        if (Begins(p, n, "avif", 8) || Begins(p, n, "avis", 8)) return RowNamed("AVIF");
        for (const char* brand : {"heic", "heix", "hevc", "heim", "heis", "mif1", "msf1"})
            if (Begins(p, n, brand, 8)) return RowNamed("HEIF");
    }
    // The signature has 17 characters, and the 18th byte compared is the zero that ends it, in the
    // file as in the literal.
    if (tail && tailSize >= 18 && std::memcmp(tail + tailSize - 18, "TRUEVISION-XFILE.", 18) == 0)
        return RowNamed("TGA");
    if (PlausibleTarga(p, n)) return RowNamed("TGA");
    return nullptr;
}

// Accepts the format's name or one of its extensions without the dot, in any case: "jpg" is
// compared as ".jpg". Rows that cannot write are passed over, so a row returned has a writer.
const FormatRow* WrittenFormatNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    for (const FormatRow& row : FormatTable()) {
        if (!row.writer) continue;
        if (platform::CompareNoCase(name, row.name) == 0) return &row;
        for (const FormatExtension& e : row.extensions)
            if (platform::CompareNoCase("." + name, e.text) == 0) return &row;
    }
    return nullptr;
}

namespace {

// The sRGB copy a store makes of a picture it may not change.
struct ConvertedCopy {
    image::ImageRecord rec;
    // Frees the copy on every way out of the function that holds it, early returns included.
    ~ConvertedCopy() { image::ClearImage(rec); }
};

// The file's facts taken before a read, with what the reader learnt of it.
void GiveSourceFacts(image::Metadata& md, image::SourceFacts facts, const char* format) {
    // `facts` was filled before the read, while the reader left its own findings in `md.source`.
    // These are carried over first, since the assignment at the end replaces the whole record.
    facts.format = md.source.format.empty() ? format : md.source.format;
    facts.jpegQuality = md.source.jpegQuality;
    facts.storedOrientation = md.source.storedOrientation;
    facts.turnedUpright = md.source.turnedUpright;
    md.source = facts;
}

// The read of a source whose row is known: the metadata record cleared
// first, and on success given the source facts of the file.
FileResult ReadWithRow(const FormatRow* row, Source& in, const ReadRequest& request,
                       image::ImageRecord& rec) {
    image::ResetImage(rec);
    image::Metadata* md = request.metadata;
    if (md) md->Clear();
    image::SourceFacts facts;
    // Taken before the read: a file changed while it is read must not pass
    // for the one that was read.
    if (md && !in.Path().empty()) RecordSourceFile(in.Path(), facts);
    FileResult r;
    if (request.report && row) request.report->format = row->name;
    // Without a row, a source that failed to open is reported as such rather than as an unknown
    // format. With a row, the reader is called even then.
    if (!row && in.Failed())
        r = IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    else if (!row || !row->reader)
        r = IOFailure(FileResult::Unsupported,
                      request.name + "--この形式のファイルはサポートしていません。");
    else {
        // The counter covers earlier reads as well, so only a change during this one says that
        // this picture is partial.
        const unsigned long cutBefore = CutShortReads();
        r = row->reader(in, request, rec);
        if (r == FileResult::Ok && PartialPicturesRefused() && CutShortReads() != cutBefore)
            r = FileResult::CutShort;
    }
    // A failed read leaves neither pixels nor metadata behind, whatever the reader had stored by
    // then.
    if (r != FileResult::Ok) image::ClearImage(rec);
    if (md && r != FileResult::Ok) md->Clear();
    // The row cannot be null here, since Ok is reached through its reader alone.
    if (md && r == FileResult::Ok) GiveSourceFacts(*md, facts, row->name);
    return r;
}

}  // namespace

FileResult ReadImage(Source& in, const ReadRequest& request, image::ImageRecord& rec) {
    std::optional<platform::ThreadMessageSink> redirect;
    // The redirection lasts until the function returns, so it covers the reader's messages as well
    // as those said here.
    if (request.messages) redirect.emplace(request.messages);
    const FormatRow* row = FormatForExtension(platform::SplitPath(request.name).ext);
    // A named file with an unknown extension is not examined: its content counts only for an empty
    // name or a standard stream. The source must also be able to seek, because the bytes looked at
    // are read again.
    if (!row && (request.name.empty() || IsStandardStream(request.name)) && !in.Failed() &&
        in.Seek(0) == 0) {
        std::uint8_t head[32] = {}, tail[18] = {};
        const std::size_t got = in.Read(head, sizeof head);
        std::size_t tailGot = 0;
        // At least 50 bytes are asked for, 32 of head and 18 of tail, so the two do not overlap.
        // Shorter input is judged by its head alone.
        if (in.Size() >= std::int64_t(sizeof head + sizeof tail) &&
            in.Seek(-std::int64_t(sizeof tail), SEEK_END) >= 0)
            tailGot = in.Read(tail, sizeof tail);
        row = FormatForContent(head, got, tail, tailGot);
        // The reader has to start at the first byte, not after the bytes examined.
        in.Seek(0);
    }
    return ReadWithRow(row, in, request, rec);
}

FileResult WriteImage(Sink& out, const WriteRequest& request, const FormatRow& format,
                      const image::ImageRecord& rec) {
    std::optional<platform::ThreadMessageSink> redirect;
    if (request.messages) redirect.emplace(request.messages);
    if (!format.writer)
        return IOFailure(FileResult::Unsupported, request.name + "--ファイル名が不適当です。");
    ConvertedCopy srgb;
    // The profile arrives with the metadata; without any, the pixels are written as they stand.
    if (const image::Metadata* md = request.options.metadata) {
        const StoreCopy c = SrgbCopyForStore(rec, *md, format.name, request.name, srgb.rec);
        if (c == StoreCopy::NoMemory) return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
        if (c == StoreCopy::Converted) return format.writer(out, request, srgb.rec);
    }
    return format.writer(out, request, rec);
}

// JPEG has a reader of its own for this. Other formats run their normal reader with `headerOnly`
// set, through ReadWithRow, which also clears the metadata after a failure.
bool ReadMetadataOnly(const std::string& path, image::Metadata& md) {
    md.Clear();
    const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
    if (row && std::strcmp(row->name, "JPEG") == 0) {
        image::SourceFacts facts;
        // Noted before the file is opened for reading, for the same reason as in ReadWithRow.
        RecordSourceFile(path, facts);
        if (!ReadJpegMetadataOnly(path, md)) return false;
        GiveSourceFacts(md, facts, "JPEG");
        return true;
    }
    // Every reader keeps the metadata from a header-only pass; no pixels
    // are decoded for it.
    if (!row || !row->reader) return false;
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.metadata = &md;
    request.headerOnly = true;
    image::ImageRecord rec;
    const bool ok = ReadWithRow(row, in, request, rec) == FileResult::Ok;
    image::ClearImage(rec);
    return ok;
}

// The extension alone decides here; the content is not examined. The same result goes to `result`,
// if given, and into the return value.
bool LoadImage(const std::string& path, image::ImageRecord& rec, bool withBackup,
               FileResult* result, image::Metadata* md, const Progress& progress) {
    const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    request.metadata = md;
    request.progress = progress;
    FileResult r;
    if (row && row->reader) {
        FileSource in(path);
        r = ReadWithRow(row, in, request, rec);
    } else if (platform::IsDirectory(path)) {
        // A folder is no file of any kind, whatever its name ends in.
        image::ResetImage(rec);
        if (md) md->Clear();
        r = IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    } else {
        // An empty source is enough: with no row ReadWithRow reads nothing from it, but resets the
        // record, clears the metadata and gives the message.
        MemorySource none(nullptr, 0);
        r = ReadWithRow(nullptr, none, request, rec);
    }
    if (result) *result = r;
    return r == FileResult::Ok;
}

namespace {

FileResult Save(const std::string& path, const image::ImageRecord& rec, bool interlace, int quality,
                std::string* writtenPath, const image::Metadata* md, const MetadataPolicy& given,
                const Progress& progress) {
    platform::PathParts pp = platform::SplitPath(path);
    // A name without an extension is stored as BMP: "photo" becomes "photo.bmp". No row is looked
    // up for it, so `row` is null below and each use of it has to check `bare` first.
    const bool bare = pp.ext.empty() || pp.ext[0] != '.';
    const std::string target = bare ? path + ".bmp" : path;
    // Set before anything can fail, so the caller learns the name even when the store does not
    // succeed.
    if (writtenPath) *writtenPath = target;
    const FormatRow* row = bare ? nullptr : FormatForExtension(pp.ext);
    if (!bare && (!row || !row->writer))
        return IOFailure(FileResult::Unsupported, path + "--ファイル名が不適当です。");
    MetadataPolicy policy = given;
    if (policy.path.empty()) policy.path = target;
    const bool carry = md && !policy.strip && !md->Empty();
    Turn turn = Turn::None;
    // When the picture differs from its JPEG source by a turn at most, the file is rewritten
    // without encoding the pixels again. If that does not work out, the code goes on to the normal
    // encoding; if it does, `written` says how the store went.
    if (md && !bare && std::strcmp(row->name, "JPEG") == 0 && LosslessTurnFor(*md, rec, turn)) {
        FileResult written = FileResult::Ok;
        if (StoreJpegLossless(target, *md, turn, rec.width, rec.height, policy, written) ==
            LosslessResult::Ok)
            return written;
    }
    // The write request points to this record, so it has to live until the writer has returned.
    image::Metadata kept;
    if (carry) kept = PrepareForStore(*md, rec.width, rec.height, policy);
    WriteRequest request = WriteRequestFor(
        target, WriteOptions{interlace, quality, carry && !kept.Empty() ? &kept : nullptr});
    request.progress = progress;
    // Declared at this level because `pixels` may point into it up to the last line.
    ConvertedCopy srgb;
    const image::ImageRecord* pixels = &rec;
    if (md) {
        // The profile is judged from the caller's `md`, not from `kept`, so colours are converted
        // even when the policy strips the metadata.
        const StoreCopy c =
            SrgbCopyForStore(rec, *md, bare ? "BMP" : row->name,
                             md->source.path.empty() ? target : md->source.path, srgb.rec);
        if (c == StoreCopy::NoMemory) return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
        if (c == StoreCopy::Converted) pixels = &srgb.rec;
    }
    // Made after the steps that can end the store early, such as a lack of memory for the copy.
    FileSink out(target);
    if (bare) return WriteBmp(out, request, *pixels);
    return row->writer(out, request, *pixels);
}

}  // namespace

namespace {

// The row writer of the format that Save would choose for `path`, or null.
using RowWriter = FileResult (*)(Sink& out, const WriteRequest& request, RowSource& rows);
// Null means that the target cannot be written row by row, which sends ConvertRows back to the
// whole-picture way. A name without an extension gives BMP, as in Save.
RowWriter RowWriterFor(const std::string& path) {
    platform::PathParts pp = platform::SplitPath(path);
    if (pp.ext.empty() || pp.ext[0] != '.') return WriteBmpRows;
    const FormatRow* row = FormatForExtension(pp.ext);
    if (!row || !row->writer) return nullptr;
    if (std::strcmp(row->name, "BMP") == 0) return WriteBmpRows;
    if (std::strcmp(row->name, "JPEG") == 0) return WriteJpegRows;
    if (std::strcmp(row->name, "TGA") == 0) return WriteTargaRows;
    if (std::strcmp(row->name, "TIFF") == 0) return WriteTiffRows;
    if (std::strcmp(row->name, "PNG") == 0) return WritePngRows;
    return nullptr;
}

// A TIFF's rows, given in order. Its reader may fail part way where the
// whole read goes on another way (libtiff) or keeps what it read: any
// failure sends the conversion to that read, whose messages are then the
// only ones said.
class TiffRowsInOrder final : public RowSource {
  public:
    explicit TiffRowsInOrder(std::unique_ptr<RowSource> rows)
        : RowSource(rows->width(), rows->height()), rows_(std::move(rows)) {}
    bool InOrderOnly() const override { return true; }
    // True after a failed Rows call. ConvertRows asks for it once the writer has failed, to tell a
    // reading fault that the whole read may get past from a fault in writing.
    bool WantsWholeRead() const override { return whole_; }
    FileResult failure() const override { return rows_->failure(); }
    bool Rows(int y, int n, const std::uint8_t** rows) override {
        // Messages are held back for each call and passed on if it succeeds. Those of a failed
        // call are dropped, because the whole read that follows will say its own.
        platform::MessageCollector said;
        bool ok;
        {
            platform::ThreadMessageSink hold(&said);
            ok = rows_->Rows(y, n, rows);
        }
        whole_ = !ok;
        // Runs after the inner block has ended the redirection; inside it the messages would go
        // back into the collector.
        if (ok) said.Replay();
        return ok;
    }

  private:
    std::unique_ptr<RowSource> rows_;
    bool whole_ = false;
};

// The rows of `in` for a conversion, or null (`result` Ok: read it whole).
std::unique_ptr<RowSource> OpenRows(const FormatRow& from, Source& in, const ReadRequest& request,
                                    FileResult& result) {
    // Three outcomes: rows to read, null with Ok for a picture that must be read whole, and null
    // with an error that ends the conversion.
    result = FileResult::Ok;
    if (std::strcmp(from.name, "JPEG") == 0) return OpenJpegRows(in, request, result);
    if (std::strcmp(from.name, "PNG") == 0) return OpenPngRows(in, request, result);
    if (std::strcmp(from.name, "TIFF") == 0) {
        std::unique_ptr<RowSource> rows = OpenTiffRows(request.name, request, request.metadata);
        if (rows) return std::make_unique<TiffRowsInOrder>(std::move(rows));
        // The attempt may have stored metadata before it gave up, and none of it may be taken for
        // the result of a read.
        if (request.metadata) request.metadata->Clear();
    }
    return nullptr;
}

}  // namespace

// An empty optional tells the caller to load and save the whole picture instead. A value, success
// or failure, is final.
std::optional<FileResult> ConvertRows(const std::string& in, const std::string& target,
                                      bool interlace, int quality, const MetadataPolicy& given,
                                      bool toSrgb, const Progress& progress) {
    const FormatRow* from = FormatForExtension(platform::SplitPath(in).ext);
    const RowWriter writer = RowWriterFor(target);
    if (!from || !writer) return std::nullopt;
    WriteRequest request = WriteRequestFor(target, WriteOptions{interlace, quality, nullptr});
    request.progress = progress;
    if (std::strcmp(from->name, "BMP") == 0) {
        // The rows are read in place, in any order; of the metadata a BMP
        // holds only its resolution, in its header.
        std::unique_ptr<RowSource> rows = OpenBmpRows(in);
        if (!rows) return std::nullopt;
        image::Metadata md;
        if (!given.strip) ReadMetadataOnly(in, md);
        // `md` is declared in this block and outlives the writer call that reads it through the
        // pointer.
        if (!md.Empty()) request.options.metadata = &md;
        FileSink sink(target);
        return writer(sink, request, *rows);
    }
    // The read's messages wait until it is known that this read is the one:
    // a file read whole after all says them then.
    platform::MessageCollector said;
    image::Metadata md;
    image::SourceFacts facts;
    // Taken before the source is opened, so that a change to the file during the conversion shows.
    RecordSourceFile(in, facts);
    FileSource source(in);
    ReadRequest read;
    read.name = in;
    read.metadata = &md;
    FileResult opened = FileResult::Ok;
    std::unique_ptr<RowSource> rows;
    {
        // The redirection covers the opening alone and ends with this block, before the replay.
        platform::ThreadMessageSink hold(&said);
        rows = OpenRows(*from, source, read, opened);
    }
    // Left without a replay: the held messages vanish, and the whole read that follows gives its
    // own.
    if (!rows && opened == FileResult::Ok) return std::nullopt;
    // Colours that must be brought to sRGB are converted on the whole picture.
    if (rows && !ProfileIsSrgb(md.icc) && (toSrgb || !FormatHoldsProfile(FormatOfPath(target))))
        return std::nullopt;
    // From here on this read is the one that counts, also when it failed, so its messages are due
    // before `opened` is returned.
    said.Replay();
    if (!rows) return opened;
    GiveSourceFacts(md, facts, from->name);

    MetadataPolicy policy = given;
    if (policy.path.empty()) policy.path = target;
    image::Metadata kept;
    if (!policy.strip && !md.Empty())
        kept = PrepareForStore(md, rows->width(), rows->height(), policy);
    if (!kept.Empty()) request.options.metadata = &kept;
    FileSink sink(target);
    const FileResult r = writer(sink, request, *rows);
    // Only a source that asks for it gets a second, whole read. Other failures, a full disk for
    // one, are returned, as a repeat would not help.
    if (r != FileResult::Ok && rows->WantsWholeRead()) return std::nullopt;
    return r;
}

bool ConvertImage(const std::string& in, const std::string& out, bool interlace, int quality,
                  std::string* writtenPath, FileResult* result, const MetadataPolicy& policy,
                  const Progress& progress) {
    const platform::PathParts pp = platform::SplitPath(out);
    // The same naming rule as in Save, needed here because ConvertRows takes the finished target
    // name.
    const std::string target = (pp.ext.empty() || pp.ext[0] != '.') ? out + ".bmp" : out;
    if (const std::optional<FileResult> r =
            ConvertRows(in, target, interlace, quality, policy, false, progress)) {
        if (writtenPath) *writtenPath = target;
        if (result) *result = *r;
        return *r == FileResult::Ok;
    }
    image::ImageRecord rec;
    // Read even when none is written: the profile says what the colours are.
    image::Metadata md;
    // With `strip` set, Save gets no metadata and so cannot know the picture's colours.
    image::Metadata* keep = policy.strip ? nullptr : &md;
    bool ok = LoadImage(in, rec, false, result, &md, progress);
    // Converted here, in the record this function owns, so that a stripped picture too reaches a
    // format without profiles in sRGB. `out` without an extension names no format and counts as
    // one that keeps no profile.
    if (ok) ColoursForStore(rec, md, in, FormatOfPath(out), false);
    // After a failed load the save is skipped, so `result` still holds the load's error.
    ok = ok && SaveImage(out, rec, interlace, quality, writtenPath, result, keep, policy, progress);
    image::ClearImage(rec);
    return ok;
}

bool SaveImage(const std::string& path, const image::ImageRecord& rec, bool interlace, int quality,
               std::string* writtenPath, FileResult* result, const image::Metadata* md,
               const MetadataPolicy& policy, const Progress& progress) {
    const FileResult r = Save(path, rec, interlace, quality, writtenPath, md, policy, progress);
    if (result) *result = r;
    return r == FileResult::Ok;
}

}  // namespace formats
