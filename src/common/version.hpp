#pragma once
// The version of the programs, as the build gives it (the project's version).

#include <string_view>

namespace unionfind::common {

inline constexpr std::string_view kVersion = UNIONFIND_VERSION;

}  // namespace unionfind::common
