// DOS's error codes, the host's errors in them, and the result of a DOS call that gives a
// value or fails with one.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

// The codes in DOS's own numbering, which the program's I/O results and searches report.
enum class DosError : uint16_t {
  Ok = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  AccessDenied = 5,
  InvalidDrive = 15,
  NoMoreFiles = 18,
  // A new file's name was taken by another while it was written.
  FileExists = 80,
  // The errors that only text files and devices leave pending, in the numbering DOS
  // programs' I/O results use.
  DiskReadError = 100,
  DiskWriteError = 101,
  FileNotOpen = 103,
  NotOpenForInput = 104,
  NotOpenForOutput = 105,
  DeviceWriteFault = 160,
};

// The DOS error for a failed host call on a file or folder, from the C library's error number.
DosError DosErrorFromErrno(int hostErrno);
// The DOS error for a folder that cannot be opened or read.
DosError FolderErrorFromErrno(int hostErrno);

// A value, or the error that kept the call from giving one (never DosError::Ok).
template <typename T>
class [[nodiscard]] DosResult {
 public:
  DosResult(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
  DosResult(DosError error) : error_(error) {}      // NOLINT: an error is a failure

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  // DosError::Ok when there is a value.
  DosError Error() const { return error_; }

  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return *std::move(value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  DosError error_ = DosError::Ok;
};
