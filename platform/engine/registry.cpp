/*
 * Keeps two process-wide tables, one from class name to ClassInfo and one from C++ type to the
 * same ClassInfo. add() must come before bindType(), which stores a pointer into the first table;
 * create() then looks a name up and runs its factory.
 */
#include "platform/engine/registry.h"

#include <typeindex>
#include <unordered_map>

namespace pf {

namespace {
// Built on first use, since registrations run during static initialisation of other .cpp files.
// Map nodes do not move, so ClassInfo pointers survive later insertions.
std::map<std::string, ClassInfo, std::less<>>& classes() {
  static std::map<std::string, ClassInfo, std::less<>> m;
  return m;
}
std::unordered_map<std::type_index, const ClassInfo*>& types() {
  static std::unordered_map<std::type_index, const ClassInfo*> m;
  return m;
}
}  // namespace

const FieldInfo* ClassInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* ClassInfo::op(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

// Adding a name again reuses its entry and empties the fields and operations, so describing the
// class again does not double them.
ClassInfo& Registry::add(std::string name, std::function<std::unique_ptr<Behaviour>()> create) {
  ClassInfo& info = classes()[name];
  info.name = std::move(name);
  info.create = std::move(create);
  info.fields.clear();
  info.ops.clear();
  return info;
}

const ClassInfo* Registry::find(std::string_view name) {
  auto it = classes().find(name);
  return it == classes().end() ? nullptr : &it->second;
}

const std::map<std::string, ClassInfo, std::less<>>& Registry::all() { return classes(); }

// Matches the exact type only; a base class's entry is not found for a derived type.
const ClassInfo* Registry::byType(const std::type_info& t) {
  auto it = types().find(std::type_index(t));
  return it == types().end() ? nullptr : it->second;
}

void Registry::bindType(const std::type_info& t, const ClassInfo* info) {
  types()[std::type_index(t)] = info;
}

std::unique_ptr<Behaviour> Registry::create(std::string_view name) {
  const ClassInfo* info = find(name);
  if (!info || !info->create) return nullptr;
  auto b = info->create();
  b->classInfo_ = info;
  return b;
}

}  // namespace pf
