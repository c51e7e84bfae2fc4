/*
 * Works out how a picture is converted for a given screen: it finds the monitor's profile, adds
 * the printer profile while the soft proof is in force, and asks the transform cache for the
 * conversion. Monitor profiles are kept by screen name and the printer profile by its path, until
 * they are cleared or the path changes. The toggles are not held here but read from the settings
 * at each call.
 */
#include "app/main_window/display_colour.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/main_window/monitor_probe.h"
#include "app/main_window/monitor_watch.h"
#include "formats/io.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"

namespace app {

namespace {

// 64 × 1,048,576 = 67,108,864 bytes; a larger printer profile is reported as unreadable without
// being loaded.
constexpr std::int64_t kLargestProfile = std::int64_t(64) << 20;

}  // namespace

DisplayColour& DisplayColour::Instance() {
    static DisplayColour colour;
    return colour;
}

bool DisplayColour::Enabled() const {
    return platform::ReadSetting(platform::setting::kColourDisplay);
}

void DisplayColour::SetEnabled(bool on) {
    platform::WriteSetting(platform::setting::kColourDisplay, on);
}

bool DisplayColour::SoftProofAvailable() const {
    return !platform::ReadSetting(platform::setting::kPrinterProfile).empty();
}

bool DisplayColour::SoftProof() const {
    return SoftProofAvailable() && platform::ReadSetting(platform::setting::kSoftProof);
}

void DisplayColour::SetSoftProof(bool on) {
    platform::WriteSetting(platform::setting::kSoftProof, on);
}

// The returned reference points into the map: it survives the adding of other screens, but not a
// clearing by Reset, MonitorsChanged or SetProbe.
const MonitorProfile& DisplayColour::Monitor(const QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QString key = screen ? screen->name() : QString();
    const auto found = monitors_.find(key);
    if (found != monitors_.end()) return found->second;
    if (!probe_ && !watch_ && qGuiApp) {
        // Owned by the application, so it goes before the bus and the
        // display connection do.
        auto* watch = new MonitorWatch([this] { MonitorsChanged(); });
        watch->setParent(qGuiApp);
        watch_ = watch;
    }
    MonitorCandidates c = probe_ ? probe_(screen) : ProbeMonitor(screen);
    // Filled in after the probe, so the user's own profile setting also reaches candidates that a
    // test supplies.
    c.settingPath = platform::ReadSetting(platform::setting::kMonitorProfile);
    return monitors_.emplace(key, ChooseMonitorProfile(c)).first->second;
}

const std::vector<std::uint8_t>* DisplayColour::PrinterProfile() {
    const std::string path = platform::ReadSetting(platform::setting::kPrinterProfile);
    if (path.empty()) return nullptr;
    // Failure is remembered as well as success, so a bad profile is read and reported once, until
    // Reset or another path.
    if (!printerRead_ || path != printerPath_) {
        printerRead_ = true;
        printerPath_ = path;
        printer_.clear();
        std::string bytes;
        const std::int64_t size = platform::FileSize(path);
        printerOk_ = platform::FileExists(path) && size > 0 && size <= kLargestProfile &&
                     platform::ReadWholeFile(path, bytes);
        printer_.assign(bytes.begin(), bytes.end());
        if (!printerOk_)
            platform::AppMessage(
                path + "--ﾌﾟﾘﾝﾀｰの色ﾌﾟﾛﾌｧｲﾙが読めません。ｿﾌﾄﾌﾟﾙｰﾌ表示はできません。",
                platform::MsgIcon::Warning);
    }
    return printerOk_ ? &printer_ : nullptr;
}

DisplayTransform DisplayColour::For(const std::vector<std::uint8_t>& icc, const QScreen* screen,
                                    const std::string& name) {
    if (!Enabled()) return nullptr;
    const MonitorProfile& monitor = Monitor(screen);
    formats::TransformRequest q;
    q.source = &icc;
    q.target = &monitor.icc;
    if (SoftProof()) {
        q.proof = PrinterProfile();
        q.proofIntent =
            formats::RenderingIntent(platform::ReadSetting(platform::setting::kPrinterIntent));
    }
    // Taken before the lookup so that the comparison below can tell a newly made conversion from a
    // cached one.
    const std::size_t before = cache_.Made();
    const formats::TransformResult r = cache_.Get(q);
    if (cache_.Made() != before) {
        // Said when the pair is first met, not at every screen change.
        if (r.status == formats::TransformStatus::BadSource)
            formats::ShowIOError(name + "--色ﾌﾟﾛﾌｧｲﾙが読めません。sRGBとして扱います。");
        else if (r.status == formats::TransformStatus::BadProof)
            platform::AppMessage(
                printerPath_ +
                    "--ﾌﾟﾘﾝﾀｰの色ﾌﾟﾛﾌｧｲﾙでは色を再現できません。ｿﾌﾄﾌﾟﾙｰﾌ表示はできません。",
                platform::MsgIcon::Warning);
    }
    return r.transform;
}

// The cached conversions stay; only the profiles that feed them are read again.
void DisplayColour::Reset() {
    monitors_.clear();
    printerRead_ = false;
    printer_.clear();
}

void DisplayColour::MonitorsChanged() {
    // Cleared before the signal, so a window that asks for its conversion while handling it gets
    // the new profile.
    monitors_.clear();
    emit notifier_.monitorsChanged();
}

void DisplayColour::SetProbe(Probe probe) {
    probe_ = std::move(probe);
    monitors_.clear();
}

}  // namespace app
