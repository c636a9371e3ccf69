// Resource and control ids of the desktop program, as the templates use them.
#pragma once

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
// The numbers are those of the templates: kMainDialogTemplate is template 102 and
// kAboutDialogTemplate is 100, so an id changed here must change there too.
inline constexpr int IDD_BARCODE_DIALOG = 102;

// Strings.
inline constexpr int IDS_ABOUTBOX = 101;
// The ampersand is the menu marker for the mnemonic: it underlines the A that follows and is not
// shown itself.
inline constexpr const char* kStringAboutBox = "&About Talmora BarCode 2D...";

// Icons, cursor and bitmap.
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDC_HAND_CURSOR = 136;
// Icon and bitmap statics name their image by number in the caption, so a control showing this one
// carries "#138". The compiler cannot tie that text to the constant, so renumbering an image means
// editing captions as well.
inline constexpr int IDB_LOGO = 138;
// A hover id has no fixed distance from its plain one: stop is 149 and 148, exit 195 and 196,
// about 199 and 143. Look up both by name and never compute one from the other.
inline constexpr int IDI_ABOUT_HOVER = 143;
inline constexpr int IDI_STOP_HOVER = 148;
inline constexpr int IDI_STOP = 149;
inline constexpr int IDI_START_HOVER = 168;
inline constexpr int IDI_START = 169;
inline constexpr int IDI_READ_HOVER = 178;
inline constexpr int IDI_EXIT = 195;
inline constexpr int IDI_EXIT_HOVER = 196;
inline constexpr int IDI_READ = 198;
inline constexpr int IDI_ABOUT = 199;

// System-menu command of the About entry.
inline constexpr int IDM_ABOUTBOX = 0x10;

// Controls.
inline constexpr int IDC_STATIC = -1;
// IDOK and IDCANCEL have the values Windows gives them. The Windows headers define the same names
// as macros, which would break these declarations if included first.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_ABOUT = 3;
inline constexpr int IDC_PREVIEW = 1000;
inline constexpr int IDC_STILL = 1001;
inline constexpr int IDC_DECODE = 1004;
inline constexpr int IDC_CAPTURE_SIZE = 1005;
inline constexpr int IDC_BROWSE = 1006;
inline constexpr int IDC_SOURCE = 1007;
inline constexpr int IDC_PICTURE_GROUP = 1008;
inline constexpr int IDC_START = 1009;
inline constexpr int IDC_STOP = 1010;
inline constexpr int IDC_PAUSE = 1011;
inline constexpr int IDC_LOAD = 1012;
inline constexpr int IDC_INPUT = 1013;
inline constexpr int IDC_MASK = 1014;
inline constexpr int IDC_RESULT = 1015;
inline constexpr int IDC_CODING = 1016;
inline constexpr int IDC_FINDER_ERRORS = 1017;
inline constexpr int IDC_ALIGN_ERRORS = 1018;
inline constexpr int IDC_TIMING_ERRORS = 1019;
inline constexpr int IDC_TOTAL = 1020;
inline constexpr int IDC_ENCODE_GROUP = 1021;
inline constexpr int IDC_RATE = 1022;
inline constexpr int IDC_READ = 1023;
// The four levels run without a gap in order of rising error correction, so an id less IDC_LEVEL_L
// gives 0 to 3: Q is 1026 - 1024 = 2.
inline constexpr int IDC_LEVEL_L = 1024;
inline constexpr int IDC_LEVEL_M = 1025;
inline constexpr int IDC_LEVEL_Q = 1026;
inline constexpr int IDC_LEVEL_H = 1027;
inline constexpr int IDC_STRUCT_LINK = 1028;
inline constexpr int IDC_ENCODE = 1029;
inline constexpr int IDC_SAVE = 1030;
inline constexpr int IDC_SOURCE_GROUP = 1031;
inline constexpr int IDC_FROM_TEXT = 1032;
inline constexpr int IDC_FROM_FILE = 1033;
inline constexpr int IDC_LOG = 1034;
inline constexpr int IDC_BLOCK_SIZE = 1035;
inline constexpr int IDC_SYMBOL_AREA = 1036;
inline constexpr int IDC_ABOUT_ICON = 1037;
inline constexpr int IDC_LOGO = 1038;
inline constexpr int IDC_CAMERA = 1040;
inline constexpr int IDC_COPY = 1041;
inline constexpr int IDC_OPEN_LINK = 1042;
inline constexpr int IDC_HISTORY = 1043;
inline constexpr int IDC_SYMBOLOGY = 1044;
inline constexpr int IDC_SYMBOL_SIZE = 1045;
inline constexpr int IDC_RMQR_SHAPE = 1046;
// Labels the window's layout places.
inline constexpr int IDC_INPUT_LABEL = 1050;
// A label needs an id of its own to be found and moved, since IDC_STATIC is one value for many
// controls.
inline constexpr int IDC_BLOCK_SIZE_LABEL = 1051;
inline constexpr int IDC_MASK_LABEL = 1052;
inline constexpr int IDC_CODING_LABEL = 1053;
inline constexpr int IDC_LEVEL_LABEL = 1054;
inline constexpr int IDC_RESULT_LABEL = 1055;
