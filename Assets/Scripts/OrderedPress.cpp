#include "OrderedPress.h"

#include <sstream>
#include <stdexcept>

PressModel::PressModel(std::vector<std::string> counters, const std::vector<PressButtonDef>& buttons)
    : names_(std::move(counters)), values_(names_.size(), 0) {
  for (const PressButtonDef& def : buttons) {
    Button button;
    for (const std::string& rule : def.rules) {
      size_t arrow = rule.find("->");
      if (arrow == std::string::npos) throw std::invalid_argument("rule without '->': " + rule);
      Change c;
      std::string when = rule.substr(0, arrow), then = rule.substr(arrow + 2);
      c.always = when.find("always") != std::string::npos;
      if (!c.always) c.when = Assignments(when);
      c.win = then.find("win") != std::string::npos;
      if (c.win) then.replace(then.find("win"), 3, "");
      c.set = Assignments(then);
      button.rules.push_back(c);
    }
    button.hasOtherwise = !def.otherwise.empty();
    if (def.otherwise == "all 0")
      for (size_t i = 0; i < names_.size(); ++i) button.otherwise.push_back({i, 0});
    else
      button.otherwise = Assignments(def.otherwise);
    buttons_.push_back(button);
  }
}

std::vector<std::pair<size_t, int>> PressModel::Assignments(const std::string& text) const {
  std::vector<std::pair<size_t, int>> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    size_t eq = w.find('=');
    std::string name = w.substr(0, eq);
    size_t i = 0;
    while (i < names_.size() && names_[i] != name) ++i;
    if (eq == std::string::npos || i == names_.size()) throw std::invalid_argument("bad counter in '" + text + "'");
    out.push_back({i, std::stoi(w.substr(eq + 1))});
  }
  return out;
}

PressModel::Outcome PressModel::Press(size_t index) {
  const Button& button = buttons_.at(index);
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

int& PressModel::Counter(const std::string& name) {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return values_[i];
  throw std::out_of_range("no counter " + name);
}

void OrderedPress::Prepare() {
  model_ = std::make_unique<PressModel>(def_->counters, def_->buttons);
  for (const auto& step : def_->steps) stepOps_.push_back(ParseOps(step.second));
}

void OrderedPress::Press(size_t button) {
  const PressButtonDef& b = def_->buttons[button];
  if (model_->Press(button) == PressModel::Outcome::Won) {
    SetShown("White", true);
    SetShown("Down", false);
    SetShown(b.lit, true);
    CallLater("Kai", 0.1);
    PlaySound("se1");
    return;
  }
  SetShown(b.lit, true);
  CallLater(b.flash, 0.1);
  PlaySound("se");
}

void OrderedPress::PressInert(size_t button) {
  const PressButtonDef& b = def_->inert[button];
  SetShown(b.lit, true);
  CallLater(b.flash, 0.1);
  PlaySound("se");
}
