// window.street: the page's state for tests and measurements. Besides the counters, `state`
// ('loading', 'running', 'failed', 'left') and `idle`, `firstFrameAt` is the performance.now()
// of the first frame painted with all its pictures, `onFrame(ms)` (when set) hears each frame's
// own time, `wasmBytes()` the module's memory, `sound` the page's sound (sound.js: its context,
// group gains and sources started per clip). `font` is 'game' once the game's own font is
// loaded, 'system' when the page fell back. `pictures` is the picture cache
// (`rasterisedInFrames`: pictures a frame had to rasterise itself, `rasterisedForFrames`: in
// tasks of their own for a frame that waited, `decoded`: from their encoded form), `ahead` what
// makes pictures ready ahead of need (`done` when nothing is left to do), `flush()` settles once every copy
// of the store asked for has landed, `script(text)` plays script lines against the game, `steps`
// what each step of the start cost (start.js).

export function pageState() {
  const stats = { turns: 0, paints: 0, copies: 0, state: 'loading', message: '' };
  window.street = stats;
  return stats;
}

// Tells the player something in the page's notice (a tap on it puts it away).
export function noticeSayer(notice, stats) {
  return (text) => {
    stats.message = text;
    notice.textContent = text;
    notice.hidden = false;
  };
}

// Puts the notice away if it still says `text` (what was said is over, as a copy that lands
// after one that failed); a notice saying something else since stays.
export function noticeTaker(notice, stats) {
  return (text) => {
    if (stats.message !== text) return;
    stats.message = '';
    notice.hidden = true;
  };
}

// For tests and for a look from the console: plays lines of the headless runner's script
// language against the running game (`expect shown TitleStart`), by default paced as the
// window is, or `{ pace: 'frames' }` as the headless runner is by default. What the lines
// changed is then painted, and a save they made is copied as a player's would be.
export function addScriptHook(stats, { api, sound, loop }) {
  stats.script = (text, { pace = 'window' } = {}) => {
    const passed = api.runScript(text, pace === 'window' ? 1 : 0) === 0;
    // The lines ran in no time: their effects would all sound at once, so only the music and
    // the levels they leave are played.
    sound.apply(JSON.parse(api.sounds()), { effects: false });
    loop.afterTurn();
    loop.repaint();
    return { passed, trace: api.trace(), error: passed ? '' : api.error() };
  };
}
