#pragma once
// DescriptorOutput: a stream buffer that writes a file descriptor with write(2).
//
// Output collects in a buffer of its own and is written when the buffer is full, when the
// stream is flushed, and at destruction. A piece at least as large as the buffer is written
// straight through. A failed write makes the stream's write fail (the stream sets badbit), so
// its owner can report it; nothing is written after a failure. A buffer given a `stopped`
// question asks it before each write(2) and fails as though the write had been interrupted
// (EINTR) once it answers true, so that a long write can be given up.

#include <array>
#include <cstddef>
#include <functional>
#include <streambuf>
#include <utility>

namespace unionfind::common {

class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd, std::function<bool()> stopped = {})
      : fd_(fd), stopped_(std::move(stopped)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;
  ~DescriptorOutput() override { writeBuffer(); }

  // The error of the write that failed (an errno value), or 0 while none has. O(1).
  int error() const { return error_; }

 protected:
  // Writes the buffer, then takes `c`. O(buffer).
  int_type overflow(int_type c) override;
  // Copies `text` into the buffer, or writes it straight through when it is at least as large.
  std::streamsize xsputn(const char_type* text, std::streamsize count) override;
  // Writes what the buffer holds: 0, or -1 after a failed write.
  int sync() override;

 private:
  // Writes what the buffer holds and empties it; false when a write fails. O(buffer).
  bool writeBuffer();
  // Writes text[0, size) whole with as many write(2) calls as it takes, retrying after a
  // signal. Returns false when a write fails; every later call then fails too.
  bool writeAll(const char* text, std::size_t size);

  int fd_;
  std::function<bool()> stopped_;
  bool failed_ = false;
  int error_ = 0;
  std::array<char, std::size_t{16} * 1024> buffer_;
};

}  // namespace unionfind::common
