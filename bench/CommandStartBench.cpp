// The whole `pelto` process for the small jobs scripts run in loops: one seeded value
// (`pelto gen integer --seed 42`) and a 1,000-record CSV batch. Reports wall time per run and
// the child's CPU time (user + system, from wait4), beside /bin/true for the cost of any
// process on this machine. Throw-away XDG folders; output goes to /dev/null.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::filesystem::path& home() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("pelto-start-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "data");
        std::filesystem::create_directories(path / "config");
        std::ofstream(path / "users.sql") << "CREATE TABLE users (\n  id UUID PRIMARY KEY,\n"
                                             "  full_name TEXT,\n  email VARCHAR(255),\n"
                                             "  company VARCHAR(255),\n  active BOOLEAN,\n"
                                             "  created_at TIMESTAMP\n);";
        ::setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
        std::atexit([] { std::filesystem::remove_all(home()); });
        return path;
    }();
    return folder;
}

// Runs the program to its end; returns the child's CPU seconds.
double runOnce(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void measure(benchmark::State& state, const std::vector<std::string>& arguments) {
    home();
    double cpu = 0;
    for (auto _ : state) {
        const double used = runOnce(arguments);
        if (used < 0) {
            state.SkipWithError("the command failed");
            return;
        }
        cpu += used;
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()));
}

void trueProcess(benchmark::State& state) {
    measure(state, {"/bin/true"});
}
BENCHMARK(trueProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void genOneValue(benchmark::State& state) {
    measure(state, {PELTO_BINARY, "gen", "integer", "--seed", "42"});
}
BENCHMARK(genOneValue)->Unit(benchmark::kMillisecond)->UseRealTime();

void batchThousandRecords(benchmark::State& state) {
    measure(state, {PELTO_BINARY, "batch", (home() / "users.sql").string(), "--rows", "1000",
                    "--format", "csv", "--seed", "7"});
}
BENCHMARK(batchThousandRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
