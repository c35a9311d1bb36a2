// The store's copy when the browser's storage cannot be used: IndexedDB refused, missing or
// failing, or full. The game plays all the same and the player is told, against the stand-in
// module (fake-module.js: a tap on its button counts and saves), in a real chromium.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { open, settled, tapAt, phone, sharedBrowser, launchPersistent } from './browser.mjs';

const BUTTON_CENTRE = [540, 960];
const shared = sharedBrowser({ fake: true });

const game = (page) => page.evaluate(() => globalThis.fakeGame);
const notice = (page) => page.evaluate(() => (document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent));
const storedProgress = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const request = indexedDB.open('street', 1);
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const get = request.result.transaction('files').objectStore('files').get('progress');
          get.onsuccess = () => resolve(get.result && new TextDecoder().decode(get.result.file));
          request.result.close();
        };
      }),
  );
const tapAndCopy = async (page) => {
  await tapAt(page, ...BUTTON_CENTRE);
  await page.evaluate(() => window.street.flush());
};

test('storage refused, missing or failing: the game starts and plays, and the notice says once why nothing is kept', async () => {
  const cases = [
    {
      name: 'open throws SecurityError',
      reason: 'ブラウザの設定で保存が止められています',
      breakIt: () => {
        IDBFactory.prototype.open = () => {
          throw new DOMException('access to the Indexed Database API is denied in this context', 'SecurityError');
        };
      },
    },
    {
      name: 'the open request fails with InvalidStateError',
      reason: '保存のしくみが使えません',
      breakIt: () => {
        IDBFactory.prototype.open = function () {
          const request = new EventTarget();
          const error = new DOMException('the database is not available', 'InvalidStateError');
          Object.defineProperty(request, 'error', { get: () => error });
          Object.defineProperty(request, 'result', { get: () => { throw error; } });
          setTimeout(() => request.onerror?.(new Event('error')));
          return request;
        };
      },
    },
    {
      name: 'window.indexedDB is undefined',
      reason: 'このブラウザには保存のしくみがありません',
      breakIt: () => {
        delete window.indexedDB;
        Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
      },
    },
    {
      name: 'the open request never answers',
      reason: '保存のしくみが答えません',
      breakIt: () => {
        IDBFactory.prototype.open = () => new EventTarget();
      },
    },
    {
      name: 'opened, but every transaction fails',
      reason: '保存のしくみが使えません',
      breakIt: () => {
        IDBDatabase.prototype.transaction = () => {
          throw new DOMException('the backing store failed', 'UnknownError');
        };
      },
    },
  ];
  for (const c of cases) {
    const context = await shared.browser.newContext(phone);
    await context.addInitScript(c.breakIt);
    const warnings = [];
    context.on('console', (m) => m.type() === 'warning' && warnings.push(m.text()));
    const { page, errors } = await open(context, shared.server.url);
    assert.equal(await page.evaluate(() => window.street.state), 'running', c.name);
    assert.equal(await notice(page), `このブラウザでは進みぐあいを保存できません（${c.reason}）`, c.name);
    await page.click('#notice'); // put away: it is not said again
    await tapAndCopy(page);
    await tapAndCopy(page);
    assert.equal((await game(page)).taps, 2, `${c.name}: taps count`);
    assert.equal(await notice(page), '', `${c.name}: said once`);
    assert.equal(await page.evaluate(() => window.street.copies), 0, c.name);
    assert.deepEqual(errors, [], c.name);
    assert.equal(warnings.filter((w) => w.startsWith('the progress cannot be kept in IndexedDB: ')).length, 1, `${c.name}: ${warnings}`);
    await context.close();
  }
});

test('a full disk: the first failed copy is said, the last whole copy stays, the next save tries again', async () => {
  // Once a write has gone through, Chromium checks the next ones against the free space it found
  // then, not against a quota set since; so the tiny quota is set in a second session of the
  // profile, before that session's first write.
  const profile = mkdtempSync(join(tmpdir(), 'street-quota-'));
  try {
    let context = await launchPersistent(profile, phone);
    let { page } = await open(context, shared.server.url);
    await tapAndCopy(page);
    await context.close();

    context = await launchPersistent(profile, phone);
    page = context.pages()[0] ?? (await context.newPage());
    await page.goto(shared.server.url + 'street.css');
    const devtools = await context.newCDPSession(page);
    const origin = new URL(shared.server.url).origin;
    await devtools.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    await page.goto(shared.server.url);
    await settled(page);
    assert.equal((await game(page)).taps, 1, 'restored');
    // Counts what the notice is told: each text set is one change of its children.
    await page.evaluate(() => {
      window.noticeSaid = 0;
      new MutationObserver((changes) => (window.noticeSaid += changes.length)).observe(document.getElementById('notice'), { childList: true });
    });
    await tapAndCopy(page);
    await tapAndCopy(page);
    assert.equal(await notice(page), '保存できませんでした：空き容量が足りません。次の保存でもう一度ためします');
    assert.equal(await page.evaluate(() => window.noticeSaid), 1, 'said at the first failure only');
    assert.equal(await storedProgress(page), '{"taps":1}', 'the failed copies wrote nothing');
    assert.equal((await game(page)).taps, 3, 'play goes on');

    await devtools.send('Storage.overrideQuotaForOrigin', { origin }); // lifted
    await tapAndCopy(page);
    assert.equal(await storedProgress(page), '{"taps":4}', 'the next save is copied');
    assert.equal(await notice(page), '', 'the notice goes once a copy lands');
    await context.close();
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
});

test('the browser is asked once, at the first copy, to keep the save, and the copy does not wait for its answer', async () => {
  const context = await shared.browser.newContext(phone);
  await context.addInitScript(() => {
    window.persistAsked = 0;
    navigator.storage.persist = () => (window.persistAsked++, new Promise(() => {})); // never answers
  });
  const { page } = await open(context, shared.server.url);
  assert.equal(await page.evaluate(() => window.persistAsked), 0, 'not before a save');
  await tapAndCopy(page);
  await tapAndCopy(page);
  assert.equal(await storedProgress(page), '{"taps":2}');
  assert.equal(await page.evaluate(() => window.persistAsked), 1);
  await context.close();
});
