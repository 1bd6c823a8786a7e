// The observer a run gives the program: it keeps the newest value of what the program shows,
// and whether it changed since a host last took it. The program calls it from the machine's
// side, the run loop reads it at frame boundaries, where the program is not running.
#pragma once

#include "src/driver/shown.h"

namespace emag::host {

class ShownLatest : public driver::ShownObserver {
 public:
  void Showing(const driver::Shown& shown) override {
    value_ = shown;
    changed_ = true;
  }
  const driver::Shown& value() const { return value_; }
  // Whether a new value came since the last call.
  bool TakeChange() {
    const bool changed = changed_;
    changed_ = false;
    return changed;
  }

 private:
  driver::Shown value_;
  bool changed_ = false;
};

}  // namespace emag::host
