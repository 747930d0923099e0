#include "run/saved_run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/input_buffer.hpp"
#include "run/forest_check.hpp"

namespace unionfind::run {

namespace {

// The most text that a run is read to: more than the table line of the largest forest takes,
// INT_MAX entries of at most 23 characters ("2147483646:2147483646, "), so that reading a
// device without end (/dev/zero, a pipe from yes) stops.
constexpr std::size_t kLongestRun = std::size_t{23} * INT_MAX + 4096;

// Feeds everything `input` holds to a parser; none, after setting `why`, at a NUL byte (no run
// holds one, and a device of binary data soon gives one), past kLongestRun, or when
// `interrupted` says so between two pieces. Throws std::system_error when a read fails.
// `size`, when known, is the size of the input in bytes.
std::optional<Transcript> readAll(std::streambuf& input, std::string& why,
                                  const std::function<bool()>& interrupted, std::size_t size = 0) {
  TranscriptParser parser;
  parser.expect(size);
  std::array<char, std::size_t{64} * 1024> chunk;
  std::size_t read = 0;
  for (std::streamsize got; (got = input.sgetn(chunk.data(), chunk.size())) > 0;) {
    const std::string_view text(chunk.data(), static_cast<std::size_t>(got));
    read += text.size();
    if (interrupted && interrupted()) {
      why = "interrupted";
      return std::nullopt;
    }
    if (text.find('\0') != std::string_view::npos) {
      why = "it holds a NUL byte, which no run holds";
      return std::nullopt;
    }
    if (read > kLongestRun) {
      why = "it is longer than a run can be (" + std::to_string(kLongestRun) + " bytes)";
      return std::nullopt;
    }
    parser.feed(text);
  }
  return parser.finish();
}

// The transcript in `file`, or none after setting `fault`.
std::optional<Transcript> readTranscript(const std::string& file, std::streambuf* standardInput,
                                         RunFault& fault,
                                         const std::function<bool()>& interrupted) {
  const bool standard = standardInput != nullptr && file == "-";
  const std::string name = standard ? "standard input" : file;
  std::string why;
  std::optional<Transcript> transcript;
  try {
    if (standard) {
      transcript = readAll(*standardInput, why, interrupted);
    } else {
      const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        fault = {RunFault::Kind::kUnreadable,
                 "cannot open " + name + ": " + std::generic_category().message(errno)};
        return std::nullopt;
      }
      struct Closer {
        int fd;
        ~Closer() { close(fd); }
      } closer{fd};
      struct stat info {};
      const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
      common::DescriptorInput input(fd);
      transcript =
          readAll(input, why, interrupted, regular ? static_cast<std::size_t>(info.st_size) : 0);
    }
    if (!transcript) {
      fault = {RunFault::Kind::kUnreadable, "cannot read " + name + ": " + why};
    }
    return transcript;
  } catch (const std::system_error& failure) {
    fault = {RunFault::Kind::kUnreadable, "cannot read " + name + ": " + failure.code().message()};
    return std::nullopt;
  }
}

}  // namespace

std::optional<SavedRun> readSavedRun(const std::string& file, std::streambuf* standardInput,
                                     RunFault& fault, const std::function<bool()>& interrupted) {
  std::optional<Transcript> transcript = readTranscript(file, standardInput, fault, interrupted);
  if (!transcript) {
    return std::nullopt;
  }
  if (!transcript->hasTable) {
    fault = {RunFault::Kind::kNoTable, ""};
    return std::nullopt;
  }
  if (transcript->fault) {
    fault = {RunFault::Kind::kBadTable, *transcript->fault};
    return std::nullopt;
  }
  Depths depths =
      checkForest(transcript->parents.data(), static_cast<int>(transcript->parents.size()));
  if (depths.fault) {
    fault = {RunFault::Kind::kBadTable, *depths.fault};
    return std::nullopt;
  }
  return SavedRun{std::move(*transcript), std::move(depths.depth)};
}

void writeSavedRun(std::ostream& out, const UnionFind& forest) {
  out << "UnionFind constructor: Creating " << forest.N << " nodes \n";
  forest.printParents(out);
}

}  // namespace unionfind::run
