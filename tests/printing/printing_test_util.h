// Helpers of the printing tests: the Qt application and a scriptable
// printer system whose printers are raster pages.
#pragma once

#include <QApplication>
#include <map>
#include <memory>
#include <string>

#include "printing/print_settings.h"
#include "printing/printer_system.h"
#include "printing/qt/raster_device.h"
#include "tests/support/ppm.h"

namespace printtest {

using testenv::Ppm;
using testenv::ReadPpm;

// One QApplication for the whole test program (fonts, printers, dialogs).
inline void EnsureQtApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_printing";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// A raster page that can be told to fail, and counts its deletions.
class TestDevice : public printing::RasterDevice {
  public:
    TestDevice(int w, int h, int* deletions) : RasterDevice(w, h), deletions_(deletions) {}
    ~TestDevice() override {
        if (deletions_) ++*deletions_;
    }
    int StartDoc(const std::string& name) override {
        if (startedDoc) *startedDoc = name;
        return failStartDoc ? -1 : RasterDevice::StartDoc(name);
    }
    int StartPage() override { return failStartPage ? -1 : RasterDevice::StartPage(); }
    int EndPage() override {
        return failEndPage ? (RasterDevice::EndPage(), -1) : RasterDevice::EndPage();
    }
    bool failStartDoc = false, failStartPage = false, failEndPage = false;
    std::string* startedDoc = nullptr;  // receives the document name

  private:
    int* deletions_;
};

inline printing::PrintSettings SettingsFor(const std::string& device,
                                           const std::string& port = "port:") {
    printing::PrinterChoice c;
    c.driver = "TEST";
    c.device = device;
    c.port = port;
    return printing::EncodePrinterChoice(c);
}

// Printers by device name with their page sizes; the dialog answers from a script.
class FakePrinterSystem : public printing::PrinterSystem {
  public:
    struct Printer {
        int width, height;
        printing::DeviceStatus status = printing::DeviceStatus::Ok;
    };
    std::map<std::string, Printer> printers;
    std::string defaultName;  // empty: no default printer
    // Dialog script.
    bool dialogOk = false;
    std::string dialogChoice;  // device chosen in the dialog
    int dialogsShown = 0;
    // Failures for the next device made.
    bool failStartDoc = false, failStartPage = false, failEndPage = false;
    int deletions = 0;
    int statusRefreshes = 0;
    int waitCursorOn = 0, waitCursorOff = 0;
    TestDevice* lastDevice = nullptr;  // owned by whoever received it
    std::string lastDeviceName;
    std::string lastDocName;  // of the last document started on a made device

    bool DefaultPrinter(printing::PrintSettings& out) override {
        if (defaultName.empty()) return false;
        out = SettingsFor(defaultName);
        return true;
    }
    printing::DeviceStatus CreateDevice(const printing::PrintSettings& s,
                                        std::unique_ptr<printing::PrinterDevice>& device) override {
        device.reset();
        printing::PrinterChoice c;
        if (!printing::DecodePrinterChoice(s, c)) return printing::DeviceStatus::NoDevice;
        auto it = printers.find(c.device);
        if (it == printers.end()) return printing::DeviceStatus::NoDevice;
        if (it->second.status != printing::DeviceStatus::Ok) return it->second.status;
        auto d = std::make_unique<TestDevice>(it->second.width, it->second.height, &deletions);
        d->failStartDoc = failStartDoc;
        d->failStartPage = failStartPage;
        d->failEndPage = failEndPage;
        d->startedDoc = &lastDocName;
        lastDevice = d.get();
        lastDeviceName = c.device;
        device = std::move(d);
        return printing::DeviceStatus::Ok;
    }
    bool RunDialog(printing::DialogForm, printing::PrintSettings& s,
                   std::unique_ptr<printing::PrinterDevice>& device) override {
        ++dialogsShown;
        if (!dialogOk) return false;
        s = SettingsFor(dialogChoice);
        CreateDevice(s, device);
        return true;
    }
    void SetWaitCursor(bool on) override { ++(on ? waitCursorOn : waitCursorOff); }
    void RefreshStatusMessage() override { ++statusRefreshes; }
};

}  // namespace printtest
