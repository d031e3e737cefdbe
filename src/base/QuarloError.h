// The library's one error type is the public quarlo::Error (bad input,
// unwritable output, impossible parameters), each carrying the kind of
// failure it is, set where it is thrown; programs map the kind to their exit
// status and print the message.
#pragma once

#include "quarlo/error.h"

namespace quarlo {

using QuarloError = Error;

}  // namespace quarlo
