// Dialog templates as data: one row per control, rectangles in dialog units,
// from which the program builds its widgets.
#pragma once

#include <cstdint>
#include <span>

enum class ControlKind { PushButton, Static, Edit, ComboBox, GroupBox, RadioButton, CheckBox };

// Control style flags.
inline constexpr std::uint32_t kStyleHidden = 1u << 0;         // created without the visible style
inline constexpr std::uint32_t kStyleGroup = 1u << 1;          // starts a group (radios, tab order)
inline constexpr std::uint32_t kStyleDefault = 1u << 2;        // default push button
inline constexpr std::uint32_t kStyleCenterText = 1u << 3;     // button caption centred
inline constexpr std::uint32_t kStyleBlackRect = 1u << 4;      // static: black rectangle
inline constexpr std::uint32_t kStyleBitmap = 1u << 5;         // static: shows a bitmap
inline constexpr std::uint32_t kStyleIcon = 1u << 6;           // static: shows an icon
inline constexpr std::uint32_t kStyleCenterImage = 1u << 7;    // static: image centred
inline constexpr std::uint32_t kStyleMultiLine = 1u << 8;      // edit
inline constexpr std::uint32_t kStyleReadOnly = 1u << 9;       // edit
inline constexpr std::uint32_t kStyleAutoHScroll = 1u << 10;   // edit
inline constexpr std::uint32_t kStyleAutoVScroll = 1u << 11;   // edit
inline constexpr std::uint32_t kStyleWantReturn = 1u << 12;    // edit: Enter makes a new line
inline constexpr std::uint32_t kStyleVScroll = 1u << 13;       // vertical scroll bar
inline constexpr std::uint32_t kStyleBorder = 1u << 14;
inline constexpr std::uint32_t kStyleDropDownList = 1u << 15;  // combo: list only, no typing
inline constexpr std::uint32_t kStyleFlat = 1u << 16;          // group box: flat frame

// Dialog window style flags.
inline constexpr std::uint32_t kDialogSysMenu = 1u << 0;
inline constexpr std::uint32_t kDialogMinimizeBox = 1u << 1;

struct DluRect {
  int x, y, cx, cy;
};

// One control. For icon and bitmap statics the caption names the image as
// "#<resource id>".
struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* caption;  // UTF-8
  DluRect rect;
  std::uint32_t style;
};

// The initial strings of a combo box, carried with the template.
struct ComboInit {
  int id;
  std::span<const char* const> strings;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int cx, cy;  // client size in dialog units
  const char* fontFace;
  int pointSize;
  std::uint32_t style;
  std::span<const ControlTemplate> controls;
  std::span<const ComboInit> comboStrings;
};

extern const DialogTemplate kMainDialogTemplate;   // template 102
extern const DialogTemplate kAboutDialogTemplate;  // template 100
