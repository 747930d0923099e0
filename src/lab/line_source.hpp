#pragma once
// Where the session's command lines come from: plain lines from a stream (a script, a pipe, a
// terminal without line editing), or the line editor at a terminal (line_editor.hpp).

#include <optional>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <system_error>

#include "lab/line_reader.hpp"

namespace unionfind::lab {

class LineSource {
 public:
  LineSource() = default;
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  virtual ~LineSource() = default;

  // The next line without its line end, valid until the next call; none at the end of the
  // input or after a failed read.
  virtual std::optional<std::string_view> next() = 0;
  // Whether the last line was too long and cut (see LineReader).
  virtual bool cut() const = 0;
  // Why the input failed, once next() has returned none after a failed read.
  virtual std::error_code failure() const = 0;
  // The input already read after the last line, where the next lines come from, valid until
  // the next call; empty when none is at hand (and for a source that does not say). O(1).
  virtual std::string_view ahead() const { return {}; }
};

// Lines from a stream, each after the prompt "lab> " when `prompt` is set.
class PlainLines : public LineSource {
 public:
  PlainLines(std::streambuf& in, std::ostream& out, bool prompt)
      : reader_(in, out), out_(out), prompt_(prompt) {}

  std::optional<std::string_view> next() override {
    if (prompt_) {
      out_ << "lab> ";
    }
    return reader_.next();
  }
  bool cut() const override { return reader_.cut(); }
  std::error_code failure() const override { return reader_.failure(); }
  std::string_view ahead() const override { return reader_.ahead(); }

 private:
  LineReader reader_;
  std::ostream& out_;
  bool prompt_;
};

}  // namespace unionfind::lab
