// Arbitrary bytes as a picture's embedded colour profile: naming it and
// bringing a small picture to sRGB through it must refuse or convert,
// never crash or leave memory behind.
#include <cstddef>
#include <cstdint>

#include "formats/colour.h"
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
    formats::ConvertToSrgb(rec, md, "fuzz.jpg");
    image::ClearImage(rec);
    if (platform::MemLiveBlocks() != 0) fuzz::Broken("a block was left allocated");
    return 0;
}
