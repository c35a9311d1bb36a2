#pragma once
#include <vector>

// One step of the story for the hint and answer panels: the first row whose flag is still false
// gives the texts shown.
struct HintRow {
  const char* flag;    // the progress flag that marks the step done
  const char* hint;    // what the hint panel says
  const char* answer;  // what the answer panel says ("" where a picture is shown instead)
  bool picture;        // the answer panel shows the answer's picture
};

// The 43 steps in story order.
const std::vector<HintRow>& HintRows();
// What both panels say once every step is done.
const char* HintAllDone();
