# Independent references: closed forms and one-dimensional integrals with
# R's integrate, never the package's own output.

# P(X_i <= b_i for all i) for standard normals with every correlation
# rho >= 0: X_i = sqrt(rho) Z + sqrt(1 - rho) E_i, conditioned on Z.
one_factor_normal <- function(b, rho, a = rep(-Inf, length(b))) {
  inner <- function(z) {
    vapply(z, function(zz) {
      prod(pnorm((b - sqrt(rho) * zz) / sqrt(1 - rho)) -
           pnorm((a - sqrt(rho) * zz) / sqrt(1 - rho)))
    }, 0)
  }
  integrate(function(z) dnorm(z) * inner(z), -Inf, Inf, rel.tol = 1e-12)$value
}

# The Student t one: T = Y / S, S = sqrt(chi^2_df / df), so the rectangle
# is the normal one with limits multiplied by S, integrated over S.
one_factor_t <- function(b, rho, df, a = rep(-Inf, length(b))) {
  density_s <- function(s) 2 * s * df * dchisq(df * s^2, df)
  integrate(function(s) vapply(s, function(ss) {
    density_s(ss) * one_factor_normal(b * ss, rho, a * ss)
  }, 0), 0, Inf, rel.tol = 1e-10)$value
}

# The bivariate normal lower orthant at (x, y) with correlation r.
bvn_reference <- function(x, y, r) {
  if (abs(r) == 1) return(if (r > 0) pnorm(min(x, y)) else max(0, pnorm(x) - pnorm(-y)))
  integrate(function(u) dnorm(u) * pnorm((y - r * u) / sqrt(1 - r^2)), -Inf, x,
            rel.tol = 1e-12)$value
}

orthant_2 <- function(r) 1 / 4 + asin(r) / (2 * pi)

# log P(X_i <= b_i for all i) of the one-factor normal for far tails: the
# integrand in log space and integrated piece by piece, so that its narrow
# peak far from 0 is not missed.
one_factor_log_normal <- function(b, rho) {
  integrand <- function(z) {
    exp(dnorm(z, log = TRUE) + rowSums(vapply(b, function(bb) {
      pnorm((bb - sqrt(rho) * z) / sqrt(1 - rho), log.p = TRUE)
    }, numeric(length(z)))))
  }
  knots <- seq(-30, 10, by = 0.5)
  log(sum(vapply(seq_len(length(knots) - 1), function(k) {
    integrate(integrand, knots[k], knots[k + 1], rel.tol = 1e-12)$value
  }, 0)))
}
