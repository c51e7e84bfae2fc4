// CFLIST.INF: any bytes; a list is taken only when its count and length
// agree, and no entry is longer than its record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lists/list_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> entries;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (lists::ParseConversionList(bytes, entries)) {
        if (4 + entries.size() * lists::kRecordSize != size) __builtin_trap();
        for (const auto& e : entries)
            if (e.size() >= lists::kRecordSize) __builtin_trap();
    } else if (!entries.empty()) {
        __builtin_trap();
    }
    return 0;
}
