#pragma once

#include "engine/Expected.h"
#include "engine/PathWriter.h"

#include <filesystem>
#include <vector>

namespace pelto {

// Where the command line's `-o` output goes: a PathWriter that also writes FIFOs and character
// devices (/dev/null, a terminal) straight, as `>` would, and refuses a file that is one of
// `inputs` (by device and inode, whatever name leads to it). Refused as well: a folder, a
// socket or block device, and a link that another user could have planted.
Expected<PathWriter, WriteError> openOutputTarget(const std::filesystem::path& path,
                                                  const std::vector<FileIdentity>& inputs = {});

} // namespace pelto
