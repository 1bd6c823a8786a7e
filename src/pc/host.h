// What a host gives the machine: a call at every frame boundary.
//
// A host delivers keys there (Machine::keyboard()), keeps real time if it shows the machine in
// real time, and may stop the program (Machine::Stop). The machine never calls a host anywhere
// else, so a host that can be called once a frame can drive it.
#pragma once

#include <cstdint>

namespace emag::pc {

class Machine;

class Host {
 public:
  virtual ~Host() = default;
  // Called when frame `frame` (counted from 0) is about to begin: frame - 1 has just ended.
  virtual void OnFrameBoundary(Machine& machine, uint64_t frame) = 0;
};

}  // namespace emag::pc
