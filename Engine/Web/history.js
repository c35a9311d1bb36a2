// Back: Escape, or the browser's back gesture, which pops the entry the page pushed. A reload
// stands on that entry already and pushes none. `first` remembers whether the tab had nothing
// before the game: then there is no earlier page to leave to.

import { now } from './loop.js';

export function followBack({ api, canvas, notice, say, stats, afterInput }) {
  if (!history.state || history.state.street !== 'game') {
    const first = history.length === 1;
    history.replaceState({ street: 'outside', first }, '');
    history.pushState({ street: 'game', first }, '');
  }
  const firstInTab = !!history.state.first;
  // Leaving a tab that holds only the game: the back gesture already stands on the page's
  // first entry, so one more back leaves the tab as the browser does; Escape can only ask the
  // browser to close the tab, which it refuses to a tab the player opened. Either way the
  // player is told, and the game carries on until they do.
  let onFirstEntry = false;
  const leaveTab = (fromHistory) => {
    if (fromHistory) {
      onFirstEntry = true;
      say('もう一度戻るとゲームを終わります。');
      return;
    }
    window.close();
    say('ゲームを終わるには、このタブを閉じてください。');
  };
  // The player played on from the first entry: the game's own entry comes back, so the next
  // back gesture closes what they open instead of leaving.
  const backToGameEntry = () => {
    if (!onFirstEntry) return;
    onFirstEntry = false;
    notice.hidden = true;
    history.pushState({ street: 'game', first: true }, '');
  };
  canvas.addEventListener('pointerdown', backToGameEntry);
  const back = (fromHistory) => {
    if (onFirstEntry && !fromHistory) backToGameEntry();
    const result = api.back(now());
    afterInput();
    if (result === 2 && firstInTab) {
      leaveTab(fromHistory);
    } else if (result === 2) {
      stats.state = 'left';
      // Leave for real: past the page's own entry to whatever came before it.
      history.go(fromHistory ? -1 : -2);
    } else if (fromHistory) {
      history.pushState({ street: 'game', first: firstInTab }, '');
    }
    return result;
  };
  window.addEventListener('popstate', (e) => {
    if (stats.state === 'left' || (e.state && e.state.street === 'game')) return;
    back(true);
  });
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    back(false);
  });
}
