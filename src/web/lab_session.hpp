#pragma once
// LabSession: the lab as the page in the browser runs it, one command line at a time.
//
// Each line goes to the lab as if typed, and comes back as what the lab wrote for it, or its
// one-line refusal, after which nothing has changed. The session's step-through page (its
// frames, the line's appended at the end) and the lab's picture of the forest are made when
// asked for, after the result: they take longer than the line itself. The lab is
// unionfind-lab itself, reached through runLab: for now the session keeps the lines performed
// so far and replays them all, with the new one, on a fresh lab each time. The lab is
// deterministic given its seed, so the replay reproduces the session exactly; its cost grows
// with the session, O(the session) a line.
//
//   LabSession session("12", 5, "/tmp/unionfind-web");
//   session.opening();                    // "UnionFind constructor: Creating 12 nodes \n"
//   Outcome unified = session.run("unify 1 2");
//   unified.result;                       // "root 2 (1 node) goes under root 1 (1 node); ..."
//   session.frameCount();                 // 4: the start, then unify's three frames
//   session.page();                       // the page of the session so far

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unionfind::web {

// What one command line did.
struct Outcome {
  std::string result;                  // what the lab wrote for it
  std::optional<std::string> refusal;  // the lab's message line when it refused the line
  std::string written;                 // the file it wrote (save, svg, html FILE), or empty
};

class LabSession {
 public:
  // The lab on `count` nodes (its N argument; empty for its default) with rand() seeded by
  // `seed`. The session keeps its own files (the page, the picture) in `directory`, which must
  // exist and whose name holds no white space; the lab's FILE arguments name files as the lab
  // does, relative to the working directory. When the lab refuses `count`, the session has
  // the lab's default count and startRefusal() holds the lab's message.
  LabSession(std::string_view count, unsigned seed, std::string directory);

  // Runs one command line as the lab runs it after the lines performed so far; a line end in
  // it separates words, as other white space does. A blank line does nothing. The lab's quit
  // is refused, since the page's session ends only with the page. O(the session so far).
  Outcome run(std::string_view line);

  // Puts a file that the user opened among the session's files, under `name` or, when a file
  // of that name is there, under the first free name like it ("run-2.txt"), which it returns;
  // white space and '/' in `name` become '-', since the lab's FILE is one word of the working
  // directory. The file keeps this content for the lines after it, however often they are
  // replayed, until a command of the lab writes it. O(the content).
  std::string addFile(std::string_view name, std::string content);

  // What the lab wrote before the first command: its creation line.
  const std::string& opening() const { return opening_; }
  const std::optional<std::string>& startRefusal() const { return startRefusal_; }
  // The node count the session started with, as the lab's N argument ("" for the default),
  // and the seed: with lines(), what the page's address holds to restore the session.
  const std::string& count() const { return count_; }
  unsigned seed() const { return seed_; }
  // The lines performed so far, each as its words joined by single spaces.
  const std::vector<std::string>& lines() const { return lines_; }

  // The session's page and the lab's picture, made at the first of these calls after a line
  // performed: O(the session) then, O(1) after.
  // The number of frames of the page, and the page; 0 and empty when the lab keeps no page of
  // the session (past its limits), and pageRefusal() then says why, as the lab says it. A
  // line's frames are appended: those after the count before it are its own.
  int frameCount();
  const std::string& page();
  const std::string& pageRefusal();
  // The lab's SVG picture of the forest as it stands, the last command's nodes marked, with
  // the focus view of a large forest (its svg command).
  const std::string& picture();

 private:
  // What a run of the lab over lines_ and one more line gave.
  struct Replay {
    std::string output;               // what the lab wrote for the lines
    std::vector<std::string> faults;  // the lab's message lines
  };

  // Runs the lab on lines_ and then `more`: lines without the last one's line end, or none
  // when empty. O(the session).
  Replay replay(const std::string& more);
  // Runs the lab on lines_ and then the session's own commands, html for the page and svg for
  // the picture, unless they are made for lines_ already. O(the session).
  void makePage();

  std::string directory_;
  std::string count_;
  unsigned seed_;
  std::optional<std::string> startRefusal_;
  std::string opening_;
  std::vector<std::string> lines_;
  std::string output_;  // what the lab wrote for lines_, the opening included
  // The files the user opened, in the order they came.
  struct AddedFile {
    std::string name;
    std::string content;
  };
  std::vector<AddedFile> addedFiles_;
  // The page and the picture of lines_, once made.
  bool pageMade_ = false;
  int frameCount_ = 0;
  std::string page_;
  std::string pageRefusal_;
  std::string picture_;
};

}  // namespace unionfind::web
