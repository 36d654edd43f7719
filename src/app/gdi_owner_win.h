// One owner for a GDI object; it cannot be copied, so it is deleted once.
#pragma once

#include <windows.h>

#include <utility>

namespace qom {

template <typename T>
class GdiOwner {
 public:
  GdiOwner() = default;
  explicit GdiOwner(T object) : _object(object) {}
  ~GdiOwner() { Reset(); }
  GdiOwner(const GdiOwner&) = delete;
  GdiOwner& operator=(const GdiOwner&) = delete;
  GdiOwner(GdiOwner&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
  GdiOwner& operator=(GdiOwner&& other) noexcept {
    if (this != &other) {
      Reset();
      _object = std::exchange(other._object, nullptr);
    }
    return *this;
  }
  T Get() const { return _object; }
  void Reset(T object = nullptr) {
    if (_object) DeleteObject(_object);
    _object = object;
  }

 private:
  T _object = nullptr;
};

}  // namespace qom
