#include "Runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

bool ParseNumbers(const std::string& s, std::vector<float>* out) {
  out->clear();
  size_t start = 0;
  while (true) {
    size_t comma = s.find(',', start);
    std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    float v = std::strtof(part.c_str(), &end);
    if (part.empty() || *end != '\0') return false;
    out->push_back(v);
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

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, sep))
    if (!part.empty()) out.push_back(part);
  return out;
}

}  // namespace

bool IsGlyph(std::string_view picture) { return picture.rfind(kGlyphPrefix, 0) == 0; }

// ---- Behaviour services ---------------------------------------------------------------------

SceneObject* Behaviour::Ref(std::string_view field) const {
  auto it = refs_.find(std::string(field));
  if (it == refs_.end()) {
    rt_->Fault(class_->name + " uses object field " + std::string(field) + " that it never declared");
    return nullptr;
  }
  return it->second;
}
const std::vector<SceneObject*>& Behaviour::RefList(std::string_view field) const {
  static const std::vector<SceneObject*> none;
  auto it = lists_.find(std::string(field));
  if (it == lists_.end()) {
    rt_->Fault(class_->name + " uses list field " + std::string(field) + " that it never declared");
    return none;
  }
  return it->second;
}

const std::string& Behaviour::PictureOf(std::string_view field) const {
  static const std::string none;
  auto it = pictures_.find(std::string(field));
  if (it == pictures_.end()) {
    rt_->Fault(class_->name + " uses picture field " + std::string(field) + " that it never declared");
    return none;
  }
  return it->second;
}

void Behaviour::Call(std::string_view behaviourField, std::string_view method) {
  auto it = others_.find(std::string(behaviourField));
  if (it == others_.end() || !it->second)
    return rt_->Fault(class_->name + " calls through field " + std::string(behaviourField) + " that it never declared");
  Behaviour& other = *it->second;
  auto m = other.class_->methods.find(method);
  if (m == other.class_->methods.end())
    return rt_->Fault(class_->name + " calls " + other.class_->name + "." + std::string(method) + ", which does not exist");
  m->second(other);
}

void Behaviour::SetShown(SceneObject* o, bool shown) { rt_->SetShown(o, shown); }
void Behaviour::PlaySound(std::string_view clip) { rt_->PlaySound(*this, clip); }
void Behaviour::CallLater(std::string_view m, double s) { rt_->CallLater(*this, m, s); }
void Behaviour::Fault(std::string message) { rt_->Fault(std::move(message)); }
void Behaviour::SetLocalOffset(SceneObject* o, float x, float y, float z) { rt_->SetLocalOffset(o, x, y, z); }
void Behaviour::SetPicture(SceneObject* o, std::string_view p) { rt_->SetPicture(o, p); }
void Behaviour::SetText(SceneObject* o, std::string_view t) { rt_->SetText(o, t); }
void Behaviour::SetColor(SceneObject* o, float r, float g, float b, float a) { rt_->SetColor(o, r, g, b, a); }
Vec2 Behaviour::GetRectSize(const SceneObject* o) const { return {o->rect.w, o->rect.h}; }
std::shared_ptr<PixelTexture> Behaviour::CreatePixelTexture(int width, int height) {
  static unsigned long next = 0;
  auto t = std::make_shared<PixelTexture>();
  t->id = ++next;
  t->width = std::max(0, width);
  t->height = std::max(0, height);
  t->rgba.assign(static_cast<size_t>(t->width) * t->height * 4, 0);
  return t;
}
void Behaviour::SetTexturePixel(PixelTexture& t, int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
  unsigned char* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}
void Behaviour::ApplyTexture(PixelTexture& t) {
  ++t.version;
  rt_->GetScene().Touch();
}
void Behaviour::ShowTexture(SceneObject* image, std::shared_ptr<PixelTexture> t) {
  if (!image) return rt_->Fault("ShowTexture on an object field that resolved to nothing");
  image->texture = std::move(t);
  rt_->GetScene().Touch();
}
void Behaviour::OpenScene(std::string_view n) { rt_->OpenScene(n); }
void Behaviour::SetMixerLevel(std::string_view p, float v) { rt_->SetMixerLevel(p, v); }
void Behaviour::SetNearPages(SceneObject* strip, std::function<std::vector<NearPage>(Vec3 at)> pages) {
  rt_->SetNearPages(strip, std::move(pages));
}
void Behaviour::Log(std::string_view m) { Logger().Write(m); }
ProgressStore& Behaviour::Store() { return rt_->Store(); }
AdClient& Behaviour::Ads() { return rt_->Ads(); }
const Settings& Behaviour::Config() const { return rt_->Config(); }
double Behaviour::Now() const { return rt_->Now(); }

void ClassRegistry::Add(ClassInfo info) {
  std::string name = info.name;
  classes_[name] = std::move(info);
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

// ---- Runtime --------------------------------------------------------------------------------

Runtime::Runtime(const ClassRegistry& registry, ProgressStore& store, AudioPort& audio)
    : registry_(registry), store_(store), audio_(audio) {}

Runtime::~Runtime() = default;

void Runtime::SetConfig(const Settings& settings) {
  config_ = settings;
  const std::pair<AdKind, const char*> kinds[] = {
      {AdKind::Rewarded, "rewarded"}, {AdKind::Interstitial, "interstitial"}, {AdKind::Banner, "banner"}};
  for (auto [kind, name] : kinds) {
    std::string p = std::string("ads.") + name + ".";
    AdNetworkBehaviour b;
    b.fill = settings.Get(p + "fill", "true") != "false";
    b.loadDelay = settings.GetNumber(p + "load_delay", b.loadDelay);
    b.loadError = settings.Get(p + "load_error", b.loadError);
    b.failToShow = settings.Get(p + "fail_to_show", "false") == "true";
    b.showError = settings.Get(p + "show_error", b.showError);
    b.watchSeconds = settings.GetNumber(p + "watch_seconds", b.watchSeconds);
    b.rewardAmount = settings.GetNumber(p + "reward_amount", b.rewardAmount);
    b.rewardType = settings.Get(p + "reward_type", b.rewardType);
    ads_.Configure(kind, b);
  }
}

bool Runtime::Load(const std::string& sceneFile, LoadReport* report) {
  doc_ = SceneDoc{};
  if (!ParseScene(sceneFile, &doc_, report)) return false;
  sceneName_ = fs::path(sceneFile).stem().string();
  for (const ClipDecl& c : doc_.clips) {
    const std::string file = audio_.ClipFile(c.file);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      report->errors.push_back(c.pos.Describe() + ": sound " + c.name + ": file " + file + " not found");
      continue;
    }
    std::string err;
    if (!audio_.LoadClip(c.name, file, &err))
      report->errors.push_back(c.pos.Describe() + ": sound " + c.name + ": " + err);
  }
  if (!report->Ok()) return false;
  return Instantiate(report);
}

bool Runtime::Instantiate(LoadReport* report) {
  auto scene = std::make_unique<Scene>();
  scene->folder = doc_.folder;
  scene->file = doc_.file;
  for (const ClipDecl& c : doc_.clips) scene->Clips()[c.name] = {c.name, c.file};
  std::vector<std::unique_ptr<Behaviour>> behaviours;
  auto err = [&](const ObjectDecl& s, const std::string& what) {
    report->errors.push_back(s.pos.Describe() + ": object " + s.name + ": " + what);
  };
  // Many objects share a picture; ask the file system once per file.
  std::unordered_map<std::string, bool> pictureFound;
  auto pictureExists = [&](const std::string& value) {
    auto it = pictureFound.find(value);
    if (it != pictureFound.end()) return it->second;
    std::error_code ec;
    bool found = !value.empty() && fs::is_regular_file(fs::path(doc_.folder) / value, ec);
    pictureFound.emplace(value, found);
    return found;
  };

  std::vector<SceneObject*> objects;
  objects.reserve(doc_.objects.size());
  // Per behaviour: explicit field and clip bindings from its object's attributes.
  std::vector<std::map<std::string, std::string>> explicitFields, explicitClips, explicitPictures, explicitLists;
  std::vector<std::vector<std::pair<std::string, std::string>>> presets;
  std::vector<const ObjectDecl*> behaviourDecl;
  std::vector<std::pair<SceneObject*, std::pair<const ObjectDecl*, std::string>>> pendingTaps;
  struct PointerBinding {
    const ObjectDecl* decl;
    std::string text;
    bool drag;
  };
  std::vector<std::pair<SceneObject*, PointerBinding>> pendingPointer;
  SceneObject* noticeStrip = nullptr;
  const ObjectDecl* firstSay = nullptr;

  for (const ObjectDecl& decl : doc_.objects) {
    SceneObject* o = scene->Create(decl.name, decl.parent >= 0 ? objects[decl.parent] : nullptr);
    objects.push_back(o);
    o->file = decl.pos.file;
    o->line = decl.pos.line;
    std::map<std::string, std::string> fields, clips, pics, lists;
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::string> classes;
    for (const auto& [key, value] : decl.attrs) {
      std::vector<float> n;
      if (key == "at") {
        if (!ParseNumbers(value, &n) || n.size() < 2 || n.size() > 3)
          err(decl, "at=X,Y[,Z] expected, found '" + value + "'");
        else
          o->offset = {n[0], n[1], n.size() > 2 ? n[2] : 0.f};
      } else if (key == "size") {
        if (!ParseNumbers(value, &n) || n.size() != 2 || n[0] < 0 || n[1] < 0)
          err(decl, "size=W,H expected, found '" + value + "'");
        else
          o->rect = {0, 0, n[0], n[1]};
      } else if (key == "rect") {
        if (!ParseNumbers(value, &n) || n.size() != 4 || n[2] < 0 || n[3] < 0)
          err(decl, "rect=X,Y,W,H expected, found '" + value + "'");
        else
          o->rect = {n[0], n[1], n[2], n[3]};
      } else if (key == "hidden") {
        o->ownShown = false;
      } else if (key == "picture") {
        o->picture = value;
        if (!IsGlyph(value) && !pictureExists(value))
          err(decl, "picture " + (fs::path(doc_.folder) / value).string() + " not found");
      } else if (key == "color") {
        if (!ParseColor(value, &o->color))
          err(decl, "color=#RRGGBB or #RRGGBBAA expected, found '" + value + "'");
        o->hasColor = true;
      } else if (key == "text") {
        o->hasText = true;
        o->text = value;
      } else if (key == "font") {
        if (!ParseNumbers(value, &n) || n.size() != 1 || n[0] <= 0)
          err(decl, "font=SIZE expected, found '" + value + "'");
        else
          o->fontSize = n[0];
      } else if (key == "textcolor") {
        if (!ParseColor(value, &o->textColor))
          err(decl, "textcolor=#RRGGBB or #RRGGBBAA expected, found '" + value + "'");
      } else if (key == "align") {
        if (value == "left")
          o->align = TextAlign::Left;
        else if (value == "center" || value == "centre")
          o->align = TextAlign::Centre;
        else if (value == "right")
          o->align = TextAlign::Right;
        else
          err(decl, "align=left|center|right expected, found '" + value + "'");
      } else if (key == "tap") {
        o->control = true;
        for (const std::string& b : Split(value, ';')) pendingTaps.push_back({o, {&decl, b}});
      } else if (key == "slider") {
        // slider=MIN,MAX,VALUE; its tap= bindings name value methods.
        if (!ParseNumbers(value, &n) || n.size() != 3 || n[0] >= n[1] || n[2] < n[0] || n[2] > n[1])
          err(decl, "slider=MIN,MAX,VALUE expected with MIN < MAX and VALUE between them, found '" + value + "'");
        else {
          o->slider = true;
          o->control = true;
          o->sliderMin = n[0];
          o->sliderMax = n[1];
          o->sliderValue = n[2];
        }
      } else if (key == "drag" || key == "ontap") {
        o->control = true;
        for (const std::string& b : Split(value, ';')) pendingPointer.push_back({o, {&decl, b, key == "drag"}});
      } else if (key == "block") {
        o->control = true;
        o->cover = true;
      } else if (key == "back") {
        o->back = true;
      } else if (key == "backexits") {
        o->backExits = true;
      } else if (key == "mask") {
        o->mask = true;
      } else if (key == "strip") {
        o->strip = true;
      } else if (key == "opaque") {
        o->opaque = true;
      } else if (key == "music") {
        if (!scene->Clips().count(value)) err(decl, "music " + value + " is not a declared sound");
        o->music = value;
      } else if (key == "behaviour") {
        for (const std::string& c : Split(value, ',')) classes.push_back(c);
      } else if (key.rfind("field.", 0) == 0) {
        fields[key.substr(6)] = value;
      } else if (key.rfind("clip.", 0) == 0) {
        clips[key.substr(5)] = value;
      } else if (key.rfind("pic.", 0) == 0) {
        pics[key.substr(4)] = value;
        if (!IsGlyph(value) && !pictureExists(value))
          err(decl, key + ": picture " + (fs::path(doc_.folder) / value).string() + " not found");
      } else if (key.rfind("list.", 0) == 0) {
        lists[key.substr(5)] = value;
      } else if (key == "covering") {
        o->covering = true;
      } else if (key == "say") {
        if (value.empty()) err(decl, "say=\"LINE\" expected, found no line");
        o->say = value;
      } else if (key == "notice") {
        o->notice = true;
      } else if (key == "knob") {
        o->knob = true;
      } else if (key == "fill") {
        o->fill = true;
      } else if (key == "inset") {
        if (!ParseNumbers(value, &n) || n.size() < 1 || n.size() > 2 || n[0] < 0 || n.back() < 0)
          err(decl, "inset=N or inset=X,Y expected (the inner frame's distance from the sides), found '" + value + "'");
        else {
          o->framed = true;
          o->insetX = n[0];
          o->insetY = n.back();
        }
      } else if (key.rfind("set.", 0) == 0) {
        sets.push_back({key.substr(4), value});
      } else {
        err(decl, "unknown attribute '" + key + "'");
      }
    }
    if (o->back && !o->control) err(decl, "a back control needs tap=...");
    if (!o->say.empty()) {
      if (!o->control || o->slider) err(decl, "say= belongs on a control that a tap runs (tap=...)");
      if (!firstSay) firstSay = &decl;
    }
    if (o->notice) {
      if (!o->hasText || o->ownShown || o->control)
        err(decl, "the notice strip must be a hidden text object that is no control (notice hidden text=\"\")");
      if (noticeStrip)
        err(decl, "a second notice strip; the first is " + noticeStrip->Path() + " at " + noticeStrip->file + ":" +
                      std::to_string(noticeStrip->line));
      else
        noticeStrip = o;
    }
    if ((o->knob || o->fill) && !(o->parent && o->parent->slider))
      err(decl, std::string(o->knob ? "knob" : "fill") + " belongs on a child of a slider=... object");
    if (classes.empty() && (!fields.empty() || !clips.empty() || !sets.empty() || !pics.empty() || !lists.empty()))
      err(decl, "field./clip./pic./list./set. attributes need a behaviour on the object");
    for (const std::string& c : classes) {
      const ClassInfo* info = registry_.Find(c);
      if (!info) {
        err(decl, "no behaviour class named " + c);
        continue;
      }
      auto b = info->create();
      b->rt_ = this;
      b->object_ = o;
      b->class_ = info;
      b->id_ = static_cast<int>(behaviours.size()) + 1;
      o->behaviours.push_back(b.get());
      behaviours.push_back(std::move(b));
      explicitFields.push_back(fields);
      explicitClips.push_back(clips);
      explicitPictures.push_back(pics);
      explicitLists.push_back(lists);
      presets.push_back(sets);
      behaviourDecl.push_back(&decl);
    }
  }

  if (firstSay && !noticeStrip) err(*firstSay, "say= needs a notice strip in the scene (an object marked notice)");

  // Fields: explicit binding, else the one object of that name under the behaviour's own
  // object, else the one object of that name in the scene.
  for (size_t i = 0; i < behaviours.size(); ++i) {
    Behaviour& b = *behaviours[i];
    const ObjectDecl& decl = *behaviourDecl[i];
    std::string who = "behaviour " + b.class_->name + ": field ";
    for (const std::string& f : b.class_->objectFields) {
      int n = 0;
      SceneObject* target = nullptr;
      auto ex = explicitFields[i].find(f);
      if (ex != explicitFields[i].end()) {
        target = scene->Find(ex->second, &n);
        if (!target)
          err(decl, who + f + ": expected one object at '" + ex->second + "', found " + std::to_string(n));
      } else {
        target = scene->FindUnder(b.object_, f, &n);
        if (!target && n == 0) target = scene->Find(f, &n);
        if (!target) {
          std::string found = n == 0 ? "none" : std::to_string(n) + " (";
          if (n > 0) {
            int k = 0;
            for (SceneObject* o : scene->Named(f)) found += (k++ ? ", " : "") + o->Path();
            found += ")";
          }
          err(decl, who + f + ": expected exactly one object named " + f + ", found " + found);
        }
      }
      b.refs_[f] = target;
    }
    for (const auto& [f, path] : explicitFields[i])
      if (std::find(b.class_->objectFields.begin(), b.class_->objectFields.end(), f) == b.class_->objectFields.end())
        err(decl, who + f + ": " + b.class_->name + " has no such object field");
    for (const std::string& f : b.class_->clipFields) {
      auto ex = explicitClips[i].find(f);
      std::string clip = ex != explicitClips[i].end() ? ex->second : f;
      if (!scene->Clips().count(clip))
        err(decl, "behaviour " + b.class_->name + ": clip " + f + ": expected a declared sound named " + clip + ", found none");
      b.clips_[f] = clip;
    }
    for (const std::string& f : b.class_->pictureFields) {
      auto ex = explicitPictures[i].find(f);
      if (ex == explicitPictures[i].end())
        err(decl, "behaviour " + b.class_->name + ": picture " + f + ": expected pic." + f + "=PICTURE on the object, found none");
      else
        b.pictures_[f] = ex->second;
    }
    for (const auto& [f, v] : explicitPictures[i])
      if (std::find(b.class_->pictureFields.begin(), b.class_->pictureFields.end(), f) == b.class_->pictureFields.end())
        err(decl, "behaviour " + b.class_->name + ": pic." + f + ": " + b.class_->name + " has no such picture field");
    for (const std::string& f : b.class_->listFields) {
      auto ex = explicitLists[i].find(f);
      std::vector<SceneObject*> items;
      if (ex == explicitLists[i].end()) {
        err(decl, "behaviour " + b.class_->name + ": list " + f + ": expected list." + f + "=A,B,... on the object, found none");
      } else {
        for (const std::string& path : Split(ex->second, ',')) {
          int n = 0;
          SceneObject* target = scene->FindUnder(b.object_, path, &n);
          if (!target && n == 0) target = scene->Find(path, &n);
          if (!target)
            err(decl, "behaviour " + b.class_->name + ": list " + f + ": expected one object at '" + path + "', found " + std::to_string(n));
          items.push_back(target);
        }
      }
      b.lists_[f] = items;
    }
    for (const auto& [f, v] : explicitLists[i])
      if (std::find(b.class_->listFields.begin(), b.class_->listFields.end(), f) == b.class_->listFields.end())
        err(decl, "behaviour " + b.class_->name + ": list." + f + ": " + b.class_->name + " has no such list field");
    for (const auto& [list, fields] : b.class_->listPictures)
      for (SceneObject* o : b.lists_[list])
        for (const std::string& f : fields) {
          auto p = b.pictures_.find(f);
          if (o && p != b.pictures_.end() && p->second != o->picture &&
              std::find(o->mayShow.begin(), o->mayShow.end(), p->second) == o->mayShow.end())
            o->mayShow.push_back(p->second);
        }
    for (const auto& [f, cls] : b.class_->behaviourFields) {
      std::vector<Behaviour*> inst;
      for (auto& other : behaviours)
        if (other->class_->name == cls) inst.push_back(other.get());
      if (inst.size() != 1)
        err(decl, "behaviour " + b.class_->name + ": field " + f + ": expected one " + cls + " behaviour in the scene, found " +
                      std::to_string(inst.size()));
      b.others_[f] = inst.size() == 1 ? inst[0] : nullptr;
    }
    for (const auto& [f, value] : presets[i]) {
      auto bf = b.class_->boolFields.find(f);
      auto nf = b.class_->intFields.find(f);
      if (bf != b.class_->boolFields.end() && (value == "true" || value == "false"))
        bf->second(b) = value == "true";
      else if (nf != b.class_->intFields.end() && !value.empty() &&
               value.find_first_not_of("-0123456789") == std::string::npos)
        nf->second(b) = std::atoi(value.c_str());
      else
        err(decl, "behaviour " + b.class_->name + ": set." + f + "=" + value + ": no bool or int field of that name takes that value");
    }
  }

  // Each class's own checks, once everything it refers to is in place.
  if (report->Ok())
    for (size_t i = 0; i < behaviours.size(); ++i) {
      Behaviour& b = *behaviours[i];
      if (!b.class_->validate) continue;
      std::string problem = b.class_->validate(b);
      if (!problem.empty()) err(*behaviourDecl[i], "behaviour " + b.class_->name + ": " + problem);
    }

  // Bindings: "Class.Method" on the one instance of that class in the scene.
  for (auto& [o, where] : pendingTaps) {
    const auto& [decl, text] = where;
    size_t dot = text.find('.');
    if (dot == std::string::npos) {
      err(*decl, "tap=" + text + ": expected Class.Method");
      continue;
    }
    // "Class.Method" names the one instance of Class; "Class.Method@Object" the one on Object.
    std::string cls = text.substr(0, dot), method = text.substr(dot + 1), on;
    if (size_t at = method.find('@'); at != std::string::npos) {
      on = method.substr(at + 1);
      method = method.substr(0, at);
    }
    SceneObject* holder = nullptr;
    if (!on.empty() && !(holder = scene->Find(on))) {
      err(*decl, "tap=" + text + ": expected one object at '" + on + "'");
      continue;
    }
    std::vector<Behaviour*> inst;
    for (auto& b : behaviours)
      if (b->class_->name == cls && (!holder || b->object_ == holder)) inst.push_back(b.get());
    if (inst.size() != 1) {
      err(*decl, "tap=" + text + ": expected one " + cls + " behaviour " + (holder ? "on " + on : "in the scene") +
                     ", found " + std::to_string(inst.size()));
      continue;
    }
    bool valueMethod = inst[0]->class_->valueMethods.count(method) != 0;
    if (o->slider != valueMethod || (!o->slider && !inst[0]->class_->HasMethod(method))) {
      err(*decl, "tap=" + text + ": " + cls + " has no " + (o->slider ? "value " : "") + "method " + method);
      continue;
    }
    o->bindings.push_back({inst[0], method, text, nullptr});
  }

  // Pointer bindings: "Class.Method" taking the pointer event, on the one instance of Class.
  for (auto& [o, pb] : pendingPointer) {
    size_t dot = pb.text.find('.');
    std::string cls = dot == std::string::npos ? "" : pb.text.substr(0, dot);
    std::string method = dot == std::string::npos ? "" : pb.text.substr(dot + 1);
    std::vector<Behaviour*> inst;
    for (auto& b : behaviours)
      if (b->class_->name == cls) inst.push_back(b.get());
    if (inst.size() != 1 || !inst[0]->class_->pointerMethods.count(method)) {
      err(*pb.decl, std::string(pb.drag ? "drag=" : "ontap=") + pb.text + ": expected one " + cls +
                        " behaviour with a pointer method " + method);
      continue;
    }
    (pb.drag ? o->dragBindings : o->tapEventBindings).push_back({inst[0], method, pb.text, nullptr});
  }

  if (!report->Ok()) return false;
  scheduler_.Clear();
  pressed_ = nullptr;
  ads_.Reset();
  behaviours_ = std::move(behaviours);
  scene_ = std::move(scene);
  scene_->Touch();
  notice_.Reset(scene_.get(), noticeStrip);
  musicObjects_.clear();
  for (SceneObject* o : scene_->DrawOrder()) {
    if (!o->music.empty()) musicObjects_.push_back(o);
    if (o->slider) PlaceKnob(o);
  }
  ++loads_;
  return true;
}

void Runtime::RunStarts() {
  // A start hook may show further objects; their behaviours start in the same pass.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour& b = *behaviours_[i];
    if (!b.started_ && scene_->IsShown(b.object_)) {
      b.started_ = true;
      b.OnStart();
    }
  }
}

void Runtime::Frame(double dt) {
  if (paused_) return;
  RunStarts();
  double target = now_ + dt;
  Scheduler::Step step;
  // A step due within a microsecond of the frame's time is due now: frame lengths are sums of
  // floating-point fractions and must not push a step into the next frame.
  while (scheduler_.PopDue(target + 1e-6, &step)) {
    now_ = std::max(now_, step.due);
    RunStep(step);
  }
  now_ = target;
  ads_.Update(now_);
  notice_.Update(now_);
  RunStarts();
  for (size_t i = 0; i < behaviours_.size(); ++i)
    if (scene_->IsShown(behaviours_[i]->object_)) behaviours_[i]->OnUpdate(dt);
  UpdateMusic();
  if (!pendingOpen_.empty()) {
    pendingOpen_.clear();
    LoadReport report;
    if (!Instantiate(&report)) {
      for (const auto& e : report.errors) Fault("reloading the scene: " + e);
    } else {
      RunStarts();
      UpdateMusic();
    }
  }
}

double Runtime::SecondsUntilDue() const {
  const double never = std::numeric_limits<double>::infinity();
  if (paused_) return never;
  if (!pendingOpen_.empty() || ads_.Showing()) return 0;
  double next = std::min(ads_.NextDue(), notice_.HideAt());
  if (!scheduler_.Empty()) next = std::min(next, scheduler_.NextDue());
  return next == never ? never : std::max(0.0, next - now_);
}

void Runtime::RunStep(const Scheduler::Step& step) {
  if (step.behaviourId < 1 || step.behaviourId > static_cast<int>(behaviours_.size())) return;
  Behaviour& b = *behaviours_[step.behaviourId - 1];
  auto it = b.class_->methods.find(step.method);
  if (it != b.class_->methods.end()) it->second(b);
}

void Runtime::UpdateMusic() {
  std::string want;
  for (const SceneObject* o : musicObjects_)
    if (scene_->IsShown(o)) {
      want = o->music;
      break;
    }
  if (want != music_) {
    music_ = want;
    audio_.SetMusic(want);
  }
}

namespace {
// The topmost shown control under (x, y) in `o`'s subtree: draw order backwards, skipping
// hidden subtrees whole and carrying the world offset and the masks' clip down the tree.
SceneObject* TopControlAt(SceneObject* o, Vec3 parentWorld, const Rect& clip, float x, float y) {
  if (!o->ownShown) return nullptr;
  Vec3 world{parentWorld.x + o->offset.x, parentWorld.y + o->offset.y, parentWorld.z + o->offset.z};
  Rect own{world.x + o->rect.x, world.y + o->rect.y, o->rect.w, o->rect.h};
  Rect childClip = o->mask ? clip.Intersect(own) : clip;
  if (childClip.Contains(x, y))
    for (size_t i = o->children.size(); i-- > 0;)
      if (SceneObject* hit = TopControlAt(o->children[i], world, childClip, x, y)) return hit;
  if (o->control && own.Intersect(clip).Contains(x, y)) return o;
  return nullptr;
}
}  // namespace

SceneObject* Runtime::HitTest(float x, float y) const {
  if (!scene_->Root()) return nullptr;
  return TopControlAt(scene_->Root(), {}, {0, 0, kScreenWidth, kScreenHeight}, x, y);
}

std::vector<SceneObject*> Runtime::ControlsBoundTo(std::string_view method) const {
  std::vector<SceneObject*> out;
  const auto& order = scene_->DrawOrder();
  for (size_t i = order.size(); i-- > 0;) {
    SceneObject* o = order[i];
    if (!o->control || !scene_->IsShown(o) || scene_->VisibleRect(o).Empty()) continue;
    for (const Binding& b : o->bindings)
      if (b.method == method || b.spelling == method) {
        out.push_back(o);
        break;
      }
  }
  return out;
}

void Runtime::Activate(SceneObject* control) {
  if (!control || control->slider) return;
  // A tap changed nothing when nothing drawn changed, no step was scheduled, nothing was
  // saved or removed and no scene change was asked for (SceneDoc.h, say=).
  auto effects = [&] { return std::tuple(scene_->version, scheduler_.Size(), store_.Writes(), pendingOpen_); };
  const auto before = effects();
  for (const Binding& b : control->bindings) {
    if (b.action) {
      b.action();
      continue;
    }
    auto it = b.target->class_->methods.find(b.method);
    it->second(*b.target);
  }
  notice_.AfterTap(*control, effects() == before, now_);
}

namespace {
SceneObject* KnobOf(const SceneObject* slider) {
  for (SceneObject* c : slider->children)
    if (c->knob) return c;
  return slider->children.empty() ? nullptr : slider->children.front();
}
// Where the knob's centre may travel, in the slider's own units: the knob stays inside.
std::pair<float, float> KnobTravel(const SceneObject* slider) {
  const SceneObject* knob = KnobOf(slider);
  float half = knob ? std::min(knob->rect.w, slider->rect.w) / 2 : 0;
  return {slider->rect.x + half, slider->rect.x + slider->rect.w - half};
}
}  // namespace

void Runtime::PlaceKnob(SceneObject* slider) {
  auto [from, to] = KnobTravel(slider);
  float t = (slider->sliderValue - slider->sliderMin) / (slider->sliderMax - slider->sliderMin);
  float centre = from + t * (to - from);
  if (SceneObject* knob = KnobOf(slider)) knob->offset.x = centre - knob->rect.w / 2 - knob->rect.x;
  for (SceneObject* c : slider->children)
    if (c->fill) c->rect.w = std::max(0.f, centre - c->offset.x - c->rect.x);
  scene_->Touch();
}

void Runtime::Slide(SceneObject* slider, float x) {
  auto [from, to] = KnobTravel(slider);
  float local = x - scene_->WorldPosition(slider).x;
  float t = to > from ? std::clamp((local - from) / (to - from), 0.f, 1.f) : 0.f;
  float value = slider->sliderMin + t * (slider->sliderMax - slider->sliderMin);
  if (value == slider->sliderValue) return;
  slider->sliderValue = value;
  PlaceKnob(slider);
  for (const Binding& b : slider->bindings) b.target->class_->valueMethods.find(b.method)->second(*b.target, value);
}

void Runtime::PointerDown(float x, float y) {
  if (paused_) return;
  pressed_ = HitTest(x, y);
  pressTime_ = static_cast<float>(now_);
  dragged_ = false;
  if (pressed_ && pressed_->slider) Slide(pressed_, x);
}

void Runtime::PointerMove(float x, float y) {
  if (paused_ || !pressed_ || !scene_->IsShown(pressed_)) return;
  // A slider follows the finger that pressed it, even off its rectangle.
  if (pressed_->slider) return Slide(pressed_, x);
  if (pressed_->dragBindings.empty()) return;
  dragged_ = true;
  PointerEvent e{x, y, pressTime_};
  for (const Binding& b : pressed_->dragBindings) b.target->class_->pointerMethods.find(b.method)->second(*b.target, e);
}

void Runtime::PointerUp(float x, float y) {
  if (paused_) return;
  if (pressed_ && pressed_->slider) {
    if (scene_->IsShown(pressed_)) Slide(pressed_, x);
    pressed_ = nullptr;
    return;
  }
  SceneObject* hit = HitTest(x, y);
  SceneObject* pressed = pressed_;
  pressed_ = nullptr;
  if (!hit || hit != pressed) return;
  if (!dragged_) {
    PointerEvent e{x, y, pressTime_};
    for (const Binding& b : hit->tapEventBindings) b.target->class_->pointerMethods.find(b.method)->second(*b.target, e);
  }
  Activate(hit);
}

void Runtime::Tap(float x, float y) {
  PointerDown(x, y);
  PointerUp(x, y);
}

bool Runtime::Back() {
  const auto& order = scene_->DrawOrder();
  for (size_t i = order.size(); i-- > 0;) {
    SceneObject* o = order[i];
    if (o->back && scene_->IsShown(o)) {
      Rect r = scene_->VisibleRect(o);
      if (r.Empty()) continue;
      Tap(r.CentreX(), r.CentreY());
      return true;
    }
  }
  return false;
}

bool Runtime::BackLeavesApp() const {
  for (const SceneObject* o : scene_->DrawOrder())
    if (o->back && scene_->IsShown(o) && !scene_->VisibleRect(o).Empty()) return false;
  // The screen is the top-most shown cover that fills it.
  const auto& order = scene_->DrawOrder();
  for (size_t i = order.size(); i-- > 0;) {
    const SceneObject* o = order[i];
    if (!o->cover || !scene_->IsShown(o)) continue;
    Rect r = scene_->VisibleRect(o);
    if (r.x <= 0 && r.y <= 0 && r.w >= kScreenWidth && r.h >= kScreenHeight) return o->backExits;
  }
  return false;
}

void Runtime::Pause(bool paused) {
  if (paused == paused_) return;
  if (paused) {
    for (auto& b : behaviours_)
      if (scene_->IsShown(b->object_)) b->OnPause(true);
    paused_ = true;
    // An app in the background may be stopped without warning: what it saved goes to the disk.
    store_.Checkpoint();
  } else {
    paused_ = false;
    for (auto& b : behaviours_)
      if (scene_->IsShown(b->object_)) b->OnPause(false);
  }
}

std::vector<Behaviour*> Runtime::InstancesOf(std::string_view className) const {
  std::vector<Behaviour*> out;
  for (const auto& b : behaviours_)
    if (b->class_->name == className) out.push_back(b.get());
  return out;
}

template <class Field>
Field* Runtime::FindField(std::string_view name, std::string* error, bool ints) {
  std::string cls, field(name);
  if (size_t dot = name.find('.'); dot != std::string_view::npos) {
    cls = std::string(name.substr(0, dot));
    field = std::string(name.substr(dot + 1));
  }
  Field* found = nullptr;
  int n = 0;
  for (auto& b : behaviours_) {
    if (!cls.empty() && b->class_->name != cls) continue;
    if constexpr (std::is_same_v<Field, int>) {
      auto it = b->class_->intFields.find(field);
      if (it != b->class_->intFields.end()) {
        found = &it->second(*b);
        ++n;
      }
    } else {
      auto it = b->class_->boolFields.find(field);
      if (it != b->class_->boolFields.end()) {
        found = &it->second(*b);
        ++n;
      }
    }
  }
  (void)ints;
  if (n != 1) {
    if (error)
      *error = n == 0 ? "no " + std::string(ints ? "int" : "bool") + " field " + std::string(name)
                      : "field " + std::string(name) + " is ambiguous; name it Class.Field";
    return nullptr;
  }
  return found;
}

bool* Runtime::BoolField(std::string_view name, std::string* error) { return FindField<bool>(name, error, false); }
int* Runtime::IntField(std::string_view name, std::string* error) { return FindField<int>(name, error, true); }

void Runtime::SetShown(SceneObject* o, bool shown) {
  if (!o) return Fault("SetShown on an object field that resolved to nothing");
  if (o->ownShown != shown) {
    o->ownShown = shown;
    scene_->Touch();
  }
}

void Runtime::PlaySound(Behaviour& b, std::string_view clipField) {
  auto it = b.clips_.find(std::string(clipField));
  if (it == b.clips_.end())
    return Fault(b.class_->name + " plays clip field " + std::string(clipField) + " that it never declared");
  audio_.Play(it->second);
}

void Runtime::CallLater(Behaviour& b, std::string_view method, double seconds) {
  if (!b.class_->HasMethod(method))
    return Fault("CallLater(\"" + std::string(method) + "\"): " + b.class_->name + " has no such method");
  scheduler_.Schedule(now_ + seconds, b.id_, std::string(method));
}

void Runtime::SetLocalOffset(SceneObject* o, float x, float y, float z) {
  if (!o) return Fault("SetLocalOffset on an object field that resolved to nothing");
  o->offset = {x, y, z};
  scene_->Touch();
}

void Runtime::SetPicture(SceneObject* o, std::string_view picture) {
  if (!o) return Fault("SetPicture on an object field that resolved to nothing");
  o->picture = std::string(picture);
  scene_->Touch();
}

void Runtime::SetText(SceneObject* o, std::string_view text) {
  if (!o) return Fault("SetText on an object field that resolved to nothing");
  o->hasText = true;
  o->text = std::string(text);
  scene_->Touch();
}

void Runtime::SetColor(SceneObject* o, float r, float g, float b, float a) {
  if (!o) return Fault("SetColor on an object field that resolved to nothing");
  auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  Color c{byte(r), byte(g), byte(b), byte(a)};
  if (!o->hasColor || !(o->color == c)) {
    o->hasColor = true;
    o->color = c;
    scene_->Touch();
  }
}

void Runtime::OpenScene(std::string_view name) {
  if (name != sceneName_) return Fault("OpenScene(\"" + std::string(name) + "\"): no such scene");
  pendingOpen_ = std::string(name);
}

void Runtime::SetMixerLevel(std::string_view parameter, float value) {
  auto it = doc_.mixerParams.find(std::string(parameter));
  if (it == doc_.mixerParams.end()) return Fault("SetMixerLevel: no mixer parameter " + std::string(parameter));
  mixerLevels_[std::string(parameter)] = value;
  audio_.SetGroupLevel(it->second, value);
}

void Runtime::SetNearPages(SceneObject* strip, std::function<std::vector<NearPage>(Vec3 at)> pages) {
  if (!strip) return Fault("SetNearPages on an object field that resolved to nothing");
  if (!strip->strip) return Fault("SetNearPages: " + strip->Path() + " is no strip");
  scene_->nearness = {strip, std::move(pages)};
}

void Runtime::Fault(std::string message) {
  Logger().Write("error: " + message);
  errors_.push_back(std::move(message));
}

}  // namespace eng
