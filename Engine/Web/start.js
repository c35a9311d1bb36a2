// The page's start as a list of steps that yield: between two pieces of work the page's thread
// goes back to the browser, which paints, answers taps and reads the network meanwhile, so that
// once the HTML's title picture is up no task of the start holds the thread long. The steps: the
// module (its glue, its compiled wasm), its data put into its file system, the store's copy
// restored, the game started (the module's own pieces: font table, classes, SQLite, store,
// runtime, the scene, the first frame), the canvas made ready, and the first screen's pictures
// rasterised.
//
// What each step cost lands in `window.street.steps` for the measurements (Bench/web_measure.mjs):
// [{ name, ms, tasks, longest, wall }], `ms` the main-thread time of its own pieces, `tasks` how
// many tasks they took, `longest` the longest of them, `wall` from its start to its end (0 for
// the module's pieces, "game: store" and the like, which come and go within the step "game").

import { bindApi, loadModule, readIfThere } from './bridge.js';
import { unpack, LaterFiles, PICTURES_DATA } from './module-data.js';
import { StoreCopy } from './store-copy.js';
import { PictureCache, Painter } from './painter.js';
import { now, yieldToBrowser } from './loop.js';

// Work a task does before it gives the thread back: pieces are a few ms each, so a task ends
// well under the 50 ms at which a phone's input starts to feel held up.
export const SLICE_MS = 8;

const isThenable = (value) => typeof value?.then === 'function';

// Runs `steps` ([{ name, weight, run }]) in order, each from a task of its own, and resolves in
// one. `run()` returns a promise (awaited: the browser works meanwhile), an iterator whose
// next() does one piece of work, or anything else (done at once). Pieces run until the task has
// used its slice, then the thread goes back to the browser. An iterator may yield a promise,
// waited for, or a label naming what its piece did (each label is measured apart, as
// `step: label`), and may have `fraction()` saying how far it has come. `progress(share)` hears
// how far the whole start has come (by the steps' weights); `record` receives the measurements.
export async function runSteps(steps, { progress = () => {}, record = [] } = {}) {
  const total = steps.reduce((sum, s) => sum + s.weight, 0) || 1;
  let done = 0;
  const measure = (name) => {
    let entry = record.find((r) => r.name === name);
    if (!entry) record.push((entry = { name, ms: 0, tasks: 0, longest: 0, wall: 0 }));
    return entry;
  };
  for (const step of steps) {
    await yieldToBrowser();
    const began = performance.now();
    const own = measure(step.name);
    let result = step.run();
    own.ms += performance.now() - began;
    own.tasks++;
    own.longest = Math.max(own.longest, performance.now() - began);
    if (isThenable(result)) result = await result;
    if (typeof result?.next === 'function') {
      const pieces = result;
      let waiting = null;
      for (let finished = false; !finished; ) {
        if (waiting) await waiting;
        await yieldToBrowser(); // a promise that had settled would carry on in the same task
        waiting = null;
        const task = performance.now();
        const spent = new Map(); // label -> ms in this task
        for (let at = task; !finished && !waiting && at - task < SLICE_MS; ) {
          const { value, done: over } = pieces.next();
          const after = performance.now();
          finished = over;
          if (isThenable(value)) waiting = value;
          const label = typeof value === 'string' ? `${step.name}: ${value}` : step.name;
          spent.set(label, (spent.get(label) ?? 0) + after - at);
          performance.measure(label, { start: at, end: after }); // in the browser's own timeline too
          at = after;
        }
        for (const [label, ms] of spent) {
          const entry = measure(label);
          entry.ms += ms;
          entry.tasks++;
          entry.longest = Math.max(entry.longest, ms);
        }
        progress((done + step.weight * Math.min(1, pieces.fraction?.() ?? 0)) / total);
      }
    }
    own.wall = performance.now() - began;
    done += step.weight;
    progress(done / total);
  }
  await yieldToBrowser();
  return record;
}

// A data file of the module (street.data, asked for at once: index.html preloads it), as bytes;
// a clear error naming the file when it cannot be had.
export async function fetchData(url, name) {
  let response;
  try {
    response = await fetch(url);
  } catch (e) {
    throw new Error(`the game's data ${name} could not be loaded (${e.message}): check the network and reload`);
  }
  if (!response.ok) throw new Error(`the game's data ${name} could not be loaded (${response.status} ${response.statusText})`);
  return new Uint8Array(await response.arrayBuffer());
}

// The module's own start, a call a piece: its pieces' names label the measurements. A part of
// it that is over ends the task: the next part's first piece may be a long one.
function* moduleStart(api, settings) {
  if (api.startBegin(settings) !== 0) throw new Error(api.error());
  let done = api.startProgress();
  for (;;) {
    const step = api.startStep(now(), SLICE_MS / 1000);
    if (step < 0) throw new Error(api.error());
    yield api.startPiece();
    if (step === 0) return;
    if (api.startProgress() !== done) {
      done = api.startProgress();
      yield yieldToBrowser();
    }
  }
}

// The first screen's pictures, rasterised ahead of the first paint a band a piece (the first
// paint then only puts them on the canvas).
function* firstPictures(api, painter, pictures) {
  for (const item of JSON.parse(api.drawList())) {
    if (item.k !== 'pic') continue;
    const [w, h] = painter.devicePixels(item.w, item.h);
    if (pictures.has(item.src, w, h, item.c)) continue;
    yield pictures.loaded(item.src);
    yield* pictures.rasterInBands(item.src, w, h, item.c);
  }
}

// Starts the game in steps: resolves to what the page then wires ({ module, api, FS, store,
// pictures, painter, later, served }, served(file) the URL of a module's file, later the
// pictures still to come), or rejects with what
// stopped it, in words for the player.
// `moduleUrl` and `files` as boot() takes them; `settings` the game's KEY=VALUE lines;
// `onArrival()` a picture asked for by a paint has arrived; `onMovedOn()` a copy found the save
// has moved on in another tab; `stats` is window.street; `say(text)`
// tells the player in the notice, `unsay(text)` puts it away if it still says that.
export async function startGame({ canvas, moduleUrl, moduleFactory, files, sceneDir, sceneUrl, settings, stats, say, unsay, progress, onArrival, onMovedOn }) {
  const served = (file) => new URL(files[file] ?? file, new URL(moduleUrl, location.href)).href;
  const data = fetchData(served('street.data'), 'street.data');
  data.catch(() => {}); // told by its step, not as an unhandled rejection meanwhile
  const started = { served };
  const steps = [
    {
      name: 'module',
      weight: 60,
      run: async () => {
        started.module = await loadModule(moduleUrl, moduleFactory, {
          locateFile: served,
          print: (line) => console.log(line),
          printErr: (line) => console.warn(line),
          // The module's runtime (its static data made) starts in a task of its own, not in the
          // one that made its instance.
          preRun: [(module) => {
            module.addRunDependency('a task of its own');
            yieldToBrowser().then(() => module.removeRunDependency('a task of its own'));
          }],
        });
        started.api = bindApi(started.module);
        started.FS = started.module.FS;
        stats.wasmBytes = () => started.module.HEAP8.length; // for measurements: the module's memory
      },
    },
    {
      name: 'data',
      weight: 10,
      run: async () => {
        // The pictures the title does not draw come after its first paint (host.js fetches them).
        started.later = new LaterFiles(PICTURES_DATA, started.FS, () => fetchData(served(PICTURES_DATA), PICTURES_DATA));
        return unpack(started.FS, await data, 'street.data', started.later.paths);
      },
    },
    {
      name: 'store copy',
      weight: 2,
      run: async () => {
        started.store = await StoreCopy.open(started.FS, started.api.storePath(), { say, unsay, stats, onMovedOn });
        stats.flush = () => started.store.flush();
      },
    },
    {
      name: 'game',
      weight: 18,
      run: () => Object.assign(moduleStart(started.api, settings), { fraction: () => started.api.startProgress() }),
    },
    {
      name: 'saves',
      weight: 1,
      run: async () => {
        await started.store.keepDamaged();
        started.store.copyIfSaved(started.api.saves());
      },
    },
    {
      name: 'canvas',
      weight: 1,
      run: () => {
        const { api, FS, later } = started;
        const sceneFile = (file) => {
          const path = `${sceneDir}/${file}`;
          return later.has(path) ? later.fetch().then(() => readIfThere(FS, path)) : readIfThere(FS, path);
        };
        started.pictures = new PictureCache(sceneFile, sceneUrl, onArrival);
        started.painter = new Painter(canvas, started.pictures, api);
        // A canvas's first paint sets it up (its pixels, its layer): done here, under the title's
        // picture, not in the first frame.
        started.painter.paint([]);
        started.painter.drawNow();
      },
    },
    { name: 'first pictures', weight: 8, run: () => firstPictures(started.api, started.painter, started.pictures) },
  ];
  stats.steps = [];
  await runSteps(steps, { progress, record: stats.steps });
  return started;
}
