// The game's sound in the page, in Debian's chromium: the clips the module carries decode to
// the scene's own WAVs, a tap that makes a sound starts a source of the clip the native game
// plays for it, the title's music loops over its clip's own stretch, a clip that does not
// decode is named once, the music slider reaches the music gain and a hidden page suspends the
// audio.
// Skipped until both the module (build/web) and the native game (build/default) are built.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { open, clientPoint, tapAt, phone, moduleBuilt, nativeBuilt, runNative, sharedBrowser, playScript } from './browser.mjs';

const skip = (!moduleBuilt && 'the game module is not built (tools/street web)') || (!nativeBuilt && 'the game is not built');
const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const CONTINUE = 'press Item.LoadConSta\nwait 4.1\n';

const shared = sharedBrowser({ skip });

const until = (page, check, arg) => page.waitForFunction(check, arg, { timeout: 20000, polling: 100 });

// What the native game asks of the sound for `script`, as --sound-log lines.
function nativeSounds(script) {
  const work = mkdtempSync(join(tmpdir(), 'street-sounds-'));
  try {
    runNative(script, { args: ['--sound-log', join(work, 'sounds.txt')] });
    return readFileSync(join(work, 'sounds.txt'), 'utf8').split('\n').filter(Boolean);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Logical centres (origin bottom-left): the menu button, and the music slider's knob at its
// right end (0 dB; its centre travels 594 units down to -80 dB).
const MENU_BUTTON = { x: 960, y: 1645 };
const MUSIC_KNOB = { x: 837, y: 1075 };

test("the title's music loops over its clip's stretch; a tap on the menu button starts its clip once", { skip, timeout: 60000 }, async () => {
  const context = await shared.browser.newContext(phone);
  const { page, errors } = await open(context, shared.server.url);
  await until(page, () => window.street.sound.started.bgm === 1);
  const music = await page.evaluate(() => {
    const s = window.street.sound, src = s.musicSource;
    return { state: s.ctx.state, loop: src.loop, loopStart: src.loopStart, loopEnd: src.loopEnd, duration: src.buffer.duration };
  });
  assert.equal(music.state, 'running');
  assert.equal(music.loop, true);
  // bgm.wav: 307200 samples at 22050 Hz, the loop exactly as long, inside the decoded MP3.
  assert.ok(Math.abs(music.loopEnd - music.loopStart - 307200 / 22050) < 1e-4, JSON.stringify(music));
  assert.ok(music.loopStart > 0 && music.loopEnd < music.duration, JSON.stringify(music));

  const expected = nativeSounds(CONTINUE + 'tap MenuButton\n').filter((l) => l.startsWith('play '));
  assert.deepEqual(expected, ['play se10']);
  assert.equal((await playScript(page, CONTINUE)).error, '');
  // Held back as a browser holds sound before the first gesture (this chromium, headless,
  // holds none): the tap lets it go.
  await page.evaluate(() => window.street.sound.ctx.suspend());
  await tapAt(page, MENU_BUTTON.x, MENU_BUTTON.y);
  await until(page, () => window.street.sound.started.se10 === 1 && window.street.sound.ctx.state === 'running');
  await page.waitForTimeout(300);
  assert.deepEqual(await page.evaluate(() => window.street.sound.started), { bgm: 1, se10: 1 },
    'one source for the tap; the music that stays is not started again');

  // A clip that does not decode: one message naming it, and the game plays on without it.
  const warnings = [];
  // (the game's own log lines, such as the banner's, are warnings too: only the sound's count)
  page.on('console', (m) => m.type() === 'warning' && m.text().startsWith('sound:') && warnings.push(m.text()));
  const played = await page.evaluate(async () => {
    const s = window.street.sound;
    s.clips.broken = '/scene/Street.scene';
    await s.play('broken');
    await s.play('broken');
    return window.street.script('tap MenuClose\nexpect hidden MenuG\n').passed && !s.started.broken;
  });
  assert.ok(played);
  assert.equal(warnings.length, 1, warnings.join('\n'));
  assert.match(warnings[0], /^sound: the clip broken \(\/scene\/Street\.scene\) cannot be decoded \(.+\): the game plays on without it$/);
  assert.deepEqual(errors, []);
  await context.close();
});

// The clips come in a file of their own (street-sounds.data) once the title is painted: here it
// is held back until then, and the title paints without it. Meanwhile an effect is skipped and
// the title's music waits; once the file is in, the music starts and effects play. A file that
// cannot be had is said once, and the game plays on silent.
test("the title paints before the clips' file comes; the music waits for it, an effect before it is skipped", { skip, timeout: 60000 }, async () => {
  const SOUNDS = /\/street-sounds\.[0-9a-f]+\.data$/;
  for (const fails of [false, true]) {
    const context = await shared.browser.newContext(phone);
    let release, asked = null;
    const held = new Promise((resolve) => (release = resolve));
    await context.route(SOUNDS, async (route) => {
      asked ??= true;
      await held;
      if (fails) await route.abort();
      else await route.continue();
    });
    const { page, errors } = await open(context, shared.server.url);
    const warnings = [];
    page.on('console', (m) => m.type() === 'warning' && m.text().startsWith('sound:') && warnings.push(m.text()));
    await until(page, () => window.street.firstFrameAt > 0);
    await until(page, () => window.street.sound.ctx);
    assert.equal(asked, true, 'asked for once the title is up');
    const before = await page.evaluate(async () => {
      const s = window.street.sound;
      await s.play('se10');
      return { started: { ...s.started }, music: s.music, clipsIn: s.clipsIn };
    });
    assert.deepEqual(before, { started: {}, music: 'bgm', clipsIn: false });
    release();
    if (fails) {
      assert.equal(await page.evaluate(() => window.street.sound.arrival), false);
      assert.equal((await playScript(page, CONTINUE + 'tap MenuButton\n')).error, '', 'the game plays on');
      assert.deepEqual(await page.evaluate(() => window.street.sound.started), {});
      assert.deepEqual(warnings.length, 1, warnings.join('\n'));
      assert.match(warnings[0], /^sound: the clips could not be loaded \(the game's data street-sounds\.data could not be loaded .+\): the game plays on without it$/);
    } else {
      await until(page, () => window.street.sound.started.bgm === 1);
      await page.evaluate(() => window.street.sound.play('se10'));
      await until(page, () => window.street.sound.started.se10 === 1);
      assert.deepEqual(warnings, []);
    }
    // (the browser's own line for the request it was refused)
    assert.deepEqual(errors, fails ? ['Failed to load resource: net::ERR_FAILED'] : []);
    await context.close();
  }
});

// The ears' stand-in: each clip's stretch of its decoded MP3 against its WAV, both decoded by
// the page's own context (so both are resampled alike): as long to the sample, and aligned to
// the sample (a stretch one sample off differs more), so a loop of it is the WAV's loop. The
// encoding's own error: 40-55 dB below the music and soft clips, 12-16 dB below the brightest
// clicks (what the encoder's model of hearing lets go); another clip or silence is near 0 dB.
test('every clip decodes in the page to its WAV: as long, and sample-aligned', { skip, timeout: 60000 }, async () => {
  const context = await shared.browser.newContext(phone);
  // The site carries only the MP3s: the WAVs they were made from come from the scene's folder.
  await context.route('**/*.wav', (route) =>
    route.fulfill({ contentType: 'audio/wav', body: readFileSync(join(root, 'Assets/Scenes/Street', new URL(route.request().url()).pathname)) }));
  const { page, errors } = await open(context, shared.server.url);
  const clips = await page.evaluate(async () => {
    const s = window.street.sound, out = {};
    for (const [name, file] of Object.entries(s.clips)) {
      const clip = await s.clip(name);
      const wav = await s.ctx.decodeAudioData(await (await fetch(file.replace(/^\/scene/, '').replace(/\.mp3$/, '.wav'))).arrayBuffer());
      const rate = clip.buffer.sampleRate, from = Math.round(clip.window.start * rate);
      const got = clip.buffer.getChannelData(0), want = wav.getChannelData(0);
      const error = (lag) => {
        let e = 0;
        for (let i = 2; i < want.length - 2; ++i) e += (got[from + lag + i] - want[i]) ** 2;
        return e;
      };
      let signal = 0;
      for (const v of want) signal += v * v;
      out[name] = {
        lengthOff: Math.round((clip.window.end - clip.window.start) * rate) - want.length,
        snr: 10 * Math.log10(signal / error(0)),
        aligned: error(0) < error(-1) && error(0) < error(1),
      };
    }
    return out;
  });
  const declared = readFileSync(join(root, 'Assets/Scenes/Street/Street.scene'), 'utf8').match(/^sound \S+/gm);
  assert.deepEqual(Object.keys(clips).sort(), declared.map((l) => l.slice(6)).sort(), 'every clip the scene declares');
  if (process.env.STREET_SOUND_REPORT) console.log(JSON.stringify(clips));
  for (const [name, c] of Object.entries(clips)) {
    assert.ok(Math.abs(c.lengthOff) <= 1, `${name}: ${JSON.stringify(c)}`);
    assert.ok(c.aligned && c.snr > 10, `${name}: ${JSON.stringify(c)}`);
  }

  // A decoder that keeps the encoder's lead (as one that reads no encoder's tag does): the
  // same MP3 without its tag frame decodes longer, and its stretch is the same sound.
  const untagged = await page.evaluate(async () => {
    const { clipWindow } = await import('./sound.js');
    const s = window.street.sound, file = s.clips.bgm, bytes = s.readFile(file);
    const tag = new TextDecoder('latin1').decode(bytes.subarray(0, 4096)).search(/Xing|Info/);
    if (tag < 0) return { error: 'no tag frame' };
    let next = tag;
    while (!(bytes[next] === bytes[0] && bytes[next + 1] === bytes[1])) ++next;
    const buffer = await s.ctx.decodeAudioData(bytes.slice(next).buffer);
    const stretch = clipWindow(buffer, s.table[file.slice(s.sceneDir.length + 1)]);
    const tagged = await s.clip('bgm'), rate = buffer.sampleRate;
    const a = tagged.buffer.getChannelData(0), b = buffer.getChannelData(0);
    const from = Math.round(tagged.window.start * rate), other = Math.round(stretch.start * rate);
    let e = 0, signal = 0;
    for (let i = 0; i < Math.round((tagged.window.end - tagged.window.start) * rate); ++i) {
      e += (a[from + i] - b[other + i]) ** 2;
      signal += a[from + i] ** 2;
    }
    return { longer: buffer.length - tagged.buffer.length, snr: 10 * Math.log10(signal / e), length: stretch.end - stretch.start };
  });
  assert.ok(untagged.longer > 1000, JSON.stringify(untagged));
  assert.ok(untagged.snr > 40 && Math.abs(untagged.length - 307200 / 22050) < 1e-4, JSON.stringify(untagged));
  assert.deepEqual(errors, []);
  await context.close();
});

test('the music slider sets the music gain; a hidden page suspends the audio, a shown one resumes it', { skip, timeout: 60000 }, async () => {
  const context = await shared.browser.newContext({ viewport: { width: 540, height: 960 } });
  const { page, errors } = await open(context, shared.server.url);
  assert.equal((await playScript(page, CONTINUE + 'tap MenuButton\ntap MenuSoundButton\n')).error, '');
  // Halfway is -40 dB.
  const from = await clientPoint(page, MUSIC_KNOB.x, MUSIC_KNOB.y);
  const to = await clientPoint(page, MUSIC_KNOB.x - 594 / 2, MUSIC_KNOB.y);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  await page.mouse.up();
  await until(page, () => Math.abs(window.street.sound.groups.music.gain.value - 0.01) < 1e-4);
  assert.equal(await page.evaluate(() => window.street.sound.groups.effects.gain.value), 1, 'the effects are untouched');

  const hide = (hidden) =>
    page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  await hide(true);
  await until(page, () => window.street.sound.ctx.state === 'suspended');
  await hide(false);
  await until(page, () => window.street.sound.ctx.state === 'running');
  assert.deepEqual(errors, []);
  await context.close();
});
