// The recursive quad-split scan of a rectangle: split while both sides are
// even, raster order inside a region with an odd side. Gives Z (Morton) order
// on power-of-two squares. Bounds are inclusive; the visitor returns true to
// stop the scan.
#pragma once

namespace quarlo {

using ScanVisitor = bool (*)(int col, int row, void* context);

template <class Visitor>
bool QuadScan(int c0, int r0, int c1, int r1, Visitor&& visit) {
  const int nc = c1 - c0 + 1;
  const int nr = r1 - r0 + 1;
  if (nc <= 0 || nr <= 0) return false;
  if (nc == 1 && nr == 1) return visit(c0, r0);
  if ((nc & 1) != 0 || (nr & 1) != 0) {
    for (int row = r0; row <= r1; ++row) {
      for (int col = c0; col <= c1; ++col) {
        if (visit(col, row)) return true;
      }
    }
    return false;
  }
  const int hc = nc / 2;
  const int hr = nr / 2;
  return QuadScan(c0, r0, c1 - hc, r1 - hr, visit) ||  // top-left
         QuadScan(c0 + hc, r0, c1, r1 - hr, visit) ||  // top-right
         QuadScan(c0, r0 + hr, c1 - hc, r1, visit) ||  // bottom-left
         QuadScan(c0 + hc, r0 + hr, c1, r1, visit);    // bottom-right
}

// The same with a plain function and an untouched context pointer.
inline bool QuadScan(int c0, int r0, int c1, int r1, ScanVisitor visitor, void* context) {
  return QuadScan(c0, r0, c1, r1, [&](int col, int row) { return visitor(col, row, context); });
}

}  // namespace quarlo
