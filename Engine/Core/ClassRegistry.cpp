/*
 * Keeps classes by name: adding a name again replaces its entry, and an unknown name finds null.
 */
#include "Behaviour.h"

namespace eng {

void ClassRegistry::Add(ClassInfo info) {
  std::string name = info.name;
  classes_[name] = std::move(info);
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

}  // namespace eng
