#pragma once

#include "OutputFormat.h"
#include "engine/Expected.h"
#include "engine/PathWriter.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace pelto {

// "pelto-output." followed by the format's file extension.
std::string exportFileName(OutputFormat format);

// The location an export writes to: the chosen one, with the format's extension appended
// when the chosen name has none ("name" -> "name.csv"; "name.txt" stays).
std::filesystem::path exportLocation(const std::filesystem::path& chosen, OutputFormat format);

// Writes `text` to `location` through a PathWriter for regular files only: a device, a FIFO or
// a folder there is refused rather than replaced, and a link is followed only when it is the
// user's own. Returns the location written.
Expected<std::filesystem::path, WriteError> writeExport(const std::filesystem::path& location,
                                                        std::string_view text);

} // namespace pelto
