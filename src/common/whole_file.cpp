#include "common/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "common/output_buffer.hpp"

namespace unionfind::common {

namespace {

std::string cannotWrite(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::generic_category().message(error);
}

// The file that writing `path` writes: the one a symbolic link names, else `path` itself.
std::string targetOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (real) {
      return real.get();
    }
  }
  return path;
}

// A new file beside `target`, ".NAME.PID.K" for the first K that no file has, made for writing
// with mode 0666 less the umask. Returns its descriptor, or -1 with errno set. O(1).
int makeTemporary(const std::string& target, std::string& temporary) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  constexpr int kAttempts = 100;
  for (int k = 0; k < kAttempts; ++k) {
    temporary = folder;
    temporary += '.';
    temporary += name;
    temporary += '.';
    temporary += std::to_string(getpid());
    temporary += '.';
    temporary += std::to_string(k);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

// Writes what `write` puts on a stream to the open file `fd`, then syncs and closes it.
// Returns 0, or the errno value of what failed. O(what is written).
int writeAndClose(int fd, bool sync, const std::function<void(std::ostream&)>& write) {
  int error = 0;
  try {
    DescriptorOutput buffer(fd);
    std::ostream out(&buffer);
    write(out);
    out.flush();
    if (!out) {
      error = buffer.error() != 0 ? buffer.error() : EIO;
    }
  } catch (...) {
    close(fd);
    throw;
  }
  if (error == 0 && sync && fsync(fd) != 0) {
    error = errno;
  }
  if (close(fd) != 0 && error == 0) {
    error = errno;
  }
  return error;
}

}  // namespace

std::optional<std::string> checkWritable(const std::string& path) {
  const std::string target = targetOf(path);
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      return cannotWrite(path, EISDIR);
    }
    if (access(target.c_str(), W_OK) != 0) {
      return cannotWrite(path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
      return std::nullopt;  // written in place
    }
  } else if (errno != ENOENT) {
    return cannotWrite(path, errno);
  }
  std::string temporary;
  const int fd = makeTemporary(target, temporary);
  if (fd < 0) {
    return cannotWrite(path, errno);
  }
  close(fd);
  unlink(temporary.c_str());
  return std::nullopt;
}

std::optional<std::string> writeWholeFile(const std::string& path,
                                          const std::function<void(std::ostream&)>& write) {
  const std::string target = targetOf(path);
  struct stat info {};
  const bool exists = stat(target.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) {
    return cannotWrite(path, errno);
  }
  if (exists && S_ISDIR(info.st_mode)) {
    return cannotWrite(path, EISDIR);
  }
  if (exists && access(target.c_str(), W_OK) != 0) {
    return cannotWrite(path, errno);
  }
  if (exists && !S_ISREG(info.st_mode)) {
    // A device or a pipe: opened without waiting for a reader, then written as it comes.
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      return cannotWrite(path, errno);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int error = writeAndClose(fd, false, write);
    return error == 0 ? std::nullopt : std::optional(cannotWrite(path, error));
  }
  std::string temporary;
  const int fd = makeTemporary(target, temporary);
  if (fd < 0) {
    return cannotWrite(path, errno);
  }
  // Removes the temporary file unless it has taken the target's place.
  struct Remover {
    const std::string& file;
    bool renamed = false;
    ~Remover() {
      if (!renamed) {
        unlink(file.c_str());
      }
    }
  } remover{temporary};
  if (exists) {  // the new file keeps the old one's permissions and, where allowed, owners
    fchmod(fd, info.st_mode & 07777);
    if (fchown(fd, info.st_uid, info.st_gid) != 0) {
      fchmod(fd, info.st_mode & 0777);  // no set-id bits for other owners
    }
  }
  int error = writeAndClose(fd, true, write);
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    return cannotWrite(path, error);
  }
  remover.renamed = true;
  return std::nullopt;
}

}  // namespace unionfind::common
