/*
 * Sorts a failure's system error number: which ones mean the storage itself failed.
 */
#include "io/status.h"

#include <cerrno>

namespace velmarine::io {

bool Status::StorageFailed() const {
  switch (SystemError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EROFS:
    case EACCES:
    case EIO: return true;
    default: return false;
  }
}

}  // namespace velmarine::io
