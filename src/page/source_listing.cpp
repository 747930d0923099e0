/*
 * Cuts the text of a header into lines, copies out the line ranges of a fixed list of functions,
 * and answers lookups by function name and by a piece of a line. The lookups share one list, built
 * from kStructureSource on first use. Lines are views, not copies, so the text given to listingsOf
 * must outlive its listings.
 */
#include "page/source_listing.hpp"

#include <algorithm>
#include <utility>

// kStructureSource: the text of include/unionfind/union_find.hpp.
#include "page/structure_source.hpp"

namespace unionfind::page {

namespace {

// The functions the page's steps run, each with the start of the line that begins it.
constexpr std::pair<std::string_view, std::string_view> kSignatures[] = {
    {"getGroup", "int getGroup(int a) {"},
    {"isConnected", "bool isConnected(int a, int b) {"},
    {"unify", "int unifyByRules(int a, int b) {"},
    {"doCompress", "void doCompress(int a, int root) {"},
    {"compressAll", "void compressAll() {"},
    {"pointPathAt", "static void pointPathAt(int* table, int a, int root) {"},
    {"flatten", "static void flatten(int* table, int n) {"},
    {"compressToRoot", "static Found compressToRoot(int* parent, int a) {"},
    {"halveToRoot", "static Found halveToRoot(int* parent, int a) {"},
    {"splitToRoot", "static Found splitToRoot(int* parent, int a) {"},
    {"orderByRank", "void orderByRank(int& rootA, int& rootB) {"},
};

// A final newline adds no empty line, while blank lines inside are kept so that indexes match line
// numbers: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // Without a newline left, find gives npos, which min turns into the rest of the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::size_t indentationOf(std::string_view line) {
  // A line of spaces alone, or an empty one, gives its full length, so substr at this indent stays
  // in range.
  return std::min(line.find_first_not_of(' '), line.size());
}

}  // namespace

std::vector<Listing> listingsOf(std::string_view source) {
  const std::vector<std::string_view> lines = linesOf(source);
  std::vector<Listing> listings;
  for (const auto& [function, signature] : kSignatures) {
    for (std::size_t first = 0; first < lines.size(); ++first) {
      const std::size_t indent = indentationOf(lines[first]);
      if (!lines[first].substr(indent).starts_with(signature)) {
        continue;
      }
      std::size_t last = first;
      if (!lines[first].ends_with('}')) {
        // If no closing line follows, the listing runs to the last line of the source.
        while (last + 1 < lines.size() &&
               !(indentationOf(lines[last]) == indent && lines[last].substr(indent) == "}")) {
          ++last;
        }
      }
      // The index counts from 0 and firstLine from 1; the range's end is one past `last`, so the
      // closing line is included.
      listings.push_back(
          {function, static_cast<int>(first) + 1,
           std::vector<std::string_view>(lines.begin() + static_cast<long>(first),
                                         lines.begin() + static_cast<long>(last) + 1)});
      break;
    }
  }
  return listings;
}

const std::vector<Listing>& structureListings() {
  static const std::vector<Listing> listings = listingsOf(kStructureSource);
  return listings;
}

const Listing* findListing(std::string_view function) {
  const std::vector<Listing>& listings = structureListings();
  const auto found = std::find_if(listings.begin(), listings.end(), [&](const Listing& listing) {
    return listing.function == function;
  });
  // The pointer stays valid because the static list never changes once built.
  return found == listings.end() ? nullptr : &*found;
}

int lineOf(std::string_view function, std::string_view piece) {
  const Listing* listing = findListing(function);
  if (listing == nullptr || piece.empty()) {
    return 0;
  }
  int line = 0;
  for (std::size_t i = 0; i < listing->lines.size(); ++i) {
    if (listing->lines[i].find(piece) != std::string_view::npos) {
      if (line != 0) {
        return 0;  // more than one line holds it
      }
      line = listing->firstLine + static_cast<int>(i);
    }
  }
  return line;
}

}  // namespace unionfind::page
