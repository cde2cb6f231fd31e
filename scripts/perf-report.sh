#!/usr/bin/env bash
# The performance report: builds Kelmo, its benchmarks and the report's own programs (Release)
# into BUILD_DIR (default: build-perf), runs every benchmark of bench/, compares start-up time
# and peak memory with a minimal Qt Widgets window, runs 10 000 edits while watching memory,
# and prints one table. Set RUNS to change how many starts are measured per program (default
# 20, taken in turns) and EDITS for the long run (default 10000; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${BUILD_DIR:-build-perf}
build_type=${BUILD_TYPE:-Release}
runs=${RUNS:-20}
edits=${EDITS:-10000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DKELMO_SANITIZE=OFF \
    -DKELMO_BUILD_BENCHMARKS=ON -DKELMO_BUILD_TESTS=ON >/dev/null
cmake --build "$build_dir" --parallel "${JOBS:-3}" \
    --target kelmo_benchmarks kelmo faults_long_run faults_minimal_window >&2

# Benchmarks, each to a JSON file. The views draw offscreen.
for benchmark in "$build_dir"/bench/bench_*; do
    [[ -f "$benchmark" && -x "$benchmark" ]] || continue
    name=$(basename "$benchmark")
    echo "== $name" >&2
    QT_QPA_PLATFORM=offscreen "$benchmark" --benchmark_out="$out/$name.json" \
        --benchmark_out_format=json >&2
done
# Loading once more, alone and repeated, for its median, least and greatest.
echo "== loading, repeated" >&2
"$build_dir/bench/bench_storage_repository" --benchmark_filter='^BM_Load/' \
    --benchmark_repetitions=9 --benchmark_out="$out/load.json" --benchmark_out_format=json >&2
load_average=$(cut -d' ' -f1-3 /proc/loadavg)

# Start-up: the minimal window and the application with no data file and with 1 000, 10 000
# and 100 000 items take turns, RUNS rounds, on a virtual X server (else offscreen) and a
# private session bus; each start is measured from the launch to the line the program prints
# right after its first paint, with the peak resident memory of the process.
programs=("minimal window=$root/$build_dir/tests/faults/faults_minimal_window"
          "kelmo, no data file=$root/$build_dir/src/app/kelmo")
for n in 1000 10000 100000; do
    "$build_dir/tests/faults/faults_long_run" --write-data "$out/data-$n" "$n"
    programs+=("kelmo, $n items=$root/$build_dir/src/app/kelmo@$out/data-$n")
done
startup=(python3 "$root/scripts/startup-compare.py" "$out/startup.json" "$runs" "${programs[@]}")
echo "== start-up, $runs rounds" >&2
if command -v xvfb-run >/dev/null; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1440x900x24" \
        dbus-run-session -- "${startup[@]}" >&2
    display="Xvfb (xcb)"
else
    QT_QPA_PLATFORM=offscreen dbus-run-session -- "${startup[@]}" >&2
    display="offscreen"
fi
load_average="$load_average at the benchmarks, $(cut -d' ' -f1-3 /proc/loadavg) after the starts"

if [ "$edits" -gt 0 ]; then
    echo "== $edits edits through the application state" >&2
    dbus-run-session -- "$build_dir/tests/faults/faults_long_run" "$edits" \
        >"$out/long-run.txt" 2>/dev/null
fi

python3 - "$out" "$display" "$build_type" "$load_average" <<'PY'
import glob, json, os, platform, re, subprocess, sys
out, display, build_type, load_average = sys.argv[1:5]
bench = {}
# Benchmarks repeated and reported as aggregates only: their median, least and greatest.
aggregates = {}
for path in sorted(glob.glob(f"{out}/bench_*.json")):
    for b in json.load(open(path))["benchmarks"]:
        kind = b.get("run_type", "iteration")
        if kind == "iteration":
            bench[b["name"]] = b
        elif kind == "aggregate" and b.get("aggregate_name") in ("median", "min", "max"):
            aggregates.setdefault(b["run_name"], {})[b["aggregate_name"]] = b
for name, values in aggregates.items():
    if "median" in values and name not in bench:
        bench[name] = values["median"]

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
def spread(values, unit="ms", digits=1):
    return (f"{values['median']:.{digits}f} {unit} "
            f"({values['min']:.{digits}f}–{values['max']:.{digits}f})")

# Loading, repeated: median, least and greatest of the repetitions.
loads = {}
if os.path.exists(f"{out}/load.json"):
    for b in json.load(open(f"{out}/load.json"))["benchmarks"]:
        if b.get("run_type") == "iteration":
            factor = {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
            loads.setdefault(b["run_name"], []).append(b["real_time"] * factor)

def load(n):
    values = sorted(loads.get(f"BM_Load/{n}", []))
    if not values:
        return "n/a"
    return spread({"median": values[len(values) // 2], "min": values[0], "max": values[-1]})

# The longest the window's event loop stood still, over the repetitions.
def stall(name):
    values = aggregates.get(f"{name}/repeats:10", {})
    if not all("stall_ms" in values.get(k, {}) for k in ("median", "min", "max")):
        return "n/a"
    return spread({k: values[k]["stall_ms"] for k in ("median", "min", "max")})

# The window benchmarks time each input event to its repaint themselves.
def window(name):
    b = bench.get(f"{name}/iterations:20/manual_time") or bench.get(name)
    if b is None or "median_ms" not in b:
        return "n/a"
    return spread({"median": b["median_ms"], "min": b["min_ms"], "max": b["max_ms"]})

def first_look(name):
    b = bench.get(f"{name}/iterations:20/manual_time") or bench.get(name)
    if b is None or "first_ms" not in b:
        return "n/a"
    return f"{b['first_ms']:.1f} ms"

s = startup["summary"]
w = s["minimal window"]
print(f"Load average (1, 5, 15 minutes): {load_average}.")
print()
print("| Measure | Kelmo | Minimal Qt Widgets window, same run | Ratio | Target |")
print("|---|---|---|---|---|")
for n, target in ((1000, "≤ 1.15×"), (10000, "≤ 1.3×"), (100000, "≤ 2×")):
    k = s[f"kelmo, {n} items"]
    print(f"| Start-up, {n:,} items, launch → first paint | {spread(k['wall_ms'], digits=0)} | "
          f"{spread(w['wall_ms'], digits=0)} | "
          f"{k['wall_ms']['median'] / w['wall_ms']['median']:.2f}× | {target} |")
k = s["kelmo, no data file"]
print(f"| Start-up, no data file, launch → first paint | {spread(k['wall_ms'], digits=0)} | "
      f"{spread(w['wall_ms'], digits=0)} | "
      f"{k['wall_ms']['median'] / w['wall_ms']['median']:.2f}× | |")
for n, target in ((1000, "≤ 1.3×"), (10000, ""), (100000, "")):
    k = s[f"kelmo, {n} items"]
    print(f"| Peak resident memory at first paint, {n:,} items | "
          f"{spread(k['peak_mib'], 'MiB')} | {spread(w['peak_mib'], 'MiB')} | "
          f"{k['peak_mib']['median'] / w['peak_mib']['median']:.2f}× | {target} |")
for n, target in ((100000, "≤ 100 ms"), (10000, "≤ 10 ms"), (1000, "")):
    print(f"| Load (read, parse, validate), {n:,} items | {load(n)} | | | {target} |")
for n in (100000, 10000):
    print(f"| Edit in the window (a task's circle clicked), input → repaint, {n:,} items | "
          f"{window(f'BM_WindowCompleteTask/{n}')} | | | ≤ 16 ms at 100,000 |")
    for name, what in (("BM_WindowSwitchCalendarToTasks", "section switch calendar → 小事"),
                       ("BM_WindowSwitchTasksToCalendar", "section switch 小事 → calendar"),
                       ("BM_WindowSwitchTasksToAnniversaries", "section switch 小事 → 纪念日"),
                       ("BM_WindowTypeInSearch", "search, one character typed"),
                       ("BM_WindowEraseInSearch", "search, one character erased")):
        print(f"| {what[0].upper() + what[1:]}, input → repaint, {n:,} items | "
              f"{window(f'{name}/{n}')} | | | ≤ 16 ms at 100,000 |")
    for name, what in (("BM_WindowSwitchCalendarToTasks", "calendar → 小事"),
                       ("BM_WindowSwitchTasksToAnniversaries", "小事 → 纪念日")):
        print(f"| First section switch {what} since the file is in, input → repaint, "
              f"{n:,} items | {first_look(f'{name}/{n}')} | | | ≤ 16 ms at 100,000 |")
    print(f"| One repaint of the whole window, nothing changed (floor), {n:,} items | "
          f"{window(f'BM_WindowRepaint/tasks/{n}')} | | | |")
print()
print("Medians with the least and greatest in brackets: start-up and memory over the rounds "
      "of starts, loading over the repetitions, the window figures over their iterations. "
      "A first section switch is the first of those iterations alone, in a window just made "
      "(the lists are made when a list section is first shown).")
print()
print("| Other measures | Kelmo |")
print("|---|---|")
for n in (1000, 10000, 100000):
    print(f"| Save (validate, encode, atomic replace with syncs), {n:,} items | "
          f"{ms(f'BM_Save/{n}')} |")
for n in (1000, 10000, 100000):
    print(f"| Edit on the UI thread (change one item; written behind on the store's thread), "
          f"{n:,} items | {ms(f'BM_SaveExisting/{n}/iterations:30/real_time')} |")
print(f"| Edit on the UI thread, removal of the first item, 100,000 items | "
      f"{ms('BM_RemoveFirst/100000/iterations:30/real_time')} |")
print(f"| visibleItems, 10,000 tasks, query matching a sixth | "
      f"{ms('BM_VisibleTasksWithQuery/rare_latin')} |")
print(f"| visibleItems, 10,000 tasks, no query (all sorted) | "
      f"{ms('BM_VisibleTasksWithQuery/all_match')} |")
for n in (10000, 100000):
    print(f"| Export to a calendar file, the longest the window stands still, {n:,} items | "
          f"{stall(f'BM_ExportStall/{n}/1')} (the work on the UI thread: "
          f"{stall(f'BM_ExportStall/{n}/0')}) |")
for n in (10000, 80000):
    print(f"| Reading a calendar file for the import preview, the longest the window stands "
          f"still, {n:,} items | {stall(f'BM_ImportPreviewStall/{n}/1')} (the work on the UI "
          f"thread: {stall(f'BM_ImportPreviewStall/{n}/0')}) |")
print(f"| The same measure with nothing to do (the machine's own scheduling) | "
      f"{stall('BM_IdleStall/iterations:1')} |")
for name in ("kelmo, no data file", "kelmo, 1000 items"):
    k = s[name]
    print(f"| Start-up ({name[7:]}), main() → first paint, inside the process | "
          f"{spread(k['main_ms'], digits=0)} (minimal window {spread(w['main_ms'], digits=0)}) |")
long_run = f"{out}/long-run.txt"
if os.path.exists(long_run):
    rows = [l.split() for l in open(long_run) if re.match(r"\s*\d", l)]
    if len(rows) >= 3:
        first, second, last = rows[0], rows[1], rows[-1]
        print(f"| Resident memory over {last[0]} edits (after 1,000 → after {int(last[0]):,}) | "
              f"{int(second[1]) / 1024:.1f} → {int(last[1]) / 1024:.1f} MiB "
              f"(heap in use {int(second[2])} → {int(last[2])} KiB) |")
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
