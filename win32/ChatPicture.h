#pragma once

// The chat picture of the preview, a JPEG among the program's resources, decoded with the
// system's imaging component (WIC) straight into the size it takes in the picture box.

#include "win32/Win32.h"
#include "window/Controls.h"

namespace tovrenic::win32 {

// A bitmap of the picture at its place in the box; no bitmap when the picture cannot be decoded
// (the box then shows its background alone). Owns the bitmap.
class ChatPicture {
 public:
  ChatPicture() = default;
  ChatPicture(const ChatPicture&) = delete;
  ChatPicture& operator=(const ChatPicture&) = delete;
  ~ChatPicture();

  // Decodes the resource CHAT_PICTURE for a box of that size. COM must be initialised.
  bool Load(int boxWidth, int boxHeight);

  HBITMAP bitmap() const { return bitmap_; }
  const controls::Place& place() const { return place_; }

  // Draws the picture at its place into a device context of the box.
  void Draw(HDC dc) const;

 private:
  HBITMAP bitmap_ = nullptr;
  controls::Place place_{0, 0, 0, 0};
};

}  // namespace tovrenic::win32
