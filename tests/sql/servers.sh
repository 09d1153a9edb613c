# Database servers for the tests, each in a folder of its own on a Unix socket only (no TCP
# port), started as an unprivileged user (PostgreSQL refuses root) and stopped by their PID.
# Source this file; call sql_servers_stop on exit.

SQL_TEST_USER=${SQL_TEST_USER:-pelto-wayland-test}
SQL_PIDS=()

# As the unprivileged user: setpriv executes the command in its own process (no shell or PAM
# session in between), so the PID of a server started with "${AS_TEST_USER[@]}" … & is the
# server's. (A shell function run with & would be a subshell of its own.)
AS_TEST_USER=()
if [[ $(id -u) -eq 0 ]]; then
    AS_TEST_USER=(setpriv --reuid="$SQL_TEST_USER" --regid="$SQL_TEST_USER" --init-groups --)
fi
as_test_user() { "${AS_TEST_USER[@]}" "$@"; }

sql_wait() { # seconds, what, command...
    local seconds=$1 what=$2
    shift 2
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "FAIL: $what did not come up" >&2
    return 1
}

# PostgreSQL 15 in $1: sets PGHOST (the socket folder) and PGUSER for psql.
start_postgresql() {
    local dir=$1 bin=/usr/lib/postgresql/15/bin
    mkdir -p "$dir"
    [[ $(id -u) -eq 0 ]] && chown "$SQL_TEST_USER:" "$dir"
    as_test_user "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; return 1; }
    "${AS_TEST_USER[@]}" "$bin/postgres" -D "$dir/data" -k "$dir" -c listen_addresses='' -c fsync=off \
        -c full_page_writes=off -c synchronous_commit=off >"$dir/server.log" 2>&1 &
    SQL_PIDS+=($!)
    export PGHOST=$dir PGUSER=postgres PGDATABASE=postgres
    sql_wait 30 PostgreSQL psql -Atqc 'SELECT 1' || { cat "$dir/server.log" >&2; return 1; }
}

# MariaDB in $1: sets MARIADB_SOCKET; `mdb` runs the client on it.
start_mariadb() {
    local dir=$1
    mkdir -p "$dir"
    [[ $(id -u) -eq 0 ]] && chown "$SQL_TEST_USER:" "$dir"
    as_test_user mariadb-install-db --no-defaults --datadir="$dir/data" --skip-test-db \
        --auth-root-authentication-method=normal >"$dir/install.log" 2>&1 ||
        { cat "$dir/install.log" >&2; return 1; }
    "${AS_TEST_USER[@]}" mariadbd --no-defaults --datadir="$dir/data" --socket="$dir/mysql.sock" \
        --skip-networking --pid-file="$dir/mariadb.pid" --log-error="$dir/server.log" \
        --innodb-flush-log-at-trx-commit=0 --innodb-buffer-pool-size=64M &
    SQL_PIDS+=($!)
    export MARIADB_SOCKET=$dir/mysql.sock
    sql_wait 30 MariaDB mdb -e 'SELECT 1' || { cat "$dir/server.log" >&2; return 1; }
}

mdb() { mariadb --no-defaults --socket="$MARIADB_SOCKET" -u root --batch --skip-column-names "$@"; }

sql_servers_stop() {
    local pid
    for pid in "${SQL_PIDS[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${SQL_PIDS[@]}"; do
        for ((i = 0; i < 100; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
    SQL_PIDS=()
}
