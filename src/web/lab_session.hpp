#pragma once
// LabSession: the lab as the page in the browser runs it, one command line at a time.
//
// The session holds one lab session (lab/session.hpp) in process, as unionfind-lab runs it for
// lines typed at it: each line runs once, and comes back as what the lab wrote for it, or its
// one-line refusal, after which nothing has changed. The session's step-through page and the
// lab's picture of the forest are made when asked for, after the result. The page shows the
// session's step-through page live: the page once (livePage), then each line's frames as they
// come (framesFrom), and each state's picture and table when a frame over it is shown (state).
//
//   LabSession session("12", 5);
//   session.opening();                    // "UnionFind constructor: Creating 12 nodes \n"
//   Outcome unified = session.run("unify 1 2");
//   unified.result;                       // "root 2 (1 node) goes under root 1 (1 node); ..."
//   session.frameCount();                 // 4: the start, then unify's three frames
//   session.livePage();                   // the page of the session so far, without states
//   session.run("find 2");
//   session.framesFrom(4);                // find's frames, to add to it
//   session.state(1);                     // the picture and table of the forest after unify

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lab/session.hpp"
#include "page/page.hpp"
#include "page/steady_layout.hpp"

namespace unionfind::web {

// What one command line did.
struct Outcome {
  std::string result;                  // what the lab wrote for it
  std::optional<std::string> refusal;  // the lab's message line when it refused the line
  std::string written;   // the file it wrote (save, svg, html, compare ... FILE), or empty
  std::string line;      // the line as lines() keeps it, or empty when it keeps none of this one
  bool plotted = false;  // whether `written` is compare's plot, which plot() draws again
};

class LabSession {
 public:
  // The lab on `count` nodes (its N argument, white space around it allowed; empty for its
  // default) with rand() seeded by `seed`. The lab's FILE arguments name files as the lab does,
  // relative to the working directory. When the lab refuses `count`, the session has the lab's
  // default count and startRefusal() holds the lab's message. O(count).
  LabSession(std::string_view count, unsigned seed);
  LabSession(const LabSession&) = delete;
  LabSession& operator=(const LabSession&) = delete;
  ~LabSession() = default;

  // Runs one command line as the lab runs a typed line; a line end in it separates words, as
  // other white space does. A blank line does nothing. The lab's quit is refused, since the
  // page's session ends only with the page. A file opened with addFile that load refuses is
  // dropped. O(the command).
  Outcome run(std::string_view line);

  // Puts a file that the user opened among the session's files, under `name` or, when a file
  // of that name is there, under the first free name like it ("run-2.txt"), which it returns;
  // white space and '/' in `name` become '-', since the lab's FILE is one word of the working
  // directory. O(the content).
  std::string addFile(std::string_view name, std::string_view content);

  // What the lab wrote before the first command: its creation line.
  const std::string& opening() const { return opening_; }
  const std::optional<std::string>& startRefusal() const { return startRefusal_; }
  // The node count the session started with, as the lab's N argument ("" for the default),
  // and the seed: with lines(), what the page's address holds to restore the session.
  const std::string& count() const { return count_; }
  unsigned seed() const { return seed_; }
  // The lines performed so far, each as its words joined by single spaces.
  const std::vector<std::string>& lines() const { return lines_; }

  // The number of frames of the session's page; 0 when the lab keeps no page of the session
  // (past its limits), and pageRefusal() then says why, as the lab says it. A line's frames
  // are appended: those after the count before it are its own. O(1).
  int frameCount() const;
  std::string pageRefusal() const;
  // The commands of the session's page so far; 0 when the lab keeps none. O(1).
  int chapters() const;
  // The live page of the session so far (page::writeLivePage), or empty when the lab keeps
  // none. O(the frames).
  std::string livePage() const;
  // The frames of the session's page from frame from + 1 on, as the live page holds them; empty
  // when the lab keeps no page or `from` is not below frameCount(). O(their text).
  std::string framesFrom(int from) const;
  // Takes in the frames and states of the session's page since the last call, for state();
  // returns the states of earlier frames whose picture or table the new frames change (see
  // page::StateMarks::follow). O(the new frames and states).
  std::vector<int> follow();
  // The picture and table of state `state` of the session's page as the live page shows them:
  // marked for the frames over it so far, its trees where a GrowingLayout of the session's
  // states puts them, so that a line moves only the trees that it changed. Empty when the lab
  // keeps no page or there is no such state. O(N, and the states and frames since the last
  // call).
  std::string state(int state);
  // The lab's SVG picture of the forest as it stands, the last command's nodes marked, with
  // the focus view of a large forest (its svg command). O(N).
  std::string picture() const;
  // The plot that compare last wrote to a file, drawn `width` pixels wide (lab::svgOf) for the
  // page to show; empty before the first. O(the plot's points).
  std::string plot(double width) const;

 private:
  // Takes what the lab wrote to its output since the last call. O(its length).
  std::string takeOutput();

  lab::Settings settings_;
  std::ostringstream out_;
  std::ostringstream err_;
  lab::Session session_;
  std::string count_;
  unsigned seed_;
  std::optional<std::string> startRefusal_;
  std::string opening_;
  std::vector<std::string> lines_;
  std::vector<std::string> addedFiles_;  // the names of the files the user opened
  // What state() draws with, following the session's page.
  page::StateMarks marks_;
  page::GrowingLayout layout_;
};

}  // namespace unionfind::web
