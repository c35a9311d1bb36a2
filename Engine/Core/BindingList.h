#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "Behaviour.h"
#include "Scene.h"

namespace eng {

// One method of a registered class and the controls of a loaded scene that call it.
struct MethodBindings {
  std::string className;
  std::string method;
  bool step = false;                         // a delayed step (ClassInfo::steps)
  std::vector<const SceneObject*> controls;  // in draw order
};

// Every method of every registered class (tap, value and pointer methods alike), by class and
// method name, with the controls whose tap=, drag= or ontap= binding calls it.
std::vector<MethodBindings> CollectBindings(const ClassRegistry& registry, const Scene& scene);

// Writes the bindings as text, one line per control bound to a method:
//   Class.Method  FILE:LINE CONTROL   the control declared at FILE:LINE (FILE relative to the
//                                     scene's folder) calls it
//   Class.Method  (delayed step)      a step CallLater runs, bound to no control
//   Class.Method  (bound nowhere)     a handler no control calls
// then a section headed "# bound nowhere" naming those handlers, one per line.
void WriteBindings(const std::vector<MethodBindings>& bindings, const Scene& scene, std::ostream& out);

}  // namespace eng
