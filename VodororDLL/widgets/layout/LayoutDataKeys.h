#pragma once
// The keys of the additional data a widget keeps for the layout of the
// collection it lies in (SetAdditionalData / GetAdditionalData).

// Two letters: the horizontal and the vertical alignment ("LB" by default).
inline constexpr const char* kLayoutAlignmentKey = "sLyXY";
// Four 32-bit distances: left, bottom, right and top.
inline constexpr const char* kLayoutOffsetsKey = "bLyFO";
// The column layouts' flag letters ("p" breaks the row before the widget,
// "q" after it, an alignment letter sets the row's alignment).
inline constexpr const char* kLayoutFlagsKey = "sLyJI";
