#include "TextLayout.h"

namespace eng {

std::vector<size_t> BreakOpportunities(std::string_view text) {
  // Between any two characters for now; the line-breaking rules come with the library.
  std::vector<size_t> out;
  for (size_t i = 1; i <= text.size(); ++i)
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
  return out;
}

std::vector<std::string> WrapText(std::string_view text, float width, float fontSize, const TextMeasure& measure) {
  std::vector<std::string> lines;
  std::string cur;
  size_t start = 0;
  for (size_t end : BreakOpportunities(text)) {
    std::string_view piece = text.substr(start, end - start);
    start = end;
    if (piece == "\n") {
      lines.push_back(cur);
      cur.clear();
      continue;
    }
    std::string next = cur + std::string(piece);
    if (!cur.empty() && measure.Width(next, fontSize) > width) {
      lines.push_back(cur);
      cur = std::string(piece);
    } else {
      cur = next;
    }
  }
  lines.push_back(cur);
  return lines;
}

}  // namespace eng
