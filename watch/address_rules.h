#pragma once
// The fixed rules about remote endpoints that the connection watch applies. All of
// them work on the address text as the connection lister gives it; only the second
// field of a "172." address is ever read as a number.

#include <array>
#include <string_view>

namespace orv {

// Remote ports of the user's own local servers, never watched.
inline constexpr std::array<int, 2> ALLOWED_SERVER_PORTS = {5000, 8000};

// First fields of address ranges that raise the score, as plain text prefixes.
inline constexpr std::array<std::string_view, 17> SUSPICIOUS_PREFIXES = {
    "45.",  "46.",  "58.",  "60.",  "61.",  "80.",  "81.",  "91.",  "101.",
    "103.", "110.", "150.", "151.", "180.", "185.", "188.", "194.",
};

// 10.*, 127.*, 192.168.* and 172.16-31.*; a "172." address whose second field is
// not a decimal integer counts as private too.
bool is_private(std::string_view ip);

// The text begins with one of SUSPICIOUS_PREFIXES.
bool is_suspicious_prefix(std::string_view ip);

bool is_allowed_server_port(int port);

}  // namespace orv
