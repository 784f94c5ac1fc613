// Which monitors a saver at work covers on a real screen of several, as
// --monitors= chooses.
#pragma once

namespace platform {

enum class MonitorChoice {
    all,      // one picture over the bounding box of every monitor
    primary,  // the primary monitor alone, the others black
    each,     // each monitor a picture of its own: a copy of the saver on each
};

}  // namespace platform
