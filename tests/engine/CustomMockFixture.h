/*
 * Builds custom provider JSON by joining strings and gives a test a place on disk to keep it. The
 * text builders nest: literal() and reference() make segment objects, segments() turns those into
 * an extra key for definition(), and file() wraps definitions into a whole document. TempDataHome
 * then holds such a document where a LocalStorage would look for it.
 */
#pragma once

#include "engine/LocalStorage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Builders for custom provider files, written as the text a user's file holds.
namespace fixture {

// Nothing is escaped here, so the arguments must already be JSON string text: a backslash followed
// by n becomes a line break once decoded. extra is pasted in before the closing brace and has to
// start with its own comma.
inline std::string definition(std::string_view id, std::string_view name, std::string_view type,
                              std::string_view extra = {}) {
    return std::string(R"({"id":")") + std::string(id) + R"(","displayName":")" +
           std::string(name) + R"(","category":"custom","generatorType":")" + std::string(type) +
           R"(","searchTokens":["t"])" + std::string(extra) + "}";
}

inline std::string literal(std::string_view text) {
    return R"({"type":"literal","value":")" + std::string(text) + R"("})";
}

inline std::string reference(std::string_view id) {
    return R"({"type":"providerReference","providerID":")" + std::string(id) + R"("})";
}

// ,"segments":[...] for a definition's extra keys.
inline std::string segments(const std::vector<std::string>& parts) {
    std::string text = R"(,"segments":[)";
    bool first = true;
    for (const auto& part : parts) {
        text += first ? "" : ",";
        text += part;
        first = false;
    }
    return text + "]";
}

inline std::string file(std::initializer_list<std::string> mocks) {
    std::string text = R"({"version":2,"mocks":[)";
    bool first = true;
    for (const auto& mock : mocks) {
        text += first ? "" : ",";
        text += mock;
        first = false;
    }
    return text + "]}";
}

// Ids for test definitions: A0000000-0000-4000-8000-0000000000NN.
inline std::string id(int n) {
    // Room for 36 characters and the terminating null. The number is padded to twelve upper-case
    // hex digits, so id(100) ends in 000000000064.
    char text[37];
    std::snprintf(text, sizeof text, "A0000000-0000-4000-8000-%012X", n);
    return text;
}

inline const std::string emailID = "10000000-0000-4000-8000-000000000004";
inline const std::string firstNameID = "10000000-0000-4000-8000-000000000002";

} // namespace fixture

// A throw-away XDG data folder. Its LocalStorage sees only this folder; the process
// environment is pointed at it too, so nothing can reach the user's own files.
class TempDataHome {
public:
    TempDataHome() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("pelto-data-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_);
        setenv("XDG_DATA_HOME", root_.c_str(), 1);
    }
    ~TempDataHome() {
        std::error_code ignored;
        // A folder without owner access cannot be emptied, so a test that took the rights away
        // would leave it behind.
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    pelto::LocalStorage storage() const {
        // Captures the path by value, so the storage does not depend on this object's lifetime.
        // Other variables, HOME included, read as unset, which rules out a fallback.
        return pelto::LocalStorage([root = root_](const std::string& name) {
            return name == "XDG_DATA_HOME" ? std::optional<std::string>(root.string())
                                           : std::nullopt;
        });
    }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path dataFolder() const { return root_ / "Pelto"; }
    // Source folder of the migration: tests put older files here and expect
    // prepareAppDataDirectory() to copy them into dataFolder().
    std::filesystem::path earlierFolder() const { return root_ / "Sorvane"; }
    std::filesystem::path customFile() const { return dataFolder() / "custom_mocks.json"; }

    void writeCustomFile(const std::string& content) const { write(customFile(), content); }

    static void write(const std::filesystem::path& path, const std::string& content) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path root_;
};
