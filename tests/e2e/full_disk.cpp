// A disk that is full when a test says so, for a program run without the
// privileges a small filesystem of its own needs: loaded with LD_PRELOAD, it
// fails each write() to a regular file under $TUVO_FULL_DISK_UNDER with
// ENOSPC while the file $TUVO_FULL_DISK_FLAG exists. Every other write goes
// through untouched.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  const char* under = getenv("TUVO_FULL_DISK_UNDER");
  const char* flag = getenv("TUVO_FULL_DISK_FLAG");
  struct stat st;
  if (under && *under && flag && *flag && access(flag, F_OK) == 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n > 0) {
      path[n] = '\0';
      if (strncmp(path, under, strlen(under)) == 0) {
        errno = ENOSPC;
        return -1;
      }
    }
  }
  return real(fd, data, size);
}
