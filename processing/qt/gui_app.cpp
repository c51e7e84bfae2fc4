#include "processing/qt/gui_app.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace processing::qt {

namespace {
QtMessageHandler g_previous = nullptr;

// The offscreen platform of a script has no session folder; Qt's note about
// it is not the user's concern. Everything else goes on as before.
void QuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& text) {
    if (type == QtWarningMsg &&
        text.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_previous) g_previous(type, ctx, text);
}
}  // namespace

bool EnsureGuiApplication() {
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_previous = qInstallMessageHandler(QuietHandler);
    static int argc = 1;
    static char name[] = "mirell";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt's own statics outlast it safely only
    // when it is never destroyed from an exit handler.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr;
}

}  // namespace processing::qt
