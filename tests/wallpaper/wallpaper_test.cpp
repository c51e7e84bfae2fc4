// The wallpaper: the file stretched to the screen, full colour or 256
// colours, the desktop told apart by its name, a real GSettings set to tile
// and centre and read back with the gsettings command, and the messages
// when the file or the desktop fails.
#include "wallpaper/wallpaper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "formats/bmp.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/test_env.h"
#include "wallpaper/desktop_setting.h"

namespace {

// Shares one picture and a private data folder among the tests. Because the program finds its
// folder through XDG_DATA_HOME, pointing that at the temporary directory keeps the tests off the
// user's own wallpaper file.
class Wallpaper : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        const char* data = std::getenv("XDG_DATA_HOME");
        // A variable that was unset and one that was set but empty both leave an empty string
        // here, so hadData_ keeps them apart for TearDown.
        oldData_ = data ? data : "";
        hadData_ = data != nullptr;
        setenv("XDG_DATA_HOME", TempPath("data").c_str(), 1);
        // The gradient has far more than 256 different colours, so the 256-colour path has to
        // reduce them.
        testenv::MakeImage(pic, 320, 240,
                           [](int x, int y) { return MakeRgb(x % 256, y % 256, (x * y) % 256); });
    }
    void TearDown() override {
        image::ClearImage(pic);
        // An unset variable has to be unset again: setting it to an empty string would leave a
        // different environment for later tests.
        if (hadData_)
            setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        MirellTest::TearDown();
    }
    image::ImageRecord pic;

  private:
    std::string oldData_;
    bool hadData_ = false;
};

// The desktop takes the file's numbers as sRGB: a Display P3 photo's
// colours are brought there, as scaled or as they are, the open picture
// left alone.
TEST_F(Wallpaper, APictureInAnotherSpaceIsWrittenInSrgb) {
    image::ImageRecord p3;
    image::Metadata md;
    ASSERT_TRUE(formats::LoadImage(DataPath("colour/p3-png.png"), p3, false, nullptr, &md));
    // Without a profile WriteWallpaperFile skips its colour step, and the rest of the test would
    // prove nothing about it.
    ASSERT_FALSE(md.icc.empty());
    const std::uint64_t before = image::PixelHash(p3);
    std::string ppm;
    ASSERT_TRUE(platform::ReadWholeFile(DataPath("colour/p3-png.srgb.ppm"), ppm));
    // The green patch's sRGB numbers, from the end of the reference's header.
    const std::size_t at = ppm.size() - std::size_t(24 * 16 * 3);
    // The pixels are the last 24 × 16 × 3 = 1152 bytes, so `at` is the red byte of the first
    // pixel. The cast matters where char is signed: a byte of 200 would otherwise be read as -56.
    const int want[3] = {std::uint8_t(ppm[at]), std::uint8_t(ppm[at + 1]),
                         std::uint8_t(ppm[at + 2])};
    // The two values take different branches: 0 converts into a separate copy of the picture, 1
    // converts the enlarged picture in place. Both must end at the same colours.
    for (int screen : {0, 1}) {
        SCOPED_TRACE(screen);
        const std::string path = wallpaper::WallpaperPath();
        ASSERT_TRUE(wallpaper::WriteWallpaperFile(p3, {1, screen}, 48, 32, path, &md));
        image::ImageRecord back;
        ASSERT_EQ(formats::ReadBmp(path, back, false), formats::FileResult::Ok);
        {
            // The inner block ends the lock before ClearImage releases the pixels.
            platform::MemLockGuard<> px(back.pixels);
            const std::uint8_t* top = image::RowPtr(px.get(), back, 0);
            // Rows hold blue first, so red (c = 0) is compared with top[2] and blue (c = 2) with
            // top[0].
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(top[2 - c], want[c], 2) << c;
        }
        image::ClearImage(back);
    }
    // The same hash as before shows that neither branch touched the caller's pixels.
    EXPECT_EQ(image::PixelHash(p3), before);
    image::ClearImage(p3);
}

TEST_F(Wallpaper, StretchedToTheScreenInFullOrReducedColour) {
    const std::string path = wallpaper::WallpaperPath();
    EXPECT_EQ(path, TempPath("data") + "/Mirell/MirellWall.bmp");
    wallpaper::WallpaperSettings s{1, 1};
    ASSERT_TRUE(wallpaper::WriteWallpaperFile(pic, s, 1024, 768, path));
    image::ImageRecord back;
    ASSERT_EQ(formats::ReadBmp(path, back, false), formats::FileResult::Ok);
    EXPECT_EQ(back.width, 1024);
    EXPECT_EQ(back.height, 768);
    image::ClearImage(back);
    // 256 colours: an 8-bit file with a colour table, as another reader sees it.
    s = {0, 0};
    // With screen at 0 the 1024 × 768 passed here is ignored: the file keeps the picture's own 320
    // × 240, which identify confirms below.
    ASSERT_TRUE(wallpaper::WriteWallpaperFile(pic, s, 1024, 768, path));
    std::string head;
    ASSERT_TRUE(platform::ReadWholeFile(path, head));
    // The two BMP headers take 14 + 40 = 54 bytes. The assertion stops the test before head[28]
    // could be read out of a shorter file.
    ASSERT_GT(head.size(), 54u);
    EXPECT_EQ(std::uint8_t(head[28]), 8);  // biBitCount
    // Without the tool this check is left out and the test still passes on the header byte alone.
    if (testenv::HaveTool("identify")) {
        const std::string out = TempPath("id.txt");
        ASSERT_EQ(testenv::Run("identify -format '%w %h %[type]' '" + path + "' > '" + out + "'"),
                  0);
        std::string id;
        platform::ReadWholeFile(out, id);
        // rfind from position 0 can match only at the very start, so this is a prefix test, and
        // the rest of the type name or a line end does not matter.
        EXPECT_EQ(id.rfind("320 240 Palette", 0), 0u) << id;
    }
}

TEST_F(Wallpaper, KeysRoundTrip) {
    // Nothing has been saved yet, so these are the defaults: full colour, not stretched.
    EXPECT_EQ(wallpaper::LoadWallpaperSettings().colorCount, 1);
    EXPECT_EQ(wallpaper::LoadWallpaperSettings().screen, 0);
    wallpaper::SaveWallpaperSettings({0, 1});
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(platform::ProfileGetInt("WallPaper", "ColorCount", -1), 0);
    EXPECT_EQ(platform::ProfileGetInt("WallPaper", "Screen", -1), 1);
}

TEST(DesktopName, XdgCurrentDesktopIsToldApart) {
    using wallpaper::Desktop;
    // "ubuntu:GNOME" needs the unknown first entry skipped, "X-Cinnamon" needs case ignored, and
    // both LXQt and an empty string must end as None.
    struct Case {
        const char* name;
        Desktop want;
    } cases[] = {
        {"GNOME", Desktop::Gnome},
        {"ubuntu:GNOME", Desktop::Gnome},
        {"Unity", Desktop::Gnome},
        {"Budgie:GNOME", Desktop::Gnome},
        {"X-Cinnamon", Desktop::Cinnamon},
        {"MATE", Desktop::Mate},
        {"KDE", Desktop::Kde},
        {"XFCE", Desktop::Xfce},
        {"LXQt", Desktop::None},
        {"", Desktop::None},
    };
    for (const Case& c : cases) EXPECT_EQ(wallpaper::DesktopFromName(c.name), c.want) << c.name;
}

TEST_F(Wallpaper, NoDesktopSettingStillWritesTheFileAndSaysWhere) {
    // The zero screen size is harmless because screen is 0 and the picture is not resampled.
    // Success is expected even without a desktop, since the file was written.
    ASSERT_TRUE(wallpaper::ApplyWallpaper(pic, {1, 0}, true, 0, 0, wallpaper::Desktop::None));
    EXPECT_TRUE(platform::FileExists(wallpaper::WallpaperPath()));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find(wallpaper::WallpaperPath()), std::string::npos);
    EXPECT_NE(messages.messages[0].text.find("設定できません"), std::string::npos);
}

TEST_F(Wallpaper, AFailedWriteIsToldAndTheDesktopLeftAlone) {
    // The data folder is a file: nothing can be written under it.
    ASSERT_TRUE(platform::WriteWholeFile(TempPath("plain"), "x", 1));
    // Replaces the fixture's folder for this test only; TearDown puts back the value from before
    // SetUp.
    setenv("XDG_DATA_HOME", TempPath("plain").c_str(), 1);
    EXPECT_FALSE(wallpaper::ApplyWallpaper(pic, {1, 0}, true, 0, 0, wallpaper::Desktop::Gnome));
    // Only the last message is checked, so one shown earlier by the writer would not fail the
    // test.
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_NE(messages.messages.back().text.find("書き込めません"), std::string::npos);
}

TEST_F(Wallpaper, GSettingsTakesThePictureTiledAndCentred) {
    if (!testenv::HaveTool("gsettings")) GTEST_SKIP() << "gsettings missing";
    // A keyfile back end in a folder of the test's own: never the user's desktop.
    struct Env {
        // Remembers a variable and restores it in the destructor, which also runs when GTEST_SKIP
        // or a failed ASSERT returns early.
        Env(const char* n)
            : name(n), had(std::getenv(n) != nullptr), old(had ? std::getenv(n) : "") {}
        ~Env() { had ? setenv(name, old.c_str(), 1) : unsetenv(name); }
        // Members are initialised in this order, whatever the constructor's list says: `old` reads
        // `had`, so `had` must stay before it.
        const char* name;
        bool had;
        std::string old;
    } backend("GSETTINGS_BACKEND"), config("XDG_CONFIG_HOME");
    // Both variables must be set before the first gsettings run, because RunProgram hands each
    // child the environment as it is at that moment.
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    setenv("XDG_CONFIG_HOME", TempPath("xdg").c_str(), 1);
    std::string schemas;
    if (wallpaper::RunProgram({"gsettings", "list-schemas"}, &schemas) != 0 ||
        schemas.find("org.gnome.desktop.background") == std::string::npos) {
        GTEST_SKIP() << "gsettings-desktop-schemas missing";
    }
    // gsettings prints strings in single quotes and ends with a newline. Only the newline is
    // removed, so the expected values below carry the quotes.
    auto get = [](const char* key) {
        std::string out;
        wallpaper::RunProgram({"gsettings", "get", "org.gnome.desktop.background", key}, &out);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    };
    ASSERT_TRUE(wallpaper::ApplyWallpaper(pic, {1, 0}, true, 0, 0, wallpaper::Desktop::Gnome));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(get("picture-options"), "'wallpaper'");
    // The plain path equals the URI's path only while the temporary folder's name has no character
    // that FileUri encodes.
    EXPECT_EQ(get("picture-uri"), "'file://" + wallpaper::WallpaperPath() + "'");
    EXPECT_EQ(wallpaper::ReadDesktopTile(wallpaper::Desktop::Gnome), 1);
    // The second call changes only the arrangement, so the read must go from 1 to 0.
    ASSERT_TRUE(wallpaper::ApplyWallpaper(pic, {1, 0}, false, 0, 0, wallpaper::Desktop::Gnome));
    EXPECT_EQ(get("picture-options"), "'centered'");
    EXPECT_EQ(wallpaper::ReadDesktopTile(wallpaper::Desktop::Gnome), 0);
}

TEST(RunProgram, ArgumentsReachTheProgramAsTheyAre) {
    std::string out;
    // printf repeats its format for each argument, so every one comes back closed by a bar. A
    // shell would have replaced $(echo no) and started a new command at the semicolon.
    ASSERT_EQ(wallpaper::RunProgram({"printf", "%s|", "a b", "$(echo no)", ";rm -rf x"}, &out), 0);
    EXPECT_EQ(out, "a b|$(echo no)|;rm -rf x|");
    EXPECT_EQ(wallpaper::RunProgram({"/nonexistent/program"}), -1);
}

}  // namespace
