#pragma once

// The face every text of the game is drawn in, found by name through fontconfig (the
// fonts-noto-cjk package). The page's style sheet and font loader (Engine/Web/street.css,
// font.js) and the page's font subsetter (tools/web/make-font.py) name it too, in their own
// languages.
inline constexpr const char* kFontFamily = "Noto Sans CJK JP";
