// The game's progress states explored through the real scene: from every state reached, every
// story action is tried (each take, each use of an item on its target, each lock solved by its
// answer, as the story script plays them), not only in the story's order. A state is what the
// store holds; each try continues from that store, walks to where the action begins and plays it
// by strict taps.
//
// STREET_EXPLORE_STATES bounds how many states are expanded (default 25, enough for CI);
// 0 explores every reachable state. The same states are toured screen by screen for their layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <queue>
#include <set>
#include <sstream>

#include "ItemHints.h"
#include "LayoutCheck.h"
#include "ScreenTour.h"
#include "TestGame.h"

namespace {

using Stored = std::map<std::string, bool>;

struct Action {
  std::string name;
  std::string script;              // the story's lines for it
  int startView = 1;               // where the story stands when it begins
  std::vector<std::string> saves;  // the keys it is expected to save as true
};

std::string Describe(const Stored& s) {
  std::string out;
  for (const auto& [k, v] : s)
    if (v) out += (out.empty() ? "" : " ") + k;
  return out.empty() ? "(nothing stored)" : out;
}

int ViewOf(TestGame& g) {
  for (int v = 1; v <= 111; ++v)
    if (g.Try("expect view " + std::to_string(v)).empty()) return v;
  return 1;
}

// The story's steps as actions, with the view each begins in; the store after the new game's
// opening is the first state.
std::vector<Action> StoryActions(Stored* first) {
  auto steps = StorySteps();
  std::vector<Action> actions;
  TestGame live;
  for (const auto& [name, script] : steps) {
    Action a{name, script, ViewOf(live), {}};
    std::istringstream lines(script);
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("expect stored ", 0) == 0 && l.size() > 5 && l.substr(l.size() - 5) == " true")
        a.saves.push_back(l.substr(14, l.size() - 19));
    EXPECT_TRUE(live.Play(script)) << name;
    if (actions.empty() && first) *first = live.store().Values();
    actions.push_back(a);
    if (name == "the boy") break;  // the wallet in the boy's hands leads into the ending
  }
  actions.erase(actions.begin());  // the new game is where exploring starts
  return actions;
}

struct Outcome {
  bool done = false;
  Stored after;
};

// Continues from `from`, walks to the action's view and plays it; a line that fails (a control
// hidden, covered or off screen, an expectation unmet) means the action cannot be done there.
Outcome Try(const Stored& from, const Action& a) {
  auto store = eng::ProgressStore::InMemory();
  for (const auto& [k, v] : from) store->Save(k, v);
  TestGame g(std::move(store));
  g.runner().SetStrict(true);
  std::string err;
  Outcome out;
  out.done = g.runner().RunText("press Item.LoadConSta\nwait 4.1\n" + PathTo(a.startView) + a.script, a.name, &err) &&
             g.rt().Errors().empty();
  out.after = g.store().Values();
  return out;
}

const HintRow* HintFor(const Stored& s) {
  for (const HintRow& r : HintRows()) {
    auto it = s.find(r.flag);
    if (it == s.end() || !it->second) return &r;
  }
  return nullptr;
}

// The states reached from the new game's opening, and what trying every action in them found.
struct Explored {
  std::map<Stored, std::vector<Stored>> next;  // expanded states and where their actions lead
  std::set<Stored> ending;                     // states from which the wallet was given
  std::set<Stored> seen;
  bool complete = false;  // every reachable state was expanded
  // States whose hinted step some action does at once; a hint may also name a use whose item
  // the player still has to take (the battery, the scissors), so one action more is allowed.
  std::set<Stored> hintDoneAtOnce, hintPending;
};

// Expands states breadth first, at most STREET_EXPLORE_STATES of them (default 25, enough for
// CI; 0 for every reachable state).
Explored Explore() {
  const char* bound = std::getenv("STREET_EXPLORE_STATES");
  const size_t limit = bound ? std::strtoul(bound, nullptr, 10) : 25;
  Stored start;
  const std::vector<Action> actions = StoryActions(&start);
  EXPECT_GE(actions.size(), 40u);

  Explored e;
  e.seen.insert(start);
  std::queue<Stored> todo;
  todo.push(start);
  while (!todo.empty() && (limit == 0 || e.next.size() < limit)) {
    Stored s = todo.front();
    todo.pop();
    auto& out = e.next[s];
    const HintRow* hint = HintFor(s);
    bool hintFollowed = hint == nullptr;
    for (const Action& a : actions) {
      bool allDone = !a.saves.empty();
      for (const std::string& k : a.saves) allDone = allDone && s.count(k) && s.at(k);
      if (allDone && a.name != "the boy") continue;  // done already: repeating it changes nothing
      Outcome o = Try(s, a);
      if (!o.done) continue;
      if (a.name == "the boy") {
        e.ending.insert(s);
        hintFollowed = true;
        continue;
      }
      if (hint && o.after.count(hint->flag) && o.after.at(hint->flag)) hintFollowed = true;
      if (o.after == s) continue;
      out.push_back(o.after);
      if (e.seen.insert(o.after).second) todo.push(o.after);
    }
    (hintFollowed ? e.hintDoneAtOnce : e.hintPending).insert(s);
  }
  e.complete = todo.empty();
  std::cout << "explored " << e.next.size() << " progress states, reached " << e.seen.size()
            << (e.complete ? " (all reachable)" : " (bounded)") << "\n";
  return e;
}

}  // namespace

TEST(Exploration, EveryReachedStateCanReachTheEndingAndItsHintCanBeFollowed) {
  const Explored e = Explore();
  // Which expanded states can still reach the ending; states left unexpanded by the bound count
  // as able to, since nothing is known of them.
  std::set<Stored> canFinish(e.ending);
  for (const Stored& s : e.seen)
    if (!e.next.count(s)) canFinish.insert(s);
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [s, outs] : e.next)
      if (!canFinish.count(s))
        for (const Stored& o : outs)
          if (canFinish.count(o)) {
            canFinish.insert(s);
            grew = true;
            break;
          }
  }
  for (const auto& [s, outs] : e.next) EXPECT_TRUE(canFinish.count(s)) << "dead end: " << Describe(s);
  for (const Stored& s : e.hintPending) {
    bool followed = false;
    for (const Stored& t : e.next.at(s))
      followed = followed || !e.next.count(t) || (HintFor(t) == HintFor(s) && e.hintDoneAtOnce.count(t));
    EXPECT_TRUE(followed) << "the hint for " << HintFor(s)->flag << " names nothing doable in " << Describe(s);
  }
}

// In every reached state, every screen the player can bring up (each view, each overlay, each
// close-up) is checked as it is drawn: texts fit, nothing crosses a panel's frame, nothing is
// covered by a control drawn over it. A fault is reported once, with the first screen showing it.
TEST(Exploration, EveryScreenOfEveryReachedStateIsLaidOutClean) {
  const Explored e = Explore();
  const eng::TextMeasure& measure = GameFont();
  std::map<std::string, std::string> found;  // warning -> where it was first seen
  size_t screens = 0;
  for (const Stored& s : e.seen) {
    auto store = eng::ProgressStore::InMemory();
    for (const auto& [k, v] : s) store->Save(k, v);
    TestGame g(std::move(store));
    auto look = [&](const std::string& screen) {
      ++screens;
      for (const std::string& w : eng::CheckScreen(g.rt().GetScene(), measure))
        found.emplace(w, screen + " with " + Describe(s));
    };
    TourTitle(g.rt(), look);
    g.Play("press Item.LoadConSta\nwait 4.1\n");
    TourScreens(g.rt(), look);
    EXPECT_TRUE(g.rt().Errors().empty()) << g.rt().Errors().front();
  }
  std::cout << "checked " << screens << " screens in " << e.seen.size() << " progress states\n";
  for (const auto& [warning, where] : found) ADD_FAILURE() << warning << "\n  on " << where;
}
