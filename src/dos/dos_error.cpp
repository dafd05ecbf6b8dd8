/*
 * Maps errno values to DOS errors; the fallback is AccessDenied in one function and PathNotFound
 * in the other.
 */
#include "dos/dos_error.h"

#include <cerrno>

DosError DosErrorFromErrno(int hostErrno) {
  switch (hostErrno) {
    case ENOENT:
      return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::PathNotFound;
    default:
      return DosError::AccessDenied;
  }
}

// ENOENT gives PathNotFound here, where DosErrorFromErrno gives FileNotFound.
DosError FolderErrorFromErrno(int hostErrno) {
  return hostErrno == EACCES || hostErrno == EPERM ? DosError::AccessDenied
                                                   : DosError::PathNotFound;
}
