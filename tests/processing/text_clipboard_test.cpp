// Text stamping through the QtGui font engine, STRING.INF, and the system
// clipboard exchange (offscreen platform).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/files.h"
#include "platform/qt/font_families.h"
#include "platform/sjis.h"
#include "platform/workdir.h"
#include "processing/qt/clipboard.h"
#include "processing/qt/gui_app.h"
#include "processing/qt/text_render.h"
#include "processing/text_stamp.h"
#include "tests/processing/effect_fixture.h"

using namespace processing;
using effecttest::Busy;

namespace {

// Checks text settings, font choice, text stamping and the clipboard against a real Qt
// application. SetUp creates the application before a test body runs, since fonts and clipboard
// both depend on it. The stamping tests draw on plain pictures and count pixels of the text
// colour, so they hold for whichever Japanese font is installed. The clipboard tests share the
// fixture and set the clipboard's contents themselves before reading, because it belongs to the
// whole process and outlives a single test.
class TextTest : public effecttest::EffectTest {
  protected:
    void SetUp() override {
        effecttest::EffectTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // Qt without an application.
        ASSERT_TRUE(qt::EnsureGuiApplication());
    }
    // A negative lfHeight gives the character height, a positive one the height of the whole cell;
    // the helper negates, so Font(24) means 24-pixel characters.
    static LogFontA Font(int height) {
        LogFontA f = DefaultTextSettings().font;
        f.lfHeight = -height;
        return f;
    }
};

TEST_F(TextTest, StringInfIsSixtyFourBytesWithAShiftJisFace) {
    TextSettings s = LoadTextSettings();  // no file yet
    EXPECT_EQ(FaceName(s.font), "ＭＳ 明朝");
    EXPECT_EQ(s.font.lfHeight, -10);
    EXPECT_EQ(s.font.lfWeight, 600);
    EXPECT_EQ(s.font.lfCharSet, 128);
    EXPECT_EQ(s.font.lfPitchAndFamily, 0x22);
    EXPECT_EQ(s.colour, 0u);
    s.colour = MakeRgb(1, 2, 3);
    s.font.lfItalic = 1;
    ASSERT_TRUE(SaveTextSettings(s));

    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(platform::WorkFile("STRING.INF"), bytes));
    // 60 bytes of font record (five 32-bit numbers, eight single bytes, 32 bytes of face name) and
    // then 4 bytes of colour. The offsets below follow from this: weight at 16, italic at 20, face
    // at 28, colour at 60.
    ASSERT_EQ(bytes.size(), 64u);
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The negative height is stored in two's complement, so -10 reads back as 0xFFFFFFF6.
    EXPECT_EQ(image::GetU32(b), std::uint32_t(-10));
    EXPECT_EQ(image::GetU32(b + 16), 600u);
    EXPECT_EQ(b[20], 1);    // lfItalic
    EXPECT_EQ(b[23], 128);  // lfCharSet
    EXPECT_EQ(b[27], 0x22);
    const std::string sjisFace = platform::Utf8ToSjis("ＭＳ 明朝");
    EXPECT_EQ(std::string(bytes.data() + 28, sjisFace.size()), sjisFace);
    EXPECT_EQ(bytes[28 + sjisFace.size()], '\0');
    // Red is in the low byte: MakeRgb(1, 2, 3) is 3 << 16 | 2 << 8 | 1.
    EXPECT_EQ(image::GetU32(b + 60), 0x030201u);

    // Colour and italic were changed from the defaults above, so these values can only have come
    // from the file.
    TextSettings back = LoadTextSettings();
    EXPECT_EQ(back.colour, s.colour);
    EXPECT_EQ(back.font.lfItalic, 1);
    EXPECT_EQ(FaceName(back.font), "ＭＳ 明朝");
}

TEST_F(TextTest, WindowsFacesFallBackToInstalledJapaneseFaces) {
    for (const char* face : {"ＭＳ 明朝", "ＭＳ Ｐ明朝", "MS Mincho"}) {
        QString fam = qt::ResolveFamily(face, 0x22);
        EXPECT_TRUE(QFontDatabase::hasFamily(fam)) << face;
        // Which font is installed differs between machines, so a typical word in a serif family's
        // name is enough.
        EXPECT_TRUE(fam.contains("Mincho", Qt::CaseInsensitive) ||
                    fam.contains("Serif", Qt::CaseInsensitive) || fam.contains("明朝"))
            << fam.toStdString();
    }
    QString gothic = qt::ResolveFamily("ＭＳ ゴシック", 0x31);
    EXPECT_TRUE(QFontDatabase::hasFamily(gothic));
    EXPECT_FALSE(gothic.contains("Serif", Qt::CaseInsensitive)) << gothic.toStdString();
    EXPECT_TRUE(QFontDatabase::writingSystems(gothic).contains(QFontDatabase::Japanese))
        << gothic.toStdString();
}

TEST_F(TextTest, StampUsesTheFirstInstalledFaceThePrintedPageTries) {
    // The stamp and the printer device share one face mapping, so stamped
    // text and printed text agree.
    for (const char* face :
         {"ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック", "MS UI Gothic", "HG正楷書体-PRO", "Verdana"}) {
        QString first;
        for (const QString& f : platform::qt::FamiliesForFace(face, 0x22))
            if (QFontDatabase::hasFamily(f)) {
                first = f;
                break;
            }
        // With no candidate installed there is nothing to compare, so the test stops here instead
        // of matching an empty name.
        ASSERT_FALSE(first.isEmpty()) << face;
        EXPECT_EQ(qt::ResolveFamily(face, 0x22), first) << face;
    }
}

TEST_F(TextTest, FontRecordSetsPixelHeightAndStyle) {
    LogFontA f = Font(24);
    f.lfWeight = 700;
    f.lfItalic = 1;
    QFont q = qt::FontFromLogFont(f);
    EXPECT_EQ(q.pixelSize(), 24);
    EXPECT_EQ(q.weight(), QFont::Bold);
    EXPECT_TRUE(q.italic());
    // A positive height has to hold ascent and descent together, so it is compared with the
    // metrics' height, not the pixel size; the 2 pixels of tolerance allow for rounding.
    f.lfHeight = 30;  // cell height
    QFontMetrics fm(qt::FontFromLogFont(f));
    EXPECT_NEAR(fm.height(), 30, 2);
}

TEST_F(TextTest, StampWritesOnlyExactTextColourInsideTheBox) {
    Load(120, 60, [](int, int) { return MakeRgb(250, 250, 250); });
    const ColorRef red = MakeRgb(255, 0, 0);
    ASSERT_TRUE(StampText(doc, "文字 Ab\r\n二行目", Font(20), red, 10, 5, 100, 50));
    int stamped = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            ColorRef c = At(x, y);
            // Smoothed glyph edges would give shades between red and the background, so only these
            // two colours may occur.
            ASSERT_TRUE(c == red || c == MakeRgb(250, 250, 250)) << x << "," << y;
            if (c == red) {
                ++stamped;
                // The box's right and bottom edges are exclusive: with 100 and 50 the last column
                // is 99 and the last row 49.
                ASSERT_TRUE(x >= 10 && x < 100 && y >= 5 && y < 50) << x << "," << y;
            }
        }
    EXPECT_GT(stamped, 50);
    // The second line lies below the first.
    int lowest = 0;
    // Rows are visited from the top down, so the last assignment leaves the lowest row that holds
    // red.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (At(x, y) == red) lowest = y;
    EXPECT_GT(lowest, 5 + 20);
}

TEST_F(TextTest, StampOverTheSameColourLeavesItAndAddsGlyphs) {
    // A red bar inside the box stays red; the glyphs are stamped too.
    const ColorRef red = MakeRgb(200, 10, 10);
    // Two full-width characters of 24 pixels take about 48 columns, so the glyphs fall on the blue
    // part and do not reach the bar at column 60.
    Load(80, 40, [&](int x, int) { return x >= 60 ? red : MakeRgb(0, 0, 80); });
    ASSERT_TRUE(StampText(doc, "ＭＭ", Font(24), red, 0, 0, 79, 39));
    for (int y = 0; y < 40; ++y)
        for (int x = 60; x < 80; ++x) ASSERT_EQ(At(x, y), red);
    // This part started out blue, so each red pixel counted here belongs to a glyph.
    int glyph = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) glyph += At(x, y) == red;
    EXPECT_GT(glyph, 20);
}

TEST_F(TextTest, StampClipsToThePictureAndThePartlyOutsideBox) {
    Load(30, 20, [](int, int) { return 0u; });
    const ColorRef white = MakeRgb(255, 255, 255);
    // Five squares of 16 pixels starting at -8 run to about column 72, so the text is cut at the
    // left and at the right edge of the 30-pixel picture.
    ASSERT_TRUE(StampText(doc, "■■■■■", Font(16), white, -8, -4, 100, 100));
    int lit = 0;
    for (ColorRef c : All()) lit += c == white;
    EXPECT_GT(lit, 30);
    // A box that misses the picture still counts as success, not as an error.
    EXPECT_TRUE(StampText(doc, "x", Font(16), white, 40, 40, 60, 60));  // wholly outside: nothing
}

class ClipboardTest : public TextTest {};

TEST_F(ClipboardTest, CopyOffersPngAndBmpAndReadsBackExactly) {
    Load(20, 12);
    // Here both corners are included, unlike the box of StampText: 13 - 2 + 1 = 12 columns and 9 -
    // 1 + 1 = 9 rows.
    ASSERT_TRUE(qt::CopyToClipboard(doc, 2, 1, 13, 9));  // 12 × 9
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    EXPECT_TRUE(md->hasFormat("image/png"));
    EXPECT_TRUE(md->hasFormat("image/bmp"));
    QImage png;
    ASSERT_TRUE(png.loadFromData(md->data("image/png"), "PNG"));
    EXPECT_EQ(png.width(), 12);
    EXPECT_EQ(png.height(), 9);
    // The copy's first pixel is the picture's (2, 1): red 90, green 133, blue 151. A ColorRef
    // holds that as 0x97855A, QImage as 0x5A8597, so the channels are put in reverse order before
    // comparing.
    const ColorRef c = Busy(2, 1);
    EXPECT_EQ(png.pixel(0, 0) & 0xFFFFFF,
              (std::uint32_t(GetR(c)) << 16) | (GetG(c) << 8) | GetB(c));

    // A separate document, so the pixels compared below cannot be left over from the source
    // picture.
    CMirellDoc other;
    ASSERT_TRUE(qt::ReadFromClipboard(other));
    EXPECT_EQ(other.image.width, 12);
    EXPECT_EQ(other.image.height, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(testenv::PixelAt(other.image, x, y), Busy(2 + x, 1 + y));
}

TEST_F(ClipboardTest, PicturesFromOtherProgramsBecomeTwentyFourBit) {
    QImage img(7, 5, QImage::Format_ARGB32);
    img.fill(QColor(10, 20, 30));
    // Its colour is black, so dropping the alpha channel without blending would give black, not
    // the white expected below.
    img.setPixel(6, 4, qRgba(0, 0, 0, 0));  // transparent: laid on white
    // The clipboard takes ownership in setMimeData, so the test must not delete this object.
    auto* md = new QMimeData;
    md->setImageData(img);
    QGuiApplication::clipboard()->setMimeData(md);
    ASSERT_TRUE(qt::ReadFromClipboard(doc));
    EXPECT_EQ(doc.image.width, 7);
    EXPECT_EQ(doc.image.height, 5);
    // The buffer is larger than the picture: 7 × 5 pixels get 8 × 8, one spare column and three
    // spare rows.
    EXPECT_EQ(doc.image.bufWidth, 8);
    EXPECT_EQ(doc.image.bufHeight, 8);
    EXPECT_EQ(At(0, 0), MakeRgb(10, 20, 30));
    EXPECT_EQ(At(6, 4), MakeRgb(255, 255, 255));
    EXPECT_EQ(doc.pathName, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ");
}

TEST_F(ClipboardTest, EmptyClipboardAndTinyRectanglesAreReported) {
    QGuiApplication::clipboard()->clear();
    Load(20, 12);
    EXPECT_FALSE(qt::ReadFromClipboard(doc));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ｸﾘｯﾌﾟﾎﾞｰﾄﾞが利用できません"});
    // The failed read must leave the loaded picture in place.
    EXPECT_EQ(doc.image.width, 20);
    // Drops the message of the failed read, so the list below holds only what the copy reports.
    messages.Clear();
    // Makes the copy's memory request fail; the call with 0 ends this before the test goes on.
    platform::MemFailAt(1);
    EXPECT_FALSE(qt::CopyToClipboard(doc, 0, 0, 10, 10));
    platform::MemFailAt(0);
    // The copy reports twice, first the lack of memory and then the general failure, and the order
    // is checked. The outer parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"ｸﾘｯﾌﾟﾎﾞｰﾄﾞへ転送するためのﾒﾓﾘｰが確保できません。",
                                        "ｸﾘｯﾌﾟﾎﾞｰﾄﾞが利用できません"}));
}

}  // namespace
