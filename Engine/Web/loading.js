// What the page shows while the game starts: the title's picture (made at site assembly, shown
// by the HTML itself before any script runs) with a thin progress line over it. It covers the
// canvas, so a tap before the live title is painted reaches nothing: it is answered with a short
// 「読み込み中…」 and a pulse of the line, and the game's own input (input.js) starts only with
// gestures that begin after it has gone.
//
//   const loading = showLoading(document.getElementById('loading'));
//   loading.progress(0.7);   // how far the start has come, 0 to 1; the line never goes back
//   loading.done();          // the live title is painted: picture and line go

export function showLoading(root) {
  if (!root) return { progress() {}, done() {} };
  const fill = root.querySelector('.progress-fill');
  const line = root.querySelector('.progress');
  const note = root.querySelector('.loading-note');
  let shown = 0;

  const answerTap = (e) => {
    e.preventDefault();
    note.hidden = false;
    line.animate([{ transform: 'scaleY(1)' }, { transform: 'scaleY(2.5)' }, { transform: 'scaleY(1)' }], { duration: 350, easing: 'ease-out' });
  };
  root.addEventListener('pointerdown', answerTap);
  // No long press menu, selection or double-tap zoom on the picture either.
  root.addEventListener('contextmenu', (e) => e.preventDefault());

  return {
    progress(fraction) {
      shown = Math.min(1, Math.max(shown, fraction));
      fill.style.transform = `scaleX(${shown})`;
    },
    done() {
      root.removeEventListener('pointerdown', answerTap);
      root.remove();
    },
  };
}
