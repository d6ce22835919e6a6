#include "overlay/banded_region.h"

#include <algorithm>
#include <utility>
#include <vector>

void banded_union(const QVector<QRect>& rects, QVector<QRect>& out) {
  out.clear();  // keeps the room
  // Kept from call to call for their room: GUI thread only.
  static std::vector<int> edges;
  static std::vector<std::pair<int, int>> spans;  // [left, right) of one band
  edges.clear();
  for (const QRect& r : rects) {
    if (r.isEmpty()) continue;
    edges.push_back(r.top());
    edges.push_back(r.top() + r.height());
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  int last_band = -1;  // where the band just above starts in `out`, -1 if none touches
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    const int top = edges[k];
    const int bottom = edges[k + 1];  // exclusive
    // Every rectangle either covers the band from top to bottom or misses it:
    // the bands are cut at every rectangle's edges.
    spans.clear();
    for (const QRect& r : rects)
      if (!r.isEmpty() && r.top() <= top && r.top() + r.height() >= bottom)
        spans.push_back({r.left(), r.left() + r.width()});
    if (spans.empty()) {
      last_band = -1;
      continue;
    }
    std::sort(spans.begin(), spans.end());
    size_t n = 0;  // spans that touch or overlap become one
    for (size_t i = 1; i < spans.size(); ++i) {
      if (spans[i].first <= spans[n].second)
        spans[n].second = std::max(spans[n].second, spans[i].second);
      else
        spans[++n] = spans[i];
    }
    spans.resize(n + 1);
    // The band just above, if it ends here with the same spans, grows down.
    const int above = last_band;
    bool same = above >= 0 && out.size() - above == static_cast<int>(spans.size());
    for (size_t i = 0; same && i < spans.size(); ++i) {
      const QRect& r = out[above + static_cast<int>(i)];
      same = r.left() == spans[i].first && r.left() + r.width() == spans[i].second;
    }
    if (same) {
      for (int i = above; i < out.size(); ++i) out[i].setBottom(bottom - 1);
      continue;
    }
    last_band = out.size();
    for (const auto& s : spans)
      out.push_back(QRect(s.first, top, s.second - s.first, bottom - top));
  }
}
