#pragma once

// What the window's uses of COM share: an interface released when it goes, and the imaging
// component's factory.

#include <objbase.h>

namespace tovrenic::win32 {

// The imaging factory of every Windows since Vista (and of XP with WIC installed), named by its
// first version's class: the headers' CLSID_WICImagingFactory may be the second's, which only
// Windows 8 and later have.
inline constexpr CLSID kImagingFactory = {
    0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};

// Releases a COM interface when it goes.
template <typename T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  T** out() { return &pointer_; }
  T* operator->() const { return pointer_; }
  T* get() const { return pointer_; }

 private:
  T* pointer_ = nullptr;
};

}  // namespace tovrenic::win32
