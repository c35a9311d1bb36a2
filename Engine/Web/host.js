// The page's host for the game's wasm module: it starts the game, paints the draw list on a
// canvas, feeds it pointer, back and visibility events, sleeps when nothing is due, and keeps
// the store's file in IndexedDB across reloads.
//
// The module's draw list is JSON, in drawing order, rectangles in logical units (1080 x 1920)
// with y growing downwards:
//   {"k":"fill",   x,y,w,h, c:[r,g,b,a]}
//   {"k":"pic",    x,y,w,h, src:"pictures/a.svg", c:[r,g,b,a], opaque}   c tints (multiplies) it
//   {"k":"glyph",  x,y,w,h, lines:["7"], size, lh, asc, tc:[r,g,b,a], c}   c: the fill under it
//   {"k":"text",   x,y,w,h, lines:[...], size, lh, asc, align:"left|centre|right", c}
//                  lh: a line's step to the next, asc: its baseline below the line's top
//   {"k":"canvas", x,y,w,h, id, v}                                       v: its pixels' version
//   {"k":"push",   x,y,w,h} / {"k":"pop"}                                clip rectangles, nested
//
// window.street is the page's state for tests and measurements: besides the counters, state and
// idle, `firstFrameAt` is the performance.now() of the first frame painted with all its
// pictures, `onFrame(ms)` (when set) hears each frame's own time, `wasmBytes()` the module's memory,
// `sound` the page's sound (sound.js: its context, group gains and sources started per clip).
// `font` is 'game' once the game's own font is loaded, 'system' when the page fell back.
// `pictures` is the picture cache (`rasterisedInFrames`: pictures a paint had to rasterise
// itself), `ahead` what rasterises pictures ahead of need (`done` when nothing is left to do).

import { PageSound } from './sound.js';

export const LOGICAL_WIDTH = 1080;
export const LOGICAL_HEIGHT = 1920;
// The system's face, for a page whose own font could not be loaded.
const SYSTEM_FONT_FAMILY = '"Noto Sans CJK JP", "Noto Sans JP", sans-serif';
// The page's own font: a subset of the window's face holding the characters the game shows.
const GAME_FONT_NAME = 'Street Noto Sans CJK JP';
let fontFamily = SYSTEM_FONT_FAMILY;
const DB_NAME = 'street';
const DB_FILES = 'files';
const STORE_KEY = 'progress';

// --- the module's C interface ------------------------------------------------------------

function bindApi(module) {
  const c = (name, ret, args) => module.cwrap(name, ret, args);
  const pixelsOf = c('street_canvas_pixels', 'number', ['number', 'number', 'number']);
  return {
    start: c('street_start', 'number', ['string', 'number']),
    error: c('street_error', 'string', []),
    wait: c('street_wait', 'number', ['number']),
    turn: c('street_turn', 'number', ['number']),
    pointer: c('street_pointer', null, ['number', 'number', 'number', 'number']),
    back: c('street_back', 'number', ['number']),
    pause: c('street_pause', null, ['number', 'number']),
    drawList: c('street_draw_list', 'string', []),
    picturesAhead: c('street_pictures_ahead', 'string', ['number']),
    saves: c('street_saves', 'number', []),
    storePath: c('street_store_path', 'string', []),
    runScript: c('street_run_script', 'number', ['string', 'number']),
    trace: c('street_trace', 'string', []),
    sounds: c('street_sounds', 'string', []),
    clips: c('street_clips', 'string', []),
    canvasPixels(id) {
      const out = module._malloc(8);
      try {
        const at = pixelsOf(id, out, out + 4);
        const width = module.HEAP32[out >> 2], height = module.HEAP32[(out >> 2) + 1];
        if (!at || width <= 0 || height <= 0) return null;
        return { width, height, rgba: module.HEAPU8.subarray(at, at + width * height * 4) };
      } finally {
        module._free(out);
      }
    },
  };
}

// Loads the module's glue script: an ES module exporting its factory, or a classic script that
// defines the factory `factoryName` on the window.
async function loadModule(url, factoryName, options) {
  const source = await (await fetch(url)).text();
  if (/\bexport\s+default\b/.test(source)) {
    const factory = (await import(new URL(url, location.href).href)).default;
    return factory(options);
  }
  await new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = url;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`cannot load the game module ${url}`));
    document.head.appendChild(script);
  });
  if (typeof window[factoryName] !== 'function') throw new Error(`${url} defines no ${factoryName}`);
  return window[factoryName](options);
}

// --- the store's copy in IndexedDB --------------------------------------------------------

function openDb() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(DB_FILES);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function dbRequest(db, mode, act) {
  return new Promise((resolve, reject) => {
    const tx = db.transaction(DB_FILES, mode);
    const request = act(tx.objectStore(DB_FILES));
    tx.oncomplete = () => resolve(request.result);
    tx.onerror = tx.onabort = () => reject(tx.error);
  });
}

// The store is SQLite: what a commit wrote may still sit in the write-ahead log beside the
// file, so the file and its log are copied together, and restored together.
const LOG_SUFFIX = '-wal';

function readIfThere(FS, path) {
  try {
    return FS.readFile(path);
  } catch {
    return null;
  }
}

function dirOf(path) {
  return path.slice(0, path.lastIndexOf('/')) || '/';
}

// --- the painter ---------------------------------------------------------------------------

const ALIGN = { left: 'left', centre: 'center', center: 'center', right: 'right' };

function css(color, fallback = [255, 255, 255, 255]) {
  const [r, g, b, a] = color || fallback;
  return `rgba(${r},${g},${b},${a / 255})`;
}

function isWhite(color) {
  return !color || (color[0] === 255 && color[1] === 255 && color[2] === 255);
}

// Each picture is rasterised by the browser once per drawn pixel size and tint, and kept
// while it fits the budget (least recently drawn ones go first).
class PictureCache {
  // sceneFiles(file): the file's bytes when the module carries the scene, else null (fetched
  // from baseUrl then).
  constructor(sceneFiles, baseUrl, onArrival) {
    this.sceneFiles = sceneFiles;
    this.baseUrl = baseUrl;
    this.onArrival = onArrival;
    this.images = new Map(); // file -> {image, ready, failed, painted}
    this.rasters = new Map(); // key -> canvas, in order of last use
    this.pixels = 0;
    // Until the first list of pictures ahead sets it (PicturesAhead), room for two screens.
    this.budget = 2 * LOGICAL_WIDTH * LOGICAL_HEIGHT;
    this.kept = new Set(); // keys the budget is made for: evicted last
    this.rasterised = 0;
    this.rasterisedInFrames = 0; // of those, the ones a paint had to make itself
  }

  static key(file, width, height, color) {
    const tint = isWhite(color) ? '' : color.slice(0, 3).join(',');
    return `${file}@${width}x${height}${tint && '*' + tint}`;
  }

  has(file, width, height, color) {
    return this.rasters.has(PictureCache.key(file, width, height, color));
  }

  image(file) {
    let entry = this.images.get(file);
    if (!entry) {
      entry = { image: new Image(), ready: false, failed: false, painted: false };
      entry.image.onload = () => {
        entry.ready = true;
        // A picture loaded ahead of need makes no frame.
        if (entry.painted) this.onArrival();
      };
      entry.image.onerror = () => {
        entry.failed = true;
        console.error(`the picture ${file} could not be loaded`);
      };
      const bytes = this.sceneFiles(file);
      entry.image.src = bytes ? URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' })) : this.baseUrl + file;
      this.images.set(file, entry);
    }
    return entry;
  }

  // Whether every picture `items` draws has arrived (or failed), asking for those not yet asked.
  arrived(items) {
    let all = true;
    for (const item of items) {
      if (item.k !== 'pic') continue;
      const entry = this.image(item.src);
      entry.painted = true;
      if (!entry.ready && !entry.failed) all = false;
    }
    return all;
  }

  // The picture at `width` x `height` device pixels tinted by rgb, or null until it arrived.
  // `ahead`: asked for before it is drawn, so its arrival paints nothing.
  raster(file, width, height, color, ahead = false) {
    const tint = isWhite(color) ? '' : color.slice(0, 3).join(',');
    const key = PictureCache.key(file, width, height, color);
    const kept = this.rasters.get(key);
    if (kept) {
      this.rasters.delete(key);
      this.rasters.set(key, kept);
      return kept;
    }
    const entry = this.image(file);
    if (!ahead) entry.painted = true;
    if (!entry.ready) return null;
    const raster = document.createElement('canvas');
    raster.width = width;
    raster.height = height;
    const g = raster.getContext('2d');
    g.drawImage(entry.image, 0, 0, width, height);
    if (tint) {
      g.globalCompositeOperation = 'multiply';
      g.fillStyle = `rgb(${tint})`;
      g.fillRect(0, 0, width, height);
      g.globalCompositeOperation = 'destination-in';
      g.drawImage(entry.image, 0, 0, width, height);
    }
    this.rasters.set(key, raster);
    this.pixels += width * height;
    this.rasterised++;
    if (!ahead) this.rasterisedInFrames++;
    this.trim(key);
    return raster;
  }

  // Drops the least recently drawn rasters until the budget holds: first those the budget is
  // not made for, then the rest; never `spare` (the one being drawn).
  trim(spare = null) {
    for (const keptToo of [false, true]) {
      for (const [key, old] of this.rasters) {
        if (this.pixels <= this.budget) return;
        if (key === spare || (!keptToo && this.kept.has(key))) continue;
        this.pixels -= old.width * old.height;
        this.rasters.delete(key);
      }
    }
  }

  // Pictures a paint asked for that have neither arrived nor failed.
  get loading() {
    let n = 0;
    for (const entry of this.images.values()) if (entry.painted && !entry.ready && !entry.failed) n++;
    return n;
  }
}

class Painter {
  constructor(canvas, pictures, api) {
    this.canvas = canvas;
    this.g = canvas.getContext('2d');
    this.pictures = pictures;
    this.api = api;
    this.canvasRasters = new Map(); // canvas id -> offscreen canvas
    this.layout();
  }

  // Fits the logical screen into the canvas, centred (letterbox); the page's style keeps the
  // canvas inside the screen's safe area.
  layout() {
    const ratio = window.devicePixelRatio || 1;
    const box = this.canvas.getBoundingClientRect();
    const width = Math.max(1, box.width), height = Math.max(1, box.height);
    this.scale = Math.min(width / LOGICAL_WIDTH, height / LOGICAL_HEIGHT);
    this.left = (width - LOGICAL_WIDTH * this.scale) / 2;
    this.top = (height - LOGICAL_HEIGHT * this.scale) / 2;
    this.box = box;
    this.ratio = ratio;
    this.canvas.width = Math.round(box.width * ratio);
    this.canvas.height = Math.round(box.height * ratio);
    // One logical unit in device pixels; pictures go through at whole device pixels.
    this.unit = this.scale * ratio;
  }

  // The device pixels a picture drawn w x h logical units is rasterised at.
  devicePixels(w, h) {
    return [Math.max(1, Math.round(w * this.unit)), Math.max(1, Math.round(h * this.unit))];
  }

  // The logical point (origin bottom-left) under a client position, or null off the screen.
  toLogical(clientX, clientY) {
    const x = (clientX - this.box.left - this.left) / this.scale;
    const y = LOGICAL_HEIGHT - (clientY - this.box.top - this.top) / this.scale;
    const inside = x >= 0 && x < LOGICAL_WIDTH && y >= 0 && y < LOGICAL_HEIGHT;
    return { x, y, inside };
  }

  paint(items) {
    const g = this.g;
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.fillStyle = '#000';
    g.fillRect(0, 0, this.canvas.width, this.canvas.height);
    const u = this.unit;
    g.setTransform(u, 0, 0, u, this.left * this.ratio, this.top * this.ratio);
    g.save();
    g.beginPath();
    g.rect(0, 0, LOGICAL_WIDTH, LOGICAL_HEIGHT);
    g.clip();
    for (const item of items) this.draw(item);
    g.restore();
  }

  draw(item) {
    const g = this.g;
    const { x, y, w, h } = item;
    switch (item.k) {
      case 'fill':
        g.fillStyle = css(item.c);
        g.fillRect(x, y, w, h);
        break;
      case 'pic': {
        // Whole device pixels, so the raster lands on the pixel grid as drawn.
        const [px, py] = this.devicePixels(w, h);
        const raster = this.pictures.raster(item.src, px, py, item.c);
        if (!raster) break;
        g.globalAlpha = item.c ? item.c[3] / 255 : 1;
        g.drawImage(raster, x, y, w, h);
        g.globalAlpha = 1;
        break;
      }
      case 'glyph':
        if (item.c && item.c[3] > 0) {
          g.fillStyle = css(item.c);
          g.fillRect(x, y, w, h);
        }
        this.lines(item, item.tc, item.size, item.lh, item.asc, 'centre');
        break;
      case 'text':
        this.lines(item, item.c, item.size, item.lh, item.asc, item.align);
        break;
      case 'canvas': {
        let kept = this.canvasRasters.get(item.id);
        if (!kept || kept.version !== item.v) {
          const pixels = this.api.canvasPixels(item.id);
          if (!pixels) break;
          if (!kept || kept.raster.width !== pixels.width || kept.raster.height !== pixels.height) {
            kept = { raster: document.createElement('canvas') };
            kept.raster.width = pixels.width;
            kept.raster.height = pixels.height;
            this.canvasRasters.set(item.id, kept);
          }
          const copy = new ImageData(new Uint8ClampedArray(pixels.rgba), pixels.width, pixels.height);
          kept.raster.getContext('2d').putImageData(copy, 0, 0);
          kept.version = item.v;
        }
        g.drawImage(kept.raster, x, y, w, h);
        break;
      }
      case 'push':
        g.save();
        g.beginPath();
        g.rect(x, y, w, h);
        g.clip();
        break;
      case 'pop':
        g.restore();
        break;
      default:
        console.warn(`draw list: unknown item ${JSON.stringify(item)}`);
    }
  }

  // The lines as the game wrapped them, one below the other, the block centred in the height,
  // as the window's text renderer sets them: each line's box is `lh` tall (the font's line skip)
  // with its baseline `asc` (the font's ascent) below the box's top, both from the table of the
  // window's face that the module measures by. Like the window, it rounds in device pixels: the
  // font size, the line step and the ascent to whole pixels (the ascent up), the box's edges to
  // the nearest, so a block sits on the very pixel rows the window's does.
  lines(item, color, size, lineHeight, ascent, align) {
    const g = this.g;
    const lines = item.lines || [];
    const u = this.unit, oy = this.top * this.ratio;
    const px = Math.max(4, Math.round(size * u));
    const step = Math.max(1, Math.round(lineHeight * u));
    const rise = Math.ceil((ascent / size) * px - 1e-4);
    const top = Math.round(item.y * u + oy), bottom = Math.round((item.y + item.h) * u + oy);
    let baseline = top + Math.trunc((bottom - top - step * lines.length) / 2) + rise;
    g.font = `${px / u}px ${fontFamily}`;
    g.fillStyle = css(color, [0, 0, 0, 255]);
    g.textAlign = ALIGN[align] || 'center';
    g.textBaseline = 'alphabetic';
    const x = g.textAlign === 'left' ? item.x : g.textAlign === 'right' ? item.x + item.w : item.x + item.w / 2;
    for (const line of lines) {
      g.fillText(line, x, (baseline - oy) / u);
      baseline += step;
    }
  }
}

// --- pictures made ready ahead ------------------------------------------------------------

// How far ahead the page keeps pictures: what is shown, and what one tap can show.
const KEPT_RANK = 1;
// Idle time a picture is started in: rasterising one takes a few ms.
const IDLE_SLICE_MS = 6;

const whenIdle = (work) =>
  typeof requestIdleCallback === 'function' ? requestIdleCallback(work, { timeout: 500 }) : setTimeout(() => work(null), 16);

// Rasterises the pictures near what is shown (the module's list, nearest first) while the page
// is idle, a picture at a time so input is never held up, and sizes the picture budget to them:
// the current view, the views one tap away and the overlays, at the canvas's device pixels.
class PicturesAhead {
  constructor(api, pictures, painter) {
    this.api = api;
    this.pictures = pictures;
    this.painter = painter;
    this.queue = [];
    this.stale = false;
    this.pending = 0; // an idle callback is asked for
    this.made = 0; // pictures rasterised ahead
  }

  // The list shown changed (or the canvas's size): what is near may have too.
  changed() {
    this.stale = true;
    this.later();
  }

  get done() {
    return !this.stale && !this.queue.length && !this.pending;
  }

  later() {
    if (!this.pending) this.pending = whenIdle((deadline) => this.work(deadline));
  }

  refresh() {
    this.stale = false;
    const wanted = JSON.parse(this.api.picturesAhead(KEPT_RANK));
    const kept = new Set();
    let pixels = 0;
    this.queue = [];
    for (const p of wanted) {
      const [w, h] = this.painter.devicePixels(p.w, p.h);
      const key = PictureCache.key(p.src, w, h, p.c);
      if (kept.has(key)) continue;
      kept.add(key);
      pixels += w * h;
      this.queue.push({ src: p.src, w, h, c: p.c });
    }
    this.pictures.kept = kept;
    this.pictures.budget = Math.max(pixels, LOGICAL_WIDTH * LOGICAL_HEIGHT * this.painter.unit * this.painter.unit);
    this.pictures.trim();
  }

  work(deadline) {
    this.pending = 0;
    // What is shown comes first: its files load before any picture ahead starts to.
    if (this.pictures.loading) {
      setTimeout(() => this.later(), 20);
      return;
    }
    if (this.stale) this.refresh();
    const left = () => (deadline ? deadline.timeRemaining() : 0);
    let waiting = false;
    do {
      const p = this.queue[0];
      if (!p) break;
      if (this.pictures.has(p.src, p.w, p.h, p.c)) {
        this.queue.shift();
        continue;
      }
      const entry = this.pictures.image(p.src);
      if (entry.failed) {
        this.queue.shift();
        continue;
      }
      if (!entry.ready) {
        // Its file is still loading: come back to it.
        waiting = true;
        break;
      }
      this.pictures.raster(p.src, p.w, p.h, p.c, true);
      this.made++;
      this.queue.shift();
    } while (left() > IDLE_SLICE_MS);
    if (this.queue.length || this.stale) {
      if (waiting) setTimeout(() => this.later(), 20);
      else this.later();
    }
  }
}

// --- the game on the page ------------------------------------------------------------------

// Settings from `?set=KEY=VALUE&set=...`, as the window's --set lines.
export function settingsFromQuery(search) {
  return new URLSearchParams(search).getAll('set').filter((s) => s.includes('=')).join('\n');
}

// Loads the game's font (the window's face, subset at build time) for the canvas; texts are
// painted only after this settles. A font that cannot load is said once, and the texts fall
// back to the system's face. Resolves to 'game' or 'system'.
export async function loadGameFont(url) {
  if (!url) return 'system';
  try {
    const face = new FontFace(GAME_FONT_NAME, `url(${new URL(url, location.href).href})`);
    await face.load();
    document.fonts.add(face);
    fontFamily = `"${GAME_FONT_NAME}", ${SYSTEM_FONT_FAMILY}`;
    return 'game';
  } catch (e) {
    fontFamily = SYSTEM_FONT_FAMILY;
    console.error(`the game's font ${url} could not be loaded (${e.message || e}): texts use the system's Noto Sans CJK JP`);
    return 'system';
  }
}

export async function boot({ canvas, notice, moduleUrl, moduleFactory, sceneDir, sceneUrl, fontUrl }) {
  const stats = { turns: 0, paints: 0, copies: 0, state: 'loading', message: '' };
  window.street = stats;
  const say = (text) => {
    stats.message = text;
    notice.textContent = text;
    notice.hidden = false;
  };
  const fail = (why) => {
    stats.state = 'failed';
    console.error(why);
    say(`ゲームを始められませんでした: ${why}`);
  };

  const fontLoaded = loadGameFont(fontUrl).then((font) => (stats.font = font));
  let module;
  try {
    module = await loadModule(moduleUrl, moduleFactory, {
      locateFile: (file) => new URL(file, new URL(moduleUrl, location.href)).href,
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
    });
  } catch (e) {
    fail(e.message);
    return;
  }
  const api = bindApi(module);
  // For measurements: the bytes of the module's memory.
  stats.wasmBytes = () => module.HEAP8.length;
  const FS = module.FS;
  const storePath = api.storePath();
  const db = await openDb();

  // Restore the store's file before the game opens it.
  const record = await dbRequest(db, 'readonly', (s) => s.get(STORE_KEY));
  FS.mkdirTree(dirOf(storePath));
  if (record !== undefined) {
    if (record && record.file instanceof Uint8Array) {
      FS.writeFile(storePath, record.file);
      if (record.log instanceof Uint8Array) FS.writeFile(storePath + LOG_SUFFIX, record.log);
    } else {
      // Not even a copy of a file: keep it for a look, as a damaged file is kept.
      await setAside(`${STORE_KEY}.damaged-${stamp()}`, record);
    }
  }

  // Keeps a damaged copy under its own key, and drops it as the copy of the progress.
  async function setAside(key, value) {
    await dbRequest(db, 'readwrite', (s) => {
      s.delete(STORE_KEY);
      return s.put(value, key);
    });
    say('保存データが壊れていたため、別の名前で残して新しく始めました。');
    console.warn(`the saved progress was damaged; kept it in IndexedDB as ${key}`);
  }

  // Copies go one after the other, so an older copy never lands after a newer one.
  let copying = Promise.resolve();
  let copiedSaves = 0;
  const copyStore = () => {
    const file = readIfThere(FS, storePath);
    if (!file) return copying;
    const value = { file, log: readIfThere(FS, storePath + LOG_SUFFIX), copied: Date.now() };
    copying = copying
      .then(() => dbRequest(db, 'readwrite', (s) => s.put(value, STORE_KEY)))
      .then(() => stats.copies++, (e) => console.error(`the progress could not be copied: ${e}`));
    return copying;
  };
  const copyIfSaved = () => {
    const saves = api.saves();
    if (saves !== copiedSaves) {
      copiedSaves = saves;
      copyStore();
    }
  };
  stats.flush = () => copying;

  const now = () => performance.now() / 1000;
  if (api.start(settingsFromQuery(location.search), now()) !== 0) {
    fail(api.error());
    return;
  }
  // A damaged file was moved aside by the store: keep its bytes in IndexedDB, off the module.
  const dir = dirOf(storePath), base = storePath.slice(dir.length + 1);
  for (const name of FS.readdir(dir)) {
    if (!name.startsWith(`${base}.damaged-`) || name.endsWith(LOG_SUFFIX)) continue;
    const path = `${dir}/${name}`;
    await setAside(`${STORE_KEY}.damaged-${stamp()}`, { file: FS.readFile(path), log: readIfThere(FS, path + LOG_SUFFIX) });
    FS.unlink(path);
    if (readIfThere(FS, path + LOG_SUFFIX)) FS.unlink(path + LOG_SUFFIX);
    copiedSaves = -1;
  }
  copyIfSaved();

  const pictures = new PictureCache((file) => readIfThere(FS, `${sceneDir}/${file}`), sceneUrl, () => repaint());
  const painter = new Painter(canvas, pictures, api);
  const ahead = new PicturesAhead(api, pictures, painter);
  stats.pictures = pictures;
  stats.ahead = ahead;
  let items = [], listed = false;
  let dirty = true; // the canvas does not show the current list

  const sound = startSound(api, FS, sceneDir);
  stats.sound = sound;

  // The loop: one animation frame when something is due now, a timer when it is due later,
  // nothing at all when only input can change the picture.
  let frame = 0, timer = 0, paused = document.hidden;
  function request() {
    stats.idle = false;
    if (paused || frame) return;
    clearTimeout(timer);
    timer = 0;
    frame = requestAnimationFrame(turn);
  }
  function schedule() {
    sound.apply(JSON.parse(api.sounds())); // what the turn or the input just asked of the sound
    if (paused || frame) return;
    clearTimeout(timer);
    timer = 0;
    const wait = api.wait(now());
    if (dirty || wait === 0) request();
    else if (wait > 0) timer = setTimeout(request, wait * 1000);
    // Nothing to paint now and every picture in (a timer may be set): what tests wait for.
    stats.idle = !frame && !pictures.loading;
  }
  function turn() {
    const began = performance.now();
    frame = 0;
    stats.turns++;
    if (api.turn(now()) || !listed) {
      listed = true;
      items = JSON.parse(api.drawList());
      stats.items = items.length;
      dirty = true;
      ahead.changed();
    }
    // The first screen is painted once its pictures are in, never as a screen with holes.
    if (dirty && (stats.firstFrameAt || pictures.arrived(items))) {
      dirty = false;
      painter.paint(items);
      stats.paints++;
      // For measurements: when the first frame with all its pictures was painted.
      if (!stats.firstFrameAt && !pictures.loading) stats.firstFrameAt = performance.now();
    }
    copyIfSaved();
    stats.state = 'running';
    schedule();
    // For measurements: each frame's own time (the module's turn, the list, the painting).
    stats.onFrame?.(performance.now() - began);
  }
  const repaint = () => {
    dirty = true;
    request();
  };

  // For tests and for a look from the console: plays lines of the headless runner's script
  // language against the running game (`expect shown TitleStart`), by default paced as the
  // window is, or `{ pace: 'frames' }` as the headless runner is by default. What the lines
  // changed is then painted, and a save they made is copied as a player's would be.
  stats.script = (text, { pace = 'window' } = {}) => {
    const passed = api.runScript(text, pace === 'window' ? 1 : 0) === 0;
    // The lines ran in no time: their effects would all sound at once, so only the music and
    // the levels they leave are played.
    sound.apply(JSON.parse(api.sounds()), { effects: false });
    copyIfSaved();
    repaint();
    return { passed, trace: api.trace(), error: passed ? '' : api.error() };
  };

  // Pointer and touch: one finger (or the mouse) at a time, in logical units.
  let finger = null;
  const onPointer = (kind) => (e) => {
    if (kind === 0) {
      if (finger !== null || !e.isPrimary) return;
      const at = painter.toLogical(e.clientX, e.clientY);
      if (!at.inside) return;
      finger = e.pointerId;
      canvas.setPointerCapture?.(e.pointerId);
      api.pointer(0, at.x, at.y, now());
    } else {
      if (e.pointerId !== finger) return;
      const at = painter.toLogical(e.clientX, e.clientY);
      const x = Math.min(Math.max(at.x, 0), LOGICAL_WIDTH - 1), y = Math.min(Math.max(at.y, 0), LOGICAL_HEIGHT - 1);
      api.pointer(kind, x, y, now());
      if (kind === 2) finger = null;
    }
    e.preventDefault();
    copyIfSaved();
    schedule();
  };
  canvas.addEventListener('pointerdown', onPointer(0));
  canvas.addEventListener('pointermove', onPointer(1));
  canvas.addEventListener('pointerup', onPointer(2));
  canvas.addEventListener('pointercancel', onPointer(2));

  // Back: Escape, or the browser's back gesture, which pops the entry the page pushed. A
  // reload stands on that entry already and pushes none. `first` remembers whether the tab had
  // nothing before the game: then there is no earlier page to leave to.
  if (!history.state || history.state.street !== 'game') {
    const first = history.length === 1;
    history.replaceState({ street: 'outside', first }, '');
    history.pushState({ street: 'game', first }, '');
  }
  const firstInTab = !!history.state.first;
  // Leaving a tab that holds only the game: the back gesture already stands on the page's
  // first entry, so one more back leaves the tab as the browser does; Escape can only ask the
  // browser to close the tab, which it refuses to a tab the player opened. Either way the
  // player is told, and the game carries on until they do.
  let onFirstEntry = false;
  const leaveTab = (fromHistory) => {
    if (fromHistory) {
      onFirstEntry = true;
      say('もう一度戻るとゲームを終わります。');
      return;
    }
    window.close();
    say('ゲームを終わるには、このタブを閉じてください。');
  };
  // The player played on from the first entry: the game's own entry comes back, so the next
  // back gesture closes what they open instead of leaving.
  const backToGameEntry = () => {
    if (!onFirstEntry) return;
    onFirstEntry = false;
    notice.hidden = true;
    history.pushState({ street: 'game', first: true }, '');
  };
  canvas.addEventListener('pointerdown', backToGameEntry);
  const back = (fromHistory) => {
    if (onFirstEntry && !fromHistory) backToGameEntry();
    const result = api.back(now());
    copyIfSaved();
    schedule();
    if (result === 2 && firstInTab) {
      leaveTab(fromHistory);
    } else if (result === 2) {
      stats.state = 'left';
      // Leave for real: past the page's own entry to whatever came before it.
      history.go(fromHistory ? -1 : -2);
    } else if (fromHistory) {
      history.pushState({ street: 'game', first: firstInTab }, '');
    }
    return result;
  };
  window.addEventListener('popstate', (e) => {
    if (stats.state === 'left' || (e.state && e.state.street === 'game')) return;
    back(true);
  });
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    back(false);
  });

  // Hidden: the game pauses and its store is copied; shown again: it carries on.
  const setPaused = (hidden) => {
    if (hidden === paused) return;
    paused = hidden;
    api.pause(hidden ? 1 : 0, now());
    if (hidden) {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
      frame = timer = 0;
      copyStore();
    } else {
      repaint();
    }
  };
  document.addEventListener('visibilitychange', () => setPaused(document.hidden));
  window.addEventListener('pagehide', () => setPaused(true));
  window.addEventListener('pageshow', (e) => e.persisted && setPaused(document.hidden));

  window.addEventListener('resize', () => {
    painter.layout();
    ahead.changed();
    repaint();
  });

  if (paused) api.pause(1, now());
  await fontLoaded;
  request();
}

// The game's sound: the module's clips, played as the game's queue says. The browser lets it
// start in a user gesture's handler; a hidden page suspends it.
function startSound(api, FS, sceneDir) {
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

function stamp() {
  return new Date().toISOString().replace(/[:.]/g, '-');
}
