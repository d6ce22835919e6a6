#pragma once
// Remote address texts as the address rules and the pattern store expect them.

#include <cstddef>
#include <string_view>

namespace orv {

// Room for any address text with its terminator (INET6_ADDRSTRLEN is 46).
struct AddressText {
  char data[64];
};

// Dotted text of an IPv4 address given as its 4 bytes in network order.
std::string_view ipv4_text(const unsigned char* bytes, AddressText& out);

// Text of an IPv6 address given as its 16 bytes in network order, as the
// platform's inet_ntop writes it ("::1" stays "::1"), except that an
// IPv4-mapped address (::ffff:a.b.c.d, which dual-stack sockets report for IPv4
// peers) becomes the plain "a.b.c.d" that an IPv4 socket would report, so the
// address rules see the IPv4 form. Empty when the platform cannot format it.
std::string_view ipv6_text(const unsigned char* bytes, AddressText& out);

}  // namespace orv
