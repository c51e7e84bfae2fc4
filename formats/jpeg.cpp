// JPEG files through libjpeg-turbo's classic API.
//
// The library reports fatal errors through error_exit, which by default
// ends the process; ours formats the library's text, shows it in the
// "画像ﾌｧｲﾙｴﾗｰ" box and jumps back to the read or write, which then frees
// everything and fails. Decoding goes straight into the record's rows in
// blue-green-red order, encoding straight from them, so this layer adds no
// pass over the pixels of its own.
#include "formats/jpeg.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
// After jpeglib.h: the library's message codes.
#include <jerror.h>

#include "formats/exif.h"
#include "formats/format_settings.h"
#include "formats/io.h"
#include "formats/metadata/jpeg_markers.h"
#include "formats/metadata/jpeg_quality.h"
#include "formats/orientation.h"
#include "formats/output_buffer.h"
#include "formats/partial_reads.h"
#include "formats/read_limits.h"
#include "formats/request.h"
#include "formats/source.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message.h"

namespace formats {

namespace {

constexpr const char* kJpegErrorCaption = "画像ﾌｧｲﾙｴﾗｰ";

// Progressive files may legally have many scans; a crafted one with
// thousands of them only burns time.
constexpr int kMaxScans = 1000;

void ShowJpegError(const std::string& text) {
    platform::ShowMessage(text, kJpegErrorCaption, platform::MsgButtons::Ok,
                          platform::MsgIcon::Error);
}

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // The file as messages name it; set before the jump point.
    std::string name;
    // What the jump back reports; volatile, as it changes between setjmp and
    // longjmp in the writer's frame.
    volatile FileResult failure = FileResult::Corrupt;
};

// The kind of failure behind one of the library's fatal errors.
FileResult ResultOfLibraryError(int code) {
    switch (code) {
        case JERR_OUT_OF_MEMORY:
            return FileResult::OutOfMemory;
        case JERR_INPUT_EMPTY:
        case JERR_INPUT_EOF:
            return FileResult::CutShort;
        case JERR_FILE_READ:
            return FileResult::CannotOpen;
        case JERR_FILE_WRITE:
            return FileResult::DiskFull;
        case JERR_NO_SOI:
        case JERR_BAD_PRECISION:
        case JERR_ARITH_NOTIMPL:
        case JERR_NOT_COMPILED:
        case JERR_CCIR601_NOTIMPL:
        case JERR_CONVERSION_NOTIMPL:
        case JERR_IMAGE_TOO_BIG:
        case JERR_EMPTY_IMAGE:
            return FileResult::Unsupported;
        default:
            return FileResult::Corrupt;
    }
}

// The library's text after the file's name, as the program's other file
// messages name their file.
std::string NamedLibraryText(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    const std::string& name = reinterpret_cast<const ErrorManager*>(cinfo->err)->name;
    return name.empty() ? std::string(text) : name + "\n" + text;
}

void ShowLibraryMessage(j_common_ptr cinfo) { ShowJpegError(NamedLibraryText(cinfo)); }

// A warning while writing (quality tables too coarse for baseline at the
// lowest qualities) stops nothing: the file is written all the same.
void NoteLibraryMessage(j_common_ptr cinfo) {
    platform::Note(NamedLibraryText(cinfo), kJpegErrorCaption);
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    ShowLibraryMessage(cinfo);
    auto* em = reinterpret_cast<ErrorManager*>(cinfo->err);
    em->failure = ResultOfLibraryError(cinfo->err->msg_code);
    std::longjmp(em->jump, 1);
}

void InstallErrorManager(ErrorManager& em) {
    jpeg_std_error(&em.pub);
    em.pub.error_exit = ErrorExit;
    // Warnings (the library shows the first of each run) go to the same box.
    em.pub.output_message = ShowLibraryMessage;
}

void LimitScans(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        ShowJpegError("Too many scans in JPEG file");
        auto* em = reinterpret_cast<ErrorManager*>(cinfo->err);
        em->failure = FileResult::Corrupt;
        std::longjmp(em->jump, 1);
    }
}

// Huffman coding spends at least two bits on each 8 × 8 block of each
// component (its DC difference and the end of its AC run), a progressive
// file at least one (the DC scan). Arithmetic coding can go below a bit, so
// it is not judged.
bool TooShortForBlocks(j_decompress_ptr cinfo, const Source& in) {
    if (cinfo->arith_code) return false;
    const std::int64_t size = in.Size();
    if (size < 0) return false;
    std::int64_t blocks = 0;
    for (int i = 0; i < cinfo->num_components; ++i)
        blocks += std::int64_t(cinfo->comp_info[i].width_in_blocks) *
                  std::int64_t(cinfo->comp_info[i].height_in_blocks);
    const int bitsPerBlock = cinfo->progressive_mode ? 1 : 2;
    return RefuseTooShort(std::int64_t(cinfo->image_width), std::int64_t(cinfo->image_height), size,
                          blocks * bitsPerBlock / 8);
}

// The library's input from a Source, in the manner of its own stdio source:
// an empty source is an error, one that ends early reads as if it ended in
// an end-of-image marker, after the library's warning.
struct SourceManager {
    jpeg_source_mgr pub;
    Source* in = nullptr;
    bool startOfFile = true;
    JOCTET buf[65536];
};

void InitSource(j_decompress_ptr cinfo) {
    reinterpret_cast<SourceManager*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* m = reinterpret_cast<SourceManager*>(cinfo->src);
    std::size_t got = m->in->Read(m->buf, sizeof m->buf);
    if (got == 0) {
        if (m->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        NoteCutShort(nullptr);
        m->buf[0] = JOCTET(0xFF);
        m->buf[1] = JOCTET(JPEG_EOI);
        got = 2;
    }
    m->pub.next_input_byte = m->buf;
    m->pub.bytes_in_buffer = got;
    m->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    auto* m = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0) return;
    while (count > long(m->pub.bytes_in_buffer)) {
        count -= long(m->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    m->pub.next_input_byte += count;
    m->pub.bytes_in_buffer -= std::size_t(count);
}

void TermSource(j_decompress_ptr) {}

void UseSource(j_decompress_ptr cinfo, SourceManager& m, Source& in) {
    m.in = &in;
    m.pub.init_source = InitSource;
    m.pub.fill_input_buffer = FillInputBuffer;
    m.pub.skip_input_data = SkipInputData;
    m.pub.resync_to_restart = jpeg_resync_to_restart;
    m.pub.term_source = TermSource;
    m.pub.bytes_in_buffer = 0;
    m.pub.next_input_byte = nullptr;
    cinfo->src = &m.pub;
}

}  // namespace

// Everything a read needs across the library's jump back: kept on the heap
// so that no automatic object with a destructor lives between setjmp and
// the library calls that may jump.
struct JpegRowRead::State {
    jpeg_decompress_struct cinfo;
    ErrorManager em;
    jpeg_progress_mgr progress;
    SourceManager input;
    std::unique_ptr<Source> owned;  // the file of a read begun by name
    Source* in = nullptr;
    Progress callback;
    bool created = false;        // cinfo holds the library's state
    std::uint8_t* px = nullptr;  // locked pixel buffer while decoding
    std::vector<JSAMPLE> line;   // one grey row
    image::ImageRecord* rec = nullptr;
    bool grey = false;
    int orientation = 0;
    int fullWidth = 0, fullHeight = 0;

    // Gives up the library and the file, and the record unless another
    // thread may still be reading its rows (its owner frees it then).
    void Abandon(bool clearRecord = true) {
        if (px) platform::MemUnlock(rec->pixels);
        px = nullptr;
        if (created) jpeg_destroy_decompress(&cinfo);
        created = false;
        owned.reset();
        in = nullptr;
        if (rec && clearRecord) image::ClearImage(*rec);
    }
};

namespace {

// The largest DCT reduction (1/8, 1/4, 1/2) whose output still covers
// minWidth × minHeight; 1 when no reduction is asked for or none covers.
int CoveringDenominator(JDIMENSION width, JDIMENSION height, int minWidth, int minHeight) {
    if (minWidth <= 0 && minHeight <= 0) return 1;
    for (int d = 8; d > 1; d /= 2) {
        const JDIMENSION w = (width + JDIMENSION(d) - 1) / JDIMENSION(d);
        const JDIMENSION h = (height + JDIMENSION(d) - 1) / JDIMENSION(d);
        if (w >= JDIMENSION(std::max(minWidth, 0)) && h >= JDIMENSION(std::max(minHeight, 0)))
            return d;
    }
    return 1;
}

int QualityOf(j_decompress_ptr cinfo) {
    const auto table = [cinfo](int component) -> const std::uint16_t* {
        if (component >= cinfo->num_components) return nullptr;
        const int n = cinfo->comp_info[component].quant_tbl_no;
        if (n < 0 || n >= NUM_QUANT_TBLS || !cinfo->quant_tbl_ptrs[n]) return nullptr;
        return cinfo->quant_tbl_ptrs[n]->quantval;
    };
    static_assert(sizeof(UINT16) == sizeof(std::uint16_t));
    return EstimateJpegQuality(table(0), table(1));
}

// Apart from the read's frame, so that the objects it builds never live
// across the library's jump point.
void CollectMetadata(j_decompress_ptr cinfo, const std::string& name, int orientation,
                     image::Metadata& md) {
    JpegMetadataCollector collect;
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        collect.Add(m->marker, m->data, m->data_length);
    collect.Finish(md, name);
    md.source.format = "JPEG";
    md.source.jpegQuality = QualityOf(cinfo);
    const int stored = md.exif.empty() ? 0 : ExifOrientation(md.exif.data(), md.exif.size());
    md.source.storedOrientation = orientation ? orientation : stored ? stored : 1;
    md.source.turnedUpright = orientation > 1;
}

}  // namespace

JpegRowRead::JpegRowRead() = default;

JpegRowRead::~JpegRowRead() {
    // A read begun and never decoded (or given up) frees what it holds.
    if (st_) st_->Abandon();
}

bool JpegRowRead::RowsInPlace() const { return st_ && st_->orientation <= 1; }

FileResult JpegRowRead::Begin(const std::string& path, image::ImageRecord& rec, bool withBackup,
                              const CoverFor& cover) {
    auto file = std::make_unique<FileSource>(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    const FileResult r = Begin(*file, request, rec, cover);
    if (st_) st_->owned = std::move(file);
    return r;
}

FileResult JpegRowRead::Begin(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                              const CoverFor& cover) {
    return BeginAt(in, request, &rec, cover);
}

FileResult JpegRowRead::BeginAt(Source& in, const ReadRequest& request, image::ImageRecord* rec,
                                const CoverFor& cover) {
    if (rec) image::ClearImage(*rec);
    st_ = std::make_unique<State>();
    State* r = st_.get();
    if (in.Failed()) {
        st_.reset();
        ShowJpegError(" Not Open File : " + request.name + " ");
        return FileResult::CannotOpen;
    }
    r->in = &in;
    r->callback = request.progress;
    const bool withBackup = request.withBackup;
    j_decompress_ptr cinfo = &r->cinfo;
    cinfo->err = &r->em.pub;
    InstallErrorManager(r->em);
    r->em.name = request.name;
    if (setjmp(r->em.jump)) {
        const FileResult failure = r->em.failure;
        r->rec = rec;
        r->Abandon();
        st_.reset();
        return failure;
    }
    jpeg_create_decompress(cinfo);
    r->created = true;
    r->progress.progress_monitor = LimitScans;
    cinfo->progress = &r->progress;
    // Bounds the whole-image buffers of progressive files like our own.
    cinfo->mem->max_memory_to_use = long(std::min<std::size_t>(platform::MemLimit(), 0x7FFFFFFF));
    UseSource(cinfo, r->input, in);
    // APP1 holds the EXIF block with the camera's orientation.
    const bool orient = OrientationEnabled();
    if (orient || md_) jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (md_) {
        md_->Clear();
        for (int m : {0, 2, 13}) jpeg_save_markers(cinfo, JPEG_APP0 + m, 0xFFFF);
    }

    const char* refusal = nullptr;
    FileResult refused = FileResult::Corrupt;
    if (jpeg_read_header(cinfo, FALSE) != JPEG_HEADER_OK) {
        refusal = "Empty JPEG file";
    } else if (cinfo->jpeg_color_space != JCS_GRAYSCALE && cinfo->num_components != 3) {
        refusal = "PPM output must be grayscale or RGB";
        refused = FileResult::Unsupported;
    }
    if (refusal) {
        r->Abandon();
        st_.reset();
        ShowJpegError(refusal);
        return refused;
    }
    if (TooShortForBlocks(cinfo, in)) {
        r->Abandon();
        st_.reset();
        return FileResult::CutShort;
    }
    // Saved markers live until the decompression ends; the value is taken now.
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; orient && m && !r->orientation; m = m->next)
        if (m->marker == JPEG_APP0 + 1)
            r->orientation = ExifOrientationFromApp1(m->data, m->data_length);
    if (md_) CollectMetadata(cinfo, request.name, r->orientation, *md_);
    r->grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    cinfo->out_color_space = r->grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    r->fullWidth = int(cinfo->image_width);
    r->fullHeight = int(cinfo->image_height);
    cinfo->scale_num = 1;
    // The wanted size is of the upright picture; a quarter turn swaps it.
    const bool quarter = r->orientation >= 5;
    int minWidth = 0, minHeight = 0;
    if (cover) {
        const int w = int(cinfo->image_width), h = int(cinfo->image_height);
        cover(quarter ? h : w, quarter ? w : h, minWidth, minHeight);
    }
    cinfo->scale_denom = unsigned(CoveringDenominator(cinfo->image_width, cinfo->image_height,
                                                      quarter ? minHeight : minWidth,
                                                      quarter ? minWidth : minHeight));
    jpeg_calc_output_dimensions(cinfo);

    if (request.report) {
        request.report->width = quarter ? r->fullHeight : r->fullWidth;
        request.report->height = quarter ? r->fullWidth : r->fullHeight;
    }
    if (request.headerOnly) {
        r->Abandon();
        st_.reset();
        return FileResult::Ok;
    }
    // Taken out of the decoder's state, which a refusal below frees.
    const JDIMENSION outWidth = cinfo->output_width, outHeight = cinfo->output_height;
    if (request.limits.Refuses(outWidth, outHeight)) {
        r->Abandon();
        st_.reset();
        return TooLargeFailure(request.name, outWidth, outHeight);
    }
    if (!rec) return FileResult::Ok;
    if (const image::AllocResult got =
            image::AllocateImage(*rec, std::int32_t(outWidth), std::int32_t(outHeight), withBackup);
        got != image::AllocResult::Ok) {
        r->Abandon();
        st_.reset();
        return AllocFailure(got, request.name, outWidth, outHeight);
    }
    r->rec = rec;
    return FileResult::Ok;
}

FileResult JpegRowRead::Decode(std::atomic<int>* rowsDone, const std::atomic<bool>* cancel,
                               const std::function<void(int)>& beforeBand) {
    if (!st_) return FileResult::Corrupt;
    cancelled_ = false;
    State* r = st_.get();
    image::ImageRecord& rec = *r->rec;
    j_decompress_ptr cinfo = &r->cinfo;
    const bool shared = rowsDone != nullptr;
    if (setjmp(r->em.jump)) {
        const FileResult failure = r->em.failure;
        r->Abandon(!shared);
        st_.reset();
        return failure;
    }
    auto stop = [&](int row) {
        if (beforeBand) beforeBand(row);
        const bool asked = r->callback && !r->callback(row, std::int64_t(cinfo->output_height));
        if (asked) cancelled_ = true;
        if (!asked && (!cancel || !cancel->load(std::memory_order_relaxed))) return false;
        cancelled_ = true;
        r->Abandon(!shared);
        st_.reset();
        return true;
    };
    // Progressive and other multi-scan files decode like baseline ones.
    if (stop(0)) return FileResult::Corrupt;
    jpeg_start_decompress(cinfo);
    r->px = static_cast<std::uint8_t*>(platform::MemLock(rec.pixels));
    const int w = rec.width;
    // Rows are shown as they come only where they stay: a picture turned
    // afterwards is shown whole at the end.
    std::atomic<int>* done = r->orientation <= 1 ? rowsDone : nullptr;
    if (r->grey) {
        r->line.resize(std::size_t(cinfo->output_width));
        JSAMPROW rows[1] = {r->line.data()};
        while (cinfo->output_scanline < cinfo->output_height) {
            const int y = int(cinfo->output_scanline);
            jpeg_read_scanlines(cinfo, rows, 1);
            std::uint8_t* q = image::RowPtr(r->px, rec, y);
            const JSAMPLE* g = r->line.data();
            for (int x = 0; x < w; ++x, q += 3) q[0] = q[1] = q[2] = g[x];
            if ((y & 15) == 15) {
                if (done) done->store(y + 1, std::memory_order_release);
                if (stop(y + 1)) return FileResult::Corrupt;
            }
        }
    } else {
        // Several rows per call let the library upsample a whole iMCU row
        // straight into the record.
        constexpr int kBatch = 16;
        JSAMPROW rows[kBatch];
        while (cinfo->output_scanline < cinfo->output_height) {
            const int y = int(cinfo->output_scanline);
            const int n = std::min<int>(kBatch, int(cinfo->output_height) - y);
            for (int i = 0; i < n; ++i) rows[i] = image::RowPtr(r->px, rec, y + i);
            jpeg_read_scanlines(cinfo, rows, JDIMENSION(n));
            if (done) done->store(int(cinfo->output_scanline), std::memory_order_release);
            if (stop(int(cinfo->output_scanline))) return FileResult::Corrupt;
        }
    }
    platform::MemUnlock(rec.pixels);
    r->px = nullptr;
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    r->created = false;
    r->owned.reset();
    r->in = nullptr;
    fullWidth_ = r->fullWidth;
    fullHeight_ = r->fullHeight;
    const int orientation = r->orientation;
    const std::string name = r->em.name;
    st_.reset();
    if (orientation >= 5) std::swap(fullWidth_, fullHeight_);
    if (!OrientRecord(rec, orientation, name)) return FileResult::OutOfMemory;
    if (rowsDone) rowsDone->store(rec.height, std::memory_order_release);
    return FileResult::Ok;
}

// The rows of a read begun without a record, decoded into a band of the
// size the writer asks for; the library's state stays on the heap (State)
// as for a whole read.
class JpegRows final : public RowSource {
  public:
    JpegRows(std::unique_ptr<JpegRowRead> read, int width, int height)
        : RowSource(width, height), read_(std::move(read)), cutBefore_(CutShortReads()) {}
    ~JpegRows() override = default;

    static std::unique_ptr<RowSource> Open(Source& in, const ReadRequest& request,
                                           FileResult& result);

    bool InOrderOnly() const override { return true; }
    FileResult failure() const override { return failure_; }

    bool Rows(int y, int n, const std::uint8_t** rows) override {
        JpegRowRead::State* r = read_->st_.get();
        if (!r || y != next_ || n <= 0 || y + n > height()) return Fail(FileResult::Corrupt);
        const std::size_t rowBytes = std::size_t(width()) * 3;
        try {
            if (band_.size() < rowBytes * std::size_t(n)) band_.resize(rowBytes * std::size_t(n));
        } catch (const std::bad_alloc&) {
            return Fail(IOFailure(FileResult::OutOfMemory, kNoMemoryMessage));
        }
        for (int i = 0; i < n; ++i) rows[i] = band_.data() + std::size_t(i) * rowBytes;
        if (!Decode(r, n)) return false;
        next_ += n;
        // A cut file's rows are the library's grey, as in a whole read; a
        // caller that refuses partial pictures gets none of them.
        if (PartialPicturesRefused() && CutShortReads() != cutBefore_)
            return Fail(FileResult::CutShort);
        return true;
    }

  private:
    bool Fail(FileResult why) {
        if (read_->st_) read_->st_->Abandon();
        read_->st_.reset();
        failure_ = why;
        return false;
    }

    // Decodes the next n rows into the band, finishing the file after the
    // last one as a whole read does; no object with a destructor lives here
    // across the library's jump point.
    bool Decode(JpegRowRead::State* r, int n) {
        j_decompress_ptr cinfo = &r->cinfo;
        if (setjmp(r->em.jump)) return Fail(r->em.failure);
        if (!started_) {
            jpeg_start_decompress(cinfo);
            started_ = true;
            if (r->grey) r->line.resize(std::size_t(cinfo->output_width));
        }
        const int w = width();
        for (int i = 0; i < n;) {
            if (r->grey) {
                JSAMPROW line[1] = {r->line.data()};
                jpeg_read_scanlines(cinfo, line, 1);
                std::uint8_t* q = band_.data() + std::size_t(i) * std::size_t(w) * 3;
                const JSAMPLE* g = r->line.data();
                for (int x = 0; x < w; ++x, q += 3) q[0] = q[1] = q[2] = g[x];
                ++i;
            } else {
                constexpr int kBatch = 16;
                JSAMPROW batch[kBatch];
                const int k = std::min(kBatch, n - i);
                for (int j = 0; j < k; ++j)
                    batch[j] = band_.data() + std::size_t(i + j) * std::size_t(w) * 3;
                i += int(jpeg_read_scanlines(cinfo, batch, JDIMENSION(k)));
            }
        }
        if (next_ + n == height()) {
            jpeg_finish_decompress(cinfo);
            jpeg_destroy_decompress(cinfo);
            r->created = false;
            read_->st_.reset();
        }
        return true;
    }

    std::unique_ptr<JpegRowRead> read_;
    unsigned long cutBefore_;
    std::vector<std::uint8_t> band_;
    int next_ = 0;
    bool started_ = false;
    FileResult failure_ = FileResult::Corrupt;
};

std::unique_ptr<RowSource> OpenJpegRows(Source& in, const ReadRequest& request,
                                        FileResult& result) {
    return JpegRows::Open(in, request, result);
}

std::unique_ptr<RowSource> JpegRows::Open(Source& in, const ReadRequest& request,
                                          FileResult& result) {
    auto read = std::make_unique<JpegRowRead>();
    read->KeepMetadata(request.metadata);
    ReadRequest rows = request;
    rows.headerOnly = false;
    result = read->BeginAt(in, rows, nullptr, nullptr);
    if (result != FileResult::Ok) {
        if (request.metadata) request.metadata->Clear();
        return nullptr;
    }
    const JpegRowRead::State* r = read->st_.get();
    if (r->orientation > 1) return nullptr;
    const int w = int(r->cinfo.output_width), h = int(r->cinfo.output_height);
    return std::make_unique<JpegRows>(std::move(read), w, h);
}

namespace {

FileResult ReadJpegAt(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                      const CoverFor& cover, int* fullWidth, int* fullHeight) {
    image::Metadata* md = request.metadata;
    JpegRowRead read;
    read.KeepMetadata(md);
    FileResult r = read.Begin(in, request, rec, cover);
    if (r == FileResult::Ok && request.headerOnly) return r;
    if (r == FileResult::Ok) r = read.Decode(nullptr, nullptr);
    if (read.Cancelled()) r = FileResult::Cancelled;
    if (r != FileResult::Ok && md) md->Clear();
    if (r != FileResult::Ok) return r;
    if (r == FileResult::Ok) {
        if (fullWidth) *fullWidth = read.FullWidth();
        if (fullHeight) *fullHeight = read.FullHeight();
    }
    return r;
}

}  // namespace

FileResult ReadJpeg(Source& in, const ReadRequest& request, image::ImageRecord& rec) {
    return ReadJpegAt(in, request, rec, nullptr, nullptr, nullptr);
}

FileResult ReadJpeg(const std::string& path, image::ImageRecord& rec, bool withBackup) {
    return ReadJpeg(path, rec, withBackup, nullptr);
}

FileResult ReadJpeg(const std::string& path, image::ImageRecord& rec, bool withBackup,
                    image::Metadata* md) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    request.metadata = md;
    return ReadJpeg(in, request, rec);
}

FileResult ReadJpegCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                            const CoverFor& cover, int* fullWidth, int* fullHeight) {
    ReadRequest covering = request;
    covering.withBackup = false;
    return ReadJpegAt(in, covering, rec, cover, fullWidth, fullHeight);
}

FileResult ReadJpegCovering(const std::string& path, image::ImageRecord& rec, int minWidth,
                            int minHeight, int* fullWidth, int* fullHeight, image::Metadata* md) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.metadata = md;
    return ReadJpegAt(
        in, request, rec,
        [minWidth, minHeight](int, int, int& w, int& h) {
            w = minWidth;
            h = minHeight;
        },
        fullWidth, fullHeight);
}

FileResult ReadJpegCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                            int* fullWidth, int* fullHeight, image::Metadata* md) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.metadata = md;
    return ReadJpegAt(in, request, rec, cover, fullWidth, fullHeight);
}

namespace {
[[noreturn]] void QuietErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void QuietMessage(j_common_ptr) {}

struct SizeProbe {
    jpeg_decompress_struct cinfo;
    ErrorManager em;
    std::FILE* fp = nullptr;
    void Close() {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(fp);
    }
};

// A header reader of `path` that says nothing of what it meets; null when
// the file cannot be opened. The caller sets its jump before the first call
// into the library.
std::unique_ptr<SizeProbe> OpenProbe(const std::string& path) {
    auto p = std::make_unique<SizeProbe>();
    p->fp = std::fopen(path.c_str(), "rb");
    if (!p->fp) return nullptr;
    p->cinfo.err = jpeg_std_error(&p->em.pub);
    p->em.pub.error_exit = QuietErrorExit;
    p->em.pub.output_message = QuietMessage;
    return p;
}
}  // namespace

bool ReadJpegMetadataOnly(const std::string& path, image::Metadata& md) {
    md.Clear();
    const std::unique_ptr<SizeProbe> probe = OpenProbe(path);
    if (!probe) return false;
    SizeProbe* p = probe.get();
    if (setjmp(p->em.jump)) {
        p->Close();
        md.Clear();
        return false;
    }
    jpeg_create_decompress(&p->cinfo);
    jpeg_stdio_src(&p->cinfo, p->fp);
    for (int m : {0, 1, 2, 13}) jpeg_save_markers(&p->cinfo, JPEG_APP0 + m, 0xFFFF);
    const bool ok = jpeg_read_header(&p->cinfo, FALSE) == JPEG_HEADER_OK;
    if (ok) {
        int orientation = 0;
        for (jpeg_saved_marker_ptr m = p->cinfo.marker_list; m && !orientation; m = m->next)
            if (m->marker == JPEG_APP0 + 1)
                orientation = ExifOrientationFromApp1(m->data, m->data_length);
        CollectMetadata(&p->cinfo, path, OrientationEnabled() ? orientation : 0, md);
    }
    p->Close();
    return ok;
}

bool ReadJpegSize(const std::string& path, int& width, int& height) {
    const std::unique_ptr<SizeProbe> probe = OpenProbe(path);
    if (!probe) return false;
    SizeProbe* p = probe.get();
    if (setjmp(p->em.jump)) {
        p->Close();
        return false;
    }
    jpeg_create_decompress(&p->cinfo);
    jpeg_stdio_src(&p->cinfo, p->fp);
    const bool ok = jpeg_read_header(&p->cinfo, FALSE) == JPEG_HEADER_OK;
    if (ok) {
        width = int(p->cinfo.image_width);
        height = int(p->cinfo.image_height);
    }
    p->Close();
    return ok;
}

namespace {

// Destination manager writing into a sink; a short write clears the
// success flag and drops the rest.
struct Destination {
    jpeg_destination_mgr pub;
    Sink* sink;
    bool ok;
    std::vector<JOCTET> buf;
};

constexpr std::size_t kDestBytes = 1 << 16;

void InitDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->pub.next_output_byte = d->buf.data();
    d->pub.free_in_buffer = d->buf.size();
}

void Put(Destination* d, std::size_t n) {
    if (d->ok && n > 0 && !d->sink->Write(d->buf.data(), n)) d->ok = false;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    Put(d, d->buf.size());
    d->pub.next_output_byte = d->buf.data();
    d->pub.free_in_buffer = d->buf.size();
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    Put(d, d->buf.size() - d->pub.free_in_buffer);
}

}  // namespace

FileResult WriteJpeg(Sink& out, const WriteRequest& request, const image::ImageRecord& rec) {
    if (rec.Empty()) return FileResult::Corrupt;
    RecordRows rows(rec);
    return WriteJpegRows(out, request, rows);
}

FileResult WriteJpeg(const std::string& path, const image::ImageRecord& rec, int requested,
                     const image::Metadata* md) {
    FileSink out(path);
    return WriteJpeg(out, WriteRequestFor(path, WriteOptions{false, requested, md}), rec);
}

FileResult WriteJpegRows(const std::string& path, RowSource& rows, int requested,
                         const image::Metadata* md) {
    FileSink out(path);
    return WriteJpegRows(out, WriteRequestFor(path, WriteOptions{false, requested, md}), rows);
}

namespace {

// What a write needs across the library's jump back, on the heap (as for
// the reader): no automatic object with a destructor lives between setjmp
// and the library calls that may jump.
struct JpegWriter {
    jpeg_compress_struct cinfo;
    ErrorManager em;
    Destination dest;
    bool sourceFailed = false;
    bool cancelled = false;
};

}  // namespace

FileResult WriteJpegRows(Sink& out, const WriteRequest& request, RowSource& src) {
    const int quality = ClampJpegQuality(request.options.quality);
    const image::Metadata* md = request.options.metadata;
    // Built before the library's jump point: nothing with a destructor
    // may be created between setjmp and the calls that jump.
    const std::vector<JpegSegment> segments =
        md ? JpegMetadataSegments(*md, request.name) : std::vector<JpegSegment>();
    int densityUnit = 0, densityX = 1, densityY = 1;
    const bool density = md && JfifDensity(md->resolution, densityUnit, densityX, densityY);
    if (!OpenSink(out)) return FileResult::CannotOpen;
    auto wr = std::make_unique<JpegWriter>();
    JpegWriter* w = wr.get();
    w->dest.sink = &out;
    w->dest.ok = true;
    w->dest.buf.resize(kDestBytes);
    w->dest.pub.init_destination = InitDestination;
    w->dest.pub.empty_output_buffer = EmptyOutputBuffer;
    w->dest.pub.term_destination = TermDestination;

    j_compress_ptr cinfo = &w->cinfo;
    cinfo->err = &w->em.pub;
    InstallErrorManager(w->em);
    w->em.name = request.name;
    w->em.pub.output_message = NoteLibraryMessage;
    if (setjmp(w->em.jump)) {
        jpeg_destroy_compress(&w->cinfo);
        out.Abort();
        return w->em.failure;
    }
    jpeg_create_compress(cinfo);
    cinfo->dest = &w->dest.pub;
    cinfo->image_width = JDIMENSION(src.width());
    cinfo->image_height = JDIMENSION(src.height());
    // The record's own byte order; the library converts to YCbCr as from RGB.
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, FALSE);
    // Luminance 2 × 2, both chrominance components 1 × 1 (4:2:0).
    cinfo->comp_info[0].h_samp_factor = 2;
    cinfo->comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        cinfo->comp_info[c].h_samp_factor = 1;
        cinfo->comp_info[c].v_samp_factor = 1;
    }
    cinfo->optimize_coding = FALSE;
    cinfo->restart_interval = 0;
    cinfo->restart_in_rows = 0;
    if (density) {
        cinfo->density_unit = UINT8(densityUnit);
        cinfo->X_density = UINT16(densityX);
        cinfo->Y_density = UINT16(densityY);
    }
    jpeg_start_compress(cinfo, TRUE);
    for (const JpegSegment& s : segments)
        jpeg_write_marker(cinfo, s.marker, s.payload.data(), unsigned(s.payload.size()));
    // Sixteen rows are one iMCU row at 2 × 2 sampling: the library takes
    // them without copying any into its own buffer first.
    constexpr int kBatch = 16;
    const std::uint8_t* rows[kBatch];
    while (cinfo->next_scanline < cinfo->image_height) {
        const int y = int(cinfo->next_scanline);
        if (y > 0 && y % (4 * kBatch) == 0 && !request.KeepGoing(y, cinfo->image_height)) {
            w->cancelled = true;
            break;
        }
        const int n = std::min<int>(kBatch, int(cinfo->image_height) - y);
        if (!src.Rows(y, n, rows)) {
            w->sourceFailed = true;
            break;
        }
        jpeg_write_scanlines(cinfo, const_cast<JSAMPARRAY>(rows), JDIMENSION(n));
    }
    if (w->sourceFailed || w->cancelled) {
        jpeg_destroy_compress(cinfo);
        if (w->cancelled) return CancelWrite(out);
        out.Abort();
        return src.failure();
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);

    if (!w->dest.ok) {
        out.Abort();
        return IOFailure(FileResult::DiskFull, kDiskFullMessage);
    }
    return CommitSink(out);
}

}  // namespace formats
