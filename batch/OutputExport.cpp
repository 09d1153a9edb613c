/*
 * Names an export file and writes the finished text to it.
 */
#include "OutputExport.h"

namespace pelto {

namespace fs = std::filesystem;

std::string exportFileName(OutputFormat format) {
    return "pelto-output." + std::string(fileExtension(format));
}

fs::path exportLocation(const fs::path& chosen, OutputFormat format) {
    // Only the last path component counts: "a.b/name" still gets an extension, and so does
    // ".name", whose leading dot does not start one.
    if (chosen.filename().has_extension()) {
        return chosen;
    }
    fs::path location = chosen;
    location += ".";
    location += std::string(fileExtension(format));
    return location;
}

Expected<fs::path, WriteError> writeExport(const fs::path& location, std::string_view text) {
    if (auto written = writeWholeFile(location, text); !written) {
        return unexpected(written.error());
    }
    return location;
}

} // namespace pelto
