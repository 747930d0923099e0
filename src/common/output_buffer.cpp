/*
 * Collects characters between pbase and pptr and sends them out through writeAll, the one place
 * that calls write(2) and records a failure. Since failed_ is never cleared, every later flush
 * fails without touching the descriptor.
 */
#include "common/output_buffer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace unionfind::common {

bool DescriptorOutput::writeAll(const char* text, std::size_t size) {
  while (!failed_ && size > 0) {
    // Asked again after a write that a signal broke off, so a handler that changes the answer can
    // end a blocked write.
    if (stopped_ && stopped_()) {
      failed_ = true;
      error_ = EINTR;
      break;
    }
    const ssize_t written = write(fd_, text, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      failed_ = true;
      error_ = written < 0 ? errno : EIO;  // a write of nothing for something is no progress
      break;
    }
    text += written;
    size -= static_cast<std::size_t>(written);
  }
  return !failed_;
}

bool DescriptorOutput::writeBuffer() {
  const bool written = writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // Emptied after a failure too: what was not written is dropped, not tried again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written;
}

int DescriptorOutput::sync() {
  return writeBuffer() ? 0 : -1;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!writeBuffer()) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize DescriptorOutput::xsputn(const char_type* text, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(size));
    return count;
  }
  // What was collected earlier goes out first, so the bytes keep their order.
  if (!writeBuffer()) {
    return 0;
  }
  if (size < buffer_.size()) {
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(size));
    return count;
  }
  // A failure counts as 0 characters even when part of the text went out.
  return writeAll(text, size) ? count : 0;
}

}  // namespace unionfind::common
