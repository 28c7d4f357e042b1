#include "disk/disk_observer.h"

namespace velmarine::disk {

DiskObserver& NullDiskObserver() {
  static DiskObserver none;  // stateless, so sharing it is safe
  return none;
}

}  // namespace velmarine::disk
