// Notices when the desktop gives a monitor another colour profile: colord
// says so on the system bus (a device or profile changed, a profile made a
// device's default, colord itself started or stopped), and a colour
// daemon on X11 rewrites _ICC_PROFILE(_n) on the root window. A burst of
// such notices (colord sends several for one change) is told once.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

namespace app {

class MonitorWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    explicit MonitorWatch(std::function<void()> changed);
    ~MonitorWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private slots:
    void OnColord();

  private:
    void WatchColord();
    void WatchRootWindows();

    std::function<void()> changed_;
    QTimer settle_;
    std::vector<std::uint32_t> roots_;
    std::vector<std::uint32_t> atoms_;
};

}  // namespace app
