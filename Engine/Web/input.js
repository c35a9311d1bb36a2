// Pointer and touch input on the canvas: one finger (or the mouse) at a time, in logical units.

import { LOGICAL_WIDTH, LOGICAL_HEIGHT } from './painter.js';
import { now } from './loop.js';

// While `cover` shows (the note asking to hold the phone upright: street.css decides when), no
// pointer reaches the game; a finger that was down when it came is forgotten, never lifted, so
// nothing it pressed is tapped.
export function followPointer(canvas, painter, api, afterInput, cover = null) {
  let finger = null;
  const covered = () => cover !== null && getComputedStyle(cover).display !== 'none';
  const onPointer = (kind) => (e) => {
    if (covered()) {
      if (e.pointerId === finger) finger = null;
      e.preventDefault();
      return;
    }
    if (kind === 0) {
      if (finger !== null || !e.isPrimary) return;
      const at = painter.toLogical(e.clientX, e.clientY);
      if (!at.inside) return;
      finger = e.pointerId;
      canvas.setPointerCapture?.(e.pointerId);
      api.pointer(0, at.x, at.y, now());
    } else {
      if (e.pointerId !== finger) return;
      const at = painter.toLogical(e.clientX, e.clientY);
      const x = Math.min(Math.max(at.x, 0), LOGICAL_WIDTH - 1), y = Math.min(Math.max(at.y, 0), LOGICAL_HEIGHT - 1);
      api.pointer(kind, x, y, now());
      if (kind === 2) finger = null;
    }
    e.preventDefault();
    afterInput();
  };
  canvas.addEventListener('pointerdown', onPointer(0));
  canvas.addEventListener('pointermove', onPointer(1));
  canvas.addEventListener('pointerup', onPointer(2));
  canvas.addEventListener('pointercancel', onPointer(2));
}
