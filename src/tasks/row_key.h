// The key under which the day files keep a row: its index as a number.
#pragma once

#include <string>

#include "common/text.h"

namespace qom {

// The row's index spelled as RealToText spells it.
inline std::string RowKey(size_t row) { return WholeRealToText(row); }

}  // namespace qom
