// The live objects of one kind of handle, with the last few found remembered: a handle that
// comes again and again (a heap's segment, the font being measured, the context drawn on)
// is checked without a hash look-up. A handle that is not in the set, stale or foreign, is
// never followed, only compared.
#pragma once

#include <unordered_set>

namespace win {

template <class T>
class liveset {
 public:
  void insert(T* p) { all_.insert(p); }
  void erase(T* p) {
    for (T*& r : recent_)
      if (r == p) r = nullptr;
    all_.erase(p);
  }
  // The live object of the handle, or null.
  T* find(const void* h) {
    if (!h) return nullptr;
    for (T* r : recent_)
      if (r == h) return r;
    auto it = all_.find(static_cast<T*>(const_cast<void*>(h)));
    if (it == all_.end()) return nullptr;
    recent_[next_++ % std::size(recent_)] = *it;
    return *it;
  }

 private:
  std::unordered_set<T*> all_;
  T* recent_[4] = {};
  unsigned next_ = 0;
};

}  // namespace win
