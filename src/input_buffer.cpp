/*
 * Refills a stream's get area from a file descriptor, one block per underflow, throwing when a
 * read fails.
 */
#include "input_buffer.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace unionfind {

DescriptorInput::int_type DescriptorInput::underflow() {
  ssize_t got = 0;
  do {
    got = read(fd_, buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    throw std::system_error(errno, std::system_category(), "read");
  }
  if (got == 0) {
    return traits_type::eof();
  }
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  // A plain char of 0xFF, where char is signed, would otherwise equal eof().
  return traits_type::to_int_type(buffer_[0]);
}

}  // namespace unionfind
