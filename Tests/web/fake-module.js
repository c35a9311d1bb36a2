// A stand-in for the game's wasm module with the same exports and a two-object scene: a
// background and a button. A tap on the button counts, saves the count, shows a panel and
// flashes for a quarter second; a second later a note under it goes (a delayed step); back
// closes the panel, and with nothing open asks to leave. Its store is a JSON file: anything
// else is damaged and is moved aside as the real store does.

const STORE = '/data/progress.sqlite3';
const BUTTON = { x: 290, y: 860, w: 500, h: 200 }; // logical, origin bottom-left
const FLASH_SECONDS = 0.25;
const NOTE_SECONDS = 1.0;

class MemoryFS {
  constructor() {
    this.files = new Map();
  }
  readFile(path) {
    const data = this.files.get(path);
    if (!data) throw new Error(`ENOENT ${path}`);
    return new Uint8Array(data);
  }
  writeFile(path, data) {
    this.files.set(path, typeof data === 'string' ? new TextEncoder().encode(data) : new Uint8Array(data));
  }
  unlink(path) {
    if (!this.files.delete(path)) throw new Error(`ENOENT ${path}`);
  }
  rename(from, to) {
    this.files.set(to, this.readFile(from));
    this.files.delete(from);
  }
  readdir(dir) {
    const names = ['.', '..'];
    for (const path of this.files.keys()) if (path.startsWith(dir + '/')) names.push(path.slice(dir.length + 1));
    return names;
  }
  mkdirTree() {}
}

export default async function createStreetModule() {
  const FS = new MemoryFS();
  const heap = new ArrayBuffer(1 << 16);
  let top = 16;
  const game = {
    settings: '',
    taps: 0,
    open: false,
    flashUntil: -1,
    noteUntil: -1,
    saves: 0,
    pauses: [],
    pointers: [],
    down: null,
    changed: true,
    error: '',
    log: [],
  };
  globalThis.fakeGame = game;

  const inButton = (x, y) => x >= BUTTON.x && x < BUTTON.x + BUTTON.w && y >= BUTTON.y && y < BUTTON.y + BUTTON.h;
  const save = () => {
    FS.writeFile(STORE, JSON.stringify({ taps: game.taps }));
    game.saves++;
  };
  const flipped = (r) => ({ x: r.x, y: 1920 - r.y - r.h, w: r.w, h: r.h });

  // The start in pieces, as the real module's: here the store, then a scene with nothing to load.
  const readStore = (now) => {
    let text = null;
    try {
      text = new TextDecoder().decode(FS.readFile(STORE));
    } catch {}
    if (text !== null) {
      try {
        game.taps = JSON.parse(text).taps | 0;
      } catch {
        const aside = `${STORE}.damaged-${Math.round(now * 1000)}`;
        FS.rename(STORE, aside);
        game.log.push(`progress store ${STORE}: damaged; kept the damaged file as ${aside}`);
      }
    }
  };
  const startPieces = [['store', readStore], ['scene', () => {}]];
  const start = { next: -1, piece: '' };

  const exports = {
    street_start_begin(settings) {
      game.settings = settings;
      Object.assign(start, { next: 0, piece: 'settings' });
      return 0;
    },
    street_start_step(now) {
      if (start.next < 0 || start.next >= startPieces.length) return -1;
      const [piece, run] = startPieces[start.next++];
      start.piece = piece;
      run(now);
      return start.next === startPieces.length ? 0 : 1;
    },
    street_start_piece: () => start.piece,
    street_start_progress: () => Math.max(0, start.next) / startPieces.length,
    street_start(settings, now) {
      exports.street_start_begin(settings);
      let step;
      while ((step = exports.street_start_step(now)) > 0);
      return step === 0 ? 0 : 1;
    },
    street_error: () => game.error,
    street_wait(now) {
      if (game.changed || now < game.flashUntil) return 0;
      if (now < game.noteUntil) return game.noteUntil - now;
      return -1;
    },
    street_turn(now) {
      let changed = game.changed;
      if (game.flashUntil >= 0 && now >= game.flashUntil) (game.flashUntil = -1), (changed = true);
      if (game.noteUntil >= 0 && now >= game.noteUntil) (game.noteUntil = -1), (changed = true);
      if (game.flashUntil >= 0) changed = true;
      game.changed = false;
      return changed ? 1 : 0;
    },
    street_pointer(kind, x, y, now) {
      game.pointers.push([kind, x, y]);
      if (kind === 0) game.down = inButton(x, y);
      if (kind === 2 && game.down && inButton(x, y)) {
        game.taps++;
        game.open = true;
        game.flashUntil = now + FLASH_SECONDS;
        game.noteUntil = now + NOTE_SECONDS;
        game.changed = true;
        save();
      }
      if (kind === 2) game.down = null;
    },
    street_back() {
      if (!game.open) return 2;
      game.open = false;
      game.changed = true;
      return 1;
    },
    street_pause(paused) {
      game.pauses.push(paused);
    },
    street_draw_list() {
      const items = [
        { k: 'fill', x: 0, y: 0, w: 1080, h: 1920, c: [240, 230, 210, 255] },
        { k: 'pic', ...flipped(BUTTON), src: 'button.svg', c: game.flashUntil >= 0 ? [255, 200, 200, 255] : [255, 255, 255, 255] },
        { k: 'text', ...flipped(BUTTON), lines: [`タップ ${game.taps}`], size: 72, lh: 104, asc: 84, align: 'centre', c: [43, 33, 24, 255] },
      ];
      if (game.noteUntil >= 0) items.push({ k: 'text', x: 0, y: 1100, w: 1080, h: 100, lines: ['かぞえた'], size: 56, lh: 80, asc: 65, align: 'centre', c: [43, 33, 24, 255] });
      if (game.open) {
        items.push({ k: 'push', x: 140, y: 200, w: 800, h: 400 });
        items.push({ k: 'fill', x: 0, y: 0, w: 1080, h: 1920, c: [60, 120, 200, 255] });
        items.push({ k: 'text', x: 140, y: 200, w: 800, h: 400, lines: ['ひらいた', 'もどる で とじる'], size: 64, lh: 92, asc: 74, align: 'left', c: [255, 255, 255, 255] });
        items.push({ k: 'pop' });
      }
      return JSON.stringify(items);
    },
    street_pictures_ahead: () => JSON.stringify([{ src: 'button.svg', w: BUTTON.w, h: BUTTON.h, c: [255, 255, 255, 255], r: 0 }]),
    street_canvas_pixels: () => 0,
    street_saves: () => game.saves,
    street_store_path: () => STORE,
    street_run_script: () => 1,
    street_trace: () => '',
    street_sounds: () => '[]',
    street_clips: () => '{}',
  };

  return {
    FS,
    HEAPU8: new Uint8Array(heap),
    HEAP32: new Int32Array(heap),
    _malloc(n) {
      const at = top;
      top += (n + 7) & ~7;
      return at;
    },
    _free() {},
    cwrap(name) {
      const f = exports[name];
      if (!f) throw new Error(`no export ${name}`);
      return f;
    },
  };
}
