// Camera RAW through LibRaw's C interface. LibRaw is opened on the first
// RAW file rather than linked, as libheif is: it pulls in OpenMP and its
// own colour library, which every start of mirell-cli would pay for.
//
// LibRaw parses hostile bytes, so every file is held to the program's
// limits before the sensor data is unpacked (the sizes it declares, the
// memory LibRaw may take for it), a development can be stopped through its
// progress callback (cancel, and the time bound of batch work), and each
// development uses one OpenMP thread: batch work already runs one file per
// core.
#include "formats/raw.h"

#include <dlfcn.h>
#include <libraw/libraw.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exiv2/exiv2.hpp>
#include <memory>
#include <optional>
#include <shared_mutex>

#include "formats/codec_support.h"
#include "formats/format_table.h"
#include "formats/io.h"
#include "formats/jpeg.h"
#include "formats/metadata/metadata_store.h"
#include "formats/orientation.h"
#include "formats/raw_guard.h"
#include "formats/read_limits.h"
#include "platform/memory.h"

namespace formats {

namespace {

struct RawLib {
    decltype(&::libraw_init) init = nullptr;
    decltype(&::libraw_open_buffer) open_buffer = nullptr;
    decltype(&::libraw_unpack) unpack = nullptr;
    decltype(&::libraw_unpack_thumb) unpack_thumb = nullptr;
    decltype(&::libraw_dcraw_process) dcraw_process = nullptr;
    decltype(&::libraw_dcraw_make_mem_image) make_mem_image = nullptr;
    decltype(&::libraw_dcraw_make_mem_thumb) make_mem_thumb = nullptr;
    decltype(&::libraw_dcraw_clear_mem) clear_mem = nullptr;
    decltype(&::libraw_set_progress_handler) set_progress_handler = nullptr;
    decltype(&::libraw_set_dataerror_handler) set_dataerror_handler = nullptr;
    decltype(&::libraw_close) close = nullptr;
    decltype(&::libraw_strerror) strerror = nullptr;
    void (*omp_set_num_threads)(int) = nullptr;
    bool ok = false;
};

template <class F>
bool Symbol(void* so, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(so, name));
    return f != nullptr;
}

const RawLib& Lib() {
    static const RawLib lib = [] {
        RawLib l;
        const std::string soname = "libraw_r.so." + std::to_string(LIBRAW_SHLIB_CURRENT);
        void* so = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!so) return l;
        l.ok = Symbol(so, "libraw_init", l.init) &&
               Symbol(so, "libraw_open_buffer", l.open_buffer) &&
               Symbol(so, "libraw_unpack", l.unpack) &&
               Symbol(so, "libraw_unpack_thumb", l.unpack_thumb) &&
               Symbol(so, "libraw_dcraw_process", l.dcraw_process) &&
               Symbol(so, "libraw_dcraw_make_mem_image", l.make_mem_image) &&
               Symbol(so, "libraw_dcraw_make_mem_thumb", l.make_mem_thumb) &&
               Symbol(so, "libraw_dcraw_clear_mem", l.clear_mem) &&
               Symbol(so, "libraw_set_progress_handler", l.set_progress_handler) &&
               Symbol(so, "libraw_set_dataerror_handler", l.set_dataerror_handler) &&
               Symbol(so, "libraw_close", l.close) && Symbol(so, "libraw_strerror", l.strerror);
        // OpenMP comes with LibRaw; without it a development runs on one
        // thread anyway.
        Symbol(so, "omp_set_num_threads", l.omp_set_num_threads);
        return l;
    }();
    return lib;
}

thread_local double tDevelopSeconds = 0;  // 0: no bound

struct RawClose {
    void operator()(libraw_data_t* d) const { Lib().close(d); }
};
struct ImageFree {
    void operator()(libraw_processed_image_t* p) const { Lib().clear_mem(p); }
};
using RawPtr = std::unique_ptr<libraw_data_t, RawClose>;
using ImagePtr = std::unique_ptr<libraw_processed_image_t, ImageFree>;

// The largest RAW file taken whole into memory; cameras write 20–150 MB.
constexpr std::int64_t kMaxRawFileBytes = std::int64_t(1) << 30;

std::string Unsupported(const std::string& name, const std::string& why) {
    return name + "--この形式のファイルはサポートしていません。\n(" + why + ")";
}

// LibRaw's flip (0, 3 = 180°, 5 = 90° counter-clockwise, 6 = 90°
// clockwise) as the EXIF orientation that means the same.
int OrientationOfFlip(int flip) {
    switch (flip) {
        case 3:
            return 3;
        case 5:
            return 8;
        case 6:
            return 6;
        default:
            return 1;
    }
}

struct Progress {
    const ReadRequest* request;
    std::chrono::steady_clock::time_point deadline;
    bool bounded;
    bool timedOut = false;
    bool cancelled = false;
    bool dataError = false;
};

// LibRaw's complaints about the data (it prints them otherwise): the file
// ended early, or a byte could not be read.
void OnDataError(void* data, const char* file, const int offset) {
    (void)file;
    (void)offset;
    static_cast<Progress*>(data)->dataError = true;
}

int OnProgress(void* data, enum LibRaw_progress stage, int iteration, int expected) {
    auto* p = static_cast<Progress*>(data);
    if (p->bounded && std::chrono::steady_clock::now() > p->deadline) {
        p->timedOut = true;
        return 1;
    }
    (void)stage;
    if (!p->request->KeepGoing(iteration, expected > 0 ? expected : 1)) {
        p->cancelled = true;
        return 1;
    }
    return 0;
}

// The file's bytes in memory: the source's own when it has them, else a
// copy read to its end.
bool TakeBytes(Source& in, std::vector<std::uint8_t>& copy, const std::uint8_t*& data,
               std::size_t& size) {
    if (in.Data()) {
        data = in.Data();
        size = std::size_t(in.Size());
        return true;
    }
    const std::int64_t known = in.Size();
    if (known > kMaxRawFileBytes) return false;
    if (in.Seek(0) != 0) return false;
    if (known > 0) copy.reserve(std::size_t(known));
    std::uint8_t block[1 << 16];
    for (std::size_t got; (got = in.Read(block, sizeof block)) > 0;) {
        if (copy.size() + got > std::size_t(kMaxRawFileBytes)) return false;
        copy.insert(copy.end(), block, block + got);
    }
    if (in.Failed()) return false;
    data = copy.data();
    size = copy.size();
    return true;
}

std::string ExifDate(time_t t) {
    std::tm tm{};
    if (t <= 0 || !localtime_r(&t, &tm)) return {};
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y:%m:%d %H:%M:%S", &tm);
    return buf;
}

Exiv2::URational Rational(double v, int denominator) {
    return {std::uint32_t(std::lround(v * denominator)), std::uint32_t(denominator)};
}

void PutGps(Exiv2::ExifData& ed, const char* key, const float dms[3]) {
    Exiv2::URationalValue v;
    v.value_.push_back(Rational(dms[0], 1));
    v.value_.push_back(Rational(dms[1], 1));
    v.value_.push_back(Rational(dms[2], 1000));
    ed.add(Exiv2::ExifKey(key), &v);
}

// What LibRaw understood of the camera, as the EXIF block a photo carries:
// the camera's own block holds its sensor layout besides, which no stored
// picture should repeat.
std::vector<std::uint8_t> ExifOf(const libraw_data_t& d) {
    // The library's own warnings would reach standard error past the
    // program's messages: the first use routes them.
    InitMetadataLibrary();
    try {
        Exiv2::ExifData ed;
        if (d.idata.make[0]) ed["Exif.Image.Make"] = std::string(d.idata.make);
        if (d.idata.model[0]) ed["Exif.Image.Model"] = std::string(d.idata.model);
        if (d.other.artist[0]) ed["Exif.Image.Artist"] = std::string(d.other.artist);
        ed["Exif.Image.Orientation"] = std::uint16_t(1);
        const std::string date = ExifDate(d.other.timestamp);
        if (!date.empty()) {
            ed["Exif.Photo.DateTimeOriginal"] = date;
            ed["Exif.Image.DateTime"] = date;
        }
        if (d.other.shutter > 0) {
            const double s = d.other.shutter;
            ed["Exif.Photo.ExposureTime"] =
                s < 1 ? Exiv2::URational(1, std::uint32_t(std::lround(1 / s))) : Rational(s, 10);
        }
        if (d.other.aperture > 0) ed["Exif.Photo.FNumber"] = Rational(d.other.aperture, 10);
        if (d.other.iso_speed > 0)
            ed["Exif.Photo.ISOSpeedRatings"] = std::uint16_t(std::lround(d.other.iso_speed));
        if (d.other.focal_len > 0) ed["Exif.Photo.FocalLength"] = Rational(d.other.focal_len, 10);
        if (d.lens.Lens[0]) ed["Exif.Photo.LensModel"] = std::string(d.lens.Lens);
        if (d.lens.LensMake[0]) ed["Exif.Photo.LensMake"] = std::string(d.lens.LensMake);
        const libraw_gps_info_t& g = d.other.parsed_gps;
        if (g.gpsparsed && (g.latref == 'N' || g.latref == 'S') &&
            (g.longref == 'E' || g.longref == 'W')) {
            ed["Exif.GPSInfo.GPSVersionID"] = "2 2 0 0";
            ed["Exif.GPSInfo.GPSLatitudeRef"] = std::string(1, g.latref);
            PutGps(ed, "Exif.GPSInfo.GPSLatitude", g.latitude);
            ed["Exif.GPSInfo.GPSLongitudeRef"] = std::string(1, g.longref);
            PutGps(ed, "Exif.GPSInfo.GPSLongitude", g.longitude);
        }
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, ed);
        return std::vector<std::uint8_t>(blob.begin(), blob.end());
    } catch (const std::exception&) {
        return {};
    }
}

void FillMetadata(const libraw_data_t& d, int orientation, image::Metadata& md) {
    md.Clear();
    md.exif = ExifOf(d);
    md.source.format = "RAW";
    md.source.storedOrientation = orientation;
    md.source.turnedUpright = orientation != 1;
}

// LibRaw's error as the program's message and code.
FileResult Report(const std::string& name, int err) {
    switch (err) {
        case LIBRAW_FILE_UNSUPPORTED:
            return IOFailure(FileResult::Unsupported, Unsupported(name, "unknown RAW variant"));
        case LIBRAW_UNSUFFICIENT_MEMORY:
        case LIBRAW_TOO_BIG:
        case LIBRAW_MEMPOOL_OVERFLOW:
            return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
        case LIBRAW_IO_ERROR:
            return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
        case LIBRAW_DATA_ERROR:
            return IOFailure(FileResult::Corrupt, name + "--" + Lib().strerror(err));
        default:
            return IOFailure(FileResult::Corrupt, name + "--" + Lib().strerror(err));
    }
}

// Opens the bytes with the program's limits; the handle is ready for
// unpacking once this returns Ok.
struct Opened {
    // ForkLock held shared while LibRaw works in this thread; declared first,
    // so that it is let go after the library's object.
    std::shared_lock<std::shared_mutex> inLibrary;
    RawPtr raw;
    std::vector<std::uint8_t> copy;
    Progress progress{};
    int width = 0, height = 0;  // upright, as developed
    int orientation = 1;
};

FileResult Open(Source& in, const ReadRequest& request, Opened& o) {
    const RawLib& lib = Lib();
    if (!lib.ok)
        return IOFailure(FileResult::Unsupported,
                         Unsupported(request.name, "LibRaw cannot be loaded"));
    if (in.Failed()) return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!TakeBytes(in, o.copy, data, size))
        return in.Failed() ? IOFailure(FileResult::CannotOpen, kCannotOpenMessage)
                           : IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    // The system's LibRaw would end the whole program on these, not fail.
    if (RawCameraNamesOverflow(data, size))
        return IOFailure(FileResult::Corrupt,
                         Unsupported(request.name, "camera name fields longer than any camera's"));
    // Whatever else would end the program inside LibRaw's identify ends a
    // copy of it instead; a copy that cannot tell leaves the read as it was.
    const ChildOutcome probe = RunInChild(
        [&] {
            libraw_data_t* d = lib.init(0);
            if (!d) return;
            lib.set_dataerror_handler(
                d, [](void*, const char*, const int) {}, nullptr);
            lib.open_buffer(d, const_cast<std::uint8_t*>(data), size);
            lib.close(d);
        },
        std::chrono::seconds(5), &ForkLock());
    o.inLibrary = std::shared_lock<std::shared_mutex>(ForkLock());
    if (probe == ChildOutcome::Died)
        return IOFailure(FileResult::Corrupt,
                         Unsupported(request.name, "LibRaw cannot take this file apart"));
    o.raw.reset(lib.init(0));
    if (!o.raw) return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    libraw_data_t& d = *o.raw;
    // What a development may take for the sensor data, in MB: the pixels
    // the limits allow at 16 bits in four channels.
    const std::uint64_t limitPixels = std::uint64_t(request.limits.maxPixels);
    d.params.max_raw_memory_mb =
        unsigned(std::min<std::uint64_t>(limitPixels * 8 / (1u << 20) + 64, 16384));
    o.progress.request = &request;
    o.progress.bounded = tDevelopSeconds > 0;
    o.progress.deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::int64_t(tDevelopSeconds * 1000));
    lib.set_progress_handler(o.raw.get(), OnProgress, &o.progress);
    lib.set_dataerror_handler(o.raw.get(), OnDataError, &o.progress);
    const int err = lib.open_buffer(o.raw.get(), const_cast<std::uint8_t*>(data), size);
    if (err != LIBRAW_SUCCESS) {
        if (err == LIBRAW_FILE_UNSUPPORTED && size < 64)
            return IOFailure(FileResult::CutShort, request.name + "--" + kCutShortMessage);
        return Report(request.name, err);
    }
    const int rw = d.sizes.iwidth ? d.sizes.iwidth : d.sizes.width;
    const int rh = d.sizes.iheight ? d.sizes.iheight : d.sizes.height;
    if (rw <= 0 || rh <= 0)
        return IOFailure(FileResult::Corrupt, Unsupported(request.name, "RAW without a picture"));
    o.orientation = OrientationEnabled() ? OrientationOfFlip(d.sizes.flip) : 1;
    if (!OrientationEnabled()) d.params.user_flip = 0;
    const bool swap = o.orientation == 6 || o.orientation == 8;
    o.width = swap ? rh : rw;
    o.height = swap ? rw : rh;
    if (request.limits.Refuses(o.width, o.height) ||
        RecordTooLarge(o.width, o.height, request.withBackup))
        return TooLargeFailure(request.name, o.width, o.height);
    // LibRaw 0.20 multiplies the sensor's sides, and the bytes of its four
    // 16-bit channels, in int: past that it asks for a wrapped size.
    const std::uint64_t sensor =
        std::max(std::uint64_t(d.sizes.raw_width) * d.sizes.raw_height, std::uint64_t(rw) * rh);
    if (sensor > std::uint64_t(INT_MAX) / 8)
        return TooLargeFailure(request.name, o.width, o.height);
    d.params.use_camera_wb = 1;
    d.params.output_bps = 8;
    if (lib.omp_set_num_threads) lib.omp_set_num_threads(1);
    return FileResult::Ok;
}

// A LibRaw picture (RGB or grey, 8 bits) into the record.
FileResult ToRecord(const libraw_processed_image_t& p, const ReadRequest& request,
                    image::ImageRecord& rec) {
    if (p.type != LIBRAW_IMAGE_BITMAP || p.bits != 8 || (p.colors != 3 && p.colors != 1) ||
        std::uint64_t(p.width) * p.height * p.colors > p.data_size)
        return IOFailure(FileResult::Corrupt,
                         Unsupported(request.name, "RAW picture of an unknown layout"));
    if (request.limits.Refuses(p.width, p.height))
        return TooLargeFailure(request.name, p.width, p.height);
    if (const image::AllocResult got =
            image::AllocateImage(rec, p.width, p.height, request.withBackup);
        got != image::AllocResult::Ok)
        return AllocFailure(got, request.name, p.width, p.height);
    platform::MemLockGuard<> px(rec.pixels);
    const std::size_t stride = std::size_t(p.width) * p.colors;
    std::vector<std::uint8_t> rgb(p.colors == 1 ? std::size_t(p.width) * 3 : 0);
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* s = p.data + stride * std::size_t(y);
        if (p.colors == 1) {
            for (int x = 0; x < p.width; ++x) rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = s[x];
            s = rgb.data();
        }
        RgbRowToRecord(s, image::RowPtr(px.get(), rec, y), p.width);
    }
    return FileResult::Ok;
}

FileResult Develop(Opened& o, const ReadRequest& request, image::ImageRecord& rec, bool half) {
    const RawLib& lib = Lib();
    libraw_data_t& d = *o.raw;
    d.params.half_size = half ? 1 : 0;
    int err = lib.unpack(o.raw.get());
    if (err == LIBRAW_SUCCESS) err = lib.dcraw_process(o.raw.get());
    if (o.progress.cancelled) return FileResult::Cancelled;
    if (o.progress.timedOut)
        return IOFailure(FileResult::Unsupported,
                         Unsupported(request.name, "the development took too long"));
    if (err != LIBRAW_SUCCESS) return Report(request.name, err);
    ImagePtr img(lib.make_mem_image(o.raw.get(), &err));
    if (!img) return Report(request.name, err ? err : LIBRAW_UNSUFFICIENT_MEMORY);
    const FileResult r = ToRecord(*img, request, rec);
    if (r == FileResult::Ok && o.progress.dataError) {
        // What could be read of a cut sensor area is kept, as the other
        // readers keep a cut picture, and said once.
        NoteCutShort(request.report);
        ShowIOError(kCutShortMessage);
    }
    return r;
}

// The preview as a record, upright; false (nothing shown) when there is
// none or it does not decode. A JPEG preview decodes at the smallest DCT
// scale that still covers minWidth × minHeight (0 × 0: whole).
bool ReadPreview(Opened& o, const ReadRequest& request, image::ImageRecord& rec, int minWidth = 0,
                 int minHeight = 0) {
    const RawLib& lib = Lib();
    if (lib.unpack_thumb(o.raw.get()) != LIBRAW_SUCCESS) return false;
    int err = 0;
    ImagePtr thumb(lib.make_mem_thumb(o.raw.get(), &err));
    if (!thumb) return false;
    platform::MessageCollector quiet;
    platform::ThreadMessageSink hush(&quiet);
    ReadRequest inner;
    inner.name = request.name;
    inner.withBackup = request.withBackup;
    inner.limits = request.limits;
    if (thumb->type == LIBRAW_IMAGE_JPEG) {
        // LibRaw hands out a JPEG preview with an EXIF block of the raw
        // file's orientation (or the camera's own), which the JPEG reader
        // already applies.
        MemorySource jpeg(thumb->data, thumb->data_size);
        const FormatRow* row = FormatForExtension(".jpg");
        image::Metadata md;
        inner.metadata = &md;
        FileResult read = FileResult::Unsupported;
        if (minWidth > 0 || minHeight > 0) {
            // Whether the preview is stored the sensor's way round shows only
            // once its EXIF block is read, so a turned camera asks the longer
            // side of both.
            const bool swap = o.orientation == 6 || o.orientation == 8;
            const int side = std::max(minWidth, minHeight);
            read = ReadJpegCovering(
                jpeg, inner, rec,
                [&](int, int, int& w, int& h) {
                    w = swap ? side : minWidth;
                    h = swap ? side : minHeight;
                },
                nullptr, nullptr);
        } else if (row) {
            read = row->reader(jpeg, inner, rec);
        }
        if (read != FileResult::Ok) return false;
        if (md.source.storedOrientation > 1 || !OrientationEnabled()) return true;
    } else if (ToRecord(*thumb, inner, rec) != FileResult::Ok) {
        return false;
    }
    // The camera stores its preview the way its sensor lay, as the raw data.
    return OrientRecord(rec, o.orientation, request.name);
}

}  // namespace

bool RawAvailable() { return Lib().ok; }

RawTimeLimit::RawTimeLimit(double seconds) : old_(tDevelopSeconds) { tDevelopSeconds = seconds; }
RawTimeLimit::~RawTimeLimit() { tDevelopSeconds = old_; }

FileResult ReadRaw(Source& in, const ReadRequest& request, image::ImageRecord& rec) {
    image::ClearImage(rec);
    std::optional<platform::ThreadMessageSink> sink;
    if (request.messages) sink.emplace(request.messages);
    Opened o;
    FileResult r = Open(in, request, o);
    if (r == FileResult::Ok && request.report) {
        request.report->width = o.width;
        request.report->height = o.height;
    }
    if (r == FileResult::Ok && request.metadata)
        FillMetadata(*o.raw, o.orientation, *request.metadata);
    if (r != FileResult::Ok || request.headerOnly) return r;
    r = Develop(o, request, rec, false);
    if (r != FileResult::Ok) {
        image::ClearImage(rec);
        if (request.metadata) request.metadata->Clear();
    }
    return r;
}

FileResult ReadRawCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                           int minWidth, int minHeight, bool* usedPreview) {
    return ReadRawCovering(
        in, request, rec,
        [&](int, int, int& w, int& h) {
            w = minWidth;
            h = minHeight;
        },
        usedPreview);
}

FileResult ReadRawCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                           const CoverFor& cover, bool* usedPreview) {
    image::ClearImage(rec);
    if (usedPreview) *usedPreview = false;
    std::optional<platform::ThreadMessageSink> sink;
    if (request.messages) sink.emplace(request.messages);
    Opened o;
    FileResult r = Open(in, request, o);
    if (r != FileResult::Ok) return r;
    if (request.report) {
        request.report->width = o.width;
        request.report->height = o.height;
    }
    if (request.metadata) FillMetadata(*o.raw, o.orientation, *request.metadata);
    int minWidth = 0, minHeight = 0;
    cover(o.width, o.height, minWidth, minHeight);
    const libraw_thumbnail_t& t = o.raw->thumbnail;
    const bool swap = o.orientation == 6 || o.orientation == 8;
    const int tw = swap ? t.theight : t.twidth, th = swap ? t.twidth : t.theight;
    if (tw >= minWidth && th >= minHeight && ReadPreview(o, request, rec, minWidth, minHeight)) {
        if (usedPreview) *usedPreview = true;
        return FileResult::Ok;
    }
    image::ClearImage(rec);
    // Half size gives one pixel for each 2 × 2 block of the sensor.
    const bool half = o.width / 2 >= minWidth && o.height / 2 >= minHeight;
    r = Develop(o, request, rec, half);
    if (r != FileResult::Ok) image::ClearImage(rec);
    return r;
}

bool ReadRawPreview(Source& in, const ReadRequest& request, image::ImageRecord& rec, int& fullWidth,
                    int& fullHeight) {
    image::ClearImage(rec);
    platform::MessageCollector quiet;
    platform::ThreadMessageSink hush(&quiet);
    Opened o;
    if (Open(in, request, o) != FileResult::Ok) return false;
    fullWidth = o.width;
    fullHeight = o.height;
    if (ReadPreview(o, request, rec)) return true;
    image::ClearImage(rec);
    return false;
}

bool RawPreviewBytes(Source& in, const std::string& name, std::vector<std::uint8_t>& out,
                     bool& isJpeg) {
    out.clear();
    isJpeg = false;
    platform::MessageCollector quiet;
    platform::ThreadMessageSink hush(&quiet);
    ReadRequest request;
    request.name = name;
    Opened o;
    if (Open(in, request, o) != FileResult::Ok) return false;
    const RawLib& lib = Lib();
    if (lib.unpack_thumb(o.raw.get()) != LIBRAW_SUCCESS) return false;
    int err = 0;
    ImagePtr thumb(lib.make_mem_thumb(o.raw.get(), &err));
    if (!thumb) return false;
    isJpeg = thumb->type == LIBRAW_IMAGE_JPEG;
    out.assign(thumb->data, thumb->data + thumb->data_size);
    return true;
}

}  // namespace formats
