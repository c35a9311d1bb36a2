/*
 * Builds JSON text for draw items and wanted pictures by appending to one string, and turns canvas
 * pixel rows upside down. Both list writers open an object with its first member and then add the
 * rest, each led by its own comma. Pixels never enter the JSON: a canvas item carries only an id
 * and a version, and CanvasRowsTopFirst converts the bytes separately. Nothing is kept between
 * calls.
 */
#include "DrawListJson.h"

#include <algorithm>
#include <cstdio>

namespace web {

namespace {

// Six significant digits: 0.3333333 becomes 0.333333 and 1234567 becomes 1.23457e+06, both valid
// JSON. The value must be finite, since JSON has no form for infinity or NaN.
void Number(std::string& out, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  out += buf;
}

// Writes its own leading comma, so it can only follow another member of the object.
void Colour(std::string& out, const char* key, eng::Color c) {
  out += ",\"";
  out += key;
  out += "\":[";
  for (int i = 0; i < 4; ++i) {
    if (i) out += ',';
    // Indexing from r needs r, g, b and a to stay four adjacent members of one type, in that
    // order.
    Number(out, (&c.r)[i]);
  }
  out += ']';
}

// UTF-8 passes through; quotes, backslashes and control characters are escaped.
void String(std::string& out, const std::string& s) {
  out += '"';
  // Unsigned, because a signed char would make UTF-8 bytes from 0x80 up negative, and the test
  // against 0x20 would then escape them.
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", ch);
      out += buf;
    } else {
      out += static_cast<char>(ch);
    }
  }
  out += '"';
}

void Lines(std::string& out, const std::vector<std::string>& lines) {
  out += ",\"lines\":[";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += ',';
    String(out, lines[i]);
  }
  out += ']';
}

// A line's box: the step from one line to the next and the baseline's place in it.
void LineBox(std::string& out, const eng::DrawItem& d) {
  out += ",\"lh\":";
  Number(out, d.lineHeight);
  out += ",\"asc\":";
  Number(out, d.ascent);
}

const char* KindName(eng::DrawItem::Kind k) {
  using K = eng::DrawItem::Kind;
  switch (k) {
    case K::Fill:
      return "fill";
    case K::Picture:
      return "pic";
    case K::Glyph:
      return "glyph";
    case K::Text:
      return "text";
    case K::Canvas:
      return "canvas";
    case K::PushClip:
      return "push";
    case K::PopClip:
      return "pop";
  }
  return "?";
}

}  // namespace

void AppendJsonString(std::string& out, const std::string& s) { String(out, s); }

std::string DrawListJson(const std::vector<eng::DrawItem>& items) {
  using K = eng::DrawItem::Kind;
  std::string out = "[";
  for (const eng::DrawItem& d : items) {
    // The opening bracket is one character, so a longer string means an item came before.
    if (out.size() > 1) out += ',';
    out += "{\"k\":\"";
    out += KindName(d.kind);
    out += "\",\"x\":";
    Number(out, d.rect.x);
    out += ",\"y\":";
    // The item's top edge, measured from the screen's top: at a height of 1920, y 100 and h 50
    // give 1770.
    Number(out, eng::kScreenHeight - (d.rect.y + d.rect.h));
    out += ",\"w\":";
    Number(out, d.rect.w);
    out += ",\"h\":";
    Number(out, d.rect.h);
    switch (d.kind) {
      case K::Fill:
        Colour(out, "c", d.color);
        break;
      case K::Picture:
        Colour(out, "c", d.color);
        out += ",\"src\":";
        String(out, d.picture);
        out += d.opaque ? ",\"opaque\":true" : ",\"opaque\":false";
        break;
      case K::Glyph:
        Colour(out, "c", d.color);
        Colour(out, "tc", d.textColor);
        Lines(out, d.lines);
        out += ",\"size\":";
        Number(out, d.fontSize);
        LineBox(out, d);
        break;
      case K::Text:
        Colour(out, "c", d.color);
        Lines(out, d.lines);
        out += ",\"size\":";
        Number(out, d.fontSize);
        LineBox(out, d);
        out += ",\"align\":";
        out += d.align == eng::TextAlign::Left    ? "\"left\""
               : d.align == eng::TextAlign::Right ? "\"right\""
                                                  : "\"centre\"";
        break;
      case K::Canvas:
        // An item without a canvas is written with id 0 and version 0.
        out += ",\"id\":" + std::to_string(d.canvas ? d.canvas->id : 0);
        out += ",\"v\":" + std::to_string(d.canvas ? d.canvas->version : 0);
        break;
      case K::PushClip:
      case K::PopClip:
        break;
    }
    out += '}';
  }
  out += ']';
  return out;
}

std::string PicturesAheadJson(const std::vector<eng::WantedPicture>& list) {
  std::string out = "[";
  for (const eng::WantedPicture& p : list) {
    if (out.size() > 1) out += ',';
    out += "{\"src\":";
    String(out, p.picture);
    out += ",\"w\":";
    Number(out, p.w);
    out += ",\"h\":";
    Number(out, p.h);
    Colour(out, "c", p.color);
    out += ",\"r\":";
    Number(out, p.rank);
    out += '}';
  }
  return out + "]";
}

void CanvasRowsTopFirst(const eng::PixelTexture& t, std::vector<unsigned char>* rows) {
  const size_t row = static_cast<size_t>(t.width) * 4;
  rows->resize(t.rgba.size());
  // With height 3, source row 0 lands in row 2 and row 1 stays. The texture must hold width *
  // height * 4 bytes, and `rows` must not be its own buffer.
  for (int y = 0; y < t.height; ++y)
    std::copy_n(&t.rgba[static_cast<size_t>(y) * row], row, &(*rows)[static_cast<size_t>(t.height - 1 - y) * row]);
}

}  // namespace web
