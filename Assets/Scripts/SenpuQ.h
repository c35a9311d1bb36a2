#pragma once
#include <array>
#include <memory>

#include "LampLock.h"

// The fan-streamer box: five one-lamp buttons, each showing a bar at one of five lengths, and
// a check button. The box opens only when the check finds every bar at its streamer's length.
class SenpuQ : public SequencedBehaviour {
 public:
  // The buttons top to bottom, and the value that shows each one's right length.
  static constexpr std::array<const char*, 5> kButtons = {"Bl", "Y", "G", "R", "B"};
  static constexpr std::array<int, 5> kRight = {2, 0, 3, 4, 1};
  // Picture fields of one button, value 0 (longest, 5) first.
  static std::vector<std::string> PictureFields(const std::string& button);

  static eng::ClassInfo Describe();
  void OnStart() override;
  const LampModel& Button(size_t i) const { return buttons_[i]; }

 protected:
  void ChangeButtonColor(size_t button);
  void PushButtonLamp(size_t button);
  void PushButtonSeikai();
  std::string Check();

  std::vector<LampModel> buttons_ = std::vector<LampModel>(5, LampModel(1, 5));
  std::array<bool, 5> right_ = {false, true, false, false, false};
  bool live_ = true;
  std::shared_ptr<const StepBook> book_;  // the win and its steps (empty for the twin)

  template <class T>
  friend eng::ClassInfo DescribeStreamerBox(const char* name, bool live);
};

// The inert twin: the same five buttons, no check.
class SenpuQF : public SenpuQ {
 public:
  static eng::ClassInfo Describe();
};
