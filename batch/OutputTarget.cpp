/*
 * Opens the output path with a write policy that allows streams and carries the caller's input
 * files.
 */
#include "OutputTarget.h"

namespace pelto {

Expected<PathWriter, WriteError> openOutputTarget(const std::filesystem::path& path,
                                                  const std::vector<FileIdentity>& inputs) {
    WritePolicy policy;
    policy.streams = true;
    policy.inputs = inputs;
    return PathWriter::open(path, policy);
}

} // namespace pelto
