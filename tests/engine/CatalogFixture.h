/*
 * Gives a test its own resource directory on disk: construction makes it, write and copyLocaleData
 * fill its MockData subfolder, path hands the root to the code under test, and destruction deletes
 * the tree.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

// A throw-away resource folder: files written into <folder>/MockData, removed afterwards.
class ResourceFolder {
public:
    ResourceFolder() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("pelto-resources-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_ / "MockData");
    }
    ~ResourceFolder() {
        // Passing an error code keeps remove_all from throwing on a file system error, which in a
        // destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // A copy would delete the same folder a second time, under the feet of the first owner.
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    void write(const std::string& name, const std::string& content) const {
        // The unnamed stream closes at the end of the statement, so the content is on disk when
        // write returns.
        std::ofstream(root_ / "MockData" / name, std::ios::binary) << content;
    }
    // The shipped locale data (locale.<tag>.tsv), which every locale-driven provider needs.
    void copyLocaleData() const {
        for (const char* tag : {"en-US", "tr-TR", "de-DE"}) {
            const std::string name = std::string("locale.") + tag + ".tsv";
            std::filesystem::copy_file(
                std::filesystem::path(PELTO_SOURCE_RESOURCE_DIR) / "MockData" / name,
                root_ / "MockData" / name, std::filesystem::copy_options::overwrite_existing);
        }
    }
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};
