#include "run/saved_run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/input_buffer.hpp"
#include "run/forest_check.hpp"

namespace unionfind::run {

namespace {

// Feeds everything `input` holds to a parser. Throws std::system_error when a read fails.
// `size`, when known, is the size of the input in bytes.
Transcript readAll(std::streambuf& input, std::size_t size = 0) {
  TranscriptParser parser;
  parser.expect(size);
  std::array<char, std::size_t{64} * 1024> chunk;
  for (std::streamsize got; (got = input.sgetn(chunk.data(), chunk.size())) > 0;) {
    parser.feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
  }
  return parser.finish();
}

// The transcript in `file`, or none after setting `fault`.
std::optional<Transcript> readTranscript(const std::string& file, std::streambuf* standardInput,
                                         RunFault& fault) {
  const bool standard = standardInput != nullptr && file == "-";
  const std::string name = standard ? "standard input" : file;
  try {
    if (standard) {
      return readAll(*standardInput);
    }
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
    return readAll(input, regular ? static_cast<std::size_t>(info.st_size) : 0);
  } catch (const std::system_error& failure) {
    fault = {RunFault::Kind::kUnreadable, "cannot read " + name + ": " + failure.code().message()};
    return std::nullopt;
  }
}

}  // namespace

std::optional<SavedRun> readSavedRun(const std::string& file, std::streambuf* standardInput,
                                     RunFault& fault) {
  std::optional<Transcript> transcript = readTranscript(file, standardInput, fault);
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
