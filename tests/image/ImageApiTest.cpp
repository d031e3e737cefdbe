// The image API on generated images of awkward sizes and both depths: round
// trips, trimming against decoding at a size, every prefix, damage, sizes
// that count the whole file, and calls from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "TestImages.h"
#include "container/QrlHeader.h"
#include "quarlo/image.h"

namespace quarlo {
namespace {

using test::MakeTestImage;

// Runs generated images through EncodeImage, TrimImage and DecodeImage and compares samples,
// sizes, warnings and error texts. Encoding and Decoding wrap a rate into options, where an empty
// rate sets no size limit. The size tests rest on one property: cutting a large file, decoding it
// at a limit and encoding at that limit have to give the same samples. Other tests cover damaged
// files, refused input, the coder kinds and coding from several threads.
struct Shape {
  int width;
  int height;
};
// The shapes include sides shorter than 4, odd sides, an exact power of two and a long strip, so
// level counts of 1, 3, 4 and 5 all occur.
constexpr Shape kShapes[] = {{1, 1}, {7, 3}, {300, 201}, {8, 8}, {2049, 17}};

ImageEncodeOptions Encoding(ImageRate rate, int kind = kDefaultImageKind) {
  ImageEncodeOptions options;
  options.rate = rate;
  options.kind = kind;
  return options;
}

ImageDecodeOptions Decoding(ImageRate rate, bool force = false) {
  ImageDecodeOptions options;
  options.rate = rate;
  options.force = force;
  return options;
}

// Walks a's samples only, so b must hold at least as many. Two empty images give 0.
int LargestError(const Image& a, const Image& b) {
  int largest = 0;
  for (size_t i = 0; i < a.samples.size(); ++i) largest = std::max(largest, std::abs(a.samples[i] - b.samples[i]));
  return largest;
}

TEST(ImageApi, EveryBitPlaneGivesTheImageBackWithinOne) {
  for (const Shape s : kShapes) {
    for (const int depth : {8, 16}) {
      SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height) + ", " + std::to_string(depth) + " bits");
      const Image image = MakeTestImage(s.width, s.height, depth);
      const std::vector<uint8_t> file = EncodeImage(image);
      const DecodedImage back = DecodeImage(file);
      EXPECT_EQ(back.image.width, s.width);
      EXPECT_EQ(back.image.height, s.height);
      EXPECT_EQ(back.image.bitDepth, depth);
      // Stops the test on a size mismatch, since LargestError would otherwise index past the
      // shorter vector.
      ASSERT_EQ(back.image.samples.size(), image.samples.size());
      EXPECT_LE(LargestError(image, back.image), 1);
      EXPECT_EQ(back.warning, "");
      EXPECT_EQ(back.info.levels, DefaultLevels(s.width, s.height));
    }
  }
}

// The expected count is the largest n with 2^n no longer than the shorter side, kept within 1 to 5
// here: 17 gives 4 because 16 fits and 32 does not, 3 gives 1, and 201 gives 5 although 128 would
// fit.
TEST(ImageApi, DefaultLevelsFitTheShorterSide) {
  EXPECT_EQ(DefaultLevels(1, 1), 1);
  EXPECT_EQ(DefaultLevels(7, 3), 1);
  EXPECT_EQ(DefaultLevels(8, 8), 3);
  EXPECT_EQ(DefaultLevels(2049, 17), 4);
  EXPECT_EQ(DefaultLevels(300, 201), 5);
  EXPECT_EQ(DefaultLevels(31, 4000), 4);
}

// The embedded stream: a file cut to N bytes by trim decodes exactly as the
// larger file decoded at N bytes, and for the default coder as a file
// encoded at N bytes.
TEST(ImageApi, TrimThenDecodeEqualsDecodeAtThatSize) {
  for (const Shape s : {Shape{300, 201}, Shape{2049, 17}, Shape{8, 8}}) {
    for (const int depth : {8, 16}) {
      const Image image = MakeTestImage(s.width, s.height, depth, 7);
      const std::vector<uint8_t> large = EncodeImage(image);
      // 32 is the smallest size tried for a trim, 45 and 46 lie on either side of the smallest
      // size the encoder accepts, and the last entry drops a single byte.
      for (const uint64_t bytes :
           {uint64_t{32}, uint64_t{45}, uint64_t{46}, uint64_t{100}, uint64_t{700}, uint64_t{5000}, large.size() - 1}) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height) + ", " + std::to_string(depth) +
                     " bits, " + std::to_string(bytes) + " bytes");
        const std::vector<uint8_t> trimmed = TrimImage(large, ImageRate::Bytes(bytes));
        // A limit above the file's size leaves its length alone, which matters for 8 x 8 images,
        // whose files can be shorter than the larger limits.
        EXPECT_EQ(trimmed.size(), std::min<uint64_t>(bytes, large.size()));
        const DecodedImage atSize = DecodeImage(large, Decoding(ImageRate::Bytes(bytes)));
        EXPECT_EQ(DecodeImage(trimmed).image.samples, atSize.image.samples);
        EXPECT_EQ(atSize.fileBytesUsed, trimmed.size());
        // The encoder refuses limits below 46 bytes, so smaller sizes compare trimming with
        // limited decoding only.
        if (bytes >= 46) {
          const std::vector<uint8_t> encoded = EncodeImage(image, Encoding(ImageRate::Bytes(bytes)));
          EXPECT_LE(encoded.size(), bytes);
          EXPECT_EQ(DecodeImage(encoded).image.samples, atSize.image.samples);
        }
      }
    }
  }
}

TEST(ImageApi, EveryCutOfASmallFileDecodesWithAWarning) {
  const Image image = MakeTestImage(7, 3, 16, 3);
  const std::vector<uint8_t> file = EncodeImage(image);
  ASSERT_GT(file.size(), 60u);
  // A cut right after the header still decodes to an image of full size; one byte less and the
  // header is incomplete, which throws.
  for (size_t length = QrlHeader::kSize; length < file.size(); ++length) {
    const DecodedImage cut = DecodeImage(std::span(file).first(length), {}, "small.qrl");
    EXPECT_EQ(cut.warning, "cut at " + std::to_string(length) + " of " + std::to_string(file.size()) + " bytes")
        << length;
    EXPECT_EQ(cut.image.samples.size(), image.samples.size());
    EXPECT_EQ(cut.info.state, ImageInfo::State::kCut);
  }
  for (size_t length = 0; length < QrlHeader::kSize; ++length) {
    EXPECT_THROW(DecodeImage(std::span(file).first(length)), QuarloError) << length;
  }
}

TEST(ImageApi, AFlippedStreamBitIsDamageThatForceDecodes) {
  const std::vector<uint8_t> file = EncodeImage(MakeTestImage(300, 201, 8), Encoding(ImageRate::Bpp(1.0)));
  // The flips hit the first byte after the header, the middle, the last byte before the four-byte
  // CRC, and the CRC's own last byte.
  for (const size_t at : {QrlHeader::kSize, file.size() / 2, file.size() - 5, file.size() - 1}) {
    std::vector<uint8_t> bad = file;
    bad[at] ^= 0x10;
    try {
      DecodeImage(bad, {}, "bad.qrl");
      ADD_FAILURE() << "no error for a flip at byte " << at;
    } catch (const QuarloError& e) {
      EXPECT_STREQ(e.what(), "bad.qrl: damaged: the stream's CRC-32 does not match (force decodes it anyway)");
    }
    // Reading the info reports damage as a state instead of throwing, while trimming refuses the
    // file.
    EXPECT_EQ(ReadImageInfo(bad).state, ImageInfo::State::kDamaged);
    EXPECT_THROW(TrimImage(bad, ImageRate::Bytes(100)), QuarloError);
  }
  std::vector<uint8_t> lastByte = file;
  lastByte.back() ^= 1;  // the CRC itself: the stream is sound
  const DecodedImage forced = DecodeImage(lastByte, Decoding({}, true));
  // The forced decode turns the error into a warning, without the hint about force.
  EXPECT_EQ(forced.warning, "damaged: the stream's CRC-32 does not match");
  EXPECT_EQ(forced.image.samples, DecodeImage(file).image.samples);
}

TEST(ImageApi, SizesCountTheWholeFile) {
  const Image image = MakeTestImage(300, 201, 8);
  for (const double bpp : {0.05, 0.25, 1.0, 3.0}) {
    const std::vector<uint8_t> file = EncodeImage(image, Encoding(ImageRate::Bpp(bpp)));
    // The limit is rounded down to whole bytes: 0.25 bits per pixel gives 0.25 * 60300 / 8 =
    // 1884.375, so 1884, and the file must have 1864 to 1884 bytes.
    const auto limit = static_cast<size_t>(bpp * 300 * 201 / 8);
    EXPECT_LE(file.size(), limit) << bpp;
    // The 20 bytes of slack are added on the left because subtracting them from an unsigned size
    // could wrap around.
    EXPECT_GE(file.size() + 20, limit) << bpp;
  }
  EXPECT_THROW(EncodeImage(image, Encoding(ImageRate::Bytes(45))), QuarloError);
  EXPECT_EQ(EncodeImage(image, Encoding(ImageRate::Bytes(46))).size(), 46u);
  // A rate that sets both bits per pixel and bytes is refused, and the next line shows that a trim
  // needs a rate.
  EXPECT_THROW(EncodeImage(image, Encoding(ImageRate{1.0, 100})), QuarloError);
  EXPECT_THROW(TrimImage(EncodeImage(image), {}), QuarloError);
  EXPECT_THROW(TrimImage(EncodeImage(image), ImageRate::Bytes(31)), QuarloError);
}

TEST(ImageApi, EveryCoderKindRoundTrips) {
  const Image image = MakeTestImage(300, 201, 8, 4);
  // Kind 0 brings a magnitude back inside its last interval, not rounded;
  // kind 6 decides nothing in the last bit plane (magnitudes below 2 come
  // back as 0).
  const std::pair<int, int> kinds[] = {{0, 2}, {1, 1}, {6, 4}, {7, 1}};
  // The second number of each pair is the largest error allowed for that kind.
  for (const auto& [kind, largest] : kinds) {
    const std::vector<uint8_t> file = EncodeImage(image, Encoding({}, kind));
    const DecodedImage back = DecodeImage(file);
    EXPECT_EQ(back.info.kind, kind);
    EXPECT_LE(LargestError(image, back.image), largest) << "kind " << kind;
  }
}

// Kind 8's reconstruction rule moves decoded values, never the stream's use.
TEST(ImageApi, TheReconstructionRuleReachesKind8) {
  // The limit of 0.5 bits per pixel leaves values coded only in part, so the choice of rule shows
  // in the samples.
  const std::vector<uint8_t> file = EncodeImage(MakeTestImage(300, 201, 8, 6), Encoding(ImageRate::Bpp(0.5), 8));
  ImageDecodeOptions middle;
  middle.reconstruction = "middle";
  const DecodedImage fixed = DecodeImage(file);
  EXPECT_EQ(DecodeImage(file, Decoding({})).image.samples, fixed.image.samples);
  EXPECT_NE(DecodeImage(file, middle).image.samples, fixed.image.samples);
  middle.reconstruction = "mean";
  try {
    DecodeImage(file, middle);
    ADD_FAILURE() << "an unknown rule was taken";
  } catch (const QuarloError& e) {
    EXPECT_STREQ(e.what(), "reconstruction 'mean' is not one of fixed, adaptive, middle");
    EXPECT_EQ(e.Kind(), ErrorKind::kUsage);
  }
}

TEST(ImageApi, BadImagesAndOptionsAreRefused) {
  Image image = MakeTestImage(4, 4, 8);
  // Compares the whole message. As message is a std::string, EXPECT_EQ compares the text and not
  // the pointers.
  const auto refused = [](const Image& i, const ImageEncodeOptions& o, const std::string& message) {
    try {
      EncodeImage(i, o);
      ADD_FAILURE() << "accepted: " << message;
    } catch (const QuarloError& e) {
      EXPECT_EQ(e.what(), message);
    }
  };
  refused(image, Encoding({}, 5), "coder kind 5 is not one of 0, 1, 6, 7, 8");
  ImageEncodeOptions tooDeep;
  tooDeep.levels = 16;
  refused(image, tooDeep, "level count 16 is outside 1..15");
  refused(Image{0, 4, 8, {}}, {}, "image size 0 x 4: sides are 1..65535");
  refused(Image{4, 4, 17, image.samples}, {}, "bit depth 17 is outside 1..16");
  // 4 x 3 needs 12 samples, and the 16 come from the 4 x 4 image.
  refused(Image{4, 3, 8, image.samples}, {}, "16 samples for an image of 4 x 3 pixels");
  // Index 6 in rows of 4 is 1 * 4 + 2, hence column 2, row 1 in the message. The change comes
  // after the cases above that copy these samples, so each of those has one fault only.
  image.samples[6] = 256;
  refused(image, {}, "sample 256 at column 2, row 1 is above 255 of 8 bits");
  // A side of 8200 is within 1..65535, so this image gets past the plain size check and is refused
  // for its padded width.
  refused(MakeTestImage(8200, 1, 8), {},
          "image 8200x1 with 1 levels pads to 8200x4, above the largest frame side of 8191");
}

// No global state: images coded at once from several threads give the bytes
// of coding them one after the other.
TEST(ImageApi, ThreadsCodeIndependently) {
  std::vector<Image> images;
  // Widths run from 120 to 123 and depths alternate between 8 and 16 bits. The depth then picks
  // kind 1 or 7, so both coders run at the same time.
  for (unsigned i = 0; i < 4; ++i) images.push_back(MakeTestImage(120 + static_cast<int>(i), 90, i % 2 ? 16 : 8, i));
  std::vector<std::vector<uint8_t>> serial;
  for (const Image& image : images) serial.push_back(EncodeImage(image, Encoding({}, image.bitDepth == 16 ? 7 : 1)));
  // Sized before the threads start: each thread assigns its own element, and the vector never
  // reallocates under them.
  std::vector<std::vector<uint8_t>> parallel(images.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < images.size(); ++i) {
    // The index is captured by value because the loop goes on changing i while the threads run;
    // the vectors are captured by reference and outlive the joins.
    threads.emplace_back(
        [&, i] { parallel[i] = EncodeImage(images[i], Encoding({}, images[i].bitDepth == 16 ? 7 : 1)); });
  }
  // All threads must be joined before parallel is read, and destroying a thread that is still
  // joinable would end the program.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(parallel, serial);
}

}  // namespace
}  // namespace quarlo
