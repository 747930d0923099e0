#pragma once
// The words for the structure's find and union rules, as the lab's `rule` command takes them
// and every face writes them: walk, compress, halve, split; size, rank, none.
//
//   ruleName(FindRule::halve);    // "halve"
//   findRuleNamed("split");       // FindRule::split
//   unionRuleNamed("height");     // none

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unionfind/union_find.hpp>

namespace unionfind::common {

inline constexpr std::array<FindRule, 4> kFindRules{FindRule::walk, FindRule::compress,
                                                    FindRule::halve, FindRule::split};
inline constexpr std::array<UnionRule, 3> kUnionRules{UnionRule::size, UnionRule::rank,
                                                      UnionRule::none};

inline std::string_view ruleName(FindRule rule) {
  constexpr std::array<std::string_view, 4> names{"walk", "compress", "halve", "split"};
  return names[static_cast<std::size_t>(rule)];
}

inline std::string_view ruleName(UnionRule rule) {
  constexpr std::array<std::string_view, 3> names{"size", "rank", "none"};
  return names[static_cast<std::size_t>(rule)];
}

// The rule among `rules` named `word`, or none. O(rules).
template <typename Rule, std::size_t count>
std::optional<Rule> ruleNamed(const std::array<Rule, count>& rules, std::string_view word) {
  for (Rule rule : rules) {
    if (ruleName(rule) == word) {
      return rule;
    }
  }
  return std::nullopt;
}

// The find rule, or the union rule, named `word`, or none. O(1).
inline std::optional<FindRule> findRuleNamed(std::string_view word) {
  return ruleNamed(kFindRules, word);
}
inline std::optional<UnionRule> unionRuleNamed(std::string_view word) {
  return ruleNamed(kUnionRules, word);
}

}  // namespace unionfind::common
