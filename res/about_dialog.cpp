// Template 100: the About box.
#include "res/dialog_template.h"
#include "res/resource.h"

namespace {

using K = ControlKind;

constexpr ControlTemplate kControls[] = {
    {IDC_ABOUT_ICON, K::Static, "#128", {10, 8, 20, 20}, kStyleIcon},
    {IDC_STATIC, K::Static, "Talmora BarCode 2D  Version 0.1", {38, 8, 90, 8}, 0},
    {IDC_STATIC, K::Static, "Copyright (C) 2026, all rights reserved", {38, 19, 90, 16}, 0},
    {IDC_STATIC, K::Static, "Made by Tovrel", {38, 36, 90, 8}, 0},
    {IDC_LOGO, K::Static, "#138", {0, 50, 131, 54}, kStyleBitmap | kStyleCenterImage},
};

}  // namespace

const DialogTemplate kAboutDialogTemplate = {
    IDD_ABOUTBOX, "About Talmora BarCode 2D", 131, 104, "宋体", 9, kDialogSysMenu, kControls, {},
};
