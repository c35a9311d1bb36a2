// The page's host for the game's wasm module: boot() wires the pieces, each a module of its own
// job: the module's bridge (bridge.js), the store's copy in IndexedDB (store-copy.js), the
// painter and its picture cache (painter.js), pictures ahead (pictures-ahead.js), the loop and
// visibility (loop.js), pointer input (input.js), back and history (history.js), the sound
// (sound.js) and the hooks on window.street (hooks.js).

import { bindApi, loadModule, readIfThere } from './bridge.js';
import { loadGameFont } from './font.js';
import { StoreCopy } from './store-copy.js';
import { PictureCache, Painter } from './painter.js';
import { PicturesAhead } from './pictures-ahead.js';
import { Loop, now, followVisibility, followResize } from './loop.js';
import { followPointer } from './input.js';
import { followBack } from './history.js';
import { startSound } from './sound.js';
import { pageState, noticeSayer, addScriptHook } from './hooks.js';

// Settings from `?set=KEY=VALUE&set=...`, as the window's --set lines.
export function settingsFromQuery(search) {
  return new URLSearchParams(search).getAll('set').filter((s) => s.includes('=')).join('\n');
}

export async function boot({ canvas, notice, moduleUrl, moduleFactory, sceneDir, sceneUrl, fontUrl }) {
  const stats = pageState();
  const say = noticeSayer(notice, stats);
  const fail = (why) => {
    stats.state = 'failed';
    console.error(why);
    say(`ゲームを始められませんでした: ${why}`);
  };

  const fontLoaded = loadGameFont(fontUrl).then((font) => (stats.font = font));
  let module;
  try {
    module = await loadModule(moduleUrl, moduleFactory, {
      locateFile: (file) => new URL(file, new URL(moduleUrl, location.href)).href,
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
    });
  } catch (e) {
    fail(e.message);
    return;
  }
  const api = bindApi(module);
  stats.wasmBytes = () => module.HEAP8.length; // for measurements: the module's memory
  const FS = module.FS;
  const store = await StoreCopy.open(FS, api.storePath(), { say, stats });
  stats.flush = () => store.flush();

  if (api.start(settingsFromQuery(location.search), now()) !== 0) {
    fail(api.error());
    return;
  }
  await store.keepDamaged();
  store.copyIfSaved(api.saves());

  const pictures = new PictureCache((file) => readIfThere(FS, `${sceneDir}/${file}`), sceneUrl, () => loop.repaint());
  const painter = new Painter(canvas, pictures, api);
  const ahead = new PicturesAhead(api, pictures, painter);
  const sound = startSound(api, FS, sceneDir);
  Object.assign(stats, { pictures, ahead, sound });
  const loop = new Loop({ api, painter, pictures, ahead, sound, stats, afterTurn: () => store.copyIfSaved(api.saves()) });
  const afterInput = () => loop.afterInput();

  addScriptHook(stats, { api, sound, loop });
  followPointer(canvas, painter, api, afterInput);
  followBack({ api, canvas, notice, say, stats, afterInput });
  followVisibility(loop, () => store.copy());
  followResize(loop);
  loop.pauseIfHidden();
  await fontLoaded;
  loop.request();
}
