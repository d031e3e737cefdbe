/* Writes the golden coefficient file and its dumps with C's printf, as an
   oracle independent of the library's formatter and file reader:
     cc -std=c99 -O0 make_golden_dump.c -lm -o /tmp/make_golden_dump
     cd tests/data/frame && /tmp/make_golden_dump
   Frame: 16 x 8, 2 levels, mean 127.5; pyramid layout as the frame reads it. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { W = 16, H = 8, L = 2 };

static float values[H][W];

static void fill(void) {
  /* Values whose printing is easy to get wrong, then a seeded stream. */
  static const float special[] = {
      0.0f,     -0.0f,   -0.004f,   0.005f,      0.125f,  0.375f,   2.675f,
      999999.995f, 1e30f, -7.25f,   0.5f,        -0.5f,   1.5f,     -2.5f,
      2147483520.0f, -0.125f, 12345.678f, -99999.99f, 1e-8f, -1e-8f, 65.535f,
      -0.375f,  0.625f,  -3.4028235e38f, 0.015f, -0.005f, 9.995f, 1234567.0f};
  const int n = (int)(sizeof special / sizeof special[0]);
  uint32_t seed = 12345u;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const int k = y * W + x;
      if (k < n) {
        values[y][x] = special[k];
      } else {
        seed = seed * 1664525u + 1013904223u;
        const float unit = (float)(seed >> 8) / 16777216.0f - 0.5f;
        values[y][x] = unit * 60.0f;
      }
    }
  }
}

/* Band b of level i, element (x, y), from the file's columns and rows. */
static float at(int i, int b, int x, int y) {
  const int o = (W >> L) << (L - 1 - i);
  const int p = (H >> L) << (L - 1 - i);
  return values[y + ((b & 2) ? p : 0)][x + ((b & 1) ? o : 0)];
}

static void dump(const char* name, int rounded, int allBands) {
  FILE* f = fopen(name, "wt");
  fprintf(f, "L=%d W=%d H=%d Mean=%f\n", L, W, H, 127.5f);
  for (int i = L - 1; i >= 0; --i) {
    const int w = W >> (i + 1);
    const int h = H >> (i + 1);
    for (int c = (i == L - 1 || allBands) ? 0 : 1; c <= 3; ++c) {
      fprintf(f, "\nBand %d\n", c);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const float v = (i == L - 1 || c != 0) ? at(i, c, x, y) : 0.0f;
          if (rounded) {
            fprintf(f, "%9.2f ", floor(v + 0.5));
          } else {
            fprintf(f, "%9.2f (%d,%d,%d.%d)", v, i, c, x, y);
          }
        }
        fprintf(f, "\n");
      }
    }
  }
  fclose(f);
}

int main(void) {
  fill();
  FILE* f = fopen("golden_16x8.dat", "wb");
  fwrite(values, sizeof(float), W * H, f);
  fclose(f);
  dump("golden_16x8_dump.txt", 0, 0);
  dump("golden_16x8_rounded_all.txt", 1, 1);
  return 0;
}
