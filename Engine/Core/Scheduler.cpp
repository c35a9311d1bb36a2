/*
 * Queues delayed behaviour calls by due time; clearing drops the pending ones but lets the
 * sequence numbers run on.
 */
#include "Scheduler.h"

namespace eng {

void Scheduler::Schedule(double due, int behaviourId, std::string method) {
  queue_.push(Step{due, nextSeq_++, behaviourId, std::move(method)});
}

bool Scheduler::PopDue(double until, Step* out) {
  if (queue_.empty() || queue_.top().due > until) return false;
  *out = queue_.top();
  queue_.pop();
  return true;
}

void Scheduler::Clear() { queue_ = {}; }

}  // namespace eng
