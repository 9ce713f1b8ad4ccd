// 4×4 single-precision matrices, row-major, as the camera record holds them.
#pragma once

// Replaces m with its inverse: the adjugate divided by the determinant. A
// singular matrix gives non-finite entries, never a fault.
void invertMatrix(float m[16]);
