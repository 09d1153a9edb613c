/*
 * Lets tests work with mock providers and saved mocks without reaching the user's own data.
 * DataFolder runs a real LocalStorage over a temporary directory, while its write() and read() go
 * round the storage to plant and inspect raw bytes. MemoryCustomMockStore replaces the disk
 * altogether: a test sets its contents or its errors, runs the code, then reads the counters.
 */
#pragma once

#include "engine/CustomMockStoring.h"
#include "engine/LocalStorage.h"
#include "support/FakeDesktop.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

// Shared pieces of the data manager and builder tests.
namespace settings_fixture {

// A provider that always returns `value`; built-ins are locked.
inline pelto::AnyMockProvider provider(int number, std::string name, std::string value,
                                       pelto::MockCategory category = pelto::MockCategory::text,
                                       bool builtIn = true, std::vector<std::string> tokens = {}) {
    // `number` is added to the low half of the id, so providers with different numbers have
    // different ids.
    return pelto::AnyMockProvider{
        pelto::Uuid::fromHalves(0x10000000'0000'4000ull, 0x8000'000000000000ull + number),
        std::move(name),
        category,
        std::move(tokens),
        builtIn,
        [value](const pelto::GenerationContext&) { return value; }};
}

// A data folder of its own: XDG_DATA_HOME points into a temporary directory.
struct DataFolder {
    // Declared before `storage`, so the directory exists first and is destroyed last; the lambda
    // below reads it through `this`.
    QTemporaryDir home;
    pelto::LocalStorage storage{[this](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_DATA_HOME") {
            return home.path().toStdString();
        }
        return std::nullopt;
    }};

    std::filesystem::path folder() const {
        return std::filesystem::path(home.path().toStdString()) / "Pelto";
    }
    std::filesystem::path file() const { return folder() / "custom_mocks.json"; }
    void write(const std::string& bytes) const {
        std::filesystem::create_directories(folder());
        // The unnamed stream closes at the end of the statement, so the bytes are in the file when
        // write() returns.
        std::ofstream(file(), std::ios::binary) << bytes;
    }
    std::optional<std::string> read() const {
        std::ifstream in(file(), std::ios::binary);
        if (!in) {
            // Tells an absent file from an empty one, which gives "".
            return std::nullopt;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};

// An in-memory store that counts its calls and can be told to fail.
class MemoryCustomMockStore final : public pelto::CustomMockStoring {
public:
    pelto::Expected<pelto::CustomMockFile, pelto::CustomMockStoreError> load() const override {
        ++loads;
        if (loadError) {
            return pelto::unexpected(pelto::CustomMockStoreError{*loadError});
        }
        return file;
    }
    pelto::Expected<std::monostate, pelto::CustomMockStoreError>
    save(const pelto::CustomMockFile& updated) override {
        ++saves;
        if (saveError) {
            return pelto::unexpected(pelto::CustomMockStoreError{*saveError});
        }
        // Reached only on success: a failed save is counted but leaves the earlier contents.
        file = updated;
        return std::monostate{};
    }

    pelto::CustomMockFile file;
    std::optional<std::string> loadError;
    std::optional<std::string> saveError;
    mutable int loads = 0;
    int saves = 0;
};

} // namespace settings_fixture
