// A window's picture, decoded from its JPEG bytes by the Windows Imaging Component.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace forms::win32 {

// COM on the calling thread for as long as it lives; the picture decoder needs it.
class ComApartment {
  public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool initialised_;
};

// A top-down 32-bit DIB section of width x height pixels showing the picture scaled to that
// size; nullptr when the bytes do not decode. COM must be initialised on the calling thread.
HBITMAP decodePicture(std::span<const std::uint8_t> bytes, int width, int height);

}  // namespace forms::win32
