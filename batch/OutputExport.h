#pragma once

#include "OutputFormat.h"
#include "engine/Expected.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace pelto {

// Why an export did not happen; the description is the message the user sees.
struct ExportError {
    std::string message;
    const std::string& description() const { return message; }
};

// "pelto-output." followed by the format's file extension.
std::string exportFileName(OutputFormat format);

// The location an export writes to: the chosen one, with the format's extension appended
// when the chosen name has none ("name" -> "name.csv"; "name.txt" stays).
std::filesystem::path exportLocation(const std::filesystem::path& chosen, OutputFormat format);

// Writes `text` to `location` atomically (a temporary file beside it, flushed, then renamed
// over it). A symbolic link is followed, so the link stays and the file it points to is
// replaced; anything that exists there and is not a regular file (a device, a FIFO, a folder)
// is refused rather than replaced by a plain file. Returns the location written.
Expected<std::filesystem::path, ExportError> writeExport(const std::filesystem::path& location,
                                                         std::string_view text);

} // namespace pelto
