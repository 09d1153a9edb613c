#include "LocalCustomMockStore.h"

#include <filesystem>
#include <system_error>

namespace pelto {

namespace {

CustomMockStoreError storeError(const StorageError& error) {
    return {error.description()};
}

} // namespace

LocalCustomMockStore::LocalCustomMockStore(LocalStorage storage)
    : storage_(std::move(storage)) {}

Expected<CustomMockFile, CustomMockStoreError> LocalCustomMockStore::load() const {
    auto path = storage_.customMocksFile();
    if (!path) {
        return unexpected(storeError(path.error()));
    }
    std::error_code code;
    // A dangling link is not "no file": it is the user's, and reading it reports the problem.
    if (std::filesystem::symlink_status(*path, code).type() ==
        std::filesystem::file_type::not_found) {
        return CustomMockFile{};
    }
    auto bytes = readFileContents(*path);
    if (!bytes) {
        return unexpected(storeError(bytes.error()));
    }
    auto file = decodeCustomMockFile(*bytes);
    if (!file) {
        // The registry skips a damaged entry and loads the rest; rewriting the file from what
        // did decode would drop that entry for good, so nothing is written until it is fixed.
        return unexpected(CustomMockStoreError{"Nothing was saved: " + path->string() +
                                               " could not be read in full. " +
                                               file.error().description()});
    }
    return std::move(*file);
}

Expected<std::monostate, CustomMockStoreError>
LocalCustomMockStore::save(const CustomMockFile& file) {
    auto path = storage_.customMocksFile();
    if (!path) {
        return unexpected(storeError(path.error()));
    }
    if (auto prepared = storage_.prepareAppDataDirectory(); !prepared) {
        return unexpected(storeError(prepared.error()));
    }
    if (auto written = writeCustomMockFile(*path, file); !written) {
        return unexpected(storeError(written.error()));
    }
    return std::monostate{};
}

Expected<CustomMockFile, CustomMockStoreError> LocalCustomMockStore::update(const Change& change) {
    auto path = storage_.customMocksFile();
    if (!path) {
        return unexpected(storeError(path.error()));
    }
    if (auto prepared = storage_.prepareAppDataDirectory(); !prepared) {
        return unexpected(storeError(prepared.error()));
    }
    const auto lock = DataFileLock::acquire(*path);
    if (!lock) {
        return unexpected(storeError(lock.error()));
    }
    return CustomMockStoring::update(change);
}

} // namespace pelto
