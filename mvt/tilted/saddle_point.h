// The tilting of the sequential proposal. Each z_k (k < d-1) is drawn from
// a normal with mean mu_k truncated to its conditional interval; for the t
// case the scale variable r (chi with nu degrees of freedom, s = r/sqrt nu)
// is drawn first from a normal with mean eta truncated to r > 0. The log
// importance weight is
//   psi = sum_k [mu_k^2/2 - mu_k z_k + log(Phi(u_k' - mu_k) - Phi(l_k' - mu_k))]
//         (+ log c_nu + (nu-1) log r - r eta + eta^2/2 + log Phi(eta) for t),
// with l_k' = lower_k s - sum_{j<k} unit(k, j) z_j and u_k' alike. psi is
// concave in (z, r) and convex in (mu, eta); at its saddle point psi* is
// an upper bound of log P over the whole constraint set, and the weights
// exp(psi - psi*) lie in (0, 1]: a bounded relative error in the tails.
#ifndef ORMID_MVT_TILTED_SADDLE_POINT_H
#define ORMID_MVT_TILTED_SADDLE_POINT_H

#include "common/cancel_flag.h"
#include "mvt/tilted/sequential_form.h"

namespace ormid::tilted {

constexpr int kMaxUnknowns = 2 * kMaxVariables;

// Positions of the unknowns: z_0..z_{d-2}, [r], mu_0..mu_{d-2}, [eta].
struct SaddleLayout {
  int d, count;
  bool t;
  int mu_offset;  // index of mu_0
  int r_index, eta_index;  // -1 in the normal case
  explicit SaddleLayout(const SequentialForm& f);
};

struct SaddleScratch {
  double y[kMaxUnknowns];
  double grad[kMaxUnknowns];
  double trial[kMaxUnknowns];
  double trial_grad[kMaxUnknowns];
  double step[kMaxUnknowns];
  double hess[kMaxUnknowns * kMaxUnknowns];
  int pivot[kMaxUnknowns];
  int var[kMaxVariables + 2];
  double alpha[kMaxVariables + 2];
  double beta[kMaxVariables + 2];
};

struct Saddle {
  bool converged;
  double psi;                   // psi at the point found
  double mu[kMaxVariables];     // mu_0..mu_{d-2}, mu_{d-1} = 0
  double point[kMaxVariables];  // z_0..z_{d-2} of the saddle point
  double eta;                   // t case
  double r;                     // t case
  int iterations;
  // t case: chi_log_constant(nu) and tilt_log(eta), terms of every point's
  // weight, formed once per problem (by prepare_tilted).
  double chi_constant;
  double tilt_at_eta;
};

// log of the chi density's constant: -(nu/2 - 1) log 2 - lgamma(nu/2),
// plus log sqrt(2 pi) for the normal proposal it is divided by.
double chi_log_constant(double nu);

// psi at y (layout as above); grad and hess (count x count, row-major)
// when not null.
double psi_at(const SequentialForm& f, const SaddleLayout& layout, const double* y,
              double* grad, double* hess, SaddleScratch& s);

// The saddle point by damped Newton steps on the gradient system, from the
// sequential truncated means with mu = 0.
// `cancel` (may be null) is asked before every Newton step; a search it
// stopped leaves a saddle point that is no answer.
void find_saddle(const SequentialForm& f, Saddle& saddle, SaddleScratch& s,
                 CancelFlag* cancel = nullptr);

}  // namespace ormid::tilted

#endif
