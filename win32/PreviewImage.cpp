#include "win32/PreviewImage.h"

#include <objidl.h>
#include <wincodec.h>

#include "win32/Com.h"
#include "win32/MainWindow.h"
#include "window/Controls.h"

namespace tovrenic::win32 {
namespace {

// A control's rectangle in the client coordinates of another window.
RECT PlaceIn(HWND control, HWND window) {
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// The 32-bit pixels (top row first, BGR and an unused byte) as a PNG, through WIC.
std::optional<std::string> EncodePng(const void* pixels, int width, int height,
                                     std::string& problem) {
  problem = "WIC could not write the PNG";
  Com<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(kImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.out())))) {
    return std::nullopt;
  }
  const UINT stride = static_cast<UINT>(width) * 4;
  Com<IWICBitmap> bitmap;
  Com<IStream> stream;
  Com<IWICBitmapEncoder> encoder;
  Com<IWICBitmapFrameEncode> frame;
  if (FAILED(factory->CreateBitmapFromMemory(
          static_cast<UINT>(width), static_cast<UINT>(height), GUID_WICPixelFormat32bppBGR, stride,
          stride * static_cast<UINT>(height), static_cast<BYTE*>(const_cast<void*>(pixels)),
          bitmap.out())) ||
      FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.out())) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.out(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
    return std::nullopt;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)) || FAILED(frame->WriteSource(bitmap.get(), nullptr)) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return std::nullopt;
  }
  STATSTG status{};
  HGLOBAL memory = nullptr;
  if (FAILED(stream->Stat(&status, STATFLAG_NONAME)) ||
      FAILED(GetHGlobalFromStream(stream.get(), &memory))) {
    return std::nullopt;
  }
  const void* bytes = GlobalLock(memory);
  if (bytes == nullptr) return std::nullopt;
  std::string png(static_cast<const char*>(bytes),
                  static_cast<std::size_t>(status.cbSize.QuadPart));
  GlobalUnlock(memory);
  return png;
}

}  // namespace

std::optional<std::string> PreviewPng(HINSTANCE instance, const Briefing& briefing,
                                      std::string& problem) {
  MainWindow window;
  // At the definition's own pixels whatever the screen's scale: the picture is always the same
  // size.
  if (!window.Create(instance, SW_HIDE, 96)) {
    problem = "the window could not be created";
    return std::nullopt;
  }
  for (const Panel panel : {Panel::Weather, Panel::News, Panel::DailyMessage}) {
    window.setPanelText(panel, briefing.block(panel));
  }
  (void)window.picture().bitmap();  // decoded
  const HWND box = window.control(controls::kPictureBox);
  if (box == nullptr) {
    problem = "the window has no picture box";
    return std::nullopt;
  }
  // What the window shows of the box, in the window's client area.
  const HWND frame = GetParent(box);
  const controls::Place shown = controls::ShownPictureBox();
  const int width = shown.width;
  const int height = shown.height;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (dc == nullptr || bitmap == nullptr) {
    if (dc != nullptr) DeleteDC(dc);
    problem = "no bitmap for the picture";
    return std::nullopt;
  }
  HGDIOBJ previous = SelectObject(dc, bitmap);
  // The box, then each panel in front of it (天气 and 新闻 inside the box, 寄语 beside it in the
  // group box), in the order the window stacks them; each prints itself clipped to its own
  // rectangle, as it paints on the screen.
  for (const controls::ControlRow& row : controls::Controls()) {
    if (row.kind != controls::Kind::PictureBox && row.kind != controls::Kind::Panel) continue;
    const HWND control = window.control(row.name);
    if (control == nullptr || (GetParent(control) != frame && GetParent(control) != box)) continue;
    const RECT place = PlaceIn(control, window.handle());
    const int saved = SaveDC(dc);
    SetViewportOrgEx(dc, place.left - shown.x, place.top - shown.y, nullptr);
    IntersectClipRect(dc, 0, 0, place.right - place.left, place.bottom - place.top);
    SendMessageW(control, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                 PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT);
    RestoreDC(dc, saved);
  }
  GdiFlush();
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::optional<std::string> png = EncodePng(pixels, width, height, problem);
  if (SUCCEEDED(com)) CoUninitialize();
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return png;
}

}  // namespace tovrenic::win32
