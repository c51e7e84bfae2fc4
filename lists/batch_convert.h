// Batch format conversion ("画像のﾌｫｰﾏｯﾄ一括変換指定"): chosen files of the
// conversion list are read and written into one folder in one format, under
// their old names with the new extension.
//
// Every file is written through the writers' replace-on-commit save, so a
// failed or cancelled conversion never leaves a half-written file under the
// target name, and a source file is never written to.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "formats/metadata/metadata_store.h"

namespace lists {

struct ConvertFormat {
    std::string label;  // text of the format box
    std::string ext;    // extension written
};

// The written formats of the format table with a list label, by list
// position. Index = the stored COMBERT/FTYPE: 0 "BITMAP" .bmp, 1 "JPEG" .jpg,
// 2 "TIFF" .tif, 3 "GIF" .gif, 4 "TARGA" .tga; new formats only ever go
// after these, so a stored index keeps its meaning.
const std::vector<ConvertFormat>& ConvertFormats();
// The index for an extension or a label ("tif", ".TIF", "TIFF"), or -1.
int FindConvertFormat(const std::string& name);

// FTYPE; an index outside the table reads as 0.
int ReadConvertFormat();
void WriteConvertFormat(int index);

inline constexpr const char* kOverwriteQuestion = "同じﾌｧｲﾙ名の画像が存在します\n上書きしますか？";
inline constexpr const char* kFailureQuestion = "変換中に障害が発生しました\n変換を中止しますか？";
inline constexpr const char* kConvertingStatus = "画像ﾌｫﾏｯﾄの一括変換中....";

// folder + '/' + file name + ext.
std::string ConvertTargetPath(const std::string& folder, const std::string& source,
                              const std::string& ext);
// "%d/%d %s%s を %s%s に変換中...".
std::string ConvertStatusText(int j, int n, const std::string& source, const std::string& ext);

enum class Overwrite { Ask, Always, Never };
// Cancelled: `stop` was set while the file was read or written; nothing
// was left under the target name.
enum class ConvertResult { Written, Skipped, Failed, Cancelled };

struct ConvertOptions {
    int quality = 95;
    bool interlace = false;
    Overwrite overwrite = Overwrite::Ask;
    // Each file's metadata goes to its result, as this says.
    formats::MetadataPolicy metadata;
    // Set from another thread to stop inside a long file, when given.
    const std::atomic<bool>* stop = nullptr;
    // Camera RAW files give their embedded preview (its own bytes when the
    // target is JPEG) instead of being developed.
    bool rawPreview = false;
    // The colours go from each file's profile to sRGB, which the result
    // then carries.
    bool toSrgb = false;
};

// One file: refuses a target that is a folder, the source itself or in a
// folder that cannot be written (each with its own message), asks before
// replacing an existing file (Skipped on No), reads the source without
// backup (the reader's message on failure) and writes it. Safe to run on
// several threads at once.
ConvertResult ConvertFile(const std::string& source, const std::string& target,
                          const ConvertOptions& options);

// What a batch reports to and asks of its window.
class BatchProgress {
  public:
    virtual ~BatchProgress() = default;
    virtual bool Cancelled() = 0;
    virtual void Status(const std::string& text) = 0;
    virtual void Position(int done) = 0;
};

struct BatchSummary {
    int written = 0, skipped = 0, failed = 0;
    bool stopped = false;  // cancelled, or Yes to the failure question
};

// The conversion run of the dialog's OK: every selected entry in order (an
// absent flag counts as selected), the cancel check before each file, the
// status text, the overwrite question, and after a failure the question
// whether to stop.
BatchSummary RunBatchConversion(const std::vector<std::string>& entries,
                                const std::vector<bool>& selected, const std::string& folder,
                                int formatIndex, const ConvertOptions& options,
                                BatchProgress& progress);

}  // namespace lists
