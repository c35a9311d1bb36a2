/*
 * Turns text rules into counter checks and plays the buttons they govern. The model parses the
 * rules once, when Prepare builds it, and collects problems as text instead of throwing; each
 * press then tests the counters, changes them and reports an outcome that decides which step is
 * scheduled.
 */
#include "OrderedPress.h"

#include <stdexcept>

PressModel::PressModel(std::vector<std::string> counters, const std::vector<PressButtonDef>& buttons)
    : names_(std::move(counters)), values_(names_.size(), 0) {
  auto words = [](const std::string& line) {
    std::vector<eng::Token> out;
    eng::LoadReport unread;
    eng::Lexer::Words(line, {}, &out, &unread);
    return out;
  };
  for (const PressButtonDef& def : buttons) {
    Button button;
    for (const std::string& rule : def.rules) {
      const std::vector<eng::Token> w = words(rule);
      size_t arrow = 0;
      while (arrow < w.size() && w[arrow].text != "->") ++arrow;
      // A rule without an arrow is reported and dropped, while the button keeps its other rules.
      if (arrow == w.size()) {
        Problem(rule, "expected 'COUNTER=N ... -> COUNTER=N ...'");
        continue;
      }
      Change c;
      c.always = arrow == 1 && w[0].text == "always";
      size_t then = arrow + 1;
      c.win = then < w.size() && w[then].text == "win";
      if (c.win) ++then;
      const std::vector<eng::Token> when(w.begin(), w.begin() + static_cast<long>(arrow));
      // The left side is parsed as assignments too, but its pairs serve as conditions; "always"
      // skips that parse because it is no COUNTER=N word.
      if ((c.always || Assignments(when, 0, rule, &c.when)) && Assignments(w, then, rule, &c.set))
        button.rules.push_back(c);
    }
    if (def.otherwise == "all 0")
      for (size_t i = 0; i < names_.size(); ++i) button.otherwise.push_back({i, 0});
    else
      Assignments(words(def.otherwise), 0, def.otherwise, &button.otherwise);
    // Added even when rules were rejected, so indexes keep matching the definition's buttons.
    buttons_.push_back(button);
  }
}

void PressModel::Problem(const std::string& line, const std::string& what) {
  problems_ += (problems_.empty() ? "" : "; ") + ("press rule '" + line + "': " + what);
}

bool PressModel::Assignments(const std::vector<eng::Token>& words, size_t from, const std::string& line,
                             std::vector<std::pair<size_t, int>>* out) {
  for (size_t k = from; k < words.size(); ++k) {
    const std::string& w = words[k].text;
    size_t eq = w.find('=');
    std::string name = w.substr(0, eq);
    size_t i = 0;
    while (i < names_.size() && names_[i] != name) ++i;
    double value = 0;
    // The missing '=' is tested first, since eq + 1 is meaningless without it; the last test
    // refuses fractions such as 1.5.
    if (eq == std::string::npos || !eng::Lexer::Number(std::string_view(w).substr(eq + 1), &value) ||
        value != static_cast<int>(value)) {
      Problem(line, "'" + w + "': expected COUNTER=N");
      return false;
    }
    if (i == names_.size()) {
      Problem(line, "'" + w + "': no counter " + name);
      return false;
    }
    out->push_back({i, static_cast<int>(value)});
  }
  return true;
}

PressModel::Outcome PressModel::Press(size_t index) {
  const Button& button = buttons_.at(index);
  // The first rule that holds ends the search. In KanQ, Up with U=0 R=1 D=1 L=1 fails the winning
  // rule and sets U=1; after Right makes R=2, the next Up wins.
  for (const Change& c : button.rules) {
    bool holds = c.always;
    if (!holds) {
      holds = true;
      for (auto [i, v] : c.when) holds = holds && values_[i] == v;
    }
    if (!holds) continue;
    for (auto [i, v] : c.set) values_[i] = v;
    return c.win ? Outcome::Won : Outcome::Advanced;
  }
  for (auto [i, v] : button.otherwise) values_[i] = v;
  return Outcome::Reset;
}

void PressModel::Reset() { values_.assign(values_.size(), 0); }

// Returns a reference, so a caller can change the counter as well as read it.
int& PressModel::Counter(const std::string& name) {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return values_[i];
  throw std::out_of_range("no counter " + name);
}

void OrderedPress::Prepare() { model_ = std::make_unique<PressModel>(def_->counters, def_->buttons); }

void OrderedPress::Press(size_t button) {
  const PressButtonDef& b = def_->buttons[button];
  if (model_->Press(button) == PressModel::Outcome::Won) {
    SetShown("White", true);
    SetShown("Down", false);
    SetShown(b.lit, true);
    // A win schedules "Kai" in place of the button's own flash step.
    CallLater("Kai", 0.1);
    PlaySound("se1");
    return;
  }
  // Advanced and Reset get the same feedback, so a wrong press looks and sounds like a right one.
  SetShown(b.lit, true);
  CallLater(b.flash, 0.1);
  PlaySound("se");
}

// The index counts within def_->inert, a list apart from buttons, and the model is never touched.
void OrderedPress::PressInert(size_t button) {
  const PressButtonDef& b = def_->inert[button];
  SetShown(b.lit, true);
  CallLater(b.flash, 0.1);
  PlaySound("se");
}
