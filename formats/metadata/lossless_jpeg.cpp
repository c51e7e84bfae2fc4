/*
 * Turns or mirrors a JPEG by rearranging its coefficients, and keeps the facts that decide whether
 * the file on disk may stand in for the picture in memory. The state shared between the steps is
 * `md.source`: RecordSourceFile fills in the file's identity, NoteTurned adds each later turn, and
 * LosslessTurnFor reduces them to one turn or refuses. StoreJpegLossless then checks that
 * identity, reads the file again, runs TransformJpeg, splices the metadata back in and writes the
 * result. PixelsAsRecorded has to be asked before the pixels are turned, since NoteTurned relies
 * on that answer.
 */
#include "formats/metadata/lossless_jpeg.h"

#include <sys/stat.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

#include "formats/io.h"
#include "formats/metadata/jpeg_markers.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace formats {

namespace {

int TjOp(Turn t) {
    switch (t) {
        case Turn::Rotate90:
            return TJXOP_ROT90;
        case Turn::Rotate180:
            return TJXOP_ROT180;
        case Turn::Rotate270:
            return TJXOP_ROT270;
        case Turn::MirrorH:
            return TJXOP_HFLIP;
        case Turn::MirrorV:
            return TJXOP_VFLIP;
        case Turn::Transpose:
            return TJXOP_TRANSPOSE;
        case Turn::Transverse:
            return TJXOP_TRANSVERSE;
        case Turn::None:
            break;
    }
    return TJXOP_NONE;
}

struct Handle {
    tjhandle h = tjInitTransform();
    ~Handle() {
        if (h) tjDestroy(h);
    }
};

}  // namespace

// Partial MCUs may only lie at the right or bottom edge, so a turn is perfect when it moves
// neither partial edge to the left or top. Rotate90 brings the bottom edge to the left and so
// needs a whole height; Rotate270 brings the right edge to the top and needs a whole width. With
// 16×16 MCUs, 1920×1080 allows MirrorH and Rotate270 (1920 = 120 × 16) but not MirrorV or Rotate90
// (1080 leaves 8).
bool PerfectTurnPossible(int width, int height, int mcuWidth, int mcuHeight, Turn turn) {
    const bool w = mcuWidth > 0 && width % mcuWidth == 0;
    const bool h = mcuHeight > 0 && height % mcuHeight == 0;
    switch (turn) {
        case Turn::None:
        case Turn::Transpose:
            return true;
        case Turn::MirrorH:
        case Turn::Rotate270:
            return w;
        case Turn::MirrorV:
        case Turn::Rotate90:
            return h;
        case Turn::Rotate180:
        case Turn::Transverse:
            return w && h;
    }
    return false;
}

LosslessResult TransformJpeg(const std::vector<std::uint8_t>& src, Turn turn,
                             std::vector<std::uint8_t>& out, bool strict, std::size_t room) {
    out.clear();
    if (src.empty() || src.size() > 0x7FFFFFFF) return LosslessResult::Failed;
    Handle tj;
    if (!tj.h) return LosslessResult::Failed;
    int width = 0, height = 0, subsamp = -1, colourspace = 0;
    // The subsampling index is range-checked here because it indexes the MCU size tables below.
    if (tjDecompressHeader3(tj.h, src.data(), static_cast<unsigned long>(src.size()), &width,
                            &height, &subsamp, &colourspace) != 0 ||
        subsamp < 0 || subsamp >= TJ_NUMSAMP)
        return LosslessResult::Failed;
    if (!PerfectTurnPossible(width, height, tjMCUWidth[subsamp], tjMCUHeight[subsamp], turn))
        return LosslessResult::NotPerfect;
    tjtransform xf;
    std::memset(&xf, 0, sizeof xf);
    xf.op = TjOp(turn);
    // PERFECT makes the library fail rather than leave edge blocks unturned; COPYNONE drops the
    // old markers, which would otherwise stand beside the spliced ones.
    xf.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
    // A null buffer of size 0 lets the library allocate the result, which must go back through
    // tjFree on both paths.
    unsigned char* dst = nullptr;
    unsigned long dstSize = 0;
    if (tjTransform(tj.h, src.data(), static_cast<unsigned long>(src.size()), 1, &dst, &dstSize,
                    &xf, strict ? TJFLAG_STOPONWARNING : 0) != 0) {
        if (dst) tjFree(dst);
        return LosslessResult::Failed;
    }
    // Reserving before the assign keeps the extra capacity, as assign does not shrink it.
    out.reserve(dstSize + room);
    out.assign(dst, dst + dstSize);
    tjFree(dst);
    return LosslessResult::Ok;
}

namespace {

bool HeaderSize(const std::vector<std::uint8_t>& jpeg, int& width, int& height) {
    Handle tj;
    int subsamp = 0, colourspace = 0;
    return tj.h && tjDecompressHeader3(tj.h, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                                       &width, &height, &subsamp, &colourspace) == 0;
}

}  // namespace

bool RecordSourceFile(const std::string& path, image::SourceFacts& facts) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    facts.path = platform::AbsolutePath(path);
    facts.device = std::uint64_t(st.st_dev);
    facts.inode = std::uint64_t(st.st_ino);
    facts.size = std::int64_t(st.st_size);
    // Seconds are widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
    facts.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool SourceFileUnchanged(const image::SourceFacts& facts) {
    if (facts.path.empty() || facts.size < 0) return false;
    image::SourceFacts now;
    return RecordSourceFile(facts.path, now) && now.device == facts.device &&
           now.inode == facts.inode && now.size == facts.size && now.mtimeNs == facts.mtimeNs;
}

bool PixelsAsRecorded(const image::Metadata& md, const image::ImageRecord& rec) {
    // A hash of 0 means no fingerprint is kept, and the picture then passes unchecked.
    return md.source.pixelHash == 0 || image::PixelHash(rec) == md.source.pixelHash;
}

void NoteTurned(image::Metadata& md, bool wasClean, const image::ImageRecord& after, Turn turn) {
    image::SourceFacts& s = md.source;
    if (!wasClean || s.pixelsChanged || s.turnSinceRead > 7) return;
    s.turnSinceRead = std::uint8_t(Compose(Turn(s.turnSinceRead), turn));
    // A fingerprint of 0 stays 0, so a record without one does not gain one here.
    if (s.pixelHash != 0) s.pixelHash = image::PixelHash(after);
}

bool LosslessTurnFor(const image::Metadata& md, const image::ImageRecord& rec, Turn& turn) {
    const image::SourceFacts& s = md.source;
    if (s.format != "JPEG" || s.pixelsChanged || s.path.empty() || s.turnSinceRead > 7)
        return false;
    if (!PixelsAsRecorded(md, rec)) return false;
    const Turn upright = s.turnedUpright ? TurnOfOrientation(s.storedOrientation) : Turn::None;
    const Turn since = Turn(s.turnSinceRead);
    // Each turn is tested, not their composition: two turns that cancel out still return true, and
    // the source is then stored with Turn::None.
    if (upright == Turn::None && since == Turn::None) return false;
    turn = Compose(upright, since);
    return true;
}

LosslessResult StoreJpegLossless(const std::string& path, const image::Metadata& md, Turn turn,
                                 int width, int height, const MetadataPolicy& policy,
                                 FileResult& written, bool strict) {
    written = FileResult::Ok;
    if (!SourceFileUnchanged(md.source)) return LosslessResult::Failed;
    // The source is at most what the reader accepted a moment ago; a file
    // that grew past memory since fails the identity check above.
    std::vector<std::uint8_t> src(std::size_t(std::max<std::int64_t>(md.source.size, 0)));
    {
        platform::File f = platform::File::Open(md.source.path, platform::File::Mode::Read);
        if (!f || src.empty() || f.Read(src.data(), src.size()) != src.size())
            return LosslessResult::Failed;
    }
    // Room for the markers after the result, so that splicing them in moves
    // it in place: what the record carries, with the markers' own bytes.
    const std::size_t carried = md.exif.size() + md.xmp.size() + md.icc.size() + md.iptc.size();
    std::vector<std::uint8_t> out;
    const LosslessResult r = TransformJpeg(src, turn, out, strict, carried + carried / 16 + 4096);
    // Frees the source before the metadata is prepared, so that both JPEGs are not held longer
    // than needed.
    src.clear();
    src.shrink_to_fit();
    if (r != LosslessResult::Ok) return r;
    // The coefficients must give the picture the record holds.
    int w = 0, h = 0;
    if (!HeaderSize(out, w, h) || w != width || h != height) return LosslessResult::Failed;
    const image::Metadata kept = PrepareForStore(md, width, height, policy);
    if (!SpliceJpegSegments(out, JpegMetadataSegments(kept, policy.path), kept.resolution))
        return LosslessResult::Failed;
    platform::AtomicFile af;
    if (!af.Open(path)) {
        written = IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
        // Ok although nothing was stored: the transform succeeded, and the caller must read
        // `written` for the outcome of the write.
        return LosslessResult::Ok;
    }
    // Commit runs only after a complete write; a short write or a failed commit ends in Abort.
    if (af.file().Write(out.data(), out.size()) != out.size() || !af.Commit()) {
        af.Abort();
        written = IOFailure(FileResult::DiskFull, kDiskFullMessage);
    }
    return LosslessResult::Ok;
}

}  // namespace formats
