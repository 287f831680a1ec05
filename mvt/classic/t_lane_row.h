// The constants the lane-wise t functions need for one number of degrees
// of freedom, formed once (per integration, for each row of the problem)
// by the scalar functions' own expressions instead of once per point.
#ifndef ORMID_MVT_CLASSIC_T_LANE_ROW_H
#define ORMID_MVT_CLASSIC_T_LANE_ROW_H

namespace ormid::classic {

struct TLaneRow {
  int nu = 1;
  double density_constant = 0;  // the reciprocal density's cached constant (nu > 2)
  // The quantile's starting approximation (nu > 2): a, b, c and d of its
  // steps, the single-precision term of the tail form for nu < 5 and h of
  // the central form.
  double a = 0, b = 0, c = 0, d = 0, tail_small_nu = 0, h = 0;
};

// Requires nu >= 1.
TLaneRow t_lane_row(int nu);

}  // namespace ormid::classic

#endif
