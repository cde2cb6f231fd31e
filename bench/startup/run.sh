#!/usr/bin/env bash
# Start-up benchmark: process start to the first painted main window with 1 000 items, beside a
# minimal Qt Widgets window with one line of Chinese in the same fonts (each size and weight the
# first window draws), all started the same way (offscreen by default; QPA=xcb under xvfb-run
# for a real X server). A stricter reference shows the line in only two of those fonts.
# Usage: BUILD_DIR=build RUNS=20 QPA=offscreen bash bench/startup/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${BUILD_DIR:-build}
runs=${RUNS:-20}
qpa=${QPA:-offscreen}

cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target kelmo
cmake -S bench/startup -B "$build_dir/startup-baseline" -G Ninja >/dev/null
cmake --build "$build_dir/startup-baseline"

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox"/{home,run,data,config,state}
chmod 700 "$sandbox/run"
python3 bench/startup/make_data.py "$sandbox/data/data.json" 1000

python3 - "$runs" "$qpa" "$sandbox" "$build_dir/src/app/kelmo" \
    "$build_dir/startup-baseline/minimal_window" "$build_dir/startup-baseline/two_font_window" <<'PY'
import os, statistics, subprocess, sys, time
runs, qpa, sandbox, app, baseline, two_fonts = (int(sys.argv[1]), sys.argv[2], sys.argv[3],
                                                 sys.argv[4], sys.argv[5], sys.argv[6])
env = dict(os.environ, QT_QPA_PLATFORM=qpa, HOME=f"{sandbox}/home", XDG_RUNTIME_DIR=f"{sandbox}/run",
           XDG_CONFIG_HOME=f"{sandbox}/config", XDG_STATE_HOME=f"{sandbox}/state",
           KELMO_DATA_DIR=f"{sandbox}/data", KELMO_EXIT_AFTER_FIRST_PAINT="1", LANG="C.UTF-8")
env.pop("DBUS_SESSION_BUS_ADDRESS", None)

def run_once(program):
    start = time.perf_counter()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = proc.stdout.readline().decode()
    outside = (time.perf_counter() - start) * 1000
    proc.wait()
    inside = float(line.split()[1]) if line.startswith("first-paint-ms") else float("nan")
    return outside, inside

# The programs take turns, so that a change in the machine's load affects them alike.
programs = (app, baseline, two_fonts)
for program in programs:
    run_once(program)  # warm the file cache and fontconfig
samples = {program: [] for program in programs}
for _ in range(runs):
    for program in programs:
        samples[program].append(run_once(program))

def medians(program):
    outside = [o for o, _ in samples[program]]
    inside = [i for _, i in samples[program] if i == i]
    return statistics.median(outside), statistics.median(inside) if inside else float("nan")

app_out, app_in = medians(app)
base_out, base_in = medians(baseline)
two_out, two_in = medians(two_fonts)
print(f"runs per program: {runs}, platform: {qpa}")
print(f"kelmo (1000 items)  spawn→first paint median {app_out:7.1f} ms  (in-process {app_in:.1f} ms)")
print(f"minimal window      spawn→first paint median {base_out:7.1f} ms  (in-process {base_in:.1f} ms)")
print(f"two-font window     spawn→first paint median {two_out:7.1f} ms  (in-process {two_in:.1f} ms)")
print(f"ratio {app_out / base_out:.2f}× (target ≤ 1.5×); "
      f"against the line in only two of the fonts {app_out / two_out:.2f}×")
PY
