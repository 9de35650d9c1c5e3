// Hive files are read from disk, where anyone may have edited them: the parser must
// reject bad text cleanly, and what it accepts must format and parse back to the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/HiveText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    leaf::registry::HiveTextError error;
    std::optional<leaf::registry::RegistryNode> root =
        leaf::registry::ParseHiveText(text, "HKEY_CURRENT_USER", &error);
    if (!root) {
        // A rejected text is placed on one of its lines, with a cause to show.
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (error.line < 1 || error.line > lines || error.reason.empty())
            std::abort();
        return 0;
    }
    std::string formatted = leaf::registry::FormatHiveText(*root, "HKEY_CURRENT_USER");
    std::optional<leaf::registry::RegistryNode> again = leaf::registry::ParseHiveText(formatted, "HKEY_CURRENT_USER");
    if (!again || leaf::registry::FormatHiveText(*again, "HKEY_CURRENT_USER") != formatted)
        std::abort();
    return 0;
}
