#include "web/outcome_json.hpp"

#include <array>

namespace unionfind::web {

std::string jsonString(std::string_view text) {
  std::string json = "\"";
  json.reserve(text.size() + 2);
  for (char c : text) {
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (c >= 0 && c < 0x20) {
          constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
          json += "\\u00";
          json += kHex[static_cast<std::size_t>(c >> 4)];
          json += kHex[static_cast<std::size_t>(c & 0xf)];
        } else {
          json += c;
        }
    }
  }
  return json + '"';
}

std::string outcomeJson(const LabSession& session, const Outcome& outcome) {
  return "{\"result\": " + jsonString(outcome.result) +
         ", \"refusal\": " + (outcome.refusal ? jsonString(*outcome.refusal) : "null") +
         ", \"written\": " + jsonString(outcome.written) +
         ", \"plotted\": " + (outcome.plotted ? "true" : "false") +
         ", \"count\": " + jsonString(session.count()) +
         ", \"seed\": " + std::to_string(session.seed()) +
         ", \"line\": " + (outcome.line.empty() ? "null" : jsonString(outcome.line)) + '}';
}

std::string pageJson(const LabSession& session) {
  return "{\"frames\": " + std::to_string(session.frameCount()) +
         ", \"chapters\": " + std::to_string(session.chapters()) +
         ", \"pageRefusal\": " + jsonString(session.pageRefusal()) + '}';
}

std::string framesJson(LabSession& session, int from) {
  std::string redraw = "[";
  for (int state : session.follow()) {
    redraw += (redraw.size() == 1 ? "" : ", ") + std::to_string(state);
  }
  return "{\"html\": " + jsonString(session.framesFrom(from)) + ", \"redraw\": " + redraw + "]}";
}

}  // namespace unionfind::web
