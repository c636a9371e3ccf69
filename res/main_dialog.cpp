// Template 102: the main dialog, control by control in template order.
#include "res/dialog_template.h"
#include "res/resource.h"

namespace {

using K = ControlKind;

// A row with this flag still describes a control with its own rectangle and id; only the visible
// style is left off.
constexpr std::uint32_t kHid = kStyleHidden;

// Row order carries meaning, because a kStyleGroup row opens a group that lasts until the next
// such row. IDC_LEVEL_L opens the one holding M, Q and H, and IDC_FROM_TEXT opens the one holding
// IDC_FROM_FILE, so a radio button inserted between them joins whichever group is open there. Rows
// with IDC_STATIC share the id -1 and cannot be told apart by id; a label that must be found later
// needs an id of its own.
constexpr ControlTemplate kControls[] = {
    {IDC_START, K::PushButton, "Start", {81, 0, 49, 23}, kStyleDefault},
    {IDCANCEL, K::PushButton, "Exit", {270, 0, 49, 23}, kStyleDefault},
    {IDC_PREVIEW, K::Static, "", {119, 25, 10, 10}, kStyleBlackRect},
    {IDC_STILL, K::Static, "", {137, 23, 15, 14}, kStyleBitmap | kStyleCenterImage},
    {IDC_DECODE, K::PushButton, "Decode", {413, 1, 38, 14}, kHid},
    {IDC_CAPTURE_SIZE, K::ComboBox, "", {5, 6, 65, 74}, kStyleDropDownList | kStyleVScroll},
    {IDC_PICTURE_GROUP, K::GroupBox, "", {43, 88, 97, 94}, 0},
    {IDC_SOURCE, K::Edit, "", {135, 247, 105, 14}, kStyleAutoHScroll | kStyleBorder | kHid},
    {IDC_STATIC, K::Static, "source", {157, 295, 25, 8}, kHid},
    {IDC_STOP, K::PushButton, "Stop", {144, 0, 49, 23}, kStyleDefault},
    {IDC_PAUSE, K::PushButton, "Pause", {375, 0, 38, 14}, kStyleDefault | kHid},
    {IDC_LOAD, K::PushButton, "Load", {336, 1, 38, 14}, kHid},
    {IDC_RESULT, K::Edit, "", {55, 26, 59, 31}, kStyleMultiLine | kStyleReadOnly | kStyleVScroll | kStyleBorder},
    {IDC_FINDER_ERRORS, K::Edit, "", {225, 276, 21, 14}, kStyleBorder | kHid},
    {IDC_STATIC, K::Static, "3 点定位错误", {90, 273, 26, 17}, kHid},
    {IDC_STATIC, K::Static, "交替定位错误", {80, 289, 27, 16}, kHid},
    {IDC_ALIGN_ERRORS, K::Edit, "", {60, 307, 23, 14}, kStyleBorder | kHid},
    {IDC_STATIC, K::Static, "校正点错  误", {106, 289, 26, 17}, kHid},
    {IDC_TIMING_ERRORS, K::Edit, "", {125, 311, 24, 12}, kStyleBorder | kHid},
    {IDC_TOTAL, K::Edit, "", {109, 291, 23, 16}, kStyleBorder | kHid},
    {IDC_STATIC, K::Static, "总计", {120, 291, 12, 16}, kHid},
    {IDC_STATIC, K::Static, "正确  率", {115, 289, 17, 17}, kHid},
    {IDC_RATE, K::Edit, "", {108, 291, 24, 16}, kStyleBorder | kHid},
    {IDC_READ, K::PushButton, "Read", {207, 0, 49, 23}, kStyleDefault},
    {IDC_INPUT_LABEL, K::Static, "Input Text Contents :", {444, 121, 90, 8}, 0},
    {IDC_INPUT, K::Edit, "", {271, 148, 116, 60},
     kStyleMultiLine | kStyleAutoVScroll | kStyleWantReturn | kStyleVScroll | kStyleBorder},
    {IDC_BROWSE, K::PushButton, "...", {96, 377, 25, 12}, kStyleCenterText},
    {IDC_BLOCK_SIZE_LABEL, K::Static, "Block size", {447, 232, 44, 8}, 0},
    {IDC_MASK_LABEL, K::Static, "Mask type :", {8, 431, 44, 8}, 0},
    {IDC_MASK, K::ComboBox, "", {53, 430, 78, 63}, kStyleDropDownList},
    {IDC_CODING_LABEL, K::Static, "Coding type", {282, 377, 45, 8}, 0},
    {IDC_CODING, K::ComboBox, "", {331, 375, 110, 63}, kStyleDropDownList},
    {IDC_ENCODE_GROUP, K::GroupBox, "Encode Parameters", {2, 397, 142, 52}, 0},
    {IDC_LEVEL_L, K::RadioButton, "L", {53, 410, 20, 10}, kStyleGroup},
    {IDC_LEVEL_M, K::RadioButton, "M", {73, 410, 20, 10}, 0},
    {IDC_LEVEL_Q, K::RadioButton, "Q", {93, 410, 20, 10}, 0},
    {IDC_LEVEL_H, K::RadioButton, "H", {113, 410, 20, 10}, 0},
    {IDC_STRUCT_LINK, K::CheckBox, "Struct link support", {163, 377, 92, 16}, kHid},
    {IDC_ENCODE, K::PushButton, "Encode", {565, 230, 38, 14}, 0},
    {IDC_SAVE, K::PushButton, "Save", {616, 230, 38, 14}, 0},
    {IDC_SOURCE_GROUP, K::GroupBox, "Input Text Source", {2, 351, 142, 43}, 0},
    {IDC_FROM_TEXT, K::RadioButton, "Input from textbox directly", {15, 363, 122, 10}, kStyleGroup},
    {IDC_FROM_FILE, K::RadioButton, "Load from a file", {15, 379, 80, 10}, 0},
    {IDC_LOG, K::Edit, "", {152, 355, 288, 94},
     kStyleMultiLine | kStyleAutoVScroll | kStyleReadOnly | kStyleVScroll | kStyleBorder},
    {IDC_BLOCK_SIZE, K::ComboBox, "", {504, 230, 48, 50}, kStyleDropDownList},
    {IDC_ABOUT, K::PushButton, "About", {606, 0, 49, 23}, 0},
    {IDC_SYMBOL_AREA, K::GroupBox, "", {480, 383, 51, 41}, kStyleFlat},
    {IDC_LEVEL_LABEL, K::Static, "Level     :", {8, 411, 44, 8}, kStyleGroup},
    {IDC_RESULT_LABEL, K::Static, "Decode Result :", {444, 14, 66, 8}, 0},
};

// The automatic choice comes first, so a position in the list is one more than the number in its
// text: "Type 3" is at index 4.
constexpr const char* kMaskStrings[] = {"Auto Select", "Type 0", "Type 1", "Type 2", "Type 3",
                                        "Type 4",      "Type 5", "Type 6", "Type 7"};
// Again the automatic choice is at index 0. Code that works from the selected index depends on
// this order, so a new entry is least disruptive at the end.
constexpr const char* kCodingStrings[] = {"Auto Parse", "Byte", "Number", "Number and character",
                                          "Chinese",    "FNC1", "ECI"};
// Index and value differ by one here too: index 0 is "1" and index 9 is "10".
constexpr const char* kBlockSizeStrings[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

// Each row is tied to its combo box by id alone, so the id must match a ComboBox row of kControls.
// The span takes its length from the array, and adding a string needs no count changed.
// IDC_CAPTURE_SIZE has no row here and so gets no strings from the template.
constexpr ComboInit kComboStrings[] = {
    {IDC_MASK, kMaskStrings},
    {IDC_CODING, kCodingStrings},
    {IDC_BLOCK_SIZE, kBlockSizeStrings},
};

}  // namespace

// A const object at namespace scope is normally private to its file; the extern declaration in
// dialog_template.h is what lets other files link to this one. Its spans own nothing, but they
// view arrays of static storage duration and stay valid for the whole run. The client area must
// hold the outermost controls: About ends at 606 + 49 = 655 of 662 units across, the log at 355 +
// 94 = 449 of 456 down.
const DialogTemplate kMainDialogTemplate = {
    IDD_BARCODE_DIALOG, "Barcode", 662, 456, "宋体", 9, kDialogSysMenu | kDialogMinimizeBox,
    kControls, kComboStrings,
};
