// The coder kind: the 4-bit field that ends the stream header's fixed part
// and names the coefficient coder whose data follow the header. Kinds 0, 1,
// 6, 7 and 8 code coefficient data; any other kind up to 15 is a header with
// its quality-layer fields and nothing after it.
#pragma once

namespace quarlo {

enum CoderKind : int {
  kKindZeroTree = 0,        // embedded zero-tree coder
  kKindSetPartition = 1,    // set-partitioning coder, the default
  kKindFrameletRlc = 6,     // framelet coder with run-length coded significance
  kKindFrameletLayers = 7,  // framelet coder with quality layers
  kKindContextSets = 8,     // context-modelled set partitioning
};

inline constexpr int kMaxCoderKind = 15;  // the largest value of the 4-bit field

// The kinds that code coefficient data, in the order their names are listed.
inline constexpr CoderKind kCodingKinds[] = {kKindZeroTree, kKindSetPartition, kKindFrameletRlc, kKindFrameletLayers,
                                             kKindContextSets};

constexpr bool IsCodingKind(int kind) {
  for (const CoderKind k : kCodingKinds) {
    if (kind == k) return true;
  }
  return false;
}

// Every kind but the set-partitioning and zero-tree coders carries
// quality-layer fields in the header, and its encoder asks for the layers.
constexpr bool HasLayerFields(int kind) {
  return kind != kKindZeroTree && kind != kKindSetPartition && kind != kKindContextSets;
}

}  // namespace quarlo
