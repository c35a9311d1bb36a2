// The page's service worker (sw.js), which keeps the site for play with no network: registered
// once the game runs and the page is idle, so its first fill takes from the HTTP cache what the
// start has just loaded instead of competing with it; a new version it fetches in the background
// is taken at a start only (a reload counts), never under a running game.

const WORKER = 'sw.js';
const TAKE_OVER = 'take over if alone'; // sw.js answers it
// How long a start waits for a waiting version's answer before it starts on the version it has.
const ANSWER_MS = 3000;

// At a start, before any game code runs. When a new version waits and this is the site's only
// window, the new version takes over and the page reloads into it: true, start nothing. With
// other windows of the game open (they run the version that served this page too), or no
// version waiting: false, start on the version that served this page; the new one waits.
export async function takeWaitingVersion() {
  const registration = await navigator.serviceWorker?.getRegistration().catch(() => undefined);
  const waiting = registration?.waiting;
  if (!waiting || !(await askToTakeOver(waiting))) return false;
  if (!(await activated(waiting))) return false;
  location.reload();
  return true;
}

// A handshake, so that the new version never takes over a page that has started on the old
// one: the worker answers whether this is the site's only window, and takes over only on this
// page's go, which is sent only if the answer came in time. Once the go is sent, the page waits
// for the new version however long its activation takes.
function askToTakeOver(worker) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    let answered = false;
    const timer = setTimeout(() => {
      answered = true;
      resolve(false);
    }, ANSWER_MS);
    channel.port1.onmessage = (event) => {
      if (answered) return; // too late: this page has started on the version it has
      answered = true;
      clearTimeout(timer);
      const alone = event.data?.alone === true;
      if (alone) channel.port1.postMessage({ go: true });
      resolve(alone);
    };
    try {
      worker.postMessage({ ask: TAKE_OVER }, [channel.port2]);
    } catch {
      answered = true;
      clearTimeout(timer);
      resolve(false); // it has just been replaced
    }
  });
}

// Settles true once `worker` is the active version, false if it was replaced meanwhile.
function activated(worker) {
  return new Promise((resolve) => {
    const settle = () => {
      if (worker.state === 'activated') resolve(true);
      else if (worker.state === 'redundant') resolve(false);
      else return;
      worker.removeEventListener('statechange', settle);
    };
    worker.addEventListener('statechange', settle);
    settle();
  });
}

// Once the game runs: registers the worker (its first install on a first visit), or, on a page
// the worker served, asks for a newer version in the background. Without service workers (a page
// not served over https or from 127.0.0.1, an old browser) the game plays from the network only.
export function keepForOffline() {
  if (!navigator.serviceWorker) {
    console.warn('this browser keeps no service worker here (the page must come over https): the game needs the network at each start');
    return;
  }
  const whenIdle = window.requestIdleCallback || ((then) => setTimeout(then, 1000));
  whenIdle(async () => {
    try {
      const registration = await navigator.serviceWorker.register(WORKER);
      registration.addEventListener('updatefound', () => sayIfNotInstalled(registration.installing));
      sayIfNotInstalled(registration.installing);
      if (navigator.serviceWorker.controller) await registration.update();
    } catch (e) {
      // Offline, the check for a newer version fails as it should: the game plays on regardless.
      if (navigator.onLine) console.warn(`the game could not be kept for play with no network: ${e.message}`);
    }
  }, { timeout: 5000 });
}

// A version that cannot be fetched whole (the host half way through a deploy, the network gone)
// is dropped by the browser; the game goes on with the one it has and tries again at the next start.
const watched = new WeakSet();
function sayIfNotInstalled(worker) {
  if (!worker || watched.has(worker)) return;
  watched.add(worker);
  let installed = false;
  worker.addEventListener('statechange', () => {
    if (worker.state === 'installed') installed = true;
    if (worker.state === 'redundant' && !installed) console.warn('a new version of the game could not be fetched whole: the next start tries again');
  });
}
