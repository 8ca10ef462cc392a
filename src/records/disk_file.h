#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "records/record_file.h"

namespace tuvo::records {

// A file of the records opened for reading or writing, or why not.
struct OpenedFile {
  int fd = -1;       // open, or -1
  int error = 0;     // the errno of a failed open (0 when `kind` says why)
  std::string kind;  // when the path is no regular file: what it is ("a named pipe")
  // Why the file cannot be used, for a message: "is a named pipe, not a
  // regular file" or the system's words for `error`.
  std::string Why() const;
};

// Opens `path` (a link is followed) with `flags` (O_RDONLY, or O_WRONLY with
// O_APPEND and maybe O_CREAT) only if it is a regular file, and never waits
// to do so: a named pipe, a device, a socket or a folder is closed at once
// and named in `kind`. The descriptor is close-on-exec.
OpenedFile OpenRegularFile(const std::string& path, int flags, mode_t mode = 0600);

// Reads `fd` to its end, but no more than `limit` bytes, onto `bytes`: how
// that ended, and on an error the errno in `error` (`bytes` then partial).
enum class ReadEnd { End, Limit, Error };
ReadEnd ReadUpTo(int fd, std::size_t limit, std::string& bytes, int& error);

// Every byte the records write goes through WriteToDisk: ::write, or what a
// test has put in its place to make the disk full.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
ssize_t WriteToDisk(int fd, const void* data, std::size_t size);
// Puts `write` in ::write's place (nullptr: ::write again); returns what was there.
WriteFunction SetWriteFunctionForTest(WriteFunction write);

// Writes all of `bytes`, going on after an interruption or a part written.
// Returns the bytes written: all of them, or fewer with `error` set.
std::size_t WriteAll(int fd, std::string_view bytes, int& error);

// True for the errors of a disk with no room left (full, or over a quota).
bool IsDiskFull(int error);

// Reads the record file at `path`: only a regular file (a link to one is
// followed), never waiting to open it, and no more than `limit` bytes of it.
// A file that does not exist is an empty record; one that cannot be read is
// an empty record with its `problem`, told in a warning too.
Reading ReadRecordFile(const std::string& path, std::size_t limit = kMaxRecordBytes);

}  // namespace tuvo::records
