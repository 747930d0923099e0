#pragma once
// A folder of the test process's own for the files its tests write, so that two test runs on
// one machine never share a file: made under the system's temporary folder at first use
// ("unionfind-test-XXXXXX"), and removed with all it holds when the process ends.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace unionfind {

// The folder's path, ending in '/'. O(1) after the first call.
inline const std::string& scratchFolder() {
  struct Folder {
    std::string path;
    Folder() {
      std::string pattern = ::testing::TempDir() + "unionfind-test-XXXXXX";
      if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a folder like " << pattern;
      }
      path = pattern + "/";
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace unionfind
