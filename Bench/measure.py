#!/usr/bin/env python3
"""Measures the real game in a real window beside the bare SDL2 floor program, at several window
sizes, in one run (run it under Xvfb where there is no display; Bench/measure.sh does):

  start  process launch to the first presented title frame, beside the floor at the same size:
         a warm picture cache, a fresh one (the player's cache folder empty) and a warm one with
         sound (SDL's dummy audio driver, so the mixer opens); the floor's peak memory; the
         headless start
  walk   Tests/scripts/walk_town.script (all 111 views) played in the window: its turns (an input
         handled and the frame that presents its result), frames and peak memory, with a warm and
         a fresh cache, with sound and without
  story  Tests/scripts/story.script (the whole game, about three and a half minutes of real time)
         the same way: warm, fresh, and warm with sound
  fsync  the story under strace with every fsync/fdatasync delayed 50 ms, and under the same
         strace with no delay as the control
  idle   the share of a core the untouched title (and a view after a continue) uses
  cpu    the CPU seconds of the first 12 s after launch, the title left untouched: a fresh
         start (what it spends filling the player's cache in the background), a warm one and
         the floor

Without a display of their own the walks and stories run several at a time (--jobs), each in
its own Xvfb; the starts and the first seconds' CPU run one at a time with nothing else of ours
running.

usage: measure.py BUILD_DIR [--sizes 960,1440,1920] [--only start,walk,story,fsync,idle,cpu]
                  [--runs N] [--cpu-runs N] [--jobs N] [--fsync-size POINTS] [--out FILE]
                  [--benchmarks FILE]
A full run (every part, every size) writes a new set into BENCHMARKS.md; a part of it only prints
its tables, unless --benchmarks names the file to write them into."""
import argparse
import concurrent.futures
import datetime
import json
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLE_PICTURE = os.path.join(ROOT, "Assets/Scenes/Street/pictures/title.svg")
WALK = os.path.join(ROOT, "Tests/scripts/walk_town.script")
STORY = os.path.join(ROOT, "Tests/scripts/story.script")
DOORS_OPEN = ["doesHaveConSta", "doesHaveJyuOn", "doesHaveSKeyOn", "doesHaveMKeyOn", "doesHaveHKeyOn"]
SIZES = (960, 1440, 1920)
PARTS = ("start", "walk", "story", "fsync", "idle", "cpu")
SCREEN = "-screen 0 1200x2000x24"  # room for a 1080 x 1920 window
FSYNC_DELAY_US = 50000
LAUNCH_SPACING = 10  # s between the launches of runs that go at the same time
SECTION = "## Turns, starts and memory at three window sizes"
SETS_BELOW = "<!-- Bench/measure.py puts each new set below this line, the newest first. -->"

# The goals, each with the test that says whether a figure meets it.
GOAL_TURN = 16.0        # ms: no turn over it, in the walk or the story, at any size
GOAL_START_WARM = 1.0   # x the floor at the same size
GOAL_START_FRESH = 1.2  # x the floor at the same size
GOAL_START_FRESH_WARM = 1.1  # x the warm start at the same size
GOAL_START_SOUND = 1.1  # x the start without sound
GOAL_MEMORY = 1.3       # x the floor's peak, the story's peak at each size
GOAL_IDLE = 0.1         # % of one core (0.001 cores)
CPU_SPAN = 12.0         # s from launch over which a start's CPU is counted
GOAL_CPU_FRESH = 0.3    # CPU seconds of a fresh start over its first CPU_SPAN s


def make_store(path, keys):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, "
               "value INTEGER NOT NULL CHECK (value IN (0, 1)))")
    db.executemany("INSERT INTO progress VALUES(?, 1)", [(k,) for k in keys])
    db.commit()
    db.close()


# --- one process, measured (in this process, or in a child under an Xvfb of its own) ---

def cpu_seconds(pid):
    """CPU time of every thread of `pid`, in seconds, at the scheduler's nanoseconds (the tick
    counts of /proc/PID/stat are too coarse for a thousandth of a core)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def process_cpu_seconds(pid):
    """CPU time of the whole process in seconds, the threads that have ended included: the
    helpers a frame starts to rasterise pictures on several cores end with it, and with them their
    line in /proc/PID/task. /proc/PID/stat's utime and stime count those too but in clock ticks
    (10 ms); the live threads' schedstat is exact but misses the ended ones. Either is at most the
    true figure, so the larger is the nearer."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime: the 14th and 15th fields
    return max(ticks / os.sysconf("SC_CLK_TCK"), cpu_seconds(pid))


def run_one(job):
    """Runs job["cmd"] with job["env"] added. Kinds: "run" (to its end: its output and peak
    resident memory in KB, from its own rusage), "start" (milliseconds from launch to its
    "first frame presented" line), "idle" (% of a core over job["span"] s after job["settle"]),
    "cpu" (CPU seconds of the process over its first job["span"] s from launch)."""
    env = dict(os.environ)
    env.update(job.get("env", {}))
    kind = job.get("kind", "run")
    cmd = job["cmd"]
    if kind == "start":
        start = time.monotonic()
        p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        elapsed = None
        for line in p.stdout:
            if line.startswith("first frame presented"):
                elapsed = (time.monotonic() - start) * 1000
                break
        p.stdout.close()
        p.wait()
        if elapsed is None:
            raise RuntimeError("no first frame from " + " ".join(cmd))
        return {"ms": elapsed}
    if kind == "cpu":
        start = time.monotonic()
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=job.get("cwd"))
        time.sleep(max(0.0, start + job["span"] - time.monotonic()))
        ended = p.poll()
        seconds = process_cpu_seconds(p.pid) if ended is None else None
        p.kill()
        p.wait()
        if seconds is None:
            raise RuntimeError("%s ended with %d before %.0f s" % (" ".join(cmd), ended, job["span"]))
        return {"seconds": seconds}
    if kind == "idle":
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=job.get("cwd"))
        time.sleep(job["settle"])
        c0, t0 = cpu_seconds(p.pid), time.monotonic()
        time.sleep(job["span"])
        c1, t1 = cpu_seconds(p.pid), time.monotonic()
        p.kill()
        p.wait()
        return {"percent": 100.0 * (c1 - c0) / (t1 - t0)}
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env,
                         cwd=job.get("cwd"))
    out = p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    return {"rc": os.waitstatus_to_exitcode(status), "kb": usage.ru_maxrss, "out": out,
            "seconds": time.monotonic() - t0}


_launch_lock = threading.Lock()


def run_in_own_display(job):
    """run_one in a child under `xvfb-run -a`. Launches are spaced out: two xvfb-run started at
    the same moment can pick the same free display number, and two runs of one script started
    close together play its busiest moments (taps in a row, a lock's buttons) at the same time on
    the same cores, each timing its neighbour's frames as well as its own."""
    cmd = ["xvfb-run", "-a", "-s", SCREEN, sys.executable, os.path.abspath(__file__), "--run-one", json.dumps(job)]
    for attempt in range(3):
        with _launch_lock:
            p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            time.sleep(LAUNCH_SPACING)
        out, err = p.communicate()
        for line in reversed(out.splitlines()):
            if line.startswith("{"):
                return json.loads(line)
        if "already active" not in err and "Xvfb failed" not in err:
            raise RuntimeError("%s failed:\n%s" % (" ".join(job["cmd"]), err[-2000:]))
    raise RuntimeError("no Xvfb could be started for " + " ".join(job["cmd"]))


# --- what a window's run printed ---

TURN = re.compile(r"turn: ([\d.]+) ms at ([\d.]+) s, game time ([\d.]+) s \(input ([\d.]+) ms, "
                  r"frame ([\d.]+) ms, (\d+) pictures")
TEXTURES = re.compile(r"textures: at most ([\d.]+) MB kept")
VIEW_CHANGE = re.compile(r"(view change|redraw): median ([\d.]+) ms, longest ([\d.]+) ms")
FRAMES = re.compile(r"frames: (\d+) turns with work, the longest after the first took ([\d.]+) ms.*"
                    r"the first ([\d.]+) ms\), (\d+) over 16 ms")
FSYNC = re.compile(r"^(?:\[pid\s+\d+\] |\d+ +)?(fsync|fdatasync)\(")


def read_play(result):
    """The turns of a scripted run in the window, each with the script line whose input it was,
    and its frames. The script's inputs are counted from its trace (a tap, a drag's pointer
    events, back, pause, resume) and must be as many as the window's turns."""
    inputs, turns, script_line = [], [], ""
    frames, textures_mb = None, None
    for line in result["out"].splitlines():
        if line.startswith("> "):
            script_line = line[2:].split("#")[0].strip()
            words = script_line.split()
            if words and words[0] in ("back", "pause", "resume"):
                inputs.append(script_line)
            elif words and words[0] == "drag" and len(words) == 6:
                inputs += [script_line] * (max(1, int(float(words[5]))) + 2)
        elif line.startswith("  tap"):
            inputs.append(script_line)
        elif line.startswith("turn: "):
            m = TURN.match(line)
            turns.append({"ms": float(m.group(1)), "at": float(m.group(2)), "game": float(m.group(3)),
                          "input": float(m.group(4)), "frame": float(m.group(5)), "pictures": int(m.group(6)),
                          "line": inputs[len(turns)] if len(turns) < len(inputs) else "?"})
        elif line.startswith("textures: "):
            textures_mb = float(TEXTURES.match(line).group(1))
        elif line.startswith("frames: "):
            m = FRAMES.search(line)
            frames = {"count": int(m.group(1)), "longest": float(m.group(2)), "first": float(m.group(3)),
                      "over": int(m.group(4))}
    return {"turns": turns, "inputs": len(inputs), "frames": frames, "kb": result["kb"], "textures_mb": textures_mb,
            "fsyncs": result.get("fsyncs"), "seconds": result["seconds"]}


# --- the run ---

class Measurement:
    def __init__(self, args):
        self.args = args
        self.street = os.path.abspath(os.path.join(args.build, "street"))
        self.floor = os.path.abspath(os.path.join(args.build, "Bench/sdl_floor"))
        self.tmp = tempfile.mkdtemp(prefix="street-measure-")
        self.settings = os.path.join(self.tmp, "settings.ini")  # none of the player's settings
        open(self.settings, "w").close()
        self.serial = 0
        self.lock = threading.Lock()
        self.own_display = args.jobs > 1

    def new_dir(self, name):
        with self.lock:
            self.serial += 1
            path = os.path.join(self.tmp, "%s-%d" % (name, self.serial))
        os.makedirs(path)
        return path

    def warm_cache(self, size):
        return os.path.join(self.tmp, "warm-%d" % size)

    def cache_for(self, size, fresh):
        """XDG_CACHE_HOME for one run: a copy of the warm one made of hard links (the store
        writes a new file and renames it into place, so no run changes another's pictures);
        fresh, the same without the player's picture cache. The rest of the folder (the GL
        driver's shader cache) stays warm, as it is for the floor: a fresh install empties the
        game's own cache, not the system's."""
        folder = self.new_dir("cache")
        os.rmdir(folder)
        subprocess.run(["cp", "-al", self.warm_cache(size), folder], check=True)
        if fresh:
            shutil.rmtree(os.path.join(folder, "street", "pictures"), ignore_errors=True)
        return folder

    def env(self, cache, sound):
        # "none" is no driver: SDL opens no audio, as on a machine without a device.
        return {"XDG_CACHE_HOME": cache, "SDL_AUDIODRIVER": "dummy" if sound else "none"}

    def game(self, size, *extra):
        return [self.street, "--settings", self.settings, "--window-height", str(size)] + list(extra)

    def floor_at(self, size, *extra):
        return [self.floor, TITLE_PICTURE, "--window-height", str(size)] + list(extra)

    def floor_peak_kb(self, size, *extra):
        """The floor's peak memory over 3 s with the title up."""
        return run_one({"cmd": self.floor_at(size, "--quit-after", "3", *extra)})["kb"]

    def store(self, keys):
        path = os.path.join(self.new_dir("store"), "progress.sqlite3")
        if keys:
            make_store(path, keys)
        return path

    def prime(self, size):
        """Fills the warm cache at `size` as a player's first start and a walk through the town
        would: the walk, then the title left alone until the background thread has added no
        picture for 3 s."""
        folder = self.warm_cache(size)
        os.makedirs(folder)
        pictures = os.path.join(folder, "street/pictures")
        wrap = ["xvfb-run", "-a", "-s", SCREEN] if self.own_display else []
        env = dict(os.environ)
        env.update(self.env(folder, False))
        store = self.store(DOORS_OPEN)
        with _launch_lock:
            walk = subprocess.Popen(wrap + self.game(size, "--store", store, "--script", WALK),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            time.sleep(1.5 if self.own_display else 0)
        if walk.wait() != 0:
            raise RuntimeError("the walk at %d did not pass" % size)
        with _launch_lock:
            p = subprocess.Popen(wrap + self.game(size, "--store", store, "--quit-after", "120"),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, start_new_session=True)
            time.sleep(1.5 if self.own_display else 0)
        last, steady = -1, 0.0
        while p.poll() is None and steady < 3.0:
            time.sleep(0.5)
            count = len(os.listdir(pictures)) if os.path.isdir(pictures) else 0
            steady = steady + 0.5 if count == last else 0.0
            last = count
        if p.poll() is None:
            os.killpg(p.pid, 15)
        p.wait()
        return last

    def play(self, script, size, fresh=False, sound=False, strace=None):
        keys = DOORS_OPEN if script == WALK else []
        work = self.new_dir("play")
        cmd = self.game(size, "--store", self.store(keys), "--script", script, "--screenshots", work,
                        "--report-frames", "--report-turns")
        log = os.path.join(work, "strace.log")
        if strace:
            inject = ["-e", "inject=fsync,fdatasync:delay_exit=%d" % FSYNC_DELAY_US] if strace == "delay" else []
            cmd = ["strace", "-f", "-qq", "--seccomp-bpf", "-e", "trace=fsync,fdatasync"] + inject + ["-o", log] + cmd
        job = {"kind": "run", "cmd": cmd, "env": self.env(self.cache_for(size, fresh), sound), "cwd": work}
        result = run_in_own_display(job) if self.own_display else run_one(job)
        if result["rc"] != 0:
            raise RuntimeError("%s exited with %d:\n%s" % (" ".join(cmd), result["rc"], result["out"][-3000:]))
        if strace:
            with open(log) as f:
                result["fsyncs"] = sum(1 for line in f if FSYNC.match(line))
        if self.args.logs:
            name = "%s-%d-%s-%s%s.txt" % (os.path.splitext(os.path.basename(script))[0], size,
                                          "fresh" if fresh else "warm", "sound" if sound else "none",
                                          "-strace-" + strace if strace else "")
            os.makedirs(self.args.logs, exist_ok=True)
            with open(os.path.join(self.args.logs, name), "w") as f:
                f.write(result["out"])
        return read_play(result)

    def idle(self, size, view):
        if view:
            script = os.path.join(self.new_dir("idle"), "view.script")
            with open(script, "w") as f:
                f.write("press Item.LoadConSta\nwait 60\n")
            cmd = self.game(size, "--store", self.store(DOORS_OPEN), "--script", script)
        else:
            cmd = self.game(size, "--store", self.store([]))
        job = {"kind": "idle", "cmd": cmd, "env": self.env(self.cache_for(size, False), False),
                "settle": 6.0 if view else 3.0, "span": 10.0}
        return (run_in_own_display(job) if self.own_display else run_one(job))["percent"]

    def floor_idle(self, size):
        job = {"kind": "idle", "cmd": self.floor_at(size), "settle": 2.0,
                "span": 10.0}
        return (run_in_own_display(job) if self.own_display else run_one(job))["percent"]

    def starts(self, size):
        """Interleaved rounds, one process at a time: the floor, the game warm, fresh, and warm with
        sound, each to its first presented frame."""
        floor = self.floor_at(size, "--report-first-frame", "--quit-after", "0.5")
        times = {"floor": [], "warm": [], "fresh": [], "sound": []}
        store = self.store([])
        for _ in range(self.args.runs):
            times["floor"].append(run_one({"kind": "start", "cmd": floor})["ms"])
            for kind in ("warm", "fresh", "sound"):
                cmd = self.game(size, "--store", store, "--report-first-frame", "--quit-after", "0.5")
                env = self.env(self.cache_for(size, kind == "fresh"), kind == "sound")
                times[kind].append(run_one({"kind": "start", "cmd": cmd, "env": env})["ms"])
        # What one frame costs the bare floor at this size: a new full-screen texture drawn, and a redraw.
        frame = run_one({"cmd": self.floor_at(size, "--report-view-changes", "40")})
        floor_frame = {m.group(1): (float(m.group(2)), float(m.group(3))) for m in VIEW_CHANGE.finditer(frame["out"])}
        return {k: statistics.median(v) for k, v in times.items()} | {"floor_kb": self.floor_peak_kb(size),
                                                                       "floor_frame": floor_frame}

    def first_cpu(self, size):
        """CPU seconds over the first CPU_SPAN s from launch, the title left untouched, in
        interleaved rounds, one process at a time: the floor, the game warm, and fresh (its
        background thread filling the player's cache), without sound. Each kind's runs, in order.
        The floor, which the game's changes do not move, runs in the first round only: each run
        takes CPU_SPAN s, and so the part stays near three minutes at three sizes."""
        seconds = {"floor": [], "warm": [], "fresh": []}
        for n in range(self.args.cpu_runs):
            if n == 0:
                seconds["floor"].append(run_one({"kind": "cpu", "cmd": self.floor_at(size),
                                                 "span": CPU_SPAN})["seconds"])
            for kind in ("warm", "fresh"):
                cmd = self.game(size, "--store", self.store([]))
                env = self.env(self.cache_for(size, kind == "fresh"), False)
                seconds[kind].append(run_one({"kind": "cpu", "cmd": cmd, "env": env, "span": CPU_SPAN})["seconds"])
        return seconds

    def headless(self):
        empty = os.path.join(self.tmp, "empty.script")
        open(empty, "w").close()
        times = []
        for _ in range(self.args.runs):
            t = time.monotonic()
            subprocess.run([self.street, "--settings", self.settings, "--headless", "--script", empty, "--store",
                            self.store([])], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            times.append((time.monotonic() - t) * 1000)
        return statistics.median(times)

    def run(self):
        a = self.args
        sizes, parts = a.sizes, a.only
        t0 = time.monotonic()
        res = {"sizes": sizes, "parts": parts, "plays": {}, "starts": {}, "idle": {}, "cpu": {}}
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, len(sizes))) as pool:
            primed = sorted(set(sizes) | ({a.fsync_size} if "fsync" in parts else set()))
            res["primed"] = dict(zip(primed, pool.map(self.prime, primed)))
        # Nothing else of ours runs while the starts are timed.
        if "start" in parts:
            for size in sizes:
                res["starts"][size] = self.starts(size)
            res["headless"] = self.headless()
        if "cpu" in parts:
            for size in sizes:
                res["cpu"][size] = self.first_cpu(size)
        jobs = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            # The longest first, so the pool ends together.
            if "fsync" in parts:
                for mode in ("delay", "control"):
                    jobs[("story", a.fsync_size, "warm", "no sound", "strace " + mode)] = pool.submit(
                        self.play, STORY, a.fsync_size, strace=mode)
            for size in sizes:
                if "story" in parts:
                    for fresh, sound in ((False, False), (True, False), (False, True)):
                        jobs[("story", size, "fresh" if fresh else "warm", "sound" if sound else "no sound", "")] = \
                            pool.submit(self.play, STORY, size, fresh, sound)
            for size in sizes:
                if "walk" in parts:
                    for fresh in (False, True):
                        for sound in (False, True):
                            jobs[("walk", size, "fresh" if fresh else "warm", "sound" if sound else "no sound", "")] = \
                                pool.submit(self.play, WALK, size, fresh, sound)
            idle = {}
            if "idle" in parts:
                for size in sizes:
                    idle[("title", size)] = pool.submit(self.idle, size, False)
                idle[("view", sizes[0])] = pool.submit(self.idle, sizes[0], True)
                idle[("floor", sizes[0])] = pool.submit(self.floor_idle, sizes[0])
            for key, job in jobs.items():
                res["plays"][key] = job.result()
            for key, job in idle.items():
                res["idle"][key] = job.result()
        if not res["starts"] and ("walk" in parts or "story" in parts):
            # The memory ratios need the floor's peak at each size even without the starts.
            for size in sizes:
                res["starts"][size] = {"floor_kb": self.floor_peak_kb(size)}
        # The floor holding as many textures as the story kept: what a game that keeps them needs
        # at least, on a driver that keeps textures in the process's own memory.
        for size in sizes:
            kept = [p["textures_mb"] for (script, at, _, _, strace), p in res["plays"].items()
                    if script == "story" and at == size and not strace and p["textures_mb"]]
            if kept and size in res["starts"]:
                res["starts"][size]["floor_textures"] = (
                    max(kept), self.floor_peak_kb(size, "--keep-textures", "%.1f" % max(kept)))
        res["minutes"] = (time.monotonic() - t0) / 60
        return res

    def close(self):
        shutil.rmtree(self.tmp, ignore_errors=True)


# --- the report ---

def met(ok):
    return "met" if ok else "**not met**"


def mb(kb):
    return "%.1f MB" % (kb / 1024)


def report(res, args):
    lines = []
    starts, plays, idle = res["starts"], res["plays"], res["idle"]
    if any("ms" in s or "warm" in s for s in starts.values()):
        lines += ["| window height | floor | warm | warm / floor | fresh | fresh / floor | fresh / warm | "
                  "warm with sound | sound / without | goals |", "|---|---|---|---|---|---|---|---|---|---|"]
        for size, s in starts.items():
            if "warm" not in s:
                continue
            f = s["floor"]
            w, fr, fw, so = s["warm"] / f, s["fresh"] / f, s["fresh"] / s["warm"], s["sound"] / s["warm"]
            lines.append("| %d | %.0f ms | %.0f ms | %.2f | %.0f ms | %.2f | %.2f | %.0f ms | %.2f | warm %s, "
                         "fresh %s, fresh / warm %s, sound %s |" % (
                             size, f, s["warm"], w, s["fresh"], fr, fw, s["sound"], so, met(w <= GOAL_START_WARM),
                             met(fr <= GOAL_START_FRESH), met(fw <= GOAL_START_FRESH_WARM),
                             met(so <= GOAL_START_SOUND)))
        lines += ["", "First presented title frame from launch, medians of %d interleaved runs (goals: warm at most "
                  "%.1fx the floor, fresh at most %.1fx the floor and %.1fx the warm start, with sound at most %.1fx "
                  "without). Headless start to exit, empty script: %.0f ms." % (
                      args.runs, GOAL_START_WARM, GOAL_START_FRESH, GOAL_START_FRESH_WARM, GOAL_START_SOUND,
                      res.get("headless", float("nan"))), ""]
        costs = []
        for size, s in starts.items():
            f = s.get("floor_frame", {})
            if "view change" in f and "redraw" in f:
                costs.append("%d: a view change %.1f ms (longest %.1f), a redraw %.1f ms" % (
                    size, f["view change"][0], f["view change"][1], f["redraw"][0]))
        if costs:
            lines += ["The floor's own frame, one full-screen picture, medians of 40: " + "; ".join(costs) +
                      ". A frame of the game draws two to five screens of pixels (the view, its layers, the "
                      "item bar), so at 1920 its drawing alone takes what the floor's frame takes two to five "
                      "times over.", ""]
    if res["cpu"]:
        def spread(v):
            return "%.2f s" % statistics.median(v) + (" (%.2f-%.2f)" % (min(v), max(v)) if len(v) > 1 else "")
        lines += ["| window height | floor | warm | fresh | goal |", "|---|---|---|---|---|"]
        for size, c in res["cpu"].items():
            lines.append("| %d | %s | %s | %s | fresh %s |" % (
                size, spread(c["floor"]), spread(c["warm"]), spread(c["fresh"]),
                met(statistics.median(c["fresh"]) <= GOAL_CPU_FRESH)))
        lines += ["", "CPU seconds of all the process's threads (those that ended included) over its first %.0f s "
                  "from launch, the title left untouched, no sound: medians of %d interleaved runs (the floor, "
                  "which the game's changes do not move, once), one process at a time, the range of the runs in "
                  "brackets (goal: the fresh start at most %.1f s, what it spends filling the player's cache in the "
                  "background)." % (CPU_SPAN, args.cpu_runs, GOAL_CPU_FRESH), ""]
    measured = [(key, p) for key, p in plays.items() if not key[4]]  # the fsync runs have a goal of their own
    if measured:
        lines += ["| window height | floor's peak | story's peak | of it textures | story / floor | turns over 16 ms, "
                  "walk | turns over 16 ms, story | goals |", "|---|---|---|---|---|---|---|---|"]
        for size in res["sizes"]:
            floor_kb = starts.get(size, {}).get("floor_kb")
            story = [p for (script, at, _, _, _), p in measured if script == "story" and at == size]
            over = {script: sum(1 for (name, at, _, _, _), p in measured if name == script and at == size
                                for t in p["turns"] if t["ms"] > GOAL_TURN)
                    for script in ("walk", "story")
                    if any(name == script and at == size for (name, at, _, _, _), _ in measured)}
            if not over:
                continue
            goals = []
            peak = ratios = textures = "-"
            if story and floor_kb:
                kbs = [p["kb"] for p in story]
                peak, low, high = mb(max(kbs)), min(kbs) / floor_kb, max(kbs) / floor_kb
                ratios = "%.2f" % high if len(kbs) == 1 else "%.2f-%.2f" % (low, high)
                kept = [p["textures_mb"] for p in story if p["textures_mb"] is not None]
                textures = "%.1f MB" % max(kept) if kept else "-"
                goals.append("memory %s" % met(high <= GOAL_MEMORY))
            goals.append("turns %s" % met(sum(over.values()) == 0))
            lines.append("| %d | %s | %s | %s | %s | %s | %s | %s |" % (
                size, mb(floor_kb) if floor_kb else "-", peak, textures, ratios,
                over.get("walk", "-"), over.get("story", "-"), ", ".join(goals)))
        lines += ["", "The story's peak memory, the most of its runs at that size (warm, fresh, warm with sound), with "
                  "the most of it the window's textures took (a software GL driver keeps them in the process's own "
                  "memory), and the range of the runs' peaks over the floor's; the turns over 16 ms of all the "
                  "walk's runs and all the story's at that size (goals: the story's peak at most %.1fx the floor's, "
                  "no turn over %.0f ms)." % (GOAL_MEMORY, GOAL_TURN), ""]
    if plays:
        lines += ["| run | height | cache | sound | turns (inputs) | median turn | longest turn | turns over 16 ms "
                  "| over 16 ms after 1 s | longest frame | peak memory | of it textures | / floor | goal |",
                  "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
        for (script, size, cache, sound, strace), p in plays.items():
            turns = p["turns"]
            ms = [t["ms"] for t in turns]
            over = sum(1 for m in ms if m > GOAL_TURN)
            late = sum(1 for t in turns if t["ms"] > GOAL_TURN and t["at"] > 1.0)
            floor_kb = starts.get(size, {}).get("floor_kb")
            ratio = p["kb"] / floor_kb if floor_kb else None
            if strace == "strace control":
                goal = "(control)"
            else:
                goal = "none over 16 ms: %s" % met(over == 0)
            if script == "story" and not strace and ratio:
                goal += "; memory %s" % met(ratio <= GOAL_MEMORY)
            name = script + (" under " + strace + (" (%d syncs)" % p["fsyncs"] if p["fsyncs"] is not None else "")
                             if strace else "")
            counted = "%d" % len(turns) + ("" if len(turns) == p["inputs"] else " (**%d**)" % p["inputs"])
            frames = p["frames"]
            lines.append("| %s | %d | %s | %s | %s | %.2f ms | %.2f ms | %d | %d | %s | %s | %s | %s | %s |" % (
                name, size, cache, sound, counted, statistics.median(ms) if ms else float("nan"),
                max(ms) if ms else float("nan"), over, late,
                "%.2f ms" % frames["longest"] if frames else "-", mb(p["kb"]),
                "%.1f MB" % p["textures_mb"] if p["textures_mb"] is not None else "-",
                "%.2f" % ratio if ratio else "-", goal))
        floors = ", ".join("%d: %s" % (size, mb(s["floor_kb"])) for size, s in starts.items() if "floor_kb" in s)
        lines += ["", "A turn is an input handled and the loop turn that presents its result, from the input to the "
                  "present (a script's inputs in a row come two frames after the last present, as a player's "
                  "would); the longest "
                  "frame is the longest loop turn of any kind from waking to presenting, an input's or an "
                  "animation's (the first, the title drawn from nothing, excluded); of the peak memory, the most the "
                  "window's textures took (a software GL driver keeps them in the process's own memory). The floor's "
                  "peak memory: %s (goal: the story's peak at most %.1fx)." % (
                      floors, GOAL_MEMORY), ""]
        with_textures = [(size, s["floor_textures"], s["floor_kb"]) for size, s in starts.items()
                         if "floor_textures" in s]
        if with_textures:
            lines += ["The floor holding as many megabytes of textures more as the story kept (copies of its one "
                      "picture), its peak memory: %s. %s" % (
                          ", ".join("%d: %.1f MB of textures, %s, %.2fx the floor" % (size, tex_mb, mb(kb), kb / floor)
                                    for size, (tex_mb, kb), floor in with_textures),
                          "Above the goal at every size: on this driver no game that keeps those textures meets it."
                          if all(kb / floor > GOAL_MEMORY for _, (_, kb), floor in with_textures) else
                          "Within the goal at %s." % ", ".join(str(size) for size, (_, kb), floor in with_textures
                                                               if kb / floor <= GOAL_MEMORY)), ""]
        for key, p in plays.items():
            slow = sorted((t for t in p["turns"] if t["ms"] > GOAL_TURN), key=lambda t: -t["ms"])
            if not slow:
                continue
            lines.append("Slowest turns, %s at %d, %s cache, %s%s (of %d over 16 ms):" % (
                key[0], key[1], key[2], key[3], ", " + key[4] if key[4] else "", len(slow)))
            lines.append("")
            for t in slow[:args.slowest]:
                lines.append("    %7.2f ms at %6.2f s (input %.2f ms, frame %.2f ms, %d pictures rasterised): %s" % (
                    t["ms"], t["at"], t["input"], t["frame"], t["pictures"], t["line"]))
            lines.append("")
    if res.get("primed"):
        lines += ["Warm caches: %s pictures in the player's cache after the walk and the background thread." % (
            ", ".join("%d at %d" % (n, size) for size, n in res["primed"].items())), ""]
    if idle:
        parts = []
        for (what, size), pc in idle.items():
            name = {"title": "the untouched title", "view": "an untouched view after a continue",
                    "floor": "the floor"}[what]
            parts.append("%s at %d: %.3f %%%s" % (name, size, pc, "" if what == "floor" else
                                                   " (%s)" % met(pc <= GOAL_IDLE)))
        lines += ["Idle, share of one core over 10 s (goal: at most %.1f %%, 0.001 cores): %s." % (
            GOAL_IDLE, "; ".join(parts)), ""]
    return "\n".join(lines).rstrip() + "\n"


def write_benchmarks(path, text, res, args):
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip()
    dirty = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"],
                           capture_output=True, text=True).stdout.strip()
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    head = "### %s, commit %s%s: %s at %s, %.0f min, %d at a time, %d cores, load %.1f at the end\n\n" % (
        when, commit, " with changes" if dirty else "", ", ".join(res["parts"]),
        ", ".join(str(s) for s in res["sizes"]), res["minutes"], args.jobs, os.cpu_count(), os.getloadavg()[0])
    doc = open(path).read() if os.path.exists(path) else "# Benchmarks\n"
    if SETS_BELOW not in doc:
        intro = (SECTION + "\n\n`Bench/measure.sh` (`Bench/measure.py`) plays the walk and the story in the window "
                 "at 960, 1440 and 1920 points, on a warm and a fresh picture cache, with sound and without, the "
                 "story once more with every fsync delayed, and times the starts beside the floor at the same "
                 "sizes. Each run adds a set here.\n\n" + SETS_BELOW + "\n")
        at = doc.find("\n## ")
        doc = doc + "\n" + intro if at < 0 else doc[:at + 1] + intro + "\n" + doc[at + 1:]
    doc = doc.replace(SETS_BELOW, SETS_BELOW + "\n\n" + head + text.rstrip() + "\n", 1)
    with open(path, "w") as f:
        f.write(doc)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", nargs="?")
    ap.add_argument("--sizes", default=",".join(map(str, SIZES)), help="window heights in points")
    ap.add_argument("--only", default=",".join(PARTS), help="parts to run: " + ", ".join(PARTS))
    ap.add_argument("--runs", type=int, default=9, help="starts timed per kind and size")
    ap.add_argument("--cpu-runs", type=int, default=2,
                    help="rounds of the first %.0f s' CPU per size, the game warm and fresh (each run takes that "
                         "long; the floor runs in the first)" % CPU_SPAN)
    ap.add_argument("--jobs", type=int, default=3, help="window runs at a time, each in its own Xvfb")
    ap.add_argument("--fsync-size", type=int, default=960, help="window height of the fsync runs")
    ap.add_argument("--slowest", type=int, default=5, help="slow turns listed per run")
    ap.add_argument("--out", help="also write the tables into this file")
    ap.add_argument("--logs", help="keep each play's own output (its trace, turns and slow frames) in this folder")
    ap.add_argument("--benchmarks", help="add the set to this file (a full run: BENCHMARKS.md)")
    ap.add_argument("--run-one", help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.run_one:
        print(json.dumps(run_one(json.loads(args.run_one))))
        return 0
    if not args.build:
        ap.error("the build folder is missing")
    args.sizes = [int(s) for s in args.sizes.split(",") if s]
    args.only = [p for p in args.only.split(",") if p]
    unknown = [p for p in args.only if p not in PARTS]
    if unknown:
        ap.error("no part " + ", ".join(unknown))
    if args.runs < 1 or args.cpu_runs < 1:
        ap.error("--runs and --cpu-runs take at least 1")
    full = set(args.only) == set(PARTS) and set(args.sizes) >= set(SIZES)
    if args.benchmarks is None and full:
        args.benchmarks = os.path.join(ROOT, "BENCHMARKS.md")
    m = Measurement(args)
    try:
        res = m.run()
    finally:
        m.close()
    text = report(res, args)
    print(text)
    print("(%.1f minutes)" % res["minutes"])
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)
    if args.benchmarks:
        write_benchmarks(args.benchmarks, text, res, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
