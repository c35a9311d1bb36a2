// The page's host for the game's wasm module: boot() wires the pieces, each a module of its own
// job: the start in steps that yield (start.js: the module, its data, the store's copy, the
// game's own start, the first pictures), the module's bridge (bridge.js), the store's copy in
// IndexedDB (store-copy.js), the painter and its picture cache (painter.js), pictures ahead
// (pictures-ahead.js), the loop and visibility (loop.js), pointer input (input.js), back and
// history (history.js), the sound (sound.js), the hooks on window.street (hooks.js), the title's
// picture with the progress line while it starts (loading.js) and the service worker that keeps
// the site for play with no network (offline.js) and the one tab that plays (one-tab.js).

import { loadGameFont } from './font.js';
import { startGame, fetchData } from './start.js';
import { PicturesAhead } from './pictures-ahead.js';
import { Loop, followVisibility, followResize } from './loop.js';
import { followPointer } from './input.js';
import { followBack } from './history.js';
import { startSound, makeAudioContext, fetchClips, SOUNDS_DATA } from './sound.js';
import { pageState, noticeSayer, noticeTaker, addScriptHook } from './hooks.js';
import { showLoading } from './loading.js';
import { takeWaitingVersion, keepForOffline } from './offline.js';
import { GameTab } from './one-tab.js';

// Settings from `?set=KEY=VALUE&set=...`, a line each (a line break inside one cannot make it
// two); the game checks each line and tells the player of any it skips.
export function settingsFromQuery(search) {
  return new URLSearchParams(search).getAll('set').map((s) => s.replace(/[\r\n]+/g, ' ')).join('\n');
}

// `files`: the served name of a module's file by the name it asks for (content-hashed on an
// assembled site); a file not in it is served by its own name. `loading`: the element holding the
// title's picture and the progress line the HTML shows until the live title is painted
// (loading.js); `turnNote`: the note that, while it shows, keeps pointers from the game;
// `elsewhere`: the overlay saying the game is open in another tab, with its button (one-tab.js).
export async function boot({ canvas, notice, loading: loadingElement, turnNote, elsewhere, moduleUrl, moduleFactory, sceneDir, sceneUrl, fontUrl, files = {} }) {
  makeAudioContext();
  const stats = pageState();
  const say = noticeSayer(notice, stats);
  const unsay = noticeTaker(notice, stats);
  const loading = showLoading(loadingElement);
  const fail = (why) => {
    loading.done();
    stats.state = 'failed';
    console.error(why);
    say(`ゲームを始められませんでした: ${why}`);
  };
  if (await takeWaitingVersion()) return; // a newer version was waiting: the page reloads into it
  const tab = new GameTab(elsewhere, stats);
  await tab.hold(); // another tab plays: until the player chooses to play here
  let store, loop, sound;
  const stopHere = () => {
    store?.stop();
    loop?.stop();
    sound?.stop();
  };
  tab.onLost = stopHere;

  const fontLoaded = loadGameFont(fontUrl).then((font) => (stats.font = font));
  let started;
  try {
    started = await startGame({
      canvas, moduleUrl, moduleFactory, files, sceneDir, sceneUrl, stats, say, unsay,
      settings: settingsFromQuery(location.search),
      progress: (share) => loading.progress(share),
      onArrival: () => loop.repaint(),
      onMovedOn: () => tab.lose(),
    });
  } catch (e) {
    fail(e.message);
    return;
  }
  const { api, FS, pictures, painter } = started;
  store = started.store;
  const ahead = new PicturesAhead(api, pictures, painter);
  sound = startSound(api, FS, sceneDir);
  Object.assign(stats, { pictures, ahead, sound });
  const firstFrame = () => {
    loading.done();
    // The pictures and the clips the title does not need to paint come once it is up, the
    // pictures first: the next tap shows some.
    started.later.fetch();
    fetchClips(sound, FS, fetchData(started.served(SOUNDS_DATA), SOUNDS_DATA));
  };
  loop = new Loop({ api, painter, pictures, ahead, sound, stats, afterTurn: () => store.copyIfSaved(api.saves()), onFirstFrame: firstFrame });
  if (tab.lost) stopHere(); // taken over while it started
  const afterInput = () => loop.afterInput();

  addScriptHook(stats, { api, sound, loop });
  followPointer(canvas, painter, api, afterInput, turnNote);
  followBack({ api, canvas, notice, say, stats, afterInput });
  followVisibility(loop, () => store.copy());
  followResize(loop);
  loop.pauseIfHidden();
  await fontLoaded;
  loop.firstTurn();
  keepForOffline();
}
