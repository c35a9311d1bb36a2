// Runtime's members for behaviours, and the Behaviour base's calls into them (declared in
// Runtime.h and Behaviour.h): what a behaviour reads of the scene it was built with, and the
// changes it asks of the world, each checked and carried out by the runtime.
#include <algorithm>
#include <cmath>

#include "Log.h"
#include "Runtime.h"

namespace eng {

// Every object field the class declares has an entry here by the time its scene is in place, so a
// miss means the name was never declared. The fault is recorded and null returned; the runtime's
// setters below report a null object instead of dereferencing it.
SceneObject* Behaviour::Ref(std::string_view field) const {
  auto it = refs_.find(std::string(field));
  if (it == refs_.end()) {
    rt_->Fault(class_->name + " uses object field " + std::string(field) + " that it never declared");
    return nullptr;
  }
  return it->second;
}
const std::vector<SceneObject*>& Behaviour::RefList(std::string_view field) const {
  // The result is a reference, so a miss needs an empty list that outlives the call; a caller's
  // loop over it then simply does nothing.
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

// Runs the other behaviour's method at once, before returning, unlike CallLater. The null test
// covers a field whose class did not have exactly one instance in the scene.
void Behaviour::Call(std::string_view behaviourField, std::string_view method) {
  auto it = others_.find(std::string(behaviourField));
  if (it == others_.end() || !it->second)
    return rt_->Fault(class_->name + " calls through field " + std::string(behaviourField) + " that it never declared");
  Behaviour& other = *it->second;
  auto m = other.class_->methods.find(method);
  if (m == other.class_->methods.end())
    return rt_->Fault(class_->name + " calls " + other.class_->name + "." + std::string(method) +
                      ", which does not exist");
  m->second(other);
}

// Plain forwarding; PlaySound and CallLater also pass the behaviour itself, because the runtime
// needs its clip table, its class and its id.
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
  // One counter serves all behaviours and scenes, so no two textures share an id; the first is 1.
  static unsigned long next = 0;
  auto t = std::make_shared<PixelTexture>();
  t->id = ++next;
  t->width = std::max(0, width);
  t->height = std::max(0, height);
  // Four bytes a pixel, all zero at first: 10 by 4 takes 160 bytes. A negative side has become 0
  // and gives an empty buffer.
  t->rgba.assign(static_cast<size_t>(t->width) * t->height * 4, 0);
  return t;
}
// Points outside the texture are ignored, so a stroke may run over the edge. Nothing is marked as
// changed here: write many pixels, then call ApplyTexture once.
void Behaviour::SetTexturePixel(PixelTexture& t, int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
  // Rows follow one another from y = 0: in a texture 10 wide, pixel (3, 2) starts at byte (2 * 10
  // + 3) * 4 = 92.
  unsigned char* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}
void Behaviour::ApplyTexture(PixelTexture& t) {
  // Two counts move: the texture's own says its pixels differ, the scene's asks for a redraw.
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
// The scene's time, not Runtime::Now: it stands still under a full-screen ad and so agrees with
// the steps CallLater schedules.
double Behaviour::Now() const { return rt_->SceneNow(); }

void Runtime::SetShown(SceneObject* o, bool shown) {
  if (!o) return Fault("SetShown on an object field that resolved to nothing");
  // Touching only on a real change matters beyond drawing: Activate compares the scene's version
  // to tell whether a tap did anything.
  if (o->ownShown != shown) {
    o->ownShown = shown;
    scene_->Touch();
  }
}

void Runtime::PlaySound(Behaviour& b, std::string_view clipField) {
  // The field leads to a declared sound's name, which differs from the field's when the object has
  // clip.F=.
  auto it = b.clips_.find(std::string(clipField));
  if (it == b.clips_.end())
    return Fault(b.class_->name + " plays clip field " + std::string(clipField) + " that it never declared");
  audio_.Play(it->second);
}

void Runtime::CallLater(Behaviour& b, std::string_view method, double seconds) {
  if (!b.class_->HasMethod(method))
    return Fault("CallLater(\"" + std::string(method) + "\"): " + b.class_->name + " has no such method");
  // Due on the scene's clock: with the game clock at 100 and 30 seconds held under ads, a delay of
  // 2 falls due at 72. The step carries the behaviour's id, not a pointer.
  scheduler_.Schedule(SceneNow() + seconds, b.id_, std::string(method));
}

void Runtime::SetLocalOffset(SceneObject* o, float x, float y, float z) {
  if (!o) return Fault("SetLocalOffset on an object field that resolved to nothing");
  o->offset = {x, y, z};
  // Counts as a change even when the offset is the same as before, as SetPicture and SetText do
  // too.
  scene_->Touch();
}

void Runtime::SetPicture(SceneObject* o, std::string_view picture) {
  if (!o) return Fault("SetPicture on an object field that resolved to nothing");
  o->picture = std::string(picture);
  scene_->Touch();
}

void Runtime::SetText(SceneObject* o, std::string_view text) {
  if (!o) return Fault("SetText on an object field that resolved to nothing");
  // An object declared without text= becomes a text object here, and stays one when the text is
  // empty.
  o->hasText = true;
  o->text = std::string(text);
  scene_->Touch();
}

void Runtime::SetColor(SceneObject* o, float r, float g, float b, float a) {
  if (!o) return Fault("SetColor on an object field that resolved to nothing");
  // Clamps before scaling, so 1.2 gives 255; 0.5 gives 127.5, rounded to 128.
  auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  Color c{byte(r), byte(g), byte(b), byte(a)};
  // Compared after rounding, so a step too small to alter a byte causes no redraw. The hasColor
  // test lets a first colour through even if it equals the stored default.
  if (!o->hasColor || !(o->color == c)) {
    o->hasColor = true;
    o->color = c;
    scene_->Touch();
  }
}

void Runtime::OpenScene(std::string_view name) {
  // Only the loaded scene's own name is accepted, so this reopens the scene from its start.
  if (name != sceneName_) return Fault("OpenScene(\"" + std::string(name) + "\"): no such scene");
  // Only noted here; Frame acts on it after the hooks, so the calling behaviour is not replaced
  // while its method still runs.
  pendingOpen_ = std::string(name);
}

void Runtime::SetMixerLevel(std::string_view parameter, float value) {
  auto it = doc_.mixerParams.find(std::string(parameter));
  if (it == doc_.mixerParams.end()) return Fault("SetMixerLevel: no mixer parameter " + std::string(parameter));
  // Levels are kept by parameter name, while the audio port is told the group that the parameter
  // stands for. The scene is not touched, so a level alone does not count as a tap's effect.
  mixerLevels_[std::string(parameter)] = value;
  audio_.SetGroupLevel(it->second, value);
}

void Runtime::SetNearPages(SceneObject* strip, std::function<std::vector<NearPage>(Vec3 at)> pages) {
  if (!strip) return Fault("SetNearPages on an object field that resolved to nothing");
  if (!strip->strip) return Fault("SetNearPages: " + strip->Path() + " is no strip");
  // The scene holds one such entry, so a later call replaces the earlier one, even for another
  // strip. Whatever the function captures must live as long as it is kept.
  scene_->nearness = {strip, std::move(pages)};
}

void Runtime::Fault(std::string message) {
  // Logged before the move, which leaves the message unspecified. A fault does not throw: the
  // failed request is dropped and the game goes on.
  Logger().Write("error: " + message);
  errors_.push_back(std::move(message));
}

}  // namespace eng
