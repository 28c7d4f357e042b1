#include "render/view_observer.h"

namespace velmarine {

ViewObserver& NullViewObserver() {
  static ViewObserver none;  // stateless, so sharing it is safe
  return none;
}

}  // namespace velmarine
