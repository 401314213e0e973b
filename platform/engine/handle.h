// Generation-checked handles: a Ref to an object or behaviour that has been destroyed reads as
// empty instead of dangling. Every SceneObject and Behaviour owns one slot in the live table.
#pragma once

#include <cstdint>
#include <vector>

namespace pf {

class LiveTable {
 public:
  struct Id {
    uint32_t index = 0;  // 0 = none
    uint32_t generation = 0;
    bool operator==(const Id&) const = default;
  };
  static Id acquire(void* ptr);
  static void release(Id id);
  static void* lookup(Id id);
  static size_t liveCount();
};

// Non-owning, checked reference. T is SceneObject or a Behaviour subclass.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { *this = p; }
  Ref& operator=(T* p) {
    id_ = p ? p->liveId() : LiveTable::Id{};
    return *this;
  }
  template <class U>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const {
    return id_.index
               ? static_cast<T*>(reinterpret_cast<typename T::LiveBase*>(LiveTable::lookup(id_)))
               : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { id_ = {}; }
  LiveTable::Id id() const { return id_; }

 private:
  LiveTable::Id id_;
};

}  // namespace pf
