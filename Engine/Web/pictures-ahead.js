// Pictures made ready ahead of need: while the page is idle, the pictures near what is shown are
// rasterised into the picture cache, and the cache's budget is sized to them.

import { PictureCache, LOGICAL_WIDTH, LOGICAL_HEIGHT } from './painter.js';

// How far ahead the page keeps pictures: what is shown, and what one tap can show.
const KEPT_RANK = 1;
// Idle time a band of a picture is started in, and the work one idle callback does at most
// before it gives the thread back: a band takes a few ms.
const IDLE_SLICE_MS = 6;

const whenIdle = (work) =>
  typeof requestIdleCallback === 'function' ? requestIdleCallback(work, { timeout: 500 }) : setTimeout(() => work(null), 16);

// Rasterises the pictures near what is shown (the module's list, nearest first) while the page
// is idle, a band of a picture at a time so input is never held up, and sizes the picture budget
// to them: the current view, the views one tap away and the overlays, at the canvas's device
// pixels.
export class PicturesAhead {
  constructor(api, pictures, painter) {
    this.api = api;
    this.pictures = pictures;
    this.painter = painter;
    this.queue = [];
    this.stale = false;
    this.pending = 0; // an idle callback is asked for
    this.made = 0; // pictures rasterised ahead
    this.bands = null; // the bands of the picture being made (queue[0])
  }

  // The list shown changed (or the canvas's size): what is near may have too.
  changed() {
    this.stale = true;
    this.later();
  }

  get done() {
    return !this.stale && !this.queue.length && !this.pending && !this.bands;
  }

  later() {
    if (!this.pending) this.pending = whenIdle((deadline) => this.work(deadline));
  }

  refresh() {
    this.stale = false;
    this.bands = null;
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
    const began = performance.now();
    const left = () => Math.min(deadline ? deadline.timeRemaining() : 0, IDLE_SLICE_MS - (performance.now() - began));
    let waiting = false;
    do {
      const p = this.queue[0];
      if (!p) break;
      if (!this.bands) {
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
        this.bands = this.pictures.rasterInBands(p.src, p.w, p.h, p.c);
      }
      const band = this.bands.next();
      if (!band.done) continue;
      this.bands = null;
      if (band.value) this.made++; // not when a paint could not wait for it
      this.queue.shift();
    } while (left() > 0);
    if (this.queue.length || this.stale) {
      if (waiting) setTimeout(() => this.later(), 20);
      else this.later();
    }
  }
}
