// Two tabs of the game in one browser profile share one save: one tab plays and saves, the
// other says the game is open elsewhere and may take it over; a tab the save has moved on from
// never rolls it back, whatever the browser offers (Web Locks, only a BroadcastChannel, or
// neither). Against the stand-in module (fake-module.js: a tap on its button counts and saves).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { open, settled, tapAt, phone, serve, launchPersistent, pageStore } from './browser.mjs';

const BUTTON_CENTRE = [540, 960];
// On the game's button, above the overlay's own (which sits just below the screen's middle).
const BUTTON_TOP_LEFT = [300, 1055];
const ELSEWHERE = 'このゲームは別のタブで開いています';

let server;
before(async () => (server = await serve({ fake: true })));
after(() => server?.close());

// Two pages of one persistent profile, the browser's Web Locks and BroadcastChannel taken away
// first as `without` says; `play(context)` runs with them, and the profile goes after.
async function withProfile(without, play) {
  const profile = mkdtempSync(join(tmpdir(), 'street-tabs-'));
  const context = await launchPersistent(profile, phone);
  try {
    await context.addInitScript((names) => {
      for (const name of names) {
        if (name === 'locks') Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined, configurable: true });
        else Object.defineProperty(window, name, { value: undefined, configurable: true, writable: true });
      }
    }, without);
    await play(context);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const taps = (page) => page.evaluate(() => globalThis.fakeGame?.taps ?? null);
const stored = async (page) => JSON.parse((await pageStore(page))?.toString() ?? 'null')?.taps ?? null;
const state = (page) => page.evaluate(() => window.street.state);
const overlay = (page) => page.evaluate(() => {
  const element = document.getElementById('elsewhere');
  return element.hidden ? '' : `${element.querySelector('p').textContent} / ${element.querySelector('button').textContent}`;
});
const shown = `${ELSEWHERE} / ここで遊ぶ`;

async function tap(page, times = 1) {
  for (let i = 0; i < times; i++) await tapAt(page, ...BUTTON_CENTRE);
  await page.evaluate(() => window.street.flush?.());
}

// The page as if the player had switched away from it, as a phone does with a tab left behind.
const hide = (page) =>
  page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });

// A tab that reloads itself (taking the game back) is settled once it runs again.
async function untilRunning(page) {
  await page.waitForFunction(() => window.street?.state === 'running', null, { timeout: 20000, polling: 100 });
  await settled(page);
}

const ways = [
  { name: 'Web Locks', without: [] },
  { name: 'a BroadcastChannel only', without: ['locks'] },
];

for (const way of ways) {
  test(`with ${way.name}: a second tab waits, an old tab left behind or closed takes nothing back, and taking over moves the game`, { timeout: 90000 }, () =>
    withProfile(way.without, async (context) => {
      const a = await open(context, server.url);
      await tap(a.page, 5);

      // B opens while A plays: it says so and starts no game of its own.
      const b = await open(context, server.url);
      assert.equal(await state(b.page), 'elsewhere');
      assert.equal(await overlay(b.page), shown);
      assert.equal(await taps(b.page), null, 'no game runs behind the overlay');
      await tapAt(b.page, ...BUTTON_TOP_LEFT); // a tap meant for the game reaches only the overlay
      assert.equal(await overlay(b.page), shown);

      // A plays on; B is hidden, then closed: the save stays A's.
      await tap(a.page, 2);
      await hide(b.page);
      await b.page.close();
      assert.equal(await stored(a.page), 7);
      await tap(a.page);
      assert.equal(await stored(a.page), 8, 'A still saves');

      // C takes over: it restores A's latest, and A stops and says so.
      const c = await open(context, server.url);
      await c.page.click('#elsewhere button');
      await untilRunning(c.page);
      assert.equal(await taps(c.page), 8, 'the taken-over tab plays on from the latest save');
      await a.page.waitForFunction(() => window.street.state === 'elsewhere', null, { timeout: 5000, polling: 50 });
      assert.equal(await overlay(a.page), shown);
      await tap(c.page);
      await tapAt(a.page, ...BUTTON_TOP_LEFT); // reaches the overlay, not A's game
      await hide(a.page); // A's copy when hidden writes nothing
      assert.equal(await stored(c.page), 9);
      assert.equal(await taps(a.page), 8, 'A plays no more');

      // A takes it back: it reloads with the save as it stands, and C stops.
      await a.page.click('#elsewhere button');
      await untilRunning(a.page);
      assert.equal(await taps(a.page), 9);
      await c.page.waitForFunction(() => window.street.state === 'elsewhere', null, { timeout: 5000, polling: 50 });
      await tap(a.page);
      assert.equal(await stored(a.page), 10);
      assert.deepEqual([...a.errors, ...c.errors], []);
    }));
}

test('with neither: a copy from a tab the save has moved on from is refused, and that tab stops and says so', { timeout: 60000 }, () =>
  withProfile(['locks', 'BroadcastChannel'], async (context) => {
    const a = await open(context, server.url);
    await tap(a.page, 3);
    const b = await open(context, server.url); // nothing tells it of A: it plays
    assert.equal(await taps(b.page), 3);
    await tap(b.page);
    await tap(a.page); // A's copy would take the save back to where A is
    assert.equal(await stored(b.page), 4, "B's save stays");
    assert.equal(await state(a.page), 'elsewhere');
    assert.equal(await overlay(a.page), shown);
    await tap(b.page);
    assert.equal(await stored(b.page), 5, 'B goes on saving');
    assert.deepEqual([...a.errors, ...b.errors], []);
  }));
