/*
 * Flattens arcs, polyline bulges, elliptical arcs and NURBS splines into points, each function
 * appending to the caller's vector rather than replacing it. Arcs and ellipses share chords_for,
 * so both space their points by swept angle (of the parameter, for an ellipse). append_bulge turns
 * a segment into a centre, radius and sweep and then reuses append_arc. Splines are sampled at
 * even steps of the knot parameter. Non-finite input makes the arc and ellipse functions append
 * nothing.
 */
#include "dxf_curves.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veridraft::dxf {
namespace {

// One chord every three degrees keeps the sag under a fifth of a pixel on a 500-pixel radius.
constexpr double kDegreesPerChord = 3;
// Caps one arc at 720 chords (721 points), whatever its sweep.
constexpr int kMaxChords = 720;
// Upper bound on spline sample intervals, reached at 334 or more control points (334 × 12 = 4008).
constexpr int kMaxSplineSamples = 4000;
constexpr double kRad = std::numbers::pi / 180;

// Rounds up so no chord spans more than three degrees, with at least two chords: a 1° sweep gets 2
// chords and 3 points, and 90° gets 30 chords.
int chords_for(double sweep_deg) {
  return std::clamp(static_cast<int>(std::ceil(std::abs(sweep_deg) / kDegreesPerChord)), 2, kMaxChords);
}

}  // namespace

// Points sit at start_deg + sweep_deg·i/n for i = 0..n, so a negative sweep walks clockwise.
void append_arc(std::vector<DxfPoint>& out, DxfPoint c, double r, double start_deg, double sweep_deg) {
  if (!std::isfinite(r) || !std::isfinite(start_deg) || !std::isfinite(sweep_deg)) return;
  const int n = chords_for(sweep_deg);
  for (int i = 0; i <= n; ++i) {
    const double a = (start_deg + sweep_deg * i / n) * kRad;
    out.push_back(DxfPoint{c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
}

void append_bulge(std::vector<DxfPoint>& out, DxfPoint p0, DxfPoint p1, double bulge) {
  const double dx = p1.x - p0.x;
  const double dy = p1.y - p0.y;
  const double chord = std::hypot(dx, dy);
  // A zero or non-finite bulge, or ends that coincide, give a straight step: only p1 is appended.
  if (bulge == 0 || !std::isfinite(bulge) || chord == 0) {
    out.push_back(p1);
    return;
  }
  const double theta = 4 * std::atan(bulge);  // signed included angle
  // Radius from chord and bulge: bulge 1 (a half circle) with chord 2 gives r = 2·2/4 = 1.
  const double r = chord * (1 + bulge * bulge) / (4 * std::abs(bulge));
  // The centre lies off p0 along the chord direction, turned to the bulge's side by 90° minus half
  // the included angle; for a half circle the turn is zero and the centre is the chord's midpoint.
  const double towards_centre =
      std::atan2(dy, dx) + (bulge > 0 ? 1 : -1) * (std::numbers::pi / 2 - std::abs(theta) / 2);
  const DxfPoint c{p0.x + r * std::cos(towards_centre), p0.y + r * std::sin(towards_centre)};
  const double start = std::atan2(p0.y - c.y, p0.x - c.x) / kRad;
  // Marks where the arc's points begin so its copy of p0 can be erased; out must already end with
  // p0.
  const auto first = out.size();
  append_arc(out, c, r, start, theta / kRad);
  // The arc's first point is p0 itself (already present); its last is p1 exactly.
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(first));
  out.back() = p1;
}

void append_ellipse(std::vector<DxfPoint>& out, DxfPoint c, DxfPoint major, double ratio, double start, double end) {
  // After the finite check, end is raised by whole turns until it exceeds start, so equal
  // parameters draw the full ellipse.
  if (!std::isfinite(ratio) || !std::isfinite(start) || !std::isfinite(end)) return;
  while (end <= start) end += 2 * std::numbers::pi;
  // The minor axis is the major axis turned 90° counter-clockwise and scaled by ratio.
  const DxfPoint minor{-major.y * ratio, major.x * ratio};
  const int n = chords_for((end - start) / kRad);
  for (int i = 0; i <= n; ++i) {
    const double t = start + (end - start) * i / n;
    out.push_back(DxfPoint{c.x + major.x * std::cos(t) + minor.x * std::sin(t),
                           c.y + major.y * std::cos(t) + minor.y * std::sin(t)});
  }
}

void append_spline(std::vector<DxfPoint>& out, int degree, const std::vector<double>& knots,
                   const std::vector<DxfPoint>& control, const std::vector<double>& weights) {
  const auto n = static_cast<int>(control.size()) - 1;
  // The knot vector must hold control count + degree + 1 values and a non-empty range from
  // knots[degree] to knots[n+1]; otherwise the control polygon itself is appended.
  const bool usable = degree >= 1 && n >= degree && static_cast<int>(knots.size()) == n + degree + 2 &&
                      knots[static_cast<std::size_t>(n + 1)] > knots[static_cast<std::size_t>(degree)];
  if (!usable) {
    out.insert(out.end(), control.begin(), control.end());
    return;
  }
  // Weights count only when there is one per control point; any other count makes the curve
  // non-rational.
  const bool rational = weights.size() == control.size();
  const double t0 = knots[static_cast<std::size_t>(degree)];
  const double t1 = knots[static_cast<std::size_t>(n + 1)];
  // Twelve intervals per control point, kept within 16..4000: 4 control points give 48 intervals
  // and 49 points.
  const int samples = std::clamp((n + 1) * 12, 16, kMaxSplineSamples);
  struct H {
    double x, y, w;
  };
  std::vector<H> d(static_cast<std::size_t>(degree + 1));
  for (int s = 0; s <= samples; ++s) {
    const double t = t0 + (t1 - t0) * s / samples;
    // Finds the span with knots[k] ≤ t < knots[k+1]; k stops at n, so t = t1 falls in the last
    // span rather than past the end.
    int k = degree;
    while (k < n && !(t < knots[static_cast<std::size_t>(k + 1)])) ++k;
    for (int j = 0; j <= degree; ++j) {
      const auto& p = control[static_cast<std::size_t>(k - degree + j)];
      const double w = rational ? weights[static_cast<std::size_t>(k - degree + j)] : 1.0;
      d[static_cast<std::size_t>(j)] = H{p.x * w, p.y * w, w};
    }
    // de Boor's recursion in homogeneous coordinates.
    for (int r = 1; r <= degree; ++r) {
      for (int j = degree; j >= r; --j) {
        const double lo = knots[static_cast<std::size_t>(j + k - degree)];
        const double hi = knots[static_cast<std::size_t>(j + 1 + k - r)];
        // A zero-length knot interval (a repeated knot) gives alpha 0 instead of a division by
        // zero.
        const double alpha = hi > lo ? (t - lo) / (hi - lo) : 0;
        auto& a = d[static_cast<std::size_t>(j)];
        const auto& b = d[static_cast<std::size_t>(j - 1)];
        a = H{(1 - alpha) * b.x + alpha * a.x, (1 - alpha) * b.y + alpha * a.y, (1 - alpha) * b.w + alpha * a.w};
      }
    }
    const auto& p = d[static_cast<std::size_t>(degree)];
    // A zero homogeneous weight has no Cartesian point, so that sample is skipped.
    if (p.w != 0) out.push_back(DxfPoint{p.x / p.w, p.y / p.w});
  }
}

}  // namespace veridraft::dxf
