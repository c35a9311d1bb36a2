#include "SceneBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace eng {

namespace fs = std::filesystem;

namespace {

bool ParseNumbers(const std::string& s, std::vector<float>* out) {
  out->clear();
  size_t start = 0;
  while (true) {
    size_t comma = s.find(',', start);
    std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // A finite number that a float holds: "inf" or 1e39 would place an object nowhere.
    double v;
    if (!Lexer::Number(part, &v) || !std::isfinite(static_cast<float>(v))) return false;
    out->push_back(static_cast<float>(v));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool ParseColor(const std::string& s, Color* c) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  auto byte = [&](size_t at) { return static_cast<unsigned char>(std::stoi(s.substr(at, 2), nullptr, 16)); };
  c->r = byte(1);
  c->g = byte(3);
  c->b = byte(5);
  c->a = s.size() == 9 ? byte(7) : 255;
  return true;
}

bool ParseAlign(const std::string& s, TextAlign* align) {
  if (s == "left")
    *align = TextAlign::Left;
  else if (s == "center" || s == "centre")
    *align = TextAlign::Centre;
  else if (s == "right")
    *align = TextAlign::Right;
  else
    return false;
  return true;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, sep))
    if (!part.empty()) out.push_back(part);
  return out;
}

// What an object's attributes give the behaviours on it (field.F=, clip.F=, pic.F=, list.F=,
// set.F=), keyed by the behaviour's field.
struct BehaviourDecls {
  std::map<std::string, std::string> fields, clips, pictures, lists;
  std::vector<std::pair<std::string, std::string>> presets;
  bool Empty() const { return fields.empty() && clips.empty() && pictures.empty() && lists.empty() && presets.empty(); }
};

// A binding as written (tap=, drag=, ontap=), bound once every behaviour exists.
struct PendingBinding {
  SceneObject* control;
  const ObjectDecl* decl;
  std::string_view attribute;
  std::string text;
};

// One object while its attributes are read.
struct ObjectBuild {
  const ObjectDecl& decl;
  SceneObject& object;
  BehaviourDecls decls;
  std::vector<std::string> classes;
  std::vector<PendingBinding> taps, pointers;

  void Bind(std::string_view attribute, const std::string& list) {
    object.control = true;
    for (const std::string& text : Split(list, ';'))
      (attribute == "tap" ? taps : pointers).push_back({&object, &decl, attribute, text});
  }
};

// The type an attribute's value must have.
enum class Expect {
  Flag,     // no value (one given is ignored)
  Text,     // any text
  Line,     // a text that is not empty
  Numbers,  // N[,N...]; `fits` says which counts and ranges
  Colour,   // #RRGGBB or #RRGGBBAA
  Align,    // left, center (centre), right
  Picture,  // a picture file beside the scene, or glyph:TEXT
  Clip,     // a declared sound
};

// An attribute's value, read as its kind expects.
struct Value {
  const std::string& text;
  std::vector<float> numbers;
  Color colour;
  TextAlign align = TextAlign::Centre;
};

// One kind of object attribute: its key, the type its value must have, and what it sets: a
// flag of the object, a text of the object, an entry of a family (field.F=NAME sets
// fields[F]), the control's bindings, or what `set` does with the value read (`name` is what
// follows a family's prefix).
struct AttributeKind {
  std::string_view key;  // or a family's prefix, ending in '.'
  Expect expect;
  std::string_view expected = {};                       // what a message says was expected
  bool (*fits)(const std::vector<float>& n) = nullptr;  // numbers: the counts and ranges taken
  bool SceneObject::*flag = nullptr;
  std::string SceneObject::*stores = nullptr;  // the value as written
  std::map<std::string, std::string> BehaviourDecls::*family = nullptr;
  bool binds = false;  // Class.Method;... for the control
  void (*set)(ObjectBuild& ob, const std::string& name, const Value& v) = nullptr;
};

const AttributeKind kAttributes[] = {
    {.key = "at",
     .expect = Expect::Numbers,
     .expected = "at=X,Y[,Z] expected",
     .fits = [](const std::vector<float>& n) { return n.size() >= 2 && n.size() <= 3; },
     .set =
         [](ObjectBuild& ob, const std::string&, const Value& v) {
           const auto& n = v.numbers;
           ob.object.offset = {n[0], n[1], n.size() > 2 ? n[2] : 0.f};
         }},
    {.key = "size",
     .expect = Expect::Numbers,
     .expected = "size=W,H expected",
     .fits = [](const std::vector<float>& n) { return n.size() == 2 && n[0] >= 0 && n[1] >= 0; },
     .set =
         [](ObjectBuild& ob, const std::string&, const Value& v) {
           ob.object.rect = {0, 0, v.numbers[0], v.numbers[1]};
         }},
    {.key = "rect",
     .expect = Expect::Numbers,
     .expected = "rect=X,Y,W,H expected",
     .fits = [](const std::vector<float>& n) { return n.size() == 4 && n[2] >= 0 && n[3] >= 0; },
     .set =
         [](ObjectBuild& ob, const std::string&, const Value& v) {
           const auto& n = v.numbers;
           ob.object.rect = {n[0], n[1], n[2], n[3]};
         }},
    {.key = "hidden",
     .expect = Expect::Flag,
     .set = [](ObjectBuild& ob, const std::string&, const Value&) { ob.object.ownShown = false; }},
    {.key = "picture", .expect = Expect::Picture, .stores = &SceneObject::picture},
    {.key = "color",
     .expect = Expect::Colour,
     .expected = "color=#RRGGBB or #RRGGBBAA expected",
     .set =
         [](ObjectBuild& ob, const std::string&, const Value& v) {
           ob.object.color = v.colour;
           ob.object.hasColor = true;
         }},
    {.key = "text",
     .expect = Expect::Text,
     .set =
         [](ObjectBuild& ob, const std::string&, const Value& v) {
           ob.object.hasText = true;
           ob.object.text = v.text;
         }},
    {.key = "font",
     .expect = Expect::Numbers,
     .expected = "font=SIZE expected",
     .fits = [](const std::vector<float>& n) { return n.size() == 1 && n[0] > 0; },
     .set = [](ObjectBuild& ob, const std::string&, const Value& v) { ob.object.fontSize = v.numbers[0]; }},
    {.key = "textcolor",
     .expect = Expect::Colour,
     .expected = "textcolor=#RRGGBB or #RRGGBBAA expected",
     .set = [](ObjectBuild& ob, const std::string&, const Value& v) { ob.object.textColor = v.colour; }},
    {.key = "align",
     .expect = Expect::Align,
     .expected = "align=left|center|right expected",
     .set = [](ObjectBuild& ob, const std::string&, const Value& v) { ob.object.align = v.align; }},
    {.key = "tap", .expect = Expect::Text, .binds = true},
    // A slider's tap= bindings name value methods.
    {.key = "slider",
     .expect = Expect::Numbers,
     .expected = "slider=MIN,MAX,VALUE expected with MIN < MAX and VALUE between them",
     .fits = [](const std::vector<float>& n) { return n.size() == 3 && n[0] < n[1] && n[2] >= n[0] && n[2] <= n[1]; },
     .set =
         [](ObjectBuild& ob, const std::string&, const Value& v) {
           SceneObject& o = ob.object;
           o.slider = true;
           o.control = true;
           o.sliderMin = v.numbers[0];
           o.sliderMax = v.numbers[1];
           o.sliderValue = v.numbers[2];
         }},
    {.key = "drag", .expect = Expect::Text, .binds = true},
    {.key = "ontap", .expect = Expect::Text, .binds = true},
    {.key = "block",
     .expect = Expect::Flag,
     .set =
         [](ObjectBuild& ob, const std::string&, const Value&) {
           ob.object.control = true;
           ob.object.cover = true;
         }},
    {.key = "back", .expect = Expect::Flag, .flag = &SceneObject::back},
    {.key = "backexits", .expect = Expect::Flag, .flag = &SceneObject::backExits},
    {.key = "mask", .expect = Expect::Flag, .flag = &SceneObject::mask},
    {.key = "strip", .expect = Expect::Flag, .flag = &SceneObject::strip},
    {.key = "opaque", .expect = Expect::Flag, .flag = &SceneObject::opaque},
    {.key = "covering", .expect = Expect::Flag, .flag = &SceneObject::covering},
    {.key = "keepclear", .expect = Expect::Flag, .flag = &SceneObject::keepClear},
    {.key = "notice", .expect = Expect::Flag, .flag = &SceneObject::notice},
    {.key = "knob", .expect = Expect::Flag, .flag = &SceneObject::knob},
    {.key = "fill", .expect = Expect::Flag, .flag = &SceneObject::fill},
    {.key = "music", .expect = Expect::Clip, .stores = &SceneObject::music},
    {.key = "say", .expect = Expect::Line, .expected = "say=\"LINE\" expected", .stores = &SceneObject::say},
    {.key = "inset",
     .expect = Expect::Numbers,
     .expected = "inset=N or inset=X,Y expected (the inner frame's distance from the sides)",
     .fits = [](const std::vector<float>& n) { return !n.empty() && n.size() <= 2 && n[0] >= 0 && n.back() >= 0; },
     .set =
         [](ObjectBuild& ob, const std::string&, const Value& v) {
           ob.object.framed = true;
           ob.object.insetX = v.numbers[0];
           ob.object.insetY = v.numbers.back();
         }},
    {.key = "behaviour",
     .expect = Expect::Text,
     .set =
         [](ObjectBuild& ob, const std::string&, const Value& v) {
           for (const std::string& c : Split(v.text, ',')) ob.classes.push_back(c);
         }},
    {.key = "field.", .expect = Expect::Text, .family = &BehaviourDecls::fields},
    {.key = "clip.", .expect = Expect::Text, .family = &BehaviourDecls::clips},
    {.key = "pic.", .expect = Expect::Picture, .family = &BehaviourDecls::pictures},
    {.key = "list.", .expect = Expect::Text, .family = &BehaviourDecls::lists},
    {.key = "set.",
     .expect = Expect::Text,
     .set =
         [](ObjectBuild& ob, const std::string& name, const Value& v) {
           ob.decls.presets.push_back({name, v.text});
         }},
};

// The kind of attribute `key`, and in `name` what follows a family's prefix; null when unknown.
const AttributeKind* KindOf(const std::string& key, std::string* name) {
  for (const AttributeKind& kind : kAttributes) {
    if (kind.key.back() == '.' ? key.rfind(kind.key, 0) == 0 : key == kind.key) {
      *name = key.substr(kind.key.back() == '.' ? kind.key.size() : key.size());
      return &kind;
    }
  }
  return nullptr;
}

// A behaviour made for an object, waiting for its fields and bindings.
struct PendingBehaviour {
  Behaviour* behaviour;
  const ObjectDecl* decl;
  BehaviourDecls decls;
};

}  // namespace

// Builds in passes: every object with its own attributes first, then each behaviour's fields
// (which may name any object of the scene), then each class's own checks, then the bindings
// (which name behaviours anywhere in the scene).
class SceneBuilder {
 public:
  SceneBuilder(const SceneDoc& doc, const ClassRegistry& registry, Runtime& owner, LoadReport* report)
      : doc_(doc), registry_(registry), owner_(owner), report_(report) {}

  // Builds the next part (an object, a behaviour's fields, a class's check, a binding): false
  // once everything is built, when Take() holds the scene.
  bool BuildNext();
  BuiltScene Take();

 private:
  // The passes, in order.
  enum class Pass { Objects, Fields, Checks, Taps, Pointers, Done };
  void Start();
  void Err(const ObjectDecl& decl, const std::string& what) {
    report_->errors.push_back(decl.pos.Describe() + ": object " + decl.name + ": " + what);
  }
  void Declare(const ObjectDecl& decl, SceneObject* o);
  std::string Problem(const AttributeKind& kind, const std::string& key, Value* v);
  bool PictureExists(const std::string& value);
  void CheckObject(const ObjectDecl& decl, SceneObject& o);
  void AddBehaviours(ObjectBuild& ob);
  void ResolveObjectFields(PendingBehaviour& p);
  void ResolveClips(PendingBehaviour& p);
  void ResolvePictures(PendingBehaviour& p);
  void ResolveLists(PendingBehaviour& p);
  void ResolveOthers(PendingBehaviour& p);
  void ApplyPresets(PendingBehaviour& p);
  void RefuseUndeclared(const PendingBehaviour& p, const std::map<std::string, std::string>& given,
                        const std::vector<std::string>& declared, const std::string& label, const char* what);
  void BindTap(const PendingBinding& t);
  void BindPointer(const PendingBinding& t);
  // The one object named `name` under `near`, else the one in the scene; `n` counts matches.
  SceneObject* FindNear(const SceneObject* near, const std::string& name, int* n) const;
  // The behaviours of class `cls` (on `holder` only, when given).
  std::vector<Behaviour*> Instances(std::string_view cls, const SceneObject* holder = nullptr) const;

  const SceneDoc& doc_;
  const ClassRegistry& registry_;
  Runtime& owner_;
  LoadReport* report_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  std::vector<PendingBehaviour> pending_;
  std::vector<PendingBinding> taps_, pointers_;
  SceneObject* noticeStrip_ = nullptr;
  const ObjectDecl* firstSay_ = nullptr;
  // Many objects share a picture; ask the file system once per file.
  std::unordered_map<std::string, bool> pictureFound_;
  Pass pass_ = Pass::Objects;
  size_t next_ = 0;                    // the next item of the pass
  bool checking_ = false;              // the classes' checks run (every field resolved)
  std::vector<SceneObject*> objects_;  // by declaration, as built so far
};

void SceneBuilder::Start() {
  scene_ = std::make_unique<Scene>();
  scene_->folder = doc_.folder;
  scene_->file = doc_.file;
  for (const ClipDecl& c : doc_.clips) scene_->Clips()[c.name] = {c.name, c.file};
  objects_.reserve(doc_.objects.size());
}

bool SceneBuilder::BuildNext() {
  if (!scene_) Start();
  // Moves to the next pass when this one has nothing more: true while passes are left.
  auto passOver = [this](Pass next) {
    pass_ = next;
    next_ = 0;
    return pass_ != Pass::Done;
  };
  switch (pass_) {
    case Pass::Objects:
      if (next_ == doc_.objects.size()) {
        if (firstSay_ && !noticeStrip_)
          Err(*firstSay_, "say= needs a notice strip in the scene (an object marked notice)");
        return passOver(Pass::Fields);
      }
      {
        const ObjectDecl& decl = doc_.objects[next_++];
        objects_.push_back(scene_->Create(decl.name, decl.parent >= 0 ? objects_[decl.parent] : nullptr));
        Declare(decl, objects_.back());
      }
      return true;
    case Pass::Fields:
      if (next_ == pending_.size()) {
        checking_ = report_->Ok();  // the checks assume every field resolved
        return passOver(Pass::Checks);
      }
      {
        PendingBehaviour& p = pending_[next_++];
        ResolveObjectFields(p);
        ResolveClips(p);
        ResolvePictures(p);
        ResolveLists(p);
        ResolveOthers(p);
        ApplyPresets(p);
      }
      return true;
    case Pass::Checks:
      // Each class's own checks, once everything it refers to is in place.
      if (next_ == pending_.size() || !checking_) return passOver(Pass::Taps);
      {
        const PendingBehaviour& p = pending_[next_++];
        Behaviour& b = *p.behaviour;
        if (b.class_->validate) {
          std::string problem = b.class_->validate(b);
          if (!problem.empty()) Err(*p.decl, "behaviour " + b.class_->name + ": " + problem);
        }
      }
      return true;
    case Pass::Taps:
      if (next_ == taps_.size()) return passOver(Pass::Pointers);
      BindTap(taps_[next_++]);
      return true;
    case Pass::Pointers:
      if (next_ == pointers_.size()) return passOver(Pass::Done);
      BindPointer(pointers_[next_++]);
      return true;
    case Pass::Done:
      break;
  }
  return false;
}

BuiltScene SceneBuilder::Take() {
  if (!report_->Ok()) return {};
  return {std::move(scene_), std::move(behaviours_), noticeStrip_};
}

void SceneBuilder::Declare(const ObjectDecl& decl, SceneObject* o) {
  o->file = decl.pos.file;
  o->line = decl.pos.line;
  ObjectBuild ob{decl, *o, {}, {}, {}, {}};
  for (const auto& [key, value] : decl.attrs) {
    std::string name;
    const AttributeKind* kind = KindOf(key, &name);
    if (!kind) {
      Err(decl, "unknown attribute '" + key + "'");
      continue;
    }
    Value v{value, {}, {}};
    std::string problem = Problem(*kind, key, &v);
    if (!problem.empty()) Err(decl, problem);
    // A value of the wrong form sets nothing; the name of a missing picture or sound is kept,
    // so that the checks after it speak of the object as written.
    bool names = kind->expect == Expect::Picture || kind->expect == Expect::Clip;
    if (!problem.empty() && !names) continue;
    if (kind->flag) o->*kind->flag = true;
    if (kind->stores) o->*kind->stores = value;
    if (kind->family) (ob.decls.*kind->family)[name] = value;
    if (kind->binds) ob.Bind(kind->key, value);
    if (kind->set) kind->set(ob, name, v);
  }
  CheckObject(decl, *o);
  if (ob.classes.empty() && !ob.decls.Empty())
    Err(decl, "field./clip./pic./list./set. attributes need a behaviour on the object");
  AddBehaviours(ob);
  for (PendingBinding& t : ob.taps) taps_.push_back(std::move(t));
  for (PendingBinding& t : ob.pointers) pointers_.push_back(std::move(t));
}

// What is wrong with the value of attribute `key` for its kind, "" when it fits; `v` then
// holds the value read.
std::string SceneBuilder::Problem(const AttributeKind& kind, const std::string& key, Value* v) {
  const std::string found = ", found '" + v->text + "'";
  switch (kind.expect) {
    case Expect::Flag:
    case Expect::Text:
      return "";
    case Expect::Line:
      return v->text.empty() ? std::string(kind.expected) + ", found no line" : "";
    case Expect::Numbers:
      return ParseNumbers(v->text, &v->numbers) && kind.fits(v->numbers) ? "" : std::string(kind.expected) + found;
    case Expect::Colour:
      return ParseColor(v->text, &v->colour) ? "" : std::string(kind.expected) + found;
    case Expect::Align:
      return ParseAlign(v->text, &v->align) ? "" : std::string(kind.expected) + found;
    case Expect::Picture:
      if (IsGlyph(v->text) || PictureExists(v->text)) return "";
      // A family member (pic.F) says which one it is.
      return (key == kind.key ? "" : key + ": ") + "picture " + (fs::path(doc_.folder) / v->text).string() +
             " not found";
    case Expect::Clip:
      return scene_->Clips().count(v->text) ? "" : key + " " + v->text + " is not a declared sound";
  }
  return "";
}

bool SceneBuilder::PictureExists(const std::string& value) {
  auto it = pictureFound_.find(value);
  if (it != pictureFound_.end()) return it->second;
  std::error_code ec;
  bool found = !value.empty() && fs::is_regular_file(fs::path(doc_.folder) / value, ec);
  pictureFound_.emplace(value, found);
  return found;
}

void SceneBuilder::CheckObject(const ObjectDecl& decl, SceneObject& o) {
  if (o.back && !o.control) Err(decl, "a back control needs tap=...");
  if (!o.say.empty()) {
    if (!o.control || o.slider) Err(decl, "say= belongs on a control that a tap runs (tap=...)");
    if (!firstSay_) firstSay_ = &decl;
  }
  if (o.notice) {
    if (!o.hasText || o.ownShown || o.control)
      Err(decl, "the notice strip must be a hidden text object that is no control (notice hidden text=\"\")");
    if (noticeStrip_)
      Err(decl, "a second notice strip; the first is " + noticeStrip_->Path() + " at " + noticeStrip_->file + ":" +
                    std::to_string(noticeStrip_->line));
    else
      noticeStrip_ = &o;
  }
  if ((o.knob || o.fill) && !(o.parent && o.parent->slider))
    Err(decl, std::string(o.knob ? "knob" : "fill") + " belongs on a child of a slider=... object");
}

void SceneBuilder::AddBehaviours(ObjectBuild& ob) {
  for (const std::string& c : ob.classes) {
    const ClassInfo* info = registry_.Find(c);
    if (!info) {
      Err(ob.decl, "no behaviour class named " + c);
      continue;
    }
    auto b = info->create();
    b->rt_ = &owner_;
    b->object_ = &ob.object;
    b->class_ = info;
    b->id_ = static_cast<int>(behaviours_.size()) + 1;
    ob.object.behaviours.push_back(b.get());
    pending_.push_back({b.get(), &ob.decl, ob.decls});
    behaviours_.push_back(std::move(b));
  }
}

// Object fields: the explicit binding (field.F=PATH), else the one object of that name under
// the behaviour's own object, else the one object of that name in the scene.
void SceneBuilder::ResolveObjectFields(PendingBehaviour& p) {
  Behaviour& b = *p.behaviour;
  const std::string who = "behaviour " + b.class_->name + ": field ";
  for (const std::string& f : b.class_->objectFields) {
    int n = 0;
    SceneObject* target = nullptr;
    auto ex = p.decls.fields.find(f);
    if (ex != p.decls.fields.end()) {
      target = scene_->Find(ex->second, &n);
      if (!target) Err(*p.decl, who + f + ": expected one object at '" + ex->second + "', found " + std::to_string(n));
    } else {
      target = FindNear(b.object_, f, &n);
      if (!target) {
        std::string found = n == 0 ? "none" : std::to_string(n) + " (";
        if (n > 0) {
          int k = 0;
          for (SceneObject* o : scene_->Named(f)) found += (k++ ? ", " : "") + o->Path();
          found += ")";
        }
        Err(*p.decl, who + f + ": expected exactly one object named " + f + ", found " + found);
      }
    }
    b.refs_[f] = target;
  }
  RefuseUndeclared(p, p.decls.fields, b.class_->objectFields, "field ", "object");
}

// Clip fields: clip.F=CLIP, else the declared sound named as the field.
void SceneBuilder::ResolveClips(PendingBehaviour& p) {
  Behaviour& b = *p.behaviour;
  for (const std::string& f : b.class_->clipFields) {
    auto ex = p.decls.clips.find(f);
    std::string clip = ex != p.decls.clips.end() ? ex->second : f;
    if (!scene_->Clips().count(clip))
      Err(*p.decl,
          "behaviour " + b.class_->name + ": clip " + f + ": expected a declared sound named " + clip + ", found none");
    b.clips_[f] = clip;
  }
}

void SceneBuilder::ResolvePictures(PendingBehaviour& p) {
  Behaviour& b = *p.behaviour;
  for (const std::string& f : b.class_->pictureFields) {
    auto ex = p.decls.pictures.find(f);
    if (ex == p.decls.pictures.end())
      Err(*p.decl, "behaviour " + b.class_->name + ": picture " + f + ": expected pic." + f +
                       "=PICTURE on the object, found none");
    else
      b.pictures_[f] = ex->second;
  }
  RefuseUndeclared(p, p.decls.pictures, b.class_->pictureFields, "pic.", "picture");
}

// List fields, each object found as an object field is; then the pictures the behaviour may
// give the objects of a list, so that painters can have them ready.
void SceneBuilder::ResolveLists(PendingBehaviour& p) {
  Behaviour& b = *p.behaviour;
  for (const std::string& f : b.class_->listFields) {
    auto ex = p.decls.lists.find(f);
    std::vector<SceneObject*> items;
    if (ex == p.decls.lists.end()) {
      Err(*p.decl, "behaviour " + b.class_->name + ": list " + f + ": expected list." + f +
                       "=A,B,... on the object, found none");
    } else {
      for (const std::string& path : Split(ex->second, ',')) {
        int n = 0;
        SceneObject* target = FindNear(b.object_, path, &n);
        if (!target)
          Err(*p.decl, "behaviour " + b.class_->name + ": list " + f + ": expected one object at '" + path +
                           "', found " + std::to_string(n));
        items.push_back(target);
      }
    }
    b.lists_[f] = items;
  }
  RefuseUndeclared(p, p.decls.lists, b.class_->listFields, "list.", "list");
  for (const auto& [list, fields] : b.class_->listPictures)
    for (SceneObject* o : b.lists_[list])
      for (const std::string& f : fields) {
        auto pic = b.pictures_.find(f);
        if (o && pic != b.pictures_.end() && pic->second != o->picture &&
            std::find(o->mayShow.begin(), o->mayShow.end(), pic->second) == o->mayShow.end())
          o->mayShow.push_back(pic->second);
      }
}

// Behaviour fields: the one instance of the field's class in the scene.
void SceneBuilder::ResolveOthers(PendingBehaviour& p) {
  Behaviour& b = *p.behaviour;
  for (const auto& [f, cls] : b.class_->behaviourFields) {
    std::vector<Behaviour*> inst = Instances(cls);
    if (inst.size() != 1)
      Err(*p.decl, "behaviour " + b.class_->name + ": field " + f + ": expected one " + cls +
                       " behaviour in the scene, found " + std::to_string(inst.size()));
    b.others_[f] = inst.size() == 1 ? inst[0] : nullptr;
  }
}

// set.F=VALUE: a bool field takes true or false, an int field a whole number.
void SceneBuilder::ApplyPresets(PendingBehaviour& p) {
  Behaviour& b = *p.behaviour;
  for (const auto& [f, value] : p.decls.presets) {
    auto bf = b.class_->boolFields.find(f);
    auto nf = b.class_->intFields.find(f);
    if (bf != b.class_->boolFields.end() && (value == "true" || value == "false"))
      bf->second(b) = value == "true";
    else if (nf != b.class_->intFields.end() && !value.empty() &&
             value.find_first_not_of("-0123456789") == std::string::npos)
      nf->second(b) = std::atoi(value.c_str());
    else
      Err(*p.decl, "behaviour " + b.class_->name + ": set." + f + "=" + value +
                       ": no bool or int field of that name takes that value");
  }
}

// An explicit binding for a field the class does not declare is a misspelling.
void SceneBuilder::RefuseUndeclared(const PendingBehaviour& p, const std::map<std::string, std::string>& given,
                                    const std::vector<std::string>& declared, const std::string& label,
                                    const char* what) {
  const std::string& cls = p.behaviour->class_->name;
  for (const auto& [f, value] : given)
    if (std::find(declared.begin(), declared.end(), f) == declared.end())
      Err(*p.decl, "behaviour " + cls + ": " + label + f + ": " + cls + " has no such " + what + " field");
}

// "Class.Method" on the one instance of Class in the scene; "Class.Method@Object" on the one on
// Object. A slider's bindings name value methods, any other control's plain methods.
void SceneBuilder::BindTap(const PendingBinding& t) {
  const std::string& text = t.text;
  size_t dot = text.find('.');
  if (dot == std::string::npos) return Err(*t.decl, "tap=" + text + ": expected Class.Method");
  std::string cls = text.substr(0, dot), method = text.substr(dot + 1), on;
  if (size_t at = method.find('@'); at != std::string::npos) {
    on = method.substr(at + 1);
    method = method.substr(0, at);
  }
  SceneObject* holder = nullptr;
  if (!on.empty() && !(holder = scene_->Find(on)))
    return Err(*t.decl, "tap=" + text + ": expected one object at '" + on + "'");
  std::vector<Behaviour*> inst = Instances(cls, holder);
  if (inst.size() != 1)
    return Err(*t.decl, "tap=" + text + ": expected one " + cls + " behaviour " +
                            (holder ? "on " + on : "in the scene") + ", found " + std::to_string(inst.size()));
  const SceneObject& o = *t.control;
  bool valueMethod = inst[0]->class_->valueMethods.count(method) != 0;
  if (o.slider != valueMethod || (!o.slider && !inst[0]->class_->HasMethod(method)))
    return Err(*t.decl, "tap=" + text + ": " + cls + " has no " + (o.slider ? "value " : "") + "method " + method);
  t.control->bindings.push_back({inst[0], method, text, nullptr});
}

// drag= and ontap=: "Class.Method" taking the pointer event, on the one instance of Class.
void SceneBuilder::BindPointer(const PendingBinding& t) {
  size_t dot = t.text.find('.');
  std::string cls = dot == std::string::npos ? "" : t.text.substr(0, dot);
  std::string method = dot == std::string::npos ? "" : t.text.substr(dot + 1);
  std::vector<Behaviour*> inst = Instances(cls);
  if (inst.size() != 1 || !inst[0]->class_->pointerMethods.count(method))
    return Err(*t.decl, std::string(t.attribute) + "=" + t.text + ": expected one " + cls +
                            " behaviour with a pointer method " + method);
  (t.attribute == "drag" ? t.control->dragBindings : t.control->tapEventBindings)
      .push_back({inst[0], method, t.text, nullptr});
}

SceneObject* SceneBuilder::FindNear(const SceneObject* near, const std::string& name, int* n) const {
  SceneObject* target = scene_->FindUnder(near, name, n);
  if (!target && *n == 0) target = scene_->Find(name, n);
  return target;
}

std::vector<Behaviour*> SceneBuilder::Instances(std::string_view cls, const SceneObject* holder) const {
  std::vector<Behaviour*> out;
  for (const auto& b : behaviours_)
    if (b->class_->name == cls && (!holder || b->object_ == holder)) out.push_back(b.get());
  return out;
}

BuiltScene BuildScene(const SceneDoc& doc, const ClassRegistry& registry, Runtime& owner, LoadReport* report) {
  SceneBuild build(doc, registry, owner, report);
  while (build.Step(Deadline::None())) {
  }
  return build.Take();
}

SceneBuild::SceneBuild(const SceneDoc& doc, const ClassRegistry& registry, Runtime& owner, LoadReport* report)
    : builder_(std::make_unique<SceneBuilder>(doc, registry, owner, report)) {}

SceneBuild::~SceneBuild() = default;

bool SceneBuild::Step(const Deadline& deadline) {
  bool more;
  do {
    more = builder_->BuildNext();
  } while (more && !deadline.Passed());
  return more;
}

BuiltScene SceneBuild::Take() { return builder_->Take(); }

}  // namespace eng
