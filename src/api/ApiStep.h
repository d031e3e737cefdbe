// Runs one step of a public call and turns what the internal layers throw
// into the public error: a QuarloError becomes the kind the step stands
// for, with context before its message; running out of memory becomes
// kOutOfMemory.
#pragma once

#include <new>
#include <string>
#include <utility>

#include "base/QuarloError.h"
#include "quarlo/error.h"

namespace quarlo {

template <class Step>
auto ApiStep(ErrorKind kind, Step&& step, const std::string& context = "") -> decltype(step()) {
  try {
    return std::forward<Step>(step)();
  } catch (const QuarloError& e) {
    throw Error(kind, context + e.what());
  } catch (const std::bad_alloc&) {
    throw Error(ErrorKind::kOutOfMemory, context + "out of memory");
  }
}

}  // namespace quarlo
