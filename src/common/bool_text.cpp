// Apart from the other text helpers: the fuzz build, which cannot compile
// GBK literals, links text.cpp without it.
#include "common/gbk_literals.h"
#include "common/text.h"

namespace qom {

std::string BoolToText(bool value) { return value ? "真" : "假"; }

}  // namespace qom
