// The bridge to the game's wasm module: loading its glue script and the module's C interface
// (WebApi.h) as JS functions.

export function bindApi(module) {
  const c = (name, ret, args) => module.cwrap(name, ret, args);
  const pixelsOf = c('street_canvas_pixels', 'number', ['number', 'number', 'number']);
  return {
    // The game's start in pieces (start.js runs them a few at a time).
    startBegin: c('street_start_begin', 'number', ['string']),
    startStep: c('street_start_step', 'number', ['number', 'number']),
    startPiece: c('street_start_piece', 'string', []),
    startProgress: c('street_start_progress', 'number', []),
    error: c('street_error', 'string', []),
    wait: c('street_wait', 'number', ['number']),
    turn: c('street_turn', 'number', ['number']),
    pointer: c('street_pointer', null, ['number', 'number', 'number', 'number']),
    back: c('street_back', 'number', ['number']),
    pause: c('street_pause', null, ['number', 'number']),
    drawList: c('street_draw_list', 'string', []),
    picturesAhead: c('street_pictures_ahead', 'string', ['number']),
    saves: c('street_saves', 'number', []),
    storePath: c('street_store_path', 'string', []),
    runScript: c('street_run_script', 'number', ['string', 'number']),
    trace: c('street_trace', 'string', []),
    sounds: c('street_sounds', 'string', []),
    clips: c('street_clips', 'string', []),
    canvasPixels(id) {
      const out = module._malloc(8);
      try {
        const at = pixelsOf(id, out, out + 4);
        const width = module.HEAP32[out >> 2], height = module.HEAP32[(out >> 2) + 1];
        if (!at || width <= 0 || height <= 0) return null;
        return { width, height, rgba: module.HEAPU8.subarray(at, at + width * height * 4) };
      } finally {
        module._free(out);
      }
    },
  };
}

// Loads the module's glue script: an ES module exporting its factory, or a classic script that
// defines the factory `factoryName` on the window.
export async function loadModule(url, factoryName, options) {
  const source = await (await fetch(url)).text();
  if (/\bexport\s+default\b/.test(source)) {
    const factory = (await import(new URL(url, location.href).href)).default;
    return factory(options);
  }
  await new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = url;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`cannot load the game module ${url}`));
    document.head.appendChild(script);
  });
  if (typeof window[factoryName] !== 'function') throw new Error(`${url} defines no ${factoryName}`);
  return window[factoryName](options);
}

// A file of the module's file system, or null when there is none.
export function readIfThere(FS, path) {
  try {
    return FS.readFile(path);
  } catch {
    return null;
  }
}
