#pragma once
// Writing a file whole or not at all, so that a failed or interrupted write never leaves a
// file cut short or emptied.
//
// The text goes to a temporary file beside the target (".NAME.PID.K", with the target's
// permissions; NAME is cut short where the whole would be longer than a file name may be),
// which is synced and then renamed over the target; on any failure the temporary file is
// removed and the target is left as it was. A symbolic link is followed, also one whose file
// does not exist yet, so the file it names is written and the link stays. A target that
// exists but is no regular file (a terminal, /dev/null, /dev/full, a pipe) cannot be
// replaced: it is written in place.
//
// A write that its `interrupted` question stops (asked before each piece is written and once
// more before the rename) is given up: the temporary file is removed and the old file kept.
// Once the rename is done, the write is done, whatever comes after.
//
//   std::optional<std::string> fault =
//       writeWholeFile("run.txt", [&](std::ostream& out) { out << text; });
//   // none, or "cannot write run.txt: No space left on device"

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace unionfind::common {

// Whether writeWholeFile could write `path`, found without touching it: its folder takes a
// new file (a temporary one is made and removed there) and the file, when it exists, may be
// written and is not a folder. Returns the reason when not, as writeWholeFile words it. O(1).
std::optional<std::string> checkWritable(const std::string& path);

// Writes what `write` puts on the stream it is given to `path`, whole or not at all. Returns
// the reason when it cannot: "cannot write PATH: REASON", or, when `interrupted` stopped it,
// "interrupted; kept the old PATH" ("interrupted; PATH not written" where there was none).
// O(what is written).
std::optional<std::string> writeWholeFile(const std::string& path,
                                          const std::function<void(std::ostream&)>& write,
                                          const std::function<bool()>& interrupted = {});

}  // namespace unionfind::common
