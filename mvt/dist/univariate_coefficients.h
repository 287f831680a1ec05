// Coefficients of the rational approximations behind normal_cdf and
// normal_quantile, shared by the scalar functions and their lane-wise forms.
#ifndef ORMID_MVT_DIST_UNIVARIATE_COEFFICIENTS_H
#define ORMID_MVT_DIST_UNIVARIATE_COEFFICIENTS_H

namespace ormid::univariate_coefficients {

// Rational approximation of the normal tail below 10/sqrt(2).
constexpr double kTailNum[7] = {220.2068679123761,  221.2135961699311,  112.0792914978709,
                                33.912866078383,    6.37396220353165,   0.7003830644436881,
                                0.03526249659989109};
// One degree above kTailNum, so the quotient decays like 1/z on top of the exponential. At z = 0
// it is 220.2068679 / 440.4137358 = 0.5, which makes normal_cdf(0) one half.
constexpr double kTailDen[8] = {440.4137358247522, 793.8265125199484, 637.3336333788311,
                                296.5642487796737, 86.78073220294608, 16.06417757920695,
                                1.755667163182642, 0.08838834764831845};

// Rational approximations of the normal quantile: central region (A/B),
// intermediate tail (C/D) and far tail (E/F).
constexpr double kQuantA[8] = {3.3871328727963665, 133.14166789178438, 1971.5909503065513,
                               13731.69376550946,  45921.95393154987,  67265.7709270087,
                               33430.57558358813,  2509.0809287301227};
// A and B are evaluated at 0.180625 - q*q with q = p - 0.5, which runs from 0.180625 at the median
// to 0 at |q| = 0.425. At p = 0.925 the result is about 0.425 * 3.38713 = 1.4395.
constexpr double kQuantB[8] = {1.0,                42.31333070160091,  687.1870074920579,
                               5394.196021424751,  21213.794301586597, 39307.89580009271,
                               28729.085735721943, 5226.495278852854};
// The argument is sqrt(-log(min(p, 1 - p))) - 1.6, from about 0.009 at p = 0.075 to 3.4 at p near
// 1.4e-11.
constexpr double kQuantC[8] = {1.4234371107496835,   4.630337846156546,   5.769497221460691,
                               3.6478483247632045,   1.2704582524523684,  0.2417807251774506,
                               0.022723844989269184, 0.0007745450142783414};
// The constant 1 keeps the quotient finite for central lanes, which the lane form fills with
// argument 0 and then discards.
constexpr double kQuantD[8] = {1.0,                   2.053191626637759,     1.6763848301838038,
                               0.6897673349851,       0.14810397642748008,   0.015198666563616457,
                               0.0005475938084995345, 1.0507500716444169e-09};
// Used only by the scalar function, with 5 subtracted instead of 1.6; the caller applies the sign.
constexpr double kQuantE[8] = {6.657904643501103,     5.463784911164114,      1.7848265399172913,
                               0.29656057182850487,   0.026532189526576124,   0.0012426609473880784,
                               2.7115555687434876e-05, 2.0103343992922881e-07};
// Just past the switch the argument is near 0 and the quotient near 6.6579.
constexpr double kQuantF[8] = {1.0,                    0.599832206555888,     0.1369298809227358,
                               0.014875361290850615,   0.0007868691311456133, 1.8463183175100548e-05,
                               1.421511758316446e-07,  2.0442631033899397e-15};

}  // namespace ormid::univariate_coefficients

#endif
