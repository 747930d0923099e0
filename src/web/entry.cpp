// The functions that the page's script calls in the module that emscripten makes of the lab,
// one session at a time. Each returns UTF-8 text that stays valid until the next call.

#include <optional>
#include <string>

#include "web/lab_session.hpp"
#include "web/outcome_json.hpp"

namespace {

using unionfind::web::LabSession;
using unionfind::web::Outcome;

std::optional<LabSession> session;
std::string handedOver;

const char* handOver(std::string text) {
  handedOver = std::move(text);
  return handedOver.c_str();
}

}  // namespace

extern "C" {

// Starts a session of the lab on `count` nodes (its N argument; "" for its default) with
// rand() seeded by `seed`. Returns outcomeJson of the start: its result is the lab's creation
// line, its refusal the lab's message when it refused `count`. O(count).
const char* unionfind_web_start(const char* count, unsigned seed) {
  session.reset();  // one session at a time: the lab's rand() is the C library's
  session.emplace(count, seed);
  const Outcome start{session->opening(), session->startRefusal(), "", "", false};
  return handOver(outcomeJson(*session, start));
}

// Runs one command line in the session: outcomeJson of its outcome. Needs a started session.
// O(the command).
const char* unionfind_web_run(const char* line) {
  const Outcome outcome = session->run(line);
  return handOver(outcomeJson(*session, outcome));
}

// Puts the `size` bytes at `content`, a file the user opened as `name`, among the session's
// files; returns the name it has there. O(size).
const char* unionfind_web_add_file(const char* name, const char* content, int size) {
  return handOver(
      session->addFile(name, std::string_view(content, static_cast<std::size_t>(size))));
}

// pageJson: the frame and command counts of the session's page, or why there is none. O(1).
const char* unionfind_web_make_page() {
  return handOver(pageJson(*session));
}

// The session's live page, without its states, or "" when the lab keeps none. O(the frames).
const char* unionfind_web_page() {
  return handOver(session->livePage());
}

// framesJson: the frames of the session's page after the first `from`, to add to the live
// page, and the states shown before that they change. O(their text).
const char* unionfind_web_frames(int from) {
  return handOver(framesJson(*session, from));
}

// The picture and table of state `state` of the session's page, for the live page to show when
// a frame over it is shown; "" when there is none. O(N).
const char* unionfind_web_state(int state) {
  return handOver(session->state(state));
}

// The lab's SVG picture of the forest, the last command's nodes marked. O(N).
const char* unionfind_web_picture() {
  return handOver(session->picture());
}

// The plot that compare last wrote to a file, drawn `width` pixels wide for the page. O(its
// points).
const char* unionfind_web_plot(double width) {
  return handOver(session->plot(width));
}

}  // extern "C"
