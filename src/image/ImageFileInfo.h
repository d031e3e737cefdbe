// The public description of an image file from its parsed view.
#pragma once

#include "container/QrlFile.h"
#include "quarlo/image.h"

namespace quarlo {

ImageInfo InfoOf(const QrlFileView& view);

}  // namespace quarlo
