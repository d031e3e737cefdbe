// Runs one step of a public call: context goes before the message of an
// error where the error cannot know it, and running out of memory becomes
// an error of kind kOutOfMemory.
#pragma once

#include <new>
#include <string>
#include <utility>

#include "quarlo/error.h"

namespace quarlo {

template <class Step>
auto ApiStep(const std::string& context, Step&& step) -> decltype(step()) {
  try {
    return std::forward<Step>(step)();
  } catch (const Error& e) {
    if (context.empty()) throw;
    throw Error(e.Kind(), context + e.what());
  } catch (const std::bad_alloc&) {
    throw Error(ErrorKind::kOutOfMemory, context + "out of memory");
  }
}

}  // namespace quarlo
