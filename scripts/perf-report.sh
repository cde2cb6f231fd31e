#!/usr/bin/env bash
# The performance report: builds Kelmo, its benchmarks and the report's own programs (Release)
# into BUILD_DIR (default: build-perf), runs every benchmark of bench/, compares start-up time
# and peak memory with a minimal Qt Widgets window, runs 10 000 edits while watching memory,
# and prints one table. Set RUNS to change how many starts are measured (default 15) and
# EDITS for the long run (default 10000; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${BUILD_DIR:-build-perf}
build_type=${BUILD_TYPE:-Release}
runs=${RUNS:-15}
edits=${EDITS:-10000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DKELMO_SANITIZE=OFF \
    -DKELMO_BUILD_BENCHMARKS=ON -DKELMO_BUILD_TESTS=ON >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" \
    --target kelmo_benchmarks kelmo faults_long_run faults_minimal_window >&2

# Benchmarks, each to a JSON file. The views draw offscreen.
for benchmark in "$build_dir"/bench/bench_*; do
    [[ -f "$benchmark" && -x "$benchmark" ]] || continue
    name=$(basename "$benchmark")
    echo "== $name" >&2
    QT_QPA_PLATFORM=offscreen "$benchmark" --benchmark_out="$out/$name.json" \
        --benchmark_out_format=json >&2
done

# Start-up: each program is started RUNS times on a virtual X server (else offscreen) and on a
# private session bus; measured from the launch to its line after the first paint, with the
# peak resident memory of the process. The application starts once with no data file and
# once with 10 000 items.
"$build_dir/tests/faults/faults_long_run" --write-data "$out/data-10000" 10000
mkdir -p "$out/data-empty"
cat >"$out/startup.py" <<'PY'
import json, os, statistics, subprocess, sys, tempfile, time
out, runs, app, window = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]

def start(command, extra):
    env = dict(os.environ)
    env.update(extra)
    began = time.perf_counter()
    process = subprocess.Popen([command], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=env)
    line = process.stdout.readline().decode()
    seen = time.perf_counter()
    process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = status
    if not line.startswith("first-paint-ms"):
        raise SystemExit(f"{command} did not report its first paint: {line!r}")
    return (seen - began) * 1000, float(line.split()[1]), usage.ru_maxrss / 1024

results = {}
cases = [("minimal window", window, {}),
         ("kelmo, no data file", app, {"KELMO_DATA_DIR": f"{out}/data-empty"}),
         ("kelmo, 10 000 items", app, {"KELMO_DATA_DIR": f"{out}/data-10000"})]
for name, command, extra in cases:
    samples = []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as home:
            env = {"KELMO_EXIT_AFTER_FIRST_PAINT": "1", "XDG_RUNTIME_DIR": home,
                   "XDG_CONFIG_HOME": f"{home}/config", "XDG_STATE_HOME": f"{home}/state",
                   "XDG_DATA_HOME": f"{home}/data", "LANG": "zh_CN.UTF-8"}
            env.update(extra)
            samples.append(start(command, env))
    results[name] = {
        "wall_ms": statistics.median(s[0] for s in samples),
        "main_ms": statistics.median(s[1] for s in samples),
        "peak_mib": max(s[2] for s in samples),
    }
json.dump(results, open(f"{out}/startup.json", "w"))
PY
startup=(python3 "$out/startup.py" "$out" "$runs" "$root/$build_dir/src/app/kelmo"
         "$root/$build_dir/tests/faults/faults_minimal_window")
echo "== start-up, $runs runs each" >&2
if command -v xvfb-run >/dev/null; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1440x900x24" \
        dbus-run-session -- "${startup[@]}" 2>/dev/null
    display="Xvfb (xcb)"
else
    QT_QPA_PLATFORM=offscreen dbus-run-session -- "${startup[@]}" 2>/dev/null
    display="offscreen"
fi

if [ "$edits" -gt 0 ]; then
    echo "== $edits edits through the application state" >&2
    dbus-run-session -- "$build_dir/tests/faults/faults_long_run" "$edits" \
        >"$out/long-run.txt" 2>/dev/null
fi

python3 - "$out" "$display" "$build_type" <<'PY'
import glob, json, os, platform, re, subprocess, sys
out, display, build_type = sys.argv[1:4]
bench = {}
for path in sorted(glob.glob(f"{out}/bench_*.json")):
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            bench[b["name"]] = b

def ms(name):
    b = bench.get(name)
    if b is None:
        return "n/a"
    factor = {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
    value = b["real_time"] * factor
    return f"{value:.3f} ms" if value < 1 else f"{value:.1f} ms"

startup = json.load(open(f"{out}/startup.json"))
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
            if l.startswith("model name")), platform.processor())
memory = next(int(l.split()[1]) for l in open("/proc/meminfo") if l.startswith("MemTotal"))
print(f"Machine: {os.cpu_count()} CPUs ({cpu}), {memory / 1024 / 1024:.1f} GiB memory, "
      f"{platform.system()} {platform.release()}; build {build_type}; windows on {display}")
print()
print("| Measure | Kelmo | Minimal Qt Widgets window |")
print("|---|---|---|")
for n in (1000, 10000, 100000):
    print(f"| Load (read, parse, validate), {n:,} items | {ms(f'BM_Load/{n}')} | |")
for n in (1000, 10000, 100000):
    print(f"| Save (validate, encode, atomic replace with syncs), {n:,} items | "
          f"{ms(f'BM_Save/{n}')} | |")
for n in (1000, 10000, 100000):
    print(f"| Edit on the UI thread (change one item; written behind on the store's thread), "
          f"{n:,} items | {ms(f'BM_SaveExisting/{n}/iterations:30/real_time')} | |")
print(f"| Edit on the UI thread, removal of the first item, 100,000 items | "
      f"{ms('BM_RemoveFirst/100000/iterations:30/real_time')} | |")
print(f"| visibleItems, 10,000 tasks, query matching a sixth | "
      f"{ms('BM_VisibleTasksWithQuery/rare_latin')} | |")
print(f"| visibleItems, 10,000 tasks, no query (all sorted) | "
      f"{ms('BM_VisibleTasksWithQuery/all_match')} | |")
print(f"| Section switch calendar → tasks with repaint, 10,000 items | "
      f"{ms('BM_SwitchFromCalendarToTasks/10000')} | |")
print(f"| Search keystroke with repaint, 10,000 items | "
      f"{ms('BM_TypeOneCharacterInTasks/10000')} | |")
w = startup["minimal window"]
for name in ("kelmo, no data file", "kelmo, 10 000 items"):
    k = startup[name]
    print(f"| Start-up to first painted window ({name[7:]}), launch → paint | "
          f"{k['wall_ms']:.0f} ms (main → paint {k['main_ms']:.0f} ms) | "
          f"{w['wall_ms']:.0f} ms (main → paint {w['main_ms']:.0f} ms) |")
for name in ("kelmo, no data file", "kelmo, 10 000 items"):
    k = startup[name]
    print(f"| Peak resident memory at first paint ({name[7:]}) | {k['peak_mib']:.1f} MiB | "
          f"{w['peak_mib']:.1f} MiB |")
long_run = f"{out}/long-run.txt"
if os.path.exists(long_run):
    rows = [l.split() for l in open(long_run) if re.match(r"\s*\d", l)]
    if len(rows) >= 3:
        first, second, last = rows[0], rows[1], rows[-1]
        print(f"| Resident memory over {last[0]} edits (after 1,000 → after {int(last[0]):,}) | "
              f"{int(second[1]) / 1024:.1f} → {int(last[1]) / 1024:.1f} MiB "
              f"(heap in use {int(second[2])} → {int(last[2])} KiB) | |")
print()
print("Medians of the benchmark runs; start-up figures are medians of the starts, memory the "
      "largest of them.")
print()
print("All benchmarks:")
print()
print("| Benchmark | Real time | CPU time | Iterations |")
print("|---|---|---|---|")
for name, b in bench.items():
    print(f"| {name} | {b['real_time']:.3f} {b['time_unit']} | {b['cpu_time']:.3f} "
          f"{b['time_unit']} | {b['iterations']} |")
if os.path.exists(long_run):
    print()
    print("Long run of edits:")
    print()
    print("```")
    print(open(long_run).read().rstrip())
    print("```")
PY
