/*
 * Serves single characters from a buffer and bulk reads partly past it; both paths end in
 * readSome, which alone calls read(2) and turns its failures into exceptions.
 */
#include "common/input_buffer.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace unionfind::common {

std::size_t DescriptorInput::readSome(char* text, std::size_t room) {
  ssize_t got = 0;
  do {
    got = read(fd_, text, room);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    throw std::system_error(errno, std::system_category(), "read");
  }
  return static_cast<std::size_t>(got);
}

DescriptorInput::int_type DescriptorInput::underflow() {
  const std::size_t got = readSome(buffer_.data(), buffer_.size());
  if (got == 0) {
    return traits_type::eof();
  }
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(buffer_[0]);
}

std::streamsize DescriptorInput::xsgetn(char_type* text, std::streamsize count) {
  std::streamsize taken = std::min(count, egptr() - gptr());
  std::copy_n(gptr(), taken, text);
  gbump(static_cast<int>(taken));
  // The buffer is used up here, so reading straight into text keeps the order; a pipe may give
  // less than asked, hence the loop.
  while (taken < count) {
    const std::size_t got = readSome(text + taken, static_cast<std::size_t>(count - taken));
    if (got == 0) {
      break;
    }
    taken += static_cast<std::streamsize>(got);
  }
  return taken;
}

}  // namespace unionfind::common
