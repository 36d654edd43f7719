/*
 * Carries out file operations directly on POSIX calls and reports failure through return values.
 * Most writers share WriteAll for the bytes and Descriptor for closing on every path out.
 * Replacing a file goes through a temporary file that is written, flushed and closed before it is
 * renamed over the target, so readers of the target see either the old content or the new.
 * Appending, writing a new file and copying work on the target in place instead.
 */
#include "common/posix_file_system.h"

#include "common/stdio_readable_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <set>

#include <dirent.h>
#include <fnmatch.h>
#include <glob.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qom {
namespace {

// Closes the descriptor when the scope ends.
class Descriptor {
 public:
  // Takes over the descriptor; a negative one from a failed open is accepted and never closed by
  // the destructor.
  explicit Descriptor(int fd) : _fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (_fd >= 0) ::close(_fd);
  }
  int Get() const { return _fd; }
  // Closes now, reporting whether the close succeeded.
  bool Close() {
    // The member is cleared first so that the destructor cannot close the same number again, which
    // might by then belong to another open file.
    const int fd = _fd;
    _fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int _fd;
};

// write(2) may take fewer bytes than asked, so the rest is offered again until nothing is left.
// After a failure, part of the bytes may already be in the file.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A new file beside the target, under a name no other writer uses; the
// usual permissions (0666 less the umask) apply.
int CreateTemporary(const std::string& path, std::string& temp) {
  // Shared by all threads of the process, while the process id in the name keeps processes apart.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Staying in the target's folder keeps both names on one file system, which rename(2)
    // requires.
    temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name that is already taken, such as a leftover, leads to another attempt; other
    // errors would repeat.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// "a/b" gives "a", "b" gives "." and "/b" gives "/", where cutting at the slash would leave an
// empty path.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void FlushFolderOf(const std::string& path) {
  Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
}

}  // namespace

FileRead PosixFileSystem::ReadFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (path.empty()) return FileRead::Missing;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // errno still belongs to open here, as the Descriptor constructor only stores the number.
  if (fd.Get() < 0) return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
  struct stat info {};
  // Opening a folder for reading succeeds, so the type has to be checked here.
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileRead::Unreadable;
  std::string data;
  // The size is only a hint for the reservation; the loop reads to the actual end, even if the
  // file has grown since.
  data.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileRead::Unreadable;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  // The caller's string is filled only after a complete read, so it stays empty on every failure.
  bytes = std::move(data);
  return FileRead::Read;
}

bool PosixFileSystem::ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  std::string temp;
  Descriptor fd(CreateTemporary(path, temp));
  if (fd.Get() < 0) return false;
  // The replacement keeps the permissions of the file it replaces.
  struct stat old {};
  // With no old file, stat fails and the temporary keeps the permissions it was created with.
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd.Get(), old.st_mode & 07777);
  // The data must be on disk before the rename, or a crash could leave the target's name on
  // incomplete content. If an earlier step fails, the destructor does the closing.
  const bool written = WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0 && fd.Close();
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename is only durable once the folder's entry is on disk as well.
  FlushFolderOf(path);
  return true;
}

bool PosixFileSystem::AppendToFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  // O_APPEND moves to the current end at each write, so other appenders' data is not overwritten.
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (fd.Get() < 0) return false;
  return WriteAll(fd.Get(), bytes) && fd.Close();
}

}  // namespace qom

namespace qom {

bool PosixFileSystem::WriteNewFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.Get() < 0) return false;
  // The open has already emptied any file of this name, so a failure here removes what is left
  // rather than keep a partial file.
  if (!(WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0 && fd.Close())) {
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

bool PosixFileSystem::MoveReplacing(const std::string& from, const std::string& to) {
  // rename(2) goes by the folder's permissions, not the target's, so without MayReplace it would
  // replace a write-protected file.
  if (from.empty() || !MayReplace(to) || ::rename(from.c_str(), to.c_str()) != 0) return false;
  FlushFolderOf(to);
  return true;
}

bool PosixFileSystem::MayReplace(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  // A target that does not exist yet is no obstacle.
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR);
}

bool PosixFileSystem::RemoveFile(const std::string& path) {
  if (path.empty()) return false;
  // A file that is already gone counts as removed.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

void PosixFileSystem::ListFileNames(const std::string& folder, const std::string& pattern,
                                    const std::function<bool(const std::string& name)>& onFile) {
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info {};
    const std::string name = entry->d_name;
    if (::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
    // stat follows links, so a link to a regular file is listed, while folders are left out.
    if (::stat((base + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  // The folder is closed before the first call, so the callback may add or remove files without
  // disturbing the listing; returning false ends it.
  for (const std::string& name : names) {
    if (!onFile(name)) return;
  }
}

std::unique_ptr<FolderNames> PosixFileSystem::ListFolder(const std::string& folder) {
  class Names final : public FolderNames {
   public:
    bool Holds(std::string_view name) const override { return names.count(std::string(name)) > 0; }
    std::set<std::string> names;
  };
  auto names = std::make_unique<Names>();
  DIR* dir = ::opendir(folder.c_str());
  // A missing folder gives an empty set, whereas null means that the folder could not be listed.
  if (dir == nullptr) return errno == ENOENT ? std::move(names) : nullptr;
  while (const dirent* entry = ::readdir(dir)) names->names.insert(entry->d_name);
  ::closedir(dir);
  return names;
}

bool PosixFileSystem::EntryExists(const std::string& path) {
  glob_t found{};
  const bool any = ::glob(path.c_str(), GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0;
  ::globfree(&found);
  return any;
}

std::unique_ptr<ReadableFile> PosixFileSystem::OpenForReading(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  return std::make_unique<StdioReadableFile>(file);
}

bool PosixFileSystem::CopyReplacing(const std::string& source, const std::string& target) {
  std::string bytes;
  // The source is read in full before the target is opened, so an unreadable source leaves the
  // target untouched.
  if (ReadFileBytes(source, bytes) != FileRead::Read) return false;
  Descriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  if (file.Get() < 0) return false;
  const bool written = WriteAll(file.Get(), bytes);
  // Close comes first so that it also runs after a failed write.
  return file.Close() && written;
}

bool PosixFileSystem::MakeFolder(const std::string& path) {
  if (path.empty()) return false;
  // For "/a/b" this makes "/a" and then "/a/b"; starting at 1 skips the leading slash, and npos
  // makes the last round take the whole path.
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST is also reported for a plain file, so the result has to be checked for being a folder.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace qom
