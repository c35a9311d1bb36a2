#!/usr/bin/env python3
"""Synthesise every sound of the Street scene: 35 effect clips and 2 music loops.

Usage: python3 tools/make_sounds.py [OUTPUT_DIR]
       (default OUTPUT_DIR: Assets/Scenes/Street/sounds next to this tools folder)

Standard library only. Every random choice comes from a generator seeded with
SEED and the file name, so a run always writes the same bytes.
All files: 16-bit mono PCM, 22050 Hz. Clips peak at -3 dBFS and have short
fades at both ends; the loops peak at -3 dBFS too but have no fades, because
every note that rings past the end of a loop is folded back onto its start.

Clip table (file: what it sounds like - where the game plays it)

  se.wav    bright two-note rising chime      - an item enters the inventory
  se1.wav   soft short blip                   - an item is selected
  se2.wav   quick upward swish                - a close-up opens
  se3.wav   quick downward swish              - a close-up or panel closes
  se4.wav   three rhythmic puffs of air       - the air pump is used on the ball
  se5.wav   whoosh                            - a throw; the hooked string goes down
  se6.wav   metallic clank, two cans          - the ball hits the cans
  se7.wav   lid pop and tinny rattle          - cans fall, a box or lid opens
  se8.wav   coin clink into a slot            - a coin goes in
  se9.wav   power cut thud with dying whine   - the power cut
  se10.wav  paper rustle                      - a speech panel / story page / menu panel
  se11.wav  creak                             - a door opens
  se12.wav  motor hum spinning up             - the fan's cable is plugged in
  se13.wav  fan whirr                         - the fan has blown the streamers
  se14.wav  glue-like wet squelch             - the water yo-yo is popped
  se15.wav  key sliding in, then a tick       - a key goes into a lock
  se16.wav  click-clack of a bolt             - a key turns, the lock opens
  se17.wav  shutter rattle ending in a clang  - the toy shop shutter rolls up
  se18.wav  low soft thump                    - the toy bread is fitted into the box
  se19.wav  short electric buzzer             - the battery goes into the robot
  se20.wav  robot beeps                       - the robot wakes up
  se21.wav  two scissors snips                - the string is cut
  se22.wav  cork pop                          - the cork is pulled out
  se23.wav  hollow drum hit                   - the string comes up; a shot hits
  se24.wav  toy gun shot pop                  - the cork gun fires
  se25.wav  bloop                             - a notepad page changes
  se26.wav  magic sparkle                     - the colour pencil shows the hidden mark
  se27.wav  wipe swish, two strokes           - the rag wipes the price tag
  se28.wav  vending machine clunk             - the bottle drops out
  se29.wav  water pour gurgle                 - the flower pot is watered
  se30.wav  digging scrape                    - the shovel digs
  se31.wav  bell ding                         - a flower of the three-flower view
  se32.wav  warm major arpeggio, 1.2 s        - the first ending picture
  se33.wav  success jingle                    - the key goes into the treasure box
  step.wav  soft wooden footstep tock         - moving between views
  se34.wav  short fanfare flourish            - the key turns, the treasure box opens
  bgm.wav   festival loop, 138 BPM, 32 beats  - play music
  ebgm.wav  ending loop, 72 BPM, 16 beats     - ending music
"""

import math
import os
import random
import struct
import sys
import wave

SR = 22050
PEAK = 10 ** (-3 / 20)          # -3 dBFS
SEED = 20240811
TAU = 2 * math.pi
NYQ = SR / 2

DEFAULT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                           os.pardir, "Assets", "Scenes", "Street", "sounds")


# ---------------------------------------------------------------- basics

def ns(seconds):
    """Seconds to a whole number of samples."""
    return int(round(seconds * SR))


def silence(seconds):
    return [0.0] * ns(seconds)


def midi(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def const(v):
    return lambda t: v


def mix(dst, src, at=0.0, gain=1.0):
    """Add src into dst starting at time `at` (s); what falls past the end is cut."""
    start = ns(at)
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            break
        if j >= 0:
            dst[j] += v * gain
    return dst


def mix_loop(dst, src, start, gain=1.0):
    """Add src into a loop buffer at sample `start`, folding the tail onto the beginning."""
    n = len(dst)
    for i, v in enumerate(src):
        dst[(start + i) % n] += v * gain


def shape(sig, env):
    """Multiply a signal by an envelope function of time (s)."""
    return [v * env(i / SR) for i, v in enumerate(sig)]


def add(*sigs):
    n = max(len(s) for s in sigs)
    out = [0.0] * n
    for s in sigs:
        for i, v in enumerate(s):
            out[i] += v
    return out


# ---------------------------------------------------------------- envelopes

def perc(attack, decay):
    """Fast linear rise, exponential fall."""
    def env(t):
        if t < attack:
            return t / attack
        return math.exp(-(t - attack) / decay)
    return env


def hump(dur, power=1.0):
    """Half a sine over dur seconds, raised to `power`."""
    def env(t):
        if t <= 0 or t >= dur:
            return 0.0
        return math.sin(math.pi * t / dur) ** power
    return env


def ar(attack, hold, release):
    """Rise, stay, fall linearly; zero afterwards."""
    def env(t):
        if t < attack:
            return t / attack
        if t < attack + hold:
            return 1.0
        t -= attack + hold
        return max(0.0, 1.0 - t / release)
    return env


# ---------------------------------------------------------------- sources

def noise(seconds, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(ns(seconds))]


def additive(seconds, freq, partials, attack=0.002):
    """Sum of harmonics that follow one (possibly sweeping) pitch.

    freq: Hz or a function of time. partials: (ratio, amplitude, decay s or None).
    Partials that would pass the Nyquist frequency are left out sample by sample.
    """
    f = freq if callable(freq) else const(freq)
    n = ns(seconds)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / SR
        fi = f(t)
        s = 0.0
        for ratio, amp, decay in partials:
            if fi * ratio >= NYQ * 0.95:
                continue
            a = amp if decay is None else amp * math.exp(-t / decay)
            s += a * math.sin(TAU * ratio * phase)
        out[i] = s * (min(1.0, t / attack) if attack > 0 else 1.0)
        phase += fi / SR
    return out


def modes(seconds, table, attack=0.001):
    """Struck object: independent decaying sines (freq Hz, amplitude, decay s)."""
    n = ns(seconds)
    out = [0.0] * n
    for freq, amp, decay in table:
        if freq >= NYQ * 0.95:
            continue
        w = TAU * freq / SR
        k = math.exp(-1.0 / (decay * SR))
        a = amp
        for i in range(n):
            out[i] += a * math.sin(w * i)
            a *= k
    if attack > 0:
        na = max(1, ns(attack))
        for i in range(min(na, n)):
            out[i] *= i / na
    return out


def sweep(seconds, f0, f1, curve="exp"):
    """Pitch function going from f0 to f1 over `seconds`, then holding f1."""
    if curve == "exp":
        r = math.log(f1 / f0)
        return lambda t: f0 * math.exp(r * min(1.0, t / seconds))
    return lambda t: f0 + (f1 - f0) * min(1.0, t / seconds)


# ---------------------------------------------------------------- filters

def lowpass(sig, cutoff):
    """One-pole low-pass; cutoff in Hz or a function of time."""
    c = cutoff if callable(cutoff) else const(cutoff)
    out = [0.0] * len(sig)
    y = 0.0
    for i, x in enumerate(sig):
        a = 1.0 - math.exp(-TAU * c(i / SR) / SR)
        y += a * (x - y)
        out[i] = y
    return out


def highpass(sig, cutoff):
    lp = lowpass(sig, cutoff)
    return [x - l for x, l in zip(sig, lp)]


def bandpass(sig, centre, q):
    """RBJ band-pass (0 dB at the centre); centre may be a function of time."""
    c = centre if callable(centre) else const(centre)
    out = [0.0] * len(sig)
    x1 = x2 = y1 = y2 = 0.0
    fixed = not callable(centre)
    coeffs = None
    for i, x in enumerate(sig):
        if coeffs is None or not fixed:
            fc = min(c(i / SR), NYQ * 0.9)
            w0 = TAU * fc / SR
            alpha = math.sin(w0) / (2 * q)
            a0 = 1 + alpha
            coeffs = (alpha / a0, -alpha / a0, -2 * math.cos(w0) / a0, (1 - alpha) / a0)
        b0, b2, a1, a2 = coeffs
        y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, x
        y2, y1 = y1, y
        out[i] = y
    return out


# ---------------------------------------------------------------- finishing

def normalise(sig, peak=PEAK):
    top = max(abs(v) for v in sig)
    if top == 0:
        return sig
    g = peak / top
    return [v * g for v in sig]


def finish_clip(sig, fade_in=0.003, fade_out=0.02):
    """Remove DC, fade both ends to silence, peak at -3 dBFS."""
    sig = highpass(sig, 25.0)
    n = len(sig)
    fi = max(1, ns(fade_in))
    fo = max(1, ns(fade_out))
    for i in range(min(fi, n)):
        sig[i] *= i / fi
    for i in range(min(fo, n)):
        sig[n - 1 - i] *= i / fo
    return normalise(sig)


def write_wav(path, sig):
    frames = bytearray()
    for v in sig:
        s = int(round(max(-1.0, min(1.0, v)) * 32767))
        frames += struct.pack("<h", s)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(bytes(frames))


# ---------------------------------------------------------------- clips

def se_item_get(rng):
    out = silence(0.75)
    for at, m, g in ((0.0, 88, 0.8), (0.09, 95, 1.0)):          # E6 then B6
        f = midi(m)
        note = modes(0.66, [(f, 1.0, 0.22), (f * 2, 0.35, 0.10),
                            (f * 3, 0.12, 0.05), (f * 4.1, 0.06, 0.03)], attack=0.002)
        mix(out, note, at, g)
    return finish_clip(out, fade_out=0.05)


def se_select(rng):
    tone = additive(0.1, sweep(0.03, 1000, 760), [(1, 1.0, None), (2, 0.15, 0.01)])
    return finish_clip(shape(tone, perc(0.002, 0.025)), fade_out=0.01)


def swish(rng, seconds, f0, f1, peak_at):
    n = noise(seconds, rng)
    band = bandpass(n, sweep(seconds, f0, f1), 2.2)
    tone = additive(seconds, sweep(seconds, f0 * 0.6, f1 * 0.6), [(1, 0.06, None)])

    def env(t):
        x = t / seconds
        return (x / peak_at) ** 1.5 if x < peak_at else ((1 - x) / (1 - peak_at)) ** 1.2
    return shape(add(band, tone), env)


def se_open(rng):
    return finish_clip(swish(rng, 0.26, 500, 5000, 0.75))


def se_close(rng):
    return finish_clip(swish(rng, 0.26, 5000, 450, 0.25))


def se_pump(rng):
    out = silence(1.0)
    for k, at in enumerate((0.0, 0.32, 0.64)):
        hiss = bandpass(highpass(noise(0.3, rng), 900), 2200, 0.9)
        hiss = shape(hiss, lambda t: min(1, t / 0.015) * math.exp(-t / 0.07))
        chuff = shape(additive(0.3, sweep(0.05, 170, 110), [(1, 0.5, None)]),
                      perc(0.003, 0.035))
        mix(out, add(hiss, chuff), at, 1.0 - 0.08 * k)
    return finish_clip(out)


def se_throw(rng):
    dur = 0.5
    n = noise(dur, rng)
    band = bandpass(n, lambda t: 350 + 1300 * math.sin(math.pi * min(1, t / dur)), 1.3)
    band = lowpass(band, 3000)
    return finish_clip(shape(band, lambda t: math.sin(math.pi * min(1, t / dur) ** 0.8) ** 2))


def can_hit(scale):
    return modes(0.6, [(430 * scale, 1.0, 0.12), (1110 * scale, 0.7, 0.09),
                       (1785 * scale, 0.6, 0.07), (2630 * scale, 0.45, 0.05),
                       (3470 * scale, 0.3, 0.035)])


def se_cans_hit(rng):
    out = silence(0.6)
    click = shape(highpass(noise(0.02, rng), 2000), perc(0.0005, 0.004))
    mix(out, click, 0, 0.8)
    mix(out, can_hit(1.0), 0, 1.0)
    mix(out, can_hit(1.13), 0.085, 0.55)
    return finish_clip(out, fade_in=0.001)


def se_rattle(rng):
    out = silence(0.9)
    pop = shape(additive(0.1, sweep(0.02, 260, 420), [(1, 1.0, None)]), perc(0.002, 0.03))
    mix(out, pop, 0, 0.9)
    t, amp = 0.05, 0.8
    while t < 0.78:
        base = rng.uniform(650, 1500)
        hit = modes(0.12, [(base, 1.0, rng.uniform(0.025, 0.05)),
                           (base * 2.71, 0.6, 0.025), (base * 4.13, 0.35, 0.015)])
        mix(out, hit, t, amp * rng.uniform(0.6, 1.0))
        t += rng.uniform(0.035, 0.08) * (1 + (t * 1.5))
        amp *= 0.88
    return finish_clip(out)


def se_coin(rng):
    out = silence(0.6)
    for at, s, g in ((0.0, 1.0, 1.0), (0.13, 1.06, 0.6)):
        mix(out, modes(0.4, [(2350 * s, 1.0, 0.14), (3870 * s, 0.45, 0.09),
                             (5630 * s, 0.4, 0.06)]), at, g)
    thunk = add(modes(0.15, [(720, 1.0, 0.03), (1310, 0.5, 0.02)]),
                shape(lowpass(noise(0.15, rng), 1500), perc(0.001, 0.01)))
    mix(out, thunk, 0.32, 0.45)
    return finish_clip(out, fade_in=0.001, fade_out=0.05)


def se_power_cut(rng):
    dur = 1.0
    out = silence(dur)
    thud = additive(dur, sweep(0.25, 75, 36), [(1, 1.0, 0.3), (2, 0.3, 0.1)])
    mix(out, thud, 0, 1.0)
    rumble = shape(lowpass(noise(0.3, rng), 250), perc(0.002, 0.06))
    mix(out, rumble, 0, 1.2)
    zap = shape(bandpass(noise(0.1, rng), 3000, 1.5), perc(0.001, 0.018))
    mix(out, zap, 0, 0.5)
    whine = additive(0.9, sweep(0.75, 240, 40),
                     [(1, 0.35, None), (2, 0.2, None), (3, 0.12, None), (4, 0.08, None)])
    mix(out, shape(whine, lambda t: max(0.0, 1 - t / 0.85) ** 1.5), 0.02, 1.0)
    return finish_clip(out, fade_out=0.08)


def se_paper(rng):
    dur = 0.4
    env_points = [0.0] * ns(dur)
    for _ in range(28):
        c = ns(rng.uniform(0.0, dur - 0.03))
        a = rng.uniform(0.3, 1.0)
        for i in range(ns(0.025)):
            if c + i < len(env_points):
                env_points[c + i] += a * math.exp(-i / (SR * 0.006))
    n = noise(dur, rng)
    crinkle = [x * e for x, e in zip(n, env_points)]
    crinkle = highpass(bandpass(crinkle, 3800, 0.7), 1200)
    return finish_clip(shape(crinkle, hump(dur, 0.5)), fade_out=0.03)


def se_creak(rng):
    dur = 0.9
    n = ns(dur)
    pulses = [0.0] * n
    t = 0.0
    while t < dur:
        x = t / dur
        rate = 32 + 55 * math.sin(math.pi * x) + rng.uniform(-6, 6)
        i = ns(t)
        if i < n:
            pulses[i] = 1.0
        t += 1.0 / rate
    body = add(bandpass(pulses, 680, 7), [v * 0.6 for v in bandpass(pulses, 1450, 8)],
               [v * 0.3 for v in bandpass(pulses, 320, 5)])
    return finish_clip(shape(body, hump(dur, 0.6)), fade_out=0.05)


def se_motor(rng):
    dur = 1.1
    freq = lambda t: 30 + 85 * (1 - math.exp(-t / 0.22))
    hum = additive(dur, freq, [(k, a, None) for k, a in
                               ((1, 1.0), (2, 0.6), (3, 0.45), (4, 0.3), (5, 0.2), (6, 0.14), (8, 0.08))])
    brush = [v * 0.12 for v in bandpass(noise(dur, rng), 2500, 1.0)]
    body = add(hum, brush)
    body = shape(body, lambda t: (1 + 0.12 * math.sin(TAU * 7 * t)) * ar(0.06, dur - 0.3, 0.24)(t))
    return finish_clip(body)


def se_fan(rng):
    dur = 1.1
    air = bandpass(lowpass(noise(dur, rng), 1600), 750, 0.8)
    # Blade pulses speed up from 6 to 22 per second as the fan comes up to speed.
    phase = 0.0
    for i in range(len(air)):
        air[i] *= 0.5 + 0.5 * math.sin(TAU * phase)
        phase += (6 + 16 * (1 - math.exp(-i / SR / 0.3))) / SR
    whine = additive(dur, sweep(0.5, 140, 330), [(1, 0.08, None), (2, 0.03, None)])
    return finish_clip(shape(add(air, whine), ar(0.15, dur - 0.45, 0.3)))


def se_squelch(rng):
    dur = 0.42
    out = silence(dur)
    blob = additive(0.3, lambda t: 240 + 650 * math.exp(-t / 0.03) + 45 * math.sin(TAU * 27 * t),
                    [(1, 1.0, None), (2, 0.25, None)])
    mix(out, shape(blob, perc(0.004, 0.09)), 0, 0.9)
    wet = shape(bandpass(noise(0.3, rng), sweep(0.2, 1900, 380), 3.0), perc(0.003, 0.08))
    mix(out, wet, 0, 1.3)
    for _ in range(4):
        f0 = rng.uniform(500, 1000)
        drop = shape(additive(0.06, lambda t, f0=f0: f0 * (1 + 9 * t), [(1, 1.0, None)]),
                     perc(0.002, 0.015))
        mix(out, drop, rng.uniform(0.12, 0.32), 0.3)
    return finish_clip(out)


def se_key_in(rng):
    out = silence(0.4)
    scrape = noise(0.22, rng)
    grain = lowpass([rng.uniform(0, 1) ** 3 for _ in range(len(scrape))], 400)
    scrape = bandpass([x * (0.3 + g * 3) for x, g in zip(scrape, grain)], 4300, 4)
    mix(out, shape(scrape, lambda t: min(1, t / 0.05) * (0.6 + 0.4 * t / 0.22)), 0.0, 1.0)
    tick = add(modes(0.1, [(3200, 1.0, 0.02), (5100, 0.6, 0.012)]),
               shape(highpass(noise(0.01, rng), 3000), perc(0.0005, 0.002)))
    mix(out, tick, 0.235, 1.1)
    return finish_clip(out)


def se_click_clack(rng):
    out = silence(0.45)
    click = add(modes(0.08, [(2800, 1.0, 0.015), (4150, 0.5, 0.01)]),
                shape(bandpass(noise(0.02, rng), 3000, 1.0), perc(0.0005, 0.003)))
    mix(out, click, 0.0, 0.8)
    clack = add(modes(0.2, [(1100, 1.0, 0.03), (1650, 0.6, 0.025), (320, 0.8, 0.04)]),
                shape(lowpass(noise(0.03, rng), 2000), perc(0.0005, 0.006)))
    mix(out, clack, 0.16, 1.0)
    return finish_clip(out, fade_in=0.001)


def se_shutter(rng):
    dur = 1.15
    out = silence(dur)
    rumble = shape(lowpass(noise(0.95, rng), 380), hump(0.95, 0.7))
    mix(out, rumble, 0, 0.6)
    t = 0.02
    while t < 0.88:
        base = rng.uniform(820, 1000)
        slat = modes(0.08, [(base, 1.0, 0.025), (base * 2.31, 0.6, 0.018), (base * 3.93, 0.3, 0.01)])
        mix(out, slat, t, rng.uniform(0.35, 0.75))
        t += rng.uniform(0.038, 0.052)
    clang = modes(0.25, [(330, 1.0, 0.1), (800, 0.7, 0.08), (1310, 0.5, 0.06), (2120, 0.3, 0.04)])
    mix(out, clang, 0.9, 1.3)
    return finish_clip(out, fade_out=0.04)


def se_low_thump(rng):
    out = silence(0.45)
    body = additive(0.45, sweep(0.08, 95, 48), [(1, 1.0, 0.11)])
    mix(out, body, 0, 1.0)
    mix(out, shape(lowpass(noise(0.1, rng), 300), perc(0.001, 0.025)), 0, 1.5)
    return finish_clip(out)


def se_buzzer(rng):
    dur = 0.55
    sq = additive(dur, 150, [(k, 1.0 / k, None) for k in range(1, 30, 2)])
    sq = lowpass(sq, 3500)
    return finish_clip(shape(sq, lambda t: (0.85 + 0.15 * math.sin(TAU * 33 * t)) *
                             ar(0.008, dur - 0.06, 0.04)(t)))


def se_robot(rng):
    pitches = [1047, 1319, 784, 1568, 1175, 1397]
    rng.shuffle(pitches)
    out = silence(0.68)
    for k, f in enumerate(pitches):
        beep = additive(0.08, f, [(1, 1.0, None), (3, 0.3, None), (5, 0.12, None)])
        mix(out, shape(beep, ar(0.003, 0.07, 0.007)), 0.02 + k * 0.105, 1.0)
    return finish_clip(out)


def se_scissors(rng):
    out = silence(0.4)
    for at in (0.0, 0.17):
        slide = shape(bandpass(noise(0.05, rng), 6000, 2), lambda t: (t / 0.05) ** 2)
        mix(out, slide, at, 0.4)
        snip = add(shape(highpass(noise(0.05, rng), 3000), perc(0.0005, 0.01)),
                   modes(0.12, [(4700, 0.6, 0.03), (6800, 0.4, 0.02), (3300, 0.3, 0.025)]))
        mix(out, snip, at + 0.05, 1.0)
    return finish_clip(out)


def se_cork(rng):
    out = silence(0.35)
    pop = additive(0.12, sweep(0.025, 380, 900, "lin"), [(1, 1.0, None), (2, 0.2, None)])
    mix(out, shape(pop, perc(0.001, 0.035)), 0, 1.0)
    burst = shape(bandpass(noise(0.05, rng), 1200, 1.5), perc(0.0005, 0.008))
    mix(out, burst, 0, 0.8)
    hiss = shape(bandpass(noise(0.25, rng), 5000, 1.0), lambda t: hump(0.25)(t) * math.exp(-t / 0.08))
    mix(out, hiss, 0.02, 0.25)
    return finish_clip(out, fade_in=0.001)


def se_drum(rng):
    out = silence(0.55)
    f = sweep(0.05, 190, 125)
    mix(out, additive(0.55, f, [(1, 1.0, 0.22), (1.6, 0.35, 0.09), (2.3, 0.15, 0.05)]), 0, 1.0)
    mix(out, shape(bandpass(noise(0.05, rng), 1000, 1.2), perc(0.0005, 0.012)), 0, 0.7)
    return finish_clip(out, fade_in=0.001)


def se_gun(rng):
    out = silence(0.35)
    crack = shape(highpass(noise(0.1, rng), 200), perc(0.0008, 0.016))
    mix(out, crack, 0, 1.0)
    mix(out, additive(0.1, 160, [(1, 1.0, 0.04)]), 0, 0.7)
    mix(out, modes(0.2, [(2250, 1.0, 0.07)]), 0.01, 0.12)
    echo = lowpass(shape(noise(0.08, rng), perc(0.001, 0.015)), 1200)
    mix(out, echo, 0.08, 0.3)
    return finish_clip(out, fade_in=0.001)


def se_bloop(rng):
    tone = additive(0.25, lambda t: 240 * math.exp(math.log(3.2) * min(1, t / 0.12) ** 0.7),
                    [(1, 1.0, None), (2, 0.1, None)])
    return finish_clip(shape(tone, perc(0.006, 0.07)))


def se_sparkle(rng):
    dur = 1.0
    out = silence(dur)
    notes = [96, 98, 100, 103, 105, 108]          # C7 pentatonic, up to C8
    for k in range(24):
        t = 0.75 * (rng.random() ** 1.4)
        f = midi(rng.choice(notes))
        ping = modes(0.25, [(f, 1.0, 0.1), (f * 2.01, 0.2, 0.04)], attack=0.002)
        mix(out, ping, t, rng.uniform(0.3, 0.8) * (1 - t))
    shimmer = additive(0.8, sweep(0.8, 1500, 3000), [(1, 0.12, None)])
    shimmer = shape(shimmer, lambda t: (0.5 + 0.5 * math.sin(TAU * 18 * t)) * hump(0.8)(t))
    mix(out, shimmer, 0, 1.0)
    return finish_clip(out, fade_out=0.1)


def se_wipe(rng):
    out = silence(0.65)
    for at, f0, f1 in ((0.0, 900, 1700), (0.31, 1700, 900)):
        stroke = noise(0.3, rng)
        cloth = lowpass([rng.uniform(0.4, 1.0) for _ in stroke], 60)
        stroke = bandpass([x * c for x, c in zip(stroke, cloth)], sweep(0.3, f0, f1), 0.9)
        mix(out, shape(stroke, hump(0.3, 1.2)), at, 1.0)
    return finish_clip(out)


def se_vending(rng):
    out = silence(0.55)
    for at, s, g in ((0.0, 1.0, 1.0), (0.13, 1.05, 0.45), (0.21, 1.08, 0.2)):
        hit = add(modes(0.3, [(160 * s, 1.0, 0.09), (410 * s, 0.6, 0.06), (730 * s, 0.4, 0.04)]),
                  shape(lowpass(noise(0.05, rng), 1500), perc(0.0005, 0.012)))
        mix(out, hit, at, g)
    return finish_clip(out, fade_in=0.001)


def se_gurgle(rng):
    dur = 1.1
    out = silence(dur)
    stream = shape(lowpass(noise(dur, rng), 900), ar(0.08, dur - 0.35, 0.25))
    mix(out, stream, 0, 0.25)
    for _ in range(42):
        f0 = rng.uniform(350, 1100)
        dec = rng.uniform(0.02, 0.05)
        bub = shape(additive(0.12, lambda t, f0=f0: f0 * (1 + 8 * t), [(1, 1.0, None)]),
                    perc(0.002, dec))
        mix(out, bub, rng.uniform(0.0, 0.9), rng.uniform(0.3, 0.8))
    return finish_clip(out, fade_out=0.06)


def se_dig(rng):
    out = silence(0.85)
    for at in (0.0, 0.42):
        push = [0.0] * ns(0.36)
        for _ in range(70):
            c = ns(rng.uniform(0, 0.3))
            f = rng.uniform(600, 2000)
            g = shape(bandpass(noise(0.006, rng), f, 2), hump(0.006))
            for i, v in enumerate(g):
                if c + i < len(push):
                    push[c + i] += v * rng.uniform(0.5, 1.0)
        crunch = shape(lowpass(noise(0.36, rng), 400), perc(0.01, 0.12))
        push = add(push, [v * 0.8 for v in crunch])
        mix(out, shape(push, ar(0.02, 0.18, 0.16)), at, 1.0)
    return finish_clip(out)


def se_bell(rng):
    f = midi(86)                                   # D6
    out = modes(1.2, [(f, 1.0, 0.55), (f * 1.003, 0.5, 0.5), (f * 2.76, 0.45, 0.22),
                      (f * 5.40, 0.2, 0.1), (f * 8.93, 0.08, 0.05)], attack=0.001)
    return finish_clip(out, fade_in=0.001, fade_out=0.15)


def se_ending_arpeggio(rng):
    out = silence(1.2)
    chord = [60, 64, 67, 72, 76]                  # C4 E4 G4 C5 E5
    for k, m in enumerate(chord):
        f = midi(m)
        note = modes(1.2, [(f, 1.0, 0.6), (f * 2, 0.4, 0.3), (f * 3, 0.15, 0.15)], attack=0.004)
        mix(out, note, k * 0.11, 0.8)
    pad = [0.0] * ns(1.2)
    for m in chord[:3]:
        pad = add(pad, additive(1.2, midi(m), [(1, 0.3, None), (2, 0.05, None)]))
    mix(out, shape(pad, ar(0.4, 0.4, 0.4)), 0, 1.0)
    return finish_clip(out, fade_out=0.15)


def chip(seconds, f):
    tone = additive(seconds, f, [(1, 1.0, None), (2, 0.45, None), (3, 0.3, None), (4, 0.18, None)])
    return lowpass(tone, 5000)


def se_lock_success(rng):
    out = silence(0.8)
    for k, m in enumerate((88, 91)):               # E6, G6
        mix(out, shape(chip(0.07, midi(m)), ar(0.003, 0.06, 0.007)), k * 0.075, 0.7)
    for m in (96, 100):                            # C7 + E7 ringing dyad
        f = midi(m)
        mix(out, modes(0.65, [(f, 1.0, 0.2), (f * 2, 0.2, 0.06)], attack=0.002), 0.15, 0.6)
    return finish_clip(out, fade_out=0.06)


def brass(seconds, f, vibrato=0.0):
    """Saw-like tone whose upper harmonics open up just after the attack."""
    n = ns(seconds)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / SR
        bright = 0.35 + 0.4 * min(1, t / 0.04) - 0.15 * min(1, t / 0.3)
        fi = f * (1 + vibrato * math.sin(TAU * 5.5 * t) * min(1, max(0, (t - 0.15) / 0.2)))
        s = 0.0
        k = 1
        a = 1.0
        while k <= 12 and fi * k < NYQ * 0.9:
            s += a * math.sin(TAU * k * phase) / k
            a *= bright
            k += 1
        out[i] = s
        phase += fi / SR
    return out


def se_fanfare(rng):
    out = silence(1.1)
    for k, m in enumerate((72, 76, 79)):           # C5 E5 G5 pickups
        mix(out, shape(brass(0.1, midi(m)), ar(0.01, 0.07, 0.02)), k * 0.1, 0.8)
    mix(out, shape(brass(0.8, midi(84), 0.006), ar(0.015, 0.5, 0.28)), 0.3, 1.0)   # C6
    for m in (60, 64, 67):
        mix(out, shape(brass(0.8, midi(m)), ar(0.03, 0.45, 0.3)), 0.3, 0.35)
    cym = shape(highpass(noise(0.6, rng), 5000), perc(0.002, 0.2))
    mix(out, cym, 0.3, 0.25)
    return finish_clip(out, fade_out=0.06)


def se_step(rng):
    # A soft, low wooden "tock": a short damped knock with a little scuff of noise.
    out = silence(0.16)
    mix(out, additive(0.16, sweep(0.02, 420, 300), [(1, 1.0, 0.035), (2.7, 0.3, 0.015)]), 0, 1.0)
    mix(out, shape(bandpass(noise(0.03, rng), 2400, 1.5), perc(0.0005, 0.01)), 0, 0.25)
    return finish_clip(out, fade_in=0.001, fade_out=0.03)


CLIPS = [
    ("se", se_item_get), ("se1", se_select), ("se2", se_open), ("se3", se_close),
    ("se4", se_pump), ("se5", se_throw), ("se6", se_cans_hit), ("se7", se_rattle),
    ("se8", se_coin), ("se9", se_power_cut), ("se10", se_paper), ("se11", se_creak),
    ("se12", se_motor), ("se13", se_fan), ("se14", se_squelch), ("se15", se_key_in),
    ("se16", se_click_clack), ("se17", se_shutter), ("se18", se_low_thump),
    ("se19", se_buzzer), ("se20", se_robot), ("se21", se_scissors), ("se22", se_cork),
    ("se23", se_drum), ("se24", se_gun), ("se25", se_bloop), ("se26", se_sparkle),
    ("se27", se_wipe), ("se28", se_vending), ("se29", se_gurgle), ("se30", se_dig),
    ("se31", se_bell), ("se32", se_ending_arpeggio), ("se33", se_lock_success),
    ("se34", se_fanfare), ("step", se_step),
]


# ---------------------------------------------------------------- music instruments

def flute(freq, seconds, rng):
    """Bamboo-flute-like voice: soft attack, breath, vibrato on held notes."""
    rel = 0.07
    n = ns(seconds + rel)
    breath = bandpass(noise(seconds + rel, rng), freq * 2, 1.5)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / SR
        depth = 0.007 * min(1, max(0, (t - 0.12) / 0.2))
        fi = freq * (1 + depth * math.sin(TAU * 5.3 * t))
        s = (math.sin(TAU * phase) + 0.22 * math.sin(TAU * 2 * phase)
             + 0.07 * math.sin(TAU * 3 * phase))
        if t < 0.03:
            a = t / 0.03
        elif t < seconds:
            a = 1.0 - 0.15 * min(1, (t - 0.03) / 0.6)
        else:
            a = (1.0 - 0.15 * min(1, (seconds - 0.03) / 0.6)) * (1 - (t - seconds) / rel)
        chiff = 0.25 * math.exp(-t / 0.02)
        out[i] = a * (s + breath[i] * (0.05 + chiff))
        phase += fi / SR
    return out


def pluck_bass(freq, seconds):
    return additive(seconds, freq, [(1, 1.0, 0.5), (2, 0.45, 0.2), (3, 0.25, 0.12),
                                    (4, 0.12, 0.08), (5, 0.06, 0.05)], attack=0.004)


def taiko(rng):
    body = additive(0.5, sweep(0.06, 120, 72), [(1, 1.0, 0.18), (1.5, 0.2, 0.06)])
    skin = shape(lowpass(noise(0.05, rng), 900), perc(0.001, 0.012))
    return add(body, [v * 0.6 for v in skin])


def rim(rng):
    click = shape(bandpass(noise(0.04, rng), 2200, 1.5), perc(0.0005, 0.008))
    return add(click, modes(0.06, [(950, 0.6, 0.02)]))


def kane(rng):
    return modes(0.25, [(2450, 1.0, 0.07), (3630, 0.6, 0.05), (5210, 0.35, 0.03)], attack=0.001)


def pad_voice(freq, seconds):
    """Warm pad note: three slightly detuned sines, slow rise, long release."""
    rel = 1.2
    tone = add(additive(seconds + rel, freq, [(1, 0.5, None), (2, 0.08, None)]),
               additive(seconds + rel, freq * 1.003, [(1, 0.35, None)]),
               additive(seconds + rel, freq * 0.997, [(1, 0.35, None)]))

    def env(t):
        rise = min(1.0, t / 0.6)
        if t < seconds:
            return rise
        return rise * max(0.0, 1 - (t - seconds) / rel) ** 2
    return shape(tone, env)


def ep_note(freq, seconds):
    """Soft electric-piano tone for the ending melody."""
    tone = additive(seconds + 0.8, freq, [(1, 1.0, 1.2), (2, 0.3, 0.35), (3, 0.08, 0.15)],
                    attack=0.006)
    tine = modes(0.3, [(freq * 7.1, 0.06, 0.04)])
    tone = add(tone, tine)
    return shape(tone, lambda t: 1.0 if t < seconds else max(0.0, 1 - (t - seconds) / 0.8))


def harp(freq):
    return modes(1.0, [(freq, 1.0, 0.45), (freq * 2, 0.3, 0.2), (freq * 3, 0.1, 0.1)], attack=0.003)


def shaker(rng):
    return shape(highpass(noise(0.08, rng), 4500), hump(0.06, 2))


# ---------------------------------------------------------------- music

def festival_loop(rng):
    """Yo-scale (D E G A B) festival tune: flute, plucked bass, taiko, rim and bell."""
    beat = 9600                                   # 137.8 BPM
    beats = 32                                    # 8 bars of 4/4
    song = [0.0] * (beat * beats)
    beat_s = beat / SR

    melody = [  # (beat in bar, length in beats, midi)
        [(0, 1, 81), (1, 0.5, 83), (1.5, 0.5, 81), (2, 1, 79), (3, 1, 76)],
        [(0, 1, 74), (1, 1, 76), (2, 2, 79)],
        [(0, 1, 81), (1, 1, 86), (2, 0.5, 83), (2.5, 0.5, 81), (3, 1, 79)],
        [(0, 1.5, 76), (1.5, 0.5, 79), (2, 2, 81)],
        [(0, 1, 86), (1, 1, 83), (2, 1, 81), (3, 1, 79)],
        [(0, 0.5, 76), (0.5, 0.5, 79), (1, 1, 81), (2, 1, 79), (3, 1, 76)],
        [(0, 1, 74), (1, 0.5, 76), (1.5, 0.5, 79), (2, 1, 81), (3, 0.5, 83), (3.5, 0.5, 81)],
        [(0, 1, 79), (1, 1, 76), (2, 2, 74)],
    ]
    roots = [38, 43, 38, 45, 43, 40, 45, 38]       # D G D A G E A D (bass octave 2)

    for bar, notes in enumerate(melody):
        for b, length, m in notes:
            sig = flute(midi(m), length * beat_s * 0.92, rng)
            mix_loop(song, sig, int((bar * 4 + b) * beat), 0.55)

    for bar, r in enumerate(roots):
        for b, interval in ((0, 0), (1.5, 7), (2, 0), (3, 12)):
            sig = pluck_bass(midi(r + interval), 0.6)
            mix_loop(song, sig, int((bar * 4 + b) * beat), 0.42)

    for bar in range(8):
        base = bar * 4
        for b, g in ((0, 0.55), (1.5, 0.3), (2, 0.45)):
            mix_loop(song, taiko(rng), int((base + b) * beat), g)
        for b in (3, 3.5):
            mix_loop(song, rim(rng), int((base + b) * beat), 0.16)
        if bar % 2 == 1:
            mix_loop(song, rim(rng), int((base + 3.75) * beat), 0.1)
        for b in (1, 3):
            mix_loop(song, kane(rng), int((base + b) * beat), 0.07)
    return normalise(song)


def ending_loop(rng):
    """F major, I-vi-IV-V: pad chords, harp arpeggio, soft bass, electric-piano melody."""
    beat = 18375                                  # 72 BPM
    beats = 16                                    # 4 bars of 4/4
    song = [0.0] * (beat * beats)
    beat_s = beat / SR

    chords = [(53, 57, 60), (53, 57, 62), (53, 58, 62), (52, 55, 60)]   # F, Dm, Bb, C
    bass = [(41, 48), (38, 45), (34, 41), (36, 43)]                     # root, fifth
    melody = [
        [(0, 1.5, 84), (1.5, 0.5, 81), (2, 1, 79), (3, 1, 81)],
        [(0, 2, 77), (2, 1, 74), (3, 1, 77)],
        [(0, 1.5, 79), (1.5, 0.5, 81), (2, 1, 84), (3, 1, 86)],
        [(0, 2, 84), (2, 1, 79), (3, 1, 81)],
    ]

    for bar in range(4):
        start = bar * 4 * beat
        for m in chords[bar]:
            mix_loop(song, pad_voice(midi(m), 4 * beat_s), start, 0.16)
        root, fifth = bass[bar]
        for b, m in ((0, root), (2, fifth)):
            tone = additive(2 * beat_s, midi(m), [(1, 1.0, 1.5), (2, 0.25, 0.5)], attack=0.02)
            tone = shape(tone, ar(0.02, 2 * beat_s - 0.2, 0.18))
            mix_loop(song, tone, start + b * beat, 0.38)
        arp = [chords[bar][0] + 12, chords[bar][1] + 12, chords[bar][2] + 12, chords[bar][1] + 24]
        order = [0, 1, 2, 3, 2, 1, 2, 1]
        for k, idx in enumerate(order):
            mix_loop(song, harp(midi(arp[idx])), start + k * beat // 2, 0.09)
        for b, length, m in melody[bar]:
            mix_loop(song, ep_note(midi(m), length * beat_s * 0.95),
                     start + int(b * beat), 0.32)
        for b in range(4):
            mix_loop(song, shaker(rng), start + b * beat + beat // 2, 0.035)
        kick = shape(additive(0.3, sweep(0.05, 90, 55), [(1, 1.0, 0.1)]), perc(0.004, 0.1))
        mix_loop(song, kick, start, 0.25)
    return normalise(song)


MUSIC = [("bgm", festival_loop), ("ebgm", ending_loop)]


def main(argv):
    out_dir = argv[1] if len(argv) > 1 else DEFAULT_DIR
    out_dir = os.path.normpath(out_dir)
    os.makedirs(out_dir, exist_ok=True)
    for name, make in CLIPS + MUSIC:
        rng = random.Random(f"{SEED}-{name}")
        sig = make(rng)
        path = os.path.join(out_dir, name + ".wav")
        write_wav(path, sig)
        print(f"{path}  {len(sig) / SR:.2f} s")


if __name__ == "__main__":
    main(sys.argv)
