// The module's data (street.data, made by tools/web/module_data.py): the files the game reads
// (the scene, the font's table), put into the module's file system a file at a time, so that
// unpacking them never holds the page's thread long.
//
// The file: the line "street-data 1\n", the index's length (4 bytes, little-endian), the index
// (UTF-8 JSON: [[path, size], ...] in the order the contents follow), then every file's bytes.

const MAGIC = 'street-data 1\n';

// The index of `bytes` (a Uint8Array): [{path, start, size}], or an Error naming what is wrong
// with the file called `name`.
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
    if (typeof path !== 'string' || !path.startsWith('/') || path.split('/').includes('..') || !Number.isInteger(size) || size < 0)
      return damaged(`its index holds ${JSON.stringify(entry)}`);
    files.push({ path, start, size });
    start += size;
  }
  if (start !== bytes.length) return damaged(start > bytes.length ? 'cut off' : `${bytes.length - start} bytes past its last file`);
  return files;
}

// Puts the files of `bytes` into `FS` (the module's file system), one file a step: a generator
// to be run by the start's steps (start.js), or drained at once. Throws when the file is broken.
export function* unpack(FS, bytes, name = 'street.data') {
  const files = readIndex(bytes, name);
  if (files instanceof Error) throw files;
  const made = new Set();
  for (const { path, start, size } of files) {
    const dir = path.slice(0, path.lastIndexOf('/'));
    if (dir && !made.has(dir)) {
      FS.mkdirTree(dir);
      made.add(dir);
    }
    // The file system keeps the bytes where they are: nothing is copied.
    FS.writeFile(path, bytes.subarray(start, start + size), { canOwn: true });
    yield;
  }
}
