#pragma once
// Curves of a DXF drawing flattened into points, fine enough that a drawing zoomed far in still
// looks round (one point every few degrees). Internal to the reader.

#include <vector>

#include "veridraft/dxf_reader.hpp"

namespace veridraft::dxf {

// Appends the arc of centre c and radius r from `start_deg`, sweeping `sweep_deg` (positive
// counter-clockwise), both ends included.
void append_arc(std::vector<DxfPoint>& out, DxfPoint c, double r, double start_deg, double sweep_deg);

// Appends the points after p0 up to and including p1 of a polyline segment with the given bulge
// (tan of a quarter of the included angle; positive counter-clockwise; 0 for a straight segment).
void append_bulge(std::vector<DxfPoint>& out, DxfPoint p0, DxfPoint p1, double bulge);

// The elliptical arc around `c` with major axis end `major` (relative to c) and minor/major
// `ratio`, from parameter `start` to `end` (radians, counter-clockwise).
void append_ellipse(std::vector<DxfPoint>& out, DxfPoint c, DxfPoint major, double ratio, double start, double end);

// A NURBS curve sampled along its knot range; falls back to the control polygon when the knot
// vector does not fit the degree and control points. `weights` may be empty (all 1).
void append_spline(std::vector<DxfPoint>& out, int degree, const std::vector<double>& knots,
                   const std::vector<DxfPoint>& control, const std::vector<double>& weights);

}  // namespace veridraft::dxf
