#pragma once
// The gradation editor's resources: dialog templates 108 (the editor), 134
// (the preset name dialog) and 175 (the node nudge panel), toolbar 161 and
// its image strip, the button bitmaps and icons, and the lock button's
// "LOCKU"/"LOCKD" bitmaps.  The pictures are painted by this file's own
// code (our look) when the resources are registered, under the filter
// server's module.  Registering is idempotent and thread-safe.

// Dialog templates.
#define IDD_GRADATION_EDITOR 108
#define IDD_PRESET_NAME 134
#define IDD_NODE_NUDGE 175
// Toolbar and its strip.
#define IDR_GRADATION_TOOLBAR 161
// Bitmaps of the editor's and the panel's buttons.
#define IDB_PRESET_SAVE 177
#define IDB_NUDGE_LEFT 178
#define IDB_NUDGE_RIGHT 179
#define IDB_NUDGE_UP 180
#define IDB_NUDGE_DOWN 181
#define IDB_PRESET_DELETE 182
#define IDB_PRESET_VIEW 183
// Icons of the preset source buttons and the help button.
#define IDI_SOURCE_FACTORY 150
#define IDI_SOURCE_TEMP 151
#define IDI_SOURCE_USER 154
#define IDI_HELP_MODE 171

// Controls of template 108.
#define IDC_SOURCE_FACTORY 1083
#define IDC_SOURCE_USER 1084
#define IDC_SOURCE_TEMP 1092
#define IDC_PRESET_VIEW 1081
#define IDC_PRESET_SAVE 1077
#define IDC_PRESET_DELETE 1080
#define IDC_HELP_MODE 1101
#define IDC_FILTER_ON 1070
#define IDC_LOCK 1126
#define IDC_MIRROR_H 1067
#define IDC_MIRROR_V 1068
#define IDC_CURVE_GROUP 1085
#define IDC_HELP_BOX 1100
#define IDC_PRESET_LIST 1125
// Controls of template 175.
#define IDC_NUDGE_LEFT 1118
#define IDC_NUDGE_RIGHT 1117
#define IDC_NUDGE_X 1120
#define IDC_NUDGE_Y 1119
#define IDC_NUDGE_DOWN 1116
#define IDC_NUDGE_UP 1115
// Controls of template 134.
#define IDC_PRESET_FOLDER 1058
#define IDC_PRESET_NAME 1045

// Toolbar commands.
#define ID_GC_PERCENT 32785
#define ID_GC_GRID 32784
#define ID_GC_ALL_CHANNELS 32786
#define ID_GC_SMOOTH 32825
#define ID_GC_LUMINANCE 32805
#define ID_GC_GREY 32818
#define ID_GC_RED 32787
#define ID_GC_GREEN 32788
#define ID_GC_BLUE 32789
#define ID_GC_INSERT 32790
#define ID_GC_REMOVE_AUTO 32792
#define ID_GC_REMOVE_SELECTED 32793

// The face and size of the editor's dialog templates.
inline constexpr const char* kGradationEditorFace = "MS Sans Serif";
inline constexpr int kGradationEditorPoints = 8;
// The face and size of the curve area's axis captions and axis labels.
inline constexpr const char* kGradationCaptionFace = "TimesNewRoman";
inline constexpr int kGradationCaptionPoints = 8;

void RegisterGradationEditorResources();
