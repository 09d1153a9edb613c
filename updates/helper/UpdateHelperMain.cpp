// pelto-update-helper FILE SIGNATURE: installs a downloaded Pelto update as root, started by
// pkexec (the polkit action works.qrv.pelto.update). It trusts nothing its caller says: it copies
// FILE into a folder only root can write, checks the copy's Ed25519 signature with the keys built
// into it, that the package is pelto and newer than the installed one, and then runs apt-get on
// the copy, directly, without a shell.
//
// Exit status: 0 installed; 2 bad usage or not root; 3 the file is unreadable or too large;
// 4 the signature does not verify; 5 not a newer pelto package; 6 apt-get failed.
#include "updates/Base64.h"
#include "updates/DebianVersion.h"
#include "updates/Ed25519Verifier.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef PELTO_UPDATE_PUBLIC_KEYS
#define PELTO_UPDATE_PUBLIC_KEYS ""
#endif

namespace {

using namespace pelto;

constexpr off_t maxPackageBytes = off_t(512) << 20;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "pelto-update-helper: %s\n", message.c_str());
    return status;
}

std::vector<std::vector<std::uint8_t>> keysFrom(std::string_view text) {
    std::vector<std::vector<std::uint8_t>> keys;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find_first_of(";, \t\n", start);
        const auto entry =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (auto key = decodeBase64(entry); key && key->size() == Ed25519Verifier::publicKeySize) {
            keys.push_back(std::move(*key));
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return keys;
}

std::vector<std::vector<std::uint8_t>> trustedKeys() {
#ifdef PELTO_UPDATE_HELPER_TESTING
    // The test build takes its keys from the test; it is never installed.
    if (const char* keys = std::getenv("PELTO_UPDATE_HELPER_TEST_KEYS")) {
        return keysFrom(keys);
    }
#endif
    return keysFrom(PELTO_UPDATE_PUBLIC_KEYS);
}

// Runs a program with arguments, no shell, a minimal environment; its standard output when
// `capture`, and its exit status.
std::pair<int, std::string> runProgram(const std::vector<std::string>& arguments, bool capture) {
    int pipeFds[2] = {-1, -1};
    if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {-1, {}};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return {-1, {}};
    }
    if (child == 0) {
        if (capture) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
        }
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
        char frontend[] = "DEBIAN_FRONTEND=noninteractive";
        char locale[] = "LC_ALL=C.UTF-8";
        char* environment[] = {path, frontend, locale, nullptr};
        ::execve(argv[0], argv.data(), environment);
        ::_exit(127);
    }
    std::string output;
    if (capture) {
        ::close(pipeFds[1]);
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 ||
               (count < 0 && errno == EINTR)) {
            if (count > 0) {
                output.append(buffer, static_cast<std::size_t>(count));
            }
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string program(const char* name, const char* testVariable) {
#ifdef PELTO_UPDATE_HELPER_TESTING
    if (const char* overridden = std::getenv(testVariable)) {
        return overridden;
    }
#else
    (void)testVariable;
#endif
    return name;
}

// The whole file, read through a descriptor that refuses symbolic links and anything but a
// regular file of reasonable size. Opened without blocking: opening a FIFO waits for a writer
// that may never come, so the type is checked before anything waits.
std::optional<std::string> readPackage(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    std::string bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        info.st_size <= maxPackageBytes) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t count = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (count <= 0) {
                break;
            }
            done += static_cast<std::size_t>(count);
        }
        bytes.resize(done == bytes.size() ? done : 0);
    }
    ::close(fd);
    if (bytes.empty()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return fail(2, "usage: pelto-update-helper FILE SIGNATURE");
    }
    if (::geteuid() != 0) {
        return fail(2, "must run as root (through pkexec)");
    }
    const auto bytes = readPackage(argv[1]);
    if (!bytes) {
        return fail(3, "cannot read the package");
    }
    const auto signature = decodeBase64(argv[2]);
    const std::span<const std::uint8_t> message(
        reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    if (!signature || !Ed25519Verifier::verifyWithAny(trustedKeys(), message, *signature)) {
        return fail(4, "the package's signature does not verify");
    }

    // From here on only the verified copy is used.
    char folderTemplate[] = "/tmp/pelto-update.XXXXXX";
    const char* folder = ::mkdtemp(folderTemplate);
    if (!folder) {
        return fail(3, "cannot make a private folder");
    }
    const std::string copy = std::string(folder) + "/pelto.deb";
    int status = 0;
    {
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::write(fd, bytes->data(), bytes->size()) ==
                                            static_cast<ssize_t>(bytes->size());
        if (fd >= 0) {
            ::close(fd);
        }
        if (!written) {
            status = fail(3, "cannot copy the package");
        }
    }
    if (status == 0) {
        const auto dpkgDeb = program("/usr/bin/dpkg-deb", "PELTO_UPDATE_HELPER_TEST_DPKG_DEB");
        const auto name = runProgram({dpkgDeb, "-f", copy, "Package"}, true);
        const auto version = runProgram({dpkgDeb, "-f", copy, "Version"}, true);
        const auto installed =
            runProgram({program("/usr/bin/dpkg-query", "PELTO_UPDATE_HELPER_TEST_DPKG_QUERY"), "-W",
                        "-f=${Version}", "pelto"},
                       true);
        const auto offered = DebianVersion::parse(trimmed(version.second));
        const auto current =
            installed.first == 0 ? DebianVersion::parse(trimmed(installed.second)) : std::nullopt;
        if (name.first != 0 || trimmed(name.second) != "pelto" || !offered) {
            status = fail(5, "the file is not a pelto package");
        } else if (current && !(*current < *offered)) {
            status = fail(5, "the package is not newer than the installed " + current->text());
        } else {
            const auto apt =
                runProgram({program("/usr/bin/apt-get", "PELTO_UPDATE_HELPER_TEST_APT"), "install",
                            "-y", "--no-install-recommends", copy},
                           false);
            if (apt.first != 0) {
                status = fail(6, "apt-get failed with status " + std::to_string(apt.first));
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
