// Splitting an image file into header, stream and stream CRC.
#include "container/QrlFile.h"

#include <algorithm>

namespace quarlo {

QrlFileView ParseQrlFile(std::span<const uint8_t> file, const std::string& name) {
  QrlFileView view;
  view.header = ParseQrlHeader(file, name);
  view.fileSize = file.size();
  const uint64_t whole = view.header.FileSize();
  // ParseQrlHeader has thrown for a file below kSize, so the subtraction cannot wrap. With
  // streamLength 10, a 40-byte file yields all 10 stream bytes yet counts as cut, since whole is
  // 42.
  const size_t present =
      static_cast<size_t>(std::min<uint64_t>(view.header.streamLength, file.size() - QrlHeader::kSize));
  view.stream = file.subspan(QrlHeader::kSize, present);
  // Both size tests come before the CRC test, which reads the four bytes ending at whole and so
  // needs a file of exactly that size.
  if (file.size() < whole) {
    view.state = QrlFileView::State::kCut;
    view.problem = "cut at " + std::to_string(file.size()) + " of " + std::to_string(whole) + " bytes";
  } else if (file.size() > whole) {
    view.state = QrlFileView::State::kDamaged;
    view.problem = "damaged: " + std::to_string(file.size() - whole) + " bytes follow the stream's CRC-32";
  } else if (Crc32(view.stream) != ReadLittleEndian(file, whole - QrlHeader::kStreamCrcSize, 4)) {
    view.state = QrlFileView::State::kDamaged;
    view.problem = "damaged: the stream's CRC-32 does not match";
  }
  return view;
}

std::vector<uint8_t> AssembleQrlFile(QrlHeader header, std::span<const uint8_t> stream) {
  // Set before serializing, because the header's own CRC covers this field and FileSize is
  // computed from it.
  header.streamLength = static_cast<uint32_t>(stream.size());
  std::vector<uint8_t> file = SerializeQrlHeader(header);
  file.reserve(header.FileSize());
  file.insert(file.end(), stream.begin(), stream.end());
  const uint32_t crc = Crc32(stream);
  // Least significant byte first, the order ReadLittleEndian expects in ParseQrlFile.
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return file;
}

}  // namespace quarlo
