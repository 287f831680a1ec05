"""Critical values and p-values of many-to-one and all-pairs comparisons
from one- and two-dimensional integrals (written by
tools/reference/multiple_comparisons.py; do not edit). df None: infinite."""

# (alpha, sizes, df, two_sided, critical value)
DUNNETT = [
    (0.05, [10, 10, 10], 10, True, 2.56833887603),
    (0.05, [10, 10, 10, 10, 10], 20, True, 2.65102958957),
    (0.05, [10, 10, 10, 10, 10], None, True, 2.4417707732),
    (0.05, [10, 10, 10, 10, 10, 10, 10, 10, 10, 10], 10, False, 2.80688479562),
    (0.05, [10, 10, 10], None, False, 1.91633194469),
    (0.01, [8, 8, 8, 8], 21, True, 3.26602914486),
    (0.05, [20, 10, 10, 5], 41, True, 2.47118479824),
    (0.05, [12, 6, 9], 24, False, 2.02552568744),
]

# (alpha, groups, df, critical studentized range)
TUKEY = [
    (0.05, 3, 10, 3.87677675001),
    (0.05, 5, 20, 4.231856749),
    (0.05, 4, None, 3.6331595749),
    (0.01, 3, None, 4.12030320646),
    (0.05, 6, 30, 4.30146384394),
]

# (statistic, sizes, df, two_sided, adjusted p-value)
DUNNETT_P = [
    (2.5, [10, 10, 10, 10], 20, True, 0.0543078058958),
    (1.8, [15, 10, 10], None, False, 0.0661006562625),
]

# (studentized range, groups, df, adjusted p-value)
TUKEY_P = [
    (3.5, 4, 20, 0.0949584505463),
    (4.2, 3, None, 0.00837586903541),
]
