// Which profile the monitor is taken to have: the user's file first, then
// colord's, then the X server's root window, then sRGB; every candidate that
// is set but unusable says so once, naming itself, and the next one is taken.
#include "app/logic/monitor_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/test_env.h"

namespace {

// Adds two file helpers to the shared test environment, whose recorded messages the first test
// compares with the refusals it expects.
class MonitorProfile : public testenv::MirellTest {
  protected:
    // A file that cannot be opened gives an empty vector rather than a failure.
    static std::vector<std::uint8_t> Bytes(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    // The stream is a temporary, so the file is flushed and closed before its path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string p = TempPath(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

// Both are system files, so the tests need these profiles installed on the machine that runs them.
const std::string kAdobe = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
const std::string kBluish = "/usr/share/color/icc/colord/Bluish.icc";

TEST_F(MonitorProfile, TheFirstUsableCandidateWinsAndEachBadOneIsNamedOnce) {
    // The file exists and can be read, so its refusal has to come from its content, unlike that of
    // the missing path below.
    const std::string junk = Write("junk.icc", std::string(400, 'x'));
    const std::string cmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    const std::string fifo = TempPath("fifo.icc");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = TempPath("gone.icc");
    // The atom holds Bluish while each file that is expected to win is kAdobe, so the byte
    // comparison shows which candidate was really taken.
    const auto atom = Bytes(kBluish);
    const std::vector<std::uint8_t> badAtom(100, 7);
    struct Case {
        std::string setting, colord;
        std::vector<std::uint8_t> atom;
        app::MonitorSource want;
        std::string name;
        std::vector<std::string> refused;
    };
    // The refused names stand in the order the candidates are tried. In the last row the FIFO, the
    // CMYK file and the atom each fail in turn, which leaves sRGB with no name and no bytes.
    const std::vector<Case> cases = {
        {"", "", {}, app::MonitorSource::Srgb, "", {}},
        {kAdobe, kBluish, atom, app::MonitorSource::Setting, kAdobe, {}},
        {"", kAdobe, atom, app::MonitorSource::Colord, kAdobe, {}},
        {"", "", atom, app::MonitorSource::X11Atom, "_ICC_PROFILE_1", {}},
        {junk, kAdobe, {}, app::MonitorSource::Colord, kAdobe, {junk}},
        {missing, "", atom, app::MonitorSource::X11Atom, "_ICC_PROFILE_1", {missing}},
        // A FIFO is never opened (nothing would ever answer), a printer's
        // profile is no monitor's.
        {fifo, cmyk, badAtom, app::MonitorSource::Srgb, "", {fifo, cmyk, "_ICC_PROFILE_1"}},
    };
    for (const Case& c : cases) {
        messages.Clear();
        const app::MonitorProfile p =
            app::ChooseMonitorProfile({c.setting, c.colord, c.atom, "_ICC_PROFILE_1"});
        EXPECT_EQ(p.source, c.want) << c.setting << " " << c.colord;
        EXPECT_EQ(p.name, c.name);
        // This takes kAdobe for both file sources, so a new row in which another file wins needs a
        // change here as well.
        const std::vector<std::uint8_t> icc =
            c.want == app::MonitorSource::Srgb      ? std::vector<std::uint8_t>{}
            : c.want == app::MonitorSource::X11Atom ? atom
                                                    : Bytes(kAdobe);
        EXPECT_EQ(p.icc, icc);
        std::vector<std::string> want;
        for (const std::string& r : c.refused)
            want.push_back(r + "--ﾓﾆﾀｰの色ﾌﾟﾛﾌｧｲﾙとして使えません。ほかの設定かsRGBで表示します。");
        // Comparing the whole list also proves that a row with nothing refused stays silent.
        EXPECT_EQ(messages.Texts(), want);
    }
}

TEST_F(MonitorProfile, ItsTextNamesTheProfileAndWhereItCameFrom) {
    EXPECT_EQ(app::MonitorProfileText(app::MonitorProfile{}), "sRGB");
    app::MonitorCandidates c;
    // Only the setting is filled in. The text then joins the description of the profile with the
    // path it came from.
    c.settingPath = kAdobe;
    const app::MonitorProfile p = app::ChooseMonitorProfile(c);
    EXPECT_EQ(app::MonitorProfileText(p), "Compatible with Adobe RGB (1998) (" + kAdobe + ")");
}

}  // namespace
