// Reading the bad-input rows, setting their folders up, and the docs/errors.md table.
#include "BadInputTable.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/ProgramRun.h"

namespace quarlo::hardening {

namespace {

// Splits at each separator and keeps empty parts. std::getline yields nothing after a trailing
// separator, so that last empty part is added by hand: "a:b:" gives "a", "b" and "". Empty text
// gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// name:rest, the rest kept whole (it may hold ':').
std::pair<std::string, std::string> NameAndRest(const std::string& value) {
  const size_t colon = value.find(':');
  // Without a colon the rest is empty, which Copy relies on to tell that no skip was given.
  if (colon == std::string::npos) return {value, ""};
  return {value.substr(0, colon), value.substr(colon + 1)};
}

// Copies the floats' raw bytes, so the file holds them in the host's byte order.
std::string FloatBytes(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// floats=NAME:N[:I=V]
std::string Floats(const std::string& setup) {
  // NAME is already cut off by Apply, so part 0 is the count: "4:1=2.5" gives four floats, all
  // zero but index 1. The at() calls throw on a missing count or an index past the end.
  const std::vector<std::string> parts = Split(setup, ':');
  std::vector<float> values(std::stoul(parts.at(0)), 0.0f);
  if (parts.size() > 1) {
    const size_t eq = parts[1].find('=');
    // strtof also takes "nan" and "inf", so a row can plant non-finite values.
    values.at(std::stoul(parts[1].substr(0, eq))) = std::strtof(parts[1].substr(eq + 1).c_str(), nullptr);
  }
  return FloatBytes(values);
}

// A binary PGM of W x H samples in a gradient.
std::string Pgm(const std::string& setup) {
  const std::vector<std::string> parts = Split(setup, ':');
  const int w = std::stoi(parts.at(0));
  const int h = std::stoi(parts.at(1));
  std::string bytes = "P5\n" + parts[0] + " " + parts[1] + "\n255\n";
  // The samples climb in steps of 37 and wrap at 256: 0, 37, 74 and so on, with sample 7 at 259 -
  // 256 = 3.
  for (int i = 0; i < w * h; ++i) bytes += static_cast<char>((i * 37) & 0xff);
  return bytes;
}

// A PNG header claiming W x H 8-bit gray samples whose data hold one row.
std::string PngClaim(const std::string& setup) {
  const std::vector<std::string> parts = Split(setup, ':');
  const uint32_t w = static_cast<uint32_t>(std::stoul(parts.at(0)));
  const uint32_t h = static_cast<uint32_t>(std::stoul(parts.at(1)));
  const auto big = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const auto chunk = [&](const std::string& type, const std::string& data) {
    // The CRC covers the chunk's type and data, while the length field counts the data alone, as
    // PNG requires.
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return big(static_cast<uint32_t>(data.size())) + body + big(static_cast<uint32_t>(crc));
  };
  // One scanline is a filter byte (0, no filter) and then w gray bytes. Only this row is packed,
  // whatever h claims.
  const std::string row(w + 1, '\0');
  std::string packed(compressBound(row.size()), '\0');
  // Goes in as the room available and comes back as the bytes used, to which packed is then cut.
  uLongf packedSize = packed.size();
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(row.data()),
           row.size());
  packed.resize(packedSize);
  // The explicit lengths matter: built from a plain literal, the IHDR tail would end at its first
  // zero byte.
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", big(w) + big(h) + std::string("\x08\0\0\0\0", 5)) +
         chunk("IDAT", packed) + chunk("IEND", "");
}

// The set-up is PATH:COUNT[:SKIP]: "a.bin:16:4" copies bytes 4 to 19 of a.bin under sourceDir.
std::string Copy(const std::string& setup, const std::string& sourceDir) {
  const auto [path, range] = NameAndRest(setup);
  const auto [count, skip] = NameAndRest(range);
  std::ifstream in(sourceDir + "/" + path, std::ios::binary);
  in.seekg(skip.empty() ? 0 : std::stol(skip));
  std::string bytes(std::stoul(count), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A read that comes up short also sets the fail state, so a truncated source throws instead of
  // giving padded bytes.
  if (!in) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void Encode(const test::ScratchFolder& folder, const std::string& kind) {
  const test::ProgramRun r = test::RunProgram("quarlo", {"--kind", kind}, folder.Path(), "1\n100\n100\n");
  if (r.status != 0) throw std::runtime_error("encode= failed: " + r.err);
}

// Carries out one KEY=VALUE directive. Only the first '=' separates, so floats may hold another.
// The value is unescaped after SetUpRow has split at ';', so a semicolon in a value is written
// \x3b: "file=a.txt:x\x3by" writes "x;y".
void Apply(const std::string& directive, const test::ScratchFolder& folder, const std::string& sourceDir) {
  const size_t eq = directive.find('=');
  const std::string key = directive.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : Unescape(directive.substr(eq + 1));
  const auto [name, rest] = NameAndRest(value);
  namespace fs = std::filesystem;
  if (key == "frame") {
    const std::vector<std::string> f = Split(value, ',');
    folder.Write("param.asc", f.at(0) + " " + f.at(1) + " " + f.at(2) + " 100\n");
    // Four zero bytes per coefficient: "frame=16,8,1" gives 512 bytes.
    folder.Write("inp.dat", std::string(4 * std::stoul(f[0]) * std::stoul(f[1]), '\0'));
  } else if (key == "floats") {
    folder.Write(name, Floats(rest));
  } else if (key == "bytes") {
    folder.Write(name, std::string(std::stoul(rest), '\0'));
  } else if (key == "file") {
    folder.Write(name, rest);
  } else if (key == "dir") {
    fs::create_directory(folder.Path() / name);
  } else if (key == "link") {
    // The target is not checked, so a row can make a dangling link. A relative target resolves
    // from the link's own folder.
    fs::create_symlink(rest, folder.Path() / name);
  } else if (key == "fifo") {
    if (mkfifo((folder.Path() / name).c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
  } else if (key == "remove") {
    // Removing a name that does not exist is not an error here.
    fs::remove(folder.Path() / name);
  } else if (key == "pgm") {
    folder.Write(name, Pgm(rest));
  } else if (key == "pngclaim") {
    folder.Write(name, PngClaim(rest));
  } else if (key == "copy") {
    folder.Write(name, Copy(rest, sourceDir));
  } else if (key == "encode") {
    Encode(folder, value);
  } else if (key == "header") {
    folder.Write(name, HeaderChunk(rest));
  } else {
    // A misspelt key must stop the set-up, or the row would run against the wrong folder.
    throw std::runtime_error("unknown set-up directive '" + key + "'");
  }
}

// Markdown cell text: '|' would end the cell.
std::string Cell(const std::string& text) {
  std::string cell;
  for (const char c : text) cell += c == '|' ? std::string("\\|") : std::string(1, c);
  return cell;
}

}  // namespace

// Takes decimal fields joined by commas, then an optional colon and hex bytes to follow the
// header. Seven fields make 49 bits, the mean 32 more, and padding lifts 81 to 88 bits, or 11
// bytes. With no hex, the two closing zero bytes make a 13-byte payload.
std::string HeaderChunk(const std::string& setup) {
  const auto [fieldText, hex] = NameAndRest(setup);
  const std::vector<std::string> fields = Split(fieldText, ',');
  const int widths[] = {13, 13, 4, 7, 5, 4, 3};
  std::string bits;
  for (size_t i = 0; i < fields.size(); ++i) {
    const int width = i < 7 ? widths[i] : 7;
    const unsigned long value = std::stoul(fields[i]);
    // Highest bit first; a value too large for its width loses its upper bits.
    for (int b = width - 1; b >= 0; --b) bits += ((value >> b) & 1) != 0 ? '1' : '0';
    if (i == 3) bits += std::string(32, '0');  // the mean
  }
  while (bits.size() % 8 != 0) bits += '0';
  std::string payload;
  for (size_t i = 0; i < bits.size(); i += 8) payload += static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2));
  for (size_t i = 0; i + 1 < hex.size(); i += 2) payload += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  payload += std::string(2, '\0');
  std::string chunk(4, '\0');
  // The length prefix is little-endian and does not count its own four bytes.
  for (int i = 0; i < 4; ++i) chunk[i] = static_cast<char>((payload.size() >> (8 * i)) & 0xff);
  return chunk + payload;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the end of the text stays as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<BadInputRow> ReadBadInputRows(const std::string& fileName) {
  std::ifstream in(fileName);
  if (!in) throw std::runtime_error("cannot read " + fileName);
  std::vector<BadInputRow> rows;
  std::string text;
  // Comments and blank lines count too, so the number matches the line in the file.
  for (int line = 1; std::getline(in, text); ++line) {
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> f = Split(text, '\t');
    if (f.size() != 7) throw std::runtime_error(fileName + ":" + std::to_string(line) + ": 7 fields needed");
    BadInputRow row{line, f[0], f[1], f[2], {}, Unescape(f[4]), std::stoi(f[5]), Unescape(f[6])};
    // Splitting comes before unescaping, so a space inside an argument is written \x20. The mark
    // '' stands for an empty argument, and an empty field means no arguments.
    for (const std::string& arg : Split(f[3], ' ')) row.args.push_back(arg == "''" ? "" : Unescape(arg));
    rows.push_back(row);
  }
  return rows;
}

// Directives run from left to right, so a later one can change or remove what an earlier one made.
void SetUpRow(const BadInputRow& row, const test::ScratchFolder& folder, const std::string& sourceDir) {
  for (const std::string& directive : Split(row.setup, ';')) {
    if (!directive.empty()) Apply(directive, folder, sourceDir);
  }
}

// The status needs no escaping, being a number; the free text goes through Cell so that a '|'
// cannot shift the columns.
std::string MarkdownLine(const BadInputRow& row) {
  return "| " + row.program + " | " + Cell(row.what) + " | " + std::to_string(row.status) + " | `" + Cell(row.message) +
         "` |";
}

std::string MarkdownTable(const std::vector<BadInputRow>& rows) {
  std::string table = "| Program | Bad input | Exit | Standard error starts with |\n|---|---|---|---|\n";
  for (const BadInputRow& row : rows) table += MarkdownLine(row) + "\n";
  return table;
}

}  // namespace quarlo::hardening
