// Sole owner of one COM interface pointer: released once, never copied.
#pragma once

#include <utility>

namespace qom {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : _ptr(std::exchange(other._ptr, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      _ptr = std::exchange(other._ptr, nullptr);
    }
    return *this;
  }

  T* Get() const { return _ptr; }
  T* operator->() const { return _ptr; }
  explicit operator bool() const { return _ptr != nullptr; }

  // Releases what it holds and hands out the empty slot for an out-parameter.
  T** Put() {
    Reset();
    return &_ptr;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  void Reset() {
    if (T* ptr = std::exchange(_ptr, nullptr)) ptr->Release();
  }

 private:
  T* _ptr = nullptr;
};

}  // namespace qom
