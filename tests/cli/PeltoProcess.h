/*
 * Each call to run() starts one child with three pipes, feeds its input while collecting both
 * outputs, and returns once the child has ended. A Home supplies the folders and the environment
 * for that child, so it must outlive the call, and files the child should read must be written to
 * it first. Several runs can share one Home and then see the same files.
 */
#pragma once

// Runs the built `pelto` binary the way scripts use it: with its own data and settings
// folders, a given standard input, and its status, standard output and standard error.

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It stays outside the namespace so that it names
// the C library's variable.
extern char** environ;

namespace pelto::testing {

// The status stays -1 when the pipes cannot be made; otherwise it is the exit code, or 128 plus
// the signal number.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A throw-away home for the registry and settings the binary reads.
class Home {
public:
    // Two random numbers in the name keep test processes that run at the same time out of each
    // other's folders.
    Home() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("pelto-cli-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_ / "data");
        std::filesystem::create_directories(root_ / "config");
    }
    // The error_code form reports a failed removal instead of throwing, which a destructor must
    // not do.
    ~Home() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // An empty name gives the home folder itself.
    std::filesystem::path path(const std::string& name) const { return root_ / name; }
    // Missing parent folders are created, so "data/Pelto/custom_mocks.json" works at once. The
    // temporary stream closes at the end of its statement, before a child can be started to read
    // the file.
    void write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << content;
    }
    // The inherited entries for the two variables are dropped before the new ones are added,
    // because with duplicates it would be unclear which one the child sees.
    std::vector<std::string> environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("XDG_CONFIG_HOME=")) {
                env.push_back(entry);
            }
        }
        env.push_back("XDG_DATA_HOME=" + (root_ / "data").string());
        env.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
        return env;
    }

private:
    std::filesystem::path root_;
};

// Starts `pelto ARGUMENTS` in the home's environment with the given file actions; 0 when it could
// not be started.
inline pid_t spawn(const Home& home, const std::vector<std::string>& arguments,
                   const posix_spawn_file_actions_t& actions) {
    std::vector<std::string> argv{PELTO_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Pointers are taken only after argv is complete, since growing the vector could move its
    // strings. Both string vectors must live until posix_spawn returns.
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    auto envStrings = home.environment();
    std::vector<char*> env;
    for (auto& e : envStrings) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, PELTO_BINARY, &actions, nullptr, args.data(), env.data()) == 0 ? pid
                                                                                            : 0;
}

// A signal ignored here stays ignored across exec, so the child also starts with SIGPIPE ignored.
inline Result run(const Home& home, const std::vector<std::string>& arguments,
                  const std::string& input = {}) {
    // A child that exits without reading its input must not end this test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child closes the original descriptors after the copies are made. If it kept in[1], it
    // would never see the end of its own input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    const pid_t pid = spawn(home, arguments, actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the child's ends too: while it held out[1] or err[1], reading would
    // never reach end of file and the loop would not finish.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    Result result;
    std::size_t written = 0;
    // With no input, closing at once gives the child an immediate end of file; -1 marks the pipe
    // as closed.
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    // A blocking write of a large input could deadlock with a child that is itself blocked on a
    // full output pipe.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    bool outOpen = true, errOpen = true;
    char buffer[65536];
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        poll(fds, in[1] >= 0 ? 3 : 2, -1);
        for (int i = 0; i < 2; ++i) {
            // A hang-up also sets revents, and the read then returns 0, which marks the stream as
            // finished.
            if (fds[i].revents != 0) {
                const ssize_t got = read(fds[i].fd, buffer, sizeof(buffer));
                if (got <= 0) {
                    (i == 0 ? outOpen : errOpen) = false;
                    fds[i].fd = -1;
                } else {
                    (i == 0 ? result.out : result.err)
                        .append(buffer, static_cast<std::size_t>(got));
                }
            }
        }
        if (!outOpen) {
            out[0] = -1;
        }
        if (!errOpen) {
            err[0] = -1;
        }
        if (in[1] >= 0 && fds[2].revents != 0) {
            const ssize_t put = write(in[1], input.data() + written, input.size() - written);
            if (put > 0) {
                written += static_cast<std::size_t>(put);
            }
            // Closing after the last byte tells the child its input is complete. If 65536 of
            // 100000 bytes were taken, the other 34464 wait for a later round. A child that closed
            // its input makes the write fail, which ends feeding as well.
            if (put < 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0) {
        close(in[1]);
    }
    close(out[0] >= 0 ? out[0] : -1);
    close(err[0] >= 0 ? err[0] : -1);
    int status = 0;
    // Waiting comes after draining, because a child stuck on a full pipe would never exit.
    waitpid(pid, &status, 0);
    // As in a shell, a child killed by signal 9 gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace pelto::testing
