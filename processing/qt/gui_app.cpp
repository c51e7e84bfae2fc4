#include "processing/qt/gui_app.h"

#include <QGuiApplication>
#include <cstdlib>

namespace processing::qt {

bool EnsureGuiApplication() {
    if (QCoreApplication::instance()) return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "mirell";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt's own statics outlast it safely only
    // when it is never destroyed from an exit handler.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr;
}

}  // namespace processing::qt
