// What the print frame needs of the system's printers: the default printer,
// a device for saved settings, and the printer dialog. The program installs
// the desktop's implementation (printing/qt); tests may install their own.
#pragma once

#include <memory>
#include <string>

#include "printing/device.h"
#include "printing/print_settings.h"

namespace printing {

enum class DeviceStatus {
    Ok,
    NoDevice,  // no device can be made for these settings (unknown or stale printer)
    Unusable,  // a device exists but cannot be drawn on
};

enum class DialogForm { Setup, Print };

class PrinterSystem {
  public:
    virtual ~PrinterSystem() = default;
    // The default printer's blocks; false when the system has no printer.
    virtual bool DefaultPrinter(PrintSettings& out) = 0;
    // A device for the blocks (CreateDC).
    virtual DeviceStatus CreateDevice(const PrintSettings& settings,
                                      std::unique_ptr<PrinterDevice>& device) = 0;
    // Shows the printer dialog opened on `settings` (or the default printer
    // when they are empty or stale). On OK returns true, the chosen blocks in
    // `settings` and, when one can be made, a device in `device`.
    virtual bool RunDialog(DialogForm form, PrintSettings& settings,
                           std::unique_ptr<PrinterDevice>& device) = 0;
    // Where a job goes when it prints on the PDF file printer that stands in
    // for a system without printers: `path` holds the proposal (empty: the
    // system's own) and receives the choice. False cancels the job.
    virtual bool ChooseOutputFile(std::string& path) { return true; }
    // Whether ChooseOutputFile asks the user: then every job on the PDF
    // file printer asks where it goes, else a saved file name stands.
    virtual bool AsksForOutputFile() const { return false; }
    // The wait cursor during a job, and the main window's status line after
    // a failed one.
    virtual void SetWaitCursor(bool on) {}
    virtual void RefreshStatusMessage() {}
};

// Installs the system used from now on (not owned); null: no printers at all.
PrinterSystem* SetPrinterSystem(PrinterSystem* system);
PrinterSystem* CurrentPrinterSystem();

}  // namespace printing
