#pragma once

#include <cstddef>
#include <cstdint>

// "W/L(P%)" of a ranking row: P = W x 100 / (W + L), 0 unless W and W + L are positive (both come
// signed from the wire).
void FormatWinPercent(wchar_t* out, size_t units, int32_t wins, int32_t losses);
