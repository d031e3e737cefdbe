// The two bordered-matrix instances the system uses, compiled once here.
#include "frame/TMatrix.h"

namespace quarlo {

template class TMatrix<float, 64>;
template class TMatrix<unsigned char, 512>;

}  // namespace quarlo
