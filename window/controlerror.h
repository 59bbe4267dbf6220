#pragma once

#include <stdexcept>

// The failure of a control access: an element that its array lacks (or that
// no longer exists), or a Value outside a bar's range. No handler catches it;
// it ends the running handler and reaches runEventHandler().
class ControlError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
