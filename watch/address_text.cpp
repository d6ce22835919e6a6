#include "watch/address_text.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace orv {

std::string_view ipv4_text(const unsigned char* bytes, AddressText& out) {
  // Note: written by hand instead of inet_ntop because the lister formats every
  // connection of the table once a second, and the libc versions go through
  // printf; the text is the same.
  char* p = out.data;
  for (int i = 0; i < 4; ++i) {
    unsigned v = bytes[i];
    if (v >= 100) *p++ = static_cast<char>('0' + v / 100);
    if (v >= 10) *p++ = static_cast<char>('0' + v / 10 % 10);
    *p++ = static_cast<char>('0' + v % 10);
    if (i < 3) *p++ = '.';
  }
  *p = '\0';
  return std::string_view(out.data, static_cast<std::size_t>(p - out.data));
}

std::string_view ipv6_text(const unsigned char* bytes, AddressText& out) {
  static const unsigned char mapped_prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  bool mapped = true;
  for (int i = 0; i < 12 && mapped; ++i) mapped = bytes[i] == mapped_prefix[i];
  if (mapped) return ipv4_text(bytes + 12, out);
  if (!inet_ntop(AF_INET6, bytes, out.data, sizeof out.data)) return {};
  return std::string_view(out.data);
}

}  // namespace orv
