"""Student t values for fractional degrees of freedom (written by
tools/reference/fractional_t.py; do not edit)."""

# (df, x, P(T <= x))
UNIVARIATE = [
    (1.5, -2.0, 0.11209416517802553),
    (1.5, 0.7, 0.71178087955865668),
    (3.7, 3.0, 0.97793705719424067),
    (3.7, -0.3, 0.39013374356573115),
    (12.25, 1.96, 0.96342849639235516),
    (2.5, 8.0, 0.99617167793447828),
]

# (variables, df, c, two_sided, probability); correlation 1/2
BOXES = [
    (3, 4.5, 2.0, True, 0.77094922317751),
    (5, 9.3, 2.5, True, 0.88580450885049),
    (4, 2.75, 1.0, False, 0.5776572777941),
    (3, 17.6, 0.0, False, 0.25000000000001),
]

# (p, variables, df, two-sided equicoordinate quantile); correlation 1/2
QUANTILES = [
    (0.95, 4, 7.3, 3.08926348053),
    (0.9, 3, 2.5, 3.57426939802),
]
