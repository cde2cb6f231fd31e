#!/usr/bin/env python3
"""Start-up beside the minimal window: starts each program in turn, ROUNDS times, each start in
a fresh sandbox on the display given by QT_QPA_PLATFORM/DISPLAY, and measures from the launch
until the line the program prints right after its first paint (KELMO_EXIT_AFTER_FIRST_PAINT),
with the peak resident memory of the process. The programs take turns, so that a change in the
machine's load touches them alike.

Usage: startup-compare.py OUT.json ROUNDS NAME=COMMAND[@DATA_DIR] ...
Prints one line per program and writes every sample to OUT.json.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def start(command, data_dir):
    with tempfile.TemporaryDirectory() as home:
        os.makedirs(f"{home}/run", mode=0o700)
        env = dict(os.environ, KELMO_EXIT_AFTER_FIRST_PAINT="1", HOME=home,
                   XDG_RUNTIME_DIR=f"{home}/run", XDG_CONFIG_HOME=f"{home}/config",
                   XDG_STATE_HOME=f"{home}/state", XDG_DATA_HOME=f"{home}/data",
                   LANG="zh_CN.UTF-8")
        env["KELMO_DATA_DIR"] = data_dir or f"{home}/empty"
        began = time.perf_counter()
        process = subprocess.Popen([command], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   env=env)
        line = process.stdout.readline().decode()
        seen = time.perf_counter()
        process.stdout.read()
        _, _, usage = os.wait4(process.pid, 0)
    if not line.startswith("first-paint-ms"):
        raise SystemExit(f"{command} did not report its first paint: {line!r}")
    return {"wall_ms": (seen - began) * 1000, "main_ms": float(line.split()[1]),
            "peak_mib": usage.ru_maxrss / 1024}


def main():
    out, rounds = sys.argv[1], int(sys.argv[2])
    programs = []
    for spec in sys.argv[3:]:
        name, rest = spec.split("=", 1)
        command, _, data = rest.partition("@")
        programs.append((name, command, data or None))
    for _, command, data in programs:  # warm the file cache and fontconfig
        start(command, data)
    samples = {name: [] for name, _, _ in programs}
    for _ in range(rounds):
        for name, command, data in programs:
            samples[name].append(start(command, data))
    summary = {}
    for name, values in samples.items():
        summary[name] = {}
        for key in ("wall_ms", "main_ms", "peak_mib"):
            series = [v[key] for v in values]
            summary[name][key] = {"median": statistics.median(series), "min": min(series),
                                  "max": max(series)}
    with open(out, "w") as file:
        json.dump({"rounds": rounds, "summary": summary, "samples": samples}, file)
    for name, s in summary.items():
        w, m = s["wall_ms"], s["peak_mib"]
        print(f"{name:28} launch→paint {w['median']:6.1f} ms ({w['min']:.1f}–{w['max']:.1f})  "
              f"peak {m['median']:5.1f} MiB ({m['min']:.1f}–{m['max']:.1f})")


if __name__ == "__main__":
    main()
