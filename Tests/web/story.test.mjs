// The wasm module under Node: the story played through street_run_script must pass every line
// and leave the same stored keys as the native headless runner, read from the store's main
// file alone (the file the page copies to IndexedDB), and ask the same of the sound.
// Run with: node --no-experimental-fetch --test Tests/web/   (after building build/web and build/default)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { unpack } from '../../Engine/Web/module-data.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(import.meta.url);
const createStreet = require(path.join(root, 'build/web/street.js'));
const moduleData = readFileSync(path.join(root, 'build/web/street.data'));
const storyPath = path.join(root, 'Tests/scripts/story.script');
const scratch = mkdtempSync(path.join(tmpdir(), 'street-web-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));

// The module with its data in its file system, as the page unpacks it (a copy each: the file
// system keeps the bytes it is given).
async function createModule() {
  const m = await createStreet({ print: () => {}, printErr: () => {}, locateFile: (f) => path.join(root, 'build/web', f) });
  for (const _ of unpack(m.FS, new Uint8Array(moduleData))) {
  }
  return m;
}

async function startGame(settings = '') {
  const m = await createModule();
  const api = {
    start: m.cwrap('street_start', 'number', ['string', 'number']),
    error: m.cwrap('street_error', 'string', []),
    runScript: m.cwrap('street_run_script', 'number', ['string', 'number']),
    trace: m.cwrap('street_trace', 'string', []),
    sounds: () => JSON.parse(m.UTF8ToString(m._street_sounds())),
    storePath: m.cwrap('street_store_path', 'string', []),
    saves: m.cwrap('street_saves', 'number', []),
    drawList: () => JSON.parse(m.UTF8ToString(m._street_draw_list())),
    pointer: m.cwrap('street_pointer', null, ['number', 'number', 'number', 'number']),
    turn: m.cwrap('street_turn', 'number', ['number']),
    wait: m.cwrap('street_wait', 'number', ['number']),
  };
  return { m, api, started: api.start(settings, 0) };
}

function storedKeys(dbFile, contents) {
  if (contents) writeFileSync(dbFile, contents);
  return execFileSync('sqlite3', [dbFile, 'select key,value from progress order by key'], { encoding: 'utf8' });
}

let native;
function nativeStory() {
  if (native === undefined) {
    const db = path.join(scratch, 'native.db'), soundLog = path.join(scratch, 'native-sounds.txt');
    execFileSync(path.join(root, 'build/default/street'),
      ['--headless', '--script', storyPath, '--store', db, '--sound-log', soundLog], { stdio: 'ignore' });
    native = { keys: storedKeys(db), sounds: readFileSync(soundLog, 'utf8').split('\n').filter(Boolean) };
  }
  return native;
}

// The page's sound commands as the native runner's --sound-log writes them.
const soundLine = (c) =>
  c.k === 'play' ? `play ${c.clip}` : c.k === 'music' ? (c.clip ? `music ${c.clip}` : 'music') : `level ${c.group} ${c.db}`;

for (const [pacing, paceWindow] of [['frames', 0], ['window', 1]]) {
  test(`the story plays to the end with the native runner's stored keys (${pacing} pacing)`, async () => {
    const { m, api, started } = await startGame();
    assert.equal(started, 0, api.error());
    const failed = api.runScript(readFileSync(storyPath, 'utf8'), paceWindow);
    assert.equal(failed, 0, `${api.error()}\n${api.trace().split('\n').slice(-15).join('\n')}`);
    assert.ok(api.saves() > 0);
    // Only the main file, as the page copies it: a save left in a side file would be lost.
    const copy = path.join(scratch, `web-${pacing}.db`);
    writeFileSync(copy, m.FS.readFile(api.storePath()));
    const keys = storedKeys(copy);
    assert.notEqual(keys, '');
    assert.equal(keys, nativeStory().keys);
    // Every clip, music change and level the native runner recorded, in its order.
    const sounds = api.sounds().map(soundLine);
    assert.ok(sounds.includes('music bgm') && sounds.includes('music ebgm'), sounds.slice(0, 5).join('\n'));
    assert.deepEqual(sounds, nativeStory().sounds);
    assert.deepEqual(api.sounds(), [], 'the queue is empty once taken');
  });
}

test('a script that fails names its line; a scene that cannot load stops the start', async () => {
  const { api, started } = await startGame();
  assert.equal(started, 0, api.error());
  assert.equal(api.runScript('wait 1\nexpect shown NoSuchObject\n', 0), 1);
  assert.match(api.error(), /^script:2: expect shown NoSuchObject: /);

  const broken = await startGame('scene=/scene/missing.scene');
  assert.equal(broken.started, 1);
  assert.match(broken.api.error(), /missing\.scene/);
  assert.equal(broken.api.runScript('wait 1\n', 0), 1);
});

test("settings from the page's address that fail are skipped and told; the others apply and the save stays the page's", async () => {
  const cases = [
    { lines: 'volume', told: 'URLの設定の1個を無視しました\\n（volume）' },
    { lines: 'ads.rewarded.fill=maybe', told: 'URLの設定の1個を無視しました\\n（ads.rewarded.fill）' },
    { lines: 'store=/tmp/elsewhere.sqlite3\nads.rewarded.fill=false', told: 'URLの設定の1個を無視しました\\n（store）' },
    { lines: 'store=\nnosuch=1\nstore=/store', told: 'URLの設定の3個を無視しました\\n（store ほか）' },
  ];
  for (const c of cases) {
    const { api, started } = await startGame(c.lines);
    assert.equal(started, 0, `${c.lines}: ${api.error()}`);
    assert.equal(api.runScript(`expect text Notice "${c.told}"\n`, 0), 0, `${c.lines}: ${api.error()}`);
    assert.equal(api.storePath(), '/store/progress.sqlite3', c.lines);
  }
  // The lines that are right still apply: here a scene that is not there.
  const { api, started } = await startGame('nosuch=1\nscene=/scene/missing.scene');
  assert.equal(started, 1);
  assert.match(api.error(), /missing\.scene/);
});

test('the start in steps: short pieces in order, the game street_start makes, and a broken scene fails at its piece', async () => {
  const whole = await startGame();
  assert.equal(whole.started, 0, whole.api.error());
  const inSteps = async (settings) => {
    const m = await createModule();
    const step = m.cwrap('street_start_step', 'number', ['number', 'number']);
    const piece = m.cwrap('street_start_piece', 'string', []);
    const progress = m.cwrap('street_start_progress', 'number', []);
    assert.equal(m.ccall('street_start_begin', 'number', ['string'], [settings]), 0);
    const pieces = [];
    let result, done = 0;
    // A moment's budget: each call does one piece.
    while ((result = step(0, 1e-9)) === 1) {
      if (pieces.at(-1) !== piece()) pieces.push(piece());
      assert.ok(progress() >= done && progress() < 1, `progress ${progress()} after ${done}`);
      done = progress();
    }
    return { m, result, pieces, last: piece(), error: m.UTF8ToString(m._street_error()) };
  };
  const started = await inSteps('');
  assert.equal(started.result, 0, started.error);
  assert.deepEqual(started.pieces, ['font table', 'classes', 'SQLite', 'store', 'runtime', 'scene']);
  assert.equal(started.m._street_start_progress(), 1);
  assert.deepEqual(JSON.parse(started.m.UTF8ToString(started.m._street_draw_list())), whole.api.drawList());
  assert.equal(started.m.ccall('street_run_script', 'number', ['string', 'number'], ['press PushButtonGStartS\nwait 5.5\n', 0]), 0);

  const broken = await inSteps('scene=/scene/missing.scene');
  assert.equal(broken.result, -1);
  assert.equal(broken.last, 'scene');
  const once = await startGame('scene=/scene/missing.scene');
  assert.equal(broken.error, once.api.error());
  assert.match(broken.error, /missing\.scene/);
});

// The clips come after the start (street-sounds.data, once the title is painted): one not there
// yet is taken, one that is there and is no MP3 stops the start, named.
test("the scene's clips are the module's MP3s: a broken one stops the start, named; one still to come does not", async () => {
  const { m } = await startGame();
  m.FS.mkdirTree('/scene/sounds');
  m.FS.writeFile('/scene/sounds/broken.mp3', 'RIFF, not an MP3');
  m.FS.writeFile('/scene/sounds/good.mp3', new Uint8Array([0xff, 0xfb, 0x90, 0x00]));
  m.FS.writeFile('/scene/probe.scene', 'sound good sounds/good.wav\nsound coming sounds/coming.wav\nsound broken sounds/broken.wav\nRoot\n');
  assert.equal(m.ccall('street_start', 'number', ['string', 'number'], ['scene=/scene/probe.scene', 0]), 1);
  const error = m.UTF8ToString(m._street_error());
  assert.match(error, /probe\.scene:3: sound broken: file \/scene\/sounds\/broken\.mp3 is not an MP3 sound/);
  assert.doesNotMatch(error, /sound (good|coming):/);
});

test('the title as the draw list shows it: a tap on the shown はじめから starts the opening', async () => {
  const { api, started } = await startGame();
  assert.equal(started, 0, api.error());
  assert.equal(api.turn(0), 1, 'the first turn paints');
  const items = api.drawList();
  let depth = 0;
  for (const item of items) {
    assert.ok(['fill', 'pic', 'glyph', 'text', 'canvas', 'push', 'pop'].includes(item.k), item.k);
    depth += item.k === 'push' ? 1 : item.k === 'pop' ? -1 : 0;
    assert.ok(depth >= 0);
  }
  assert.equal(depth, 0, 'every clip is closed');
  const start = items.find((i) => (i.k === 'text' || i.k === 'glyph') && i.lines.join('') === 'はじめから');
  assert.ok(start, 'the title shows はじめから');
  // The list's y grows downwards; input takes logical units with y growing upwards.
  const x = start.x + start.w / 2;
  const y = 1920 - (start.y + start.h / 2);
  api.pointer(0, x, y, 1);
  api.pointer(2, x, y, 1.1);
  // The idle title sleeps until input; the opening then runs on its own clock.
  for (let now = 1.1; now < 8; now += api.wait(now) >= 0 ? Math.max(api.wait(now), 1 / 60) : 1) api.turn(now);
  assert.equal(api.runScript('expect shown SOne\n', 0), 0, api.error());
});

// A reload: the page writes its copy of the store's file before the game starts.
test('a copy of the store put back before the start carries on; a damaged one is set aside', async () => {
  const first = await startGame();
  assert.equal(first.api.runScript('press PushButtonGStartS\nwait 5.5\n', 0), 0, first.api.error());
  const saved = first.m.FS.readFile(first.api.storePath());
  const keysBefore = storedKeys(path.join(scratch, 'before.db'), saved);
  assert.notEqual(keysBefore, '');

  for (const [copy, damaged] of [[saved, false], [new TextEncoder().encode('not a store at all'.repeat(300)), true]]) {
    const m = await createModule();
    m.FS.writeFile('/store/progress.sqlite3', copy);
    assert.equal(m.ccall('street_start', 'number', ['string', 'number'], ['', 0]), 0);
    const kept = m.FS.readdir('/store').filter((f) => f.includes('damaged'));
    const keys = storedKeys(path.join(scratch, `after-${damaged}.db`), m.FS.readFile('/store/progress.sqlite3'));
    assert.equal(keys, damaged ? '' : keysBefore);
    assert.equal(kept.length, damaged ? 1 : 0, kept.join(' '));
  }
});

test('the memo pad: a stroke shows in the canvas pixels at the height it was drawn, top row first, from its press on', async () => {
  const db = path.join(scratch, 'memo.db');
  execFileSync('sqlite3', [db, `CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK (value IN (0, 1)));
    INSERT INTO progress VALUES ('doesHaveConSta', 1), ('doesHaveDraw', 1);`]);
  const m = await createModule();
  m.FS.writeFile('/store/progress.sqlite3', readFileSync(db));
  const run = (script) => m.ccall('street_run_script', 'number', ['string', 'number'], [script, 0]);
  assert.equal(m.ccall('street_start', 'number', ['string', 'number'], ['', 0]), 0);
  const open = 'press Item.LoadConSta\nwait 4.1\ntap MemoButton\ntap MemoDraw\nexpect shown DrawP\nwait 0.02\n';
  assert.equal(run(open + 'drag 240 700 840 700 12\nwait 0.1\n'), 0, m.UTF8ToString(m._street_error()));

  const canvas = JSON.parse(m.UTF8ToString(m._street_draw_list())).find((i) => i.k === 'canvas');
  assert.ok(canvas, 'the pad shows its canvas');
  const size = m._malloc(8);
  const pixels = m._street_canvas_pixels(canvas.id, size, size + 4);
  const [w, h] = [m.getValue(size, 'i32'), m.getValue(size + 4, 'i32')];
  m._free(size);
  assert.ok(pixels && w > 0 && h > 0);
  const rgba = m.HEAPU8.subarray(pixels, pixels + w * h * 4);
  // Ink in a row: pixels of the middle of the stroke that differ from the sheet's corner.
  const inkIn = (row) => {
    let n = 0;
    for (let x = 0; x < w; ++x)
      for (let c = 0; c < 3; ++c) if (rgba[(row * w + x) * 4 + c] !== rgba[c]) { ++n; break; }
    return n;
  };
  const row = Math.round((1920 - 700 - canvas.y) * (h / canvas.h));
  assert.ok(inkIn(row) > w / 4, `the stroke at logical y 700 is on row ${row} of ${h}`);
  assert.equal(inkIn(h - 1 - row), 0, 'nothing on the mirrored row');
  // The press is at x 240 and the first move at x 290: the stroke's first leg is drawn.
  const inkAt = (x) => {
    const i = (row * w + Math.round((x - canvas.x) * (w / canvas.w))) * 4;
    return [0, 1, 2].some((c) => rgba[i + c] !== rgba[c]);
  };
  for (const x of [240, 250, 265, 280, 290]) assert.ok(inkAt(x), `ink at x ${x}`);
});
