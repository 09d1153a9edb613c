# shellcheck shell=bash
# Ending what an end-to-end test started, and showing its logs when it failed: shared by the X11
# harness (lib.sh) and the Wayland ones.

# e2e_stop_processes PID...: asks each to end, the last started first (a stopped one is woken so
# that it can), gives each up to 3 s, then kills what is left.
e2e_stop_processes() {
    local pids=("$@") i pid tries
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill -CONT "${pids[i]}" 2>/dev/null || true
        kill -TERM "${pids[i]}" 2>/dev/null || true
    done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]} tries=0
        while kill -0 "$pid" 2>/dev/null && ((tries++ < 30)); do sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}

# e2e_dump_logs DIR: the end of every log in DIR, on standard error, for a failed run.
e2e_dump_logs() {
    local log
    for log in "$1"/*.log; do
        [[ -e $log ]] || continue
        echo "---- ${log##*/}" >&2
        tail -n 40 "$log" >&2
    done
}
