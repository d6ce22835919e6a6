#include "overlay/model/banded_region.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orv {

void banded_union(const QVector<QRect>& rects, QVector<QRect>& out) {
  out.clear();  // keeps the room
  // Kept from call to call for their room: GUI thread only.
  static std::vector<QRect> by_top, active;
  static std::vector<int> edges;
  static std::vector<std::pair<int, int>> spans;  // [left, right) of one band
  by_top.clear();
  edges.clear();
  for (const QRect& r : rects) {
    if (r.isEmpty()) continue;
    by_top.push_back(r);
    edges.push_back(r.top());
    edges.push_back(r.top() + r.height());
  }
  std::sort(by_top.begin(), by_top.end(),
            [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  active.clear();
  size_t next = 0;     // the first of by_top not yet active
  int last_band = -1;  // where the band just above starts in `out`, -1 if none touches
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    const int top = edges[k];
    const int bottom = edges[k + 1];  // exclusive
    // The bands are cut at every rectangle's edges, so each rectangle that
    // has begun and not ended covers the band from top to bottom.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [top](const QRect& r) { return r.top() + r.height() <= top; }),
                 active.end());
    while (next < by_top.size() && by_top[next].top() == top) active.push_back(by_top[next++]);
    if (active.empty()) {
      last_band = -1;
      continue;
    }
    spans.clear();
    for (const QRect& r : active) spans.push_back({r.left(), r.left() + r.width()});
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
    for (const auto& sp : spans)
      out.push_back(QRect(sp.first, top, sp.second - sp.first, bottom - top));
  }
}

}  // namespace orv
