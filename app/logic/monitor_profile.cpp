/*
 * Tries the candidates in a fixed order, checking each one that is set by building a colour
 * transform from its bytes. The first to pass is returned with its source and name; one that fails
 * gets a warning and the next is tried. Files are read here, while the X server's bytes arrive
 * ready in memory, so the size limit is checked in both places.
 */
#include "app/logic/monitor_profile.h"

#include "formats/colour.h"
#include "formats/colour_transform.h"
#include "platform/files.h"
#include "platform/message.h"

namespace app {

namespace {

// Far beyond any display profile (a few kilobytes, a LUT-based one a few
// hundred); a larger file is not read into memory.
constexpr std::int64_t kLargestProfile = std::int64_t(64) << 20;

// Building the transform is itself the check. Identity passes beside Converts, so a profile that
// needs no conversion is not refused.
bool Usable(const std::vector<std::uint8_t>& icc) {
    const formats::TransformRequest q{nullptr, &icc};
    const formats::TransformStatus s = formats::MakeColourTransform(q).status;
    return s == formats::TransformStatus::Converts || s == formats::TransformStatus::Identity;
}

void Refuse(const std::string& name) {
    platform::AppMessage(name + "--ﾓﾆﾀｰの色ﾌﾟﾛﾌｧｲﾙとして使えません。ほかの設定かsRGBで表示します。",
                         platform::MsgIcon::Warning);
}

// The size is checked before reading, so an oversized file never reaches memory. On false, out may
// still hold the refused bytes.
bool ReadProfileFile(const std::string& path, std::vector<std::uint8_t>& out) {
    if (!platform::FileExists(path)) return false;
    const std::int64_t size = platform::FileSize(path);
    if (size <= 0 || size > kLargestProfile) return false;
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return Usable(out);
}

}  // namespace

MonitorProfile ChooseMonitorProfile(const MonitorCandidates& c) {
    MonitorProfile p;
    if (!c.settingPath.empty()) {
        if (ReadProfileFile(c.settingPath, p.icc)) {
            p.source = MonitorSource::Setting;
            p.name = c.settingPath;
            return p;
        }
        Refuse(c.settingPath);
    }
    if (!c.colordPath.empty()) {
        if (ReadProfileFile(c.colordPath, p.icc)) {
            p.source = MonitorSource::Colord;
            p.name = c.colordPath;
            return p;
        }
        Refuse(c.colordPath);
    }
    if (!c.x11Atom.empty()) {
        if (c.x11Atom.size() <= std::size_t(kLargestProfile) && Usable(c.x11Atom)) {
            p.icc = c.x11Atom;
            p.source = MonitorSource::X11Atom;
            p.name = c.atomName;
            return p;
        }
        Refuse(c.atomName.empty() ? std::string("_ICC_PROFILE") : c.atomName);
    }
    // A fresh value rather than p, whose icc may still hold bytes from a refused file; sRGB must
    // go with an empty icc.
    return MonitorProfile{};
}

std::string MonitorProfileText(const MonitorProfile& p) {
    // Must come first: for sRGB the icc is empty and there is no description to read.
    if (p.source == MonitorSource::Srgb) return "sRGB";
    const std::string d = formats::ProfileDescription(p.icc);
    return (d.empty() ? std::string("?") : d) + " (" + p.name + ")";
}

}  // namespace app
