// A Windows test program: what a dialog of another program shows, as the
// system holds it, for tests that check an installer's pages without reading
// pixels for text.
//
//   window_texts TITLE   finds the visible top-level window whose title
//                        starts with TITLE and prints one line per visible
//                        child control: class, left, top, right, bottom (on
//                        the screen), whether it has a horizontal scroll bar
//                        (1 or 0), and its text with line ends as \n.
//   window_texts --class CLASS
//                        prints the same line for every visible top-level
//                        window of class CLASS: a tray's message balloon, say,
//                        which Wine's shell shows as a tooltip holding the
//                        message's text.
//   window_texts --foreground
//                        prints the same line for the foreground window.
// Exit code 0 when a window was found, 1 otherwise. Output in UTF-8.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

// WM_GETTEXT is marshalled between processes, so it reads an edit control's
// whole text too (the licence page's), where GetWindowText would not. With a
// time limit: a window whose thread is busy would otherwise hold this program.
std::wstring text_of(HWND hwnd) {
  DWORD_PTR n = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &n))
    return std::wstring();
  std::vector<wchar_t> buf(static_cast<size_t>(n) + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()),
                      SMTO_ABORTIFHUNG, 2000, &got);
  return std::wstring(buf.data());
}

// A top-level window's title as the system keeps it, asking nothing of the
// window's own thread.
std::wstring title_of(HWND hwnd) {
  wchar_t buf[256] = L"";
  GetWindowTextW(hwnd, buf, 256);
  return buf;
}

struct Search {
  std::wstring prefix;
  HWND found = nullptr;
};

BOOL CALLBACK top_level(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  if (IsWindowVisible(hwnd) && title_of(hwnd).rfind(s->prefix, 0) == 0) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

std::wstring class_of(HWND hwnd) {
  wchar_t cls[64] = L"";
  GetClassNameW(hwnd, cls, 64);
  return cls;
}

void print_window(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof(bar);
  const bool hscroll = GetScrollBarInfo(hwnd, OBJID_HSCROLL, &bar) &&
                       !(bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE));
  std::string text;
  for (char c : utf8(text_of(hwnd))) {
    if (c == '\r') continue;
    text += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  std::printf("%s\t%ld\t%ld\t%ld\t%ld\t%d\t%s\n", utf8(class_of(hwnd)).c_str(), r.left, r.top,
              r.right, r.bottom, hscroll ? 1 : 0, text.c_str());
}

BOOL CALLBACK child(HWND hwnd, LPARAM) {
  if (IsWindowVisible(hwnd)) print_window(hwnd);
  return TRUE;
}

struct OfClass {
  std::wstring cls;
  bool found = false;
};

BOOL CALLBACK top_level_of_class(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<OfClass*>(lp);
  if (IsWindowVisible(hwnd) && class_of(hwnd) == s->cls) {
    print_window(hwnd);
    s->found = true;
  }
  return TRUE;
}

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--foreground") {
    const HWND front = GetForegroundWindow();
    if (!front) return 1;
    print_window(front);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--class") {
    OfClass of{wide(argv[2])};
    EnumWindows(top_level_of_class, reinterpret_cast<LPARAM>(&of));
    return of.found ? 0 : 1;
  }
  if (argc != 2) return 2;
  Search s;
  s.prefix = wide(argv[1]);
  EnumWindows(top_level, reinterpret_cast<LPARAM>(&s));
  if (!s.found) return 1;
  EnumChildWindows(s.found, child, 0);
  return 0;
}
