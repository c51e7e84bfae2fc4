// PRINTER.INF: the two length-prefixed blocks, their strings and fields, and
// re-encoding over them.
#include <cstddef>
#include <cstdint>

#include "printing/print_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    printing::PrintSettings s;
    // Neither block may come out longer than the whole input, whatever its length prefix claims.
    printing::ParsePrintSettings(data, size, s);
    if (s.devMode.size() > size || s.devNames.size() > size) __builtin_trap();
    printing::PrinterChoice c;
    if (printing::DecodePrinterChoice(s, c)) {
        // Encoding over s takes the path that reuses existing blocks; the device name must then
        // survive another decode, the only field compared here.
        printing::PrintSettings again = printing::EncodePrinterChoice(c, &s);
        printing::PrinterChoice back;
        if (!printing::DecodePrinterChoice(again, back) || back.device != c.device)
            __builtin_trap();
    }
    return 0;
}
