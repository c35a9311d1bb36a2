// One tab of the game plays and saves at a time. Every tab of one site shares one copy of the
// save (store-copy.js), so two tabs playing would each replace the other's progress: the tab
// that holds the game (a Web Lock, or where the browser has none, the answer of the holding tab
// over a BroadcastChannel) plays; another tab says so and offers to play there instead. Taking
// over stops the other tab, which saves nothing more and says so in turn. The copy itself is
// fenced too (store-copy.js), so a tab that missed all this still cannot roll the save back.

const LOCK = 'street progress'; // per origin, as the save's IndexedDB database is
const TAKE_OVER_FLAG = 'street take over'; // sessionStorage: this tab reloads to take the game back
// How long a start without Web Locks waits for a holding tab's answer.
const ANSWER_MS = 300;

function tookOverBeforeReload() {
  try {
    const asked = sessionStorage.getItem(TAKE_OVER_FLAG) !== null;
    sessionStorage.removeItem(TAKE_OVER_FLAG);
    return asked;
  } catch {
    return false; // storage refused: the player is asked again
  }
}

function reloadToTakeOver() {
  try {
    sessionStorage.setItem(TAKE_OVER_FLAG, '1');
  } catch {}
  location.reload();
}

// The overlay that says the game is open in another tab: `element` holds the text and the
// button 「ここで遊ぶ」 (index.html); `stats` is window.street, whose state is 'elsewhere'
// while it shows.
export class GameTab {
  constructor(element, stats) {
    this.element = element;
    this.stats = stats;
    this.button = element.querySelector('button');
    this.onLost = () => {};
    this.lost = false;
  }

  // Resolves once this tab holds the game: at once when no other tab has it (or this tab
  // reloaded to take it back); otherwise after the player has chosen to play here.
  async hold() {
    const ways = navigator.locks ? locksWay : typeof BroadcastChannel === 'function' ? channelWay : null;
    if (!ways) return; // nothing to ask with: the copy's fence alone keeps the save
    const lose = () => this.lose();
    if (tookOverBeforeReload()) return ways.takeOver(lose);
    if (await ways.tryHold(lose)) return;
    await this.chosen();
    await ways.takeOver(lose);
  }

  // Shows the overlay until the player taps 「ここで遊ぶ」.
  chosen() {
    this.show();
    return new Promise((resolve) => {
      this.button.addEventListener(
        'click',
        () => {
          this.element.hidden = true;
          this.stats.state = 'loading';
          resolve();
        },
        { once: true },
      );
    });
  }

  show() {
    this.element.hidden = false;
    this.stats.state = 'elsewhere';
    this.button.focus({ preventScroll: true });
  }

  // Another tab has taken the game (or the copy found it had): this tab stops for good and says
  // so; its 「ここで遊ぶ」 reloads it to take the game back, with the save as it then stands.
  lose() {
    if (this.lost) return;
    this.lost = true;
    console.warn('the game was opened to play in another tab: this tab saves nothing more');
    this.onLost();
    this.show();
    this.button.addEventListener('click', reloadToTakeOver, { once: true });
  }
}

// Web Locks: the lock is held until the page goes (the browser lets it go with the page) or
// another tab steals it, which ends this one's hold with an AbortError.
const locksWay = {
  tryHold: (lose) => request({ ifAvailable: true }, lose),
  takeOver: (lose) => request({ steal: true }, lose),
};

function request(options, lose) {
  return new Promise((resolve) => {
    navigator.locks
      .request(LOCK, options, (lock) => {
        resolve(lock !== null);
        if (lock) return new Promise(() => {}); // held for the page's life
      })
      .catch((e) => {
        if (e.name === 'AbortError') lose();
        else {
          console.warn(`the game's lock could not be asked for: ${e.message}`);
          resolve(true); // play: the copy's fence still keeps the save
        }
      });
  });
}

// No Web Locks: a start asks on a BroadcastChannel whether a tab holds the game; the holding tab
// answers, and a tab that takes over tells it to stop.
const channelWay = {
  async tryHold(lose) {
    const channel = new BroadcastChannel(LOCK);
    const answered = new Promise((resolve) => {
      channel.onmessage = (event) => event.data?.holding && resolve(true);
      setTimeout(resolve, ANSWER_MS, false);
    });
    channel.postMessage({ ask: true });
    const held = await answered;
    channel.close();
    if (!held) holdOnChannel(lose);
    return !held;
  },
  async takeOver(lose) {
    const channel = new BroadcastChannel(LOCK);
    channel.postMessage({ takeOver: true });
    channel.close();
    holdOnChannel(lose);
  },
};

function holdOnChannel(lose) {
  const channel = new BroadcastChannel(LOCK);
  channel.onmessage = (event) => {
    if (event.data?.ask) channel.postMessage({ holding: true });
    if (event.data?.takeOver) {
      channel.close();
      lose();
    }
  };
}
