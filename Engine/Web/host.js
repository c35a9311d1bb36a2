// The page's host for the game's wasm module: boot() wires the pieces, each a module of its own
// job: the start in steps that yield (start.js: the module, its data, the store's copy, the
// game's own start, the first pictures), the module's bridge (bridge.js), the store's copy in
// IndexedDB (store-copy.js), the painter and its picture cache (painter.js), pictures ahead
// (pictures-ahead.js), the loop and visibility (loop.js), pointer input (input.js), back and
// history (history.js), the sound (sound.js), the hooks on window.street (hooks.js), the title's
// picture with the progress line while it starts (loading.js) and the service worker that keeps
// the site for play with no network (offline.js).

import { loadGameFont } from './font.js';
import { startGame } from './start.js';
import { PicturesAhead } from './pictures-ahead.js';
import { Loop, followVisibility, followResize } from './loop.js';
import { followPointer } from './input.js';
import { followBack } from './history.js';
import { startSound, makeAudioContext } from './sound.js';
import { pageState, noticeSayer, noticeTaker, addScriptHook } from './hooks.js';
import { showLoading } from './loading.js';
import { takeWaitingVersion, keepForOffline } from './offline.js';

// Settings from `?set=KEY=VALUE&set=...`, as the window's --set lines.
export function settingsFromQuery(search) {
  return new URLSearchParams(search).getAll('set').filter((s) => s.includes('=')).join('\n');
}

// `files`: the served name of a module's file by the name it asks for (content-hashed on an
// assembled site); a file not in it is served by its own name. `loading`: the element holding the
// title's picture and the progress line the HTML shows until the live title is painted
// (loading.js); `turnNote`: the note that, while it shows, keeps pointers from the game.
export async function boot({ canvas, notice, loading: loadingElement, turnNote, moduleUrl, moduleFactory, sceneDir, sceneUrl, fontUrl, files = {} }) {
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

  const fontLoaded = loadGameFont(fontUrl).then((font) => (stats.font = font));
  let started;
  try {
    started = await startGame({
      canvas, moduleUrl, moduleFactory, files, sceneDir, sceneUrl, stats, say, unsay,
      settings: settingsFromQuery(location.search),
      progress: (share) => loading.progress(share),
      onArrival: () => loop.repaint(),
    });
  } catch (e) {
    fail(e.message);
    return;
  }
  const { api, FS, store, pictures, painter } = started;
  const ahead = new PicturesAhead(api, pictures, painter);
  const sound = startSound(api, FS, sceneDir);
  Object.assign(stats, { pictures, ahead, sound });
  const loop = new Loop({ api, painter, pictures, ahead, sound, stats, afterTurn: () => store.copyIfSaved(api.saves()), onFirstFrame: () => loading.done() });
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
