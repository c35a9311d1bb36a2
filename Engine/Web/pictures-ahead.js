// Pictures made ready ahead of need: while the page is idle, what is shown is rasterised into the
// picture cache and what one tap can show is kept encoded there, and the cache's budget is sized
// to what is shown.

import { PictureCache } from './painter.js';

// How far ahead the page keeps pictures: what is shown (rank 0, rasters) and what one tap can
// show (rank 1, encoded).
const KEPT_RANK = 1;
// Room over what is shown, in its pixels: a view's first frame holds the new view's rasters
// while those of the one before wait to be encoded (Bench/web_measure.mjs reports the most the
// walk held).
const BUDGET_MARGIN = 0.25;
// Idle time a band of a picture is started in, and the work one idle callback does at most
// before it gives the thread back: a band takes a few ms.
const IDLE_SLICE_MS = 6;

const whenIdle = (work) =>
  typeof requestIdleCallback === 'function' ? requestIdleCallback(work, { timeout: 500 }) : setTimeout(() => work(null), 16);

// Makes the pictures near what is shown (the module's list, nearest first) while the page is
// idle, a band of a picture at a time so input is never held up: the rasters of what is shown,
// and the encoded form of what one tap away shows. The picture budget is what is shown (the
// current view and the overlays) at the canvas's device pixels, and a margin.
export class PicturesAhead {
  constructor(api, pictures, painter) {
    this.api = api;
    this.pictures = pictures;
    this.painter = painter;
    this.queue = [];
    this.stale = false;
    this.pending = 0; // an idle callback is asked for
    this.encoding = null; // an encoding under way, off the page's thread
    this.made = 0; // pictures made ahead
    this.pieces = null; // the pieces of the picture being made (queue[0])
  }

  // The list shown changed (or the canvas's size): what is near may have too.
  changed() {
    this.stale = true;
    this.later();
  }

  get done() {
    return !this.stale && !this.queue.length && !this.pending && !this.pieces && !this.encoding;
  }

  later() {
    if (!this.pending && !this.encoding) this.pending = whenIdle((deadline) => this.work(deadline));
  }

  refresh() {
    this.stale = false;
    this.pieces = null;
    const wanted = JSON.parse(this.api.picturesAhead(KEPT_RANK));
    const shown = new Set(), near = new Set();
    let pixels = 0;
    this.queue = [];
    for (const p of wanted) {
      const [w, h] = this.painter.devicePixels(p.w, p.h);
      const key = PictureCache.key(p.src, w, h, p.c);
      if (shown.has(key) || near.has(key)) continue;
      if (p.r === 0) {
        shown.add(key);
        pixels += w * h;
      } else {
        near.add(key);
      }
      this.queue.push({ src: p.src, w, h, c: p.c, shown: p.r === 0 });
    }
    Object.assign(this.pictures, { kept: shown, near, budget: Math.ceil(pixels * (1 + BUDGET_MARGIN)) });
    this.pictures.trimEncoded();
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
    const began = performance.now();
    const left = () => Math.min(deadline ? deadline.timeRemaining() : 0, IDLE_SLICE_MS - (performance.now() - began));
    let waiting = false;
    do {
      const p = this.queue[0];
      if (!p) break;
      if (!this.pieces) {
        const key = PictureCache.key(p.src, p.w, p.h, p.c);
        const entry = this.pictures.image(p.src);
        if (entry.failed || (p.shown ? this.pictures.rasters.has(key) : this.pictures.encoded.has(key))) {
          this.queue.shift();
          continue;
        }
        if (!entry.ready) {
          // Its file is still loading (or comes in a later data file): come back to it.
          waiting = true;
          break;
        }
        this.pieces = p.shown ? this.pictures.rasterInBands(p.src, p.w, p.h, p.c) : this.pictures.encodeInBands(p.src, p.w, p.h, p.c);
      }
      const piece = this.pieces.next();
      if (piece.value && typeof piece.value.then === 'function') {
        // Encoding, off the page's thread: the next piece once it is done.
        this.encoding = piece.value.finally(() => {
          this.encoding = null;
          this.later();
        });
        return;
      }
      if (!piece.done) continue;
      this.pieces = null;
      this.made++;
      this.queue.shift();
    } while (left() > 0);
    if (this.queue.length || this.stale || this.pieces) {
      if (waiting) setTimeout(() => this.later(), 20);
      else this.later();
      return;
    }
    // All made: the pictures themselves are needed no more.
    this.pictures.letGoOfImages(new Set());
  }
}
