// Behaviours and their fields found by name, as scripts and tests name them: `Field`, or
// `Class.Field` where more than one class has a field of that name.
#include <type_traits>

#include "Runtime.h"

namespace eng {

// The pointers are borrowed from the runtime's behaviours, in their stored order; the class name
// must match exactly, and no match gives an empty list.
std::vector<Behaviour*> Runtime::InstancesOf(std::string_view className) const {
  std::vector<Behaviour*> out;
  for (const auto& b : behaviours_)
    if (b->class_->name == className) out.push_back(b.get());
  return out;
}

// Succeeds only when exactly one behaviour matches. Matches are counted per instance, so two
// instances of one class count as two. On failure it returns null and fills error if given; ints
// only picks the word used in that message.
template <class Field>
Field* Runtime::FindField(std::string_view name, std::string* error, bool ints) {
  std::string cls, field(name);
  // Splits at the first dot: "Shop.open" gives class "Shop" and field "open", while "open" leaves
  // the class empty and searches every behaviour.
  if (size_t dot = name.find('.'); dot != std::string_view::npos) {
    cls = std::string(name.substr(0, dot));
    field = std::string(name.substr(dot + 1));
  }
  Field* found = nullptr;
  int n = 0;
  for (auto& b : behaviours_) {
    if (!cls.empty() && b->class_->name != cls) continue;
    const auto& fields = [&]() -> const auto& {
      if constexpr (std::is_same_v<Field, int>)
        return b->class_->intFields;
      else
        return b->class_->boolFields;
    }
    ();
    if (auto it = fields.find(field); it != fields.end()) {
      found = &it->second(*b);
      ++n;
    }
  }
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

}  // namespace eng
