/* Runs a command as a child of this small process, its standard output on a pipe that this
 * process drains, and writes its whole-process figures to REPORT: wall nanoseconds, user and
 * system microseconds, peak RSS in KiB, exit status and bytes of output.
 *
 * The kernel counts the pre-exec image of a forked child in its peak RSS, so forking the
 * tools straight from the Python runner would add the runner's own memory to theirs. The pipe
 * is drained here with splice (to /dev/null, or to OUTPUT when one is given), which moves the
 * pages without copying them: a reader that copies every byte competes with the tool for the
 * same cores and, at a few hundred megabytes a second, adds its own noise to the tool's time. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { pipeSize = 1 << 20 };

/* Moves everything from `from` to `to`; returns the byte count, or -1 on an error. */
static long long drain(int from, int to) {
    long long total = 0;
    static char buffer[1 << 16];
    int spliceWorks = 1;
    for (;;) {
        ssize_t moved;
        if (spliceWorks) {
            moved = splice(from, NULL, to, NULL, pipeSize, SPLICE_F_MOVE | SPLICE_F_MORE);
            if (moved < 0 && errno == EINVAL) {
                spliceWorks = 0;
                continue;
            }
        } else {
            moved = read(from, buffer, sizeof buffer);
            for (ssize_t done = 0; moved > 0 && done < moved;) {
                const ssize_t written = write(to, buffer + done, (size_t)(moved - done));
                if (written < 0) {
                    return -1;
                }
                done += written;
            }
        }
        if (moved < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (moved == 0) {
            return total;
        }
        total += moved;
    }
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: measure REPORT OUTPUT|- COMMAND [ARG]...\n");
        return 2;
    }
    const int sink = open(strcmp(argv[2], "-") == 0 ? "/dev/null" : argv[2],
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (sink < 0) {
        perror(argv[2]);
        return 1;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        perror("pipe");
        return 1;
    }
    fcntl(ends[1], F_SETPIPE_SZ, pipeSize); /* as large as an unprivileged pipe may be */
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        return 1;
    }
    if (pid == 0) {
        dup2(ends[1], STDOUT_FILENO);
        execvp(argv[3], argv + 3);
        perror(argv[3]);
        _exit(127);
    }
    close(ends[1]);
    const long long bytes = drain(ends[0], sink);
    if (bytes < 0) {
        perror("draining the output");
        return 1;
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) < 0) {
        perror("wait4");
        return 1;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    FILE *report = fopen(argv[1], "w");
    if (report == NULL) {
        perror(argv[1]);
        return 1;
    }
    long long wall = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    long long user = usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec;
    long long sys = usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    fprintf(report, "%lld %lld %lld %ld %d %lld\n", wall, user, sys, usage.ru_maxrss, code, bytes);
    fclose(report);
    return 0;
}
