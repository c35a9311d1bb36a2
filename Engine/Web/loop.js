// The page's loop: one animation frame when something is due now, a timer when it is due later,
// nothing at all when only input can change the picture; paused while the page is hidden.

// The page's clock in seconds, as the module takes it.
export const now = () => performance.now() / 1000;

// Back to the browser until it has done what waits (input, a frame, the network): what follows
// runs in a task of its own, queued behind the others. (scheduler.yield() would put it ahead of
// them, and the page's frames with them: the progress line would not move.)
export function yieldToBrowser() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

export class Loop {
  // `afterTurn()` runs after each turn and input (the store's copy); `stats` is window.street;
  // `onFirstFrame()` runs once, in the frame that first painted the screen with all its pictures.
  constructor({ api, painter, pictures, ahead, sound, stats, afterTurn, onFirstFrame = () => {} }) {
    Object.assign(this, { api, painter, pictures, ahead, sound, stats, afterTurn, onFirstFrame });
    this.items = [];
    this.listed = false;
    this.dirty = true; // the canvas does not show the current list
    this.waiting = false; // for pictures the current list draws, being made ready
    this.frame = 0;
    this.timer = 0;
    this.paused = document.hidden;
  }

  request() {
    this.stats.idle = false;
    if (this.paused || this.frame) return;
    clearTimeout(this.timer);
    this.timer = 0;
    this.frame = requestAnimationFrame(() => this.turn());
  }

  schedule() {
    this.sound.apply(JSON.parse(this.api.sounds())); // what the turn or the input just asked of the sound
    if (this.paused || this.frame) return;
    clearTimeout(this.timer);
    this.timer = 0;
    const wait = this.api.wait(now());
    if ((this.dirty && !this.waiting) || wait === 0) this.request();
    else if (wait > 0) this.timer = setTimeout(() => this.request(), wait * 1000);
    // Nothing to paint now and every picture in (a timer may be set): what tests wait for.
    this.stats.idle = !this.frame && !this.pictures.loading;
  }

  turn() {
    const { api, stats, pictures } = this;
    const began = performance.now();
    this.frame = 0;
    stats.turns++;
    if (api.turn(now()) || !this.listed) {
      this.listed = true;
      this.items = JSON.parse(api.drawList());
      stats.items = this.items.length;
      this.dirty = true;
      this.ahead.changed();
    }
    // A screen is painted once its pictures are ready, never as a screen with holes: until then
    // the canvas keeps the one before, and a picture made ready paints it (repaint).
    this.waiting = this.dirty && !this.painter.paintIfReady(this.items);
    if (this.dirty && !this.waiting) {
      this.dirty = false;
      stats.paints++;
      // For measurements: when the first frame with all its pictures was painted.
      if (!stats.firstFrameAt && !pictures.loading) {
        stats.firstFrameAt = performance.now();
        this.onFirstFrame();
      }
    }
    this.afterTurn();
    stats.state = 'running';
    this.schedule();
    // For measurements: each frame's own time (the module's turn, the list, the painting).
    stats.onFrame?.(performance.now() - began);
  }

  repaint() {
    this.dirty = true;
    this.waiting = false;
    this.request();
  }

  // The first turn in a task of its own rather than an animation frame: its paint is drawn
  // there and then, so the frame that first shows the game only has it to put on screen.
  async firstTurn() {
    await yieldToBrowser();
    if (this.paused || this.frame) return; // shown again or asked for meanwhile, it paints
    this.turn();
    this.painter.drawNow();
  }

  // Input reached the game: its saves are copied and its next turn planned.
  afterInput() {
    this.afterTurn();
    this.schedule();
  }

  // Hidden: the game pauses and no frame or timer runs; shown again: it carries on.
  setPaused(hidden) {
    if (this.stopped || hidden === this.paused) return false;
    this.paused = hidden;
    this.api.pause(hidden ? 1 : 0, now());
    if (hidden) {
      cancelAnimationFrame(this.frame);
      clearTimeout(this.timer);
      this.frame = this.timer = 0;
    } else {
      this.repaint();
    }
    return true;
  }

  // For good: the game is played in another tab; nothing here runs again.
  stop() {
    this.setPaused(true);
    this.stopped = true;
  }

  // A page hidden from the start tells the game it is paused before its first turn.
  pauseIfHidden() {
    if (this.paused) this.api.pause(1, now());
  }
}

// Follows the page's visibility: `onHidden()` runs each time the page goes to the background.
export function followVisibility(loop, onHidden) {
  const setPaused = (hidden) => loop.setPaused(hidden) && hidden && onHidden();
  document.addEventListener('visibilitychange', () => setPaused(document.hidden));
  window.addEventListener('pagehide', () => setPaused(true));
  window.addEventListener('pageshow', (e) => e.persisted && setPaused(document.hidden));
}

// Resizing the page lays the canvas out again and paints it anew.
export function followResize(loop) {
  window.addEventListener('resize', () => {
    loop.painter.layout();
    loop.ahead.changed();
    loop.repaint();
  });
}
