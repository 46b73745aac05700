#pragma once

// The chat picture of the preview, a JPEG among the program's resources, decoded with the
// system's imaging component (WIC) straight into the size it takes in the picture box, on a
// thread of its own while the window is built and shown.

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

  // Starts decoding the resource CHAT_PICTURE for a box of that size; for another size, decodes
  // it again.
  void StartLoading(int boxWidth, int boxHeight);

  // Waits for the decoding; the bitmap, or none when the picture could not be decoded.
  HBITMAP bitmap() const;
  const controls::Place& place() const;

  // Draws the picture at its place into a device context of the box, once it is decoded.
  void Draw(HDC dc) const;

 private:
  static DWORD WINAPI Decode(void* picture);
  bool Load();
  void Wait() const;

  int boxWidth_ = 0;
  int boxHeight_ = 0;
  HANDLE thread_ = nullptr;
  // Written by the decoding thread only, read once it has ended.
  HBITMAP bitmap_ = nullptr;
  controls::Place place_{0, 0, 0, 0};
};

}  // namespace tovrenic::win32
