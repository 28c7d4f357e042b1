#include "support/pdf_objects.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <regex>
#include <set>
#include <string_view>
#include <vector>

namespace velmarine::test {

namespace {

struct PdfObject {
  int Number = 0;
  std::size_t Offset = 0;
  std::string Text;  // from "N 0 obj" to the next object (or the table)
};

// The objects the cross-reference table lists, in file order.
std::vector<PdfObject> ObjectsOf(const std::string& pdf, std::size_t& table) {
  table = pdf.rfind("\nxref\n");
  if (table == std::string::npos) return {};
  ++table;
  std::size_t at = table + 5;
  const std::size_t countEnd = pdf.find('\n', at);
  const std::string_view header(pdf.data() + at, countEnd - at);  // "0 N"
  const int count = std::stoi(std::string(header.substr(header.find(' ') + 1)));
  at = countEnd + 1 + 20;  // past the free entry
  std::vector<PdfObject> objects;
  for (int n = 1; n < count; ++n, at += 20) objects.push_back({n, std::stoul(pdf.substr(at, 10)), {}});
  std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a.Offset < b.Offset; });
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const std::size_t end = i + 1 < objects.size() ? objects[i + 1].Offset : table;
    objects[i].Text = pdf.substr(objects[i].Offset, end - objects[i].Offset);
  }
  return objects;
}

}  // namespace

std::string PdfWithoutImages(const std::string& pdf) {
  std::size_t table = 0;
  const std::vector<PdfObject> objects = ObjectsOf(pdf, table);
  if (objects.empty()) return {};

  // Images by their place among the images; their palettes; the rest by their place.
  std::map<int, std::string> names;
  std::set<int> palettes;
  const std::regex indexed(R"(/Indexed /DeviceRGB \d+ (\d+) 0 R)");
  int images = 0;
  for (const PdfObject& object : objects) {
    const std::string dictionary = object.Text.substr(0, object.Text.find("stream\n"));
    if (dictionary.find("/Subtype /Image") == std::string::npos) continue;
    names[object.Number] = "image" + std::to_string(++images);
    if (std::smatch m; std::regex_search(dictionary, m, indexed)) palettes.insert(std::stoi(m[1]));
  }
  int others = 0;
  for (const PdfObject& object : objects)
    if (!names.count(object.Number) && !palettes.count(object.Number))
      names[object.Number] = "object" + std::to_string(++others);

  const std::regex reference(R"((\d+) 0 (R|obj))");
  const auto renamed = [&](const std::string& text) {
    std::string out;
    std::size_t from = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
      out.append(text, from, static_cast<std::size_t>(it->position()) - from);
      const auto name = names.find(std::stoi((*it)[1]));
      out += (name == names.end() ? "unknown" + (*it)[1].str() : name->second) + " " + (*it)[2].str();
      from = static_cast<std::size_t>(it->position() + it->length());
    }
    return out + text.substr(from);
  };

  std::string out = pdf.substr(0, objects.front().Offset);  // the header
  for (const PdfObject& object : objects) {
    if (names[object.Number].rfind("image", 0) == 0 || palettes.count(object.Number)) continue;
    // Streams of other objects are text (page contents) in the program's files.
    out += std::regex_replace(renamed(object.Text), std::regex(R"(/CreationDate \(D:\d+\))"), "/CreationDate ()");
  }
  const std::size_t trailer = pdf.find("trailer\n", table);
  const std::size_t startxref = pdf.find("startxref\n", table);
  if (trailer == std::string::npos || startxref == std::string::npos) return {};
  out += std::regex_replace(renamed(pdf.substr(trailer, startxref - trailer)), std::regex(R"(/Size \d+\n)"), "");
  return out;
}

}  // namespace velmarine::test
