#pragma once
// DescriptorInput: a stream buffer that reads a file descriptor with read(2).
//
// A failed read throws std::system_error carrying the system's error code, so that a reader can
// tell a failure from the end of the input in the same way on every standard library (their own
// buffers for std::cin either throw or pass the failure off as the end of the input).

#include <array>
#include <cstddef>
#include <streambuf>

namespace unionfind::common {

class DescriptorInput : public std::streambuf {
 public:
  explicit DescriptorInput(int fd) : fd_(fd) {}

 protected:
  // Refills the buffer with one read(2), which returns what has arrived so far.
  int_type underflow() override;
  // Hands over what the buffer holds, then reads the rest straight into `text`.
  std::streamsize xsgetn(char_type* text, std::streamsize count) override;

 private:
  // One read(2) into `text`: the bytes read, 0 at the end of the input.
  std::size_t readSome(char* text, std::size_t room);

  int fd_;
  std::array<char, std::size_t{64} * 1024> buffer_;
};

}  // namespace unionfind::common
