#pragma once

#include "CustomMockDefinition.h"
#include "Expected.h"

#include <functional>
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

    // What `change` makes of the file as it is now, saved; nothing is saved when `change` says
    // why not. A store shared between processes reads and writes under one lock, so two
    // updates at once both count.
    using Change = std::function<Expected<CustomMockFile, CustomMockStoreError>(CustomMockFile)>;
    virtual Expected<CustomMockFile, CustomMockStoreError> update(const Change& change) {
        auto file = load();
        if (!file) {
            return unexpected(file.error());
        }
        auto changed = change(std::move(*file));
        if (!changed) {
            return unexpected(changed.error());
        }
        if (auto saved = save(*changed); !saved) {
            return unexpected(saved.error());
        }
        return std::move(*changed);
    }
};

} // namespace pelto
