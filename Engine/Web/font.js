// The game's font on the page: a subset of the window's face holding the characters the game
// shows, made with the module; the system's face when it cannot be loaded.

// The system's face, for a page whose own font could not be loaded. The window names the same
// family in C++ (kFontFamily), street.css in its rules.
const SYSTEM_FONT_FAMILY = '"Noto Sans CJK JP", "Noto Sans JP", sans-serif';
const GAME_FONT_NAME = 'Street Noto Sans CJK JP';
let family = SYSTEM_FONT_FAMILY;

// The CSS font family texts are painted in.
export const textFamily = () => family;

// Loads the game's font for the canvas; texts are painted only after this settles. A font that
// cannot load is said once, and the texts fall back to the system's face. Resolves to 'game'
// or 'system'.
export async function loadGameFont(url) {
  if (!url) return 'system';
  try {
    const face = new FontFace(GAME_FONT_NAME, `url(${new URL(url, location.href).href})`);
    await face.load();
    document.fonts.add(face);
    family = `"${GAME_FONT_NAME}", ${SYSTEM_FONT_FAMILY}`;
    return 'game';
  } catch (e) {
    family = SYSTEM_FONT_FAMILY;
    console.error(`the game's font ${url} could not be loaded (${e.message || e}): texts use the system's Noto Sans CJK JP`);
    return 'system';
  }
}
