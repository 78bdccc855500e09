#pragma once

#include "platform/MotionPreference.h"

namespace pendril::test {

// A Reduce Motion setting the test sets by hand.
class FakeMotionPreference : public MotionPreference {
public:
    bool reduce = false;

    bool reduceMotion() const override { return reduce; }
};

} // namespace pendril::test
