/*
 * Lists which scene controls are bound to each registered method and writes that list as text.
 * CollectBindings makes one row per class and method, then walks the scene's draw order and adds
 * each object to the rows its bindings name. WriteBindings prints the rows, then repeats those
 * without a control, delayed steps left out.
 */
#include "BindingList.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

namespace eng {

namespace fs = std::filesystem;

std::vector<MethodBindings> CollectBindings(const ClassRegistry& registry, const Scene& scene) {
  std::vector<MethodBindings> out;
  for (const auto& [name, info] : registry.All()) {
    // A name registered as more than one kind of method gives one row.
    std::set<std::string> methods;
    for (const auto& m : info.methods) methods.insert(m.first);
    for (const auto& m : info.valueMethods) methods.insert(m.first);
    for (const auto& m : info.pointerMethods) methods.insert(m.first);
    for (const std::string& m : methods) out.push_back({name, m, info.IsStep(m), {}});
  }
  // Points into `out`, so it is filled only once `out` has stopped growing; a later push_back
  // could move the rows.
  std::map<std::pair<std::string, std::string>, MethodBindings*> byName;
  for (MethodBindings& m : out) byName[{m.className, m.method}] = &m;
  for (const SceneObject* o : scene.DrawOrder())
    for (const std::vector<Binding>* list : {&o->bindings, &o->dragBindings, &o->tapEventBindings})
      for (const Binding& b : *list) {
        if (!b.target) continue;  // a control the engine made itself
        auto it = byName.find({b.target->Class().name, b.method});
        if (it == byName.end()) continue;
        std::vector<const SceneObject*>& controls = it->second->controls;
        // An object bound twice to one method, say by drag and by tap, is listed once.
        if (std::find(controls.begin(), controls.end(), o) == controls.end()) controls.push_back(o);
      }
  return out;
}

namespace {
// Where a control was declared, its file relative to the scene's folder when it lies inside.
std::string Declared(const SceneObject& o, const Scene& scene) {
  std::error_code ec;
  fs::path file = fs::absolute(o.file, ec).lexically_normal();
  fs::path rel = file.lexically_relative(fs::absolute(scene.folder, ec).lexically_normal());
  // An empty path (no relative one exists) or a leading ".." means outside the folder; the file is
  // then printed as declared.
  bool inside = !rel.empty() && *rel.begin() != "..";
  return (inside ? rel.generic_string() : o.file) + ":" + std::to_string(o.line);
}
}  // namespace

void WriteBindings(const std::vector<MethodBindings>& bindings, const Scene& scene, std::ostream& out) {
  out << "# Class.Method  FILE:LINE CONTROL, one line per control bound to it\n";
  for (const MethodBindings& m : bindings) {
    const std::string name = m.className + "." + m.method;
    for (const SceneObject* o : m.controls) out << name << "  " << Declared(*o, scene) << ' ' << o->name << '\n';
    if (m.controls.empty()) out << name << (m.step ? "  (delayed step)\n" : "  (bound nowhere)\n");
  }
  out << "# bound nowhere\n";
  for (const MethodBindings& m : bindings)
    if (m.controls.empty() && !m.step) out << m.className << '.' << m.method << '\n';
}

}  // namespace eng
