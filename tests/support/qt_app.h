// The one QApplication of a widget test program, on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise. Header-only, so the support library
// itself stays free of Qt Widgets.
#pragma once

#include <QApplication>

namespace testenv {

inline QApplication& QtApp() {
    static int argc = 1;
    static char name[] = "mirell-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace testenv
