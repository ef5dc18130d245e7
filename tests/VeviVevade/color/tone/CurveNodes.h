#pragma once
// The nodes of a gradation curve as a list, read and written, for the tests
// of the curve and its presets.
#include <vector>

#include "VeviVevade/color/tone/GradationCurve.h"

namespace curvetest {

using Nodes = std::vector<CurvePoint>;

inline Nodes NodesOf(const CGradationCurve& curve) {
    Nodes nodes;
    for (int i = 0; i < curve.GetCount(); ++i) nodes.push_back({curve.GetX(i), curve.GetY(i)});
    return nodes;
}

inline void SetNodes(CGradationCurve& curve, const Nodes& nodes) {
    curve.SetCount(static_cast<int>(nodes.size()));
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) curve.SetNode(i, nodes[i].x, nodes[i].y);
}

}  // namespace curvetest
