// The regularized incomplete beta function I_x(a, b) and its complement in
// logarithms, each with relative accuracy, from x and 1 - x given
// separately (so that neither is formed by a subtraction that loses it).
#ifndef ORMID_MVT_TAILS_INCOMPLETE_BETA_H
#define ORMID_MVT_TAILS_INCOMPLETE_BETA_H

namespace ormid::tails {

// log B(a, b) for a, b > 0, accurate to a few units in the last place of
// the terms it cancels (Stirling's series where lgamma would cancel).
double log_beta(double a, double b);

// log I_x(a, b) and log(1 - I_x(a, b)) for a, b > 0, where log_x = log x
// and log_y = log(1 - x) (either may be -inf). Relative error of both about
// 1e-14 for a, b up to 1e6; more steps beyond.
struct LogBetaPair {
  double lower;  // log I_x(a, b)
  double upper;  // log(1 - I_x(a, b)) = log I_(1-x)(b, a)
};
LogBetaPair log_incomplete_beta(double a, double b, double log_x, double log_y);

// The same with log B(a, b) given (callers that evaluate many points at
// one a and b compute it once).
LogBetaPair log_incomplete_beta(double a, double b, double log_x, double log_y,
                                double log_beta_ab);

}  // namespace ormid::tails

#endif
