// Colour on the screen: the monitor profile of each screen (read once per
// screen), the conversions of pictures to it (made once per pair of
// profiles), the two 表示 toggles ("ｶﾗｰﾏｯﾁﾝｸﾞ表示", "ｿﾌﾄﾌﾟﾙｰﾌ表示") and the
// printer profile the soft proof shows. One for the program, on the
// window's thread; the view, the catalogue and the slide show ask it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/logic/monitor_profile.h"
#include "app/main_window/reduced_surface.h"
#include "formats/colour_transform.h"

class QScreen;

namespace app {

// Tells the windows that show pictures that a monitor's profile was read
// anew, so each asks for its conversion again.
class MonitorNotifier : public QObject {
    Q_OBJECT
  signals:
    void monitorsChanged();
};

class DisplayColour {
  public:
    static DisplayColour& Instance();

    // [COLOR] Display: pictures are converted to the monitor's colours.
    bool Enabled() const;
    void SetEnabled(bool on);
    // [COLOR] SoftProof, in force only with a printer profile set.
    bool SoftProof() const;
    bool SoftProofAvailable() const;
    void SetSoftProof(bool on);

    // The profile of the monitor `screen` shows on (null: the primary),
    // asked of the desktop the first time.
    const MonitorProfile& Monitor(const QScreen* screen);

    // The conversion of a picture whose embedded profile is `icc` (empty:
    // sRGB) for `screen`, through the printer profile while the soft proof
    // is on. Null when display conversion is off or nothing would change
    // (an sRGB picture on an sRGB monitor). A profile lcms2 refuses leaves
    // the picture as stored, said once, naming `name`.
    DisplayTransform For(const std::vector<std::uint8_t>& icc, const QScreen* screen,
                         const std::string& name);

    // Forgets monitors and printer profile read so far (a changed setting,
    // a screen plugged in, tests).
    void Reset();
    // The desktop gave a monitor another profile (colord's signals, the
    // root window's _ICC_PROFILE; watched from the first read of a real
    // monitor on): forgets the monitors and tells the windows.
    void MonitorsChanged();
    MonitorNotifier& Notifier() { return notifier_; }
    // Tests: what a screen's desktop says, instead of colord and the X server.
    using Probe = std::function<MonitorCandidates(const QScreen*)>;
    void SetProbe(Probe probe);
    const formats::TransformCache& Cache() const { return cache_; }

  private:
    const std::vector<std::uint8_t>* PrinterProfile();

    formats::TransformCache cache_;
    MonitorNotifier notifier_;
    QPointer<QObject> watch_;  // a MonitorWatch
    std::map<QString, MonitorProfile> monitors_;
    Probe probe_;
    std::string printerPath_;
    bool printerRead_ = false, printerOk_ = false;
    std::vector<std::uint8_t> printer_;
};

}  // namespace app
