#include "common/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

#include "common/output_buffer.hpp"

namespace unionfind::common {

namespace {

std::string cannotWrite(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::generic_category().message(error);
}

// The folder part of `path`, up to and with its last '/', or "" when it has none. O(path).
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The file that writing `path` writes: the one its chain of symbolic links ends at, whether
// that file exists or not (a dangling link is written through), else `path` itself. A chain
// longer than the system follows is left to stat, which then fails with ELOOP. O(links).
std::string realFileOf(const std::string& path) {
  constexpr int kMostLinks = 40;  // as many as the system follows in one path
  std::string file = path;
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat info {};
    if (lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return file;
    }
    std::string named(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t length = readlink(file.c_str(), named.data(), named.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= named.size()) {
      return file;
    }
    named.resize(static_cast<std::size_t>(length));
    if (named.front() == '/') {
      file = named;
    } else {
      file = folderOf(file).append(named);
    }
  }
  return path;
}

// A new file beside `target`, ".NAME.PID.K" for the first K that no file has, NAME cut short
// so that the whole stays within the longest file name, made for writing with mode 0666 less
// the umask. Returns its descriptor, or -1 with errno set. O(1).
int makeTemporary(const std::string& target, std::string& temporary) {
  const std::string folder = folderOf(target);
  const std::string name = target.substr(folder.size());
  constexpr int kAttempts = 100;
  for (int k = 0; k < kAttempts; ++k) {
    const std::string suffix = '.' + std::to_string(getpid()) + '.' + std::to_string(k);
    const std::size_t room = NAME_MAX - 1 - suffix.size();  // less the leading '.'
    temporary = folder;
    temporary += '.';
    temporary.append(name, 0, room);
    temporary += suffix;
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

// Writes what `write` puts on a stream to the open file `fd`, then syncs (when `sync`) and
// closes it; `interrupted` stops the writing as DescriptorOutput's question. Returns 0, or the
// errno value of what failed (EINTR when it was interrupted). O(what is written).
int writeAndClose(int fd, bool sync, const std::function<void(std::ostream&)>& write,
                  const std::function<bool()>& interrupted) {
  int error = 0;
  try {
    DescriptorOutput buffer(fd, interrupted);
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

// A new file beside a target, open for writing as makeTemporary makes it (`fd` is -1, with
// errno set, when it cannot be made); it is removed when it goes unless it has been kept.
struct Temporary {
  std::string name;
  int fd;
  bool kept = false;

  explicit Temporary(const std::string& target) : fd(makeTemporary(target, name)) {}
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    if (fd >= 0 && !kept) {
      unlink(name.c_str());
    }
  }
};

// What writing a path finds where it writes.
struct Target {
  std::string file;  // the file written: the one a symbolic link names, else the path itself
  bool exists = false;
  struct stat info {};               // the file's, when it exists
  std::optional<std::string> fault;  // why it cannot be written, when it cannot

  // Whether the file is written in place: it exists and is no regular file (a device, a pipe).
  bool inPlace() const { return exists && !S_ISREG(info.st_mode); }
};

// The target of writing `path`, and the fault when it is a folder, may not be written, or
// cannot be looked at; one that does not exist yet is no fault. O(1).
Target targetOf(const std::string& path) {
  Target target;
  target.file = realFileOf(path);
  target.exists = stat(target.file.c_str(), &target.info) == 0;
  if (target.exists && S_ISDIR(target.info.st_mode)) {
    target.fault = cannotWrite(path, EISDIR);
  } else if (target.exists ? access(target.file.c_str(), W_OK) != 0 : errno != ENOENT) {
    target.fault = cannotWrite(path, errno);  // as access or stat set it
  }
  return target;
}

}  // namespace

std::optional<std::string> checkWritable(const std::string& path) {
  const Target target = targetOf(path);
  if (target.fault || target.inPlace()) {
    return target.fault;
  }
  const Temporary temporary(target.file);
  if (temporary.fd < 0) {
    return cannotWrite(path, errno);
  }
  close(temporary.fd);
  return std::nullopt;
}

std::optional<std::string> writeWholeFile(const std::string& path,
                                          const std::function<void(std::ostream&)>& write,
                                          const std::function<bool()>& interrupted) {
  const Target target = targetOf(path);
  if (target.fault) {
    return target.fault;
  }
  if (target.inPlace()) {
    // A device or a pipe: opened without waiting for a reader, then written as it comes.
    const int fd = open(target.file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      return cannotWrite(path, errno);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int error = writeAndClose(fd, false, write, interrupted);
    if (error == EINTR) {
      return "interrupted while writing " + path;
    }
    return error == 0 ? std::nullopt : std::optional(cannotWrite(path, error));
  }
  Temporary temporary(target.file);
  const int fd = temporary.fd;
  if (fd < 0) {
    return cannotWrite(path, errno);
  }
  if (target.exists) {  // the new file keeps the old one's permissions and, where allowed, owners
    fchmod(fd, target.info.st_mode & 07777);
    if (fchown(fd, target.info.st_uid, target.info.st_gid) != 0) {
      fchmod(fd, target.info.st_mode & 0777);  // no set-id bits for other owners
    }
  }
  int error = writeAndClose(fd, true, write, interrupted);
  if (error == 0 && interrupted && interrupted()) {
    error = EINTR;  // the last moment to give it up: the rename replaces the old file
  }
  if (error == EINTR) {
    return target.exists ? "interrupted; kept the old " + path
                         : "interrupted; " + path + " not written";
  }
  if (error == 0 && rename(temporary.name.c_str(), target.file.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    return cannotWrite(path, error);
  }
  temporary.kept = true;
  return std::nullopt;
}

}  // namespace unionfind::common
