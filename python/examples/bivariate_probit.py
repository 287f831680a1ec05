"""Fitting a bivariate probit model with the gradients of log P.

Two binary outcomes share a covariate x:
    y_k = 1  when  a_k + b_k x + e_k > 0,   k = 1, 2,
with (e_1, e_2) standard bivariate normal of correlation rho. An
observation's likelihood is the probability of a quadrant of
X = (a_1 + b_1 x, a_2 + b_2 x) + e: X_k > 0 for y_k = 1, X_k <= 0 for
y_k = 0. ormid.mvn_logcdf(..., gradient=True) gives log P of every
observation with d log P / d mean (the linear predictors) and d log P /
d cov (cov[0, 1] is rho), so the score of the five parameters is a sum over
the observations, and a quasi-Newton method (BFGS with a backtracking line
search, written out below) climbs to the maximum. rho = tanh(t) keeps the
correlation inside (-1, 1). Standard errors come from the inverse of the
observed information, by central differences of the exact score.

Usage: python3 bivariate_probit.py [observations] [seed]
Prints the estimates beside the true values, and the score at the maximum.
"""
import sys

import numpy as np

import ormid

TRUE = np.array([0.3, 0.8, -0.2, -0.5, 0.5])  # a_1, b_1, a_2, b_2, rho


def simulate(count, seed):
    rng = np.random.default_rng(seed)
    x = rng.normal(size=count)
    rho = TRUE[4]
    e = rng.multivariate_normal([0, 0], [[1, rho], [rho, 1]], size=count)
    y1 = (TRUE[0] + TRUE[1] * x + e[:, 0] > 0).astype(float)
    y2 = (TRUE[2] + TRUE[3] * x + e[:, 1] > 0).astype(float)
    return x, np.stack([y1, y2], axis=1)


def log_likelihood(theta, x, y):
    """The log-likelihood and its gradient in (a_1, b_1, a_2, b_2, t)."""
    a1, b1, a2, b2, t = theta
    rho = np.tanh(t)
    mean = np.stack([a1 + b1 * x, a2 + b2 * x], axis=1)
    lower = np.where(y == 1, 0.0, -np.inf)
    upper = np.where(y == 1, np.inf, 0.0)
    r = ormid.mvn_logcdf(upper, lower=lower, mean=mean, cov=[[1, rho], [rho, 1]],
                         gradient=True, seed=1)
    dm = r.d_mean
    score = np.array([dm[:, 0].sum(), (dm[:, 0] * x).sum(), dm[:, 1].sum(),
                      (dm[:, 1] * x).sum(), r.d_cov[:, 0, 1].sum() * (1 - rho * rho)])
    return r.value.sum(), score


def bfgs(f, theta, tolerance=1e-8, iterations=200):
    """Maximizes f (returning value and gradient) from theta."""
    value, grad = f(theta)
    h = np.eye(len(theta)) / max(1.0, np.abs(grad).max())  # inverse Hessian of -f
    for _ in range(iterations):
        if np.abs(grad).max() < tolerance:
            break
        step = h @ grad
        length = 1.0
        while True:  # Armijo backtracking
            trial = theta + length * step
            trial_value, trial_grad = f(trial)
            if trial_value >= value + 1e-4 * length * grad @ step or length < 1e-10:
                break
            length /= 2
        s = trial - theta
        g = grad - trial_grad  # gradient change of -f
        theta, value, grad = trial, trial_value, trial_grad
        sg = s @ g
        if sg > 1e-12:
            rho_ = 1 / sg
            i = np.eye(len(theta))
            h = (i - rho_ * np.outer(s, g)) @ h @ (i - rho_ * np.outer(g, s)) + \
                rho_ * np.outer(s, s)
    return theta, value, grad


def standard_errors(f, theta, step=1e-5):
    """From the observed information: central differences of the score."""
    k = len(theta)
    information = np.empty((k, k))
    for j in range(k):
        e = np.zeros(k)
        e[j] = step
        information[:, j] = -(f(theta + e)[1] - f(theta - e)[1]) / (2 * step)
    information = (information + information.T) / 2
    return np.sqrt(np.diag(np.linalg.inv(information)))


def fit(count=2000, seed=20270101):
    x, y = simulate(count, seed)
    f = lambda theta: log_likelihood(theta, x, y)  # noqa: E731
    theta, value, grad = bfgs(f, np.zeros(5))
    se = standard_errors(f, theta)
    # From t to rho: d rho / d t = 1 - rho^2.
    estimate = theta.copy()
    estimate[4] = np.tanh(theta[4])
    se[4] *= 1 - estimate[4] ** 2
    return estimate, se, value, grad


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20270101
    estimate, se, value, grad = fit(count, seed)
    print("bivariate probit, %d observations: log-likelihood %.6f" % (count, value))
    print("%-6s %10s %10s %10s" % ("", "true", "estimate", "std.err"))
    for name, true, e, s in zip(["a_1", "b_1", "a_2", "b_2", "rho"], TRUE, estimate, se):
        print("%-6s %10.4f %10.4f %10.4f" % (name, true, e, s))
    print("largest score component at the maximum: %.2e" % np.abs(grad).max())


if __name__ == "__main__":
    main()
