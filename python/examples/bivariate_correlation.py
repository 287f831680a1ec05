#!/usr/bin/env python3
"""Draws the bivariate normal probability P(X1 <= a, X2 <= b) as a function
of the correlation, for a few corners (a, b), and writes it to a PNG file.

The orthant a = b = 0 is drawn with its closed form 1/4 + asin(r)/(2 pi):
the two lie on top of each other. The square [-1, 1]^2 is also drawn with
mvn_cdf, the general routine, to show both give the same curve.

usage: bivariate_correlation.py [OUTPUT.png]   (default bivariate_correlation.png)
"""
import sys

import matplotlib

matplotlib.use("Agg")  # files only, no display needed
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import ormid  # noqa: E402


def main(output):
    r = np.linspace(-1, 1, 201)
    figure, axes = plt.subplots(figsize=(6.4, 4.2))
    for a, b in ((0, 0), (1, 1), (1, -1), (-1, -1)):
        axes.plot(r, ormid.bvn_cdf([a, b], corr=r), label="a = %g, b = %g" % (a, b))
    axes.plot(r[::10], 0.25 + np.arcsin(r[::10]) / (2 * np.pi), "k.",
              label="1/4 + asin(r) / (2 pi)")
    inside = [float(ormid.mvn_cdf([1, 1], lower=[-1, -1], corr=x, seed=1)) for x in r[::20]]
    axes.plot(r[::20], inside, "s", mfc="none", label="-1 <= X1, X2 <= 1 (mvn_cdf)")
    axes.plot(r, ormid.bvn_cdf([1, 1], [-1, -1], corr=r), ":", color="gray")
    axes.set_xlabel("correlation r")
    axes.set_ylabel("P(X1 <= a, X2 <= b)")
    axes.set_title("Bivariate normal probabilities")
    axes.set_ylim(0, 1.1)
    axes.legend(fontsize=7, ncol=2, loc="upper left")
    figure.tight_layout()
    figure.savefig(output, dpi=100)
    return output


if __name__ == "__main__":
    print(main(sys.argv[1] if len(sys.argv) > 1 else "bivariate_correlation.png"))
