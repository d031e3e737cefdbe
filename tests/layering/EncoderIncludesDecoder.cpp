// Must not compile: the encoder layers see no decoder header.
#include "decoder/ArithDecoder.h"
