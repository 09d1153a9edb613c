#pragma once

#include "CustomMockStoring.h"
#include "LocalStorage.h"

namespace pelto {

// "custom_mocks.json" in the data folder. Every call reads or writes the disk afresh; writes are
// pretty-printed with sorted keys and atomic, so the registry loader sees the old file or the new.
class LocalCustomMockStore final : public CustomMockStoring {
public:
    explicit LocalCustomMockStore(LocalStorage storage = LocalStorage());

    // Does not create the data folder.
    Expected<CustomMockFile, CustomMockStoreError> load() const override;
    // Creates the data folder (migrating the earlier one) first; nothing is written after a
    // failed step.
    Expected<std::monostate, CustomMockStoreError> save(const CustomMockFile& file) override;
    // Reads, changes and writes the file while holding its DataFileLock.
    Expected<CustomMockFile, CustomMockStoreError> update(const Change& change) override;

private:
    LocalStorage storage_;
};

} // namespace pelto
