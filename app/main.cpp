#include "app/main_window/mirell_app.h"

int main(int argc, char** argv) {
    CMirellApp app(argc, argv);
    if (!app.InitInstance()) return 1;
    return app.exec();
}
