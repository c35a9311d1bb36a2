// The painter: the module's draw list painted on the page's canvas, and the cache of pictures
// rasterised for it.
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

import { textFamily } from './font.js';

export const LOGICAL_WIDTH = 1080;
export const LOGICAL_HEIGHT = 1920;

const ALIGN = { left: 'left', centre: 'center', center: 'center', right: 'right' };

function css(color, fallback = [255, 255, 255, 255]) {
  const [r, g, b, a] = color || fallback;
  return `rgba(${r},${g},${b},${a / 255})`;
}

function isWhite(color) {
  return !color || (color[0] === 255 && color[1] === 255 && color[2] === 255);
}

// Each picture is rasterised by the browser once per drawn pixel size and tint. What frames draw
// is kept as rasters (canvases, or bitmaps decoded from the encoded form) within the budget,
// least recently drawn first to go; what one tap can show is kept encoded (PNG, a few per cent
// of its pixels' bytes), made while the page is idle and decoded off the page's thread when a
// frame first shows it.
// Pixels a band of a picture rasterised ahead holds: a few ms of a phone's time each. A frame
// that needs a picture no larger rasterises it there and then; a larger one is made in bands,
// each in a task of its own, and the frame waits for it.
const BAND_PIXELS = 300000;
// The encoded form kept of pictures no longer one tap away, beside those that are: a walk back
// decodes them instead of rasterising them again. It lives in the browser's blob store.
const ENCODED_BYTES_SPARE = 16e6;
const ENCODING = 'image/png';

const isThenable = (value) => typeof value?.then === 'function';

function newRaster(width, height) {
  const raster = document.createElement('canvas');
  raster.width = width;
  raster.height = height;
  return raster;
}

// A raster's pixels given back now, not when the collector comes to it.
function release(raster) {
  if (typeof raster.close === 'function') raster.close();
  else raster.width = raster.height = 0;
}

// Back to the browser for a task (what waits, a frame, input), then on.
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// The picture drawn at width x height into `g` (inside whatever clip `g` has), tinted: its
// colours multiplied by `color`'s, its own transparency kept.
function drawPicture(g, image, width, height, color) {
  g.drawImage(image, 0, 0, width, height);
  if (isWhite(color)) return;
  g.globalCompositeOperation = 'multiply';
  g.fillStyle = `rgb(${color.slice(0, 3).join(',')})`;
  g.fillRect(0, 0, width, height);
  g.globalCompositeOperation = 'destination-in';
  g.drawImage(image, 0, 0, width, height);
  g.globalCompositeOperation = 'source-over';
}

export class PictureCache {
  // sceneFiles(file): the file's bytes when the module carries the scene, a promise of them when
  // they come in a later data file, else null (fetched from baseUrl then). onArrival(): a picture
  // a frame waited for is ready.
  constructor(sceneFiles, baseUrl, onArrival) {
    this.sceneFiles = sceneFiles;
    this.baseUrl = baseUrl;
    this.onArrival = onArrival;
    this.images = new Map(); // file -> {image, ready, failed, painted}
    this.rasters = new Map(); // key -> canvas or ImageBitmap, in order of last use
    this.pixels = 0;
    // Until the first list of pictures ahead sets it (PicturesAhead), room for two screens.
    this.budget = 2 * LOGICAL_WIDTH * LOGICAL_HEIGHT;
    this.kept = new Set(); // keys the budget is made for (what is shown): evicted last
    this.encoded = new Map(); // key -> Blob, in order of last use
    this.encodedBytes = 0;
    this.near = new Set(); // keys one tap away: their encoded form is kept
    this.waited = new Map(); // key -> promise: pictures a frame waits for, being made
    this.rasterised = 0;
    this.rasterisedInFrames = 0; // of those, the ones a frame had to make itself, in its own task
    this.rasterisedForFrames = 0; // made in bands, in tasks of their own, for a frame that waited
    this.decoded = 0; // rasters decoded from the encoded form
    this.encodings = 0;
    this.held = false; // while a frame is checked and painted, nothing is dropped
    this.onScreen = new Set(); // keys the last list asked for: never dropped for another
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
      entry = { image: new Image(), ready: false, failed: false, painted: false, url: null };
      this.images.set(file, entry);
      const failed = (why) => {
        entry.failed = true;
        console.error(`the picture ${file} could not be loaded${why ? `: ${why}` : ''}`);
        // A frame that waited for it paints without it.
        if (entry.painted) this.onArrival();
      };
      entry.settled = new Promise((settle) => {
        entry.image.onload = () => {
          entry.ready = true;
          settle();
          // A picture loaded ahead of need makes no frame.
          if (entry.painted) this.onArrival();
        };
        entry.image.onerror = () => {
          failed();
          settle();
        };
        const source = (bytes) => {
          if (this.images.get(file) !== entry) return settle(); // let go meanwhile
          entry.url = bytes ? URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' })) : null;
          entry.image.src = entry.url ?? this.baseUrl + file;
        };
        const bytes = this.sceneFiles(file);
        if (!isThenable(bytes)) source(bytes);
        else
          bytes.then(source, (e) => {
            failed(e.message);
            settle();
          });
      });
    }
    return entry;
  }

  // Lets go of the loaded pictures (each a document of its own in the browser, a few hundred kB)
  // but those of `files` and those a frame or a raster being made waits for: what is kept
  // rasterised or encoded needs its picture no more, and one needed again is loaded again from
  // the module's file system. A picture that failed stays, so it is said once.
  letGoOfImages(files) {
    for (const [file, entry] of this.images) {
      if (files.has(file) || entry.failed || !entry.ready) continue;
      if ([...this.waited.keys()].some((key) => key.startsWith(file + '@'))) continue;
      entry.image.onload = entry.image.onerror = null;
      entry.image.removeAttribute('src');
      if (entry.url) URL.revokeObjectURL(entry.url);
      this.images.delete(file);
    }
  }

  // Settles once the picture's file has arrived or failed, asking for it when not yet asked.
  loaded(file) {
    return this.image(file).settled;
  }

  // The picture at `width` x `height` device pixels tinted by rgb, or null until it arrived;
  // rasterised here if it is not kept. `ahead`: asked for before it is drawn, so its arrival
  // paints nothing.
  raster(file, width, height, color, ahead = false) {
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
    const raster = newRaster(width, height);
    drawPicture(raster.getContext('2d'), entry.image, width, height, color);
    if (!ahead) this.rasterisedInFrames++;
    return this.keep(key, raster);
  }

  // Whether a frame can draw the picture now: its raster is kept (or its file failed: drawn
  // without it). If not, it is made ready for the frame: decoded from its encoded form, or
  // rasterised (here when it is small, else in bands in tasks of their own), and onArrival() says
  // when; a picture whose file has not arrived is asked for, its arrival says so.
  ready(file, width, height, color) {
    const key = PictureCache.key(file, width, height, color);
    if (this.rasters.has(key)) return true;
    const entry = this.image(file);
    entry.painted = true;
    if (entry.failed) return true;
    if (this.waited.has(key)) return false;
    const blob = this.encoded.get(key);
    if (blob) {
      this.wait(key, createImageBitmap(blob).then((bitmap) => {
        this.decoded++;
        this.keep(key, bitmap, false);
      }, () => this.wait(key, this.makeInTasks(file, width, height, color), true)));
      return false;
    }
    if (!entry.ready) return false;
    if (width * height <= BAND_PIXELS) {
      this.raster(file, width, height, color);
      return true;
    }
    this.wait(key, this.makeInTasks(file, width, height, color));
    return false;
  }

  wait(key, making, again = false) {
    if (this.waited.has(key) && !again) return;
    const made = making.finally(() => {
      if (this.waited.get(key) !== made) return;
      this.waited.delete(key);
      this.onArrival();
    });
    this.waited.set(key, made);
  }

  async makeInTasks(file, width, height, color) {
    const bands = this.rasterInBands(file, width, height, color);
    while (!bands.next().done) await nextTask();
    this.rasterisedForFrames++;
  }

  // The same raster made ahead of need a band of rows at a time, one band a call of the
  // iterator's next(), so that a large picture never holds the thread long: each band is drawn
  // and rasterised there and then, and the picture is kept once its last band is in (the
  // iterator's value then). Nothing to do when it is kept already or its file has not arrived
  // (see loaded()). With `keep` false the raster is handed back, not kept.
  *rasterInBands(file, width, height, color, keep = true) {
    const key = PictureCache.key(file, width, height, color);
    const entry = this.image(file);
    if ((keep && this.rasters.has(key)) || !entry.ready) return null;
    const raster = newRaster(width, height);
    const g = raster.getContext('2d');
    const rows = Math.max(1, Math.floor(BAND_PIXELS / width));
    for (let top = 0; top < height; top += rows) {
      const band = Math.min(rows, height - top);
      g.save();
      g.beginPath();
      g.rect(0, top, width, band);
      g.clip();
      drawPicture(g, entry.image, width, height, color);
      g.restore();
      // A canvas draws what it was asked to only when its pixels are needed: reading one makes
      // it rasterise the band now, in this piece, not in the frame that first shows it.
      g.getImageData(0, top, 1, 1);
      yield;
      // A paint that could not wait made it meanwhile.
      if (keep && this.rasters.has(key)) {
        release(raster);
        return null;
      }
    }
    return keep ? this.keep(key, raster) : raster;
  }

  // The encoded form of the picture made ahead of need, in pieces as rasterInBands makes its
  // raster (from the kept raster when there is one), then encoded off the page's thread: the
  // iterator yields the encoding's promise, and is done once the form is kept.
  *encodeInBands(file, width, height, color) {
    const key = PictureCache.key(file, width, height, color);
    if (this.encoded.has(key)) return;
    let source = this.rasters.get(key), own = null;
    if (!source) {
      own = yield* this.rasterInBands(file, width, height, color, false);
      if (!own) return;
      source = own;
    } else if (!(source instanceof HTMLCanvasElement)) {
      own = newRaster(width, height);
      own.getContext('2d').drawImage(source, 0, 0);
      source = own;
    }
    const blob = new Promise((resolve) => source.toBlob(resolve, ENCODING));
    yield blob.then((b) => {
      if (own) release(own);
      if (!b || this.encoded.has(key)) return;
      this.encoded.set(key, b);
      this.encodedBytes += b.size;
      this.encodings++;
      this.trimEncoded();
      this.trim(); // a raster kept only until it was encoded may go now
    });
  }

  keep(key, raster, madeHere = true) {
    const old = this.rasters.get(key);
    if (old) {
      this.pixels -= old.width * old.height;
      release(old);
    }
    this.rasters.set(key, raster);
    this.pixels += raster.width * raster.height;
    if (madeHere) this.rasterised++;
    this.trim(key);
    return raster;
  }

  // Drops the least recently drawn rasters until the budget holds: first those the budget is
  // not made for, then the rest; never `spare` (the one being drawn) nor what the last list
  // draws (made ready for it one by one: dropping one for the next would go round for ever), nor
  // a picture one tap away whose encoded form is not made yet (it is made from the raster, not
  // from the picture again).
  trim(spare = null) {
    if (this.held) return;
    for (const keptToo of [false, true]) {
      for (const [key, old] of this.rasters) {
        if (this.pixels <= this.budget) return;
        if (key === spare || this.onScreen.has(key) || (!keptToo && this.kept.has(key))) continue;
        if (this.near.has(key) && !this.encoded.has(key)) continue;
        this.pixels -= old.width * old.height;
        this.rasters.delete(key);
        release(old);
      }
    }
  }

  // Drops the least recently made encoded forms of pictures no longer near, past the spare room.
  trimEncoded() {
    let spare = 0;
    for (const [key, blob] of this.encoded) if (!this.near.has(key)) spare += blob.size;
    for (const [key, blob] of this.encoded) {
      if (spare <= ENCODED_BYTES_SPARE) return;
      if (this.near.has(key)) continue;
      spare -= blob.size;
      this.encodedBytes -= blob.size;
      this.encoded.delete(key);
    }
  }

  // Pictures a paint asked for that have neither arrived nor failed, or are being made for it.
  get loading() {
    let n = this.waited.size;
    for (const entry of this.images.values()) if (entry.painted && !entry.ready && !entry.failed) n++;
    return n;
  }
}

export class Painter {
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

  // Paints `items` when every picture they draw is ready (PictureCache.ready), else paints
  // nothing and has the missing ones made, to paint once they are: the canvas never shows a
  // screen with holes. True when it painted.
  paintIfReady(items) {
    const pictures = this.pictures;
    pictures.held = true;
    try {
      let all = true;
      pictures.onScreen = new Set();
      for (const item of items) {
        if (item.k !== 'pic') continue;
        const [w, h] = this.devicePixels(item.w, item.h);
        pictures.onScreen.add(PictureCache.key(item.src, w, h, item.c));
        if (!pictures.ready(item.src, w, h, item.c)) all = false;
      }
      if (all) this.paint(items);
      return all;
    } finally {
      pictures.held = false;
      pictures.trim();
    }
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

  // A canvas draws what it was asked to only when its pixels are needed (at the latest when the
  // page is next put on screen): reading one has it drawn now, in this task.
  drawNow() {
    this.g.getImageData(0, 0, 1, 1);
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
    g.font = `${px / u}px ${textFamily()}`;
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
