"""scripts/dask-batch on a LocalCluster of two worker processes: four shards of a
`pelto batch`, joined, are the single run byte for byte.

Usage: dask_batch_test.py PELTO DASK_BATCH_SCRIPT SOURCE
Exits with 77 (skipped) only when Dask distributed is not installed."""

import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile

try:
    import dask.distributed  # noqa: F401
except ImportError:
    print("SKIPPED: Dask distributed is not installed (Debian package python3-distributed, "
          "installed by scripts/bootstrap)")
    sys.exit(77)

def main():
    pelto, script, source = sys.argv[1:4]
    loader = importlib.machinery.SourceFileLoader("dask_batch", script)
    spec = importlib.util.spec_from_loader("dask_batch", loader)
    dask_batch = importlib.util.module_from_spec(spec)
    loader.exec_module(dask_batch)

    from dask.distributed import Client, LocalCluster

    failures = []
    with tempfile.TemporaryDirectory() as home:
        # The registry and settings of an empty home, for the workers too.
        os.environ["XDG_DATA_HOME"] = os.path.join(home, "data")
        os.environ["XDG_CONFIG_HOME"] = os.path.join(home, "config")
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                          dashboard_address=":0") as cluster, Client(cluster) as client:
            workers = set(client.run(os.getpid).values())
            if len(workers) != 2 or os.getpid() in workers:
                failures.append(f"expected two worker processes, found {workers}")
            for fmt in ("jsonl", "csv", "sql"):
                arguments = [source, "--rows", "1001", "--format", fmt, "--seed", "5",
                             "--first-row", "3"]
                single = subprocess.run([pelto, "batch", *arguments], capture_output=True,
                                        check=True).stdout
                joined_path = os.path.join(home, "joined." + fmt)
                used = dask_batch.run_on(client, pelto, arguments, 4, joined_path)
                with open(joined_path, "rb") as joined:
                    if joined.read() != single:
                        failures.append(f"{fmt}: the joined shards differ from the single run")
                if not used <= workers:
                    failures.append(f"{fmt}: shards ran in {used}, not in the workers {workers}")
            # A refused shard reaches the caller with pelto's own message.
            try:
                dask_batch.run_on(client, pelto, [source, "--format", "json"], 2,
                                  os.path.join(home, "refused"))
                failures.append("a JSON shard was not refused")
            except RuntimeError as error:
                if "--shard needs --format" not in str(error):
                    failures.append(f"unexpected refusal: {error}")

    for failure in failures:
        print(failure, file=sys.stderr)
    print("dask-batch ok" if not failures else "dask-batch FAILED")
    return 1 if failures else 0


# Worker processes are spawned and import this file again: only the parent runs the test.
if __name__ == "__main__":
    sys.exit(main())
