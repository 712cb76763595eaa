#include "platform/FileOps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

namespace platform {

namespace {

// A path the system takes in one call is used as it is. A longer one (a
// temporary name beside a file whose own path just fits) is reached through
// its folder, opened on its own, so that only the folder's path and the
// name's length count.
class AtPath {
  public:
    explicit AtPath(const std::string& path) {
        if (path.size() < PATH_MAX) {
            name_ = path;
            return;
        }
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos) {
            error_ = ENAMETOOLONG;
            return;
        }
        const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        name_ = path.substr(slash + 1);
        do {
            folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        } while (folder_ < 0 && errno == EINTR);
        if (folder_ < 0) error_ = errno;
    }
    ~AtPath() {
        if (folder_ >= 0) ::close(folder_);
    }
    AtPath(const AtPath&) = delete;
    AtPath& operator=(const AtPath&) = delete;

    // 0, or why the folder could not be opened.
    int Error() const { return error_; }
    int Folder() const { return folder_ >= 0 ? folder_ : AT_FDCWD; }
    const char* Name() const { return name_.c_str(); }

  private:
    int folder_ = -1;
    int error_ = 0;
    std::string name_;
};

}  // namespace

PosixFileOps& PosixFileOps::Instance() {
    static PosixFileOps instance;
    return instance;
}

int PosixFileOps::CreateNew(const std::string& path, int& fd) {
    fd = -1;
    const AtPath at(path);
    if (at.Error() != 0) return at.Error();
    do {
        fd = ::openat(at.Folder(), at.Name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

int PosixFileOps::Write(int fd, const uint8_t* data, size_t n, size_t& written) {
    written = 0;
    for (;;) {
        ssize_t r = ::write(fd, data, n);
        if (r >= 0) {
            written = static_cast<size_t>(r);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

int PosixFileOps::SetMode(int fd, uint32_t mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int PosixFileOps::Sync(int fd) {
    for (;;) {
        if (::fsync(fd) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

// Not retried on EINTR: on Linux the descriptor is released either way, and
// a second close could hit a descriptor another part of the program opened.
int PosixFileOps::Close(int fd) {
    return ::close(fd) == 0 ? 0 : errno;
}

int PosixFileOps::Rename(const std::string& from, const std::string& to) {
    const AtPath source(from);
    const AtPath target(to);
    if (source.Error() != 0) return source.Error();
    if (target.Error() != 0) return target.Error();
    return ::renameat(source.Folder(), source.Name(), target.Folder(), target.Name()) == 0 ? 0
                                                                                           : errno;
}

int PosixFileOps::Remove(const std::string& path) {
    const AtPath at(path);
    if (at.Error() != 0) return at.Error();
    return ::unlinkat(at.Folder(), at.Name(), 0) == 0 ? 0 : errno;
}

int PosixFileOps::SyncFolder(const std::string& folder) {
    int fd;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    int result = Sync(fd);
    ::close(fd);
    return result;
}

int PosixFileOps::Lock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace platform
