#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Ads.h"

namespace eng {

struct PixelTexture;
struct PointerEvent;
struct Color;
struct Vec3;
struct NearPage;
struct Vec2 {
  float x = 0, y = 0;
};
class Runtime;
class ProgressStore;
class Settings;
struct SceneObject;
class Behaviour;

// What the engine knows of one behaviour class: how to make it, the methods that scene bindings
// and CallLater reach by name, the scene objects and clips it refers to, and its bool and int
// fields (read by the headless script and tests).
struct ClassInfo {
  std::string name;
  std::function<std::unique_ptr<Behaviour>()> create;
  std::map<std::string, std::function<void(Behaviour&)>, std::less<>> methods;
  // The methods above that are delayed steps: run by CallLater rather than bound to a control.
  std::set<std::string, std::less<>> steps;
  // Methods that take a pointer event: what a drawing surface calls on drag and tap.
  std::map<std::string, std::function<void(Behaviour&, const struct PointerEvent&)>, std::less<>> pointerMethods;
  // Methods that take a value: what a slider calls as it moves.
  std::map<std::string, std::function<void(Behaviour&, float)>, std::less<>> valueMethods;
  std::vector<std::string> objectFields;
  std::vector<std::string> clipFields;
  std::map<std::string, std::function<bool&(Behaviour&)>, std::less<>> boolFields;
  std::map<std::string, std::function<int&(Behaviour&)>, std::less<>> intFields;
  std::vector<std::string> pictureFields;  // set in the scene with pic.NAME=PICTURE
  std::vector<std::string> listFields;     // object lists, set with list.NAME=A,B,C
  // Picture fields the behaviour may set on each object of a list field, so that painters can
  // have them ready before the first change shows one.
  std::vector<std::pair<std::string, std::vector<std::string>>> listPictures;
  std::vector<std::pair<std::string, std::string>> behaviourFields;  // field, class of the one instance
  // Checks a loaded instance (counts of lamps and pictures, say); "" when it is sound.
  std::function<std::string(Behaviour&)> validate;

  bool HasMethod(std::string_view m) const { return methods.find(m) != methods.end(); }
  bool IsStep(std::string_view m) const { return steps.find(m) != steps.end(); }
};

// Typed helper to fill a ClassInfo from member pointers.
template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(std::string name) {
    info_.name = std::move(name);
    info_.create = [] { return std::make_unique<T>(); };
  }
  ClassBuilder& Method(std::string name, void (T::*m)()) {
    info_.methods[std::move(name)] = [m](Behaviour& b) { (static_cast<T&>(b).*m)(); };
    return *this;
  }
  ClassBuilder& Method(std::string name, std::function<void(T&)> f) {
    info_.methods[std::move(name)] = [f = std::move(f)](Behaviour& b) { f(static_cast<T&>(b)); };
    return *this;
  }
  // A delayed step: a method that CallLater runs (a member function or a std::function).
  template <class F>
  ClassBuilder& Step(std::string name, F step) {
    info_.steps.insert(name);
    return Method(std::move(name), std::move(step));
  }
  ClassBuilder& ValueMethod(std::string name, void (T::*m)(float)) {
    info_.valueMethods[std::move(name)] = [m](Behaviour& b, float v) { (static_cast<T&>(b).*m)(v); };
    return *this;
  }
  ClassBuilder& PointerMethod(std::string name, void (T::*m)(const PointerEvent&)) {
    info_.pointerMethods[std::move(name)] = [m](Behaviour& b, const PointerEvent& e) { (static_cast<T&>(b).*m)(e); };
    return *this;
  }
  ClassBuilder& Object(std::string field) {
    info_.objectFields.push_back(std::move(field));
    return *this;
  }
  ClassBuilder& Clip(std::string field) {
    info_.clipFields.push_back(std::move(field));
    return *this;
  }
  ClassBuilder& Picture(std::string field) {
    info_.pictureFields.push_back(std::move(field));
    return *this;
  }
  ClassBuilder& List(std::string field) {
    info_.listFields.push_back(std::move(field));
    return *this;
  }
  // The objects of list field `list` may be given any of these picture fields' pictures.
  ClassBuilder& ShowsOn(std::string list, std::vector<std::string> pictureFields) {
    info_.listPictures.emplace_back(std::move(list), std::move(pictureFields));
    return *this;
  }
  ClassBuilder& Other(std::string field, std::string className) {
    info_.behaviourFields.emplace_back(std::move(field), std::move(className));
    return *this;
  }
  ClassBuilder& Validate(std::function<std::string(T&)> check) {
    info_.validate = [check = std::move(check)](Behaviour& b) { return check(static_cast<T&>(b)); };
    return *this;
  }
  ClassBuilder& Bool(std::string name, bool T::*field) {
    info_.boolFields[std::move(name)] = [field](Behaviour& b) -> bool& { return static_cast<T&>(b).*field; };
    return *this;
  }
  ClassBuilder& Int(std::string name, int T::*field) {
    info_.intFields[std::move(name)] = [field](Behaviour& b) -> int& { return static_cast<T&>(b).*field; };
    return *this;
  }
  ClassBuilder& Int(std::string name, std::function<int&(T&)> field) {
    info_.intFields[std::move(name)] = [field = std::move(field)](Behaviour& b) -> int& {
      return field(static_cast<T&>(b));
    };
    return *this;
  }
  ClassBuilder& Bool(std::string name, std::function<bool&(T&)> field) {
    info_.boolFields[std::move(name)] = [field = std::move(field)](Behaviour& b) -> bool& {
      return field(static_cast<T&>(b));
    };
    return *this;
  }
  ClassInfo Build() { return std::move(info_); }

 private:
  ClassInfo info_;
};

// What a game gives the engine: its behaviour classes, and the screens its shown ads are drawn
// with, made once for each runtime while it is being built (keep the runtime, call it later).
class ClassRegistry {
 public:
  using AdScreensMaker = std::function<std::unique_ptr<AdScreens>(Runtime&)>;
  void Add(ClassInfo info);
  const ClassInfo* Find(std::string_view name) const;
  const std::map<std::string, ClassInfo, std::less<>>& All() const { return classes_; }
  void SetAdScreens(AdScreensMaker make) { makeAdScreens_ = std::move(make); }
  // Null when the game gave none: its ads then show nothing.
  std::unique_ptr<AdScreens> MakeAdScreens(Runtime& runtime) const {
    return makeAdScreens_ ? makeAdScreens_(runtime) : nullptr;
  }

 private:
  std::map<std::string, ClassInfo, std::less<>> classes_;
  AdScreensMaker makeAdScreens_;
};

// Base of every game behaviour. Its hooks are called by the runtime: OnStart once before the
// first frame in which its object is shown (and before any input reaches it), OnUpdate every
// frame while shown, OnPause only while shown. The services below are the only way a behaviour changes the world.
// A window runs no frames while the scene stands still and nothing is due, so OnUpdate is for
// work that shows (an animation changes the scene every frame and keeps frames coming) or that
// answers an event; anything that must happen later is a CallLater.
class Behaviour {
 public:
  virtual ~Behaviour() = default;
  virtual void OnStart() {}
  virtual void OnUpdate(double /*dt*/) {}
  virtual void OnPause(bool /*paused*/) {}
  // The objects a call of `method` may show, at once or in the steps it schedules, so that a
  // painter can make their pictures ready before the tap; none by default.
  virtual std::vector<SceneObject*> MayShow(std::string_view /*method*/) const { return {}; }

  // The object this behaviour is attached to.
  SceneObject* Object() const { return object_; }
  const ClassInfo& Class() const { return *class_; }
  int Id() const { return id_; }
  // The object a declared field resolved to (null if the class declares no such field).
  SceneObject* FieldObject(std::string_view field) const {
    auto it = refs_.find(std::string(field));
    return it == refs_.end() ? nullptr : it->second;
  }

 protected:
  // Object field resolved at scene load; every declared field is non-null after a load.
  SceneObject* Ref(std::string_view field) const;
  // An object list field, in the order the scene gives.
  const std::vector<SceneObject*>& RefList(std::string_view field) const;
  // A picture field as the scene set it.
  const std::string& PictureOf(std::string_view field) const;
  // Runs a method of the behaviour a field refers to, as a direct call.
  void Call(std::string_view behaviourField, std::string_view method);
  // The behaviour a behaviour field resolved to (null when the class declares no such field).
  const Behaviour* Other(std::string_view behaviourField) const {
    auto it = others_.find(std::string(behaviourField));
    return it == others_.end() ? nullptr : it->second;
  }
  // A fault found while running: the game plays on, and the runtime lists it (Runtime::Errors).
  void Fault(std::string message);

  void SetShown(SceneObject* object, bool shown);
  void SetShown(std::string_view field, bool shown) { SetShown(Ref(field), shown); }
  void PlaySound(std::string_view clipField);
  void CallLater(std::string_view method, double seconds);
  void SetLocalOffset(SceneObject* object, float x, float y, float z);
  void SetPicture(SceneObject* image, std::string_view picture);
  void SetText(SceneObject* textObject, std::string_view text);
  // The canvas services: the layout size of an object, textures written pixel by pixel.
  Vec2 GetRectSize(const SceneObject* object) const;
  std::shared_ptr<PixelTexture> CreatePixelTexture(int width, int height);
  void SetTexturePixel(PixelTexture& texture, int x, int y, Color colour);
  void ApplyTexture(PixelTexture& texture);
  void ShowTexture(SceneObject* image, std::shared_ptr<PixelTexture> texture);
  // An image's colour, components from 0 to 1; opacity above 1 draws fully opaque.
  void SetColor(SceneObject* image, float r, float g, float b, float a);
  void OpenScene(std::string_view name);
  void SetMixerLevel(std::string_view parameter, float value);
  // Tells painters which pages of `strip` are near the page it stands at (see Nearness).
  void SetNearPages(SceneObject* strip, std::function<std::vector<NearPage>(Vec3 at)> pages);
  void Log(std::string_view message);
  ProgressStore& Store();
  AdClient& Ads();
  const Settings& Config() const;
  // The scene's time, the clock CallLater counts on (it stands still under a full-screen ad).
  double Now() const;

 private:
  friend class Runtime;
  friend class SceneBuilder;
  Runtime* rt_ = nullptr;
  SceneObject* object_ = nullptr;
  const ClassInfo* class_ = nullptr;
  int id_ = 0;
  bool started_ = false;
  std::unordered_map<std::string, SceneObject*> refs_;
  std::unordered_map<std::string, std::string> clips_;  // clip field -> scene clip name
  std::unordered_map<std::string, std::vector<SceneObject*>> lists_;
  std::unordered_map<std::string, std::string> pictures_;
  std::unordered_map<std::string, Behaviour*> others_;
};

}  // namespace eng
