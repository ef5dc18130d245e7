#pragma once
// The clipboard formats under which a settings page offers a dragged filter:
// its versioned ProgID under a filter format and a dialog format, and its
// parameter text under the parameter format.  The scale, percentage-scale,
// offset and shadow filters go under the plain formats; every other filter
// under the formats ending "FitForIA", so that receivers tell the two groups
// apart by the format alone.  The scale filter is also offered under the
// scale format.
//
// Each payload is the text with its terminating zero in a global block of
// its own (movable, shareable, zero-initialised), offered for the content
// aspect, index -1, as global memory; the data object takes the block.
// Every function does nothing for a null data object.
#include "Platform/ole/DataObject.h"

inline constexpr const char* kFilterFormat = "WYQuorvantelAnimFilter";
inline constexpr const char* kFilterFormatFitForIA = "WYQuorvantelAnimFilterFitForIA";
inline constexpr const char* kScaleFilterFormat = "WYQuorvantelAnimScaleFilter";
inline constexpr const char* kFilterDialogFormat = "WYQuorvantelAnimFilterDialog";
inline constexpr const char* kFilterDialogFormatFitForIA = "WYQuorvantelAnimFilterDialogFitForIA";
inline constexpr const char* kFilterParameterFormat = "WYQuorvantelAnimFilterParameter";

// Whether the filter goes under the plain formats (exact comparison with
// "QVFilter.Scale.1", "QVFilter.Scale100.1", "QVFilter.Offset.1",
// "QVFilter.Shadow.1").
bool IsPlainFormatFilter(const char* progId);

void SaveFilterAsText(IDataObject* data, const char* progId);
void SaveDialogAsText(IDataObject* data, const char* progId);
void SaveParameterAsText(IDataObject* data, const char* text);
