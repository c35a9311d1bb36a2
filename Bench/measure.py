#!/usr/bin/env python3
"""Measures the real game beside the bare SDL2 floor program in one run, in a real window
(run it under Xvfb where there is no display):

  - cold start: process launch to the first presented title frame (median of several runs)
  - peak memory: after walking all 111 views, and over the whole story played in the window in
    real time (the floor: one picture shown)
  - the longest frame of that playthrough: work from waking to presenting, per loop turn
  - idle CPU: share of one core used by the untouched title, and by a view after a continue,
    over 10 s

usage: measure.py BUILD_DIR [--runs N] [--out FILE]"""
import argparse
import os
import re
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
STORY = os.path.join(ROOT, "Tests/scripts/story.script")
DOORS_OPEN = ["doesHaveConSta", "doesHaveJyuOn", "doesHaveSKeyOn", "doesHaveMKeyOn", "doesHaveHKeyOn"]


GOALS = {"idle CPU": "under 0.5 % of a core", "longest frame of the playthrough": "16 ms"}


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


def peak_kb(cmd, cwd=None):
    """Peak resident memory of one child process, in KB (its own rusage, from wait4), and what
    it printed."""
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, cwd=cwd)
    out = p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise RuntimeError("%s exited with %d" % (" ".join(cmd), p.returncode))
    return usage.ru_maxrss, out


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
    street = os.path.abspath(os.path.join(args.build, "street"))
    floor = os.path.abspath(os.path.join(args.build, "Bench/sdl_floor"))
    tmp = tempfile.mkdtemp(prefix="street-measure-")
    # Rasterised pictures are kept in a cache of their own for this run: the first start finds
    # it empty, as on a fresh install, and fills it.
    os.environ["XDG_CACHE_HOME"] = os.path.join(tmp, "cache")
    try:
        height = ["--window-height", "960"]
        store = os.path.join(tmp, "start.sqlite3")
        game_start = [street, "--store", store, "--report-first-frame", "--quit-after", "0.5"] + height
        floor_start = [floor, TITLE_PICTURE, "--report-first-frame", "--quit-after", "0.5"]
        first_ever = first_frame_ms(game_start)
        # The first play on a fresh install: the story with nothing rasterised ahead yet.
        cold_store = os.path.join(tmp, "cold.sqlite3")
        os.environ["XDG_CACHE_HOME"] = os.path.join(tmp, "cold-cache")
        _, cold_out = peak_kb([street, "--store", cold_store, "--script", STORY, "--report-frames"] + height, cwd=tmp)
        os.environ["XDG_CACHE_HOME"] = os.path.join(tmp, "cache")
        cold = re.search(r"the longest after the first took ([\d.]+) ms.*, (\d+) over 16 ms", cold_out)
        cold_longest, cold_over = (float(cold.group(1)), int(cold.group(2))) if cold else (float("nan"), -1)
        starts_game, starts_floor = [], []
        for _ in range(args.runs):
            starts_floor.append(first_frame_ms(floor_start))
            starts_game.append(first_frame_ms(game_start))
        walk_store = os.path.join(tmp, "walk.sqlite3")
        make_store(walk_store, DOORS_OPEN)
        game_peak, _ = peak_kb([street, "--store", walk_store, "--script", WALK] + height)
        floor_peak, _ = peak_kb([floor, TITLE_PICTURE, "--quit-after", "3"])
        # The whole story in real time (about three and a half minutes), its screenshots in tmp.
        story_store = os.path.join(tmp, "story.sqlite3")
        story_peak, story_out = peak_kb([street, "--store", story_store, "--script", STORY, "--report-frames"] + height,
                                        cwd=tmp)
        frames = re.search(r"frames: (\d+) turns with work, the longest after the first took ([\d.]+) ms.*"
                           r"the first ([\d.]+) ms\), (\d+) over 16 ms", story_out)
        if not frames:
            raise RuntimeError("the playthrough reported no frames:\n" + story_out[-2000:])
        turns, longest, first_turn = int(frames.group(1)), float(frames.group(2)), float(frames.group(3))
        over = int(frames.group(4))
        empty = os.path.join(tmp, "empty.script")
        open(empty, "w").close()
        headless = []
        for _ in range(args.runs):
            t = time.monotonic()
            subprocess.run([street, "--headless", "--script", empty, "--store", store],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            headless.append((time.monotonic() - t) * 1000)
        idle_game = idle_cpu_percent([street, "--store", store] + height)
        # In a view: continue, let the fade finish, then leave it untouched.
        view_script = os.path.join(tmp, "view.script")
        with open(view_script, "w") as f:
            f.write("press Item.LoadConSta\nwait 60\n")
        idle_view = idle_cpu_percent([street, "--store", walk_store, "--script", view_script] + height, settle=6.0)
        idle_floor = idle_cpu_percent([floor, TITLE_PICTURE])
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    sg, sf = statistics.median(starts_game), statistics.median(starts_floor)
    rows = [
        ("cold start to first title frame (median of %d)" % args.runs, "%.0f ms" % sg, "%.0f ms" % sf, sg / sf, 1.2),
        ("first start on a fresh install (no picture rasterised yet)", "%.0f ms" % first_ever, "%.0f ms" % sf,
         first_ever / sf, None),
        ("peak memory, all 111 views walked", "%.1f MB" % (game_peak / 1024), "%.1f MB" % (floor_peak / 1024),
         game_peak / floor_peak, 1.3),
        ("headless start to exit, empty script (median)", "%.0f ms" % statistics.median(headless), "-", None, None),
        ("peak memory, the whole story played", "%.1f MB" % (story_peak / 1024), "%.1f MB" % (floor_peak / 1024),
         story_peak / floor_peak, 1.3),
        ("longest frame of the playthrough (%d turns with work, after the first; %d over 16 ms)" % (turns, over),
         "%.2f ms" % longest, "-", None, None),
        ("the first frame of the playthrough (the title drawn from nothing)", "%.2f ms" % first_turn, "-", None, None),
        ("longest frame of the first playthrough on a fresh install (%d over 16 ms)" % cold_over,
         "%.2f ms" % cold_longest, "-", None, None),
        ("idle CPU, untouched title, 10 s", "%.2f %%" % idle_game, "%.2f %%" % idle_floor, None, None),
        ("idle CPU, untouched view after a continue, 10 s", "%.2f %%" % idle_view, "-", None, None),
    ]
    lines = ["| measure | game | floor | game / floor | goal |", "|---|---|---|---|---|"]
    for name, g, f, ratio, goal in rows:
        lines.append("| %s | %s | %s | %s | %s |" % (name, g, f, "%.2f" % ratio if ratio else "-",
                                                     "at most %.1fx" % goal if goal else GOALS.get(name.split(",")[0].split(" (")[0], "-")))
    for title, out in (("playthrough", story_out), ("first playthrough on a fresh install", cold_out)):
        slow = [l for l in out.splitlines() if l.startswith("slow frame")]
        if slow:
            lines += ["", "Frames over 16 ms, %s:" % title, ""] + ["    " + l for l in slow]
    report = "\n".join(lines)
    print(report)
    if args.out:
        with open(args.out, "w") as f:
            f.write(report + "\n")


if __name__ == "__main__":
    sys.exit(main())
