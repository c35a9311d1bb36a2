/*
 * Turns the scene's four text files into the tables Item is built from: handler rows, restorers,
 * item families and hint steps. Each reader splits its text with LinesOf, goes on past a bad line
 * so that one read can tell several problems, and fills the table's rows only if it added no error
 * to the report. The tables own the strings their rows point to. The accessors at the end read
 * their file on the first call, keep the table in a function-local static and return references
 * into it; Item::Describe reaches all four while it builds the class.
 */
#include "ItemData.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "SceneData.h"

namespace {

// The lines of a text as words, comments and blank lines left out; `indented` says whether the
// line starts with a blank. False when a quote was not closed (told in the report).
struct Words {
  std::vector<eng::Token> words;
  bool indented;
};
std::vector<Words> LinesOf(std::string_view text, const std::string& file, eng::LoadReport* report) {
  std::vector<Words> out;
  for (const eng::SourceLine& line : eng::Lexer::Lines(text, file)) {
    std::string body = eng::Lexer::StripComment(line.text);
    std::vector<eng::Token> words;
    // Lines without words are dropped here, so the readers can use w[0] untested and body has a
    // first character for the indent test.
    if (!eng::Lexer::Words(body, line.pos, &words, report) || words.empty()) continue;
    out.push_back({std::move(words), body[0] == ' ' || body[0] == '\t'});
  }
  return out;
}

}  // namespace

bool ReadItemRows(std::string_view text, const std::string& file, ItemRowTable* out, eng::LoadReport* report) {
  // The report may already hold errors from other files, so success is judged by whether the count
  // grew during this read.
  const size_t before = report->errors.size();
  std::vector<std::pair<eng::Token, std::string>> rows;
  std::map<std::string, eng::SourcePos> seen;
  for (const Words& line : LinesOf(text, file, report)) {
    const std::vector<eng::Token>& w = line.words;
    if (line.indented) {
      // A continuation is joined with nothing in between: "+A" followed by "-B" becomes "+A-B", so
      // a blank that separates step words has to stand inside the quotes.
      if (rows.empty() || w.size() != 1 || !w[0].quoted)
        report->Error(w[0].pos, "expected \"MORE\" going on with the row above, found '" + w[0].text + "'");
      else
        rows.back().second += w[0].text;
      continue;
    }
    if (w.size() != 2 || w[0].quoted) {
      report->Error(w[0].pos, "expected NAME \"LINE\" (one quoted line of step words)");
      continue;
    }
    // emplace keeps the first position when the name is already there, which lets the message
    // point back to it. The repeated row is still pushed, so that its continuation lines join it
    // and not the row before.
    auto [it, fresh] = seen.emplace(w[0].text, w[0].pos);
    if (!fresh) report->Error(w[0].pos, w[0].text + " is given twice (first at " + it->second.Describe() + ")");
    rows.push_back({w[0], w[1].text});
  }
  // Step words are checked only now, once every continuation has been joined. The parsed result is
  // dropped; only the problems matter here, and they are told at the row's name.
  for (const auto& [name, line] : rows) {
    std::vector<std::string> problems;
    ParseOps(line, &problems);
    for (const std::string& p : problems) report->Error(name.pos, name.text + ": " + p);
  }
  if (report->errors.size() != before) return false;
  for (const auto& [name, line] : rows) {
    // The pointers stay good because a deque does not move its elements when it grows at the end.
    // Copying a table would leave the copy's rows pointing into the source's strings.
    const char* n = out->texts.emplace_back(name.text).c_str();
    out->rows.push_back({n, out->texts.emplace_back(line).c_str()});
  }
  return true;
}

bool ReadHintRows(std::string_view text, const std::string& file, const std::vector<std::string>& flags, HintTable* out,
                  eng::LoadReport* report) {
  const size_t before = report->errors.size();
  struct Step {
    eng::Token flag;
    std::string hint, answer;
    bool hasHint = false, hasAnswer = false, picture = false;
    bool broken = false;  // a line of it was told: what it lacks is not told again
  };
  bool done = false;
  std::vector<Step> steps;
  std::map<std::string, eng::SourcePos> seen;
  for (const Words& line : LinesOf(text, file, report)) {
    const std::vector<eng::Token>& w = line.words;
    if (!line.indented && w[0].text == "done") {
      if (w.size() != 2 || !w[1].quoted)
        report->Error(w[0].pos, "expected done \"TEXT\"");
      else if (done)
        report->Error(w[0].pos, "done is given twice");
      else
        out->allDone = w[1].text;
      // Set even when the line was malformed, so that the check at the end does not also say that
      // done is missing.
      done = true;
      continue;
    }
    if (!line.indented) {
      if (w[0].text != "step" || w.size() != 2) {
        report->Error(w[0].pos, "expected 'step FLAG' or 'done \"TEXT\"', found '" + w[0].text + "'");
        continue;
      }
      // Item::CurrentStep looks the flag up among the class's bool fields and uses the result
      // without testing it, so an unknown name has to fail the read here.
      if (std::find(flags.begin(), flags.end(), w[1].text) == flags.end())
        report->Error(w[1].pos, "step " + w[1].text + ": Item has no progress flag of that name");
      auto [it, fresh] = seen.emplace(w[1].text, w[1].pos);
      if (!fresh)
        report->Error(w[1].pos, "step " + w[1].text + " is given twice (first at " + it->second.Describe() + ")");
      // Pushed even after an error above, so that the indented lines that follow are counted to
      // this step and not to the one before.
      steps.push_back({w[1], "", ""});
      continue;
    }
    if (steps.empty()) {
      report->Error(w[0].pos, "an indented line with no step above it");
      continue;
    }
    Step& s = steps.back();
    // Only the bare word picture means a picture; a quoted "picture" is ordinary answer text. The
    // answer string stays empty, and hasAnswer is set so that the step does not count as lacking
    // one.
    if (w[0].text == "answer" && w.size() == 2 && !w[1].quoted && w[1].text == "picture") {
      if (s.hasAnswer) report->Error(w[0].pos, "step " + s.flag.text + ": a picture answer has no text lines");
      s.hasAnswer = s.picture = true;
      continue;
    }
    if (s.picture && w[0].text == "answer") {
      report->Error(w[0].pos, "step " + s.flag.text + ": a picture answer has no text lines");
      continue;
    }
    if ((w[0].text != "hint" && w[0].text != "answer") || w.size() != 2 || !w[1].quoted) {
      report->Error(w[0].pos, "step " + s.flag.text + ": expected 'hint \"TEXT\"' or 'answer \"TEXT\"'");
      s.broken = true;
      continue;
    }
    // Repeated lines add to the same text with no separator: hint "AB" followed by hint "C" gives
    // "ABC".
    bool hint = w[0].text == "hint";
    (hint ? s.hint : s.answer) += w[1].text;
    (hint ? s.hasHint : s.hasAnswer) = true;
  }
  // No token exists to blame for an absent line, so the file's first line stands in as the
  // position.
  if (!done) report->Error({file, 1}, "no done \"TEXT\" line (what the panels say once every step is done)");
  for (const Step& s : steps) {
    if (s.broken) continue;
    if (!s.hasHint) report->Error(s.flag.pos, "step " + s.flag.text + ": no hint line under it");
    if (!s.hasAnswer) report->Error(s.flag.pos, "step " + s.flag.text + ": no answer line under it");
  }
  if (report->errors.size() != before) return false;
  for (const Step& s : steps) {
    const char* flag = out->texts.emplace_back(s.flag.text).c_str();
    const char* hint = out->texts.emplace_back(s.hint).c_str();
    out->rows.push_back({flag, hint, out->texts.emplace_back(s.answer).c_str(), s.picture});
  }
  return true;
}

namespace {

// Item::Restore calls the function stored in the row and writes 1 through the pointer it gets
// back.
int* CounterD(Item& it) { return &it.d; }
int* CounterE(Item& it) { return &it.e; }

// Compares characters, not pointers, and returns null when no key matches. The result points into
// the given vector.
const Item::Flag* FlagNamed(const std::vector<Item::Flag>& flags, std::string_view name) {
  for (const Item::Flag& f : flags)
    if (f.key == name) return &f;
  return nullptr;
}

// "A,B,C" as its names; an empty name is told.
std::vector<std::string> NamesOf(const eng::Token& at, const std::string& what, const std::string& list,
                                 eng::LoadReport* report) {
  std::vector<std::string> out;
  // The bound is <= so that a trailing comma is noticed: for "A," the first pass takes "A" and
  // sets from to 2, which equals the size, and the second pass takes an empty name and tells it.
  for (size_t from = 0; from <= list.size();) {
    size_t comma = std::min(list.find(',', from), list.size());
    out.push_back(list.substr(from, comma - from));
    if (out.back().empty()) report->Error(at.pos, what + ": an empty name in '" + list + "'");
    from = comma + 1;
  }
  return out;
}

}  // namespace

bool ReadRestorers(std::string_view text, const std::string& file, const std::vector<Item::Flag>& flags,
                   RestorerTable* out, eng::LoadReport* report) {
  const size_t before = report->errors.size();
  std::map<std::string, eng::SourcePos> seen;
  std::vector<Item::Restorer> rows;
  for (const Words& line : LinesOf(text, file, report)) {
    const std::vector<eng::Token>& w = line.words;
    if (line.indented || w.size() < 3 || !w.back().quoted || w[0].quoted || w[1].quoted) {
      report->Error(w[0].pos, "expected NAME FLAG [counter=d|e] [sets] \"WRITES\"");
      continue;
    }
    const std::string& name = w[0].text;
    auto [it, fresh] = seen.emplace(name, w[0].pos);
    if (!fresh) report->Error(w[0].pos, name + " is given twice (first at " + it->second.Describe() + ")");
    // The defaults describe a row without options: it acts when the flag is true, has no counter
    // and sets nothing. The flag pointer stays null only for an unknown name, and then the read
    // fails.
    Item::Restorer r{out->texts.emplace_back(name).c_str(), nullptr, true, "", nullptr, false};
    std::string flag = w[1].text;
    // A leading ! reverses the test: !doesHaveMap acts while doesHaveMap is false. The mark is
    // removed before the lookup, since the flag keys do not contain it.
    if (!flag.empty() && flag[0] == '!') {
      r.actsWhen = false;
      flag.erase(0, 1);
    }
    if (const Item::Flag* f = FlagNamed(flags, flag))
      r.flag = f->field;
    else
      report->Error(w[1].pos, name + ": Item has no progress flag " + flag);
    // Covers the words between the flag and the quoted writes, in any order. A second counter
    // falls through to the error even if it names the other letter, as a row has room for one.
    for (size_t i = 2; i + 1 < w.size(); ++i) {
      if (w[i].text == "sets" && !r.setsFlag)
        r.setsFlag = true;
      else if (w[i].text == "counter=d" && !r.counter)
        r.counter = CounterD;
      else if (w[i].text == "counter=e" && !r.counter)
        r.counter = CounterE;
      else
        report->Error(w[i].pos, name + ": '" + w[i].text + "': expected counter=d, counter=e or sets, once each");
    }
    std::vector<std::string> problems;
    // Parsed only to find problems; the row keeps the text, which Item::Describe adds to its step
    // book.
    ParseOps(w.back().text, &problems);
    for (const std::string& p : problems) report->Error(w.back().pos, name + ": " + p);
    r.writes = out->texts.emplace_back(w.back().text).c_str();
    rows.push_back(r);
  }
  if (report->errors.size() != before) return false;
  out->rows = std::move(rows);
  return true;
}

bool ReadFamilies(std::string_view text, const std::string& file, const std::vector<Item::Flag>& flags,
                  FamilyTable* out, eng::LoadReport* report) {
  const size_t before = report->errors.size();
  std::map<std::string, eng::SourcePos> seen;
  std::vector<std::pair<eng::Token, std::vector<std::string>>> members;  // every group and open list
  std::vector<Item::Family> rows;
  // Copies the names into the table's own strings first, because the vector passed in ends with
  // the loop step that made it.
  auto list = [out](const std::vector<std::string>& names) {
    std::vector<const char*> l;
    for (const std::string& n : names) l.push_back(out->texts.emplace_back(n).c_str());
    return l;
  };
  for (const Words& line : LinesOf(text, file, report)) {
    const std::vector<eng::Token>& w = line.words;
    const std::string& stem = w[0].text;
    // An = in the first word means that the line starts with an option and its stem was left out.
    if (line.indented || stem.find('=') != std::string::npos) {
      report->Error(w[0].pos, "expected STEM slot=N [group=A,B,...] [take] [open=A,B,...]");
      continue;
    }
    auto [it, fresh] = seen.emplace(stem, w[0].pos);
    if (!fresh) report->Error(w[0].pos, stem + " is given twice (first at " + it->second.Describe() + ")");
    if (!FlagNamed(flags, "doesHave" + stem))
      report->Error(w[0].pos, stem + ": Item has no progress flag doesHave" + stem);
    Item::Family f{out->texts.emplace_back(stem).c_str(), 0, {}, false, {}};
    std::set<std::string> given;
    for (size_t i = 1; i < w.size(); ++i) {
      const std::string& word = w[i].text;
      // The key is the part before =, or the whole word when there is none, so take is checked for
      // repeats like the others.
      const std::string key = word.substr(0, word.find('='));
      if (!given.insert(key).second) {
        report->Error(w[i].pos, stem + ": " + key + " is given twice");
        continue;
      }
      double slot = 0;
      // The size test must come first, since substr(5) throws on the bare word slot. A value such
      // as 2.5 fails the comparison with its whole part. The range 1 to 4 matches the named
      // entries of kBacking, which Item::InventoryRows indexes with the slot.
      if (key == "slot" && word.size() > 5 && eng::Lexer::Number(word.substr(5), &slot) &&
          slot == static_cast<int>(slot) && slot >= 1 && slot <= 4) {
        f.slot = static_cast<int>(slot);
      } else if (key == "slot") {
        report->Error(w[i].pos, stem + ": '" + word + "': the slot is 1, 2, 3 or 4");
      } else if (word == "take") {
        f.genericTake = true;
      } else if ((key == "group" || key == "open") && word.size() > key.size() + 1) {
        std::vector<std::string> names = NamesOf(w[i], stem, word.substr(key.size() + 1), report);
        members.push_back({w[i], names});
        (key == "group" ? f.group : f.openOrder) = list(names);
      } else {
        report->Error(w[i].pos, stem + ": '" + word + "': expected slot=N, group=A,B,..., take or open=A,B,...");
      }
    }
    // A slot that was given but refused has already been told, so only a line without the word is
    // told here.
    if (!f.slot && !given.count("slot")) report->Error(w[0].pos, stem + ": slot= is missing");
    rows.push_back(f);
  }
  // Names are checked after the whole file is read, because a group may name an item declared
  // further down. Empty names are skipped, as NamesOf has told them.
  for (const auto& [at, names] : members)
    for (const std::string& n : names)
      if (!n.empty() && !seen.count(n)) report->Error(at.pos, "'" + at.text + "': no item " + n + " in this file");
  if (report->errors.size() != before) return false;
  out->rows = std::move(rows);
  return true;
}

// Item::Describe captures references to these rows in the handlers it registers, so the table has
// to outlive them and stay unchanged once read.
const std::vector<Item::Restorer>& Item::Restorers() {
  static const RestorerTable table = ReadCarried<RestorerTable>(
      "restorers.rows",
      [](std::string_view text, const std::string& file, RestorerTable* out, eng::LoadReport* report) {
        return ReadRestorers(text, file, ProgressFlags(), out, report);
      });
  return table.rows;
}

const std::vector<Item::Family>& Item::Families() {
  static const FamilyTable table = ReadCarried<FamilyTable>(
      "families.rows", [](std::string_view text, const std::string& file, FamilyTable* out, eng::LoadReport* report) {
        return ReadFamilies(text, file, ProgressFlags(), out, report);
      });
  return table.rows;
}

const std::vector<Item::Row>& Item::ItemRows() {
  static const ItemRowTable table = ReadCarried<ItemRowTable>("items.rows", ReadItemRows);
  return table.rows;
}

namespace {
// Rows and closing text come from one table, so both accessors below share a single read of the
// file. The flag names are passed as plain strings, all that the hint reader needs to check a
// step.
const HintTable& SceneHints() {
  static const HintTable table = ReadCarried<HintTable>(
      "hints.txt", [](std::string_view text, const std::string& file, HintTable* out, eng::LoadReport* report) {
        std::vector<std::string> flags;
        for (const Item::Flag& f : Item::ProgressFlags()) flags.push_back(f.key);
        return ReadHintRows(text, file, flags, out, report);
      });
  return table;
}
}  // namespace

const std::vector<HintRow>& HintRows() { return SceneHints().rows; }
const char* HintAllDone() { return SceneHints().allDone.c_str(); }
