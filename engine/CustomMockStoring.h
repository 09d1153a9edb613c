#pragma once

#include "CustomMockDefinition.h"
#include "Expected.h"

#include <string>
#include <variant>

namespace pelto {

// Why the custom provider file could not be read or written; the message is what the user sees.
struct CustomMockStoreError {
    std::string message;

    const std::string& description() const { return message; }
};

// Where the custom provider builder reads and writes the custom provider file, so that another
// store can stand in for the file.
class CustomMockStoring {
public:
    virtual ~CustomMockStoring() = default;

    // The whole file. No file yet: version 1 and no definitions. A file that exists but cannot
    // be read or decoded in full is an error: a writer must never replace what it could not read.
    virtual Expected<CustomMockFile, CustomMockStoreError> load() const = 0;
    // Replaces the file with `file`.
    virtual Expected<std::monostate, CustomMockStoreError> save(const CustomMockFile& file) = 0;
};

} // namespace pelto
