// The real game in the page against the native game: the whole story played in the page by the
// headless runner's script language, a save kept across a browser restart, and the screens of
// play at 540 x 960 next to the window's off-screen screenshots.
// Skipped until both the module (build/web) and the native game (build/default) are built.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  launchPersistent, open, settled, tapAt, phone, moduleBuilt, nativeBuilt, runNative, storedKeys,
  storeWith, pageStore, difference, alike, described, sharedBrowser, playScript,
} from './browser.mjs';

const skip = (!moduleBuilt && 'the game module is not built (tools/street web)') || (!nativeBuilt && 'the game is not built');
const shots = process.env.STREET_SHOTS; // a folder for the screenshots, to look at them
const story = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../scripts/story.script'), 'utf8');
const TITLE_CONTINUE = [540, 450]; // the title's つづきから, logical units from the bottom left

const shared = sharedBrowser({ skip });


test("the story played in the page traces as the native runner's and stores the same keys", { skip, timeout: 120000 }, async () => {
  const context = await shared.browser.newContext(phone);
  const { page, errors } = await open(context, shared.server.url);
  // The native runner's default pacing (frames), as `street --headless --script story.script`.
  const shown = await playScript(page, story, { pace: 'frames' });
  assert.equal(shown.error, '');
  const native = runNative(story);
  // What must differ: the page takes no screenshots and says so under each screenshot line,
  // where the native run (given a folder) saves them silently; and the native game ends with
  // a line of its own naming the script's file and that every line passed.
  const pageTrace = shown.trace.split('\n').filter((l) => !/^ {2}screenshot \S+ skipped: no --screenshots folder$/.test(l));
  const nativeTrace = native.trace.replace(/^\S+play\.script: every line passed\n$/m, '').split('\n');
  assert.ok(nativeTrace.length > 900, `${nativeTrace.length} lines`);
  for (let i = 0; i < Math.max(pageTrace.length, nativeTrace.length); ++i)
    assert.equal(pageTrace[i], nativeTrace[i], `trace line ${i + 1} differs`);
  await settled(page);
  await page.evaluate(() => window.street.flush());
  const keys = storedKeys(await pageStore(page));
  assert.match(keys, /doesHaveSaisyo=1/);
  assert.equal(keys, native.keys);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a browser restart keeps the save: the title continues to it', { skip, timeout: 90000 }, async () => {
  const profile = mkdtempSync(join(tmpdir(), 'street-profile-'));
  try {
    // New game, the opening, and the ball in hand: the first steps of the story.
    const toBall = story.slice(0, story.indexOf('# step pump'));
    let context = await launchPersistent(profile, phone);
    let { page, errors } = await open(context, shared.server.url);
    assert.equal((await playScript(page, toBall)).error, '');
    // The copy goes to IndexedDB by itself once the save is made; the browser is then closed
    // as a player would close it, with no flush asked for.
    await page.waitForFunction(() => window.street.copies > 0, null, { polling: 100 });
    await context.close();

    context = await launchPersistent(profile, phone);
    ({ page, errors } = await open(context, shared.server.url));
    const progress = 'expect stored doesHaveBall true\nexpect stored doesHaveConSta true';
    assert.equal((await playScript(page, `expect shown TitleContinue\n${progress}`)).error, '');
    await tapAt(page, ...TITLE_CONTINUE);
    await page.waitForFunction(() => window.street.script('expect view 1\nexpect shown BallI\nexpect hidden Title').passed, null, { timeout: 20000, polling: 100 });
    assert.equal((await playScript(page, progress)).error, '');
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
});

// Each screen: the lines that reach it, from the title of a saved game that holds the ball, the
// drawing pad and the map (or the story up to a step), with no ad banner, and settings of its
// own; most continue to the front street first. The texty ones (the opening story, the new-game
// question, a hint, the ad stand-in, an answer) show whether the page wraps and sets its texts
// as the window does.
const inTown = 'press Item.LoadConSta\nwait 4.1\n';
const screens = [
  ['view', inTown],
  ['close-up', `${inTown}tap BallLook\nexpect shown BallDis`],
  ['memo', `${inTown}tap MemoButton\ntap MemoDraw\nexpect shown DrawP`],
  ['map', `${inTown}tap MapButton\nexpect shown MapI`],
  ['new-game question', 'press PushButtonGStartS\nexpect shown Saisyo'],
  ['opening', 'press PushButtonGStartS\ntap SaisyoYes\nwait 5.5\nexpect shown SOne'],
  ['hint', `${inTown}tap MenuButton\ntap MenuHintButton\ntap HintAWatch\nexpect shown Hint`, ['ads.rewarded.fill=false']],
  ['ad stand-in', `${inTown}tap MenuButton\ntap MenuHintButton\ntap HintAWatch\nexpect shown AdOverlay`],
  // An answer with digits, whose letters are narrower than a full-width em: it fits one line
  // with the face's own widths and needs two with a fixed em metric.
  ['answer', `${inTown}tap MenuButton\ntap MenuHintButton\ntap HintAWatch\ntap HintAnswer\n` +
    'expect text textA "答え:左から5、8、8、5、4に合わせる"', ['ads.rewarded.fill=false'], 'doesHaveKoru'],
];
const saved = ['doesHaveSaisyo', 'doesHaveConSta', 'doesHaveDraw', 'doesHaveMap', 'doesHaveBall'];
// A saved game with every step of the story done up to and including `step`.
const savedThrough = (step) => {
  const steps = [...readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../Assets/Scenes/Street/hints.txt'), 'utf8')
    .matchAll(/^step (doesHave\w+)/gm)].map((m) => m[1]);
  return [...new Set([...saved, ...steps.slice(0, steps.indexOf(step) + 1)])];
};
const noBanner = 'ads.banner.fill=false';

test("the screens of play at 540 x 960 look like the window's", { skip, timeout: 150000 }, async () => {
  const failures = [];
  for (const [name, lines, more = [], step] of screens) {
    const store = storeWith(step ? savedThrough(step) : saved);
    const reach = `${lines}\nwait 1\n`;
    const sets = [noBanner, ...more];
    const reference = runNative(`${reach}screenshot shot.png`, { store, sets }).shots['shot.png'];
    // A profile of its own for each screen: its page has saved nothing yet that it could copy
    // over the saved game put in before the reload.
    const context = await shared.browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
    const { page, errors } = await open(context, shared.server.url, { query: `?${sets.map((x) => `set=${x}`).join('&')}` });
    await pageStore(page, store);
    await page.reload();
    await settled(page);
    assert.equal((await playScript(page, reach)).error, '', name);
    await settled(page);
    const shot = await page.screenshot();
    if (shots) {
      mkdirSync(shots, { recursive: true });
      writeFileSync(join(shots, `${name.replace(/ /g, '-')}-540.png`), shot);
      writeFileSync(join(shots, `${name.replace(/ /g, '-')}-window.png`), reference);
    }
    const measured = await difference(page, reference, shot);
    const said = `${name}: ${described(measured)}`;
    if (process.env.STREET_SHOW_DIFFERENCE) console.log(said);
    if (!alike(measured)) failures.push(said);
    assert.deepEqual(errors, [], name);
    await context.close();
  }
  assert.deepEqual(failures, []);
});
