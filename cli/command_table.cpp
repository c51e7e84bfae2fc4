// The declared options of every command (see command_table.h).
#include "cli/command_table.h"

#include <cctype>
#include <cstring>

#include "formats/format_table.h"
#include "lists/batch_convert.h"
#include "lists/batch_rename.h"
#include "lists/continuous.h"
#include "printing/calendar/calendar_settings.h"
#include "printing/paper.h"

namespace cli {

namespace {

using platform::cmdline::Join;
using platform::cmdline::Kind;
using platform::cmdline::kRepeat;
using platform::cmdline::kRequired;
using platform::cmdline::Option;
using O = const Option*;

// The cast matters: std::tolower is undefined for negative values other than EOF, which a plain
// char above 127 can be.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What --to takes is what the writers can store, from the format tables.
std::vector<std::string> ConvertChoices() {
    // Each extension starts with its dot, which substr(1) drops: ".png" is offered as "png".
    // batch-convert hands the chosen name to FindConvertFormat() and uses the answer as an index
    // into the same table, so both must know the same names.
    std::vector<std::string> names;
    for (const lists::ConvertFormat& f : lists::ConvertFormats()) names.push_back(f.ext.substr(1));
    return names;
}
// Offers the continuous types in lower case, so that the values of --to are spelt alike in the
// batch commands.
std::vector<std::string> ContinuousChoices() {
    std::vector<std::string> names;
    for (const std::string& t : lists::ContinuousTypes()) names.push_back(Lower(t));
    return names;
}

// Rows several commands share.
constexpr Option kJobs{.name = "--jobs",
                       .kind = Kind::Int,
                       .value = "N",
                       .lo = 1,
                       .hi = 1024,
                       .def = "one per core",
                       .help = "files at work at once"};
// The default is a plain number, so batch-convert reads the option with Int() without asking Has()
// first; --jobs, whose default is words, is asked for before it is read. The limit of 95 also
// holds for resize-all and correct-all through kNumbered.
constexpr Option kQuality{.name = "--quality",
                          .kind = Kind::Int,
                          .value = "N",
                          .lo = 5,
                          .hi = 95,
                          .def = "95",
                          .help = "JPEG quality"};
// A row of its own for thumbnails: same name and range as kQuality, but 75 instead of 95 as the
// default. A command lists one of the two.
constexpr Option kThumbQuality{.name = "--quality",
                               .kind = Kind::Int,
                               .value = "N",
                               .lo = 5,
                               .hi = 95,
                               .def = "75",
                               .help = "JPEG quality"};
// A row without .kind is a flag: it takes no value and is read with Flag().
constexpr Option kStrip{.name = "--strip",
                        .help = "write no metadata (EXIF, XMP, IPTC, colour profile, resolution)"};
constexpr Option kKeepGps{.name = "--keep-gps", .help = "keep the place the photo was taken (GPS)"};
// batch-convert gives this flag to a CutShortRule for each file and asks the rule after the
// conversion, so a file can count as failed although ConvertFile() reported it written.
constexpr Option kKeepPartial{
    .name = "--keep-partial",
    .help = "write a result from a file cut short too (the part that could be read)"};
constexpr Option kToSrgb{.name = "--to-srgb",
                         .help =
                             "bring the colours from the picture's profile to sRGB and store "
                             "the sRGB profile"};
// Differs from kKeepGps in the help text alone; the name on the command line is the same.
constexpr Option kThumbKeepGps{.name = "--keep-gps",
                               .help =
                                   "keep the place the photo was taken (GPS); without it "
                                   "thumbnails leave it out"};
constexpr Option kInterlace{.name = "--interlace",
                            .help = "interlaced GIF and PNG, progressive JPEG"};
// Used by the commands that name a result after its source. The numbered copies of resize-all and
// correct-all have no such option.
constexpr Option kOverwrite{.name = "--overwrite", .help = "replace results that exist"};
constexpr Option kFollowLinks{.name = "--follow-links",
                              .help = "write through a symbolic link in a result's place"};
// kRequired makes ParseArgs() fail when the option is missing, so a command may read its text
// without asking Has(). That the folder exists is not checked by the row: batch-convert does so
// itself and returns kExitFailed when it does not.
constexpr Option kOutDir{.name = "--out",
                         .kind = Kind::Text,
                         .value = "DIR",
                         .help = "the folder of the results",
                         .flags = kRequired};
// Required in every command that lists it, so none of the printing commands has to choose a file
// name itself.
constexpr Option kPdf{.name = "--pdf",
                      .kind = Kind::Text,
                      .value = "OUT.pdf",
                      .help = "the PDF file to print into",
                      .flags = kRequired};
// A function rather than a fixed string, because the names come from PaperPresets() at run time.
// The constexpr row below holds just its address.
std::vector<std::string> PaperChoices() {
    std::vector<std::string> names;
    for (const printing::PaperPreset& p : printing::PaperPresets()) names.push_back(p.name);
    return names;
}
// The default is written out as text apart from the presets, so a change to the name of that
// preset has to be made here too.
constexpr Option kPaper{.name = "--paper",
                        .kind = Kind::Choice,
                        .choicesOf = PaperChoices,
                        .def = "a4",
                        .help = "paper size (l, 2l and kg: photo papers)"};
// Text, since the one option carries either a single number or four separated by commas. "5" means
// 5 mm on all edges, "5,5,5,20" a wider bottom edge; splitting and checking them is left to the
// command.
constexpr Option kMargins{.name = "--margins",
                          .kind = Kind::Text,
                          .value = "MM|L,T,R,B",
                          .def = "5",
                          .help = "margins in mm, one for all edges or left,top,right,bottom"};
constexpr Option kBorderless{.name = "--borderless",
                             .help = "print to the paper's edge, no margins"};
// Has the name of kOverwrite with a help text for a single file. It comes with kPageRows, so a
// command that joins those rows must not list kOverwrite as well.
constexpr Option kPdfOverwrite{.name = "--overwrite", .help = "replace the PDF file if it exists"};
constexpr Option kDpi{.name = "--dpi",
                      .kind = Kind::Int,
                      .value = "N",
                      .lo = 72,
                      .hi = 1200,
                      .def = "300",
                      .help = "resolution of the page"};
// Kept out of kPageRows because print-sheet does not offer it: there the number of copies decides
// how the page lies.
constexpr Option kLandscape{.name = "--landscape", .help = "landscape page"};
// The paper rows of every printing command.
constexpr auto kPageRows =
    std::array<O, 5>{&kPaper, &kMargins, &kBorderless, &kDpi, &kPdfOverwrite};
constexpr Option kBase{.name = "--base",
                       .kind = Kind::Text,
                       .value = "NAME",
                       .help = "the name before the running number",
                       .flags = kRequired};
// Allows 0, unlike the --digits of rename, which starts at 1. The upper limit is the constant of
// the lists code, so the two cannot drift apart.
constexpr Option kDigits{.name = "--digits",
                         .kind = Kind::Int,
                         .value = "N",
                         .lo = 0,
                         .hi = lists::kMaxDigits,
                         .def = "4",
                         .help = "digits of the running number"};
// Synonyms are pairs of typed=choice separated by spaces: "jpeg" is taken as "jpg". The right side
// must be one of the choices, which here are the lower-case names from ContinuousChoices().
constexpr Option kContinuousTo{.name = "--to",
                               .kind = Kind::Choice,
                               .choicesOf = ContinuousChoices,
                               .synonyms = "jpeg=jpg tiff=tif",
                               .help = "the format of the copies",
                               .flags = kRequired};

// The batch commands: inputs at scale, resumable runs, progress.
constexpr Option kFilesFrom{.name = "--files-from",
                            .kind = Kind::Text,
                            .value = "LIST",
                            .help = "also the paths in LIST (- for standard input), one a line"};
// A file name may contain a newline but never a NUL byte, so this form can carry names that a list
// of lines would cut in two.
constexpr Option kNull{.name = "--null",
                       .help = "the paths of --files-from are NUL-separated (find -print0)"};
// Text that GatherInputs() takes apart. K counts from 0, but the numbers of the files count from
// 1: of 7 files, 0/3 takes numbers 1, 4 and 7, and 1/3 takes 2 and 5. The workers must be given
// the same list, since each one picks its files by their place in it after sorting.
constexpr Option kShard{.name = "--shard",
                        .kind = Kind::Text,
                        .value = "K/N",
                        .help = "only every N-th file of the sorted list, from the K-th (from 0)"};
// With /p/a/1.png and /p/b/2.png in the list the common folder is /p, so the results go to DIR/a
// and DIR/b. Given DIR as the base, a source outside it has no result path (see ResultPath()).
constexpr Option kBaseDir{.name = "--base-dir",
                          .kind = Kind::Text,
                          .value = "DIR",
                          .def = "the longest common folder of the list",
                          .help = "with --files-from, results keep the source's folder below DIR"};
// Names what a run does without it, so that a script can say so openly.
constexpr Option kSkipExisting{
    .name = "--skip-existing",
    .help = "leave files whose result exists (the default; --overwrite replaces them)"};
// For the numbered copies, whose names do not tell the source. The pairs of source and result let
// a rerun know which files are done; a file counts as done only while its copy is still there.
constexpr Option kManifest{
    .name = "--manifest",
    .kind = Kind::Text,
    .value = "FILE",
    .help = "add source and result of each written file to FILE; a rerun skips those"};
constexpr Option kProgress{.name = "--progress",
                           .kind = Kind::Choice,
                           .choices = "line|json|none",
                           .def = "line on a terminal",
                           .help = "json: one object per finished file on standard output"};
// Silences the summary's text, not its result: the exit status is the same with and without it.
constexpr Option kQuiet{.name = "--quiet", .help = "no progress line and no summary"};
// These arrays hold addresses of rows, so one row serves many commands; the rows must therefore be
// objects at namespace scope. The count has to match the list: with too few entries the array ends
// in null pointers without a compile error, with too many it does not compile.
constexpr auto kBatchInput = std::array<O, 3>{&kFilesFrom, &kNull, &kShard};
constexpr auto kBatchReport = std::array<O, 2>{&kProgress, &kQuiet};
// Join() puts the arrays one after another at compile time, here 3 + 2 + 2 = 7 rows. They belong
// to the commands that run through RunPerFile(), batch-convert and thumbnails.
constexpr auto kPerFileResults =
    Join(kBatchInput, std::array<O, 2>{&kBaseDir, &kSkipExisting}, kBatchReport);
// Has no --base-dir, because the copies are named by base and number in one folder, and --manifest
// in the place of --skip-existing.
constexpr auto kNumberedResults = Join(kBatchInput, std::array<O, 1>{&kManifest}, kBatchReport);

// apply
constexpr Option kRect{.name = "--rect",
                       .kind = Kind::Text,
                       .value = "L,T,R,B",
                       .def = "the whole picture",
                       .help = "processing rectangle, bounds inclusive"};
// Even-odd: a point is inside when a line from it to the outside crosses the outline an odd number
// of times, so a part that the outline winds round twice is a hole. The quotes in the value remind
// the user that a shell would end the command at the semicolon.
constexpr Option kOutline{.name = "--outline",
                          .kind = Kind::Text,
                          .value = "\"x,y;x,y;...\"",
                          .help = "mask outline (even-odd); the rectangle is its bounding box"};
// The limit is 2^32 - 1, twice what a signed int can hold, so the value must not be narrowed to
// int as other options are. It is written as a floating-point number because lo and hi also serve
// the Real rows.
constexpr Option kSeed{.name = "--seed",
                       .kind = Kind::Int,
                       .value = "N",
                       .lo = 0,
                       .hi = 4294967295.0,
                       .help = "seed of the random generator and of the clock"};
// Separate from kJobs, since these threads share the work on one picture instead of taking a file
// each.
constexpr Option kBandJobs{.name = "--jobs",
                           .kind = Kind::Int,
                           .value = "N",
                           .lo = 1,
                           .hi = 1024,
                           .def = "one per core",
                           .help = "threads for operations that run in bands (same result)"};
constexpr Option kList{.name = "--list", .help = "list every operation with its options"};
// The default is words because it depends on the source picture, so no single number could stand
// here. The range ends at 100, not 95, to make room for lossless WebP.
constexpr Option kApplyQuality{.name = "--quality",
                               .kind = Kind::Int,
                               .value = "N",
                               .lo = 5,
                               .hi = 100,
                               .def = "the source's own, else IMAGEPARA JPEG",
                               .help = "JPEG and WebP quality (100: lossless WebP)"};
// Takes the file as its own value, so the operands IN and OUT fall away when it is given.
constexpr Option kInPlace{.name = "--in-place",
                          .kind = Kind::Text,
                          .value = "FILE",
                          .help = "retouch FILE itself (in place of IN OUT), its metadata kept"};
// The options of the single operations are not listed here; the last field of the command's entry
// in kTable lets them through.
constexpr auto kApplyOptions =
    std::array<O, 11>{&kRect,  &kOutline, &kSeed,    &kBandJobs,    &kList,       &kApplyQuality,
                      &kStrip, &kKeepGps, &kInPlace, &kFollowLinks, &kKeepPartial};

// batch-convert
constexpr Option kConvertTo{.name = "--to",
                            .kind = Kind::Choice,
                            .choicesOf = ConvertChoices,
                            .synonyms = "jpeg=jpg tiff=tif",
                            .help = "the format of the results",
                            .flags = kRequired};
// Sets ConvertOptions::rawPreview in batch-convert; other kinds of files are not concerned.
constexpr Option kRawPreview{
    .name = "--raw-preview",
    .help =
        "camera RAW files: the embedded preview instead of a development (copied as it is "
        "into JPEG)"};
// 12 rows of its own and the 7 of kPerFileResults, 19 in all. No name may occur in both parts, as
// Join() takes rows from each.
constexpr auto kBatchConvertOptions = Join(
    std::array<O, 12>{&kConvertTo, &kOutDir, &kQuality, &kInterlace, &kOverwrite, &kJobs,
                      &kRawPreview, &kFollowLinks, &kStrip, &kKeepGps, &kToSrgb, &kKeepPartial},
    kPerFileResults);

// calendar
constexpr Option kYear{.name = "--year",
                       .kind = Kind::Int,
                       .value = "Y",
                       .lo = printing::kMinCalendarYear,
                       .hi = printing::kMaxCalendarYear,
                       .help = "year",
                       .flags = kRequired};
constexpr Option kMonth{.name = "--month",
                        .kind = Kind::Int,
                        .value = "M",
                        .lo = 1,
                        .hi = 12,
                        .help = "month",
                        .flags = kRequired};
// The range is written twice, in .value for the reader and in lo and hi for the check; a new kind
// needs both changed. Kind 5 is the one that the style options need.
constexpr Option kKind{.name = "--kind",
                       .kind = Kind::Int,
                       .value = "0-5",
                       .lo = 0,
                       .hi = 5,
                       .def = "0",
                       .help = "kind of calendar (5: the style options below)"};
constexpr Option kEnglish{.name = "--english", .help = "English month titles"};
constexpr Option kSaturday{.name = "--saturday-holiday", .help = "Saturdays as holidays"};
// Not required: a calendar page can be made without a picture.
constexpr Option kImage{
    .name = "--image", .kind = Kind::Text, .value = "FILE", .help = "the picture of the page"};
// A choice and not an Int, because a range from 1 to 12 would also let through 3 or 5 months.
constexpr Option kMonths{.name = "--months",
                         .kind = Kind::Choice,
                         .choices = "1|2|6|12",
                         .def = "1",
                         .help = "months on the page"};
// Has no default, so leaving it out is itself an answer: the dates are not put over the picture.
// The letters give the corner, top or bottom first, then left or right.
constexpr Option kOverImage{.name = "--over-image",
                            .kind = Kind::Choice,
                            .choices = "tl|bl|tr|br",
                            .help = "dates over the picture, in this corner"};
constexpr Option kOneRow{.name = "--one-row", .help = "the dates in one row"};
// No default either: without the option the page is no desk calendar, and the three styles start
// at 1.
constexpr Option kDesk{.name = "--desk",
                       .kind = Kind::Int,
                       .value = "1|2|3",
                       .lo = 1,
                       .hi = 3,
                       .help = "desk calendar in this style"};
// The rows cannot express that one option needs another. That --months, --over-image, --one-row
// and --desk need --kind 5 stands in the entry's text in kTable and has to be checked by the
// command.
constexpr auto kCalendarOptions =
    Join(std::array<O, 13>{&kYear, &kMonth, &kKind, &kEnglish, &kSaturday, &kLandscape, &kImage,
                           &kMonths, &kOverImage, &kOneRow, &kDesk, &kPdf, &kFollowLinks},
         kPageRows);

// catalogue
constexpr Option kCell{.name = "--cell",
                       .kind = Kind::Int,
                       .value = "D",
                       .lo = 8,
                       .hi = 4096,
                       .def = "100",
                       .help = "side of a cell in pixels"};
// The same name as kOutDir, but here it is one file and not a folder.
constexpr Option kCatalogueOut{.name = "--out",
                               .kind = Kind::Text,
                               .value = "LIST.BMP",
                               .help = "the catalogue file",
                               .flags = kRequired};
// Joins the input rows without kBatchReport: the result is a single file, so there is no report
// for each source.
constexpr auto kCatalogueOptions =
    Join(std::array<O, 4>{&kCell, &kJobs, &kCatalogueOut, &kFollowLinks}, kBatchInput);

// resize-all and correct-all
constexpr Option kWidth{.name = "--width",
                        .kind = Kind::Int,
                        .value = "W",
                        .lo = lists::kMinTargetSide,
                        .hi = lists::kMaxTargetSide,
                        .help = "width of the copies",
                        .flags = kRequired};
// Width and height share the limits of the lists code. Both are required, so a command never has
// to work out a missing side.
constexpr Option kHeight{.name = "--height",
                         .kind = Kind::Int,
                         .value = "H",
                         .lo = lists::kMinTargetSide,
                         .hi = lists::kMaxTargetSide,
                         .help = "height of the copies",
                         .flags = kRequired};
// Without it the proportions stay: a picture of 4000 x 3000 into 800 x 800 becomes 800 x 600. With
// it the copy is 800 x 800 and distorted.
constexpr Option kStretch{.name = "--stretch",
                          .help = "stretch to the size instead of fitting inside it"};
// What resize-all and correct-all have in common about writing numbered copies; a row added here
// appears in both.
constexpr auto kNumbered =
    std::array<O, 10>{&kContinuousTo, &kQuality, &kInterlace, &kBase,   &kDigits,
                      &kOutDir,       &kStrip,   &kKeepGps,   &kToSrgb, &kKeepPartial};
// The default has to be one of the names in .choices, letter for letter.
constexpr Option kMethod{
    .name = "--method",
    .kind = Kind::Choice,
    .choices = "interpolate|area",
    .def = "interpolate",
    .help = "interpolate (kept pixels, sharper) or area (area average, cleaner)"};
// 4 + 10 + 6 = 20 rows: the size, the numbered copies, then input, manifest and report.
constexpr auto kResizeOptions =
    Join(std::array<O, 4>{&kWidth, &kHeight, &kStretch, &kMethod}, kNumbered, kNumberedResults);

// The defaults of this row and the four after it are the neutral values, so each option that is
// left out leaves its property of the picture as it was. Contrast is neutral at 0, in the middle
// of its range.
constexpr Option kContrast{.name = "--contrast",
                           .kind = Kind::Int,
                           .value = "C",
                           .lo = -128,
                           .hi = 128,
                           .def = "0",
                           .help = "contrast"};
constexpr Option kBrightness{.name = "--brightness",
                             .kind = Kind::Int,
                             .value = "B",
                             .lo = -255,
                             .hi = 255,
                             .def = "0",
                             .help = "brightness"};
// An angle, so both ends of the range mean the same: 0 and 360 leave the hues where they are.
constexpr Option kHue{.name = "--hue",
                      .kind = Kind::Real,
                      .value = "H",
                      .lo = 0,
                      .hi = 360,
                      .def = "0",
                      .help = "hue turn in degrees"};
// Neutral in the middle: below 0.5 the colours get weaker, above it stronger. A default of 0 would
// not mean "no change" here as it does for contrast.
constexpr Option kSaturation{.name = "--saturation",
                             .kind = Kind::Real,
                             .value = "S",
                             .lo = 0,
                             .hi = 1,
                             .def = "0.5",
                             .help = "saturation (0.5 keeps it)"};
// The same scale as saturation, with 0.5 as the value that changes nothing.
constexpr Option kLightness{.name = "--lightness",
                            .kind = Kind::Real,
                            .value = "L",
                            .lo = 0,
                            .hi = 1,
                            .def = "0.5",
                            .help = "lightness (0.5 keeps it)"};
constexpr auto kCorrectOptions =
    Join(std::array<O, 5>{&kContrast, &kBrightness, &kHue, &kSaturation, &kLightness}, kNumbered,
         kNumberedResults);

// wallpaper
constexpr Option kTile{.name = "--tile", .help = "tile the picture"};
// An alias is a second spelling of the option's name, while .synonyms are second spellings of its
// values.
constexpr Option kCentre{.name = "--centre", .help = "centre the picture", .alias = "--center"};
// "256" is one of two names here, not a number with a range. Without a default the command can
// tell that nothing was chosen.
constexpr Option kColours{.name = "--colours",
                          .kind = Kind::Choice,
                          .choices = "full|256",
                          .help = "colours of the wallpaper file",
                          .alias = "--colors"};
constexpr Option kFitScreen{.name = "--fit-screen", .help = "scale the picture to the screen"};
// Text such as 1920x1080, which the command splits itself. The default is words because the size
// is known only on the machine where the command runs.
constexpr Option kScreen{.name = "--screen",
                         .kind = Kind::Text,
                         .value = "WxH",
                         .def = "the size of the screen",
                         .help = "the screen size for --fit-screen"};
constexpr auto kWallpaperOptions =
    std::array<O, 5>{&kTile, &kCentre, &kColours, &kFitScreen, &kScreen};

// convert
constexpr Option kConvertQuality{.name = "--quality",
                                 .kind = Kind::Int,
                                 .value = "N",
                                 .lo = 5,
                                 .hi = 100,
                                 .def = "95",
                                 .help = "JPEG and WebP quality (100: lossless WebP)"};
// Offers one name for each format that has a writer; formats that can only be read are left out.
// So a new writer in the format table appears in convert's --to without a change here.
std::vector<std::string> WrittenChoices() {
    std::vector<std::string> names;
    // Takes the first extension of a row and steps over its dot with + 1: ".jpg" becomes "jpg".
    // Every row with a writer therefore needs at least one extension, because front() of an empty
    // list is undefined.
    for (const formats::FormatRow& row : formats::FormatTable())
        if (row.writer) names.push_back(row.extensions.front().text + 1);
    return names;
}
// Not marked kRequired, because the extension of OUT normally decides. The need for it with "-"
// depends on an operand, which a row cannot see, so the command has to check that.
constexpr Option kConvertFormat{.name = "--to",
                                .kind = Kind::Choice,
                                .choicesOf = WrittenChoices,
                                .synonyms = "jpeg=jpg tiff=tif",
                                .help =
                                    "the format of OUT whatever its name; needed for - "
                                    "(standard output)"};
constexpr auto kConvertOptions =
    std::array<O, 8>{&kConvertQuality, &kInterlace,   &kConvertFormat, &kStrip,
                     &kKeepGps,        &kFollowLinks, &kToSrgb,        &kKeepPartial};

// print
constexpr Option kPrintSize{.name = "--size",
                            .kind = Kind::Int,
                            .value = "PCT",
                            .lo = 10,
                            .hi = 100,
                            .help = "placed print at PCT % of the largest size that fits the page"};
// The range applies to the number as typed, whichever unit it is in: 8 is 8 mm, and with --inches
// 203.2 mm.
constexpr Option kPrintWidth{.name = "--width",
                             .kind = Kind::Real,
                             .value = "MM",
                             .lo = 1,
                             .hi = 2000,
                             .help = "placed print this wide (its height follows the picture)"};
// With both sides given the tighter one decides. A 3:2 picture with --width 150 --height 90 would
// be 100 high at full width, so it is printed 135 x 90.
constexpr Option kPrintHeight{.name = "--height",
                              .kind = Kind::Real,
                              .value = "MM",
                              .lo = 1,
                              .hi = 2000,
                              .help =
                                  "placed print this high; with --width the picture fits "
                                  "inside both"};
// Changes the unit of the two rows above; --size is a percentage and is not touched by it.
constexpr Option kInches{.name = "--inches", .help = "--width and --height are in inches"};
// 7 + 5 = 12 rows. As kPageRows brings --overwrite for the PDF file, it is not listed here.
constexpr auto kPrintOptions = Join(std::array<O, 7>{&kPrintSize, &kPrintWidth, &kPrintHeight,
                                                     &kInches, &kLandscape, &kPdf, &kFollowLinks},
                                    kPageRows);

// print-sheet, print-list, print-report
constexpr Option kCopies{.name = "--copies",
                         .kind = Kind::Choice,
                         .choices = "4|8|16|32",
                         .help = "copies on the sheet (4 and 16 landscape)",
                         .flags = kRequired};
// Leaves out kLandscape on purpose: 4 and 16 copies lie on a landscape page, 8 and 32 do not.
constexpr auto kSheetOptions = Join(std::array<O, 3>{&kCopies, &kPdf, &kFollowLinks}, kPageRows);
// Only these three layouts exist, so the numbers are choices and nothing between them is accepted.
constexpr Option kPerPage{.name = "--per-page",
                          .kind = Kind::Choice,
                          .choices = "4|6|24",
                          .def = "4",
                          .help = "pictures on a page"};
constexpr Option kNames{.name = "--names", .help = "file names under the pictures"};
// 5 + 5 + 3 = 13 rows. The one printing command that takes a list of files, hence kBatchInput.
constexpr auto kListOptions =
    Join(std::array<O, 5>{&kPerPage, &kNames, &kLandscape, &kPdf, &kFollowLinks}, kPageRows,
         kBatchInput);
// Names a file that holds the text, not the text itself. It is not required by the row.
constexpr Option kText{.name = "--text",
                       .kind = Kind::Text,
                       .value = "FILE",
                       .help = "the text beside the picture (Shift-JIS or UTF-8)"};
// The other spelling is a synonym of the value here, so the code that reads the option sees
// "centre" whichever was typed.
constexpr Option kAlign{.name = "--align",
                        .kind = Kind::Choice,
                        .choices = "left|centre|right",
                        .synonyms = "center=centre",
                        .def = "left",
                        .help = "alignment of the text"};
constexpr auto kReportOptions =
    Join(std::array<O, 5>{&kText, &kAlign, &kLandscape, &kPdf, &kFollowLinks}, kPageRows);

// rename
constexpr Option kRenameBase{.name = "--base",
                             .kind = Kind::Text,
                             .value = "NAME",
                             .help = "the new name before the running number",
                             .flags = kRequired};
// A lower limit rather than an exact width: for 1200 files the numbers get 4 digits even with the
// default of 3, so that all have the same length.
constexpr Option kRenameDigits{
    .name = "--digits",
    .kind = Kind::Int,
    .value = "N",
    .lo = 1,
    .hi = lists::kRenameDigitsMax,
    .def = "3",
    .help = "digits of the running number (at least those of the count)"};
// The files stay in their own folders, so there is neither --out nor --base-dir.
constexpr auto kRenameOptions = Join(std::array<O, 2>{&kRenameBase, &kRenameDigits}, kBatchInput);

// thumbnails
constexpr Option kSize{.name = "--size",
                       .kind = Kind::Int,
                       .value = "N",
                       .lo = 1,
                       .hi = 65535,
                       .help = "longer side at most, in pixels (never enlarged)",
                       .flags = kRequired};
// Accepted so that a script can pass the same options to batch-convert and thumbnails; giving it
// makes no difference here.
constexpr Option kThumbToSrgb{.name = "--to-srgb",
                              .help =
                                  "always so: thumbnails are brought to sRGB and carry the sRGB "
                                  "profile, as the web expects"};
// 10 + 7 = 17 rows, with the thumbnail versions of --quality, --keep-gps and --to-srgb in place of
// the shared ones.
constexpr auto kThumbnailOptions =
    Join(std::array<O, 10>{&kSize, &kThumbQuality, &kJobs, &kOverwrite, &kOutDir, &kFollowLinks,
                           &kStrip, &kThumbKeepGps, &kThumbToSrgb, &kKeepPartial},
         kPerFileResults);

// info
constexpr Option kJson{.name = "--json", .help = "the same as one JSON object, for scripts"};
constexpr auto kInfoOptions = std::array<O, 1>{&kJson};

// Fields in order: name, operands, one-line summary, options, further help and keepExtra, which
// ParseArgs() passes to the parser. apply sets it, since each operation brings options that the
// table does not know. An entry's name must equal the one its CliCommand is built with, or the
// program aborts at start; commands that need Qt are listed too, though only mirell-cli-qt holds
// them.
const CommandEntry kTable[] = {
    {"apply", "OP IN OUT [op options]",
     "runs one retouching operation inside a rectangle or an outline", kApplyOptions,
     "The operations and their own options: mirell-cli apply --list. rotate-90-cw, rotate-90-ccw, "
     "rotate-180, mirror-h and mirror-v of a JPEG into a JPEG turn its coefficients without loss "
     "where its size allows (see README); the metadata goes along unless --strip.",
     true},
    {"batch-convert", "FILE...", "converts the files into another format", kBatchConvertOptions,
     "Each FILE becomes DIR/name.ext (with --files-from, below its folder relative to "
     "--base-dir). No source is written over and nothing is replaced without --overwrite: a "
     "result that exists is skipped with a line, so that a rerun makes only what is missing. A "
     "file that fails gets a line on standard error, the rest are converted and the exit status "
     "is 1. A result that is a source, or the result of two sources, refuses the run (exit "
     "status 2); Ctrl+C stops with 130. The summary on standard error counts what was "
     "converted, skipped and failed."},
    {"calendar", "", "prints a calendar page in the Japanese manner into a PDF file",
     kCalendarOptions, "--months, --over-image, --one-row and --desk need --kind 5."},
    {"catalogue", "FILE...", "writes the image list window's thumbnail catalogue",
     kCatalogueOptions,
     "Four cells to a row, written as the window writes ListImage.BMP. A missing or unreadable "
     "file keeps an empty or crossed cell and makes the exit status 1."},
    {"resize-all", "FILE...", "resizes every file and writes numbered copies into a folder",
     kResizeOptions,
     "Each file's number is its place in the list (in the sorted whole list with --shard). With "
     "--manifest a rerun skips the files the manifest names whose copy is still there."},
    {"correct-all", "FILE...",
     "corrects contrast, brightness, hue, saturation and lightness of every file and writes "
     "numbered copies into a folder",
     kCorrectOptions},
    {"wallpaper", "IMAGE", "makes the picture the desktop wallpaper", kWallpaperOptions},
    {"convert", "IN OUT", "writes the picture in the format chosen by the extension of OUT",
     kConvertOptions,
     "A name without extension is written as BMP. IN - reads standard input (the format is "
     "known by its first bytes); OUT - writes standard output in the format --to names."},
    {"holidays",
     "YEAR",
     "prints the Japanese national holidays of a year, one YYYY-MM-DD a line",
     {}},
    {"era", "YEAR MONTH", "prints the Japanese era name and year", {}},
    {"info", "FILE",
     "prints the format, the size, the source palette and what the photo carries (date taken, "
     "camera and lens, exposure, GPS, colour profile, resolution, rating)",
     kInfoOptions, "FILE - reads standard input."},
    {"print", "IMAGE", "prints the picture alone, plainly or at a chosen size, centred",
     kPrintOptions,
     "Without --size, --width or --height the picture fills the page from its top-left corner "
     "with a thin frame, as the plain print does. A size larger than the printable area is "
     "refused. A print below 150 pixels of the picture per inch of paper gets a warning on "
     "standard error."},
    {"print-sheet", "IMAGE", "prints a sheet of many small copies of one picture", kSheetOptions},
    {"print-list", "FILE...", "prints contact sheets of the pictures, every page", kListOptions},
    {"print-report", "IMAGE", "prints a picture with a text beside it", kReportOptions},
    {"rename", "FILE...", "renames the files with running numbers in their own folders",
     kRenameOptions,
     "No file is ever replaced; listed files may trade names. Files that kept their names go to "
     "standard error and make the exit status 1."},
    {"thumbnails", "FILE...", "writes a JPEG thumbnail of each file as DIR/name.jpg",
     kThumbnailOptions,
     "With --files-from, below the source's folder relative to --base-dir. Nothing is replaced "
     "without --overwrite: a thumbnail that exists is skipped with a line; one that is a source "
     "refuses the run (2). The date taken and the camera go along; the GPS position only with "
     "--keep-gps."},
};

}  // namespace

// The array lives as long as the program, so the span and the pointers from FindCommand(), which
// each CliCommand keeps, stay valid.
std::span<const CommandEntry> CommandTable() { return kTable; }

// Compares the whole name, case included, and returns null for an unknown one. The constructor of
// CliCommand calls it and treats null as a fatal error.
const CommandEntry* FindCommand(const char* name) {
    for (const CommandEntry& e : kTable)
        if (!std::strcmp(e.name, name)) return &e;
    return nullptr;
}

std::string Usage(const CommandEntry& e) {
    const std::string s = platform::cmdline::Synopsis(e.options, e.operands);
    // An empty synopsis returns the bare name, so that no space is left at the end of the line.
    // UsageError() puts "usage: mirell-cli " before the result.
    return s.empty() ? e.name : std::string(e.name) + " " + s;
}

}  // namespace cli
