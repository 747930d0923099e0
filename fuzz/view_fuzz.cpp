// Feeds arbitrary bytes to unionfind-view as its transcript. Checks that reading does not
// depend on how the input is cut into pieces (the fast path for table entries and the
// character-by-character path must agree), and that a run ends with status 0 or 1 and says
// why on standard error whenever it is 1. AddressSanitizer catches any access outside a table.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run/transcript.hpp"
#include "view/viewer.hpp"

namespace {

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "view_fuzz: %s\n", what);
    std::abort();
  }
}

using unionfind::run::Transcript;
using unionfind::run::TranscriptParser;

bool same(const Transcript& a, const Transcript& b) {
  return a.hasTable == b.hasTable && a.parents == b.parents && a.fault == b.fault &&
         a.answers == b.answers && a.cutAnswer == b.cutAnswer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  TranscriptParser whole;
  whole.feed(input);
  TranscriptParser pieces;
  // Pieces of 1 to 7 bytes, their sizes taken from the input itself.
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t piece = 1 + static_cast<unsigned char>(input[at]) % 7;
    pieces.feed(input.substr(at, piece));
    at += piece;
  }
  require(same(whole.finish(), pieces.finish()), "reading depends on the pieces");

  // Each drawing, whole and in focus.
  const std::vector<std::string_view> runs[] = {{}, {"--svg"}, {"--focus"}, {"--svg", "--focus"}};
  for (const std::vector<std::string_view>& arguments : runs) {
    std::stringbuf in{std::string(input)};
    std::ostringstream out;
    std::ostringstream err;
    const int status = unionfind::view::runViewer(arguments, in, out, err, false);
    require(status == 0 || status == 1, "an exit status other than 0 or 1");
    require((status == 0) == err.str().empty(), "status 1 without a message, or a message at 0");
  }
  return 0;
}
