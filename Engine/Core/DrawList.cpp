#include "DrawList.h"

namespace eng {

namespace {

constexpr Rect kScreen{0, 0, kScreenWidth, kScreenHeight};
constexpr size_t kMaxWrapped = 256;

// An object nothing under it shows through: an opaque picture or a full-opacity fill.
bool Solid(const SceneObject& o) { return o.opaque || (o.hasColor && o.color.a == 255 && o.picture.empty()); }

// An item nothing under it shows through, over the whole of its rectangle.
bool Covers(const DrawItem& item) {
  using Kind = DrawItem::Kind;
  return item.color.a == 255 && ((item.kind == Kind::Picture && item.opaque) || item.kind == Kind::Fill);
}

bool Within(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

size_t Descendants(const SceneObject& o) {
  size_t n = o.children.size();
  for (const SceneObject* c : o.children) n += Descendants(*c);
  return n;
}

}  // namespace

const std::vector<std::string>& DrawListBuilder::Lines(const std::string& text, float width, float fontSize) {
  // Wrapping runs only when this text, width and font size are new together; later builds just
  // restamp the entry.
  auto [it, added] = wrapped_.try_emplace({text, width, fontSize});
  if (added) it->second.lines = WrapText(text, width, fontSize, measure_);
  it->second.build = builds_;
  return it->second.lines;
}

const std::vector<DrawItem>& DrawListBuilder::Build(const Scene& scene) {
  ++builds_;
  items_.clear();
  clips_.assign(1, kScreen);
  index_ = 0;
  // Whatever lies under the last shown object that covers the whole screen opaquely cannot be
  // seen: start there (the title and the covers hide the town).
  const auto& order = scene.DrawOrder();
  firstVisible_ = 0;
  for (size_t i = order.size(); i-- > 0;) {
    const SceneObject* o = order[i];
    if (!Solid(*o) || !scene.IsShown(o)) continue;
    Rect v = scene.VisibleRect(o);
    if (v.x <= 0 && v.y <= 0 && v.w >= kScreenWidth && v.h >= kScreenHeight) {
      firstVisible_ = i;
      break;
    }
  }
  if (scene.Root()) Walk(scene.Root(), 0, 0);
  DropCovered();
  if (wrapped_.size() > kMaxWrapped)
    std::erase_if(wrapped_, [&](const auto& entry) { return entry.second.build != builds_; });
  return items_;
}

void DrawListBuilder::DropCovered() {
  using Kind = DrawItem::Kind;
  // What each item shows: its rectangle within the clip it is drawn in.
  std::vector<Rect> seen(items_.size());
  std::vector<Rect> clips{kScreen};
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == Kind::PushClip)
      clips.push_back(items_[i].rect);
    else if (items_[i].kind == Kind::PopClip)
      clips.pop_back();
    else
      seen[i] = items_[i].rect.Intersect(clips.back());
  }
  std::vector<Rect> covers;  // of the items after the one looked at
  std::vector<bool> covered(items_.size(), false);
  bool any = false;
  for (size_t i = items_.size(); i-- > 0;) {
    const DrawItem& item = items_[i];
    if (item.kind == Kind::PushClip || item.kind == Kind::PopClip) continue;
    for (const Rect& c : covers)
      if (Within(seen[i], c)) {
        covered[i] = any = true;
        break;
      }
    if (!covered[i] && Covers(item) && !seen[i].Empty()) covers.push_back(seen[i]);
  }
  if (!any) return;
  std::vector<DrawItem> kept;
  kept.reserve(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    if (covered[i]) continue;
    // A clip around nothing left is left out too.
    if (items_[i].kind == Kind::PopClip && !kept.empty() && kept.back().kind == Kind::PushClip) {
      kept.pop_back();
      continue;
    }
    kept.push_back(std::move(items_[i]));
  }
  items_ = std::move(kept);
}

void DrawListBuilder::Clip(DrawItem::Kind kind, const Rect& rect) {
  DrawItem& item = items_.emplace_back();
  item.kind = kind;
  item.rect = rect;
}

void DrawListBuilder::Walk(const SceneObject* o, float parentX, float parentY) {
  size_t at = index_++;
  if (!o->ownShown) {
    // With three descendants below a hidden object at place 5, the next object walked must get
    // place 9.
    index_ += Descendants(*o);  // keep the count in step with the draw order
    return;
  }
  float x = parentX + o->offset.x, y = parentY + o->offset.y;
  Rect r{x + o->rect.x, y + o->rect.y, o->rect.w, o->rect.h};
  Rect visible = r.Intersect(clips_.back());
  // An object before the first visible one adds no item of its own, but its children are still
  // walked, since they may come at or after that place.
  if (!visible.Empty() && at >= firstVisible_) {
    DrawItem item;
    // The full rectangle is kept, not the visible part, so pictures and text keep their scale and
    // position when a clip cuts them.
    item.rect = r;
    if (o->texture && o->texture->width > 0 && o->texture->height > 0) {
      item.kind = DrawItem::Kind::Canvas;
      item.canvas = o->texture.get();
      items_.push_back(std::move(item));
    } else if (IsGlyph(o->picture)) {
      item.kind = DrawItem::Kind::Glyph;
      item.color = o->hasColor ? o->color : Color{0, 0, 0, 0};
      item.textColor = o->textColor;
      item.fontSize = o->rect.h * 0.62f;  // the glyph fills the lamp with some margin
      item.lineHeight = measure_.LineHeight(item.fontSize);
      item.ascent = measure_.Ascent(item.fontSize);
      std::string glyph = o->picture.substr(kGlyphPrefix.size());
      if (!glyph.empty()) item.lines.push_back(std::move(glyph));
      items_.push_back(std::move(item));
    } else if (!o->picture.empty()) {
      item.kind = DrawItem::Kind::Picture;
      item.picture = o->picture;
      item.color = o->hasColor ? o->color : Color{};
      item.opaque = o->opaque;
      items_.push_back(std::move(item));
    } else if (o->hasColor && o->color.a > 0) {
      item.kind = DrawItem::Kind::Fill;
      item.color = o->color;
      items_.push_back(std::move(item));
    }
    if (o->hasText && !o->text.empty()) {
      DrawItem& text = items_.emplace_back();
      text.kind = DrawItem::Kind::Text;
      text.rect = r;
      text.color = o->textColor;
      text.lines = Lines(o->text, r.w, o->fontSize);
      text.fontSize = o->fontSize;
      text.lineHeight = measure_.LineHeight(o->fontSize);
      text.ascent = measure_.Ascent(o->fontSize);
      text.align = o->align;
    }
  }
  if (o->mask) {
    // Only a mask can end the walk here: without one, children may lie outside their parent's
    // rectangle and still be seen.
    if (visible.Empty()) {
      index_ += Descendants(*o);
      return;
    }
    clips_.push_back(visible);
    Clip(DrawItem::Kind::PushClip, visible);
  }
  for (const SceneObject* c : o->children) Walk(c, x, y);
  // Inner masks have closed or removed their own clips by now, so a PushClip at the end of the
  // list is this mask's own, and nested empty clips vanish from the inside out.
  if (o->mask) {
    clips_.pop_back();
    // A clip around nothing drawn is left out.
    if (items_.back().kind == DrawItem::Kind::PushClip)
      items_.pop_back();
    else
      Clip(DrawItem::Kind::PopClip, clips_.back());
  }
}

}  // namespace eng
