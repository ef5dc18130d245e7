#pragma once
// The natural cubic spline through five knots, evaluated at the levels
// 0..255, for the tone curves and weight tables of the colour filters.

namespace fiveknot {

// Second derivatives M1..M3 at the inner knots (M0 = M4 = 0) from the
// tridiagonal system, by forward elimination and back substitution; then
// put(t, s) with the spline's value s at every level t = 0..255.  The knots'
// x ascend.
template <class Put>
void Spline(const double (&x)[5], const double (&y)[5], const Put& put) {
    double h[5] = {0};
    for (int k = 1; k < 5; ++k) h[k] = x[k] - x[k - 1];
    double diag[4], upper[4], rhs[4];
    for (int k = 1; k <= 3; ++k) {
        diag[k] = 2 * (h[k] + h[k + 1]);
        upper[k] = h[k + 1];
        rhs[k] = 6 * ((y[k + 1] - y[k]) / h[k + 1] - (y[k] - y[k - 1]) / h[k]);
    }
    for (int k = 2; k <= 3; ++k) {
        const double w = h[k] / diag[k - 1];  // the lower coefficient of row k is h_k
        diag[k] -= w * upper[k - 1];
        rhs[k] -= w * rhs[k - 1];
    }
    double M[5] = {0, 0, 0, 0, 0};
    M[3] = rhs[3] / diag[3];
    for (int k = 2; k >= 1; --k) M[k] = (rhs[k] - upper[k] * M[k + 1]) / diag[k];

    for (int t = 0; t < 256; ++t) {
        int k = 1;
        while (k < 4 && x[k] < t) ++k;
        const double u = (t - x[k - 1]) / h[k];
        const double v = 1 - u;
        put(t, u * y[k] + v * y[k - 1] + ((u * u * u - u) * M[k] + (v * v * v - v) * M[k - 1]) * h[k] * h[k] / 6);
    }
}

}  // namespace fiveknot
