// The main window over a scripted printer system, as the print dialogs'
// window tests need it: a private settings folder, the print commands under
// test registered, a fake printer system in place of the real one, and a
// shown frame. A Qt Test class derives from QObject first and this second,
// installs the display in initTestCase() and opens and closes the window in
// init() and cleanup(), so every test function starts from the same state.
#pragma once

#include <QtTest>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "printing/print_frame.h"
#include "tests/app/main_window/app_test_env.h"
#include "tests/printing/printing_test_util.h"

namespace printtest {

class PrintWindowFixture {
  protected:
    using Printers = std::map<std::string, FakePrinterSystem::Printer>;

    void InstallDisplay() { image::SetDisplayFactory(&factory_); }

    // False when the window never got exposed (the caller's QVERIFY fails).
    // The printer page size starts at 0 × 0, so the print commands start
    // disabled until a test sets one.
    bool OpenWindow(void (*registerCommands)(), const Printers& printers,
                    const std::string& defaultName) {
        folder_ = std::make_unique<TestFolder>();
        app::ClearExtensions();
        app::SetPrinterPageSizeProvider({});
        registerCommands();
        sys_ = FakePrinterSystem{};
        sys_.printers = printers;
        sys_.defaultName = defaultName;
        old_ = printing::SetPrinterSystem(&sys_);
        printing::SetPrinterPageSize(0, 0);
        doc_ = std::make_unique<CMirellDoc>();
        frame_ = std::make_unique<CMainFrame>(*doc_);
        frame_->show();
        return QTest::qWaitForWindowExposed(frame_.get());
    }

    // The window goes before the printer system it may still hold devices of.
    void CloseWindow() {
        frame_.reset();
        doc_.reset();
        printing::SetPrinterSystem(old_);
        printing::SetPrinterPageSize(0, 0);
        app::ClearExtensions();
        folder_.reset();
    }

    // A w × h picture in the document, shown as after opening a file.
    void ShowFilledPicture(int w, int h, const std::function<ColorRef(int, int)>& fill) {
        LoadTestPicture(*doc_, w, h, fill);
        frame_->View()->InitialUpdate();
        frame_->View()->FirstDisplay();
        frame_->UpdateCommandUI();
    }

    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<CMirellDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    FakePrinterSystem sys_;
    printing::PrinterSystem* old_ = nullptr;
    app::QtDisplayFactory factory_;
};

}  // namespace printtest
