#pragma once
// The functions of the structure's own source that the page shows beside its steps. They are
// taken from include/unionfind/union_find.hpp as the program was built with it (the header is
// compiled in as text), so the page shows the very lines that ran.
//
//   const Listing* listing = findListing("getGroup");
//   int line = lineOf("getGroup", "while (parent[thisNode] != thisNode)");  // the header's line

#include <string_view>
#include <vector>

namespace unionfind::page {

// One function of the header: its lines, the first at line `firstLine` of the header (from 1).
struct Listing {
  std::string_view function;  // its name, e.g. "getGroup"
  int firstLine = 0;
  std::vector<std::string_view> lines;  // as in the header, indentation included, no line end
};

// The functions of `source` that the page shows, each found by the line that starts it (its
// signature, after the indentation) and ending at the line that closes it at the same
// indentation; a function on one line is that line. A function that `source` does not hold
// is left out. O(length of source).
std::vector<Listing> listingsOf(std::string_view source);

// The listings of the header the program was built with, found once. O(1) after the first call.
const std::vector<Listing>& structureListings();

// The listing of `function` in structureListings(), or nullptr. O(listings).
const Listing* findListing(std::string_view function);

// The header's line number of the one line of `function` that holds `piece`, or 0 when no
// line or more than one does. O(the function's length).
int lineOf(std::string_view function, std::string_view piece);

}  // namespace unionfind::page
