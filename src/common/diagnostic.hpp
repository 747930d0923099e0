#pragma once
// One line of diagnostics, "<program>: <message>", composed whole and handed to the stream in a
// single write, so that it cannot interleave with what another writer sends to the same
// terminal or log. With `lineEndFirst` the write starts with a line end, for a message that
// would otherwise follow a prompt on the prompt's line.

#include <ostream>
#include <string>
#include <string_view>

namespace unionfind::common {

inline void writeDiagnostic(std::ostream& err, std::string_view program, std::string_view message,
                            bool lineEndFirst = false) {
  std::string line(lineEndFirst ? "\n" : "");
  line += program;
  line += ": ";
  line += message;
  line += '\n';
  err.write(line.data(), static_cast<std::streamsize>(line.size()));
  err.flush();
}

}  // namespace unionfind::common
