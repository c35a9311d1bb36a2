#pragma once
#include <functional>
#include <string>

#include "Runtime.h"

// Shows one after another every screen the game shows in play at the progress it stands at:
// each view of the strip with its back arrow, then over view 2, with its back arrow, each
// overlay the menu bar opens (the menu with its sound, go-home, how-to-play, hint and answer
// panels; the memo with the drawing pad or its offer; the map or its offer, and the map's help)
// and the close-up of each item held, and last the boy's words in his view. `look` is called on
// each screen with a name for it. The overlays are opened by taps through hit testing; one that
// cannot be reached at this progress is passed over. Ends at the front street with every
// overlay closed. Wants a network that fills no ad (every offer's free path), or ads would
// stand over the panels.
void TourScreens(eng::Runtime& rt, const std::function<void(const std::string& screen)>& look);

// The title as the game opens on it, each page of its how-to-play and, when a game is saved,
// the question before a new game (answered no). Call it before play begins.
void TourTitle(eng::Runtime& rt, const std::function<void(const std::string& screen)>& look);
