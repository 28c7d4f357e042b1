#include "app/window_texts.h"

#include "queue/process_queue.h"

namespace velmarine::window_texts {

std::string QueueFullText() {
  return "The process queue is full (" + std::to_string(ProcessQueue::kCapacity) +
         " disks); the remaining disks were not added.";
}

}  // namespace velmarine::window_texts
