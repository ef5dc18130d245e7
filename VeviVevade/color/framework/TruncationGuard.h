#pragma once
// Levels and sums that a formula or a kernel reaches exactly (brightness 100
// gives 255, a kernel summing to 1 over a uniform level 1 gives
// 0.9999999999999998) can land a hair below the whole number in double
// arithmetic.  The filters add this guard before they truncate to a byte, to
// lift such values back; it is far below any step a byte can make.
inline constexpr double kTruncationGuard = 1e-9;
