// The store's copy in IndexedDB: the module's store is a file of its in-memory file system, so
// the page restores it from IndexedDB before the game opens it and copies it back after each
// save and when the page is hidden. Storage that cannot be used never stops play: with IndexedDB
// refused, missing or failing the game plays on with no copy, and a copy that fails (a full
// disk) is said and tried again at the next save; the player is told either way.
//
// Every tab of the site shares the one copy. Only one tab plays at a time (one-tab.js), and the
// copy is fenced besides: a tab takes the copy over when it restores it (writing its own mark
// under WRITER_KEY in the same transaction that reads the copy), and each copy it makes lands
// only if the copy stored is still its own latest (its mark and generation, compared inside the
// transaction that writes). A copy from a tab the save has moved on from is refused, and that
// tab stops copying and says so, instead of replacing the newer progress.

import { readIfThere } from './bridge.js';

const DB_NAME = 'street';
const DB_FILES = 'files';
const STORE_KEY = 'progress';
// { tab, generation }: the tab that copies the save now, and the generation of the copy stored.
const WRITER_KEY = 'writer';
// The store is SQLite: what a commit wrote may still sit in the write-ahead log beside the
// file, so the file and its log are copied together, and restored together.
const LOG_SUFFIX = '-wal';

// How long the start waits for IndexedDB to open: some browsers, their storage in a bad way,
// never answer, and the game must not wait for ever.
const OPEN_MS = 4000;

// Opens the copy's database; rejects (never throws) when the browser has no IndexedDB or refuses
// it, as it does in some private windows, with site data blocked or in a sandboxed frame, or
// does not answer in time (a database that opens after that is closed at once).
function openDb() {
  return new Promise((resolve, reject) => {
    if (typeof indexedDB === 'undefined' || !indexedDB) throw Object.assign(new Error('window.indexedDB is missing'), { name: 'Missing' });
    let late = false;
    const timer = setTimeout(() => {
      late = true;
      reject(Object.assign(new Error(`IndexedDB did not open within ${OPEN_MS} ms`), { name: 'Timeout' }));
    }, OPEN_MS);
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(DB_FILES);
    request.onsuccess = () => {
      clearTimeout(timer);
      if (late) request.result.close();
      else resolve(request.result);
    };
    request.onerror = () => {
      clearTimeout(timer);
      reject(request.error);
    };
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

// A copy refused because the save has moved on in another tab.
class MovedOn extends Error {
  constructor(stored) {
    super(`the saved progress was copied by another tab since (generation ${stored?.generation ?? 0})`);
    this.name = 'MovedOn';
  }
}

// A mark of this tab's own for WRITER_KEY.
function newTabMark() {
  return globalThis.crypto?.randomUUID?.() ?? `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

function dirOf(path) {
  return path.slice(0, path.lastIndexOf('/')) || '/';
}

// Why IndexedDB cannot be used, in the player's words, by the name of what failed.
function unusableWhy(error) {
  if (error?.name === 'Missing') return 'このブラウザには保存のしくみがありません';
  if (error?.name === 'SecurityError') return 'ブラウザの設定で保存が止められています';
  if (error?.name === 'Timeout') return '保存のしくみが答えません';
  return '保存のしくみが使えません';
}

// Why a copy failed, in the player's words.
function copyFailedWhy(error) {
  return error?.name === 'QuotaExceededError' ? '空き容量が足りません' : `${error?.name ?? error}`;
}

function stamp() {
  return new Date().toISOString().replace(/[:.]/g, '-');
}

export class StoreCopy {
  // `db` the open database, or null when IndexedDB cannot be used (then nothing is restored or
  // copied); `say(text)` tells the player, `unsay(text)` puts that away; `stats.copies` counts
  // the copies made; `onMovedOn()` runs once if a copy finds the save has moved on in another tab.
  constructor(db, FS, storePath, { say, unsay = () => {}, stats, onMovedOn = () => {} }) {
    this.db = db;
    this.onMovedOn = onMovedOn;
    this.tab = newTabMark();
    this.generation = 0; // of the copy this tab restored or last made
    this.FS = FS;
    this.storePath = storePath;
    this.say = say;
    this.unsay = unsay;
    this.stats = stats;
    // Copies go one after the other, so an older copy never lands after a newer one.
    this.copying = Promise.resolve();
    this.copiedSaves = 0;
    this.failedSaid = null; // what the notice said of the last copy that failed, until one lands
    this.persistAsked = false;
  }

  // Opens the copy and restores the store's file from it, before the game opens the store. When
  // IndexedDB cannot be used, the player is told once and the game starts with no copy: it
  // plays, and what is played is lost with the tab. Nothing is written then, so a copy already
  // stored stays as it is for a browser that lets it be used again.
  static async open(FS, storePath, options) {
    FS.mkdirTree(dirOf(storePath));
    let db = null;
    try {
      db = await openDb();
      const copy = new StoreCopy(db, FS, storePath, options);
      await copy.restore();
      return copy;
    } catch (e) {
      const copy = new StoreCopy(db, FS, storePath, options);
      copy.cannotKeep(e);
      return copy;
    }
  }

  // From now on nothing is copied: IndexedDB cannot be used (`error` says why), and the player is
  // told.
  cannotKeep(error) {
    try {
      this.db?.close();
    } catch {}
    this.db = null;
    console.warn(`the progress cannot be kept in IndexedDB: ${error?.name ?? 'Error'}: ${error?.message ?? error}`);
    this.say(`このブラウザでは進みぐあいを保存できません（${unusableWhy(error)}）`);
  }

  async restore() {
    const record = await this.takeOverCopy();
    if (record === undefined) return;
    if (record && record.file instanceof Uint8Array) {
      this.FS.writeFile(this.storePath, record.file);
      if (record.log instanceof Uint8Array) this.FS.writeFile(this.storePath + LOG_SUFFIX, record.log);
    } else {
      // Not even a copy of a file: keep it for a look, as a damaged file is kept.
      await this.setAside(`${STORE_KEY}.damaged-${stamp()}`, record);
    }
  }

  // Reads the copy and marks it as this tab's in one transaction, so a copy from the tab that
  // had it before, landing after, is refused. With no room for the mark (a full disk) the copy is
  // read only, and this tab copies as the last writer did: the generation alone then fences.
  async takeOverCopy() {
    let writer, record;
    try {
      await dbRequest(this.db, 'readwrite', (s) => {
        const read = s.get(WRITER_KEY);
        read.onsuccess = () => {
          writer = read.result;
          s.put({ tab: this.tab, generation: writer?.generation ?? 0 }, WRITER_KEY);
        };
        const get = s.get(STORE_KEY);
        get.onsuccess = () => (record = get.result);
        return get;
      });
    } catch (e) {
      if (e?.name !== 'QuotaExceededError') throw e;
      [writer, record] = await Promise.all([WRITER_KEY, STORE_KEY].map((key) => dbRequest(this.db, 'readonly', (s) => s.get(key))));
      this.tab = writer?.tab;
    }
    this.generation = writer?.generation ?? 0;
    return record;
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
    if (!this.db) return; // no copy: the damaged file stays in the module's file system
    const FS = this.FS, dir = dirOf(this.storePath), base = this.storePath.slice(dir.length + 1);
    for (const name of FS.readdir(dir)) {
      if (!name.startsWith(`${base}.damaged-`) || name.endsWith(LOG_SUFFIX)) continue;
      const path = `${dir}/${name}`;
      try {
        await this.setAside(`${STORE_KEY}.damaged-${stamp()}`, { file: FS.readFile(path), log: readIfThere(FS, path + LOG_SUFFIX) });
      } catch (e) {
        // Not kept aside: the damaged copy stays where it is, so the game plays with no copy
        // rather than copy over it.
        this.cannotKeep(e);
        return;
      }
      FS.unlink(path);
      if (readIfThere(FS, path + LOG_SUFFIX)) FS.unlink(path + LOG_SUFFIX);
      this.copiedSaves = -1;
    }
  }

  // Copies the store's file (and its log) as it stands now. A copy that fails (a full disk)
  // writes nothing, since its transaction is undone whole, so the last copy that landed stays;
  // the first failure is said, the next save tries again, and the notice goes when one lands.
  copy() {
    if (!this.db) return this.copying;
    const file = readIfThere(this.FS, this.storePath);
    if (!file) return this.copying;
    this.askToPersist();
    const value = { file, log: readIfThere(this.FS, this.storePath + LOG_SUFFIX), copied: Date.now() };
    const db = this.db;
    this.copying = this.copying
      .then(() => this.fencedPut(db, value))
      .then(
        () => {
          this.stats.copies++;
          if (this.failedSaid) this.unsay(this.failedSaid);
          this.failedSaid = null;
        },
        (e) => {
          if (e instanceof MovedOn) return this.movedOn(e);
          console.error(`the progress could not be copied: ${e}`);
          if (this.failedSaid) return;
          this.failedSaid = `保存できませんでした：${copyFailedWhy(e)}。次の保存でもう一度ためします`;
          this.say(this.failedSaid);
        },
      );
    return this.copying;
  }

  // Writes `value` as the copy, in a transaction that first checks the copy stored is still
  // this tab's latest; otherwise it writes nothing and rejects with MovedOn.
  fencedPut(db, value) {
    const generation = this.generation + 1;
    let movedOn = null;
    return new Promise((resolve, reject) => {
      const tx = db.transaction(DB_FILES, 'readwrite');
      const files = tx.objectStore(DB_FILES);
      const read = files.get(WRITER_KEY);
      read.onsuccess = () => {
        const stored = read.result;
        if (stored?.tab !== this.tab || (stored?.generation ?? 0) !== this.generation) {
          movedOn = new MovedOn(stored);
          tx.abort();
          return;
        }
        files.put({ ...value, generation }, STORE_KEY);
        files.put({ tab: this.tab, generation }, WRITER_KEY);
      };
      tx.oncomplete = () => {
        this.generation = generation;
        resolve();
      };
      tx.onerror = tx.onabort = () => reject(movedOn ?? tx.error);
    });
  }

  // The save has moved on in another tab: nothing more is copied from this one.
  movedOn(e) {
    console.warn(e.message);
    this.stop();
    this.onMovedOn();
  }

  // From now on nothing is copied (another tab plays the game).
  stop() {
    this.db = null;
  }

  // Asks the browser, once, to keep the copy under storage pressure instead of evicting it. Not
  // waited for: a copy never hangs on the answer, and a refusal only means the browser may
  // evict it as it does any site's data.
  askToPersist() {
    if (this.persistAsked) return;
    this.persistAsked = true;
    try {
      Promise.resolve(navigator.storage?.persist?.())
        .then((kept) => kept !== undefined && console.log(`the browser ${kept ? 'keeps' : 'may evict'} the saved progress under storage pressure`))
        .catch((e) => console.log(`the browser was not asked to keep the saved progress: ${e}`));
    } catch (e) {
      console.log(`the browser was not asked to keep the saved progress: ${e}`);
    }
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
