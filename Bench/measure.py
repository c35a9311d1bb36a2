#!/usr/bin/env python3
"""Measures the real game beside the bare SDL2 floor program in one run, in a real window
(run it under Xvfb where there is no display):

  - cold start: process launch to the first presented title frame (median of several runs)
  - peak memory: after walking all 111 views in the window (the floor: one picture shown)
  - idle CPU: share of one core used by the untouched title over 10 s

usage: measure.py BUILD_DIR [--runs N] [--out FILE]"""
import argparse
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLE_PICTURE = os.path.join(ROOT, "Assets/Scenes/Street/pictures/title.svg")
WALK = os.path.join(ROOT, "Tests/scripts/walk_town.script")
DOORS_OPEN = ["doesHaveConSta", "doesHaveJyuOn", "doesHaveSKeyOn", "doesHaveMKeyOn", "doesHaveHKeyOn"]


def make_store(path, keys):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, "
               "value INTEGER NOT NULL CHECK (value IN (0, 1)))")
    db.executemany("INSERT INTO progress VALUES(?, 1)", [(k,) for k in keys])
    db.commit()
    db.close()


def first_frame_ms(cmd):
    start = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in p.stdout:
        if line.startswith("first frame presented"):
            elapsed = (time.monotonic() - start) * 1000
            break
    else:
        raise RuntimeError("no first frame from " + " ".join(cmd))
    p.wait()
    return elapsed


def peak_kb(cmd):
    """Peak resident memory of one child process, in KB (its own rusage, from wait4)."""
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise RuntimeError("%s exited with %d" % (" ".join(cmd), p.returncode))
    return usage.ru_maxrss


def idle_cpu_percent(cmd, settle=2.0, span=10.0):
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tick = os.sysconf("SC_CLK_TCK")

    def cpu():
        with open(f"/proc/{p.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / tick

    time.sleep(settle)
    c0, t0 = cpu(), time.monotonic()
    time.sleep(span)
    c1, t1 = cpu(), time.monotonic()
    p.kill()
    p.wait()
    return 100.0 * (c1 - c0) / (t1 - t0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--out")
    args = ap.parse_args()
    street = os.path.join(args.build, "street")
    floor = os.path.join(args.build, "Bench/sdl_floor")
    tmp = tempfile.mkdtemp(prefix="street-measure-")
    try:
        height = ["--window-height", "960"]
        store = os.path.join(tmp, "start.sqlite3")
        game_start = [street, "--store", store, "--report-first-frame", "--quit-after", "0.5"] + height
        floor_start = [floor, TITLE_PICTURE, "--report-first-frame", "--quit-after", "0.5"]
        starts_game, starts_floor = [], []
        for _ in range(args.runs):
            starts_floor.append(first_frame_ms(floor_start))
            starts_game.append(first_frame_ms(game_start))
        walk_store = os.path.join(tmp, "walk.sqlite3")
        make_store(walk_store, DOORS_OPEN)
        game_peak = peak_kb([street, "--store", walk_store, "--script", WALK] + height)
        floor_peak = peak_kb([floor, TITLE_PICTURE, "--quit-after", "3"])
        empty = os.path.join(tmp, "empty.script")
        open(empty, "w").close()
        headless = []
        for _ in range(args.runs):
            t = time.monotonic()
            subprocess.run([street, "--headless", "--script", empty, "--store", store],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            headless.append((time.monotonic() - t) * 1000)
        idle_game = idle_cpu_percent([street, "--store", store] + height)
        idle_floor = idle_cpu_percent([floor, TITLE_PICTURE])
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    sg, sf = statistics.median(starts_game), statistics.median(starts_floor)
    rows = [
        ("cold start to first title frame (median of %d)" % args.runs, "%.0f ms" % sg, "%.0f ms" % sf, sg / sf, 1.3),
        ("peak memory, all 111 views walked", "%.1f MB" % (game_peak / 1024), "%.1f MB" % (floor_peak / 1024),
         game_peak / floor_peak, 1.3),
        ("headless start to exit, empty script (median)", "%.0f ms" % statistics.median(headless), "-", None, None),
        ("idle CPU, untouched title, 10 s", "%.2f %%" % idle_game, "%.2f %%" % idle_floor, None, None),
    ]
    lines = ["| measure | game | floor | game / floor | goal |", "|---|---|---|---|---|"]
    for name, g, f, ratio, goal in rows:
        lines.append("| %s | %s | %s | %s | %s |" % (name, g, f, "%.2f" % ratio if ratio else "-",
                                                     "at most %.1fx" % goal if goal else ("under 1 % of a core" if "idle" in name else "-")))
    report = "\n".join(lines)
    print(report)
    if args.out:
        with open(args.out, "w") as f:
            f.write(report + "\n")


if __name__ == "__main__":
    sys.exit(main())
