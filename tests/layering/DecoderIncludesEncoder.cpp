// Must not compile: the decoder layer sees no encoder header.
#include "entropy/ArithEncoder.h"
