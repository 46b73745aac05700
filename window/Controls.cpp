/*
 * Holds the window's control table and the geometry taken from it. Row searches the table in order
 * and aborts on an unknown name, so callers pass only names the table has; ShownPictureBox clips
 * the picture box by its parent group box and moves it into window coordinates;
 * CenteredShrinkPlace fits a picture into a box.
 */
#include "window/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tovrenic::controls {
namespace {

using enum Kind;
using enum Font;
using enum Ink;

// clang-format off
const ControlRow kControls[] = {
    {"分组框1", GroupBox,     nullptr,   {11, 8, 464, 96},    "天气情况",       Window, Black},
    {"标签1",   Label,        "分组框1", {24, 32, 157, 32},   "输入城市乡镇：", Window, Black},
    {"城镇",    TownBox,      "分组框1", {129, 32, 172, 32},  "石家庄",         Window, Black},
    {"按钮6",   Button,       "分组框1", {385, 32, 64, 32},   "查天气",         Window, Black},
    {"分组框2", GroupBox,     nullptr,   {11, 112, 464, 160}, "新闻热点",       Window, Black},
    {"标签2",   Label,        "分组框2", {24, 48, 93, 32},    "选择新闻类型：", Window, Black},
    {"按钮1",   Button,       "分组框2", {128, 48, 80, 40},   "全国新闻",       NewsButton, Black},
    {"按钮2",   Button,       "分组框2", {248, 48, 80, 40},   "国际新闻",       NewsButton, Black},
    {"按钮3",   Button,       "分组框2", {368, 48, 80, 40},   "财经信息",       NewsButton, Black},
    {"按钮8",   Button,       "分组框2", {128, 104, 80, 40},  "待添加",         NewsButton, Black},
    {"分组框3", GroupBox,     nullptr,   {11, 293, 464, 128}, "每日寄语",       Window, Black},
    {"寄语1",   MessageInput, "分组框3", {21, 26, 347, 62},   "",               Window, Black},
    {"按钮7",   Button,       "分组框3", {386, 42, 63, 32},   "预览",           Window, Black},
    {"标签3",   Label,        "分组框3", {157, 96, 296, 24},
     "注：每日寄语内容默认为空，可以自定义自己的尾巴哦",                        Window, Note},
    {"按钮4",   Button,       nullptr,   {40, 448, 80, 32},   "生成文本",       Window, Black},
    {"按钮5",   Button,       nullptr,   {296, 448, 80, 32},  "一键复制",       Window, Black},
    {"标签5",   Label,        nullptr,   {40, 488, 136, 24},
     "注：文本生成在运行目录下",                                                Window, Note},
    {"标签4",   Label,        nullptr,   {297, 488, 136, 24}, "注：粘贴到任何地方", Window, Note},
    {"分组框4", GroupBox,     nullptr,   {488, 2, 376, 568},  "预览",           Window, Black},
    {"图片框1", PictureBox,   "分组框4", {8, 16, 352, 592},   "",               Window, Black},
    {"天气",    Panel,        "图片框1", {63, 60, 226, 84},   "石家庄早报",     Heiti,  Black},
    {"新闻",    Panel,        "图片框1", {63, 144, 226, 264}, "新闻内容要先生成哦！", Heiti, Black},
    {"寄语",    Panel,        "分组框4", {72, 424, 226, 84},  "",               Heiti,  Black},
};
// clang-format on

}  // namespace

std::span<const ControlRow> Controls() {
  return kControls;
}

const ControlRow& Row(std::string_view name) {
  for (const ControlRow& row : kControls) {
    if (row.name == name) return row;
  }
  std::abort();  // a name that is not in the table is a fault of the program itself
}

// DailyMessage, and any value the switch does not name, gets 寄语.
const char* PanelControl(tovrenic::Panel panel) {
  switch (panel) {
    case tovrenic::Panel::Weather:
      return "天气";
    case tovrenic::Panel::News:
      return "新闻";
    case tovrenic::Panel::DailyMessage:
      break;
  }
  return "寄语";
}

Place ShownPictureBox() {
  const ControlRow& box = Row(kPictureBox);
  const ControlRow& frame = Row(box.parent);
  // The picture box is at 8,16, sized 352 by 592, inside 分组框4 at 488,2, sized 376 by 568: right =
  // min(360, 376) = 360 and bottom = min(608, 568) = 568, giving 352 by 552 at 496,18.
  const int right = std::min(box.place.x + box.place.width, frame.place.width);
  const int bottom = std::min(box.place.y + box.place.height, frame.place.height);
  return {frame.place.x + box.place.x, frame.place.y + box.place.y, right - box.place.x,
          bottom - box.place.y};
}

Place CenteredShrinkPlace(int width, int height, int boxWidth, int boxHeight) {
  // A picture with no width or height gets an empty place, which also keeps the divisions below
  // from dividing by zero.
  if (width <= 0 || height <= 0) return {0, 0, 0, 0};
  int x0 = 0;
  int y0 = 0;
  int roomWidth = boxWidth;
  int roomHeight = boxHeight;
  // A side smaller than the box is centred and becomes the room on that axis; a larger side keeps
  // the box's full size as its room.
  if (width < boxWidth) {
    x0 = (boxWidth - width) / 2;
    roomWidth = width;
  }
  if (height < boxHeight) {
    y0 = (boxHeight - height) / 2;
    roomHeight = height;
  }
  int w = width;
  int h = height;
  // Shrinks only when a side exceeds its room, by the smaller ratio so proportions hold,
  // truncating and then centring in the room: 704 by 276 in 352 by 552 gives y0 = 138 and room 352
  // by 276, then g = 0.5, so 352 by 138 at 0,207.
  if (roomWidth < width || roomHeight < height) {
    const double g =
        std::min(static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height);
    w = static_cast<int>(std::trunc(width * g));
    h = static_cast<int>(std::trunc(height * g));
    x0 += (roomWidth - w) / 2;
    y0 += (roomHeight - h) / 2;
  }
  return {x0, y0, w, h};
}

}  // namespace tovrenic::controls
