// The library's one error type is the public quarlo::Error (bad input,
// unwritable output, impossible parameters), each carrying the kind of
// failure it is, set where it is thrown; programs map the kind to their exit
// status and print the message.
// A spent budget is no error: every coding step and pass that tests the
// budget returns true when the budget is spent or refused it ([[nodiscard]]),
// and its caller unwinds at once.
#pragma once

#include "quarlo/error.h"

namespace quarlo {

using QuarloError = Error;

}  // namespace quarlo
