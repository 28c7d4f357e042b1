#include "render/view_observer.h"

namespace velmarine::render {

namespace {
class NoView : public ViewObserver {
 public:
  bool ShowsPictures() const override { return false; }
};
}  // namespace

ViewObserver& NullViewObserver() {
  static NoView none;  // stateless, so sharing it is safe
  return none;
}

}  // namespace velmarine::render
