#include "mvt/spherical/normal_variate.h"

#include <math.h>

#include "mvt/dist/bivariate.h"

namespace ormid::spherical {
namespace {

// Strip boundaries: with f(x) = exp(-x*x/2), each rectangle
// [0, V(j)] x [f(V(j)), f(V(j-1))], j = 1..61, has the area kPieceArea.
// V(61) is where the tail begins; strips 62..64 repeat it and together stand
// for the base rectangle [0, V(61)] x [0, f(V(61))] (three pieces), so all
// 64 strips carry the same area.
constexpr double kStrip[65] = {
    0.340945,  0.4573146, 0.5397793, 0.6062427, 0.6631691, 0.7136975, 0.7596125, 0.8020356,
    0.8417227, 0.8792102, 0.9148948, 0.9490791, 0.9820005, 1.0138492, 1.044781,  1.0749254,
    1.1043917, 1.1332738, 1.161653,  1.189601,  1.2171815, 1.2444516, 1.2714635, 1.298265,
    1.3249008, 1.3514125, 1.3778399, 1.4042211, 1.4305929, 1.4569915, 1.4834526, 1.5100121,
    1.5367061, 1.5635712, 1.5906454, 1.617968,  1.6455802, 1.6735255, 1.7018503, 1.7306045,
    1.7598422, 1.7896223, 1.8200099, 1.851077,  1.8829044, 1.915583,  1.9492166, 1.9839239,
    2.019843,  2.0571356, 2.095993,  2.136645,  2.1793713, 2.2245175, 2.2725185, 2.3239338,
    2.3795007, 2.4402218, 2.5075117, 2.5834658, 2.6713916, 2.7769943, 2.7769943, 2.7769943,
    2.7769943};

constexpr double kStripScale = 128;
constexpr double kWedgeSumLow = 0.9689279;   // below: surely under the density
constexpr double kWedgeSumHigh = 1.301198;   // above: surely over it
constexpr double kWedgeSlope = 0.4878992;
constexpr double kWedgeBoundA = 12.67706;
constexpr double kWedgeBoundB = 12.37586;
constexpr double kPieceArea = 0.01958303;
constexpr double kTailStart = 2.7769943;
// The reciprocal of the tail start, held in single precision.
constexpr double kTailScale = 0.3601016104221344;

}  // namespace

double normal_variate(CombinedMrgState& uniform) {
  double y = next_uniform(uniform);
  const int j = static_cast<int>(kStripScale * next_uniform(uniform)) % 64 + 1;
  const double vt = kStrip[j];
  const double r = (y + y - 1) * vt;
  if (fabs(r) <= kStrip[j - 1]) return r;  // inside the part of the strip under the density

  // Wedge between the chord and the density: relative position x, fresh y.
  const double x = (fabs(r) - kStrip[j - 1]) / (vt - kStrip[j - 1]);
  y = next_uniform(uniform);
  const double s = x + y;
  if (s <= kWedgeSumLow) return r;
  const double w = kWedgeSlope - kWedgeSlope * x;
  if (s > kWedgeSumHigh) return sign_transfer(w, r);
  if (y > kWedgeBoundA - kWedgeBoundB * exp(-(w * w) / 2)) return sign_transfer(w, r);
  if (exp(-(vt * vt) / 2) + kPieceArea * y / vt <= exp(-(r * r) / 2)) return r;

  // Tail beyond kTailStart: the two uniforms of each try are drawn in this order.
  double t;
  do {
    t = kTailScale * log(next_uniform(uniform));
  } while (t * t >= -2 * log(next_uniform(uniform)));
  return sign_transfer(kTailStart - t, r);
}

}  // namespace ormid::spherical
