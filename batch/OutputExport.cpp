/*
 * Names an export file and writes text to it. Writing first walks any symbolic links to the real
 * target, checks what is there and that its folder exists, and only then replaces the file in one
 * atomic step. Every failure comes back as a message ready to show.
 */
#include "OutputExport.h"

#include "engine/LocalStorage.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace pelto {

namespace fs = std::filesystem;

namespace {

constexpr int maximumLinkDepth = 40; // as the kernel's own limit on following links

ExportError failure(std::string message) {
    return ExportError{std::move(message)};
}

} // namespace

std::string exportFileName(OutputFormat format) {
    return "pelto-output." + std::string(fileExtension(format));
}

fs::path exportLocation(const fs::path& chosen, OutputFormat format) {
    // Any dot after the first character of the name counts, so "data.v2" stays as it is, while
    // ".data" has no extension and becomes ".data.csv" for CSV.
    if (chosen.filename().has_extension()) {
        return chosen;
    }
    fs::path location = chosen;
    location += ".";
    location += std::string(fileExtension(format));
    return location;
}

Expected<fs::path, ExportError> writeExport(const fs::path& location, std::string_view text) {
    // Follow links one at a time, so a dangling link still names the file to create.
    fs::path target = location;
    for (int depth = 0;; ++depth) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0) {
            // Nothing at this path is fine, as the file will be created; any other error means the
            // path cannot be examined.
            if (errno != ENOENT) {
                return unexpected(failure("Unable to write " + target.string() + ": " +
                                          std::strerror(errno) + "."));
            }
            break;
        }
        if (S_ISREG(status.st_mode)) {
            break;
        }
        if (!S_ISLNK(status.st_mode)) {
            return unexpected(failure(target.string() + " is not a regular file."));
        }
        // Checked before following, so forty links are followed and a forty-first is refused; a
        // loop of links ends here too.
        if (depth == maximumLinkDepth) {
            return unexpected(failure("Unable to write " + location.string() +
                                      ": too many levels of symbolic links."));
        }
        std::error_code code;
        const fs::path link = fs::read_symlink(target, code);
        if (code) {
            return unexpected(
                failure("Unable to write " + target.string() + ": " + code.message() + "."));
        }
        // A relative link counts from its own folder: /a/link pointing to ../b/x becomes
        // /a/../b/x.
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code code;
    if (!fs::is_directory(folder, code)) {
        return unexpected(failure("The folder " + folder.string() + " does not exist."));
    }
    if (const auto written = writeFileAtomically(target, text); !written) {
        return unexpected(failure(written.error().description()));
    }
    return location;
}

} // namespace pelto
