// Template 100: the About box.
#include "res/dialog_template.h"
#include "res/resource.h"

namespace {

using K = ControlKind;

// The two image rows spell their resources as text: "#128" is IDR_MAINFRAME and "#138" is
// IDB_LOGO. The logo ends at 50 + 54 = 104, the client height.
constexpr ControlTemplate kControls[] = {
    {IDC_ABOUT_ICON, K::Static, "#128", {8, 10, 24, 24}, kStyleIcon | kStyleCenterImage},
    {IDC_STATIC, K::Static, "Talmora BarCode 2D", {38, 5, 90, 8}, 0},
    {IDC_STATIC, K::Static, "Version 0.1", {38, 15, 90, 8}, 0},
    {IDC_STATIC, K::Static, "Copyright (C) 2026", {38, 25, 90, 8}, 0},
    {IDC_STATIC, K::Static, "Made by Tovrel", {38, 35, 90, 8}, 0},
    {IDC_LOGO, K::Static, "#138", {0, 50, 131, 54}, kStyleBitmap | kStyleCenterImage},
};

}  // namespace

// The empty last braces leave comboStrings empty, as no row above is a combo box.
const DialogTemplate kAboutDialogTemplate = {
    IDD_ABOUTBOX, "About Talmora BarCode 2D", 131, 104, "宋体", 9, kDialogSysMenu, kControls, {},
};
