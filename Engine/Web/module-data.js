// The module's data (street.data, made by tools/web/module_data.py): the files the game reads
// (the scene, the font's table), put into the module's file system a file at a time, so that
// unpacking them never holds the page's thread long.
//
// The file: the line "street-data 1\n", the index's length (4 bytes, little-endian), the index
// (UTF-8 JSON: [[path, size], ...] in the order the contents follow), then every file's bytes.
// An entry [path, null] names a file that comes in a later package (the pictures the title does
// not draw, in street-pictures.data): an empty file stands in its place until then, so that the
// module, which only asks whether its pictures are there, starts without them.

const MAGIC = 'street-data 1\n';
// The data file of the pictures the title does not draw (tools/web/site_later_pictures.py).
export const PICTURES_DATA = 'street-pictures.data';

// The index of `bytes` (a Uint8Array): [{path, start, size}] ({path, later: true} for a file that
// comes in a later package), or an Error naming what is wrong with the file called `name`.
export function readIndex(bytes, name) {
  const damaged = (why) => new Error(`${name} is not the game's data (${why}): build the page again`);
  const magic = new TextDecoder().decode(bytes.subarray(0, MAGIC.length));
  if (magic !== MAGIC) return damaged(bytes.length < MAGIC.length ? `${bytes.length} bytes` : 'it does not begin as the game\'s data does');
  const head = MAGIC.length + 4;
  if (bytes.length < head) return damaged('cut off');
  const indexLength = new DataView(bytes.buffer, bytes.byteOffset + MAGIC.length, 4).getUint32(0, true);
  if (head + indexLength > bytes.length) return damaged('cut off in its index');
  let entries;
  try {
    entries = JSON.parse(new TextDecoder().decode(bytes.subarray(head, head + indexLength)));
  } catch (e) {
    return damaged(`its index cannot be read: ${e.message}`);
  }
  const files = [];
  let start = head + indexLength;
  for (const entry of Array.isArray(entries) ? entries : [null]) {
    const [path, size] = Array.isArray(entry) ? entry : [];
    const later = Array.isArray(entry) && entry.length === 2 && size === null;
    if (typeof path !== 'string' || !path.startsWith('/') || path.split('/').includes('..') || (!later && (!Number.isInteger(size) || size < 0)))
      return damaged(`its index holds ${JSON.stringify(entry)}`);
    if (later) {
      files.push({ path, later });
      continue;
    }
    files.push({ path, start, size });
    start += size;
  }
  if (start !== bytes.length) return damaged(start > bytes.length ? 'cut off' : `${bytes.length - start} bytes past its last file`);
  return files;
}

// Puts the files of `bytes` into `FS` (the module's file system), one file a step: a generator
// to be run by the start's steps (start.js), or drained at once. Throws when the file is broken.
// A file that comes later gets an empty one in its place and its path added to `later`.
export function* unpack(FS, bytes, name = 'street.data', later = new Set()) {
  const files = readIndex(bytes, name);
  if (files instanceof Error) throw files;
  const made = new Set();
  for (const { path, start, size, later: comes } of files) {
    const dir = path.slice(0, path.lastIndexOf('/'));
    if (dir && !made.has(dir)) {
      FS.mkdirTree(dir);
      made.add(dir);
    }
    if (comes) {
      FS.writeFile(path, new Uint8Array(0));
      later.add(path);
      yield; // hundreds of them: a piece each, like the files themselves
      continue;
    }
    // The file system keeps the bytes where they are: nothing is copied.
    FS.writeFile(path, bytes.subarray(start, start + size), { canOwn: true });
    yield;
  }
}

// The files a first package named as coming later, and the package that brings them: `has(path)`
// while one is still to come, `arrival` settles once it came (or rejects with why it cannot).
// `fetch()` asks for the package, once: when the first screen is up, or sooner when a screen
// needs one of its files (a first screen that would wait for it would wait for ever).
export class LaterFiles {
  // `FS` the module's file system; `bytes()` fetches the package, a promise of its bytes.
  constructor(name, FS, bytes) {
    Object.assign(this, { name, FS, bytes });
    this.paths = new Set();
    this.asked = false;
    this.failure = null;
    this.arrival = new Promise((resolve, reject) => Object.assign(this, { resolve, reject }));
    this.arrival.catch(() => {}); // said by each picture that waited for it
  }

  has(path) {
    return this.paths.has(path);
  }

  // Puts the package into the file system over the stand-ins, in one task: nothing is copied.
  fetch() {
    if (this.asked) return this.arrival;
    this.asked = true;
    if (!this.paths.size) {
      this.resolve();
      return this.arrival;
    }
    this.bytes().then((b) => {
      for (const _ of unpack(this.FS, b, this.name));
      this.paths.clear();
      this.resolve();
    }).catch((e) => {
      this.failure = e;
      console.error(`the pictures the title does not draw could not be loaded (${e.message})`);
      this.reject(e);
    });
    return this.arrival;
  }
}
