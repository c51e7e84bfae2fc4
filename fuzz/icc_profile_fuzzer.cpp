// Arbitrary bytes as a picture's embedded colour profile: naming it and
// bringing a small picture to sRGB through it must refuse or convert,
// never crash or leave memory behind; the same bytes as a monitor's profile
// and as a printer's for the soft proof.
#include <cstddef>
#include <cstdint>

#include "formats/colour.h"
#include "formats/colour_transform.h"
#include "fuzz/harness.h"
#include "image/image_record.h"
#include "platform/memory.h"
#include "platform/message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::MessageCollector quiet;
    platform::ThreadMessageSink hush(&quiet);
    image::Metadata md;
    md.icc.assign(data, data + size);
    (void)formats::ProfileDescription(md.icc);
    image::ImageRecord rec;
    if (image::AllocateImage(rec, 7, 3, false) != image::AllocResult::Ok) return 0;
    const std::vector<std::uint8_t> icc = md.icc;
    formats::ConvertToSrgb(rec, md, "fuzz.jpg");
    std::uint8_t px[4 * 16];
    for (std::size_t i = 0; i < sizeof px; ++i) px[i] = std::uint8_t(i * 37);
    formats::TransformRequest asSource{&icc};
    formats::TransformRequest asMonitor{nullptr, &icc};
    formats::TransformRequest asPrinter;
    asPrinter.proof = &icc;
    for (const auto& q : {asSource, asMonitor, asPrinter}) {
        const formats::TransformResult r = formats::MakeColourTransform(q);
        if (r.transform) {
            r.transform->Apply(px, 4, px, 4, 16);
            r.transform->Apply(px, 3, px, 4, 12);
        }
    }
    image::ClearImage(rec);
    if (platform::MemLiveBlocks() != 0) fuzz::Broken("a block was left allocated");
    return 0;
}
