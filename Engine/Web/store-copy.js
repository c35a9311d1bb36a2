// The store's copy in IndexedDB: the module's store is a file of its in-memory file system, so
// the page restores it from IndexedDB before the game opens it and copies it back after each
// save and when the page is hidden.

import { readIfThere } from './bridge.js';

const DB_NAME = 'street';
const DB_FILES = 'files';
const STORE_KEY = 'progress';
// The store is SQLite: what a commit wrote may still sit in the write-ahead log beside the
// file, so the file and its log are copied together, and restored together.
const LOG_SUFFIX = '-wal';

function openDb() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(DB_FILES);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function dbRequest(db, mode, act) {
  return new Promise((resolve, reject) => {
    const tx = db.transaction(DB_FILES, mode);
    const request = act(tx.objectStore(DB_FILES));
    tx.oncomplete = () => resolve(request.result);
    tx.onerror = tx.onabort = () => reject(tx.error);
  });
}

function dirOf(path) {
  return path.slice(0, path.lastIndexOf('/')) || '/';
}

function stamp() {
  return new Date().toISOString().replace(/[:.]/g, '-');
}

export class StoreCopy {
  // `say(text)` tells the player; `stats.copies` counts the copies made.
  constructor(db, FS, storePath, { say, stats }) {
    this.db = db;
    this.FS = FS;
    this.storePath = storePath;
    this.say = say;
    this.stats = stats;
    // Copies go one after the other, so an older copy never lands after a newer one.
    this.copying = Promise.resolve();
    this.copiedSaves = 0;
  }

  // Opens the copy and restores the store's file from it, before the game opens the store.
  static async open(FS, storePath, options) {
    const copy = new StoreCopy(await openDb(), FS, storePath, options);
    await copy.restore();
    return copy;
  }

  async restore() {
    const record = await dbRequest(this.db, 'readonly', (s) => s.get(STORE_KEY));
    this.FS.mkdirTree(dirOf(this.storePath));
    if (record === undefined) return;
    if (record && record.file instanceof Uint8Array) {
      this.FS.writeFile(this.storePath, record.file);
      if (record.log instanceof Uint8Array) this.FS.writeFile(this.storePath + LOG_SUFFIX, record.log);
    } else {
      // Not even a copy of a file: keep it for a look, as a damaged file is kept.
      await this.setAside(`${STORE_KEY}.damaged-${stamp()}`, record);
    }
  }

  // Keeps a damaged copy under its own key, and drops it as the copy of the progress.
  async setAside(key, value) {
    await dbRequest(this.db, 'readwrite', (s) => {
      s.delete(STORE_KEY);
      return s.put(value, key);
    });
    this.say('保存データが壊れていたため、別の名前で残して新しく始めました。');
    console.warn(`the saved progress was damaged; kept it in IndexedDB as ${key}`);
  }

  // Once the game has started: a damaged file the store moved aside is kept in IndexedDB, off
  // the module.
  async keepDamaged() {
    const FS = this.FS, dir = dirOf(this.storePath), base = this.storePath.slice(dir.length + 1);
    for (const name of FS.readdir(dir)) {
      if (!name.startsWith(`${base}.damaged-`) || name.endsWith(LOG_SUFFIX)) continue;
      const path = `${dir}/${name}`;
      await this.setAside(`${STORE_KEY}.damaged-${stamp()}`, { file: FS.readFile(path), log: readIfThere(FS, path + LOG_SUFFIX) });
      FS.unlink(path);
      if (readIfThere(FS, path + LOG_SUFFIX)) FS.unlink(path + LOG_SUFFIX);
      this.copiedSaves = -1;
    }
  }

  // Copies the store's file (and its log) as it stands now.
  copy() {
    const file = readIfThere(this.FS, this.storePath);
    if (!file) return this.copying;
    const value = { file, log: readIfThere(this.FS, this.storePath + LOG_SUFFIX), copied: Date.now() };
    this.copying = this.copying
      .then(() => dbRequest(this.db, 'readwrite', (s) => s.put(value, STORE_KEY)))
      .then(() => this.stats.copies++, (e) => console.error(`the progress could not be copied: ${e}`));
    return this.copying;
  }

  // Copies when the game has committed saves since the last copy (`saves`: how many so far).
  copyIfSaved(saves) {
    if (saves === this.copiedSaves) return;
    this.copiedSaves = saves;
    this.copy();
  }

  // Settles when every copy asked for so far has landed (or failed).
  flush() {
    return this.copying;
  }
}
