/*
 * Sets up the process-wide services the program needs, then builds the document and main frame and
 * opens what the command line named. The constructor installs the message sink and display
 * factory, and InitInstance registers the commands before it creates the document, the frame and
 * the printer link, in that order. Paths from the arguments are gathered first and the first one
 * is opened after the window is shown. The destructor takes everything down again, users before
 * what they use.
 */
#include "app/main_window/mirell_app.h"

#include <QLocale>
#include <QStyle>

#include "app/dialogs/dialog_runners.h"
#include "app/lists/continuous_dialogs.h"
#include "app/lists/list_actions.h"
#include "app/lists/list_window.h"
#include "app/logic/intake.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/ui_support.h"
#include "app/main_window/view.h"
#include "app/main_window/wallpaper_dialog.h"
#include "app/printing/calendar_dialog.h"
#include "app/printing/desktop_printer_dialogs.h"
#include "app/printing/print_dialogs.h"
#include "app/tools/builtin_tools.h"
#include "app/tools/view_tools.h"
#include "image/document.h"
#include "image/image_record.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "printing/print_frame.h"
#include "printing/qt/qt_printer_system.h"
#include "resources/commands.h"
#include "resources/menu.h"

CMirellApp::CMirellApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Mirell"));
    setOrganizationName(QStringLiteral("Mirell"));
    setDesktopFileName(QStringLiteral("mirell"));
    app::InstallQtJapanese(*this);
    app::InstallStyle(*this);
    app::ChooseJapaneseFont(*this);
    // The registration takes a raw pointer, so sink_ keeps the object alive until the destructor
    // has registered null; display_ follows the same pattern.
    sink_ = std::make_unique<app::QtMessageSink>();
    platform::SetMessageSink(sink_.get());
    display_ = std::make_unique<app::QtDisplayFactory>();
    image::SetDisplayFactory(display_.get());
}

// The frame holds a reference to the document and so goes first. Each global pointer is cleared
// before the member destructors free the object behind it.
CMirellApp::~CMirellApp() {
    frame_.reset();
    printing::SetPrinterSystem(nullptr);
    doc_.reset();
    image::SetDisplayFactory(nullptr);
    platform::SetMessageSink(nullptr);
}

namespace app {

void RegisterProgramCommands() {
    RegisterBuiltinTools();
    RegisterRegionTools();
    RegisterDialogRunners();
    RegisterImageList();
    RegisterListActions();
    RegisterCommand(cmd::kPrinterSetup,
                    [](CMainFrame&, CMirellView&) { printing::PrinterSetupCommand(); });
    RegisterPrintCommands();
    RegisterCalendarCommand();
    RegisterContinuousCommands();
    RegisterWallpaperCommand();
}

}  // namespace app

std::vector<std::string> CMirellApp::PathArguments(const QStringList& args) {
    std::vector<std::string> out;
    // Only "-" marks a switch here: "/" begins every absolute path.
    for (int i = 1; i < args.size(); ++i)
        if (!args[i].startsWith(QLatin1Char('-'))) out.push_back(app::S(args[i]));
    return out;
}

bool CMirellApp::InitInstance() {
    // Leaving here keeps doc_ and frame_ null, which the destructor's resets accept.
    if (!app::ProbeWorkDirectory()) return false;
    app::RegisterProgramCommands();
    doc_ = std::make_unique<CMirellDoc>();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    // The desktop's printers serve the print frame; printer setup is theirs.
    printing::SetPrinterSystem(&printing::DesktopPrinters());
    app::InstallDesktopPrinterDialogs(printing::DesktopPrinters(), frame_.get());
    printing::DesktopPrinters().SetStatusRefresh([f = frame_.get()] {
        app::StatusBuffer(0) = QString::fromUtf8(res::kReady);
        f->ShowStatusPane(0);
    });

    app::IntakeCounter counter;
    for (const auto& p : PathArguments(arguments())) {
        // Tested before each argument, so once the count reaches 999 the remaining arguments are
        // ignored.
        if (counter.count >= 999) break;
        app::IntakePath(p, counter);
    }
    platform::WriteSetting(platform::setting::kDropFiles, counter.count);

    frame_->ApplySavedPlacement();
    frame_->show();
    // OpenDocumentFile does the view's initial update itself; without a picture it has to be asked
    // for here.
    if (counter.count > 0) {
        app::CompleteIntake(counter.count);
        frame_->OpenDocumentFile(app::Q(app::FirstIntakePath()));
    } else {
        frame_->View()->InitialUpdate();
    }
    // Zero first, so that print commands stay disabled if the refresh finds no printer;
    // UpdateCommandUI comes last to see the result.
    printing::SetPrinterPageSize(0, 0);
    app::RefreshPrinterPageSize();
    frame_->UpdateCommandUI();
    return true;
}
