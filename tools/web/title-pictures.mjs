// Prints, as a JSON array, the pictures the game's module draws on its first screen (the title a
// new player sees: an empty store, no settings) and the overlays over it: what the page needs in
// the module's first data file; every other picture can come after the first paint.
//
//   node --no-experimental-fetch tools/web/title-pictures.mjs MODULE_DIR
//
// MODULE_DIR holds the built street.js, street.wasm and street.data (build/web).
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { unpack } from '../../Engine/Web/module-data.js';

const dir = resolve(process.argv[2] || 'build/web');
const createStreet = createRequire(import.meta.url)(join(dir, 'street.js'));
const m = await createStreet({ print: () => {}, printErr: (line) => console.error(line), locateFile: (file) => join(dir, file) });
for (const _ of unpack(m.FS, new Uint8Array(readFileSync(join(dir, 'street.data')))));
if (m.ccall('street_start', 'number', ['string', 'number'], ['', 0]) !== 0) {
  console.error(`title-pictures: the game does not start: ${m.ccall('street_error', 'string', [], [])}`);
  process.exit(1);
}
m.ccall('street_draw_list', 'string', [], []);
// Rank 0: what the first frame draws, the overlays included.
const shown = JSON.parse(m.ccall('street_pictures_ahead', 'string', ['number'], [0]));
console.log(JSON.stringify([...new Set(shown.map((p) => p.src))].sort()));
