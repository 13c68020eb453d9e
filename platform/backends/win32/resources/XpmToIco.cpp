// Build-time helper, run on the build machine: turns an XPM picture of at most 16 colours (and
// "None" for see-through) into a Windows icon file with one 16-colour image of the same size.
// Usage: XpmToIco input.xpm output.ico
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The quoted strings of an XPM file, in order.
std::vector<std::string> QuotedStrings(std::istream& in) {
  std::vector<std::string> strings;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t open = line.find('"');
    const std::size_t close = line.rfind('"');
    if (open != std::string::npos && close > open) strings.push_back(line.substr(open + 1, close - open - 1));
  }
  return strings;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::vector<int> pixels;             // palette index, or -1 where see-through
};

std::uint32_t ParseColour(const std::string& value) {
  if (value.size() != 7 || value[0] != '#') throw std::runtime_error("colour not in #RRGGBB form: " + value);
  return static_cast<std::uint32_t>(std::stoul(value.substr(1), nullptr, 16));
}

Picture ParseXpm(const std::vector<std::string>& strings) {
  if (strings.empty()) throw std::runtime_error("no XPM header");
  Picture picture;
  int colours = 0;
  int charsPerPixel = 0;
  std::istringstream(strings[0]) >> picture.width >> picture.height >> colours >> charsPerPixel;
  if (charsPerPixel != 1 || static_cast<int>(strings.size()) < 1 + colours + picture.height) {
    throw std::runtime_error("unsupported XPM layout");
  }
  std::map<char, int> indexOf;
  for (int i = 1; i <= colours; ++i) {
    const std::string& entry = strings[static_cast<std::size_t>(i)];
    std::istringstream fields(entry.substr(1));
    std::string key, value;
    fields >> key >> value;
    if (key != "c") throw std::runtime_error("colour entry without c: " + entry);
    if (value == "None") {
      indexOf[entry[0]] = -1;
      continue;
    }
    indexOf[entry[0]] = static_cast<int>(picture.palette.size());
    picture.palette.push_back(ParseColour(value));
  }
  if (picture.palette.size() > 16) throw std::runtime_error("more than 16 colours");
  for (int y = 0; y < picture.height; ++y) {
    const std::string& row = strings[static_cast<std::size_t>(1 + colours + y)];
    if (static_cast<int>(row.size()) != picture.width) throw std::runtime_error("row of the wrong width");
    for (char key : row) picture.pixels.push_back(indexOf.at(key));
  }
  return picture;
}

void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// The image as an icon stores it: a bitmap header of twice the height, the palette, the colour
// bits (4 per pixel) and the see-through mask (1 per pixel), both bottom row first, rows padded
// to 4 bytes.
std::string IconImage(const Picture& picture) {
  const int colourRow = ((picture.width * 4 + 31) / 32) * 4;
  const int maskRow = ((picture.width + 31) / 32) * 4;
  std::string image;
  Put32(image, 40);
  Put32(image, static_cast<std::uint32_t>(picture.width));
  Put32(image, static_cast<std::uint32_t>(picture.height * 2));
  Put16(image, 1);  // planes
  Put16(image, 4);  // bits per pixel
  Put32(image, 0);  // no compression
  Put32(image, static_cast<std::uint32_t>((colourRow + maskRow) * picture.height));
  for (int i = 0; i < 4; ++i) Put32(image, 0);  // resolution, colours used and important: all
  for (int i = 0; i < 16; ++i) {
    Put32(image, i < static_cast<int>(picture.palette.size()) ? picture.palette[static_cast<std::size_t>(i)] : 0);
  }
  for (int y = picture.height - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(colourRow), '\0');
    for (int x = 0; x < picture.width; ++x) {
      const int index = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
      const int value = index < 0 ? 0 : index;
      row[static_cast<std::size_t>(x / 2)] |= static_cast<char>(x % 2 == 0 ? value << 4 : value);
    }
    image += row;
  }
  for (int y = picture.height - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(maskRow), '\0');
    for (int x = 0; x < picture.width; ++x) {
      if (picture.pixels[static_cast<std::size_t>(y * picture.width + x)] < 0) {
        row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
      }
    }
    image += row;
  }
  return image;
}

std::string IconFile(const Picture& picture) {
  const std::string image = IconImage(picture);
  std::string file;
  Put16(file, 0);
  Put16(file, 1);  // an icon
  Put16(file, 1);  // one image
  file += static_cast<char>(picture.width >= 256 ? 0 : picture.width);
  file += static_cast<char>(picture.height >= 256 ? 0 : picture.height);
  file += static_cast<char>(16);  // colours
  file += '\0';
  Put16(file, 1);  // planes
  Put16(file, 4);  // bits per pixel
  Put32(file, static_cast<std::uint32_t>(image.size()));
  Put32(file, 6 + 16);  // where the image starts
  return file + image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: XpmToIco input.xpm output.ico\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const std::string icon = IconFile(ParseXpm(QuotedStrings(in)));
    std::ofstream out(argv[2], std::ios::binary);
    out.write(icon.data(), static_cast<std::streamsize>(icon.size()));
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "XpmToIco: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
