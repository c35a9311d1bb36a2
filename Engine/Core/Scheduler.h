#pragma once
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

namespace eng {

// Delayed calls on the one game clock. Due steps run in due-time order; steps due at the same
// time run in the order they were scheduled, never in any order that depends on memory.
class Scheduler {
 public:
  struct Step {
    double due = 0;
    std::uint64_t seq = 0;
    int behaviourId = 0;
    std::string method;
  };

  void Schedule(double due, int behaviourId, std::string method);
  // The earliest pending step due at or before `until`, removed from the queue; false if none.
  bool PopDue(double until, Step* out);
  bool Empty() const { return queue_.empty(); }
  size_t Size() const { return queue_.size(); }
  double NextDue() const { return queue_.empty() ? -1 : queue_.top().due; }
  void Clear();

 private:
  struct Later {
    bool operator()(const Step& a, const Step& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
  };
  std::priority_queue<Step, std::vector<Step>, Later> queue_;
  std::uint64_t nextSeq_ = 0;
};

}  // namespace eng
