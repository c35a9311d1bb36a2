// The page's sound: plays what the game asks (the module's street_sounds queue) through one
// AudioContext, a gain per group (music, effects) set from the game's decibel levels. Effects
// are one-shot buffer sources, the music one looping source; the game decides what sounds,
// this only plays it.
//
// Clips are MP3 in the module's file system, put there from street-sounds.data once the title is
// painted (fetchClips, from host.js: a first visit's title does not wait for 400 kB it does not
// need to paint), with sounds.json (tools/web/clips.py) saying where each clip lies in its
// decoded MP3: `start` and `length` in samples at `rate` once a decoder
// has cut the encoder's lead, `lead` the samples a decoder that keeps it puts in front,
// `samples` all that was encoded. Playing exactly that stretch makes a loop seamless.
//
// Nothing here holds up the first frame: the context is made once that frame is up (or in a
// first gesture, if one comes sooner), and each clip is decoded when first asked for, the rest
// in the background. Without an audio device, or for a clip that does not decode, the game plays
// on silently after one console message naming the reason.

import { readIfThere } from './bridge.js';
import { unpack } from './module-data.js';

export const SOUNDS_DATA = 'street-sounds.data';

const SILENT_DB = -80;
// An effect asked for before its clip was decoded still plays if it is this late at most.
const LATE_EFFECT_SECONDS = 0.25;

export function gainOf(decibels) {
  return decibels <= SILENT_DB ? 0 : Math.min(1, Math.pow(10, decibels / 20));
}

// Where the clip lies in `buffer` (seconds): whether the decoder cut the lead shows in the
// decoded length.
export function clipWindow(buffer, entry) {
  if (!entry) return { start: 0, end: buffer.duration };
  const keptLead = buffer.duration * entry.rate > entry.samples + entry.lead / 2;
  const start = (entry.start + (keptLead ? entry.lead : 0)) / entry.rate;
  return { start, end: Math.min(buffer.duration, start + entry.length / entry.rate) };
}

// The page's AudioContext, made before anything else once the page runs: a browser's first
// context holds the page's thread for tens of ms (the browser starts its audio service), which is
// better spent while the page still waits for its files than once the title is up. Null until
// asked for; an Error when there is no audio device.
// The rate the clips are made at (tools/make_sounds.py). A context running at it decodes each
// clip at its own size (a 48 kHz one holds it more than twice over, the music loops included),
// and the system resamples the mix for the device; where a browser refuses the rate, the
// device's own is taken.
const CLIP_RATE = 22050;

let earlyContext = null;
export function makeAudioContext() {
  if (earlyContext) return;
  try {
    earlyContext = new AudioContext({ sampleRate: CLIP_RATE });
  } catch {
    try {
      earlyContext = new AudioContext();
    } catch (e) {
      earlyContext = e;
    }
  }
}

export class PageSound {
  // readFile(path): the bytes of a file of the module's file system, or null.
  // clips: {name: path of its MP3}; table: sounds.json (keys relative to sceneDir).
  // Until takeClips() hears they are in, no clip is read.
  constructor({ readFile, clips, table, sceneDir }) {
    this.readFile = readFile;
    this.clips = clips;
    this.table = table || {};
    this.sceneDir = sceneDir;
    this.buffers = new Map(); // name -> Promise of {buffer, window} or null
    this.started = {}; // name -> sources started, for tests
    this.music = ''; // the music the game wants
    this.musicSource = null;
    this.musicPlaying = ''; // the clip the music source plays
    this.levels = { music: 0, effects: 0 };
    this.hidden = false;
    this.ctx = null;
    this.opened = false;
    this.clipsIn = false;
    this.arrival = new Promise((resolve) => (this.arrived = resolve)); // true once the clips are in
    if (!table) this.silent('the scene carries no sounds.json; clips play whole');
    requestAnimationFrame(() => setTimeout(() => this.open(), 0));
  }

  open() {
    if (this.opened) return;
    this.opened = true;
    try {
      if (!earlyContext) makeAudioContext();
      if (earlyContext instanceof Error) throw earlyContext;
      this.ctx = earlyContext;
      this.groups = { music: this.ctx.createGain(), effects: this.ctx.createGain() };
      for (const [group, gain] of Object.entries(this.groups)) {
        gain.gain.value = gainOf(this.levels[group]);
        gain.connect(this.ctx.destination);
      }
    } catch (e) {
      this.ctx = null;
      this.silent(`no audio device (${e.message})`);
      return;
    }
    if (this.hidden) this.ctx.suspend().catch(() => {});
    const music = this.music;
    this.music = '';
    this.setMusic(music);
    this.decodeAll();
  }

  // `coming`: a promise settled once the clips are in the file system (rejected when they
  // cannot be had: the game then plays on silently).
  takeClips(coming) {
    coming.then(
      () => {
        this.clipsIn = true;
        this.arrived(true);
      },
      (e) => {
        this.silent(`the clips could not be loaded (${e.message})`);
        this.arrived(false);
      },
    );
  }

  silent(why) {
    console.warn(`sound: ${why}: the game plays on without it`);
  }

  // The game's commands, oldest first (street_sounds); `effects: false` passes over the clips.
  apply(commands, { effects = true } = {}) {
    for (const c of commands) {
      if (c.k === 'play' && effects) this.play(c.clip);
      else if (c.k === 'music') this.setMusic(c.clip);
      else if (c.k === 'level') this.setLevel(c.group, c.db);
    }
  }

  // In a user gesture's handler: browsers keep audio suspended until one.
  unlock() {
    this.open();
    if (this.ctx && !this.hidden && this.ctx.state === 'suspended') this.ctx.resume().catch(() => {});
  }

  setHidden(hidden) {
    this.hidden = hidden || this.stopped === true;
    if (!this.ctx) return;
    if (hidden) this.ctx.suspend().catch(() => {});
    else this.ctx.resume().catch(() => {});
  }

  // For good: the game is played in another tab.
  stop() {
    this.stopped = true;
    this.setHidden(true);
  }

  setLevel(group, decibels) {
    this.levels[group] = decibels;
    if (this.groups?.[group]) this.groups[group].gain.value = gainOf(decibels);
  }

  clip(name) {
    if (!this.ctx) return Promise.resolve(null);
    let kept = this.buffers.get(name);
    if (!kept) {
      kept = this.decode(name);
      this.buffers.set(name, kept);
    }
    return kept;
  }

  async decode(name) {
    if (!(await this.arrival)) return null;
    const file = this.clips[name];
    const bytes = file && this.readFile(file);
    if (!bytes) {
      this.silent(`the clip ${name} has no file${file ? ' ' + file : ''}`);
      return null;
    }
    try {
      const buffer = await this.ctx.decodeAudioData(bytes.slice().buffer);
      const entry = this.table[file.startsWith(this.sceneDir + '/') ? file.slice(this.sceneDir.length + 1) : file];
      return { buffer, window: clipWindow(buffer, entry) };
    } catch (e) {
      this.silent(`the clip ${name} (${file}) cannot be decoded (${e?.message || e})`);
      return null;
    }
  }

  async decodeAll() {
    for (const name of Object.keys(this.clips)) await this.clip(name);
  }

  async play(name) {
    // An effect answers a tap: heard seconds later, once its clip has arrived, it would answer
    // nothing, so before the clips are in it is skipped (music waits for them: setMusic).
    if (!this.clipsIn) return;
    const askedAt = this.ctx?.currentTime;
    const clip = await this.clip(name);
    if (!clip || this.ctx.currentTime - askedAt > LATE_EFFECT_SECONDS) return;
    const source = this.ctx.createBufferSource();
    source.buffer = clip.buffer;
    source.connect(this.groups.effects);
    source.start(0, clip.window.start, clip.window.end - clip.window.start);
    this.count(name);
  }

  async setMusic(name) {
    this.music = name;
    if (name === this.musicPlaying || !this.ctx) return;
    this.stopMusic();
    if (!name) return;
    const clip = await this.clip(name);
    // Asked for other music while this one decoded, or it started meanwhile.
    if (!clip || this.music !== name || this.musicPlaying === name) return;
    const source = this.ctx.createBufferSource();
    source.buffer = clip.buffer;
    source.loop = true;
    source.loopStart = clip.window.start;
    source.loopEnd = clip.window.end;
    source.connect(this.groups.music);
    source.start(0, clip.window.start);
    this.musicSource = source;
    this.musicPlaying = name;
    this.count(name);
  }

  stopMusic() {
    if (!this.musicSource) return;
    this.musicSource.stop();
    this.musicSource.disconnect();
    this.musicSource = null;
    this.musicPlaying = '';
  }

  count(name) {
    this.started[name] = (this.started[name] || 0) + 1;
  }
}

// The game's sound: the module's clips, played as the game's queue says. The browser lets it
// start in a user gesture's handler; a hidden page suspends it. Its clips come by fetchClips().
export function startSound(api, FS, sceneDir) {
  const table = readIfThere(FS, `${sceneDir}/sounds.json`);
  const sound = new PageSound({
    readFile: (path) => readIfThere(FS, path),
    clips: JSON.parse(api.clips()),
    table: table && JSON.parse(new TextDecoder().decode(table)),
    sceneDir,
  });
  // touchend too: older iPhone Safari lets audio start only there.
  for (const type of ['pointerdown', 'keydown', 'touchend']) window.addEventListener(type, () => sound.unlock(), true);
  document.addEventListener('visibilitychange', () => sound.setHidden(document.hidden));
  window.addEventListener('pagehide', () => sound.setHidden(true));
  window.addEventListener('pageshow', () => sound.setHidden(document.hidden));
  return sound;
}

// Puts street-sounds.data (`bytes`, a promise) into `FS` and lets `sound` play: 38 files put
// where they lie, nothing copied, so one task does it.
export function fetchClips(sound, FS, bytes) {
  sound.takeClips(bytes.then((b) => {
    for (const _ of unpack(FS, b, SOUNDS_DATA));
  }));
}
