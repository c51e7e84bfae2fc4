// mirell-cli convert IN OUT [--quality N] [--interlace] [--to FORMAT] [--to-srgb]: reads
// IN and writes OUT through the dispatch, each chosen by extension (OUT
// without one is written as OUT.bmp); --to chooses OUT's format whatever its
// name. IN "-" is standard input, known by its first bytes; OUT "-" is
// standard output, in the format --to names. A failed conversion leaves no
// partial OUT behind and an earlier OUT as it was; standard output gets the
// bytes only once the whole file is made.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/outputs.h"
#include "formats/colour.h"
#include "formats/dispatch.h"
#include "formats/io.h"
#include "formats/metadata/metadata_store.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "platform/files.h"

namespace {

int RunConvert(const cli::Args& args);
const cli::CliCommand kConvert("convert", RunConvert);

// The conversion through bytes: standard input or output at either end, or
// a format named by --to.
int ConvertBytes(const std::string& in, const std::string& out, const formats::FormatRow& format,
                 bool interlace, int quality, bool toSrgb, bool strip) {
    std::unique_ptr<formats::Source> source = formats::OpenInput(in);
    formats::ReadRequest read;
    read.name = in;
    image::Metadata md;
    read.metadata = &md;
    image::ImageRecord rec;
    formats::FileResult result = formats::ReadImage(*source, read, rec);
    if (result != formats::FileResult::Ok) return cli::ExitStatus(result);
    formats::ColoursForStore(rec, md, in, format.name, toSrgb);

    formats::MetadataPolicy policy;
    policy.path = out;
    policy.strip = strip;
    const image::Metadata kept = PrepareForStore(md, rec.width, rec.height, policy);
    formats::WriteRequest write;
    write.name = out;
    write.options = formats::WriteOptions{interlace, quality, kept.Empty() ? nullptr : &kept};
    std::unique_ptr<formats::Sink> sink;
    if (formats::IsStandardStream(out))
        sink = std::make_unique<formats::StreamSink>(STDOUT_FILENO);
    else
        sink = std::make_unique<formats::FileSink>(out);
    result = formats::WriteImage(*sink, write, format, rec);
    image::ClearImage(rec);
    return cli::ExitStatus(result);
}

int Convert(const cli::Parsed& opt);

int RunConvert(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kConvert, args, opt)) return cli::kExitUsage;
    // A picture read only in part is no conversion of the photo.
    cli::CutShortRule partial(opt.Flag("--keep-partial"));
    const int rc = Convert(opt);
    if (!opt.operands.empty()) partial.Refused("convert", opt.operands[0]);
    return rc;
}

int Convert(const cli::Parsed& opt) {
    const std::vector<std::string>& files = opt.operands;
    // 100 asks a WebP for lossless; JPEG takes it as 95.
    const int quality = int(opt.Int("--quality"));
    const bool interlace = opt.Flag("--interlace");
    const bool toSrgb = opt.Flag("--to-srgb");
    const bool strip = opt.Flag("--strip");
    if (files.size() != 2) return cli::UsageError(kConvert);
    const std::string& in = files[0];
    const std::string& out = files[1];
    const bool toStream = formats::IsStandardStream(out);
    if (toStream && !opt.Has("--to"))
        return cli::UsageError(kConvert, "standard output needs --to FORMAT");

    // A full disk must come back as a short write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);

    // A named output through the bytes path meets the same guard as a
    // plain conversion: never one of the inputs, never through a link.
    auto guarded = [&](const std::string& target) {
        if (formats::IsStandardStream(target)) return 0;
        std::vector<std::string> inputs;
        if (!formats::IsStandardStream(in)) inputs.push_back(in);
        return cli::CheckSingleOutput("convert", inputs, target, opt.Flag("--follow-links"));
    };
    // Bringing the colours to sRGB needs the picture and its profile in hand.
    if (opt.Has("--to") || formats::IsStandardStream(in) || toStream || toSrgb) {
        const formats::FormatRow* format =
            opt.Has("--to") ? formats::WrittenFormatNamed(opt.Text("--to")) : nullptr;
        if (!format && !opt.Has("--to")) {
            // Standard input into a named file: the name's extension chooses,
            // as it does for a file.
            const platform::PathParts pp = platform::SplitPath(out);
            if (pp.ext.empty() || pp.ext[0] != '.')
                format = formats::WrittenFormatNamed("bmp");
            else
                format = formats::FormatForExtension(pp.ext);
            if (format && !format->writer) format = nullptr;
            if (!format)
                return cli::ExitStatus(formats::IOFailure(formats::FileResult::Unsupported,
                                                          out + "--ファイル名が不適当です。"));
            const std::string target = (pp.ext.empty() || pp.ext[0] != '.') ? out + ".bmp" : out;
            if (const int refused = guarded(target)) return refused;
            return ConvertBytes(in, target, *format, interlace, quality, toSrgb, strip);
        }
        if (!format) return cli::UsageError(kConvert, "unknown --to format");
        if (const int refused = guarded(out)) return refused;
        return ConvertBytes(in, out, *format, interlace, quality, toSrgb, strip);
    }

    const platform::PathParts pp = platform::SplitPath(out);
    const std::string target = (pp.ext.empty() || pp.ext[0] != '.') ? out + ".bmp" : out;
    if (const int refused =
            cli::CheckSingleOutput("convert", {files[0]}, target, opt.Flag("--follow-links")))
        return refused;
    const bool existed = platform::FileExists(target) || platform::IsDirectory(target);
    formats::FileResult result = formats::FileResult::Ok;
    std::string written;
    // The picture's metadata goes along unless it is to go.
    formats::MetadataPolicy policy;
    policy.strip = strip;
    if (!formats::ConvertImage(in, out, interlace, quality, &written, &result, policy)) {
        // Writers replace the target only when complete; this catches one
        // that did not.
        if (!existed && !written.empty()) platform::DeleteFile(target);
        return cli::ExitStatus(result);
    }
    return cli::kExitOk;
}

}  // namespace
