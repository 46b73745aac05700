/*
 * Decodes a JPEG kept among the program's resources into a 32-bit GDI bitmap, shrunk and centred
 * to fit a box, on a worker thread, and draws it. StartLoading starts the decoding again for each
 * new box size, and Load writes bitmap_ and place_ from the decoding thread. bitmap, place, Draw
 * and the destructor each wait for that thread first, so those fields are only read once it has
 * ended. When no thread can be created, the decoding runs on the caller's thread.
 */
#include "win32/ChatPicture.h"

#include <objbase.h>
#include <wincodec.h>

#include "win32/Com.h"

namespace tovrenic::win32 {
namespace {

// The JPEG bytes among the resources.
bool Resource(const wchar_t* name, const BYTE*& data, DWORD& size) {
  HRSRC found = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return false;
  HGLOBAL loaded = LoadResource(nullptr, found);
  if (loaded == nullptr) return false;
  data = static_cast<const BYTE*>(LockResource(loaded));
  size = SizeofResource(nullptr, found);
  // A resource of zero bytes counts as missing.
  return data != nullptr && size > 0;
}

}  // namespace

ChatPicture::~ChatPicture() {
  Wait();
  if (thread_ != nullptr) CloseHandle(thread_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

void ChatPicture::StartLoading(int boxWidth, int boxHeight) {
  // Same box and the work already started or finished: nothing is redone, so a failed decode for
  // this size is not retried while its thread handle is kept.
  if ((thread_ != nullptr || bitmap_ != nullptr) && boxWidth == boxWidth_ &&
      boxHeight == boxHeight_) {
    return;
  }
  // Another size: the decoding under way ends first, then the picture is decoded again.
  Wait();
  if (thread_ != nullptr) CloseHandle(thread_);
  thread_ = nullptr;
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  // Reset so that a decode that fails leaves an empty place and no bitmap.
  place_ = controls::Place{0, 0, 0, 0};
  boxWidth_ = boxWidth;
  boxHeight_ = boxHeight;
  // Waiting above means at most one decoding runs per object, and the destructor waits too, so the
  // object outlives the thread that is given this.
  thread_ = CreateThread(nullptr, 0, Decode, this, 0, nullptr);
  // thread_ stays null here, so Wait returns at once.
  if (thread_ == nullptr) Decode(this);  // no thread to spare: decode now
}

// The decoding thread: COM of its own, for WIC's objects alone.
DWORD WINAPI ChatPicture::Decode(void* picture) {
  // When this runs on the caller's thread and that thread's apartment is of another kind, the call
  // fails, Load runs in the existing apartment, and no CoUninitialize is made.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  static_cast<ChatPicture*>(picture)->Load();
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

void ChatPicture::Wait() const {
  // A thread handle stays signaled once the thread has ended, so later waits return at once.
  if (thread_ != nullptr) WaitForSingleObject(thread_, INFINITE);
}

HBITMAP ChatPicture::bitmap() const {
  Wait();
  return bitmap_;
}

const controls::Place& ChatPicture::place() const {
  Wait();
  return place_;
}

bool ChatPicture::Load() {
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (!Resource(L"CHAT_PICTURE", data, size)) return false;
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  Com<IWICBitmapScaler> scaler;
  Com<IWICFormatConverter> converter;
  UINT width = 0;
  UINT height = 0;
  if (FAILED(CoCreateInstance(kImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              __uuidof(IWICImagingFactory),
                              reinterpret_cast<void**>(factory.out()))) ||
      FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), size)) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.out())) ||
      FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height))) {
    return false;
  }
  const controls::Place place = controls::CenteredShrinkPlace(
      static_cast<int>(width), static_cast<int>(height), boxWidth_, boxHeight_);
  // A box or picture with no area leaves nothing to draw, and this counts as a failed load.
  if (place.width <= 0 || place.height <= 0) return false;
  // Scaled straight to the place's size, then converted to 32bpp BGR to match the 32-bit BI_RGB
  // section below.
  if (FAILED(factory->CreateBitmapScaler(scaler.out())) ||
      FAILED(scaler->Initialize(frame.get(), static_cast<UINT>(place.width),
                                static_cast<UINT>(place.height), WICBitmapInterpolationModeFant)) ||
      FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppBGR,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = place.width;
  info.bmiHeader.biHeight = -place.height;  // top-down, as WIC gives the rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return false;
  // Four bytes per pixel, so 32-bit rows need no padding: a place 120 wide and 90 high gives a
  // stride of 480 and a buffer of 43200 bytes.
  const UINT stride = static_cast<UINT>(place.width) * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(place.height),
                                   static_cast<BYTE*>(bits)))) {
    DeleteObject(bitmap);
    return false;
  }
  // Only a fully copied bitmap is kept; every earlier failure leaves bitmap_ null.
  bitmap_ = bitmap;
  place_ = place;
  return true;
}

void ChatPicture::Draw(HDC dc) const {
  Wait();
  if (bitmap_ == nullptr) return;
  HDC memory = CreateCompatibleDC(dc);
  // The previous object is selected back before DeleteDC, so the DC is never deleted with bitmap_
  // still selected into it.
  HGDIOBJ previous = SelectObject(memory, bitmap_);
  BitBlt(dc, place_.x, place_.y, place_.width, place_.height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

}  // namespace tovrenic::win32
