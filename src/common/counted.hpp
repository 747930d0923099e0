#pragma once
// A count and its noun, as the programs write them: "1 node", "4 nodes".

#include <string>
#include <string_view>

namespace unionfind::common {

inline std::string counted(long long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace unionfind::common
