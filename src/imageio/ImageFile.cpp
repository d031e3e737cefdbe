// Format dispatch over the PNG and PGM readers and writers.
#include "imageio/ImageFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/QuarloError.h"
#include "imageio/FileHandle.h"
#include "imageio/PgmFile.h"
#include "imageio/PngFile.h"

namespace quarlo {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::string LowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

uint8_t ToByte(float v) {
  if (std::isnan(v)) return 0;  // no byte stands for it; keep the cast defined
  const float clipped = std::clamp(v, 0.0f, 255.0f);
  return static_cast<uint8_t>(std::floor(clipped + 0.5f));
}

}  // namespace

GrayImage ReadImage(const std::string& path) {
  unsigned char head[8] = {};
  size_t got = 0;
  {
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) throw QuarloError(ErrorKind::kBadInput, path + ": cannot open the image");
    got = std::fread(head, 1, sizeof head, file.get());
  }
  if (got == sizeof head && std::memcmp(head, kPngSignature, sizeof head) == 0) return ReadPng(path);
  if (got >= 2 && head[0] == 'P' && head[1] == '5') return ReadPgm(path);
  throw QuarloError(ErrorKind::kBadInput, path + ": not an image (neither PNG nor binary PGM)");
}

void WriteImage8(const std::string& path, const GrayImage& image) { WriteImage8(path, path, image); }

void WriteImage8(const std::string& name, const std::string& path, const GrayImage& image) {
  const std::string ext = name == "-" ? ".png" : LowerExtension(name);
  if (ext != ".png" && ext != ".pgm") {
    throw QuarloError(ErrorKind::kBadParameters, name + ": unknown image type, use a .png or .pgm file name");
  }
  std::vector<uint8_t> bytes(image.samples.size());
  std::transform(image.samples.begin(), image.samples.end(), bytes.begin(), ToByte);
  if (ext == ".png") {
    WritePng8(path, image.width, image.height, bytes.data());
  } else {
    WritePgm8(path, image.width, image.height, bytes.data());
  }
}

}  // namespace quarlo
