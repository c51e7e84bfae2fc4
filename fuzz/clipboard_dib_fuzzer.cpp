// The clipboard bitmap as the paste command meets it: any bytes another
// program put on the clipboard, as a bare CF_DIB block or (beginning "BM")
// a BMP file, through the BMP reader.
#include <cstddef>
#include <cstdint>

#include "image/document.h"
#include "platform/memory.h"
#include "platform/message.h"
#include "processing/composition.h"

namespace {
class Silent : public platform::MessageSink {
  public:
    platform::MsgResult Show(const platform::Message&) override { return platform::MsgResult::No; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Silent silent;
    platform::SetMessageSink(&silent);
    platform::SetMemLimit(std::size_t(64) << 20);
    image::ImageRecord rec;
    processing::DecodeClipboardBitmap(data, size, rec, false);
    image::ClearImage(rec);
    CMirellDoc doc;
    processing::PasteClipboardBitmap(doc, data, size);
    return 0;
}
